// Round numbers of a million and more listed as values: the query window's 列出可能的值 and the
// filter's 列举可能值 offer them as the user writes them (2500000), not in the exponent form of a
// floating number (2.5e+06), and the condition made from the one picked finds its rows.
#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "QueryListPicks.h"
#include "support/ui/WhenModal.h"
#include "platform/ui/DataGrid.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv::test {
namespace {

// Sets known large prices in the goods table, then follows them through two routes: the query
// window and the filter opened from a result window. Each test compares the whole value list with
// one shared expected list, picks an entry by its exact text, and checks both the condition built
// from it and the single row it finds. Handlers for modal windows are registered before the click
// that opens them, and they leave what they saw in locals that are checked after that click
// returns.
class QueryListedNumbers : public QueryFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: an UPDATE whose code matches no row changes nothing,
        // so the goods must already be there.
        QueryFixture::SetUp();
        // A1 at a million, A2 at two and a half millions, A3 at 1234567.5, A4 at 10 as entered.
        for (const auto &[code, price] : {std::pair{"A1", 1000000.0}, std::pair{"A2", 2500000.0}, std::pair{"A3", 1234567.5}})
            db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = ? WHERE 货品编码 = ?"), {price, QString::fromUtf8(code)});
    }
    // The comparison is exact, so order, count and spelling all matter. 1234567.5 guards the
    // digits too: six significant digits would turn it into 1.23457e+06.
    const QStringList listed{QStringLiteral("10"), QStringLiteral("1000000"), QStringLiteral("1234567.5"), QStringLiteral("2500000")};
    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};

} // namespace

TEST_F(QueryListedNumbers, TheQueryWindowListsThemAsWrittenAndFindsThePickedOne)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *list = w.findChild<QListWidget *>(QStringLiteral("lstTables"));
    const auto goods = list->findItems(QStringLiteral("货品信息表"), Qt::MatchExactly);
    ASSERT_EQ(goods.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(goods.first()).center());
    // The query window names fields with their table, and the condition checked below carries the
    // same prefix.
    ASSERT_NO_FATAL_FAILURE(pickInList(w.findChild<QComboBox *>(QStringLiteral("cboField")), QStringLiteral("货品信息表.入库单价")));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
    auto *values = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
    EXPECT_EQ(items(values), listed);
    ASSERT_NO_FATAL_FAILURE(pickInList(values, QStringLiteral("2500000")));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdAnd")), Qt::LeftButton);
    EXPECT_EQ(w.findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"))->toPlainText(),
              QStringLiteral("货品信息表.入库单价 = 2500000"));
    QStringList found;
    // Reads the codes by field name, so the column's position does not matter, then closes the
    // grid so that the click on cmdRunQuery can return.
    whenModal<frmDataGrid>([&found](frmDataGrid &g) {
        DataGrid *grid = g.grid();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->columnField(c) == QStringLiteral("货品编码"))
                    found << grid->model()->index(r, c).data().toString();
        QTest::mouseClick(g.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
    EXPECT_EQ(found, QStringList{QStringLiteral("A2")}) << ui.lastMessage().toStdString();
}

TEST_F(QueryListedNumbers, TheResultFilterListsThemAsWrittenAndKeepsThePickedOne)
{
    provideFilterServices(*ws);
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT 货品编码, 入库单价 FROM 货品信息表 ORDER BY 货品编码;"), {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    QStringList offered;
    whenModal<frmFilter>([&offered](frmFilter &f) {
        // A failed assertion in pickInList leaves only that helper; the handler still goes on to
        // the buttons that end the dialog.
        pickInList(f.findChild<QComboBox *>(QStringLiteral("cboField")), QStringLiteral("入库单价"));
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
        auto *values = f.findChild<QComboBox *>(QStringLiteral("cboValue"));
        offered = items(values);
        pickInList(values, QStringLiteral("1000000"));
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // If cmdOK leaves the filter open, closing it here lets the test go on to its checks.
        if (f.isVisible())
            QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
    EXPECT_EQ(offered, listed);
    // The condition lands before ORDER BY, with the number unquoted; only A1 costs 1000000, hence
    // one row.
    EXPECT_EQ(CurrentSQL(), QStringLiteral("SELECT 货品编码, 入库单价 FROM 货品信息表 WHERE ([入库单价] = 1000000) ORDER BY 货品编码;"));
    ASSERT_EQ(w->grid()->model()->rowCount(), 1);
    EXPECT_EQ(w->grid()->model()->index(0, 0).data().toString(), QStringLiteral("A1"));
}

} // namespace kv::test
