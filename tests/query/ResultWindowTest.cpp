#include "QueryFixture.h"
#include "QueryListPicks.h"
#include "QueryRetyping.h"

#include "core/RegistrySettings.h"

#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "support/TextPrinting.h"
#include "support/ui/RowClicks.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <algorithm>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace kv;
using kv::test::whenModal;

namespace {

class ResultWindowTest : public kv::test::QueryFixture
{
protected:
    QStringList column(frmDataGrid &w, const QString &field)
    {
        QStringList values;
        DataGrid *grid = w.grid();
        const int c = [&] {
            for (int i = 0; i < grid->columnCount(); ++i)
                if (grid->columnField(i) == field)
                    return i;
            return -1;
        }();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values << grid->model()->index(r, c).data().toString();
        return values;
    }
    void click(frmDataGrid &w, const char *button)
    {
        auto *b = w.findChild<QPushButton *>(QLatin1String(button));
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // 过滤: the field and the operator chosen in the filter dialog, the value typed, 确定 pressed.
    void filterBy(frmDataGrid &w, const QString &field, const QString &op, const QString &value)
    {
        whenModal<frmFilter>([&](frmFilter &f) {
            for (const auto &[name, text] : {std::pair{"cboField", field}, std::pair{"cboOperator", op}}) {
                kv::test::pickInList(f.findChild<QComboBox *>(QLatin1String(name)), text);
            }
            kv::test::retypeLine(f.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit(), value);
            QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        click(w, "cmdFilter");
    }
    const QString goodsSql = QStringLiteral("SELECT ID, 货品编码, 类别, 名称, 入库单价 FROM 货品信息表 ORDER BY 货品编码;");
};

} // namespace

TEST_F(ResultWindowTest, AskedFirstAndColumnsFollowFieldNames)
{
    ui.answer(MsgAnswer::No);
    EXPECT_FALSE(PrepareQueryWindow(*ws, goodsSql, {}, false, false));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("执行查询吗?"));

    ui.answer(MsgAnswer::Yes);
    auto w = PrepareQueryWindow(*ws, goodsSql, QStringLiteral("货品"), false, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("货品"));
    EXPECT_EQ(CurrentSQL(), goodsSql);
    DataGrid *grid = w->grid();
    ASSERT_EQ(grid->columnCount(), 4) << "the ID column is left out";
    EXPECT_EQ(grid->columnField(0), QStringLiteral("货品编码"));
    EXPECT_EQ(grid->columns().at(3).format, QStringLiteral("Currency"));
    EXPECT_EQ(grid->columns().at(3).alignment, 1);
    EXPECT_EQ(column(*w, QStringLiteral("名称")).size(), 4);
    EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("cmdPrint"))->isEnabled());
    EXPECT_FALSE(w->findChild<QPushButton *>(QStringLiteral("cmdExport"))->isEnabled());

    // quiet callers are not asked; long captions give way
    const QString fifty(50, QLatin1Char('x'));
    auto quiet = PrepareQueryWindow(*ws, goodsSql, fifty, true, true);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->windowTitle(), fifty);
    EXPECT_TRUE(quiet->predefined());
    auto longer = PrepareQueryWindow(*ws, goodsSql, fifty + QLatin1Char('x'), true, true);
    EXPECT_EQ(longer->windowTitle(), QStringLiteral("SQL 语句"));
}

