// An issue entered under the stock-out scripts a user wrote in the customization window, then printed:
// the scripts are written, saved, opened again and changed; they fill a user field when the entry
// window opens and after each line, and refuse a line whose quantity is more than the stock the
// account set holds; the lines posted are printed as the standard bill from the shipped template and
// as the document list, each value followed from the window that set it to the printed page.
#include "ScenarioFixture.h"

#include "core/ViewSql.h"
#include "core/frmSearch.h"
#include "core/WorkingSettings.h"
#include "options/frmCustomize.h"
#include "options/frmOptions.h"
#include "options/ui/CustomizeWindows.h"
#include "options/ui/OptionsWindows.h"
#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "script/ui/ScriptWidgets.h"
#include "support/PdfText.h"
#include "support/ui/WhenModal.h"
#include "users/clsPrivate.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTabBar>

namespace kv::test {
namespace {

class ScriptedIssueScenario : public ScenarioFixture
{
protected:
    // Stock-out lines carry the user field 要料单号, as the customization window leaves it.
    void prepare(Database &db) override
    {
        db.addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("要料单号"), 20));
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActionEX1"), QStringLiteral("要料单号,,0"), db, ui));
        WorkingSettings settings;
        LoadAccountSettings(db, ui, settings);
        RebuildRegisterQueries(1, db, settings);
    }
    void registerMoreWindows(Workspace &ws) override
    {
        useProgramScripts(ws);
        registerCustomizeWindows(ws);
        registerOptionsWindows(ws);
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }

