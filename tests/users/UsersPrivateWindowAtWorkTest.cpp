// The user and group administration window while the user keeps working around it: the button that
// opens it clicked twice in quick succession. The window lets pending events run while it fills its
// lists, before it is shown, and the second click of the double click is among them.
#include "PrivateWindowFixture.h"
#include "core/ui/QueuedDoubleClick.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>

using namespace kv;
using namespace kv::test;

namespace {

class UsersPrivateWindowAtWork : public PrivateWindowFixture
{
};

// Each window that comes up adds the user named next (添加, the name typed) and is closed with 关闭.
// A second window opened by the second click was filled before the first one added its user: it
// listed the account set as it was, without the user just added, and a user had to add it twice.
TEST_F(UsersPrivateWindowAtWork, AButtonDoubleClickedOpensTheWindowOnce)
{
    QWidget launcher;
    auto *open = new QPushButton(QStringLiteral("用户权限管理"), &launcher);
    (new QHBoxLayout(&launcher))->addWidget(open);
    int opened = 0;
    QObject::connect(open, &QPushButton::clicked, &launcher, [&] {
        opened += ShowPrivate(*state, service, &launcher, settings.get());
    });
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));

    struct Shown
    {
        QStringList listed;   // the names the window listed when it came up
    };
    QList<Shown> shown;
    int added = 0;
    const QStringList names{QStringLiteral("张三"), QStringLiteral("李四")};
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *w = qobject_cast<frmPrivate *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || w->property("answered").toBool())
            return;
        w->setProperty("answered", true);
        Shown s;
        for (int i = 0; i < w->lvwPrivate->topLevelItemCount(); ++i)
            s.listed << w->lvwPrivate->topLevelItem(i)->text(1);
        const QString name = names.value(added++, QStringLiteral("王五"));
        shown.append(s);
        service.answerInput(name);
        QTest::mouseClick(w->cmdCTL[0], Qt::LeftButton);
        QTest::mouseClick(w->cmdCTL[4], Qt::LeftButton);
    });
    answer.start();

    doubleClickQueued(open);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && !QApplication::activeModalWidget(), 3000);
    QTest::qWait(300);
    answer.stop();

    ASSERT_EQ(shown.size(), 1) << "the second click of the double click opened the window again";
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(shown.first().listed.contains(QStringLiteral("张三")));
    EXPECT_EQ(accountsNamed(QStringLiteral("Operator"), QStringLiteral("张三")), 1);
    EXPECT_EQ(accountsNamed(QStringLiteral("Operator"), QStringLiteral("李四")), 0);

    // Once the window is closed, the button opens it again, now listing the user added.
    shown.clear();
    answer.start();
    QTest::mouseClick(open, Qt::LeftButton);
    answer.stop();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().listed.contains(QStringLiteral("张三")));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(accountsNamed(QStringLiteral("Operator"), QStringLiteral("李四")), 1);
}

} // namespace
