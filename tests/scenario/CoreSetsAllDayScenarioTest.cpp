// One long run of the program with two account sets: the head office's and a branch's, opened in
// turn from the file menu all day, with the user administration window opened and closed in each,
// goods picked into documents and the user changed. Every opening shows the set as it is, and the
// run leaves nothing behind: no file held open, no window, no file beside the sets.
#include "ScenarioFixture.h"
#include "support/OpenFiles.h"

#include "core/ui/QueuedDoubleClick.h"

#include "core/NewAccountSet.h"
#include "core/SchemaSeed.h"
#include "core/SystemPasswords.h"
#include "users/frmLogin.h"
#include "users/frmPrivate.h"

#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace kv::test {
namespace {

int openFiles() { return openFileCount(); }

class CoreSetsAllDay : public ScenarioFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeBranch([&](Database &db) {
            db.exec(QStringLiteral("UPDATE 货品信息表 SET 名称='分店螺栓' WHERE 货品编码='A01'"));
        }));
        ASSERT_NO_FATAL_FAILURE(ScenarioFixture::SetUp());
    }
    // 用户权限管理 opened from the menu: the users it lists, then closed with 关闭.
    QStringList listedUsers()
    {
        QStringList users;
        whenModal<frmPrivate>([&users](frmPrivate &w) {
            for (int i = 0; i < w.lvwPrivate->topLevelItemCount(); ++i)
                users << w.lvwPrivate->topLevelItem(i)->text(1);
            QTest::mouseClick(w.cmdCTL[4], Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuPrvMan")))
            return {QStringLiteral("not opened")};
        return users;
    }
    // A stock-in of one A01 whose code is chosen in the picker of the entry window.
    void receiveOnePickedFromTheList()
    {
        entryAction = [this](frmInOut &w) {
            pickNext(QStringLiteral("A01"));
            QTest::mouseClick(w.cmdTrack, Qt::LeftButton);
            typeOverBox(w, 1, QStringLiteral("1"));
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            if (w.isVisible())
                ADD_FAILURE() << "the line was not posted: " << ui.lastMessage().toStdString();
        };
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
        entryAction = {};
    }
    QString shownGoodsName()
    {
        return stock()->findFirst(QStringLiteral("货品编码='A01'")) ? stock()->value(QStringLiteral("名称")).toString()
                                                                    : QStringLiteral("not shown");
    }
    int receipts() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")).toInt(); }
    int sessions() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表")).toInt(); }

    // One round: the branch opened, worked on and left for the head office, which is worked on too.
    void round(int n)
    {
        SCOPED_TRACE(n);
        ASSERT_NO_FATAL_FAILURE(openSet(branch));
        EXPECT_EQ(sessions(), n) << "one session per opening of the branch";
        EXPECT_EQ(receipts(), n - 1);
        ASSERT_NO_FATAL_FAILURE(receiveOnePickedFromTheList());
        EXPECT_EQ(receipts(), n);
        EXPECT_EQ(shownGoodsName(), QStringLiteral("分店螺栓"));
        EXPECT_EQ(listedUsers(), QStringList{kSeniorAdminName});

        ASSERT_NO_FATAL_FAILURE(openSet(headOffice()));
        EXPECT_EQ(sessions(), n + 1) << "the start and one session per opening of the head office";
        EXPECT_EQ(receipts(), 2 * (n - 1));
        ASSERT_NO_FATAL_FAILURE(receiveOnePickedFromTheList());
        ASSERT_NO_FATAL_FAILURE(receiveOnePickedFromTheList());
        EXPECT_EQ(receipts(), 2 * n);
        EXPECT_EQ(shownGoodsName(), QStringLiteral("螺栓"));
        EXPECT_EQ(listedUsers(), (QStringList{kSeniorAdminName, QStringLiteral("Lin")}));
        ASSERT_TRUE(workspace->currentUser());
        EXPECT_EQ(workspace->currentUser()->Name, kSeniorAdminName);
    }
};

TEST_F(CoreSetsAllDay, SetsOpenedInTurnAllDayShowThemselvesAndLeaveNothingBehind)
{
    db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value, Demo) VALUES ('Operator', 0, 'Lin', 'lin7')"));
    ASSERT_NO_FATAL_FAILURE(round(1));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int files = openFiles();
    const int windows = int(QApplication::topLevelWidgets().size());
    const int children = int(window()->findChildren<QObject *>().size());
    const QStringList beside = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (int n = 2; n <= 4; ++n)
        ASSERT_NO_FATAL_FAILURE(round(n));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openFiles(), files);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windows);
    EXPECT_EQ(int(window()->findChildren<QObject *>().size()), children);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), beside);
    EXPECT_EQ(db().busyStatements(), 0);
}

// The browse button beside the goods code double-clicked in a hurry: one picker comes up, the goods
// chosen there fill the line, and the line posts once.
TEST_F(CoreSetsAllDay, TheBrowseButtonDoubleClickedInTheEntryWindowOpensOnePicker)
{
    int pickers = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&pickers] {
        auto *d = qobject_cast<frmTrack *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->property("answered").toBool())
            return;
        d->setProperty("answered", true);
        ++pickers;
        QAbstractItemModel *m = d->dbgTrack->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == QStringLiteral("B01"))
                clickRow(d->dbgTrack, r);
        QTest::mouseClick(d->OKButton, Qt::LeftButton);
    });
    answer.start();
    entryAction = [this](frmInOut &w) {
        doubleClickQueued(w.cmdTrack);
        QTest::qWait(300);
        EXPECT_EQ(w.txtGoodInf[4]->text(), QStringLiteral("B01"));
        typeOverBox(w, 1, QStringLiteral("2"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        if (w.isVisible())
            ADD_FAILURE() << "the line was not posted: " << ui.lastMessage().toStdString();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    entryAction = {};
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(数量) FROM 当前库存表")).toInt(), 2);
}

} // namespace
} // namespace kv::test