    // Opens 数据结构定制 from the menu, runs act on its scripts tab and closes it with its button.
    void onScriptsTab(const std::function<void(frmCustomize &)> &act)
    {
        bool seen = false;
        whenModal<frmCustomize>([&](frmCustomize &w) {
            seen = true;
            auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("tbsCustomize"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
            act(w);
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
            if (w.isVisible())
                w.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileCustomize")));
        ASSERT_TRUE(seen);
    }
    static void choose(frmCustomize &w, const char *combo, const QString &text)
    {
        auto *box = w.findChild<QComboBox *>(QLatin1String(combo));
        box->setCurrentIndex(box->findText(text));
        ASSERT_EQ(box->currentText(), text);
    }
    // Types the lines into the script box over what it shows, each line ended with Enter.
    static void typeScript(frmCustomize &w, const QStringList &lines)
    {
        auto *script = w.findChild<QPlainTextEdit *>(QStringLiteral("txtScript"));
        script->setFocus();
        script->selectAll();
        QTest::keyClick(script, Qt::Key_Delete);
        for (int i = 0; i < lines.size(); ++i) {
            typeText(script, lines.at(i));
            if (i + 1 < lines.size())
                QTest::keyClick(script, Qt::Key_Return);
        }
    }
    static QString shown(frmCustomize &w) { return w.findChild<QPlainTextEdit *>(QStringLiteral("txtScript"))->toPlainText(); }

    static void typeBox(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    static void typeLine(frmInOut &w, const QString &code, const QString &quantity, const QString &price,
                         const QString &total)
    {
        w.txtGoodInf[4]->setFocus();
        w.txtGoodInf[4]->selectAll();
        QTest::keyClicks(w.txtGoodInf[4], code);
        QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
        typeBox(w.txtGoodInf[1], quantity);
        typeBox(w.txtGoodInf[2], price);
        if (!total.isEmpty())
            typeBox(w.txtGoodInf[3], total);
    }


    // 系统选项 through the main menu: `act` sets the options on the open window, then 确定 is pressed.
    void changeOptions(const std::function<void(frmOptions &)> &act)
    {
        bool optionsSeen = false;
        whenModal<frmOptions>([&](frmOptions &d) {
            optionsSeen = true;
            act(d);
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(optionsSeen);
    }

    // Shows the overprinting page of the options window.
    static void openOverprintPage(frmOptions &d)
    {
        auto *tabs = d.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(4).center());
    }
};

const QStringList kOnUpdate{
    QStringLiteral("' no more than the stock of all stores"),
    QStringLiteral("DIM;String;C"),
    QStringLiteral("DIM;Long;Q;S"),
    QStringLiteral("GETPARA;货品编码;Text;C"),
    QStringLiteral("GETPARA;数量;Text;Q"),
    QStringLiteral("GetTBLValue;当前库存表;Sum(数量);\"ID IN (SELECT ID FROM 货品信息表 WHERE 货品编码='\"&#C&\"')\";S"),
    QStringLiteral("IF;#Q>#S"),
    QStringLiteral("MSGBOX;\"对不起!库存不足,现有\"&#S&\"个\""),
    QStringLiteral("SET;Cancel;1"),
    QStringLiteral("ENDIF"),
};

TEST_F(ScriptedIssueScenario, ScriptsWrittenInTheEditorGuideTheIssueAndItsPrintedBill)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));

    // 系统选项: the documents run the user scripts from now on.
    ASSERT_NO_FATAL_FAILURE(changeOptions([&](frmOptions &d) {
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optAppliance_2")), Qt::LeftButton);
    }));
    ASSERT_EQ(workspace->settings.OperMode, 2) << ui.lastMessage().toStdString();

    // The scripts are written for 出库记录表 and applied.
    ASSERT_NO_FATAL_FAILURE(onScriptsTab([&](frmCustomize &w) {
        choose(w, "cboActions", QStringLiteral("出库记录表"));
        choose(w, "cboProcedure", QStringLiteral("OnLoad"));
        typeScript(w, {QStringLiteral("SETPARA;要料单号;Text;领料-001")});
        choose(w, "cboProcedure", QStringLiteral("OnUpdate(Cancel)"));
        typeScript(w, kOnUpdate);
        choose(w, "cboProcedure", QStringLiteral("AfterUpdate"));
        typeScript(w, {QStringLiteral("SETPARA;要料单号;Text;领料-002")});
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdExcute")), Qt::LeftButton);
    }));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // Opened again: the bodies are shown as typed; the opening value is changed.
    ASSERT_NO_FATAL_FAILURE(onScriptsTab([&](frmCustomize &w) {
        choose(w, "cboActions", QStringLiteral("出库记录表"));
        choose(w, "cboProcedure", QStringLiteral("OnUpdate(Cancel)"));
        EXPECT_EQ(shown(w), kOnUpdate.join(QLatin1Char('\n')));
        choose(w, "cboProcedure", QStringLiteral("OnLoad"));
        EXPECT_EQ(shown(w), QStringLiteral("SETPARA;要料单号;Text;领料-001"));
        typeScript(w, {QStringLiteral("SETPARA;要料单号;Text;领料-101")});
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdExcute")), Qt::LeftButton);
    }));
    const QString stored = QStringLiteral("OnLoad:=SETPARA;要料单号;Text;领料-101") + QChar(0) + QStringLiteral("OnUpdate(Cancel):=")
                           + kOnUpdate.join(QStringLiteral("\r\n")) + QChar(0)
                           + QStringLiteral("AfterUpdate:=SETPARA;要料单号;Text;领料-002");
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript1"), QString(), db(), ui), stored);
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript0"), QStringLiteral("<none>"), db(), ui), QString());

    // The issue: the window opens with the changed value, a line above the stock is refused, two
    // lines are posted.
    QStringList opened, afterFirst;
    bool refusedKeptOpen = false;
    int rowsAfterRefusal = -1;
    entryAction = [&](frmInOut &w) {
        opened << w.txtGoodInf[5]->text();
        typeLine(w, QStringLiteral("A01"), QStringLiteral("12"), QStringLiteral("12.35"), QStringLiteral("148.2"));
        ui.clear();
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        refusedKeptOpen = w.isVisible();
        rowsAfterRefusal = int(rows(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")).value(0).toInt());
        typeBox(w.txtGoodInf[1], QStringLiteral("3"));
        typeBox(w.txtGoodInf[3], QStringLiteral("37.05"));
        QTest::mouseClick(w.cmdCommand[1], Qt::LeftButton);
        afterFirst << w.txtGoodInf[5]->text() << w.txtGoodInf[1]->text();
        typeLine(w, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("0.5"), QStringLiteral("1"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    EXPECT_EQ(opened, QStringList{"领料-101"});
    EXPECT_TRUE(refusedKeptOpen);
    EXPECT_EQ(rowsAfterRefusal, 0);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("对不起!库存不足,现有10个"));
    EXPECT_EQ(afterFirst, (QStringList{"领料-002", ""}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量, 单价, 总额, 要料单号 FROM 出库记录表 ORDER BY rowid")),
              (QStringList{"1|3|12.35|37.05|领料-101", "1|2|0.5|1|领料-002"}));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("5"));

    // The standard bill of the issue (F2) from the shipped template.
    ASSERT_EQ(program->view.GoodDir, 1);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList bill = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("bill.pdf"));
    ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
    const QString page = bill.first();
    for (const QString &text : {QStringLiteral("单号: 1"), QStringLiteral("日期: ") + today, QStringLiteral("城西工地"),
                                QStringLiteral("张三"), QStringLiteral("37.05"), QStringLiteral("12.35"),
                                QStringLiteral("0.50"), QStringLiteral("1.00"), QStringLiteral("38.05"),
                                QStringLiteral("叁拾捌元零伍分")})
        EXPECT_TRUE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();

    // The document list of the same issue: the user field the scripts set leads its heading.
    const QStringList list = printed(QStringLiteral("mnuSubPrnBill"), QStringLiteral("list.pdf"));
    ASSERT_EQ(list.size(), 1) << ui.lastMessage().toStdString();
    const QString listed = list.first();
    for (const QString &text : {QStringLiteral("要料单号:领料-101"), QStringLiteral("单号:0000001"),
                                QStringLiteral("打印日期:") + today, QStringLiteral("记录数:2"), QStringLiteral("38.05"),
                                QStringLiteral("提货人:张三"), QStringLiteral("提货单位:城西工地")})
        EXPECT_TRUE(listed.contains(text)) << text.toStdString() << "\n" << listed.toStdString();

    // The sales receipt (F6): both copies show every line, the total and the closing words.
    const QStringList receipt = printed(QStringLiteral("mnuSubPrnTiny"), QStringLiteral("receipt.pdf"));
    ASSERT_EQ(receipt.size(), 1) << ui.lastMessage().toStdString();
    const QString slip = receipt.first();
    for (const QString &text : {QStringLiteral("销售凭据"), QStringLiteral("12.35"), QStringLiteral("3.00"),
                                QStringLiteral("37.05"), QStringLiteral("0.50"), QStringLiteral("2.00"),
                                QStringLiteral("1.00"), QStringLiteral("合计:"), QStringLiteral("38.05")})
        EXPECT_EQ(slip.count(text), 2) << text.toStdString() << "\n" << slip.toStdString();
    EXPECT_EQ(slip.count(QStringLiteral("螺栓")), 4);

    // The second line corrected to 4: the window shows the record, then the opening script has its
    // say; the refusal counts the stock before the correction, and the bill shows the new line.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("要料单号='领料-002'")));
    QStringList modifying;
    entryAction = [&](frmInOut &w) {
        modifying << w.txtGoodInf[1]->text() << w.txtGoodInf[5]->text()
                  << (w.cmdCommand[1]->isEnabled() ? QStringLiteral("下一项 on") : QStringLiteral("下一项 off"));
        typeBox(w.txtGoodInf[1], QStringLiteral("6"));
        typeBox(w.txtGoodInf[3], QStringLiteral("3"));
        ui.clear();
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        modifying << ui.lastMessage();
        typeBox(w.txtGoodInf[1], QStringLiteral("4"));
        typeBox(w.txtGoodInf[3], QStringLiteral("2"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
    };
    ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
    EXPECT_EQ(modifying, (QStringList{"2.00", "领料-101", "下一项 off", "对不起!库存不足,现有5个"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量, 单价, 总额, 要料单号 FROM 出库记录表 ORDER BY 数量")),
              (QStringList{"1|3|12.35|37.05|领料-101", "1|4|0.5|2|领料-101"}));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("3"));
    const QStringList again = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("again.pdf"));
    ASSERT_EQ(again.size(), 1) << ui.lastMessage().toStdString();
    for (const QString &text : {QStringLiteral("4.00"), QStringLiteral("2.00"), QStringLiteral("7.00"),
                                QStringLiteral("39.05"), QStringLiteral("叁拾玖元零伍分")})
        EXPECT_TRUE(again.first().contains(text)) << text.toStdString() << "\n" << again.first().toStdString();
}

// Document numbers with letters: a delivery numbered with an apostrophe in it is entered, and its
// bill and document list select it by the whole number.
TEST_F(ScriptedIssueScenario, ALetteredNumberWithAnApostropheSelectsItsOwnBill)
{
    ASSERT_NO_FATAL_FAILURE(changeOptions([&](frmOptions &d) {
        openOverprintPage(d);
        auto *box = d.findChild<QCheckBox *>(QStringLiteral("chkTNStyle"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ui.answer(MsgAnswer::Yes);
    }));
    ASSERT_TRUE(workspace->settings.AlphaNo) << ui.lastMessage().toStdString();

    // Two deliveries: RK'07, and RK, whose number is the first's up to the apostrophe.
    for (const auto &[number, quantity] : {std::pair{"RK'07", "4"}, std::pair{"RK", "1"}}) {
        entryAction = [&, number = QString::fromUtf8(number), quantity = QString::fromUtf8(quantity)](frmInOut &w) {
            w.txtGoodInf[0]->setFocus();
            w.txtGoodInf[0]->selectAll();
            QTest::keyClicks(w.txtGoodInf[0], number);
            QTest::keyClick(w.txtGoodInf[0], Qt::Key_Tab);
            typeLine(w, QStringLiteral("A01"), quantity, QStringLiteral("2.5"), QString());
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        };
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    }
    ASSERT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量, 总额 FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"RK'07|4|10", "RK|1|2.5"}))
        << ui.lastMessage().toStdString();

    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号='RK''07'")));
    const QStringList bill = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("bill.pdf"));
    ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
    for (const QString &text : {QStringLiteral("单号: RK'07"), QStringLiteral("华东五金"), QStringLiteral("10.00"),
                                QStringLiteral("壹拾元整")})
        EXPECT_TRUE(bill.first().contains(text)) << text.toStdString() << "\n" << bill.first().toStdString();
    EXPECT_EQ(bill.first().count(QStringLiteral("A01")), 1) << bill.first().toStdString();

    const QStringList list = printed(QStringLiteral("mnuSubPrnBill"), QStringLiteral("list.pdf"));
    ASSERT_EQ(list.size(), 1) << ui.lastMessage().toStdString();
    for (const QString &text : {QStringLiteral("单号:RK'07"), QStringLiteral("记录数:1"), QStringLiteral("总额共计:￥10.00")})
        EXPECT_TRUE(list.first().contains(text)) << text.toStdString() << "\n" << list.first().toStdString();
}

// Document numbers converted midway: a stock-in posted under numbers, the numbers turned into their
// lettered form in the options window, then back into numbers; the bill of the document is printed
// after each change, selected by its number as the account set then stores it.
// The views follow the options window's conversion, as in the program.
class ScriptedIssueReloadScenario : public ScriptedIssueScenario
{
protected:
    bool viewsFollowWindows() const override { return true; }
};

TEST_F(ScriptedIssueReloadScenario, BillsFollowTheirNumbersThroughBothConversions)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("2")));
    ASSERT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量, 总额 FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"1|3|15", "2|2|4"}));
    const struct
    {
        bool lettered;
        const char *stored, *find, *printedNumber;
    } steps[] = {{true, "0000001", "入库单号='0000001'", "单号: 0000001"}, {false, "1", "入库单号=1", "单号: 1"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.stored);
        ASSERT_NO_FATAL_FAILURE(changeOptions([&](frmOptions &d) {
            openOverprintPage(d);
            auto *box = d.findChild<QCheckBox *>(QStringLiteral("chkTNStyle"));
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            ui.answer(MsgAnswer::Yes);   // the numbers are converted
        }));
        ASSERT_EQ(workspace->settings.AlphaNo, step.lettered) << ui.lastMessage().toStdString();
        ASSERT_EQ(rows(QStringLiteral("SELECT 入库单号 FROM 入库记录表 ORDER BY rowid")).value(0), QString::fromLatin1(step.stored));
        ASSERT_TRUE(records()->findFirst(QString::fromUtf8(step.find)));
        ui.clear();
        const QStringList bill = printed(QStringLiteral("mnuSubPrnBills"),
                                         QStringLiteral("bill-%1.pdf").arg(QString::fromLatin1(step.stored)));
        ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        for (const QString &text : {QString::fromUtf8(step.printedNumber), QStringLiteral("螺栓"), QStringLiteral("15.00"),
                                    QStringLiteral("壹拾伍元整")})
            EXPECT_TRUE(bill.first().contains(text)) << text.toStdString() << "\n" << bill.first().toStdString();
        EXPECT_FALSE(bill.first().contains(QStringLiteral("螺母"))) << bill.first().toStdString();
    }
}