// Columns no keyword formats are aligned as what they hold: numbers to the right by the stored type,
// or, for a column the statement works out, by its first value that is not empty; text to the left,
// digits in it or not. The first row being empty changes nothing.
TEST_F(ResultWindowTest, ColumnsWithoutAKeywordAreAlignedByWhatTheyHold)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率 = CASE 货品编码 WHEN 'A1' THEN NULL ELSE 17 END, "
                             "型号 = CASE 货品编码 WHEN 'A1' THEN NULL ELSE '25' END"));
    const QString sql = QStringLiteral(
        "SELECT 货品编码, 增值税率, 入库单价*增值税率/100 AS 税, 型号, 类别&名称 AS 全称, 型号&'' AS 型 "
        "FROM 货品信息表 ORDER BY 货品编码;");
    auto w = PrepareQueryWindow(*ws, sql, {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    DataGrid *grid = w->grid();
    struct Case { const char *field; int alignment; };
    const Case cases[] = {{"货品编码", 0}, {"增值税率", 1}, {"税", 1}, {"型号", 0}, {"全称", 0}, {"型", 0}};
    ASSERT_EQ(grid->columnCount(), int(std::size(cases)));
    for (int c = 0; c < grid->columnCount(); ++c) {
        const Case &want = cases[c];
        ASSERT_EQ(grid->columnField(c), QString::fromUtf8(want.field));
        EXPECT_EQ(grid->columns().at(c).alignment, want.alignment) << want.field;
        // as the cells show it, in the empty first row and in the next
        for (int r : {0, 1}) {
            const Qt::Alignment shown = grid->model()->index(r, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            EXPECT_EQ(bool(shown & Qt::AlignRight), want.alignment == 1) << want.field << " row " << r;
        }
    }
}

// A result whose every field is a key or a link ("ID" in its name, Width too) shows no column at all,
// also once it is sorted or read again: none is proposed to sort by and none is counted.
TEST_F(ResultWindowTest, AResultOfKeysAndLinksAloneShowsNoColumn)
{
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT ID, ID AS Goods_ID, 入库单价 AS Width FROM 货品信息表;"), {},
                                true, false);
    ASSERT_TRUE(w);
    w->show();
    const auto shownColumns = [&] {
        QStringList shown;
        for (int c = 0; c < w->grid()->horizontalHeader()->count(); ++c)
            if (!w->grid()->isColumnHidden(c))
                shown << w->grid()->model()->headerData(c, Qt::Horizontal).toString();
        return shown.join(QLatin1Char(','));
    };
    EXPECT_EQ(w->grid()->columnCount(), 0);
    EXPECT_EQ(shownColumns(), QString());

    ui.answerInput(std::nullopt);
    click(*w, "cmdSort");
    ASSERT_FALSE(ui.proposals.isEmpty());
    EXPECT_EQ(ui.proposals.last(), QString()) << "no column to propose";
    EXPECT_TRUE(frmDataGrid::SortCancelled);

    ui.clear();
    click(*w, "cmdTotal");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    ui.answerInput(QStringLiteral("Width DESC"));
    click(*w, "cmdSort");
    EXPECT_EQ(w->lastSortList(), QStringLiteral("入库单价 DESC"));
    EXPECT_EQ(shownColumns(), QString()) << "sorted";
    click(*w, "cmdRefresh");
    EXPECT_EQ(shownColumns(), QString()) << "read again";
}

TEST(ResultWindowFormats, KeywordTable)
{
    struct Case { const char *field; int alignment; const char *pattern; };
    const Case cases[] = {{"入库单号", -1, "0000000"}, {"单价", 1, "Currency"}, {"总额", 1, "Currency"},
                          {"数量", 1, "0.00"},         {"名称价", -1, ""},       {"小计", 0, ""},
                          {"时间", -1, "YY-MM-DD HH:MM"}, {"备注", -1, ""}};
    for (const Case &c : cases) {
        const auto f = frmDataGrid::formatForField(QString::fromUtf8(c.field), QStringLiteral("0.00"));
        EXPECT_EQ(f.alignment, c.alignment) << c.field;
        EXPECT_EQ(f.pattern, QString::fromUtf8(c.pattern)) << c.field;
    }
}

TEST_F(ResultWindowTest, FailuresShowOneErrorAndNoWindow)
{
    EXPECT_FALSE(PrepareQueryWindow(*ws, QStringLiteral("SELECT nothing FROM nowhere;"), {}, true, false));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("发生错误:")));
}

