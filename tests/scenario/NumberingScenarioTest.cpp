// Document numbers followed through the running program: proposed by the entry window, typed over,
// posted and shown in the record view, converted between the number and the text style in 系统选项,
// printed on the document, cancelled and modified, and carried by the purge, the split and the merge.
#include "ScenarioFixture.h"

#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "platform/Format.h"
#include "platform/print/PrinterState.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>

namespace kv::test {
namespace {

class NumberingScenario : public ScenarioFixture
{
protected:
    bool viewsFollowWindows() const override { return true; }
    void registerMoreWindows(Workspace &ws) override
    {
        registerOptionsWindows(ws);
        registerReportsWindows(ws);
    }

    // 系统选项 → 杂项 → 单据编号允许字母 set as wanted, the conversion agreed to, saved with 确定.
    void setStyle(bool letters)
    {
        bool shown = false;
        whenModal<frmOptions>([this, letters, &shown](frmOptions &d) {
            shown = true;
            auto *tabs = d.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(4).center());
            auto *box = d.findChild<QCheckBox *>(QStringLiteral("chkTNStyle"));
            if (box->isChecked() != letters)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            ui.answer(MsgAnswer::Yes);
            QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            if (d.isVisible())
                d.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    }
    // The number the entry window of the kind proposes, read as it opens; the window is closed.
    QString proposal(int kind)
    {
        QString shown;
        entryAction = [&shown](frmInOut &w) { shown = w.txtGoodInf[0]->text(); };
        clickEntry(QStringLiteral("mnuSubOperate_%1").arg(kind));
        entryAction = nullptr;
        return shown;
    }
    QString lastCode(int kind)
    {
        return GetSysValue(QStringLiteral("LastCode") + QString::number(kind), QString(), db(), ui);
    }
    // 打印入库清单 of the document of the record view's current line, printed into a PDF and read.
    QString printedDocument()
    {
        const QString pdf = folder.filePath(QStringLiteral("bill%1.pdf").arg(++printed));
        PrinterState &printers = workspace->services().get<CurrentPrinter>()();
        printers.selectPrinter(pdfPrinterName());
        printers.current.outputFile = pdf;
        if (!clickEntry(QStringLiteral("mnuSubPrnBill")) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    int printed = 0;
};

// Two deliveries under the number style, the style changed to letters, a document typed with
// letters, one proposed after it, printed, a line of it cancelled, and the style changed back.
TEST_F(NumberingScenario, NumbersCarryAcrossBothStyleConversions)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2")));
    EXPECT_EQ(documentNumbers, (QStringList{"0000001", "0000002"}));
    EXPECT_EQ(lastCode(0), QStringLiteral("0000002"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号 FROM 入库记录表 ORDER BY rowid")), (QStringList{"1", "2"}));

    ui.clear();
    ASSERT_NO_FATAL_FAILURE(setStyle(true));
    ASSERT_TRUE(workspace->settings.AlphaNo) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, typeof(入库单号) FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"0000001|text", "0000002|text"}));
    EXPECT_EQ(column(records(), QStringLiteral("入库单号")), (QStringList{"0000001", "0000002"}));
    // The last number kept its text: its trailing digits count on.
    EXPECT_EQ(proposal(0), QStringLiteral("0000003"));

    // A number with letters typed over the proposal; the next document is proposed after it.
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("5"), {}, {},
                                          QStringLiteral("RK-0099")}}));
    EXPECT_EQ(lastCode(0), QStringLiteral("RK-0099"));
    EXPECT_EQ(records()->value(QStringLiteral("入库单号")).toString(), QStringLiteral("RK-0099"));
    EXPECT_EQ(proposal(0), QStringLiteral("RK-0100"));
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("5"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("2"), {}}}));
    EXPECT_EQ(documentNumbers.last(), QStringLiteral("RK-0100"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, BID FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"0000001|0", "0000002|0", "RK-0099|0", "RK-0100|0", "RK-0100|0"}));
    EXPECT_EQ(lastCode(0), QStringLiteral("RK-0100"));

    // The printed document is the two lines of RK-0100, its number as typed.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号='RK-0100'")));
    const QString bill = printedDocument();
    EXPECT_TRUE(bill.contains(QStringLiteral("单号:RK-0100"))) << bill.toStdString();
    EXPECT_TRUE(bill.contains(QStringLiteral("记录数:2"))) << bill.toStdString();
    EXPECT_TRUE(bill.contains(QStringLiteral("总额共计:") + FormatValue(9, QStringLiteral("Currency")))) << bill.toStdString();

    // RK-0099 cancelled: its number becomes the last one, so it is proposed again after it.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号='RK-0099'")));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(lastCode(0), QStringLiteral("RK-0099"));
    EXPECT_EQ(proposal(0), QStringLiteral("RK-0100"));
    EXPECT_EQ(column(records(), QStringLiteral("入库单号")), (QStringList{"0000001", "0000002", "RK-0100", "RK-0100"}));

    // Back to numbers: the letters go, the digits stay.
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(setStyle(false));
    ASSERT_FALSE(workspace->settings.AlphaNo) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, typeof(入库单号) FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"1|integer", "2|integer", "100|integer", "100|integer"}));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=100")));
    const QString again = printedDocument();
    EXPECT_TRUE(again.contains(QStringLiteral("单号:0000100"))) << again.toStdString();
    EXPECT_TRUE(again.contains(QStringLiteral("记录数:2"))) << again.toStdString();
}

} // namespace
} // namespace kv::test
