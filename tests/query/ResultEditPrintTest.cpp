// The result window's printing (ad hoc and predefined, grouped and not) read back from the PDF, and
// its editing: only the rows of one table, only for a user who may change data, each change asked.
#include "QueryPrintFixture.h"

#include "core/frmClassify.h"
#include "platform/print/PrinterState.h"
#include "platform/ui/DataGrid.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "reports/ReportPrinter.h"
#include "support/PdfText.h"
#include "support/RefusedWrite.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/RowClicks.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"
#include "platform/ui/QtUserService.h"
#include "users/clsPrivate.h"
#include "users/UsersState.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace kv::test {
namespace {

class ResultPrintEdit : public QueryPrintFixture
{
protected:
    // Logs in the senior administrator, who holds every right.
    void logInAdministrator()
    {
        ws->users->CurrentUser = ws->users->newAccount();
        ws->users->CurrentUser->setID(13);
        ws->users->CurrentUser->Load(true, false, 0);
    }
    std::unique_ptr<frmDataGrid> open(const QString &sql, bool predefined = false,
                                      const QString &caption = {})
    {
        auto w = PrepareQueryWindow(*ws, sql, caption, true, predefined);
        if (w)
            w->show();
        return w;
    }
    void click(frmDataGrid &w, const char *button)
    {
        auto *b = w.findChild<QPushButton *>(QLatin1String(button));
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The printed lines that hold something; empty when nothing was printed.
    QStringList printedLines() const { return pdfLines(pdf).filter(QRegularExpression(QStringLiteral("\\S"))); }
    bool printedLine(const QString &wanted) const
    {
        for (const QString &line : printedLines())
            if (line.contains(wanted))
                return true;
        return false;
    }
    int columnOf(frmDataGrid &w, const QString &field)
    {
        for (int c = 0; c < w.grid()->columnCount(); ++c)
            if (w.grid()->columnField(c) == field)
                return c;
        return -1;
    }
    void typeInto(frmDataGrid &w, int row, const QString &field, const QString &text)
    {
        DataGrid *grid = w.grid();
        activate(&w);
        const int column = columnOf(w, field);
        ASSERT_GE(column, 0) << field.toStdString();
        kv::test::clickRow(grid, row, column);
        ASSERT_EQ(grid->currentIndex(), grid->model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_F2);
        if (QWidget *editor = QApplication::focusWidget(); editor && editor != grid) {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            typeText(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        }
    }
    void pressDeleteOnRow(frmDataGrid &w, int row)
    {
        DataGrid *grid = w.grid();
        activate(&w);
        // The row picked by its header, as the mouse does, and the Delete key pressed on the grid.
        QHeaderView *rows = grid->verticalHeader();
        ASSERT_TRUE(rows->isVisible());
        grid->scrollTo(grid->model()->index(row, 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          QPoint(rows->width() / 2, rows->sectionViewportPosition(row) + rows->sectionSize(row) / 2));
        ASSERT_TRUE(grid->selectionModel()->isRowSelected(row, QModelIndex()));
        ASSERT_EQ(grid->currentIndex().row(), row);
        QTest::keyClick(grid, Qt::Key_Delete);
    }
    QString nameOf(const QString &code)
    {
        return db().scalar(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 货品编码 = ?"), {code}).toString();
    }

};

TEST(ResultPrintColumns, FormatsFollowTheFieldName)
{
    struct Case { const char *field; int gridAlignment; short alignment; const char *format; };
    const Case cases[] = {
        {"单价", 0, 1, "Currency"},         {"总金额", 0, 1, "Currency"}, {"平均单价", 0, 1, "Currency"},
        {"数量", 0, 1, "0.00"},             {"警戒库存", 0, 1, "0.00"},   {"时标", 1, 0, "YYYY年MM月DD日HH时"},
        {"入库单号", 0, 2, "0000000"},      {"处理单号", 1, 2, "0000000"},
        {"名称", 1, 1, ""},                 {"名称", 0, 0, ""},           {"单价小计", 2, 2, ""},
    };
    for (const Case &c : cases) {
        const PrintColumn column = frmDataGrid::printColumnFor(QString::fromUtf8(c.field), c.gridAlignment);
        EXPECT_EQ(column.Alignment, c.alignment) << c.field;
        EXPECT_EQ(column.DataFormat, QString::fromUtf8(c.format)) << c.field;
        EXPECT_EQ(column.Width, 0) << c.field;
    }
}

TEST_F(ResultPrintEdit, AdHocResultPrintsUnderTheTypedTitle)
{
    auto w = open(goodsSql);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->findChild<QPushButton *>(QStringLiteral("cmdPrint"))->isEnabled());
    ui.answerInput(QStringLiteral("  货品单价表  "));
    ui.answer(MsgAnswer::No);   // not by groups
    click(*w, "cmdPrint");
    EXPECT_TRUE(printedLine(QStringLiteral("货品单价表"))) << printedLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(printedLine(QStringLiteral("2026年03月05日")));
    EXPECT_TRUE(printedLine(QStringLiteral("A1 电器 电视 ￥10.00")));
    EXPECT_TRUE(printedLine(QStringLiteral("A4 五金 钳子 ￥10.00")));
    EXPECT_FALSE(printedLine(QStringLiteral("总计金额")));
}

// A print whose file cannot be written (its folder gone) is told as failed, ad hoc and predefined;
// printed again to a folder that is there, it prints the rows once.
TEST_F(ResultPrintEdit, APrintThatCannotBeWrittenIsToldAndPrintsOnceWhenDoneAgain)
{
    for (bool predefined : {false, true}) {
        SCOPED_TRACE(predefined ? "predefined" : "ad hoc");
        QFile::remove(pdf);
        auto w = open(goodsSql, predefined, QStringLiteral("货品单价表"));
        ASSERT_TRUE(w);
        printers.current.outputFile = dir.filePath(QStringLiteral("gone/result.pdf"));
        ui.clear();
        if (predefined) {
            ui.answer(MsgAnswer::Yes);   // 您确实要打印报表吗?
        } else {
            ui.answerInput(QStringLiteral("货品单价表"));
            ui.answer(MsgAnswer::No);    // not by groups
        }
        click(*w, "cmdPrint");
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_TRUE(ui.messages.last().icon == MsgIcon::Warning || ui.messages.last().icon == MsgIcon::Critical)
            << ui.lastMessage().toStdString();
        EXPECT_FALSE(QFile::exists(printers.current.outputFile));
        printers.current.outputFile = pdf;
        ui.clear();
        if (predefined) {
            ui.answer(MsgAnswer::Yes);
        } else {
            ui.answerInput(QStringLiteral("货品单价表"));
            ui.answer(MsgAnswer::No);
        }
        click(*w, "cmdPrint");
        EXPECT_TRUE(printedLine(QStringLiteral("A1 电器 电视 ￥10.00"))) << printedLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(printedLines().filter(QStringLiteral("A4 五金 钳子")).size(), 1);
    }
}

TEST_F(ResultPrintEdit, CancelledTitleOrGroupingPrintsNothing)
{
    auto w = open(goodsSql);
    ASSERT_TRUE(w);
    ui.answerInput(std::nullopt);
    click(*w, "cmdPrint");
    ui.answerInput(QStringLiteral("标题"));
    ui.answer(MsgAnswer::Cancel);
    click(*w, "cmdPrint");
    EXPECT_FALSE(QFile::exists(pdf));

    // blanks only become the default title
    ui.answerInput(QStringLiteral("   "));
    ui.answer(MsgAnswer::No);
    click(*w, "cmdPrint");
    EXPECT_TRUE(printedLine(QStringLiteral("查询结果列表")));
}

TEST_F(ResultPrintEdit, GroupedPrintAsksForASortLedByTheGroupColumn)
{
    auto w = open(goodsSql);
    ASSERT_TRUE(w);
    const auto pick = [](const QString &item) {
        onModal<frmClassify>([item](frmClassify *d) {
            QListWidget *list = d->lstLists[0];
            const QList<QListWidgetItem *> found = list->findItems(item, Qt::MatchExactly);
            if (!found.isEmpty())
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
            QTest::mouseClick(d->cmdCommand[0], Qt::LeftButton);
        });
    };
    ui.answerInput(QStringLiteral("按类别"));
    ui.answer(MsgAnswer::Yes);
    pick(QStringLiteral("类别"));
    ui.answerInput(QStringLiteral("类别,货品编码"));   // the re-sort the print asks for
    click(*w, "cmdPrint");
    EXPECT_EQ(w->lastSortList(), QStringLiteral("类别 ASC,货品编码 ASC"));
    const QStringList lines = printedLines();
    ASSERT_FALSE(lines.isEmpty());
    // the group column is printed as the group heading, not as a column
    EXPECT_TRUE(printedLine(QStringLiteral("A2 锤子 ￥10.00"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(printedLine(QStringLiteral("A2 五金 锤子")));
    const qsizetype electric = lines.indexOf(QRegularExpression(QStringLiteral(".*电器.*")));
    const qsizetype hardware = lines.indexOf(QRegularExpression(QStringLiteral(".*五金.*")));
    const qsizetype tv = lines.indexOf(QRegularExpression(QStringLiteral(".*A1 电视.*")));
    const qsizetype hammer = lines.indexOf(QRegularExpression(QStringLiteral(".*A2 锤子.*")));
    ASSERT_GE(electric, 0);
    EXPECT_LT(electric, tv);
    EXPECT_LT(tv, hardware);
    EXPECT_LT(hardware, hammer);
}

// The rows count as sorted by the group column when the last sort names it first, as the result
// names it: an alias is not what it stands for (单价 sorts by 入库单价), and a column whose name only
// begins with the group column's (类别名称 after 类别) is another column.
TEST_F(ResultPrintEdit, GroupedPrintKnowsTheFirstSortColumnByTheResultsName)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 20 WHERE 货品编码 IN ('A2', 'A3')"));
    const QString named = QStringLiteral("SELECT 货品编码, 类别, 名称 AS 类别名称 FROM 货品信息表;");
    const QString joined = QStringLiteral("SELECT 货品编码, 类别, 类别&名称 AS 全称 FROM 货品信息表;");
    struct Case { const QString sql; const char *sort; const char *group; bool asksAgain; };
    const Case cases[] = {
        {goodsSql, "单价", "单价", false},
        {goodsSql, "[单价] DESC, 货品编码", "单价", false},
        {goodsSql, "类别", "类别", false},
        {goodsSql, "货品编码", "类别", true},
        {named, "类别名称", "类别", true},
        {named, "类别, 类别名称", "类别", false},
        {joined, "全称", "类别", true},
        {joined, "类别 DESC", "类别", false},
    };
    const QString hint = QStringLiteral("请输入排序的列标题,标题间用','隔开.第一标题必须是分类打印的列.");
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QString::fromUtf8(c.sort), QString::fromUtf8(c.group)).toStdString());
        QFile::remove(pdf);
        auto w = open(c.sql);
        ASSERT_TRUE(w);
        ui.answerInput(QString::fromUtf8(c.sort));
        click(*w, "cmdSort");
        const QString group = QString::fromUtf8(c.group);
        onModal<frmClassify>([group](frmClassify *d) {
            QListWidget *list = d->lstLists[0];
            const QList<QListWidgetItem *> found = list->findItems(group, Qt::MatchExactly);
            if (!found.isEmpty())
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
            QTest::mouseClick(d->cmdCommand[0], Qt::LeftButton);
        });
        ui.clear();
        ui.answerInput(QStringLiteral("分类"));
        ui.answer(MsgAnswer::Yes);
        if (c.asksAgain) {
            ui.answer(MsgAnswer::Ok);
            ui.answerInput(group + QStringLiteral(",货品编码"));
        }
        click(*w, "cmdPrint");
        int asked = 0;
        for (const auto &m : ui.messages)
            asked += m.text == hint ? 1 : 0;
        EXPECT_EQ(asked, c.asksAgain ? 1 : 0);
        const QStringList lines = printedLines();
        ASSERT_FALSE(lines.isEmpty());
        if (group == QStringLiteral("单价")) {
            // each price is one group, headed by the price as text: its goods under it, the price no
            // column of theirs
            EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^10$"))).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^20$"))).size(), 1);
            EXPECT_TRUE(printedLine(QStringLiteral("A4 五金 钳子")));
        } else {
            EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^电器$"))).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^五金$"))).size(), 1);
        }
        w->close();
    }
}