TEST_F(ResultWindowTest, SortByTypedListAndHeaderClicks)
{
    auto w = PrepareQueryWindow(*ws, goodsSql, {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    ui.answerInput(QStringLiteral("类别,名称 desc"));
    click(*w, "cmdSort");
    EXPECT_EQ(w->lastSortList(), QStringLiteral("类别 ASC,名称 DESC"));
    EXPECT_EQ(column(*w, QStringLiteral("名称")),
              (QStringList{QStringLiteral("电视"), QStringLiteral("冰箱"), QStringLiteral("钳子"), QStringLiteral("锤子")}));
    EXPECT_EQ(CurrentSQL(), goodsSql) << "a sort leaves the statement";

    // only result columns may be named: the rest is refused and the rows stay
    ui.answerInput(QStringLiteral("名称; DELETE FROM 货品信息表"));
    click(*w, "cmdSort");
    EXPECT_EQ(w->lastSortList(), QStringLiteral("类别 ASC,名称 DESC"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 4);

    // cancelling leaves everything as it was
    frmDataGrid::SortCancelled = false;
    ui.answerInput(std::nullopt);
    click(*w, "cmdSort");
    EXPECT_TRUE(frmDataGrid::SortCancelled);
    EXPECT_EQ(w->lastSortList(), QStringLiteral("类别 ASC,名称 DESC"));

    QHeaderView *header = w->grid()->horizontalHeader();
    const auto clickHeader = [&](int section) {
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    clickHeader(2);   // 名称
    EXPECT_EQ(w->lastSortList(), QStringLiteral("名称 ASC"));
    EXPECT_EQ(column(*w, QStringLiteral("名称")).first(), QStringLiteral("冰箱"));
    clickHeader(2);
    EXPECT_EQ(w->lastSortList(), QStringLiteral("名称 DESC"));
    clickHeader(0);
    EXPECT_EQ(w->lastSortList(), QStringLiteral("货品编码 DESC"));
    EXPECT_EQ(column(*w, QStringLiteral("货品编码")).first(), QStringLiteral("A4"));

    auto predefined = PrepareQueryWindow(*ws, goodsSql, {}, true, true);
    predefined->show();
    QHeaderView *other = predefined->grid()->horizontalHeader();
    QTest::mouseClick(other->viewport(), Qt::LeftButton, {}, QPoint(other->sectionViewportPosition(2) + 5, other->height() / 2));
    EXPECT_TRUE(predefined->lastSortList().isEmpty());
}

// The sort box proposes the last sort list as the window wrote it: a column the statement works out
// under a name stands there as what the name stands for (Sum(入库单价) for 合计). Taken as proposed
// (Enter), or typed back so, it sorts the rows as before; it is not refused as naming no column.
TEST_F(ResultWindowTest, TheSortProposedFromTheLastSortIsTakenAsItIs)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 100.1234 WHERE 货品编码 = 'A1'"));
    const QString sql = QStringLiteral("SELECT 类别, Sum(入库单价) AS 合计, Count(*) AS 笔数, "
                                       "Max(IIf(入库单价 > 50, 1, 0)) AS 高价 FROM 货品信息表 GROUP BY 类别;");
    struct Case
    {
        const char *typed;
        const char *first;   // 类别 of the first row
    };
    const Case cases[] = {{"合计 DESC", "电器"}, {"合计", "五金"}, {"笔数 DESC,合计 DESC", "电器"}, {"[合计] DESC", "电器"},
                          {"高价 DESC,类别", "电器"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        auto w = PrepareQueryWindow(*ws, sql, {}, true, false);
        ASSERT_TRUE(w);
        w->show();
        ui.clear();
        ui.answerInput(QString::fromUtf8(c.typed));
        click(*w, "cmdSort");
        ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        const QString written = w->lastSortList();
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(column(*w, QStringLiteral("类别")).first(), QString::fromUtf8(c.first));
        // Sorted the other way by a header click, then by the proposal taken as it stands.
        QHeaderView *header = w->grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
        ui.clear();
        ui.answerInput(written);   // typed back as the window wrote it
        click(*w, "cmdSort");
        EXPECT_EQ(ui.proposals.value(0), QStringLiteral("类别 DESC"));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        click(*w, "cmdSort");   // the proposal is the list just written: taken as it stands
        EXPECT_EQ(ui.proposals.value(1), written);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(w->lastSortList(), written);
        EXPECT_EQ(column(*w, QStringLiteral("类别")).first(), QString::fromUtf8(c.first));

        // After a filter the rows are read from outside the grouped statement: the proposal still sorts them.
        filterBy(*w, QStringLiteral("笔数"), QStringLiteral(">"), QStringLiteral("0"));
        ASSERT_EQ(column(*w, QStringLiteral("类别")).size(), 2);
        ui.clear();
        click(*w, "cmdSort");
        EXPECT_EQ(ui.proposals.value(0), written);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(column(*w, QStringLiteral("类别")).first(), QString::fromUtf8(c.first));
    }
}

// A memo column (a long note) is no sort key: a click on its heading leaves the rows and the last
// sort as they were, while a click on a number column beside it still sorts.
TEST_F(ResultWindowTest, AHeaderClickOnAMemoColumnSortsNothing)
{
    const char *notes[][2] = {{"2", "乙 送货上门"}, {"1", "丙 现金"}, {"3", "甲 月结"}};
    for (const auto &n : notes)
        db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 时间, 备注) VALUES (1, ?, 1, '2024-03-01', ?)"),
                  {QString::fromUtf8(n[0]).toInt(), QString::fromUtf8(n[1])});
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT 出库单号, 备注 FROM 出库记录表;"), {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    const QStringList before = column(*w, QStringLiteral("备注"));
    ASSERT_EQ(before.size(), 3);
    QHeaderView *header = w->grid()->horizontalHeader();
    const auto clickHeader = [&](int section) {
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    ASSERT_EQ(w->grid()->columnField(1), QStringLiteral("备注"));
    clickHeader(1);
    EXPECT_TRUE(w->lastSortList().isEmpty());
    EXPECT_EQ(column(*w, QStringLiteral("备注")), before);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    clickHeader(0);
    EXPECT_EQ(w->lastSortList(), QStringLiteral("出库单号 ASC"));
    EXPECT_EQ(column(*w, QStringLiteral("备注")),
              (QStringList{QStringLiteral("丙 现金"), QStringLiteral("乙 送货上门"), QStringLiteral("甲 月结")}));
    clickHeader(1);
    EXPECT_EQ(w->lastSortList(), QStringLiteral("出库单号 ASC"));
}

// Each result window opens where the one before it was left: its size and the widths the user gave
// its columns are stored when it closes and taken by the next one.
TEST_F(ResultWindowTest, TheNextResultWindowTakesThePlacementAndWidthsTheLastOneLeft)
{
    // The settings store outlives the test: what it held before is put back at the end.
    RegistrySettings store;
    const QString keys[] = {QStringLiteral("DataForm"), QStringLiteral("DataGrid")};
    const QString before[] = {store.setting(keys[0]), store.setting(keys[1])};
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < 2; ++i)
            store.setSetting(keys[i], before[i]);
    });
    auto first = PrepareQueryWindow(*ws, goodsSql, {}, true, false);
    ASSERT_TRUE(first);
    first->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.get()));
    const QSize size = first->size() + QSize(120, 80);
    first->resize(size);
    QHeaderView *header = first->grid()->horizontalHeader();
    ASSERT_EQ(first->grid()->columnField(2), QStringLiteral("名称"));
    const int width = header->sectionSize(2) + 90;
    header->resizeSection(2, width);
    click(*first, "cmdClose");
    ASSERT_FALSE(first->isVisible());
    first.reset();

    auto second = PrepareQueryWindow(*ws, goodsSql, {}, true, false);
    ASSERT_TRUE(second);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    EXPECT_EQ(second->size(), size);
    EXPECT_NEAR(second->grid()->horizontalHeader()->sectionSize(2), width, 1);
}