// Lettered numbers with the characters that the bill's own language gives a meaning, each beside a
// delivery numbered RK: the bill of each prints its own line, 4 A01 for 10.00, under its number,
// and not the other delivery's. The bill of RK;07 printed the bill of RK.
TEST_F(ScriptedIssueScenario, ALetteredNumberWithTheBillLanguagesCharactersSelectsItsOwnBill)
{
    ASSERT_NO_FATAL_FAILURE(changeOptions([&](frmOptions &d) {
        openOverprintPage(d);
        auto *box = d.findChild<QCheckBox *>(QStringLiteral("chkTNStyle"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ui.answer(MsgAnswer::Yes);
    }));
    ASSERT_TRUE(workspace->settings.AlphaNo) << ui.lastMessage().toStdString();
    // the number typed and as its bill prints it (a ";" in a printed text is the full-width one)
    const struct
    {
        const char *number, *printed;
    } numbers[] = {{"RK;07", "RK；07"}, {"RK\"07", "RK\"07"}, {"RK&07", "RK&07"}, {"RK#07", "RK#07"},
                   {"RK*07", "RK*07"}, {"RK[07]", "RK[07]"}};
    QList<std::tuple<QString, QString, QString>> documents{{QStringLiteral("RK"), QStringLiteral("B01"), QStringLiteral("1")}};
    for (const auto &n : numbers)
        documents.append({QString::fromUtf8(n.number), QStringLiteral("A01"), QStringLiteral("4")});
    QStringList stored;
    for (const auto &[number, code, quantity] : documents) {
        entryAction = [&](frmInOut &w) {
            w.txtGoodInf[0]->setFocus();
            w.txtGoodInf[0]->selectAll();
            QTest::keyClicks(w.txtGoodInf[0], number);
            QTest::keyClick(w.txtGoodInf[0], Qt::Key_Tab);
            typeLine(w, code, quantity, QStringLiteral("2.5"), QString());
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        };
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
        stored << number + (code == QStringLiteral("B01") ? QStringLiteral("|1|2.5") : QStringLiteral("|4|10"));
    }
    entryAction = {};
    ASSERT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量, 总额 FROM 入库记录表 ORDER BY rowid")), stored)
        << ui.lastMessage().toStdString();

    int printedBills = 0;
    for (const auto &n : numbers) {
        const QString number = QString::fromUtf8(n.number);
        SCOPED_TRACE(number.toStdString());
        QString criterion = number;
        criterion.replace(u'\'', QStringLiteral("''"));
        ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号='%1'").arg(criterion)));
        ASSERT_EQ(records()->value(QStringLiteral("入库单号")).toString(), number);
        ui.clear();
        const QStringList bill = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("bill%1.pdf").arg(++printedBills));
        ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        const QString page = bill.first();
        for (const QString &text : {QStringLiteral("单号: ") + QString::fromUtf8(n.printed), QStringLiteral("10.00"),
                                    QStringLiteral("壹拾元整")})
            EXPECT_TRUE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();
        EXPECT_EQ(page.count(QStringLiteral("A01")), 1) << page.toStdString();
        for (const QString &text : {QStringLiteral("B01"), QStringLiteral("贰元伍角")})
            EXPECT_FALSE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();
    }
}

// Names written with brackets, as 螺栓[M8] or a supplier's branch 华东五金[上海]: the standard bill
// prints them as they are. A bracket inside a printed value was read as a reference to a field of
// that name, so the bill failed with the field not found and printed nothing.
TEST_F(ScriptedIssueScenario, NamesWithBracketsPrintOnTheBillAsTheyAre)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 名称='螺栓[M8]', 型号='[镀锌]' WHERE 货品编码='A01'"));
    db().exec(QStringLiteral("UPDATE 客户信息表 SET 客户名称='华东五金[上海]' WHERE 客户名称='华东五金'"));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量, 总额 FROM 入库记录表")), QStringList{"1|10|50"});
    ASSERT_EQ(program->view.GoodDir, 0);

    ui.clear();
    const QStringList bill = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("bill.pdf"));
    ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    for (const QString &text : {QStringLiteral("螺栓[M8]"), QStringLiteral("[镀锌]"), QStringLiteral("华东五金[上海]"),
                                QStringLiteral("50.00"), QStringLiteral("伍拾元整")})
        EXPECT_TRUE(bill.first().contains(text)) << text.toStdString() << "\n" << bill.first().toStdString();
}

