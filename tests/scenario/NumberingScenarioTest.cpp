// Document numbers followed through the running program: proposed by the entry window, typed over,
// posted and shown in the record view, converted between the number and the text style in 系统选项,
// printed on the document, cancelled and modified, and carried by the purge, the split and the merge.
#include "ScenarioFixture.h"
#include "options/OptionsChoices.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "maintenance/frmDevider.h"
#include "maintenance/frmErrors.h"
#include "maintenance/ui/MergeWindows.h"
#include "maintenance/ui/SplitWindows.h"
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
#include <QTreeWidget>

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
        registerSplitWindows(ws);
        registerMergeWindows(ws);
    }
    // 文件 → 合并帐套 with the other set chosen in its file dialog; the error list the merge shows when
    // its refusals are asked for is read into mergeErrors and closed.
    void mergeSet(const QString &path, bool refused = false)
    {
        answerFileDialog(path);
        if (refused)
            whenModal<frmErrors>([this](frmErrors &w) {
            QTreeWidget &list = *w.findChild<QTreeWidget *>();
            for (int i = 0; i < list.topLevelItemCount(); ++i)
                mergeErrors << list.topLevelItem(i)->text(1) + QLatin1Char('|') + list.topLevelItem(i)->text(2);
            w.close();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileCombine")));
    }
    // Another account set with the goods and partners of this one and stock-in documents of its own,
    // each line (number, goods code, quantity, price) posted today.
    QString otherSet(const QString &name, const QList<std::tuple<QVariant, QString, int, int>> &lines, bool letters)
    {
        const QString path = folder.filePath(name);
        std::unique_ptr<Database> other = CreateAccountSet(path, AccountSetPassword());
        fill(*other);
        if (letters) {
            SetSysValue(QStringLiteral("AlphaNo"), QStringLiteral("True"), *other, ui);
            QList<FieldDef> fields = other->fields(QStringLiteral("入库记录表"));
            QStringList sources;
            for (FieldDef &f : fields) {
                if (f.name == QStringLiteral("入库单号")) {
                    f.type = FieldType::Text;
                    f.size = 12;
                    f.allowZeroLength = true;
                }
                sources << QLatin1Char('"') + f.name + QLatin1Char('"');
            }
            other->restructureTable(QStringLiteral("入库记录表"), fields, sources);
        }
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (const auto &[number, code, quantity, price] : lines) {
            other->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                       "SELECT ID, ?, ?, ?, ?, ?, '一号库', 1, 1, 0 FROM 货品信息表 WHERE 货品编码=?"),
                        {number, quantity, price, quantity * price, now, code});
            other->exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) "
                                       "SELECT ID, ?, ?, ?, ? FROM 货品信息表 WHERE 货品编码=?"),
                        {quantity, price, quantity * price, now, code});
            if (other->execAffected(QStringLiteral("UPDATE 当前库存表 SET 数量=数量+? WHERE ID=(SELECT ID FROM 货品信息表 "
                                                   "WHERE 货品编码=?)"),
                                    {quantity, code})
                == 0)
                other->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '一号库', ? FROM 货品信息表 "
                                           "WHERE 货品编码=?"),
                            {quantity, code});
        }
        return path;
    }

    // 系统选项 → 杂项 → 单据编号允许字母 set as wanted, the conversion agreed to, saved with 确定.
    void setStyle(bool letters)
    {
        bool shown = false;
        answerNumberStyle(ui, letters, shown);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    }
    // 系统选项 → 输入控制 → 数字自动格式化 (box 4) or 自动转换为大写 (box 1) set as wanted and saved
    // with 确定.
    void setAutoFormat(bool on, int box = 4)
    {
        bool shown = false;
        answerOptionsCheck(1, QStringLiteral("chkIME_%1").arg(box), on, shown);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    }
    // 修改当前登记 of the record view's current line: the number the window shows is read, the number
    // (when given) and the quantity typed over, and the line posted with 确定.
    QString modify(const QString &number, const QString &quantity)
    {
        QString shown;
        correctCurrentLine({{0, number}, {1, quantity}}, [&shown](frmInOut &w) { shown = w.txtGoodInf[0]->text(); });
        return shown;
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
    QStringList mergeErrors;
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

    // RK-0099 cancelled: the last number stays RK-0100, so the proposal is a number no document has.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号='RK-0099'")));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(lastCode(0), QStringLiteral("RK-0100"));
    EXPECT_EQ(proposal(0), QStringLiteral("RK-0101"));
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

// A set split by goods code: the copy keeps the lines of the goods chosen under their numbers and
// the last number of the set, so its next document follows the set's own.
TEST_F(NumberingScenario, ASplitCopyKeepsTheNumbersAndProposesTheNextOne)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2")));
    ASSERT_EQ(lastCode(0), QStringLiteral("0000002"));

    const QString branch = folder.filePath(QStringLiteral("branch.KVD"));
    whenModal<frmDevider>([&](frmDevider &w) {
        QTest::mouseClick(w.tbsOption, Qt::LeftButton, {}, w.tbsOption->tabRect(1).center());
        ui.answerInput(QStringLiteral("A01"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        answerFileDialog(branch);
        QTest::mouseClick(w.cmdExcute, Qt::LeftButton);
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileSplit")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));

    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"A01"});
    EXPECT_EQ(column(records(), QStringLiteral("入库单号")), QStringList{"1"});
    const QString bill = printedDocument();
    EXPECT_TRUE(bill.contains(QStringLiteral("单号:0000001"))) << bill.toStdString();
    EXPECT_TRUE(bill.contains(QStringLiteral("记录数:1"))) << bill.toStdString();
    EXPECT_EQ(proposal(0), QStringLiteral("0000003"));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("5")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量 FROM 入库记录表 ORDER BY rowid")), (QStringList{"1|10", "3|2"}));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("12"));
}

// Another set whose documents carry the same numbers merged in: each number then holds the lines of
// both sets, in the view and on the printed document, and this set's next number stays its own.
TEST_F(NumberingScenario, AMergedSetWithTheSameNumbersJoinsTheirDocuments)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2")));
    const QString other = otherSet(QStringLiteral("other.KVD"),
                                   {{1, QStringLiteral("B01"), 3, 2}, {2, QStringLiteral("A01"), 4, 6}, {9, QStringLiteral("A01"), 1, 6}},
                                   false);
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(mergeSet(other));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT r.入库单号, g.货品编码, r.数量 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID=r.ID "
                                  "ORDER BY r.入库单号, g.货品编码")),
              (QStringList{"1|A01|10", "1|B01|3", "2|A01|4", "2|B01|8", "9|A01|1"}));
    EXPECT_EQ(records()->recordCount(), 5);
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("15"));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=1")));
    const QString bill = printedDocument();
    EXPECT_TRUE(bill.contains(QStringLiteral("单号:0000001"))) << bill.toStdString();
    EXPECT_TRUE(bill.contains(QStringLiteral("记录数:2"))) << bill.toStdString();
    EXPECT_TRUE(bill.contains(QStringLiteral("总额共计:") + FormatValue(56, QStringLiteral("Currency")))) << bill.toStdString();
    EXPECT_EQ(lastCode(0), QStringLiteral("0000002"));
    EXPECT_EQ(proposal(0), QStringLiteral("0000003"));

    // Numbers with letters do not go into this set's whole numbers: nothing of that set is merged.
    const QString lettered = otherSet(QStringLiteral("lettered.KVD"), {{QStringLiteral("RK-1"), QStringLiteral("B01"), 1, 2}}, true);
    const QStringList before = rows(QStringLiteral("SELECT 入库单号, ID, 数量 FROM 入库记录表 ORDER BY rowid"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 对不起!数据导入失败!数据处理过程发生错误.您是否想查看错误列表?
    ASSERT_NO_FATAL_FAILURE(mergeSet(lettered, true));
    EXPECT_EQ(mergeErrors, QStringList{QStringLiteral("字段[入库单号]的值[RK-1]不是有效的数值.|[RK-1]")});
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("合并数据表时发生错误或被用户中断.合并失败!\r\n[入库登记表]\r\n\r\n错误:[1000]"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, ID, 数量 FROM 入库记录表 ORDER BY rowid")), before);
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("11"));
}

// A line moved to another number through 修改当前登记, numbers typed and proposed without the
// automatic format, and the set emptied: the next number follows each step.
TEST_F(NumberingScenario, ModifiedUnformattedAndEmptiedNumbersLeadTheNextProposal)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2")));

    // The first delivery belongs to document 5 and was 6 pieces.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    EXPECT_EQ(modify(QStringLiteral("5"), QStringLiteral("6")), QStringLiteral("0000001"));
    EXPECT_EQ(rows(QStringLiteral("SELECT r.入库单号, g.货品编码, r.数量 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID=r.ID "
                                  "ORDER BY r.入库单号")),
              (QStringList{"2|B01|8", "5|A01|6"}));
    EXPECT_EQ(records()->value(QStringLiteral("入库单号")).toInt(), 5);
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("6"));
    EXPECT_EQ(lastCode(0), QStringLiteral("0000005"));
    EXPECT_EQ(proposal(0), QStringLiteral("0000006"));

    // Without the automatic format the number is proposed and kept as the plain number.
    ASSERT_NO_FATAL_FAILURE(setAutoFormat(false, 4));
    ASSERT_FALSE(workspace->settings.AutoFormat);
    EXPECT_EQ(proposal(0), QStringLiteral("6"));
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("2"), {}, {},
                                          QStringLiteral("0012")}}));
    EXPECT_EQ(lastCode(0), QStringLiteral("0012"));
    EXPECT_EQ(records()->value(QStringLiteral("入库单号")).toInt(), 12);
    EXPECT_EQ(proposal(0), QStringLiteral("13"));
    ASSERT_NO_FATAL_FAILURE(setAutoFormat(true, 4));
    EXPECT_EQ(proposal(0), QStringLiteral("0000013"));

    // 彻底清空数据库: every counter starts again.
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuClear_1")));
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_EQ(lastCode(0), QStringLiteral("0"));
    EXPECT_EQ(proposal(0), QStringLiteral("0000001"));
}