TEST_F(ResultPrintEdit, GroupedPrintGivesUpAfterThreeWrongSorts)
{
    auto w = open(goodsSql);
    ASSERT_TRUE(w);
    onModal<frmClassify>([](frmClassify *d) {
        QListWidget *list = d->lstLists[0];
        ASSERT_EQ(list->item(1)->text(), QStringLiteral("类别"));
        kv::test::clickRow(list, 1);
        ASSERT_EQ(list->currentRow(), 1);
        QTest::mouseClick(d->cmdCommand[0], Qt::LeftButton);
    });
    ui.answerInput(QStringLiteral("标题"));
    ui.answer(MsgAnswer::Yes);
    for (int i = 0; i < 3; ++i)
        ui.answerInput(QStringLiteral("名称"));
    click(*w, "cmdPrint");
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您多次输入的排序字段不合法,打印操作自动取消!"));
    EXPECT_FALSE(QFile::exists(pdf));

    // cancelling the re-sort ends the print silently
    onModal<frmClassify>([](frmClassify *d) {
        kv::test::clickRow(d->lstLists[0], 1);
        ASSERT_EQ(d->lstLists[0]->currentRow(), 1);
        QTest::mouseClick(d->cmdCommand[0], Qt::LeftButton);
    });
    ui.answerInput(QStringLiteral("标题"));
    ui.answer(MsgAnswer::Yes);
    ui.answerInput(std::nullopt);
    const qsizetype before = ui.messages.size();
    click(*w, "cmdPrint");
    EXPECT_EQ(ui.messages.size(), before + 2) << "the question and the sort hint, nothing after";
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ResultPrintEdit, PredefinedSummaryClosesWithTheAmountTotal)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = NULL WHERE 货品编码 = 'A4'"));
    const QString summary = QStringLiteral(
        "SELECT 类别, Sum(入库单价) AS 总金额 FROM 货品信息表 GROUP BY 类别 ORDER BY 类别;");
    auto w = open(summary, true, QStringLiteral("类别汇总"));
    ASSERT_TRUE(w);
    ui.answer(MsgAnswer::No);
    click(*w, "cmdPrint");
    EXPECT_FALSE(QFile::exists(pdf));
    ui.answer(MsgAnswer::Yes);
    click(*w, "cmdPrint");
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("您确实要打印报表吗?"));
    EXPECT_TRUE(printedLine(QStringLiteral("类别汇总")));
    // 10 + 10 + 10, the empty amount of A4 counted as 0
    EXPECT_TRUE(printedLine(QStringLiteral("总计金额: ￥30.00元"))) << printedLines().join(QLatin1Char('\n')).toStdString();

    QFile::remove(pdf);
    auto plain = open(QStringLiteral("SELECT 类别, Count(*) AS 笔数 FROM 货品信息表 GROUP BY 类别;"), true,
                      QStringLiteral("笔数"));
    ui.answer(MsgAnswer::Yes);
    click(*plain, "cmdPrint");
    EXPECT_TRUE(printedLine(QStringLiteral("笔数")));
    EXPECT_FALSE(printedLine(QStringLiteral("总计金额")));
}

