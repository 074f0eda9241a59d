// The order the user chose by clicking a column header of the user-table browser is the order the
// table is printed in.
#include "options/RepairTableFixture.h"
#include "options/frmUsrTBLs.h"
#include "platform/print/PrinterState.h"
#include "platform/ui/DataGrid.h"
#include "reports/ReportPrinter.h"
#include "support/PdfText.h"

#include <QHeaderView>
#include <QTest>

namespace kv::test {
namespace {

class OptionsOrder : public RepairTableFixture
{
};

// 维修记录 holds 换轮胎 12.5, 补漆 3 and 换机油 1000000 in that order. Sorted by 金额 on the
// screen, ascending and then descending, the print lists the rows that way, the count below them.
TEST_F(OptionsOrder, UserTablePrintsInTheOrderTheGridShows)
{
    db().exec(QStringLiteral("INSERT INTO 维修记录(内容, 金额) VALUES('换轮胎', 12.5), ('补漆', 3), ('换机油', 1000000)"));
    PrinterState printers;
    ASSERT_TRUE(printers.selectPrinter(pdfPrinterName()));
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    printers.current.outputFile = pdf;
    ws->services().provide<CurrentPrinter>([&printers]() -> PrinterState & { return printers; });

    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
    ASSERT_NE(grid, nullptr);
    int amount = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("金额"))
            amount = c;
    ASSERT_GE(amount, 0);
    const QStringList rows{QStringLiteral("1 换轮胎 12.5"), QStringLiteral("2 补漆 3"), QStringLiteral("3 换机油 1000000")};
    struct Step
    {
        const char *what;
        QList<int> order;
    };
    const Step steps[] = {{"ascending", {1, 0, 2}}, {"descending", {2, 0, 1}}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        QHeaderView *header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(amount) + header->sectionSize(amount) / 2, header->height() / 2));
        QStringList shown, expected;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown << grid->model()->index(r, 1).data().toString();
        for (int i : s.order)
            expected << rows.at(i).section(QLatin1Char(' '), 1, 1);
        ASSERT_EQ(shown, expected);

        QFile::remove(pdf);
        ui.answer(MsgAnswer::Yes);
        QTest::keyClick(grid, Qt::Key_P, Qt::ControlModifier);
        QList<int> printed;
        for (const QString &line : pdfLines(pdf))
            for (int i = 0; i < rows.size(); ++i)
                if (line.contains(rows.at(i)))
                    printed << i;
        EXPECT_EQ(printed, s.order) << pdfText(pdf).toStdString();
        EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Total:3")));
    }
}

} // namespace
} // namespace kv::test
