// A kit followed through the running program: its components, quantities and prices set in the kit
// window, received and issued through the entry window, its configuration changed after it was
// used, a plain line beside it cancelled, and the records shown by components and by kit names,
// summed, summarised, totalled for tax and profit and printed as a document. Every figure is worked
// out by hand; no kit line may be counted beside its components or lost.
#include "ScenarioFixture.h"

#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "core/frmSearch.h"
#include "core/frmTrack.h"
#include "masterdata/frmGGroups.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "platform/print/PrinterState.h"
#include "query/frmTotalMan.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace kv::test {
namespace {

class KitScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerPartnerKitWindows(ws);
        registerReportsWindows(ws);
    }
    // The kit K01 of its own category, sold as well as issued (提货), and B01 taxed at 200‰.
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 默认货位, Complex, "
                               "ITrans_ID, OTrans_ID, MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) "
                               "VALUES ('K01', '套装', '螺栓套装', 'M8', '套', '一号库', 1, 1, 1, 1, 1, 1, 2)"));
        db.exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率 = 200 WHERE 货品编码 = 'B01'"));
        sellFromTheSet(db);
    }

    // Types into the cell of that component and column of the kit window's grid.
    static void typeComponent(frmGGroups &w, const QString &code, const QString &column, const QString &text)
    {
        ASSERT_TRUE(w.datData->findFirst(QStringLiteral("货品编码='%1'").arg(code))) << code.toStdString();
        ASSERT_NO_FATAL_FAILURE(typeIntoGridCell(w.DBGrid, w.datData->currentRow(), gridColumnCaptioned(w.DBGrid, column), text));
    }
    // 信息 → 套件配置管理 with the kit K01 browsed to and the edits of the callback made in its grid.
    void configure(const std::function<void(frmGGroups &)> &edit)
    {
        bool done = false;
        whenModal<frmGGroups>([&](frmGGroups &w) {
            pickNext(QStringLiteral("K01"));
            QTest::mouseClick(w.cmdTrack, Qt::LeftButton);
            EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("套装-螺栓套装-M8"));
            edit(w);
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
            done = true;
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_5")));
        ASSERT_TRUE(done);
    }
    QStringList configuration()
    {
        return rows(QStringLiteral("SELECT g.货品编码, c.Qty, c.Price FROM 套件配置表 c JOIN 货品信息表 g ON g.ID = c.GID ORDER BY c.rowid"));
    }
    QStringList stored(const QString &table, const QString &columns)
    {
        return rows(QStringLiteral("SELECT g.货品编码, %2 FROM %1 r JOIN 货品信息表 g ON g.ID = r.ID ORDER BY r.rowid").arg(table, columns));
    }
    // The record view shows kits by their components (0) or by their names (1).
    void showKits(int mode)
    {
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuBatchMode_%1").arg(mode)));
        ASSERT_EQ(program->view.BatchMode, mode);
    }
    QStringList shown(const QStringList &fields)
    {
        QStringList lines;
        const int n = int(records()->recordCount());
        for (int r = 0; r < n; ++r) {
            QStringList values;
            for (const QString &f : fields) {
                const QVariant v = records()->model()->value(r, records()->model()->fieldIndex(f));
                values << (v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toDouble()));
            }
            lines << values.join(QLatin1Char('|'));
        }
        return lines;
    }
    // The document list of the record view's current line, printed into a PDF and read as lines.
    QStringList printedDocument()
    {
        const QString pdf = folder.filePath(QStringLiteral("bill%1.pdf").arg(++printed));
        PrinterState &printers = workspace->services().get<CurrentPrinter>()();
        printers.selectPrinter(pdfPrinterName());
        printers.current.outputFile = pdf;
        if (!clickEntry(QStringLiteral("mnuSubPrnBill")) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return {};
        return pdfLines(pdf);
    }
    // 打印日报表 of the record view for the day it shows, printed into a PDF and read as lines.
    QStringList printedDayReport()
    {
        const QString pdf = folder.filePath(QStringLiteral("report%1.pdf").arg(++printed));
        PrinterState &printers = workspace->services().get<CurrentPrinter>()();
        printers.selectPrinter(pdfPrinterName());
        printers.current.outputFile = pdf;
        whenModal<frmSearch>([](frmSearch &d) { QTest::mouseClick(d.cmdOK, Qt::LeftButton); });
        if (!clickEntry(QStringLiteral("mnuSubPrint_3")) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return {};
        return pdfLines(pdf);
    }
    // 文件 → 导出当前数据 → Text: the record view written (the stock view declined) and read back.
    QStringList exportedRecords()
    {
        const QString dir = folder.filePath(QStringLiteral("export%1").arg(++exported));
        QDir().mkpath(dir);
        whenModal<QFileDialog>([dir](QFileDialog &d) {
            chooseInDialog(d, QDir(dir).filePath(QStringLiteral("views.csv")));
            QMetaObject::invokeMethod(&d, "accept");
        });
        ui.answer(MsgAnswer::Yes);
        ui.answer(MsgAnswer::No);
        if (!clickEntry(QStringLiteral("mnuDBNText")))
            return {};
        const QStringList files = QDir(dir).entryList({QStringLiteral("*.csv")}, QDir::Files);
        if (files.size() != 1)
            return files;
        QFile f(QDir(dir).filePath(files.first()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines;
    }
    // The value of one column of each exported line, by the header's name.
    static QStringList exportedColumn(const QStringList &lines, const QString &name)
    {
        QStringList values;
        if (lines.isEmpty())
            return values;
        const int c = int(lines.first().split(QLatin1Char(',')).indexOf(name));
        for (int i = 1; i < lines.size(); ++i)
            values << lines.at(i).split(QLatin1Char(',')).value(c);
        return values;
    }
    int printed = 0;
    int exported = 0;
};

TEST_F(KitScenario, AKitFromItsWindowThroughDocumentsToEveryView)
{
    // Two A01 at 5.00 and one B01 at 2.00 in a kit: added from the picker (neither has an internal
    // price, so each comes at 1 × 0.00) and typed over in the grid.
    ASSERT_NO_FATAL_FAILURE(configure([](frmGGroups &w) {
        for (const QString code : {QStringLiteral("A01"), QStringLiteral("B01")}) {
            pickNext(code);
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        }
        ASSERT_EQ(w.datData->recordCount(), 2);
        ASSERT_NO_FATAL_FAILURE(typeComponent(w, QStringLiteral("A01"), QStringLiteral("数量"), QStringLiteral("2")));
        ASSERT_NO_FATAL_FAILURE(typeComponent(w, QStringLiteral("A01"), QStringLiteral("单价"), QStringLiteral("5")));
        ASSERT_NO_FATAL_FAILURE(typeComponent(w, QStringLiteral("B01"), QStringLiteral("单价"), QStringLiteral("2")));
    }));
    ASSERT_EQ(configuration(), (QStringList{"A01|2|5", "B01|1|2"}));

    // Document 1: three kits at 13.00 (39.00: components 30.00 and 6.00, the 3.00 over them to B01)
    // and four A01 at 5.50 beside them.
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("K01"), QStringLiteral("3"), QStringLiteral("13"), {}},
                                     {QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("5.5"), {}}}));
    // The kit changed after it was used: B01 twice at 1.25.
    ASSERT_NO_FATAL_FAILURE(configure([](frmGGroups &w) {
        ASSERT_NO_FATAL_FAILURE(typeComponent(w, QStringLiteral("B01"), QStringLiteral("数量"), QStringLiteral("2")));
        ASSERT_NO_FATAL_FAILURE(typeComponent(w, QStringLiteral("B01"), QStringLiteral("单价"), QStringLiteral("1.25")));
    }));
    ASSERT_EQ(configuration(), (QStringList{"A01|2|5", "B01|2|1.25"}));
    // Document 2: two kits at 14.00 (28.00: four A01 at 5.00 make 20.00, four B01 at 1.25 make 5.00,
    // B01 takes the 3.00 over them). Document 1 keeps what the kit was when it was posted.
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("K01"), QStringLiteral("2"), QStringLiteral("14"), {}}}));
    EXPECT_EQ(stored(QStringLiteral("入库记录表"), QStringLiteral("r.入库单号, r.BID, r.数量, r.单价, r.总额")),
              (QStringList{"A01|1|1|6|5|30", "B01|1|1|3|2|9", "K01|1|1|3|13|39", "A01|1|0|4|5.5|22",
                           "A01|2|1|4|5|20", "B01|2|1|4|1.25|8", "K01|2|1|2|14|28"}));

    // One kit sold at 20.00: A01 two at 5.00 make 10.00, B01 two at 1.25 the remaining 10.00; the
    // cost is the first layers': two A01 at 5.00 and two B01 at 2.00, 14.00 in all.
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("K01"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("城西工地")}}));
    EXPECT_EQ(stored(QStringLiteral("出库记录表"), QStringLiteral("r.BID, r.数量, r.单价, r.总额, r.进货价, r.[增值税率(‰)]")),
              (QStringList{"A01|1|2|5|10|10|0", "B01|1|2|1.25|10|4|200", "K01|1|1|20|20|14|0"}));

    // The plain A01 of document 1 cancelled from the stock-in records; the kit lines cannot be.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_NO_FATAL_FAILURE(showKits(1));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='K01'")));
    EXPECT_FALSE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|40|5", "B01|13|2.6", "K01|0|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID ORDER BY g.货品编码")),
              (QStringList{"A01|8", "B01|5"}));

    // Stock-in by kit names and by components: the same 67.00 either way.
    EXPECT_EQ(shown({QStringLiteral("货品编码"), QStringLiteral("数量"), QStringLiteral("总额")}),
              (QStringList{"K01|3|39", "K01|2|28"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥67.00元"))) << recordTotals().toStdString();
    ASSERT_NO_FATAL_FAILURE(showKits(0));
    EXPECT_EQ(shown({QStringLiteral("货品编码"), QStringLiteral("数量"), QStringLiteral("总额")}),
              (QStringList{"A01|6|30", "B01|3|9", "A01|4|20", "B01|4|8"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库4次 总额:￥67.00元"))) << recordTotals().toStdString();

    // Exported as shown: the component lines, then the kit lines.
    QStringList lines = exportedRecords();
    EXPECT_EQ(exportedColumn(lines, QStringLiteral("货品编码")), (QStringList{"A01", "B01", "A01", "B01"})) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exportedColumn(lines, QStringLiteral("总额")), (QStringList{"30", "9", "20", "8"}));
    ASSERT_NO_FATAL_FAILURE(showKits(1));
    lines = exportedRecords();
    EXPECT_EQ(exportedColumn(lines, QStringLiteral("货品编码")), (QStringList{"K01", "K01"})) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exportedColumn(lines, QStringLiteral("总额")), (QStringList{"39", "28"}));
    // The day's report of the kits as shown, closed by the view's own count and sum; the user keeps
    // five columns for it, as the view shows more than a page holds.
    db().exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = 0 WHERE ID IN (SELECT ID FROM 系统信息表 WHERE Type = 'Item' "
                             "AND Demo = 'Normal' AND Value = 'InItem') AND 主题 NOT IN ('入库单号', '货品编码', '数量', '单价', '总额')"));
    const QStringList report = printedDayReport();
    ASSERT_FALSE(report.isEmpty()) << ui.lastMessage().toStdString();
    const QString reportText = report.join(QLatin1Char('\n'));
    for (const QString &figure : {QStringLiteral("K01"), QStringLiteral("39.00"), QStringLiteral("28.00"), QStringLiteral("67.00")})
        EXPECT_TRUE(reportText.contains(figure)) << figure.toStdString() << "\n" << reportText.toStdString();
    for (const QString &figure : {QStringLiteral("A01"), QStringLiteral("30.00"), QStringLiteral("134.00")})
        EXPECT_FALSE(reportText.contains(figure)) << figure.toStdString() << "\n" << reportText.toStdString();
    ASSERT_NO_FATAL_FAILURE(showKits(0));

    // Summarised by category: the components under 五金, the kits under 套装, 67.00 once.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_0")));
    ASSERT_EQ(program->view.SummaryMode, 1);
    EXPECT_EQ(shown({QStringLiteral("类别"), QStringLiteral("数量"), QStringLiteral("总额")}), QStringList{"五金|17|67"});
    ASSERT_NO_FATAL_FAILURE(showKits(1));
    EXPECT_EQ(shown({QStringLiteral("类别"), QStringLiteral("数量"), QStringLiteral("总额")}), QStringList{"套装|5|67"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuNoneSum")));
    ASSERT_EQ(program->view.SummaryMode, 0);

    // The sale by kit names and by components, and its tax and profit: 14.00 cost, 20.00 sold, 6.00
    // gross either way; the tax of B01's 6.00 at 200‰ is 1.00, the kit's own line carries none.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_EQ(shown({QStringLiteral("货品编码"), QStringLiteral("数量"), QStringLiteral("总额")}), QStringList{"K01|1|20"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥20.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(taxAndProfit(), QStringLiteral("￥14.00\n\n￥20.00\n\n￥6.00\n\n￥0.00\n\n￥6.00\n\n"));
    ASSERT_NO_FATAL_FAILURE(showKits(0));
    EXPECT_EQ(shown({QStringLiteral("货品编码"), QStringLiteral("出货价"), QStringLiteral("毛利润"), QStringLiteral("增值税")}),
              (QStringList{"A01|10|0|0", "B01|10|6|1"}));
    EXPECT_EQ(taxAndProfit(), QStringLiteral("￥14.00\n\n￥20.00\n\n￥6.00\n\n￥1.00\n\n￥5.00\n\n"));

    // The sale printed as a document: its component lines, not the kit line, and 20.00 once.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='B01'")));
    const QStringList bill = printedDocument();
    ASSERT_FALSE(bill.isEmpty()) << ui.lastMessage().toStdString();
    const QString text = bill.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("记录数:2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("20.00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("K01"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("40.00"))) << text.toStdString();

    // The document brief counts every line the document wrote, the kit's own line among them, and
    // sums the sale once: the kit's line carries the 20.00 its components carry again.
    const QString brief = documentBrief();
    EXPECT_TRUE(brief.startsWith(QStringLiteral("出库单号:0000001\r\n\r\n记录数量:3\r\n\r\n金额共计:￥20.00")))
        << brief.toStdString();
}

} // namespace
} // namespace kv::test