// A line of an older document corrected through 修改当前登记 under its own number (the quantity
// only), and then another one cancelled through 撤消当前登记: the next proposal still follows the
// newest document each time, and the next stock-in starts a document of its own rather than joining
// an older one.
TEST_F(NumberingScenario, ACorrectionOrCancelOfAnOlderDocumentLeavesTheNextProposal)
{
    for (const char *quantity : {"1", "2", "3"})
        ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QString::fromUtf8(quantity), QStringLiteral("5")));
    ASSERT_EQ(lastCode(0), QStringLiteral("0000003"));

    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=1")));
    correctCurrentLine({{1, QStringLiteral("4")}});
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量 FROM 入库记录表 ORDER BY 入库单号")),
              (QStringList{"1|4", "2|2", "3|3"}));
    EXPECT_EQ(lastCode(0), QStringLiteral("0000003"));
    EXPECT_EQ(proposal(0), QStringLiteral("0000004"));

    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("9"), QStringLiteral("5")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量 FROM 入库记录表 ORDER BY 入库单号, 数量")),
              (QStringList{"1|4", "2|2", "3|3", "4|9"}));

    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=2")));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量 FROM 入库记录表 ORDER BY 入库单号")),
              (QStringList{"1|4", "3|3", "4|9"}));
    EXPECT_EQ(lastCode(0), QStringLiteral("0000004"));
    EXPECT_EQ(proposal(0), QStringLiteral("0000005"));

    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("7"), QStringLiteral("5")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量 FROM 入库记录表 ORDER BY 入库单号, 数量")),
              (QStringList{"1|4", "3|3", "4|9", "5|7"}));
}

