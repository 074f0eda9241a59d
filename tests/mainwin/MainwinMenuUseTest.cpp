// The running program's main window used as a user uses it: clicks on the menus, Alt and the
// entries' letters, bars hidden and shown, the window made as small as it goes.
#include "RunningMainWindowFixture.h"

#include "core/WindowState.h"
#include "core/WorkingSettings.h"
#include "mainwin/MainLayout.h"
#include "platform/Values.h"
#include "platform/ui/DataGrid.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinMenuUse : public RunningMainWindowFixture
{
protected:
    QStringList checkedOf(const QString &base, int count) const
    {
        QStringList on;
        for (int i = 0; i < count; ++i)
            if (action(QStringLiteral("%1_%2").arg(base).arg(i))->isChecked())
                on << QStringLiteral("%1_%2").arg(base).arg(i);
        return on;
    }
    QStringList captions(int grid) const
    {
        QStringList list;
        for (int c = 0; c < window()->DBGrid(grid)->columnCount(); ++c)
            list << window()->DBGrid(grid)->columnCaption(c);
        return list;
    }
};

} // namespace

TEST_F(MainwinMenuUse, OneClickChoosesAStockViewAndOneMarkStaysOn)
{
    const QStringList shownColumns = captions(1);
    ASSERT_FALSE(shownColumns.isEmpty());
    EXPECT_FALSE(shownColumns.contains(QStringLiteral("ID")));

    click(QStringLiteral("mnuCheck_1"));   // 入库序列记录
    EXPECT_EQ(program->view.StockViewKind, 1);
    EXPECT_EQ(checkedOf(QStringLiteral("mnuCheck"), 4), QStringList{QStringLiteral("mnuCheck_1")});
    EXPECT_EQ(action(QStringLiteral("mnuPrintStore"))->text(), QStringLiteral("打印入库序列表(&S)"));

    click(QStringLiteral("mnuCheck_0"));   // back to 库存数量记录
    EXPECT_EQ(program->view.StockViewKind, 0);
    EXPECT_EQ(checkedOf(QStringLiteral("mnuCheck"), 4), QStringList{QStringLiteral("mnuCheck_0")});
    // The view dropped and chosen again is laid out again with its column set, not as the raw
    // statement.
    EXPECT_EQ(captions(1), shownColumns);
    EXPECT_EQ(program->mainWindow()->views().layoutKey(1), QStringLiteral("0-0-0"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // The view shown chosen again: it stays as it is, laid out, and its mark stays on.
    click(QStringLiteral("mnuCheck_0"));
    EXPECT_EQ(program->view.StockViewKind, 0);
    EXPECT_EQ(checkedOf(QStringLiteral("mnuCheck"), 4), QStringList{QStringLiteral("mnuCheck_0")});
    EXPECT_EQ(captions(1), shownColumns);

    // The record kinds behave alike.
    click(QStringLiteral("mnuDir_1"));
    EXPECT_EQ(program->view.GoodDir, 1);
    click(QStringLiteral("mnuDir_1"));
    EXPECT_EQ(program->view.GoodDir, 1);
    EXPECT_EQ(checkedOf(QStringLiteral("mnuDir"), 5), QStringList{QStringLiteral("mnuDir_1")});
}

TEST_F(MainwinMenuUse, GridsFillTheAreaLeftWhenABarIsHiddenOrShown)
{
    frmMain *w = window();
    QWidget *area = w->centralWidget();
    const auto gridsReachTheBottom = [&] {
        for (int i = 0; i < 2; ++i) {
            const QRect g = w->DBGrid(i)->geometry();
            if (std::abs(g.bottom() + 1 - area->height()) > 1)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(gridsReachTheBottom());

    click(QStringLiteral("mnuViewStatusBar"));
    EXPECT_TRUE(w->statusBar()->isHidden());
    EXPECT_FALSE(action(QStringLiteral("mnuViewStatusBar"))->isChecked());
    EXPECT_TRUE(QTest::qWaitFor(gridsReachTheBottom, 1000)) << w->DBGrid(0)->geometry().bottom() << " " << area->height();

    click(QStringLiteral("mnuViewToolbar"));
    EXPECT_TRUE(program->menus()->toolBar()->isHidden());
    EXPECT_TRUE(QTest::qWaitFor(gridsReachTheBottom, 1000));

    click(QStringLiteral("mnuViewStatusBar"));
    click(QStringLiteral("mnuViewToolbar"));
    EXPECT_FALSE(w->statusBar()->isHidden());
    EXPECT_TRUE(action(QStringLiteral("mnuViewToolbar"))->isChecked());
    EXPECT_TRUE(QTest::qWaitFor(gridsReachTheBottom, 1000));
}

TEST_F(MainwinMenuUse, TheWindowShrinksToItsOwnMinimumOuterSize)
{
    frmMain *w = window();
    w->resize(50, 50);
    QCoreApplication::processEvents();
    const double dpi = w->logicalDpiX();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry().width() == twipsToPixels(MainLayoutConst::kMinWindowWidth, dpi); }, 1000))
        << w->frameGeometry().width();
    EXPECT_EQ(w->frameGeometry().height(), twipsToPixels(MainLayoutConst::kMinWindowHeight, dpi));
}

TEST_F(MainwinMenuUse, TheLetterRunsTheOnlyEnabledEntryOfThatLetter)
{
    // 操作: 入库登记(&I) shares its letter with 初始单项货品(&I), 出库登记(&O) with 合并雇员信息(&O).
    ASSERT_FALSE(action(QStringLiteral("mnuSubModify_8"))->isEnabled());
    ASSERT_TRUE(pressMenuKeys(window(), 'o', QStringLiteral("i")));
    EXPECT_EQ(entries, QStringList{QStringLiteral("入库登记")});
    ASSERT_TRUE(pressMenuKeys(window(), 'o', QStringLiteral("o")));
    EXPECT_EQ(entries, (QStringList{QStringLiteral("入库登记"), QStringLiteral("出库登记")}));

    // 文件: 关闭(&C) shares its letter with 数据库定制(&C), which has no window yet.
    ASSERT_FALSE(action(QStringLiteral("mnuFileCustomize"))->isEnabled());
    ui.answer(MsgAnswer::No);
    ASSERT_TRUE(pressMenuKeys(window(), 'f', QStringLiteral("c")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实想退出本系统吗?"));
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(MainwinMenuUse, APeriodReportEntryWithoutItsPrinterStaysOff)
{
    click(QStringLiteral("mnuTimeRange_0"));   // 按年检索
    EXPECT_EQ(program->view.TimeStep, 0);
    EXPECT_FALSE(action(QStringLiteral("mnuSubPrint_0"))->isEnabled());
    commands->PrivateControl(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(action(QStringLiteral("mnuSubPrint_%1").arg(i))->isEnabled()) << i;
}

// The related-processing search lists the processing records of one period: it is titled after that
// period even while the record view shows all periods.
TEST_F(MainwinMenuUse, RelatedSearchTitleNamesItsPeriodWhileTheRecordViewShowsAll)
{
    const EntryContext entry = program->workspace().entryContext();
    ASSERT_TRUE(entry.processingTitle);
    const QDateTime thisMonth = localDateTime(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1), QTime(0, 0));
    const QString shown = entry.processingTitle(1, thisMonth);
    EXPECT_EQ(shown, QStringLiteral("本月处理登记记录"));

    click(QStringLiteral("mnuViewAll"));
    ASSERT_TRUE(program->view.ShowAll);
    EXPECT_TRUE(window()->lblTitle(0)->text().startsWith(QStringLiteral("全部")));
    EXPECT_EQ(program->workspace().entryContext().processingTitle(1, thisMonth), shown);
}

// A check date stored as the account set keeps it elsewhere (a date written without leading zeros,
// a date serial) is read at a stock-view switch from the menu as the opening of the account set
// reads it.
TEST_F(MainwinMenuUse, StockViewChoiceReadsTheCheckDateAsTheOpeningDoes)
{
    struct Case
    {
        const char *stored;
        QDateTime expected;
    };
    const Case cases[] = {
        {"2003-11-20 08:30:00", localDateTime(QDate(2003, 11, 20), QTime(8, 30))},
        {"2003-11-5 8:30:00", localDateTime(QDate(2003, 11, 5), QTime(8, 30))},
        {"2003/11/5", localDateTime(QDate(2003, 11, 5), QTime(0, 0))},
        {"37930.5", localDateTime(QDate(2003, 11, 5), QTime(12, 0))},
    };
    Database &db = program->workspace().core.CurrentDB.get();
    int kind = program->view.StockViewKind;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type = 'CheckDate'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value) VALUES ('CheckDate', 0, ?)"),
                {QString::fromUtf8(c.stored)});
        WorkingSettings opened;
        ASSERT_EQ(LoadAccountSettings(db, ui, opened), 0);
        EXPECT_EQ(opened.CheckDate, c.expected);
        kind = kind == 0 ? 1 : 0;
        click(QStringLiteral("mnuCheck_%1").arg(kind));
        ASSERT_EQ(program->view.StockViewKind, kind);
        EXPECT_EQ(program->workspace().settings.CheckDate, c.expected);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}