TEST_F(ResultWindowTest, FiltersAccumulateAndABadOneKeepsTheRows)
{
    QStringList filters{QStringLiteral("类别 = '电器'"), QStringLiteral("名称 = '电视' OR 名称 = '锤子'"),
                        QStringLiteral("nonsense ((")};
    ws->services().provide<AskFilter>([&](const QString &, const QString &) { return filters.takeFirst(); });
    auto w = PrepareQueryWindow(*ws, goodsSql, {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    click(*w, "cmdFilter");
    EXPECT_EQ(column(*w, QStringLiteral("名称")).size(), 2);
    click(*w, "cmdFilter");
    // the earlier filter still holds: 锤子 is no 电器
    EXPECT_EQ(column(*w, QStringLiteral("名称")), QStringList{QStringLiteral("电视")});
    const QString kept = CurrentSQL();
    click(*w, "cmdFilter");
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("错误:")));
    EXPECT_EQ(CurrentSQL(), kept);
    EXPECT_EQ(column(*w, QStringLiteral("名称")), QStringList{QStringLiteral("电视")});
}

TEST_F(ResultWindowTest, ColumnStatisticsAndTwoWindowsAtOnce)
{
    auto first = PrepareQueryWindow(*ws, goodsSql, {}, true, false);
    auto second = PrepareQueryWindow(*ws, QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 类别 = '五金';"), {}, true, false);
    ASSERT_TRUE(first && second);
    first->show();
    second->show();
    EXPECT_EQ(column(*first, QStringLiteral("名称")).size(), 4);
    EXPECT_EQ(column(*second, QStringLiteral("名称")).size(), 2);

    kv::test::clickRow(first->grid(), 0, 3);
    const qsizetype before = ui.messages.size();
    CurrentSQL() = goodsSql;
    click(*first, "cmdTotal");
    ASSERT_GT(ui.messages.size(), before);
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("40"))) << ui.lastMessage().toStdString();
}

// 统计 takes the numeric or the text route by what the column holds: amounts with no row say there is
// nothing to count, amounts all empty count as zeros, a yes counts as -1, a date is counted as text.
TEST_F(ResultWindowTest, ColumnStatisticsFollowTheColumnsType)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 警戒库存 = NULL, Complex = CASE 货品编码 WHEN 'A1' THEN 1 ELSE 0 END, "
                             "访问时间 = '2003-12-01 08:30:00'"));
    struct Case { const char *sql; QStringList shown; };
    const Case cases[] = {
        {"SELECT 入库单价, 名称 FROM 货品信息表 WHERE 类别 = '无';", {QStringLiteral("对不起!没有可供统计的数据.记录数为0.\n[综合查询]")}},
        {"SELECT 警戒库存, 名称 FROM 货品信息表;",
         {QStringLiteral("[综合查询]-\"[警戒库存]\"\n\n统计信息\n\n记录数: \t4\n"), QStringLiteral("最小值: \t0.0000\n"),
          QStringLiteral("合计值: \t0.0000")}},
        {"SELECT Complex, 名称 FROM 货品信息表;",
         {QStringLiteral("统计信息\n\n记录数: \t4\n"), QStringLiteral("最小值: \t-1.0000\n平均值: \t-0.2500\n"),
          QStringLiteral("合计值: \t-1.0000")}},
        {"SELECT 访问时间, 名称 FROM 货品信息表;", {QStringLiteral("[综合查询]-\"[访问时间]\"\n\n记录数: 4 非重复记录数: 1")}},
    };
    for (const Case &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        auto w = PrepareQueryWindow(*ws, sql, {}, true, false);
        ASSERT_TRUE(w) << c.sql;
        w->show();
        if (w->grid()->model()->rowCount() > 0)
            kv::test::clickRow(w->grid(), 0, 0);
        ui.clear();
        click(*w, "cmdTotal");
        for (const QString &part : c.shown)
            EXPECT_TRUE(ui.lastMessage().contains(part)) << c.sql << "\n" << ui.lastMessage().toStdString();
    }
}