// The set backed up under whole numbers, changed to numbers with letters and worked on, then
// restored: the style, the numbers and the next number are the backup's again, and a number with
// letters is refused as the whole-number style refuses it.
TEST_F(NumberingScenario, ARestoreBringsBackTheNumberStyleOfTheBackup)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuBackup_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));

    ASSERT_NO_FATAL_FAILURE(setStyle(true));
    ASSERT_TRUE(workspace->settings.AlphaNo);
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("2"), {}, {},
                                          QStringLiteral("RK-7")}}));
    ASSERT_EQ(proposal(0), QStringLiteral("RK-8"));

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRestore_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    EXPECT_FALSE(workspace->settings.AlphaNo);
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, typeof(入库单号) FROM 入库记录表")), QStringList{"1|integer"});
    EXPECT_EQ(column(records(), QStringLiteral("入库单号")), QStringList{"1"});
    EXPECT_EQ(proposal(0), QStringLiteral("0000002"));

    expectRefusal = true;
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("2"), {}, {},
                                          QStringLiteral("RK-9")}}));
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号 FROM 入库记录表")), QStringList{"1"});
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QString());
}

// Numbers with letters that carry a date: the next one counts on the digits at the end whatever
// they mean, a number longer than the number field holds is refused whole, and one whose digits
// would pass the largest whole number leaves the number box empty.
TEST_F(NumberingScenario, NumbersCarryingADateCountOnTheirLastDigits)
{
    ASSERT_NO_FATAL_FAILURE(setStyle(true));
    ASSERT_TRUE(workspace->settings.AlphaNo);
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("5"), {}, {},
                                          QStringLiteral("RK241231-99")}}));
    EXPECT_EQ(proposal(0), QStringLiteral("RK241231-100"));
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("5"), {}, {},
                                          QStringLiteral("20241231")}}));
    EXPECT_EQ(proposal(0), QStringLiteral("20241232"));

    expectRefusal = true;
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("5"), {}, {},
                                          QStringLiteral("RK20241231-01")}}));
    EXPECT_EQ(refusals, QStringList{QStringLiteral("对不起!您输入的某个信息字数太多,或者数字格式不合法!")});
    EXPECT_EQ(lastCode(0), QStringLiteral("20241231"));
    expectRefusal = false;

    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("5"), {}, {},
                                          QStringLiteral("R2147483647")}}));
    EXPECT_EQ(proposal(0), QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号 FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"RK241231-99", "20241231", "R2147483647"}));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("3"));
}

