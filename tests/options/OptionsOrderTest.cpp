// The order the user chose by clicking a column header of the user-table browser is the order the
// table is printed in.
#include "options/DumpModePageFixture.h"
#include "options/RepairTableFixture.h"
#include "options/frmUsrTBLs.h"
#include "platform/print/PrinterState.h"
#include "platform/ui/DataGrid.h"
#include "reports/ReportPrinter.h"
#include "support/PdfText.h"

#include <QComboBox>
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

class OptionsModeOrder : public DumpModePageFixture
{
};

// The processing modes are listed in the order they were stored, whatever modes they are related
// to: a mode related to 任意方式 or to a later mode does not move up the lists, and the related list
// still shows each mode two entries below its place in the mode list.
TEST_F(OptionsModeOrder, ModesAreListedInTheOrderTheyWereStored)
{
    openPage();
    QStringList stored;
    for (int i = 0; i < list(0)->count(); ++i)
        stored << list(0)->itemText(i);
    ASSERT_EQ(stored.size(), 2);   // the two built-in modes
    for (const QString &name : {QStringLiteral("报废"), QStringLiteral("返修"), QStringLiteral("拆零")}) {
        addMode(name);
        ASSERT_EQ(list(0)->currentText(), name);
        stored << name;
    }
    // 报废 related to any mode, 返修 to 拆零, stored after it.
    pick(0, QStringLiteral("报废"));
    pick(1, QStringLiteral("任意方式"));
    click("cmdSave");
    pick(0, QStringLiteral("返修"));
    pick(1, QStringLiteral("拆零"));
    click("cmdSave");
    dialog.reset();

    openPage();
    QStringList listed, related;
    for (int i = 0; i < list(0)->count(); ++i)
        listed << list(0)->itemText(i);
    for (int i = 2; i < list(1)->count(); ++i)
        related << list(1)->itemText(i);
    EXPECT_EQ(listed, stored);
    EXPECT_EQ(related, stored);
}

} // namespace
} // namespace kv::test