// 系统选项 on the overprinting page: no frame on the bill, and quantities with three decimals. The
// standard bill follows the quantity style; the receipt keeps two decimals.
TEST_F(ScriptedIssueScenario, TheOverprintingOptionsReachTheBillButNotTheReceipt)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QString()));
    ASSERT_EQ(program->view.GoodDir, 1);

    ASSERT_NO_FATAL_FAILURE(changeOptions([&](frmOptions &d) {
        openOverprintPage(d);
        auto *box = d.findChild<QCheckBox *>(QStringLiteral("chkSchedule"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        auto *decimals = d.findChild<QComboBox *>(QStringLiteral("cboDecimals"));
        decimals->setFocus();
        decimals->setCurrentIndex(3);
    }));
    ASSERT_TRUE(workspace->settings.NoneSchedule) << ui.lastMessage().toStdString();
    ASSERT_EQ(workspace->settings.QuantityFormat, QStringLiteral("0.000"));

    const QStringList bill = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("bill.pdf"));
    ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
    const QString page = bill.first();
    EXPECT_FALSE(page.contains(QStringLiteral("货品编码"))) << page.toStdString();
    EXPECT_EQ(page.count(QStringLiteral("4.000")), 2) << page.toStdString();   // the line and the total
    for (const QString &text : {QStringLiteral("5.00"), QStringLiteral("20.00"), QStringLiteral("贰拾元整")})
        EXPECT_TRUE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();

    const QStringList receipt = printed(QStringLiteral("mnuSubPrnTiny"), QStringLiteral("receipt.pdf"));
    ASSERT_EQ(receipt.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(receipt.first().count(QStringLiteral("4.00 ")), 2) << receipt.first().toStdString();
    EXPECT_FALSE(receipt.first().contains(QStringLiteral("4.000"))) << receipt.first().toStdString();
    EXPECT_EQ(receipt.first().count(QStringLiteral("合计:￥20.00")), 2) << receipt.first().toStdString();
}

// 系统选项 → 数量样式 "0.000": the quantities of both grids and of the month and stock reports show three
// decimals, the amounts keep two. The month report prints with the columns a new account set comes
// with.
TEST_F(ScriptedIssueScenario, TheQuantityStyleReachesBothGridsAndThePrintedReports)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2.5"), QStringLiteral("4")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("1.25"), QString()));
    ASSERT_NO_FATAL_FAILURE(changeOptions([&](frmOptions &d) {
        openOverprintPage(d);
        auto *decimals = d.findChild<QComboBox *>(QStringLiteral("cboDecimals"));
        decimals->setFocus();
        decimals->setCurrentIndex(3);
    }));
    ASSERT_EQ(workspace->settings.QuantityFormat, QStringLiteral("0.000"));

    const auto cell = [](DataGrid *grid, const QString &field) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == field)
                return grid->model()->index(0, c).data().toString();
        return QStringLiteral("no column %1").arg(field);
    };
    // The views take the new style when they build their columns again.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_1")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    ASSERT_EQ(program->view.GoodDir, 1);
    EXPECT_EQ(cell(window()->DBGrid(0), QStringLiteral("数量")), QStringLiteral("1.250"));
    EXPECT_EQ(cell(window()->DBGrid(0), QStringLiteral("单价")), QStringLiteral("4.00"));
    EXPECT_EQ(cell(window()->DBGrid(1), QStringLiteral("数量")), QStringLiteral("1.250"));

    ui.answer(MsgAnswer::Yes);   // 您确实要打印报表吗?
    const QStringList stock = printed(QStringLiteral("mnuPrintStore"), QStringLiteral("stock.pdf"));
    ASSERT_FALSE(stock.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_TRUE(stock.join(QLatin1Char('\f')).contains(QStringLiteral("1.250"))) << stock.join(QLatin1Char('\f')).toStdString();

    ASSERT_NO_FATAL_FAILURE(showThisMonth());
    const QStringList month = printed(QStringLiteral("mnuSubPrint_1"), QStringLiteral("month.pdf"));
    ASSERT_FALSE(month.isEmpty()) << ui.lastMessage().toStdString();
    const QString page = month.join(QLatin1Char('\f'));
    EXPECT_TRUE(page.contains(QStringLiteral("1.250"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("4.00"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("4.000"))) << page.toStdString();
}

// Materials issued at their cost from two deliveries (first in, first out): 2 at 10 and 5 at 12,
// then 3 issued, costing 2 x 10 + 1 x 12 = 32, a unit price of 10.6667. Every print shows the
// price to the cent as 10.67 and the amount as 32.00.
TEST_F(ScriptedIssueScenario, AnIssueAtLayerCostPrintsItsPriceAndAmountToTheCent)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("10")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("5"), QStringLiteral("12")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("3"), QString()));
    ASSERT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价 FROM 出库记录表")), QStringList{"3|10.6667|32|32"});

    const QStringList bill = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("bill.pdf"));
    ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
    for (const QString &text : {QStringLiteral("3.00"), QStringLiteral("10.67"), QStringLiteral("32.00"),
                                QStringLiteral("叁拾贰元整")})
        EXPECT_TRUE(bill.first().contains(text)) << text.toStdString() << "\n" << bill.first().toStdString();

    const QStringList receipt = printed(QStringLiteral("mnuSubPrnTiny"), QStringLiteral("receipt.pdf"));
    ASSERT_EQ(receipt.size(), 1) << ui.lastMessage().toStdString();
    // Each of the two copies: the price, the amount and the total.
    EXPECT_EQ(receipt.first().count(QStringLiteral("￥10.67")), 2) << receipt.first().toStdString();
    EXPECT_EQ(receipt.first().count(QStringLiteral("￥32.00")), 4) << receipt.first().toStdString();
    EXPECT_EQ(receipt.first().count(QStringLiteral("合计:￥32.00")), 2) << receipt.first().toStdString();
}

} // namespace
} // namespace kv::test