// Without 自动转换为大写 a later line typed under the number in small letters joins the document
// of the capital one: the entry window locks its handler, the printed document holds both lines,
// and the change back to whole numbers gives both the one number.
TEST_F(NumberingScenario, ANumberTypedInSmallLettersIsTheSameDocument)
{
    ASSERT_NO_FATAL_FAILURE(setStyle(true));
    ASSERT_NO_FATAL_FAILURE(setAutoFormat(false, 1));
    ASSERT_FALSE(workspace->settings.AutoCapital);
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}, {},
                                          QStringLiteral("RK-1")}}));

    bool handlerLocked = false;
    QString handler;
    entryAction = [&](frmInOut &w) {
        w.txtGoodInf[0]->setFocus();
        w.txtGoodInf[0]->selectAll();
        QTest::keyClicks(w.txtGoodInf[0], QStringLiteral("rk-1"));
        QTest::keyClick(w.txtGoodInf[0], Qt::Key_Tab);
        handlerLocked = !w.cmbGoodInf[5]->isEnabled();
        handler = w.cmbGoodInf[5]->currentText();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    entryAction = nullptr;
    EXPECT_TRUE(handlerLocked);
    EXPECT_EQ(handler, QStringLiteral("张三"));
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}, {},
                                          QStringLiteral("rk-1")}}));
    EXPECT_EQ(lastCode(0), QStringLiteral("RK-1"));
    const QString bill = printedDocument();
    EXPECT_TRUE(bill.contains(QStringLiteral("记录数:2"))) << bill.toStdString();

    ui.clear();
    ASSERT_NO_FATAL_FAILURE(setStyle(false));
    EXPECT_FALSE(workspace->settings.AlphaNo) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT r.入库单号, g.货品编码 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID=r.ID ORDER BY r.rowid")),
              (QStringList{"1|A01", "1|B01"}));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=1")));
    const QString again = printedDocument();
    EXPECT_TRUE(again.contains(QStringLiteral("单号:0000001"))) << again.toStdString();
    EXPECT_TRUE(again.contains(QStringLiteral("记录数:2"))) << again.toStdString();
}

// Without the automatic format a number is typed with a thousands separator: the rows hold document
// 1234, and so does the last number, so the next window proposes 1235. Read by its start the last
// number was document 1, and the next window proposed 2, a number already in use.
TEST_F(NumberingScenario, ANumberTypedWithSeparatorsIsFollowedByTheNextNumber)
{
    ASSERT_NO_FATAL_FAILURE(setAutoFormat(false, 4));
    ASSERT_FALSE(workspace->settings.AutoFormat);
    for (const char *code : {"A01", "B01"})
        ASSERT_NO_FATAL_FAILURE(post(0, {Line{QString::fromLatin1(code), QStringLiteral("1"), QStringLiteral("2"), {}, {},
                                              QStringLiteral("1,234")}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT 入库单号 FROM 入库记录表")), QStringList{QStringLiteral("1234")});
    EXPECT_EQ(lastCode(0), QStringLiteral("1234"));
    EXPECT_EQ(records()->value(QStringLiteral("入库单号")).toInt(), 1234);
    EXPECT_EQ(proposal(0), QStringLiteral("1235"));
}

} // namespace
} // namespace kv::test
