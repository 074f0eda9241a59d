// The widths of the main window's grid columns worked through with the data they show: the best
// width of summed, dated and text columns, and widths the user dragged carried through a summary and
// back by the column set.
#include "MainWindowFixture.h"

#include "mainwin/BestWidths.h"
#include "mainwin/frmMain.h"
#include "platform/Format.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinViewWidths : public MainWindowFixture
{
protected:
    // A text's width in twips in the grid's font, as the command measures it.
    int twips(int i, const QString &text) const
    {
        const QFontMetrics metrics(grid(i)->font());
        return DataGrid::pixelsToTwips(metrics.horizontalAdvance(text), window->picTitles()->logicalDpiX());
    }
    // Makes column c of grid i the only one the command sizes, on a grid of its own.
    void chooseColumn(int i, int c)
    {
        state.ViewTab = i;
        grid(i)->setFocus();
        grid(i)->clearColumnSelection();
        grid(i)->setCurrentIndex(grid(i)->model()->index(0, c));
        grid(i)->clearColumnSelection();
    }
    int storedWidth(const QString &demo, const QString &item, const QString &caption)
    {
        return database()
            .scalar(QStringLiteral("SELECT p.宽度 FROM 项目信息表 p JOIN 系统信息表 s ON s.ID = p.ID "
                                   "WHERE s.Type = 'Item' AND s.Demo = ? AND s.Value = ? AND p.主题 = ?"),
                    {demo, item, caption})
            .toInt();
    }
};

} // namespace

// A summary's sums are computed columns of its statement; they are sized by their largest sum as
// the detail columns are by their largest value, not shrunk to the width of their title.
TEST_F(MainwinViewWidths, SummedColumnsTakeTheWidthOfTheirLargestSum)
{
    database().exec(QStringLiteral("UPDATE 入库记录表 SET 数量 = 1234567, 总额 = 1851850.5 WHERE 入库单号 = 1"));
    loadBoth();
    window->mnuSubSum[0]->trigger();   // 按类别汇总
    ASSERT_EQ(state.SummaryMode, 1);
    ASSERT_EQ(grid(0)->model()->rowCount(), 2);

    struct Case
    {
        const char *caption;
        QVariant largest;
    };
    // 五金 sums 1234567 + 4 pieces and 1851850.50 + 2.00.
    const Case cases[] = {{"数量", 1234571.0}, {"总额", 1851852.5}};
    for (const Case &k : cases) {
        const QString caption = QString::fromUtf8(k.caption);
        const int c = columnOf(0, caption);
        ASSERT_GE(c, 0) << k.caption;
        chooseColumn(0, c);
        grid(0)->setColumnWidthTwips(c, 300);
        window->mnuViewWidth->trigger();
        const QString shown = FormatValue(k.largest, grid(0)->columns().at(c).format);
        EXPECT_NEAR(grid(0)->columnWidthTwips(c),
                    BestColumnWidth(twips(0, shown), twips(0, u'[' + caption + u']')), 15)
            << k.caption << " " << shown.toStdString();
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// The stock value of the detail stock view is computed from quantity and average price as well.
TEST_F(MainwinViewWidths, ComputedStockValueTakesTheWidthOfItsLargestValue)
{
    database().exec(QStringLiteral("UPDATE 当前库存表 SET 数量 = 987654 WHERE ID = 3"));
    loadBoth();
    const int c = columnOf(1, QStringLiteral("价值总额"));
    ASSERT_GE(c, 0);
    chooseColumn(1, c);
    grid(1)->setColumnWidthTwips(c, 300);
    window->mnuViewWidth->trigger();
    // 987654 at 12.25 each.
    const QString shown = FormatValue(12098761.5, grid(1)->columns().at(c).format);
    ASSERT_EQ(shown, QStringLiteral("12,098,761.50"));
    EXPECT_NEAR(grid(1)->columnWidthTwips(c),
                BestColumnWidth(twips(1, shown), twips(1, QStringLiteral("[价值总额]"))), 15);
}

// A number column whose set gives it no format shows its largest value in the plain form, and is
// sized for that text: 100000, not the narrower "1e+05".
TEST_F(MainwinViewWidths, UnformattedNumberColumnIsSizedForItsPlainLargestValue)
{
    database().exec(QStringLiteral("UPDATE 项目信息表 SET 格式 = NULL WHERE 主题 = '总额'"));
    database().exec(QStringLiteral("UPDATE 入库记录表 SET 总额 = 100000 WHERE 入库单号 = 1"));
    window->views().LoadItem(0, 0, true);
    loadBoth();
    const int c = columnOf(0, QStringLiteral("总额"));
    ASSERT_GE(c, 0);
    ASSERT_TRUE(grid(0)->columns().at(c).format.isEmpty());
    chooseColumn(0, c);
    grid(0)->setColumnWidthTwips(c, 300);
    window->mnuViewWidth->trigger();
    EXPECT_NEAR(grid(0)->columnWidthTwips(c),
                BestColumnWidth(twips(0, QStringLiteral("100000")), twips(0, QStringLiteral("[总额]"))), 15);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A date column is sized for its latest date printed in the column's format.
TEST_F(MainwinViewWidths, DateColumnIsSizedForItsLatestDateInItsFormat)
{
    loadBoth();
    const int c = columnOf(0, QStringLiteral("时间"));
    ASSERT_GE(c, 0);
    ASSERT_EQ(grid(0)->columns().at(c).format, QStringLiteral("YYYY-MM-DD HH:MM"));
    chooseColumn(0, c);
    grid(0)->setColumnWidthTwips(c, 5000);
    window->mnuViewWidth->trigger();
    const int expected = BestColumnWidth(twips(0, QStringLiteral("2003-11-20 14:00")), twips(0, QStringLiteral("[时间]")));
    EXPECT_NEAR(grid(0)->columnWidthTwips(c), expected, 15);
    // Not the stored text with its seconds.
    EXPECT_LT(expected, BestColumnWidth(twips(0, QStringLiteral("2003-11-20 14:00:00")), twips(0, QStringLiteral("[时间]"))));
}

// A text column is sized from every row of the view, those the grid has not read yet included: the
// average width plus six tenths of the way to the widest, so one long name does not take the column.
TEST_F(MainwinViewWidths, TextColumnSpreadsOverEveryRowOfTheView)
{
    // 300 goods in stock, more than the grid reads for its first screen; one name much longer.
    for (int id = 10; id < 310; ++id) {
        const QString name = id == 200 ? QStringLiteral("特别长的一个货品名称用来看列宽是否被它独占") : QStringLiteral("件%1").arg(id);
        database().exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) "
                                       "VALUES (?, ?, '杂项', ?, 'X', '个', 1)"),
                        {id, QStringLiteral("Z%1").arg(id), name});
        database().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '仓三', 1)"), {id});
    }
    loadBoth();
    const int c = columnOf(1, QStringLiteral("名称"));
    ASSERT_GE(c, 0);
    QList<int> widths;
    QSqlQuery q = database().exec(QStringLiteral("SELECT 名称 FROM 库存数量表"));
    while (q.next())
        widths << twips(1, q.value(0).toString());
    ASSERT_EQ(widths.size(), 303);
    const int widest = *std::max_element(widths.begin(), widths.end());

    chooseColumn(1, c);
    window->mnuViewWidth->trigger();
    const int expected = BestColumnWidth(TextContentWidth(widths), twips(1, QStringLiteral("[名称]")));
    EXPECT_NEAR(grid(1)->columnWidthTwips(c), expected, 15);
    EXPECT_LT(grid(1)->columnWidthTwips(c), widest);
}

