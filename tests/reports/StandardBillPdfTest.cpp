// The four default bill templates on posted documents, printed into a PDF through the
// PrintStandardBill service and read back with pdftotext.
#include "posting/DispatcherFixture.h"

#include "platform/print/PrinterState.h"
#include "posting/PostProcessing.h"
#include "reports/ReportPrinter.h"
#include "reports/StandardBill.h"
#include "reports/ui/TemplateServices.h"
#include "support/PdfText.h"
#include "workspace/Workspace.h"

#include <QRegularExpression>

namespace kv::test {
namespace {

// Posts documents into a test database, prints each one's bill to a PDF and checks the text on its
// pages. A test sets up goods and stock, posts through postLines and calls printBill, which gives
// the database to a new Workspace, calls the PrintStandardBill service and reads the file back.
// Posting therefore has to be finished before printBill, and a test can print just one bill.
// Messages raised on the way collect in the ui of the base fixture and are shown when a check
// fails.
QString s(const char *text) { return QString::fromUtf8(text); }

class StandardBillPdf : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        printers.listPrinters = [] { return QStringList(); };
        ASSERT_TRUE(printers.selectPrinter(pdfPrinterName()));
        printers.current.outputFile = pdf;
    }
    // After printBill the workspace holds the database, so the test's data is let go here together
    // with ws.
    void TearDown() override
    {
        DispatcherFixture::TearDown();
        ws.reset();
    }

    // Kinds are 0 stock-in, 1 stock-out, 2 transfer and 3 processing, which has a posting routine
    // of its own. Stops at the first line that fails and returns its code; the lines after it are
    // not posted. The list is a copy, so posting may change its lines without touching the
    // caller's.
    int postLines(int kind, QList<GoodInfLine> lines)
    {
        for (GoodInfLine &l : lines) {
            const int r = kind == 3 ? postProcessing(l) : post(kind, l);
            if (r != 0)
                return r;
        }
        return 0;
    }
    // Commits only when the result is 0; otherwise the transaction goes out of scope without a
    // commit.
    int postProcessing(GoodInfLine l)
    {
        Transaction t(*db);
        const int r = PostProcessing(*ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText);
        if (r == 0)
            t.commit();
        return r;
    }

    // Hands the account set to a workspace with the PDF printer, prints the bill through the
    // service and returns the text of each page.
    QStringList printBill(int kind, const QString &number)
    {
        // The posting context worked on this database, so it goes before the database changes
        // hands.
        ctx.reset();
        ws = std::make_unique<Workspace>(ui);
        ws->core.CurrentDB.replace(std::move(db));
        // From here on the fixture has no database: neither posting nor direct SQL is possible in
        // the test any more.
        db.reset();
        // Makes quantities print with two decimals, as the expected rows have them: 5 becomes
        // 5.00.
        ws->settings.QuantityFormat = QStringLiteral("0.00");
        // Returns the fixture's own object by reference, so the bill goes to the PDF printer and
        // file chosen in SetUp.
        ws->services().provide<CurrentPrinter>([this]() -> PrinterState & { return printers; });
        registerTemplateServices(*ws);
        ws->services().get<PrintStandardBill>()(kind, number);
        return pdfPages();
    }
    QStringList pdfPages() const { return pdfPageTexts(pdf); }
    // pdftotext -layout spreads a line's cells with blanks; these tests compare a row's cells in
    // order, whatever the blanks between them.
    static bool hasRow(const QString &page, const QStringList &cells)
    {
        // Escaping makes the point in a figure match a point and nothing else: 5.00 and 3.00
        // become 5\.00\s+3\.00. As \s also matches a line end, cells that fall on neighbouring
        // lines still count as a row.
        QStringList escaped;
        for (const QString &c : cells)
            escaped << QRegularExpression::escape(c);
        return page.contains(QRegularExpression(escaped.join(QStringLiteral("\\s+"))));
    }
    QString messages() const
    {
        QStringList texts;
        for (const auto &m : ui.messages)
            texts << m.text;
        return texts.join(QStringLiteral(" | "));
    }

