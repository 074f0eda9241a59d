// The date dialog "快速时间检索" while the user keeps working around it: the button that opens it
// (the main window's toolbar button, the report commands) clicked twice in quick succession.
#include "QueuedDoubleClick.h"
#include "support/ui/DialogsDriver.h"

#include "core/frmSearch.h"
#include "platform/ScriptedUserService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

TEST(CoreDateDialogAtWork, AButtonDoubleClickedAsksForOneDate)
{
    ScriptedUserService ui;
    QDateTime shown(QDate(2024, 3, 1), QTime(0, 0));
    int jumps = 0;
    QWidget window;
    auto *quick = new QPushButton(QStringLiteral("快速检索"), &window);
    (new QHBoxLayout(&window))->addWidget(quick);
    QObject::connect(quick, &QPushButton::clicked, &window, [&] {
        QDateTime date = shown;
        if (AskSearchDate(ui, PeriodSettings{}, QStringLiteral("请输入检索日期"), date, 3)) {
            shown = date;
            ++jumps;
        }
    });
    activate(&window);

    // Every date dialog that comes up is answered as the user does: 2024-05-20 typed and 确定.
    int asked = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&asked] {
        auto *d = qobject_cast<frmSearch *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->property("answered").toBool())
            return;
        d->setProperty("answered", true);
        ++asked;
        for (const auto &[box, text] : {std::pair{0, "2024"}, std::pair{1, "05"}, std::pair{2, "20"}}) {
            d->txtSearch[box]->selectAll();
            QTest::keyClicks(d->txtSearch[box], QString::fromLatin1(text));
        }
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    answer.start();

    doubleClickQueued(quick);
    QTest::qWait(300);
    EXPECT_EQ(asked, 1) << "the second click of the double click asked for the date again";
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(shown.date(), QDate(2024, 5, 20));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
