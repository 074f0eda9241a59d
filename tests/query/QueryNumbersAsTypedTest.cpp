// A document number in a query result: a whole number is shown and printed padded to seven digits,
// a number held as text (numbers with letters allowed) as it was typed, digits or not.
#include "QueryPrintFixture.h"

#include "platform/ui/DataGrid.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "support/PdfText.h"

#include <QPushButton>
#include <QTest>

namespace kv::test {
namespace {

// Puts each case into an INTEGER and a TEXT column, opens one query over both, and checks the rows
// twice: in the grid's cells, then in the text of the printed PDF. The cases array drives the
// inserts and both checks.
class QueryNumbersAsTyped : public QueryPrintFixture
{
};

TEST_F(QueryNumbersAsTyped, WholeNumbersArePaddedAndTextNumbersShownAsTyped)
{
    db().exec(QStringLiteral("CREATE TABLE 单据 (序 INTEGER, 入库单号 INTEGER, 出库单号 TEXT(12))"));
    struct Case { QVariant whole; const char *text; const char *wholeShown; const char *textShown; };
    // Seven digits is a minimum width: 12 gains five zeros, while 12345678 has eight digits and
    // stays whole.
    const Case cases[] = {
        {12, "12", "0000012", "12"},
        {1, "0000001", "0000001", "0000001"},
        {2026, "2026.10", "0002026", "2026.10"},
        {1000, "1E3", "0001000", "1E3"},
        {12345678, "RK-0012", "12345678", "RK-0012"},
    };
    int order = 0;
    for (const Case &c : cases)
        db().exec(QStringLiteral("INSERT INTO 单据 VALUES (?, ?, ?)"), {++order, c.whole, QString::fromUtf8(c.text)});

    // 序 counts up in case order, so sorting by it makes grid row r match cases[r], though it is
    // not selected.
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT 入库单号, 出库单号 FROM 单据 ORDER BY 序;"), {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    DataGrid *grid = w->grid();
    ASSERT_EQ(grid->model()->rowCount(), int(std::size(cases)));
    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(cases[r].text);
        EXPECT_EQ(grid->model()->index(r, 0).data().toString(), QString::fromUtf8(cases[r].wholeShown));
        EXPECT_EQ(grid->model()->index(r, 1).data().toString(), QString::fromUtf8(cases[r].textShown));
    }

    // Both answers are queued before the click, because the print asks its questions while the
    // click is handled.
    ui.answerInput(QStringLiteral("单据"));
    ui.answer(MsgAnswer::No);   // not by groups
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    const QStringList lines = pdfLines(pdf);
    for (const Case &c : cases) {
        // The whole PDF line must match, as in "0002026 2026.10", so extra padding in either
        // column fails.
        const QString line = QString::fromUtf8(c.wholeShown) + QLatin1Char(' ') + QString::fromUtf8(c.textShown);
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
} // namespace kv::test
