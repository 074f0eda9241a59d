// The program driven from the keyboard alone: the main window's shortcuts pressed on the grid that
// has the focus (a stock check started, counted, filled, marked, posted and ended; a record
// cancelled), and the secondary windows closed with Esc or confirmed with Enter as their buttons
// promise.
#include "ScenarioFixture.h"

#include "query/FilterDriver.h"
#include "reports/ui/ReportCommands.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "query/frmTotalMan.h"
#include "stockcheck/frmCheckMan.h"

#include <QListWidget>
#include <QPushButton>

namespace kv::test {
namespace {

class KeyboardScenario : public ScenarioFixture
{
protected:
    // The filter window reloads the views through the program.
    bool viewsFollowWindows() const override { return true; }
    void registerMoreWindows(Workspace &ws) override { registerReportCommands(ws); }
    // Presses a key on the widget that has the focus in the main window, as the user does.
    void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        activate(window());
        target->setFocus();
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }
    DataGrid *stockGrid() { return window()->DBGrid(1); }
    DataGrid *recordGrid() { return window()->DBGrid(0); }
    bool toLine(const QString &code)
    {
        return stock()->findFirst(QStringLiteral("货品编码='%1'").arg(code));
    }
    QStringList checkLines()
    {
        return rows(QStringLiteral("SELECT g.货品编码, l.登记数量, l.实际数量, l.处理完毕 FROM 盘库记录表 AS l "
                                   "INNER JOIN 货品信息表 AS g ON g.ID = l.Goods_ID ORDER BY l.ID"));
    }
    // Moves the grid to a cell and opens its editor with the first key, as typing does; returns the
    // editor, left open (null when none opened).
    QLineEdit *startTyping(DataGrid *grid, int row, int column, char firstKey)
    {
        activate(window());
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(grid, firstKey);
        QLineEdit *open = nullptr;
        for (QLineEdit *editor : grid->viewport()->findChildren<QLineEdit *>())
            if (editor->isVisible())
                open = editor;
        return open;
    }
    // Opens the cell editor of the current line's 实际数量 with the first key and types the rest,
    // leaving the editor open; returns the editor.
    QLineEdit *typeCountWithoutLeaving(const QString &text)
    {
        DataGrid *grid = stockGrid();
        QLineEdit *open = startTyping(grid, stock()->currentRow(), gridColumnCaptioned(grid, QStringLiteral("实际数量")),
                                      text.at(0).toLatin1());
        if (open)
            QTest::keyClicks(open, text.mid(1));
        return open;
    }
    // Lets the key's work and the editor's closing run.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // A check of one goods (10 booked, 9 counted) ended with its loss left open, the differences view
    // shown on that line and the stock edit mode on.
    void differenceInEditMode()
    {
        ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}}}));
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
        ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("9")));
        ui.answer(MsgAnswer::Yes);
        ui.answerInput(QString());   // the loss left open
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
        ASSERT_EQ(stock()->recordCount(), 1);
        stock()->setCurrentRow(0);
        ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
        ASSERT_TRUE(program->view.StockEditMode);
    }
};

// A check from start to end by its keys on the stock grid: Ctrl+L starts it, F7 fills the booked
// quantity of the current line and moves on, a typed count differs, Ctrl+L ends it and posts the
// loss.
TEST_F(KeyboardScenario, AStockCheckRunsOnItsKeys)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}}}));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_NO_FATAL_FAILURE(press(stockGrid(), Qt::Key_L, Qt::ControlModifier));
    ASSERT_EQ(program->view.StockViewKind, 6) << ui.lastMessage().toStdString();
    ASSERT_TRUE(program->view.StockEditMode);
    ASSERT_EQ(checkLines(), (QStringList{"A01|10|<null>|0", "B01|8|<null>|0"}));

    // F7 on the first line fills it and moves to the second; F7 there fills it and stays.
    stock()->setCurrentRow(0);
    ASSERT_NO_FATAL_FAILURE(press(stockGrid(), Qt::Key_F7));
    EXPECT_EQ(checkLines(), (QStringList{"A01|10|10|0", "B01|8|<null>|0"}));
    EXPECT_EQ(stock()->currentRow(), 1);
    // The second line counted 7 by hand instead; F7 on a counted line changes nothing.
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("7")));
    ASSERT_EQ(checkLines(), (QStringList{"A01|10|10|0", "B01|8|7|0"}));
    ASSERT_TRUE(toLine(QStringLiteral("B01")));
    ASSERT_NO_FATAL_FAILURE(press(stockGrid(), Qt::Key_F7));
    EXPECT_EQ(checkLines(), (QStringList{"A01|10|10|0", "B01|8|7|0"}));

    ui.clear();
    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9002"));     // the loss's number
    ASSERT_NO_FATAL_FAILURE(press(stockGrid(), Qt::Key_L, Qt::ControlModifier));
    EXPECT_EQ(program->view.StockViewKind, 2) << ui.lastMessage().toStdString();
    EXPECT_EQ(checkLines(), (QStringList{"A01|10|10|0", "B01|8|7|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 价值 FROM 处理记录表")), QStringList{"9002|1|2"});
}