// A yes/no column as a spreadsheet leaves it holds the words TRUE and FALSE in capitals: 统计 counts
// each word as what it means, as a filter on the column and the kit marks read it, so FALSE is no yes.
TEST_F(ResultWindowTest, ColumnStatisticsCountYesNoWordsInAnyLetterCaseByWhatTheyMean)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex = CASE 货品编码 WHEN 'A1' THEN 'TRUE' WHEN 'A2' THEN 'FALSE' "
                             "WHEN 'A3' THEN 'True' ELSE 0 END"));
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT Complex, 名称 FROM 货品信息表;"), {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    kv::test::clickRow(w->grid(), 0, 0);
    ui.clear();
    click(*w, "cmdTotal");
    // Two yes (-1 each) among four rows.
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("最小值: \t-1.0000\n平均值: \t-0.5000\n最大值: \t0.0000\n合计值: \t-2.0000")))
        << ui.lastMessage().toStdString();
    QSqlQuery marked = db().execLegacy(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE Complex = True"));
    ASSERT_TRUE(marked.next());
    EXPECT_EQ(marked.value(0).toInt(), 2);
}

// A column the statement works out whose first thousand rows are all empty says nothing of what it
// holds until a later row: 统计 then adds up the amounts those rows hold, as for any column of amounts.
TEST_F(ResultWindowTest, ColumnStatisticsAddUpAWorkedOutAmountWhoseFirstRowsAreEmpty)
{
    db().beginTrans();
    for (int i = 0; i < 1000; ++i)
        db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 名称, 入库单价) VALUES (?, '小件', 1)"),
                  {QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'))});
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 名称, 入库单价) VALUES ('C1', '大件', 250), ('C2', '大件', 120.5)"));
    db().commitTrans();
    auto w = PrepareQueryWindow(
        *ws, QStringLiteral("SELECT 名称, IIf(入库单价 > 100, 入库单价, Null) AS 高价 FROM 货品信息表 WHERE 货品编码 >= 'B' ORDER BY 货品编码;"),
        {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    kv::test::clickRow(w->grid(), 0, 1);
    ui.clear();
    click(*w, "cmdTotal");
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("记录数: \t1002\n"))) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("最大值: \t250.0000\n合计值: \t370.5000"))) << ui.lastMessage().toStdString();
}

TEST_F(ResultWindowTest, RunQueryShowsTheWindowModally)
{
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *w = qobject_cast<frmDataGrid *>(top);
            if (w && w->isVisible()) {
                shown = true;
                poll.stop();
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
            }
        }
    });
    poll.start(20);
    ui.answer(MsgAnswer::Yes);
    RunQuery(*ws, goodsSql, {}, false, false);
    EXPECT_TRUE(shown);
}