    PrinterState printers;
    QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    std::unique_ptr<Workspace> ws;
};

TEST_F(StandardBillPdf, StockInWithAKitLine)
{
    addGoods(s("A01"), s("螺丝"));
    addGoods(s("A02"), s("垫圈"));
    // The last argument marks the goods as a kit, which the two addComponent calls then fill.
    const long kit = addGoods(s("K01"), s("工具套装"), true);
    const long c1 = addGoods(s("C01"), s("扳手"));
    const long c2 = addGoods(s("C02"), s("钳子"));
    addComponent(kit, c1, "1", "10");
    addComponent(kit, c2, "2", "5");
    // All three lines carry the number 1001, which makes them one document and one bill.
    ASSERT_EQ(postLines(0, {line(s("螺丝"), s("一号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001")),
                            line(s("垫圈"), s("一号库"), s("10"), s("0.5"), s("5"), s("五金厂"), s("1001")),
                            line(s("工具套装"), s("一号库"), s("2"), s("20"), s("40"), s("五金厂"), s("1001"))}),
              0)
        << messages().toStdString();
    const QStringList pages = printBill(0, s("1001"));
    ASSERT_EQ(pages.size(), 1) << messages().toStdString();
    const QString &page = pages[0];
    EXPECT_TRUE(page.contains(s("入库单")));
    EXPECT_TRUE(page.contains(s("单号: 1001")));
    EXPECT_TRUE(page.contains(s("日期: 2024-03-01")));
    EXPECT_TRUE(page.contains(s("供货单位: 五金厂")));
    EXPECT_TRUE(page.contains(s("经办人: 张三")));
    EXPECT_TRUE(hasRow(page, {s("A01"), s("螺丝"), s("M1"), s("个"), s("5.00"), s("3.00"), s("15.00")})) << page.toStdString();
    EXPECT_TRUE(hasRow(page, {s("A02"), s("垫圈"), s("M1"), s("个"), s("10.00"), s("0.50"), s("5.00")})) << page.toStdString();
    // The kit prints as the one line that was entered, not as its components.
    EXPECT_TRUE(hasRow(page, {s("K01"), s("工具套装"), s("M1"), s("个"), s("2.00"), s("20.00"), s("40.00")})) << page.toStdString();
    EXPECT_FALSE(page.contains(s("扳手")));
    // The kit counts as entered: 5 + 10 + 2 = 17 pieces and 15 + 5 + 40 = 60. The next check has
    // the same 60 written out in Chinese numerals.
    EXPECT_TRUE(hasRow(page, {s("合计"), s("17.00"), s("60.00")})) << page.toStdString();
    EXPECT_TRUE(page.contains(s("陆拾元整"))) << page.toStdString();
    EXPECT_TRUE(page.contains(s("验收")));
    EXPECT_TRUE(ui.messages.isEmpty()) << messages().toStdString();
}

TEST_F(StandardBillPdf, TwelveLineStockOutBreaksThePage)
{
    QList<GoodInfLine> lines;
    for (int i = 1; i <= 12; ++i) {
        const long id = addGoods(QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("零件%1").arg(i));
        addStock(id, s("一号库"), "100");
        // Each part starts with 100 pieces that cost 1 apiece; the update below gives the goods
        // record the matching total of 100 and average of 1.
        addLayer(id, "100", "1", "100", "2024-01-01 00:00:00");
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=100, 平均单价=1 WHERE ID=?"), {qlonglong(id)});
        // The line asks for a price of 2, twice the cost, so a bill that printed the entered price
        // would show in the rows and in the total.
        lines << line(QStringLiteral("零件%1").arg(i), s("一号库"), QString::number(i), s("2"), QString::number(2 * i),
                      s("客户甲"), s("2001"));
    }
    ASSERT_EQ(postLines(1, lines), 0) << messages().toStdString();
    const QStringList pages = printBill(1, s("2001"));
    ASSERT_EQ(pages.size(), 2) << messages().toStdString();
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(pages[p].contains(s("出库单"))) << p;
        EXPECT_TRUE(pages[p].contains(s("单号: 2001"))) << p;
        // A new set's operation mode (0) names the receiving party as the stock-out register does.
        EXPECT_TRUE(pages[p].contains(s("领料单位: 客户甲"))) << p;
        // pdftotext drops the blanks between Chinese and figures: 第 1 页 reads 第1页.
        EXPECT_TRUE(pages[p].contains(QStringLiteral("第%1页").arg(p + 1))) << pages[p].toStdString();
    }
    // Material consumption prices a stock-out at its cost: 1 a piece.
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(hasRow(pages[i <= 10 ? 0 : 1], {QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')),
                                                    QStringLiteral("零件%1").arg(i), s("M1"), s("个"),
                                                    QStringLiteral("%1.00").arg(i), s("1.00"), QStringLiteral("%1.00").arg(i)}))
            << i;
    // The total belongs on the last page alone.
    EXPECT_FALSE(pages[0].contains(s("合计")));
    // The quantities 1 to 12 add up to 78, and at a cost of 1 so does the amount; the entered
    // price of 2 would have given 156.
    EXPECT_TRUE(hasRow(pages[1], {s("合计"), s("78.00"), s("78.00")})) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(s("柒拾捌元整")));
}