TEST_F(ResultPrintEdit, OneTablesRowsAreEditedAfterAskingAndOnlyWithTheRight)
{
    auto readOnly = open(goodsSql);
    ASSERT_TRUE(readOnly);
    EXPECT_FALSE(readOnly->editable()) << "nobody logged in holds the right";
    typeInto(*readOnly, 0, QStringLiteral("名称"), QStringLiteral("彩电"));
    EXPECT_EQ(nameOf(QStringLiteral("A1")), QStringLiteral("电视"));

    logInAdministrator();
    auto w = open(goodsSql);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->editable());
    ui.answer(MsgAnswer::No);
    typeInto(*w, 0, QStringLiteral("名称"), QStringLiteral("彩电"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("提交改变吗?"));
    EXPECT_EQ(nameOf(QStringLiteral("A1")), QStringLiteral("电视"));
    EXPECT_EQ(w->grid()->model()->index(0, columnOf(*w, QStringLiteral("名称"))).data().toString(), QStringLiteral("电视"));

    ui.answer(MsgAnswer::Yes);
    typeInto(*w, 0, QStringLiteral("名称"), QStringLiteral("彩电"));
    EXPECT_EQ(nameOf(QStringLiteral("A1")), QStringLiteral("彩电"));
    ui.answer(MsgAnswer::Yes);
    typeInto(*w, 1, QStringLiteral("单价"), QStringLiteral("12.5"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码 = 'A2'")).toDouble(), 12.5)
        << "an aliased column writes its own field";

    ui.answer(MsgAnswer::No);
    pressDeleteOnRow(*w, 3);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("删除当前行吗?"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 4);
    ui.answer(MsgAnswer::Yes);
    pressDeleteOnRow(*w, 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE 货品编码 = 'A4'")).toInt(), 0);
    EXPECT_EQ(w->grid()->model()->rowCount(), 3);

    // still editable after a sort (the statement is one table's all the same)
    ui.answerInput(QStringLiteral("名称 DESC"));
    click(*w, "cmdSort");
    EXPECT_TRUE(w->editable());
}

// A cell opened with F2 and left with Enter, nothing typed, is no change: the window asks nothing
// and writes nothing, so an empty model stays Null and the price its stored figure. A cell typed
// over and typed back as it was is left alike; a real change is still asked.
TEST_F(ResultPrintEdit, ACellLeftAsItWasOpenedAsksNothingAndWritesNothing)
{
    logInAdministrator();
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 10.125 WHERE 货品编码 = 'A1'"));
    auto w = open(QStringLiteral("SELECT 货品编码, 名称, 型号, 入库单价 AS 单价 FROM 货品信息表 ORDER BY 货品编码;"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->editable());
    DataGrid *grid = w->grid();
    const auto openCellAndLeave = [&](const QString &field, const QString &typedBack) {
        activate(w.get());
        const QModelIndex cell = grid->model()->index(0, columnOf(*w, field));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != grid) << field.toStdString();
        if (!typedBack.isNull()) {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            typeText(editor, QStringLiteral("x"));
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            typeText(editor, typedBack);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    const auto stored = [&](const char *field) {
        return db().scalar(QStringLiteral("SELECT %1 FROM 货品信息表 WHERE 货品编码 = 'A1'").arg(QString::fromUtf8(field)));
    };
    struct Case { const char *field; const char *typedBack; };
    const Case cases[] = {{"名称", nullptr}, {"型号", nullptr}, {"单价", nullptr}, {"名称", "电视"}, {"单价", "10.125"}};
    for (const Case &c : cases) {
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // in case the window asks after all
        openCellAndLeave(QString::fromUtf8(c.field), c.typedBack ? QString::fromUtf8(c.typedBack) : QString());
        EXPECT_TRUE(ui.messages.isEmpty()) << c.field << " asked " << ui.lastMessage().toStdString();
        EXPECT_TRUE(stored("型号").isNull()) << c.field;
        EXPECT_EQ(stored("名称").toString(), QStringLiteral("电视")) << c.field;
        EXPECT_EQ(stored("入库单价").toString(), QStringLiteral("10.125")) << c.field;
    }

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    openCellAndLeave(QStringLiteral("型号"), QStringLiteral("55寸"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("提交改变吗?"));
    EXPECT_EQ(stored("型号").toString(), QStringLiteral("55寸"));
}

// A change or a deletion of a row that the database refuses (a full disk) is told with its reason;
// the row stays as stored, in the account set and in the grid, and the same change made again once
// the write goes through is kept once.
TEST_F(ResultPrintEdit, ARowChangeOrDeletionRefusedIsToldAndTheRowStaysAsStored)
{
    logInAdministrator();
    auto w = open(goodsSql);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->editable());
    const QAbstractItemModel *rows = w->grid()->model();
    const auto shown = [&](int row, const char *field) {
        return rows->index(row, columnOf(*w, QString::fromUtf8(field))).data().toString();
    };
    {
        RefusedWrite refusal(db(), QStringLiteral("货品信息表"), RefusedWrite::Write::Update);
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 提交改变吗?
        typeInto(*w, 0, QStringLiteral("名称"), QStringLiteral("彩电"));
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.lastMessage().contains(QLatin1String("disk full"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(nameOf(QStringLiteral("A1")), QStringLiteral("电视"));
        click(*w, "cmdRefresh");
        EXPECT_EQ(shown(0, "名称"), QStringLiteral("电视"));
    }
    {
        RefusedWrite refusal(db(), QStringLiteral("货品信息表"), RefusedWrite::Write::Delete);
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 删除当前行吗?
        pressDeleteOnRow(*w, 3);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.lastMessage().contains(QLatin1String("disk full"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 4);
        EXPECT_EQ(rows->rowCount(), 4);
        EXPECT_EQ(shown(3, "货品编码"), QStringLiteral("A4"));
    }
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    typeInto(*w, 0, QStringLiteral("名称"), QStringLiteral("彩电"));
    EXPECT_EQ(nameOf(QStringLiteral("A1")), QStringLiteral("彩电"));
    EXPECT_EQ(shown(0, "名称"), QStringLiteral("彩电"));
    ui.answer(MsgAnswer::Yes);
    pressDeleteOnRow(*w, 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE 名称 = '彩电'")).toInt(), 1);
    EXPECT_EQ(rows->rowCount(), 3);
    EXPECT_FALSE(ui.messages.isEmpty() || ui.messages.last().icon == MsgIcon::Warning) << ui.lastMessage().toStdString();
}

TEST_F(ResultPrintEdit, ANumberKeyTypedOverKeepsTheRowItsNewNumber)
{
    db().exec(QStringLiteral("CREATE TABLE 样品 (编号 INTEGER PRIMARY KEY, 名称 TEXT)"));
    db().exec(QStringLiteral("INSERT INTO 样品 VALUES (1, '甲'), (2, '乙'), (3, '丙')"));
    logInAdministrator();
    auto w = open(QStringLiteral("SELECT 编号, 名称 FROM 样品 ORDER BY 编号;"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->editable());

    ui.answer(MsgAnswer::Yes);
    typeInto(*w, 0, QStringLiteral("编号"), QStringLiteral("10"));
    ui.answer(MsgAnswer::Yes);
    typeInto(*w, 0, QStringLiteral("名称"), QStringLiteral("甲二"));

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 名称 FROM 样品 WHERE 编号 = 10")).toString(), QStringLiteral("甲二"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 样品")).toInt(), 3);
    const QAbstractItemModel *rows = w->grid()->model();
    EXPECT_EQ(rows->index(0, columnOf(*w, QStringLiteral("编号"))).data().toString(), QStringLiteral("10"));
    EXPECT_EQ(rows->index(0, columnOf(*w, QStringLiteral("名称"))).data().toString(), QStringLiteral("甲二"));
    EXPECT_EQ(rows->index(1, columnOf(*w, QStringLiteral("名称"))).data().toString(), QStringLiteral("乙"));

    ui.answer(MsgAnswer::Yes);
    pressDeleteOnRow(*w, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 样品 WHERE 编号 = 10")).toInt(), 0)
        << "the row deleted is the one shown";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 样品")).toInt(), 2);
}

TEST_F(ResultPrintEdit, ResultsThatAreNotOneTablesRowsStayReadOnly)
{
    logInAdministrator();
    const char *statements[] = {
        "SELECT 类别, Count(*) AS 笔数 FROM 货品信息表 GROUP BY 类别;",
        "SELECT DISTINCT 类别 FROM 货品信息表;",
        "SELECT g.名称, h.名称 FROM 货品信息表 AS g, 货品信息表 AS h WHERE g.ID = h.ID;",
        "SELECT 名称 FROM 货品信息表 WHERE ID IN (SELECT ID FROM 货品信息表 WHERE 类别 = '电器');",
        "SELECT 名称 FROM 货品信息表 UNION SELECT 名称 FROM 货品信息表;",
        "SELECT 名称, 入库单价 * 2 AS 双价 FROM 货品信息表;",
        "SELECT * FROM 系统信息表;",
        "SELECT 名称 FROM 电器货品;",   // a view over one table: its rows have no key of their own
    };
    db().exec(QStringLiteral("CREATE VIEW 电器货品 AS SELECT 名称 FROM 货品信息表 WHERE 类别 = '电器'"));
    for (const char *sql : statements) {
        auto w = open(QString::fromUtf8(sql));
        ASSERT_TRUE(w) << sql;
        EXPECT_FALSE(w->editable()) << sql;
        EXPECT_FALSE(w->grid()->allowUpdate()) << sql;
    }
    // a value that merely reads like a keyword does not count
    auto named = open(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 名称 <> 'GROUP BY x, y';"));
    ASSERT_TRUE(named);
    EXPECT_TRUE(named->editable());
}

// A statement that reads 系统信息表 shows the users' password forms as empty, as every user statement
// does: so does the same result refreshed, and printed (the printer reads the rows again).
TEST_F(ResultPrintEdit, PasswordFormsStayHiddenWhenTheResultIsReadAgain)
{
    db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Lin', 'pw-form-of-Lin')"));
    auto w = open(QStringLiteral("SELECT Value AS 用户, Demo AS 口令 FROM 系统信息表 WHERE Value = 'Lin';"));
    ASSERT_TRUE(w);
    const int secret = columnOf(*w, QStringLiteral("口令"));
    ASSERT_GE(secret, 0);
    ASSERT_EQ(w->grid()->model()->rowCount(), 1);
    EXPECT_EQ(w->grid()->model()->index(0, secret).data().toString(), QString());

    click(*w, "cmdRefresh");
    ASSERT_EQ(w->grid()->model()->rowCount(), 1);
    EXPECT_EQ(w->grid()->model()->index(0, secret).data().toString(), QString());

    ui.answerInput(QStringLiteral("用户表"));
    ui.answer(MsgAnswer::No);   // not by groups: the rows are read again before printing
    click(*w, "cmdPrint");
    ASSERT_TRUE(printedLine(QStringLiteral("Lin"))) << printedLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(printedLine(QStringLiteral("pw-form-of-Lin")));
}

// A result longer than the grid reads at once: the rows the grid reads as the user scrolls down to
// them keep the password forms hidden as the first rows do, whether read as they come or after a
// refresh.
TEST_F(ResultPrintEdit, PasswordFormsStayHiddenInTheRowsReadWhileScrolling)
{
    {
        Transaction t(db());
        for (int i = 0; i < 700; ++i)
            db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, ?, ?)"),
                      {QStringLiteral("U%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("pw-form-%1").arg(i)});
        t.commit();
    }
    auto w = open(QStringLiteral("SELECT Value AS 用户, Demo AS 口令 FROM 系统信息表 WHERE Value LIKE 'U*' ORDER BY Value;"));
    ASSERT_TRUE(w);
    const int secret = columnOf(*w, QStringLiteral("口令"));
    ASSERT_GE(secret, 0);
    DataGrid *grid = w->grid();
    activate(w.get());
    grid->setFocus();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as read" : "after 刷新");
        // Down to the end, page by page, as far as the rows go.
        for (int presses = 0; presses < 20; ++presses) {
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
        }
        const QAbstractItemModel *model = grid->model();
        ASSERT_EQ(model->rowCount(), 700);
        QStringList shown;
        for (int r = 0; r < model->rowCount(); ++r)
            if (const QString v = model->index(r, secret).data().toString(); !v.isEmpty())
                shown << v;
        EXPECT_TRUE(shown.isEmpty()) << shown.size() << " password forms shown, the first " << shown.value(0).toStdString();
        click(*w, "cmdRefresh");
        grid->setFocus();
    }
}

// A filter shows its rows in the statement's own order, whatever the last sort was: printed by groups
// after it, the rows are sorted again first (the print asks for the sort), so that each group is
// printed once.
TEST_F(ResultPrintEdit, AGroupedPrintAfterAFilterSortsTheFilteredRowsFirst)
{
    ws->services().provide<AskFilter>([](const QString &, const QString &) { return QStringLiteral("入库单价 = 10"); });
    auto w = open(goodsSql);
    ASSERT_TRUE(w);
    ui.answerInput(QStringLiteral("类别"));
    click(*w, "cmdSort");
    click(*w, "cmdFilter");
    ASSERT_EQ(w->lastSortList(), QStringLiteral("类别 ASC"));
    onModal<frmClassify>([](frmClassify *d) {
        QListWidget *list = d->lstLists[0];
        const QList<QListWidgetItem *> found = list->findItems(QStringLiteral("类别"), Qt::MatchExactly);
        if (!found.isEmpty())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
        QTest::mouseClick(d->cmdCommand[0], Qt::LeftButton);
    });
    ui.clear();
    ui.answerInput(QStringLiteral("按类别"));
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Ok);
    ui.answerInput(QStringLiteral("类别,货品编码"));   // the sort the print asks for
    click(*w, "cmdPrint");
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.at(1).text, QStringLiteral("请输入排序的列标题,标题间用','隔开.第一标题必须是分类打印的列."));
    const QStringList lines = printedLines();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^电器$"))).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^五金$"))).size(), 1);
    EXPECT_TRUE(printedLine(QStringLiteral("A3 冰箱 ￥10.00")));
}

} // namespace
} // namespace kv::test

namespace kv::test {

// Esc in a cell being edited takes the edit back and does no more: the result window's own Esc (导出)
// waits for a key pressed outside the editor.
TEST_F(ResultPrintEdit, EscInACellBeingEditedOnlyTakesTheEditBack)
{
    int exports = 0;
    ws->services().provide<DataExport>([&](const QString &, int, Recordset *, const QString &) { ++exports; });
    logInAdministrator();
    auto w = open(goodsSql);
    ASSERT_TRUE(w && w->editable());
    DataGrid *grid = w->grid();
    activate(w.get());
    const QModelIndex cell = grid->model()->index(0, columnOf(*w, QStringLiteral("名称")));
    kv::test::clickRow(grid, cell.row(), cell.column());
    ASSERT_EQ(grid->currentIndex(), cell);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && editor != grid);
    typeText(editor, QStringLiteral("彩电"));
    ui.clear();
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(exports, 0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(cell.data().toString(), QStringLiteral("电视"));
    EXPECT_EQ(nameOf(QStringLiteral("A1")), QStringLiteral("电视"));
    EXPECT_TRUE(w->isVisible());

    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(exports, 1);
}

} // namespace kv::test

namespace kv::test {

// Delete on a row asks "删除当前行吗?" with 否 as its default: Enter keeps the row, so one key too many
// never deletes a row of the account set; 是 deletes it.
TEST_F(ResultPrintEdit, EnterOnTheRowDeletionQuestionKeepsTheRow)
{
    logInAdministrator();
    QtUserService program;
    auto w = PrepareQueryWindow(*ws, goodsSql, {}, true, false, &program);
    ASSERT_TRUE(w && w->editable());
    w->show();
    struct Case { Qt::Key key; int left; };
    const Case cases[] = {{Qt::Key_Return, 4}, {Qt::Key_Y, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left);
        QString asked;
        whenModal<QMessageBox>([&](QMessageBox &box) {
            asked = box.text();
            if (c.key == Qt::Key_Y)
                QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
            else
                QTest::keyClick(&box, c.key);
        });
        pressDeleteOnRow(*w, 3);
        EXPECT_EQ(asked, QStringLiteral("删除当前行吗?"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), c.left);
        EXPECT_EQ(w->grid()->model()->rowCount(), c.left);
    }
}

} // namespace kv::test