// A result limited to its first rows (TOP) shows those rows in another order when it is sorted: the
// sort must not choose other rows, as a new ORDER BY in front of the limit would.
TEST_F(ResultWindowTest, SortingATopResultKeepsItsRows)
{
    const char *prices[][2] = {{"A1", "40"}, {"A2", "10"}, {"A3", "30"}, {"A4", "20"}};
    for (const auto &p : prices)
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = ? WHERE 货品编码 = ?"),
                  {QString::fromUtf8(p[1]).toDouble(), QString::fromUtf8(p[0])});
    const QString top = QStringLiteral("SELECT TOP 2 货品编码, 名称, 入库单价 FROM 货品信息表 ORDER BY 入库单价 DESC;");
    auto w = PrepareQueryWindow(*ws, top, {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    EXPECT_EQ(column(*w, QStringLiteral("名称")), (QStringList{QStringLiteral("电视"), QStringLiteral("冰箱")}));

    ui.answerInput(QStringLiteral("名称"));
    click(*w, "cmdSort");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(*w, QStringLiteral("名称")), (QStringList{QStringLiteral("冰箱"), QStringLiteral("电视")}));

    QHeaderView *header = w->grid()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
    EXPECT_EQ(column(*w, QStringLiteral("货品编码")), (QStringList{QStringLiteral("A1"), QStringLiteral("A3")}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
    EXPECT_EQ(column(*w, QStringLiteral("货品编码")), (QStringList{QStringLiteral("A3"), QStringLiteral("A1")}));
}

// The statement's own ORDER BY is the one that is replaced: words inside a text value or a sub-select
// are not taken for it.
TEST_F(ResultWindowTest, SortReplacesOnlyTheStatementsOwnOrder)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 型号 = 'a ORDER BY b' WHERE 货品编码 = 'A2'"));
    const QString sql = QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 WHERE 型号 IS NULL OR 型号 <> 'x ORDER BY y' "
                                       "ORDER BY 货品编码;");
    auto w = PrepareQueryWindow(*ws, sql, {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    ui.answerInput(QStringLiteral("名称"));
    click(*w, "cmdSort");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(*w, QStringLiteral("名称")),
              (QStringList{QStringLiteral("冰箱"), QStringLiteral("锤子"), QStringLiteral("电视"), QStringLiteral("钳子")}));
}

// A refresh of rows whose saved query another workstation deleted meanwhile says so ("错误:", the
// number and the text, information icon) and leaves the rows shown as they were; so does the print,
// which reads them again.
TEST_F(ResultWindowTest, ARefreshThatFailsKeepsTheRowsShown)
{
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("临时"), QStringLiteral("SELECT 名称 FROM 货品信息表;"), ui));
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT * FROM 临时;"), {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    ASSERT_EQ(column(*w, QStringLiteral("名称")).size(), 4);
    {
        OpenOptions options;
        options.password = kv::test::kTestPassword;
        Database::open(path, options)->dropView(QStringLiteral("临时"));
    }
    ui.clear();
    click(*w, "cmdRefresh");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().text.startsWith(QStringLiteral("错误:3078 "))) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Information);
    EXPECT_EQ(column(*w, QStringLiteral("名称")).size(), 4);

    ui.clear();
    ui.answerInput(QStringLiteral("货品"));
    ui.answer(MsgAnswer::No);   // not by groups: the rows are read again first
    click(*w, "cmdPrint");
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("发生错误:"))) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(*w, QStringLiteral("名称")).size(), 4);
}

// A sort or a filter of rows whose saved query another workstation deleted meanwhile says so once
// and leaves the rows shown as they were, in the order they were in: the statement is tried before
// the rows are let go.
TEST_F(ResultWindowTest, ASortOrAFilterThatFailsKeepsTheRowsShown)
{
    ws->services().provide<AskFilter>([](const QString &, const QString &) { return QStringLiteral("[名称] = '电视'"); });
    struct Case { const char *button; MsgIcon icon; };
    for (const Case &c : {Case{"cmdSort", MsgIcon::Information}, Case{"cmdFilter", MsgIcon::Warning}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("临时"), QStringLiteral("SELECT 名称 FROM 货品信息表 ORDER BY 货品编码;"), ui));
        auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT * FROM 临时;"), {}, true, false);
        ASSERT_TRUE(w);
        w->show();
        ui.answerInput(QStringLiteral("名称 DESC"));
        click(*w, "cmdSort");
        const QStringList shown = column(*w, QStringLiteral("名称"));
        ASSERT_EQ(shown.size(), 4);
        ASSERT_EQ(shown.first(), QStringLiteral("钳子"));
        {
            OpenOptions options;
            options.password = kv::test::kTestPassword;
            Database::open(path, options)->dropView(QStringLiteral("临时"));
        }
        const QString statement = CurrentSQL();
        ui.clear();
        ui.answerInput(QStringLiteral("名称"));
        click(*w, c.button);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages.first().text.startsWith(QStringLiteral("错误:3078 "))) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages.first().icon, c.icon);
        EXPECT_EQ(column(*w, QStringLiteral("名称")), shown);
        EXPECT_EQ(CurrentSQL(), statement);
    }
}

// A column whose name holds signs (增值税率(‰), 待抵/消抵数量) is sorted by its name in brackets:
// unbracketed it would read as a call or a division, and the sort would fail.
TEST_F(ResultWindowTest, AColumnNamedWithSignsIsSortedByItsName)
{
    const int rates[][2] = {{1, 130}, {2, 0}, {3, 170}};
    for (const auto &r : rates)
        db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 时间, [增值税率(‰)]) VALUES (1, ?, 1, '2024-03-01', ?)"),
                  {r[0], r[1]});
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT 出库单号, [增值税率(‰)] FROM 出库记录表 ORDER BY 出库单号;"), {}, true,
                                false);
    ASSERT_TRUE(w);
    w->show();
    ASSERT_EQ(w->grid()->columnField(1), QStringLiteral("增值税率(‰)"));
    QHeaderView *header = w->grid()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->lastSortList(), QStringLiteral("[增值税率(‰)] ASC"));
    EXPECT_EQ(column(*w, QStringLiteral("出库单号")), (QStringList{QStringLiteral("0000002"), QStringLiteral("0000001"),
                                                                 QStringLiteral("0000003")}));
    ui.answerInput(QStringLiteral("增值税率(‰) desc"));
    click(*w, "cmdSort");
    EXPECT_TRUE(ui.messages.size() <= 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->lastSortList(), QStringLiteral("[增值税率(‰)] DESC"));
    EXPECT_EQ(column(*w, QStringLiteral("出库单号")), (QStringList{QStringLiteral("0000003"), QStringLiteral("0000001"),
                                                                 QStringLiteral("0000002")}));
}