// F7 pressed while a count is still being typed into its cell: the typed count is the line's
// count, so the line counts as counted and is neither filled over nor is the typed count carried
// into the next line.
TEST_F(KeyboardScenario, F7WhileACountIsStillInItsCellKeepsTheTypedCount)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}}}));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    ASSERT_TRUE(toLine(QStringLiteral("A01")));
    QLineEdit *editor = typeCountWithoutLeaving(QStringLiteral("7"));
    ASSERT_TRUE(editor) << "no cell editor opened";
    ui.clear();
    QTest::keyClick(editor, Qt::Key_F7);
    settle();
    const QStringList lines = checkLines();
    EXPECT_EQ(lines.value(0), QStringLiteral("A01|10|7|0"));
    EXPECT_NE(lines.value(1), QStringLiteral("B01|8|7|0")) << "the typed count went into the next line";
    EXPECT_EQ(column(stock(), QStringLiteral("实际数量")).value(0), QStringLiteral("7"));
}

// In the differences view Ctrl+S switches the edit mode on (after its warning), F8 marks the current
// line done and undone without posting, and F9 posts it.
TEST_F(KeyboardScenario, DifferencesAreMarkedAndPostedWithTheirKeys)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}}}));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("9")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answerInput(QString());   // the loss left open
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(checkLines(), QStringList{"A01|10|9|0"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    ASSERT_EQ(stock()->recordCount(), 1);
    stock()->setCurrentRow(0);

    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    ASSERT_NO_FATAL_FAILURE(press(stockGrid(), Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(program->view.StockEditMode) << ui.lastMessage().toStdString();

    ASSERT_NO_FATAL_FAILURE(press(stockGrid(), Qt::Key_F8));
    EXPECT_EQ(checkLines(), QStringList{"A01|10|9|1"});
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_5"))->text(), QStringLiteral("标记为未处理(&D)"));
    // F9 does nothing on a line marked done.
    ASSERT_NO_FATAL_FAILURE(press(stockGrid(), Qt::Key_F9));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringList{"0"});
    ASSERT_NO_FATAL_FAILURE(press(stockGrid(), Qt::Key_F8));
    EXPECT_EQ(checkLines(), QStringList{"A01|10|9|0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringList{"0"});

    ui.clear();
    ui.answerInput(QStringLiteral("9003"));
    ASSERT_NO_FATAL_FAILURE(press(stockGrid(), Qt::Key_F9));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 价值 FROM 处理记录表")), QStringList{"9003|1|5"})
        << ui.lastMessage().toStdString();
    EXPECT_EQ(checkLines(), QStringList{"A01|10|9|1"});
}

// F8 pressed while an amount is still being typed into a difference's cell: the typed amount is
// kept with the mark.
TEST_F(KeyboardScenario, F8WhileAnAmountIsStillInItsCellKeepsTheTypedAmount)
{
    ASSERT_NO_FATAL_FAILURE(differenceInEditMode());
    DataGrid *grid = stockGrid();
    const int amount = gridColumnCaptioned(grid, QStringLiteral("盈亏金额"));
    ASSERT_GE(amount, 0);
    QLineEdit *editor = startTyping(grid, 0, amount, '4');
    ASSERT_TRUE(editor) << "no cell editor opened";
    QTest::keyClick(editor, Qt::Key_F8);
    settle();
    EXPECT_EQ(rows(QStringLiteral("SELECT 实际数量, 处理完毕, 盈亏金额 FROM 盘库记录表")), QStringList{"9|1|4"});
}

// F9 pressed while an amount is still being typed into a difference's cell: the line is posted and
// ends with the value of what was posted, not with the typed amount.
TEST_F(KeyboardScenario, F9WhileAnAmountIsStillInItsCellLeavesThePostedValue)
{
    ASSERT_NO_FATAL_FAILURE(differenceInEditMode());
    DataGrid *grid = stockGrid();
    const int amount = gridColumnCaptioned(grid, QStringLiteral("盈亏金额"));
    ASSERT_GE(amount, 0);
    QLineEdit *editor = startTyping(grid, 0, amount, '4');
    ASSERT_TRUE(editor) << "no cell editor opened";
    ui.clear();
    ui.answerInput(QStringLiteral("9004"));
    QTest::keyClick(editor, Qt::Key_F9);
    settle();
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 价值 FROM 处理记录表")), QStringList{"9004|1|5"})
        << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 实际数量, 处理完毕, 盈亏金额 FROM 盘库记录表")), QStringList{"9|1|5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 当前库存表")), QStringList{"9"});
}

// F5 pressed while a count is still being typed into its cell: the views are read again with the
// typed count saved, not dropped.
TEST_F(KeyboardScenario, F5WhileACountIsStillInItsCellKeepsTheTypedCount)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}}}));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    ASSERT_TRUE(toLine(QStringLiteral("A01")));
    QLineEdit *editor = typeCountWithoutLeaving(QStringLiteral("7"));
    ASSERT_TRUE(editor) << "no cell editor opened";
    ui.clear();
    QTest::keyClick(editor, Qt::Key_F5);
    settle();
    EXPECT_EQ(checkLines(), (QStringList{"A01|10|7|0", "B01|8|<null>|0"}));
    ASSERT_TRUE(toLine(QStringLiteral("A01")));
    EXPECT_EQ(QString::number(stock()->value(QStringLiteral("实际数量")).toDouble()), QStringLiteral("7"));
}