// Widths the user dragged reach the column set when a summary is chosen, and the set shows them
// again when the summary is left; the summary's own set keeps its widths.
TEST_F(MainwinViewWidths, DraggedWidthsSurviveASummaryAndBack)
{
    loadBoth();
    const int name = columnOf(0, QStringLiteral("名称"));
    ASSERT_GE(name, 0);
    const double dpi = grid(0)->logicalDpiX();
    grid(0)->horizontalHeader()->resizeSection(name, 150);   // as a drag of the column's edge
    const int dragged = DataGrid::pixelsToTwips(150, dpi);
    ASSERT_EQ(grid(0)->columnWidthTwips(name), dragged);
    const int groupWidth = storedWidth(QStringLiteral("KindGroup"), QStringLiteral("InItem"), QStringLiteral("类别"));

    window->mnuSubSum[0]->trigger();
    EXPECT_EQ(storedWidth(QStringLiteral("Normal"), QStringLiteral("InItem"), QStringLiteral("名称")), dragged);
    EXPECT_EQ(grid(0)->columnWidthTwips(columnOf(0, QStringLiteral("类别"))), groupWidth);

    window->mnuNoneSum->trigger();
    ASSERT_EQ(state.SummaryMode, 0);
    EXPECT_EQ(grid(0)->columnWidthTwips(columnOf(0, QStringLiteral("名称"))), dragged);
    EXPECT_EQ(grid(0)->horizontalHeader()->sectionSize(columnOf(0, QStringLiteral("名称"))), 150);
    EXPECT_EQ(storedWidth(QStringLiteral("KindGroup"), QStringLiteral("InItem"), QStringLiteral("类别")), groupWidth);
}