// A column the statement works out without an alias is known by the name the result gives it
// (Count(*), (入库单价 * 2)), and one may be aliased with a comma in its name: a click on its heading
// sorts the rows by it either way, and so does its name typed into the sort box.
TEST_F(ResultWindowTest, AColumnWithoutAPlainNameIsSortedByItsHeading)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) VALUES ('A5', '电器', '音响', '台', 10)"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 5 WHERE 货品编码 = 'A2'"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 30 WHERE 货品编码 = 'A4'"));
    const struct
    {
        const char *statement;
        QStringList ascending;   // the last column after one click on its heading
    } cases[] = {
        {"SELECT 类别, Count(*) FROM 货品信息表 GROUP BY 类别;", {"2", "3"}},
        {"SELECT 货品编码, 入库单价*2 FROM 货品信息表 ORDER BY 货品编码;",
         {"￥10.00", "￥20.00", "￥20.00", "￥20.00", "￥60.00"}},
        {"SELECT 货品编码 AS [编码,名称] FROM 货品信息表 ORDER BY 名称;", {"A1", "A2", "A3", "A4", "A5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.statement);
        ui.clear();
        auto w = PrepareQueryWindow(*ws, QString::fromUtf8(c.statement), {}, true, false);
        ASSERT_TRUE(w);
        w->show();
        const int last = w->grid()->columnCount() - 1;
        const QString field = w->grid()->columnField(last);
        QHeaderView *header = w->grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(last) + header->sectionSize(last) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(column(*w, field), c.ascending);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(column(*w, field), descending);
        // Typed, the name sorts the same way; the statement itself stays as it was.
        ui.answerInput(QLatin1Char('[') + field + QStringLiteral("] asc"));
        click(*w, "cmdSort");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(column(*w, field), c.ascending);
        EXPECT_EQ(CurrentSQL(), QString::fromUtf8(c.statement));
    }
}

// A result limited to its first rows (TOP) is filtered among the rows it shows: its own WHERE would
// choose other first rows and show rows that were never in it. A grouped result is filtered among its
// groups: its own WHERE cannot hold a summary column. Either way a column is compared by the name it
// has in the result (one named by an alias, a summary, one without an alias). Sorted afterwards, the
// filtered rows keep to themselves.
TEST_F(ResultWindowTest, AFilterOnATopOrGroupedResultKeepsToItsRows)
{
    provideFilterServices(*ws);
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 5 WHERE 货品编码 = 'A2'"));
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) VALUES ('A5', '电器', '音响', '台', 10)"));
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) VALUES ('B1', '零件', '垫圈', '个', 0.1)"));
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) VALUES ('B2', '零件', '螺母', '个', 0.2)"));
    const QString top = QStringLiteral("SELECT TOP 2 货品编码, 名称, 入库单价 * 2 AS 双价 FROM 货品信息表 ORDER BY 货品编码;");
    const QString grouped = QStringLiteral("SELECT 类别, Count(*) AS 笔数, Sum(入库单价) AS 总金额, Count(*) FROM 货品信息表 "
                                           "GROUP BY 类别 ORDER BY 类别;");
    const struct
    {
        const QString &statement;
        const char *field, *op, *value;
        const char *key;      // the column that tells the rows apart
        QStringList rows;     // its values after the filter
    } cases[] = {
        {top, "名称", "=", "钳子", "货品编码", {}},   // A4: not among the first two
        {top, "名称", "<>", "电视", "货品编码", {QStringLiteral("A2")}},
        {top, "双价", "<", "15", "货品编码", {QStringLiteral("A2")}},
        {grouped, "笔数", ">", "2", "类别", {QStringLiteral("电器")}},
        {grouped, "总金额", "=", "15", "类别", {QStringLiteral("五金")}},
        {grouped, "Count(*)", "=", "3", "类别", {QStringLiteral("电器")}},
        {grouped, "类别", "=", "电器", "类别", {QStringLiteral("电器")}},
        // 0.1 and 0.2 summed: the amount 0.30, not the floating 0.30000000000000004
        {grouped, "总金额", "=", "0.3", "类别", {QStringLiteral("零件")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((QString::fromUtf8(c.field) + QString::fromUtf8(c.op) + QString::fromUtf8(c.value)).toStdString());
        ui.clear();
        auto w = PrepareQueryWindow(*ws, c.statement, {}, true, false);
        ASSERT_TRUE(w);
        w->show();
        filterBy(*w, QString::fromUtf8(c.field), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(column(*w, QString::fromUtf8(c.key)), c.rows);
        ui.answerInput(QString::fromUtf8(c.key) + QStringLiteral(" desc"));
        click(*w, "cmdSort");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(column(*w, QString::fromUtf8(c.key)), c.rows);
    }
}

// A text the statement works out (joined, the largest of a group, or a column of a saved query that
// is worked out there) compares without regard to letter case, as a stored text does, also where it
// is filtered by its name from outside the statement or the saved query: a code typed in small
// letters finds the row the grid shows in capitals.
TEST_F(ResultWindowTest, AWorkedOutTextIsFilteredWithoutRegardToCase)
{
    provideFilterServices(*ws);
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("编号表"),
                              QStringLiteral("SELECT 货品编码 & '-' & 单位 AS 编号, 名称 FROM 货品信息表;"), ui));
    const QString top = QStringLiteral("SELECT TOP 3 货品编码 & '-' & 单位 AS 编号, 名称 FROM 货品信息表 ORDER BY 货品编码;");
    const QString grouped =
        QStringLiteral("SELECT 类别, Max(货品编码) AS 末号, Count(*) AS 笔数 FROM 货品信息表 GROUP BY 类别 ORDER BY 类别;");
    const QString saved = QStringLiteral("SELECT * FROM 编号表 ORDER BY 名称;");
    const QString savedTop = QStringLiteral("SELECT TOP 2 编号, 名称 FROM 编号表 ORDER BY 编号;");
    const struct
    {
        const QString &statement;
        const char *field, *op, *value;
        const char *key;
        QStringList rows;
    } cases[] = {
        {top, "编号", "=", "a2-把", "名称", {QStringLiteral("锤子")}},
        {top, "编号", "<>", "a2-把", "名称", {QStringLiteral("电视"), QStringLiteral("冰箱")}},
        {top, "编号", ">=", "a3-台", "名称", {QStringLiteral("冰箱")}},
        {grouped, "末号", "=", "a4", "类别", {QStringLiteral("五金")}},
        {grouped, "末号", "<>", "a4", "类别", {QStringLiteral("电器")}},
        {saved, "编号", "=", "a1-台", "名称", {QStringLiteral("电视")}},
        {savedTop, "编号", "=", "a2-把", "名称", {QStringLiteral("锤子")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.statement + QString::fromUtf8(c.field) + QString::fromUtf8(c.op) + QString::fromUtf8(c.value)).toStdString());
        ui.clear();
        auto w = PrepareQueryWindow(*ws, c.statement, {}, true, false);
        ASSERT_TRUE(w);
        w->show();
        filterBy(*w, QString::fromUtf8(c.field), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(column(*w, QString::fromUtf8(c.key)), c.rows) << CurrentSQL().toStdString();
    }
}

// A result made of two statements joined by UNION is filtered as a whole: the condition holds for the
// rows of both parts, where it was put into the WHERE of the last part only (the rows of the first
// stayed unfiltered) or joined to the first part's WHERE across the UNION (the statement failed).
TEST_F(ResultWindowTest, AFilterOnAUnionHoldsForEveryPart)
{
    provideFilterServices(*ws);
    db().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('电视')"));
    const QString plain = QStringLiteral("SELECT 名称, 类别 FROM 货品信息表 UNION SELECT 姓名, '雇员' FROM 雇员信息表;");
    const QString filtered = QStringLiteral("SELECT 名称, 类别 FROM 货品信息表 WHERE 类别 = '电器' "
                                            "UNION ALL SELECT 名称, 类别 FROM 货品信息表 WHERE 类别 = '五金' ORDER BY 名称;");
    const struct
    {
        const QString &statement;
        const char *field, *op, *value;
        QStringList rows;   // 类别 of the rows left
    } cases[] = {
        {plain, "名称", "=", "电视", {QStringLiteral("电器"), QStringLiteral("雇员")}},
        {plain, "类别", "<>", "雇员", {QStringLiteral("电器"), QStringLiteral("电器"), QStringLiteral("五金"), QStringLiteral("五金")}},
        {filtered, "名称", "=", "锤子", {QStringLiteral("五金")}},
        {filtered, "名称", "=", "冰箱", {QStringLiteral("电器")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.statement + QString::fromUtf8(c.field) + QString::fromUtf8(c.op) + QString::fromUtf8(c.value)).toStdString());
        ui.clear();
        auto w = PrepareQueryWindow(*ws, c.statement, {}, true, false);
        ASSERT_TRUE(w);
        w->show();
        filterBy(*w, QString::fromUtf8(c.field), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        QStringList kinds = column(*w, QStringLiteral("类别"));
        std::sort(kinds.begin(), kinds.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
        QStringList want = c.rows;
        std::sort(want.begin(), want.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
        EXPECT_EQ(kinds, want) << CurrentSQL().toStdString();
    }
}