// Another stock view chosen from the menu while a quantity is still being typed into its cell: the
// quantity is saved before the view is replaced.
TEST_F(KeyboardScenario, AnotherStockViewKeepsAQuantityStillInItsCell)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}}}));
    ASSERT_EQ(program->view.StockViewKind, 0);
    stock()->setCurrentRow(0);
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
    ASSERT_TRUE(program->view.StockEditMode);
    DataGrid *grid = stockGrid();
    const int quantity = gridColumnCaptioned(grid, QStringLiteral("数量"));
    ASSERT_GE(quantity, 0);
    QLineEdit *editor = startTyping(grid, 0, quantity, '7');
    ASSERT_TRUE(editor) << "no cell editor opened";
    ui.clear();
    ASSERT_TRUE(action(QStringLiteral("mnuCheck_1"))->isEnabled());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_1")));
    settle();
    EXPECT_EQ(program->view.StockViewKind, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 当前库存表")), QStringList{"7"});
}

// Shift+F1 (the previous period) pressed while a tax rate is still being typed into its cell in the
// profit view: the rate is saved before the view moves to the other period.
TEST_F(KeyboardScenario, ThePreviousPeriodKeyKeepsARateStillInItsCell)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("9"), {}}}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    ASSERT_EQ(records()->recordCount(), 1);
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateModi")));
    ASSERT_TRUE(program->view.RateEditMode);
    DataGrid *grid = recordGrid();
    ASSERT_EQ(grid->columnCaption(grid->currentColumn()), QStringLiteral("增值税率(‰)"));
    QLineEdit *editor = startTyping(grid, 0, grid->currentColumn(), '1');
    ASSERT_TRUE(editor) << "no cell editor opened";
    QTest::keyClicks(editor, QStringLiteral("23"));
    QTest::keyClick(editor, Qt::Key_F1, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(records()->recordCount(), 0) << "the view did not move to the previous period";
    EXPECT_EQ(rows(QStringLiteral("SELECT \"增值税率(‰)\" FROM 出库记录表")), QStringList{"123"});
}

// Ctrl+Z on the record grid cancels the current record after its question; No leaves it.
TEST_F(KeyboardScenario, CtrlZOnTheRecordGridCancelsTheCurrentRecord)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_EQ(records()->recordCount(), 1);
    records()->setCurrentRow(0);
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());

    ui.clear();
    ui.answer(MsgAnswer::No);
    ASSERT_NO_FATAL_FAILURE(press(recordGrid(), Qt::Key_Z, Qt::ControlModifier));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("您确实想撤消指定的登记操作吗?"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringList{"1"});

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_NO_FATAL_FAILURE(press(recordGrid(), Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringList{"0"}) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 当前库存表 WHERE 数量 <> 0")), QStringList{"0"});
}