TEST_F(StandardBillPdf, TransferShowsBothLocations)
{
    const long id = addScrewInStock();
    (void)id;
    GoodInfLine l = line(s("螺丝"), s("一号库"), s("4"), {}, {}, {}, s("3001"));
    // For a transfer the party field holds the receiving location. Price, amount and party were
    // left empty in the call above.
    l.sTexts[LineText::Party] = s("二号库");
    ASSERT_EQ(postLines(2, {l}), 0) << messages().toStdString();
    const QStringList pages = printBill(2, s("3001"));
    ASSERT_EQ(pages.size(), 1) << messages().toStdString();
    EXPECT_TRUE(pages[0].contains(s("调拨单")));
    EXPECT_TRUE(pages[0].contains(s("单号: 3001")));
    EXPECT_TRUE(pages[0].contains(s("经办人: 张三")));
    EXPECT_TRUE(hasRow(pages[0], {s("A01"), s("螺丝"), s("M1"), s("个"), s("4.00"), s("一号库"), s("二号库")})) << pages[0].toStdString();
    // A transfer bill totals the quantity and has no amount beside it.
    EXPECT_TRUE(hasRow(pages[0], {s("合计"), s("4.00")})) << pages[0].toStdString();
}

TEST_F(StandardBillPdf, ProcessingWithItsModeAndRelatedUnit)
{
    addScrewInStock();
    addMode(s("报损"), 1, 4);
    useMode(s("报损"));
    // The two fields after the mode are zero, yet the bill shows 2.00 and 6.00: the price does not
    // come from the line, and 3 × 2.00 = 6.00.
    ASSERT_EQ(postLines(3, {processingLine(s("螺丝"), s("一号库"), s("3"), s("报损"), s("0"), s("0"), s("4001"))}), 0)
        << messages().toStdString();
    const QStringList pages = printBill(3, s("4001"));
    ASSERT_EQ(pages.size(), 1) << messages().toStdString();
    EXPECT_TRUE(pages[0].contains(s("处理单")));
    EXPECT_TRUE(pages[0].contains(s("单号: 4001")));
    EXPECT_TRUE(pages[0].contains(s("相关单位: 协作厂")));
    EXPECT_TRUE(hasRow(pages[0], {s("A01"), s("螺丝"), s("M1"), s("个"), s("报损"), s("3.00"), s("2.00"), s("6.00")})) << pages[0].toStdString();
    EXPECT_TRUE(hasRow(pages[0], {s("合计"), s("3.00"), s("6.00")})) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(s("陆元整")));
}

TEST_F(StandardBillPdf, AnUnknownNumberStopsWithAMessageAndPrintsNothing)
{
    const QStringList pages = printBill(0, s("999"));
    // No file was written, which reads back as an empty list of pages.
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_EQ(ui.lastMessage(), s("对不起,没有找到这张单据的记录!"));
}

} // namespace
} // namespace kv::test