// Ctrl+S on a stock-quantity cell still being typed: switching the edit mode off keeps the typed
// quantity, as leaving the cell would.
TEST_F(KeyboardScenario, CtrlSEndsTheStockEditKeepingAQuantityStillInItsCell)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}}}));
    ASSERT_EQ(program->view.StockViewKind, 0);
    ASSERT_EQ(stock()->recordCount(), 1);
    stock()->setCurrentRow(0);
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    ASSERT_NO_FATAL_FAILURE(press(stockGrid(), Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(program->view.StockEditMode) << ui.lastMessage().toStdString();
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_1"))->text(), QStringLiteral("结束库存修改(&S)"));

    DataGrid *grid = stockGrid();
    const int quantity = gridColumnCaptioned(grid, QStringLiteral("数量"));
    ASSERT_GE(quantity, 0);
    QLineEdit *editor = startTyping(grid, 0, quantity, '7');
    ASSERT_TRUE(editor) << "no cell editor opened";
    ui.clear();
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(program->view.StockEditMode);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 当前库存表")), QStringList{"7"});
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_1"))->text(), QStringLiteral("修改库存记录(&S)"));
}

// F4 on the record grid briefs the document of the current line; its question defaults to No.
TEST_F(KeyboardScenario, F4BriefsTheCurrentDocument)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}, {}, QStringLiteral("77")},
                                     {QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("2.5"), {}}}));
    ASSERT_EQ(records()->recordCount(), 2);
    records()->setCurrentRow(0);
    ui.clear();
    ui.answer(MsgAnswer::No);
    ASSERT_NO_FATAL_FAILURE(press(recordGrid(), Qt::Key_F4));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().text.startsWith(QStringLiteral("入库单号:0000077\r\n\r\n记录数量:2")))
        << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.first().text.endsWith(QStringLiteral("您想查看单据细目吗?"))) << ui.lastMessage().toStdString();
}

// 盘库记录管理 closes with Esc, its 退出 button being the window's cancel button.
TEST_F(KeyboardScenario, TheCheckRecordsWindowClosesWithEscape)
{
    bool shown = false;
    bool stillOpen = true;
    whenModal<frmCheckMan>([&](frmCheckMan &w) {
        shown = true;
        w.lstChecks->setFocus();
        QTest::keyClick(w.lstChecks, Qt::Key_Escape);
        QCoreApplication::processEvents();
        stillOpen = w.isVisible();
        if (stillOpen)
            QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_1")));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(stillOpen);
}

// The data filter: a value typed and Enter applies it through 确定 (the default button) and closes
// the window; Esc closes it through 关闭 and filters nothing.
TEST_F(KeyboardScenario, TheFilterTakesEnterAsItsOkAndEscAsItsClose)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}}}));
    ASSERT_EQ(records()->recordCount(), 2);
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "Esc");
        bool shown = false;
        bool stillOpen = true;
        whenModal<frmFilter>([&](frmFilter &w) {
            shown = true;
            auto *fields = w.findChild<QComboBox *>(QStringLiteral("cboField"));
            const int i = fields->findText(QStringLiteral("名称"));
            if (i < 0) {
                ADD_FAILURE() << "no field 名称";
                w.reject();
                return;
            }
            pickInList(fields, QStringLiteral("名称"));
            auto *values = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
            values->setFocus();
            typeText(values->lineEdit(), QStringLiteral("螺母"));
            QTest::keyClick(values->lineEdit(), enter ? Qt::Key_Return : Qt::Key_Escape);
            QCoreApplication::processEvents();
            stillOpen = w.isVisible();
            if (stillOpen)
                w.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubFilter_0")));
        ASSERT_TRUE(shown);
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(records()->recordCount(), enter ? 1 : 2);
        EXPECT_EQ(program->view.ViewFilter[0].isEmpty(), !enter) << program->view.ViewFilter[0].toStdString();
    }
}

// 税费及利润统计 (Ctrl+G) closes with Esc and with Enter, its 关闭 being both the default and the
// cancel button.
TEST_F(KeyboardScenario, TheTotalsWindowClosesWithEnterAndEsc)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Esc");
        bool shown = false;
        bool stillOpen = true;
        whenModal<frmTotalMan>([&](frmTotalMan &w) {
            shown = true;
            QWidget *focus = QApplication::focusWidget();
            if (!focus || focus->window() != &w)
                focus = &w;
            QTest::keyClick(focus, key);
            QCoreApplication::processEvents();
            stillOpen = w.isVisible();
            if (stillOpen)
                w.reject();
        });
        ASSERT_NO_FATAL_FAILURE(press(recordGrid(), Qt::Key_G, Qt::ControlModifier));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
        EXPECT_FALSE(stillOpen);
    }
}

// The query window runs beside the main window and still closes with Esc.
TEST_F(KeyboardScenario, TheQueryWindowClosesWithEsc)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuQuery")));
    QPointer<frmQuery> query;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *q = qobject_cast<frmQuery *>(w); q && q->isVisible())
            query = q;
    ASSERT_TRUE(query);
    activate(query);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && focus->window() == query) << "nothing in the query window has the focus";
    QTest::keyClick(focus, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!query || !query->isVisible());
}

} // namespace
} // namespace kv::test
