// 数据库定制 and 用户数据表 opened over a fresh account set holding the user table 维修记录 with two
// rows, driven as a user does: field edits applied in one go and applied again after a refusal,
// names with quotes, the scripts typed over several lines, a table dropped with edits pending, and
// the browser's counter, deletion and required columns.
#include "core/SysValues.h"
#include "core/TableRows.h"
#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "options/CustomizeWindowFixture.h"
#include "options/frmCustomize.h"
#include "options/frmUsrTBLs.h"
#include "platform/ui/DataGrid.h"
#include "support/RefusedWrite.h"
#include "support/Rows.h"
#include "support/ui/ComboClicks.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

const QString kRepairs = QStringLiteral("维修记录");

class CustomizeScenario : public CustomizeWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CustomizeWindowFixture::SetUp());
        db().exec(QStringLiteral("INSERT INTO 维修记录(内容, 金额) VALUES('换轮胎', 12.5), ('补漆', 3)"));
        LoadAccountSettings(db(), ui, ws->settings);
        ui.clear();
    }

    void open() { openWindow(); }
    void press(const QString &button)
    {
        auto *b = c<QAbstractButton>(button);
        ASSERT_TRUE(b->isEnabled()) << button.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void chooseType(const QString &caption)
    {
        auto *style = c<QComboBox>(QStringLiteral("cboStyle"));
        ASSERT_TRUE(style->isEnabled());
        clickComboEntry(style, caption);
    }
    // On 维修登记: 金额 renamed 价钱 and retyped as text of width 12, and a date field 送修日期 added.
    void renameRetypeAndAddOnTheRepairs()
    {
        chooseTable(QStringLiteral("维修登记"));
        selectField(QStringLiteral("金额"));
        ui.answerInput(QStringLiteral("价钱"));
        press(QStringLiteral("cmdRename"));
        chooseType(QStringLiteral("文本型"));
        typeWidth(QStringLiteral("12"));
        ui.answerInput(QStringLiteral("送修日期"));
        press(QStringLiteral("cmdAdd"));
        chooseType(QStringLiteral("日期/时间型"));
    }
    void typeWidth(const QString &width)
    {
        auto *box = c<QLineEdit>(QStringLiteral("txtValue"));
        ASSERT_TRUE(box->isEnabled());
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, width);
    }
    void showTab(int index)
    {
        auto *tabs = c<QTabWidget>(QStringLiteral("tbsCustomize"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(tabs->currentIndex(), index);
    }
    void rename(const QString &from, const QString &to)
    {
        selectField(from);
        ui.answerInput(to);
        press(QStringLiteral("cmdRename"));
        ASSERT_EQ(c<QListWidget>(QStringLiteral("lstField"))->currentItem()->text(), to);
    }
    QStringList columnNames(const QString &table)
    {
        QStringList names;
        for (const FieldDef &f : db().fields(table))
            names << f.name;
        return names;
    }
    QStringList values(const QString &table, const QString &field)
    {
        QSqlQuery q = db().exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(quoted(field), quoted(table)));
        return rowTexts(q);
    }
    static QString quoted(QString name)
    {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    int questions() const
    {
        int n = 0;
        for (const auto &m : ui.messages)
            n += m.buttons == MsgButtons::YesNo;
        return n;
    }

};

// Rename and retype one field, add another of a fixed-size type and make a third required, all in
// one Apply on a user table that holds rows.
TEST_F(CustomizeScenario, SeveralEditsOnAUserTableAppliedInOneGo)
{
    ASSERT_NO_FATAL_FAILURE(open());
    renameRetypeAndAddOnTheRepairs();
    EXPECT_EQ(c<QLineEdit>(QStringLiteral("txtValue"))->text(), QStringLiteral("8"));
    selectField(QStringLiteral("内容"));
    QTest::mouseClick(c<QCheckBox>(QStringLiteral("chkOption_0")), Qt::LeftButton);
    selectField(QStringLiteral("价钱"));

    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    EXPECT_EQ(questions(), 1) << ui.lastMessage().toStdString();   // widening asks nothing more
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("您确实要保存对数据库所做的修改吗?"));

    // The retyped field stays in its place, with the old amounts as text.
    EXPECT_EQ(columnNames(kRepairs), (QStringList{"ID", "内容", "价钱", "送修日期"}));
    EXPECT_EQ(values(kRepairs, QStringLiteral("价钱")), (QStringList{"12.5", "3"}));
    EXPECT_EQ(values(kRepairs, QStringLiteral("内容")), (QStringList{"换轮胎", "补漆"}));
    const auto price = db().field(kRepairs, QStringLiteral("价钱"));
    ASSERT_TRUE(price.has_value());
    EXPECT_EQ(price->type, FieldType::Text);
    EXPECT_EQ(price->size, 12);
    const auto date = db().field(kRepairs, QStringLiteral("送修日期"));
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->type, FieldType::Date);
    EXPECT_FALSE(date->required);
    EXPECT_TRUE(db().field(kRepairs, QStringLiteral("内容"))->required);
    // A user table carries no user-field definition.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX%1").arg(k), QStringLiteral("<none>"), db(), ui),
                  QStringLiteral("<none>"));
    // The list shows the table as stored, the same field selected.
    EXPECT_EQ(fields(), (QStringList{"ID", "内容", "价钱", "送修日期"}));
    EXPECT_EQ(c<QListWidget>(QStringLiteral("lstField"))->currentItem()->text(), QStringLiteral("价钱"));
    EXPECT_EQ(c<QComboBox>(QStringLiteral("cboStyle"))->currentText(), QStringLiteral("文本型"));
    EXPECT_EQ(c<QLineEdit>(QStringLiteral("txtValue"))->text(), QStringLiteral("12"));
}

// The same edits refused by the account set where the change writes the descriptions of the fields
// it makes and removes: the user is told, the table keeps its
// fields, rules and values, the window keeps the edits, and Apply pressed again once the writes go
// through gives the table the first Apply would have given.
TEST_F(CustomizeScenario, EditsRefusedHalfwayChangeNothingAndApplyAgain)
{
    const std::pair<const char *, RefusedWrite::Write> refusals[] = {
        {"MSysKV_Fields", RefusedWrite::Write::Insert},
        {"MSysKV_Fields", RefusedWrite::Write::Delete},
    };
    ASSERT_NO_FATAL_FAILURE(open());
    const auto shape = [this] {
        QStringList out;
        for (const FieldDef &f : db().fields(kRepairs))
            out << QStringLiteral("%1:%2:%3:%4").arg(f.name).arg(int(f.type)).arg(f.size).arg(f.required);
        return out;
    };
    const QStringList shapeBefore = shape();
    const QStringList amounts = values(kRepairs, QStringLiteral("金额"));
    renameRetypeAndAddOnTheRepairs();
    selectField(QStringLiteral("内容"));
    QTest::mouseClick(c<QCheckBox>(QStringLiteral("chkOption_0")), Qt::LeftButton);
    for (const auto &[table, write] : refusals) {
        SCOPED_TRACE(std::string(table) + (write == RefusedWrite::Write::Insert ? " insert" : " delete"));
        ui.clear();
        {
            RefusedWrite refusal(db(), QString::fromUtf8(table), write);
            ui.answer(MsgAnswer::Yes);
            press(QStringLiteral("cmdExcute"));
        }
        ASSERT_EQ(ui.messages.size(), 2) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("disk full"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(shape(), shapeBefore);
        EXPECT_EQ(values(kRepairs, QStringLiteral("金额")), amounts);
        EXPECT_EQ(fields(), (QStringList{"ID", "内容", "价钱", "送修日期"}));
    }

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    EXPECT_EQ(questions(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(columnNames(kRepairs), (QStringList{"ID", "内容", "价钱", "送修日期"}));
    EXPECT_EQ(values(kRepairs, QStringLiteral("价钱")), (QStringList{"12.5", "3"}));
    EXPECT_EQ(values(kRepairs, QStringLiteral("内容")), (QStringList{"换轮胎", "补漆"}));
    EXPECT_EQ(db().field(kRepairs, QStringLiteral("价钱"))->type, FieldType::Text);
    EXPECT_EQ(db().field(kRepairs, QStringLiteral("价钱"))->size, 12);
    EXPECT_EQ(db().field(kRepairs, QStringLiteral("送修日期"))->type, FieldType::Date);
    EXPECT_TRUE(db().field(kRepairs, QStringLiteral("内容"))->required);
    EXPECT_EQ(fields(), (QStringList{"ID", "内容", "价钱", "送修日期"}));
}

// No to the width question rolls back and keeps the pending edits: a second Apply carries them.
TEST_F(CustomizeScenario, EditsKeptAfterADeclinedWidthAreAppliedByTheNextApply)
{
    ASSERT_NO_FATAL_FAILURE(open());
    chooseTable(QStringLiteral("维修登记"));
    ui.answerInput(QStringLiteral("备注"));
    press(QStringLiteral("cmdAdd"));
    selectField(QStringLiteral("内容"));
    typeWidth(QStringLiteral("4"));

    ui.answer(MsgAnswer::Yes);   // save?
    ui.answer(MsgAnswer::No);    // narrower?
    press(QStringLiteral("cmdExcute"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("操作进程被用户取消!原数据库定义安全恢复."));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(columnNames(kRepairs), (QStringList{"ID", "内容", "金额"}));
    EXPECT_EQ(db().field(kRepairs, QStringLiteral("内容"))->size, 20);
    EXPECT_EQ(fields(), (QStringList{"ID", "内容", "金额", "备注"}));
    EXPECT_EQ(c<QLineEdit>(QStringLiteral("txtValue"))->text(), QStringLiteral("4"));

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);   // a value is cut: go on
    press(QStringLiteral("cmdExcute"));
    EXPECT_EQ(columnNames(kRepairs), (QStringList{"ID", "内容", "金额", "备注"}));
    EXPECT_EQ(db().field(kRepairs, QStringLiteral("内容"))->size, 4);
    EXPECT_EQ(values(kRepairs, QStringLiteral("内容")), (QStringList{"换轮", "补漆"}));
    EXPECT_EQ(values(kRepairs, QStringLiteral("金额")), (QStringList{"12.5", "3"}));
}

// A text width the engine cannot keep (0, above 255, below 0) is refused by Apply with a message,
// nothing changed and the edit still pending; a width it can keep is applied.
TEST_F(CustomizeScenario, TextWidthsOutOfRangeAreRefusedAtApply)
{
    ASSERT_NO_FATAL_FAILURE(open());
    chooseTable(QStringLiteral("维修登记"));
    for (const char *width : {"300", "0", "-5"}) {
        SCOPED_TRACE(width);
        ui.clear();
        selectField(QStringLiteral("内容"));
        typeWidth(QString::fromLatin1(width));
        ui.answer(MsgAnswer::Yes);
        press(QStringLiteral("cmdExcute"));
        EXPECT_EQ(questions(), 1);   // only the confirmation: nothing is said to be cut
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("内容"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(db().field(kRepairs, QStringLiteral("内容"))->size, 20);
        EXPECT_EQ(values(kRepairs, QStringLiteral("内容")), (QStringList{"换轮胎", "补漆"}));
        EXPECT_EQ(c<QLineEdit>(QStringLiteral("txtValue"))->text(), QString::fromLatin1(width));
    }
    // A new field of width 255 is made as typed.
    ui.clear();
    typeWidth(QStringLiteral("20"));
    ui.answerInput(QStringLiteral("备注"));
    press(QStringLiteral("cmdAdd"));
    typeWidth(QStringLiteral("255"));
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    EXPECT_EQ(questions(), 1) << ui.lastMessage().toStdString();
    ASSERT_TRUE(db().field(kRepairs, QStringLiteral("备注")).has_value());
    EXPECT_EQ(db().field(kRepairs, QStringLiteral("备注"))->size, 255);
    EXPECT_EQ(db().field(kRepairs, QStringLiteral("内容"))->size, 20);
}

// Quotes and apostrophes in the names of a table and its fields are carried as names, never as SQL:
// the table is made, a field is added, renamed and retyped through the temporary field, and the
// browser shows the rows.
TEST_F(CustomizeScenario, QuotesInTableAndFieldNames)
{
    const QString table = QStringLiteral("O'Neil \"表\"");
    ASSERT_NO_FATAL_FAILURE(open());
    ui.answerInput(table);
    press(QStringLiteral("cmdCreate"));
    ASSERT_TRUE(db().tableExists(table)) << ui.lastMessage().toStdString();
    EXPECT_EQ(c<QComboBox>(QStringLiteral("cboTables"))->currentText(), table);
    ui.answerInput(QStringLiteral("备'注\"1"));
    press(QStringLiteral("cmdAdd"));
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    ASSERT_EQ(columnNames(table), (QStringList{"ID", "备'注\"1"})) << ui.lastMessage().toStdString();
    db().exec(QStringLiteral("INSERT INTO %1(%2) VALUES('12'), ('x'), (NULL)").arg(quoted(table), quoted(QStringLiteral("备'注\"1"))));

    selectField(QStringLiteral("备'注\"1"));
    ui.answerInput(QStringLiteral("数'量\""));
    press(QStringLiteral("cmdRename"));
    chooseType(QStringLiteral("长整型"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // save?
    ui.answer(MsgAnswer::Yes);   // 10 bytes to 4: narrower
    ui.answer(MsgAnswer::Yes);   // 'x' is no number: lost
    press(QStringLiteral("cmdExcute"));
    ASSERT_EQ(columnNames(table), (QStringList{"ID", "数'量\""})) << ui.lastMessage().toStdString();
    EXPECT_EQ(db().field(table, QStringLiteral("数'量\""))->type, FieldType::Long);
    EXPECT_EQ(values(table, QStringLiteral("数'量\"")), (QStringList{"12", "<null>", "<null>"}));
    EXPECT_EQ(fields(), (QStringList{"ID", "数'量\""}));
    w.reset();

    ws->users->CurrentUser = ws->users->newAccount();
    ws->users->CurrentUser->setID(13);
    ws->users->CurrentUser->Load(true, false, 0);
    frmUsrTBLs browser(*ws);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    auto *list = browser.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
    ASSERT_GE(list->findText(table), 0);
    list->setCurrentIndex(list->findText(table));
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("用户数据表—[%1]").arg(table));
    EXPECT_EQ(browser.findChild<QLabel *>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("1/3"));
}

// A user field of a record table whose name holds quotes is listed by the register query and
// reaches the record view.
TEST_F(CustomizeScenario, QuotedUserFieldOfARecordTableInTheRegisterQuery)
{
    ASSERT_NO_FATAL_FAILURE(open());
    chooseTable(QStringLiteral("出库记录表"));
    ui.answerInput(QStringLiteral("客户's \"单号\""));
    press(QStringLiteral("cmdAdd"));
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX1"), QString(), db(), ui), QStringLiteral("客户's \"单号\",,0"));
    EXPECT_EQ(ws->settings.ActionEXDefs.value(1), QStringLiteral("客户's \"单号\",,0"));
    EXPECT_TRUE(db().columnNames(QStringLiteral("出库登记表")).contains(QStringLiteral("客户's \"单号\"")))
        << ui.lastMessage().toStdString();
    EXPECT_TRUE(fields().contains(QStringLiteral("客户's \"单号\"")));
}

// A field of a record table cannot take the name of a column its register view (or, for the
// stock-outs, the profit view) shows from the goods or works out: the view would carry both, and its
// readers would take the user's column for the goods' unit or the worked-out profit. The stock-outs'
// party columns count under both words of the application mode, since a change of mode renames them
// (a 提货单位 field taken under 领料 would be shown under the party's title once the mode is 提货).
// Other names, and such names in a user table, are taken.
TEST_F(CustomizeScenario, RecordTableFieldsCannotTakeTheNamesTheirViewsShowBesideThem)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const struct
    {
        const char *table;
        const char *name;
        bool refused;
    } cases[] = {
        {"出库记录表", "单位", true},   {"出库记录表", " 货品编码 ", true}, {"出库记录表", "毛利润", true},
        {"出库记录表", "经办人", true}, {"出库记录表", "颜色", false},     {"入库记录表", "毛利润", false},
        {"入库记录表", "名称", true},   {"维修登记", "单位", false},
        // the out-party columns under either word of the application mode
        {"出库记录表", "领料单位", true}, {"出库记录表", "提货单位", true}, {"出库记录表", "提货人", true},
        {"入库记录表", "提货单位", false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.table) + " " + k.name);
        chooseTable(QString::fromUtf8(k.table));
        ui.clear();
        ui.answerInput(QString::fromUtf8(k.name));
        press(QStringLiteral("cmdAdd"));
        const QString name = QString::fromUtf8(k.name).trimmed();
        EXPECT_EQ(c<QListWidget>(QStringLiteral("lstField"))->findItems(name, Qt::MatchExactly).size(), k.refused ? 0 : 1);
        if (k.refused) {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages.first().text, QStringLiteral("对不起!同名的字段已经存在!"));
            EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
        } else {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        }
    }
    // Renaming to such a name is refused too, with the rename's own message.
    chooseTable(QStringLiteral("出库记录表"));
    ui.answerInput(QStringLiteral("颜色"));
    press(QStringLiteral("cmdAdd"));
    ui.clear();
    ui.answerInput(QStringLiteral("型号"));
    press(QStringLiteral("cmdRename"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("对不起!指定的字段已经存在!"));
    EXPECT_EQ(c<QListWidget>(QStringLiteral("lstField"))->currentItem()->text(), QStringLiteral("颜色"));
}

// Scripts typed over several lines keep their line breaks as CR LF, are shown again as typed, and a
// body holding ":=" is kept whole; Apply on this tab leaves the pending field edits of the other
// tab alone, and they are still there to apply.
TEST_F(CustomizeScenario, ScriptsOverSeveralLinesAndFieldEditsOnTheOtherTab)
{
    ASSERT_NO_FATAL_FAILURE(open());
    chooseTable(QStringLiteral("维修登记"));
    ui.answerInput(QStringLiteral("备注"));
    press(QStringLiteral("cmdAdd"));

    showTab(1);
    auto *actions = c<QComboBox>(QStringLiteral("cboActions"));
    auto *procedure = c<QComboBox>(QStringLiteral("cboProcedure"));
    auto *script = c<QPlainTextEdit>(QStringLiteral("txtScript"));
    actions->setCurrentIndex(actions->findText(QStringLiteral("调拨记录表")));
    procedure->setCurrentIndex(procedure->findText(QStringLiteral("OnUpdate(Cancel)")));
    script->setFocus();
    QTest::keyClicks(script, QStringLiteral("IF a:=1 THEN"));
    QTest::keyClick(script, Qt::Key_Return);
    QTest::keyClicks(script, QStringLiteral("  Cancel=1"));
    QTest::keyClick(script, Qt::Key_Return);
    QTest::keyClicks(script, QStringLiteral("ENDIF  "));
    procedure->setCurrentIndex(procedure->findText(QStringLiteral("OnLoad")));
    EXPECT_EQ(script->toPlainText(), QString());
    procedure->setCurrentIndex(procedure->findText(QStringLiteral("OnUpdate(Cancel)")));
    EXPECT_EQ(script->toPlainText(), QStringLiteral("IF a:=1 THEN\n  Cancel=1\nENDIF"));
    press(QStringLiteral("cmdExcute"));
    // OnLoad was chosen while the box showed text: its item is there, empty.
    const QString stored = QStringLiteral("OnUpdate(Cancel):=IF a:=1 THEN\r\n  Cancel=1\r\nENDIF") + QChar(0)
                           + QStringLiteral("OnLoad:=");
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript2"), QString(), db(), ui), stored);
    EXPECT_FALSE(db().field(kRepairs, QStringLiteral("备注")).has_value());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    showTab(0);
    EXPECT_EQ(fields(), (QStringList{"ID", "内容", "金额", "备注"}));
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    EXPECT_TRUE(db().field(kRepairs, QStringLiteral("备注")).has_value());
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript2"), QString(), db(), ui), stored);
}

// Dropping a table reads the account set again: field and script edits not applied are gone, and
// dropping the last entry of the list selects the new last entry.
TEST_F(CustomizeScenario, DroppingTheLastTableDiscardsPendingEdits)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ui.answerInput(QStringLiteral("配件记录"));
    press(QStringLiteral("cmdCreate"));
    auto *tables = c<QComboBox>(QStringLiteral("cboTables"));
    ASSERT_EQ(tables->currentIndex(), tables->count() - 1);

    showTab(1);
    auto *script = c<QPlainTextEdit>(QStringLiteral("txtScript"));
    script->setFocus();
    QTest::keyClicks(script, QStringLiteral("x=1"));
    showTab(0);
    chooseTable(QStringLiteral("维修登记"));
    ui.answerInput(QStringLiteral("备注"));
    press(QStringLiteral("cmdAdd"));
    chooseTable(QStringLiteral("配件记录"));
    const int entries = tables->count();
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdDrop"));
    EXPECT_FALSE(db().tableExists(QStringLiteral("配件记录")));
    EXPECT_EQ(tables->count(), entries - 1);
    EXPECT_EQ(tables->currentIndex(), tables->count() - 1);
    EXPECT_LT(tables->findText(QStringLiteral("配件记录")), 0);
    EXPECT_LT(tables->findText(QStringLiteral("配件登记")), 0);

    chooseTable(QStringLiteral("维修登记"));
    EXPECT_EQ(fields(), (QStringList{"ID", "内容", "金额"}));
    showTab(1);
    EXPECT_EQ(c<QComboBox>(QStringLiteral("cboActions"))->count(), 4);
    EXPECT_EQ(script->toPlainText(), QString());
    press(QStringLiteral("cmdExcute"));
    // The box still showed the discarded text when the first kind was shown: that kind gets an empty
    // item, and the text itself is saved nowhere.
    for (int k = 0; k < 4; ++k) {
        const QString stored = GetSysValue(QStringLiteral("ActScript%1").arg(k), QStringLiteral("<none>"), db(), ui);
        EXPECT_TRUE(stored.isEmpty() || stored == QStringLiteral("AfterUpdate:=")) << k << ' ' << stored.toStdString();
    }
}

// A user field of the goods renamed and retyped: the goods table is made again with its rows, and
// keeps its unique codes, its zero defaults and the stock views over it.
TEST_F(CustomizeScenario, GoodsTableMadeAgainKeepsItsRulesAndViews)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号, 单位) VALUES('A001', '五金', '螺丝', 'M3', '个')"));
    ASSERT_NO_FATAL_FAILURE(open());
    chooseTable(QStringLiteral("货品信息表"));
    EXPECT_FALSE(fields().contains(QStringLiteral("Sup_ID")));
    ui.answerInput(QStringLiteral("产地"));
    press(QStringLiteral("cmdAdd"));
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    ASSERT_TRUE(db().field(QStringLiteral("货品信息表"), QStringLiteral("产地")).has_value()) << ui.lastMessage().toStdString();
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 产地='2024' WHERE 货品编码='A001'"));

    ASSERT_NO_FATAL_FAILURE(rename(QStringLiteral("产地"), QStringLiteral("年份")));
    chooseType(QStringLiteral("长整型"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);   // 10 bytes to 4
    press(QStringLiteral("cmdExcute"));
    ASSERT_TRUE(db().field(QStringLiteral("货品信息表"), QStringLiteral("年份")).has_value()) << ui.lastMessage().toStdString();
    EXPECT_FALSE(db().field(QStringLiteral("货品信息表"), QStringLiteral("产地")).has_value());
    EXPECT_EQ(values(QStringLiteral("货品信息表"), QStringLiteral("年份")), QStringList{"2024"});
    EXPECT_EQ(values(QStringLiteral("货品信息表"), QStringLiteral("ID")), QStringList{"1"});
    // The code stays unique, a new goods takes its zero prices, and the stock view still reads.
    EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES('a001', '五金', '螺母', 'M4')")),
                 DbError);
    db().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES('B001', '五金', '螺母', 'M4')"));
    EXPECT_EQ(values(QStringLiteral("货品信息表"), QStringLiteral("入库单价")), (QStringList{"0", "0"}));
    db().exec(QStringLiteral("INSERT INTO 当前库存表(ID, 货位, 数量) VALUES(1, '默认', 5)"));
    QSqlQuery stock = db().exec(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表"));
    EXPECT_EQ(rowTexts(stock), QStringList{"A001|5"});
}

// The protected text fields of the stock-check lines keep their width and flags editable: a wider
// location field that must be filled is applied, rows kept, and no user-field definition written.
TEST_F(CustomizeScenario, ProtectedTextFieldOfStockCheckLinesWidenedAndRequired)
{
    db().exec(QStringLiteral("INSERT INTO 盘库记录表(Date_ID, Goods_ID, 货位, 登记数量, 实际数量, 盈亏金额) "
                             "VALUES(1, 1, '一号库', 5, 4, -2)"));
    ASSERT_NO_FATAL_FAILURE(open());
    chooseTable(QStringLiteral("盘库登记表"));
    selectField(QStringLiteral("货位"));
    EXPECT_FALSE(c<QWidget>(QStringLiteral("cboStyle"))->isEnabled());
    typeWidth(QStringLiteral("30"));
    QTest::mouseClick(c<QCheckBox>(QStringLiteral("chkOption_0")), Qt::LeftButton);
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    EXPECT_EQ(questions(), 1) << ui.lastMessage().toStdString();
    const auto place = db().field(QStringLiteral("盘库记录表"), QStringLiteral("货位"));
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->size, 30);
    EXPECT_TRUE(place->required);
    EXPECT_EQ(values(QStringLiteral("盘库记录表"), QStringLiteral("货位")), QStringList{"一号库"});
    EXPECT_EQ(values(QStringLiteral("盘库记录表"), QStringLiteral("盈亏金额")), QStringList{"-2"});
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX%1").arg(k), QStringLiteral("<none>"), db(), ui),
                  QStringLiteral("<none>"));
    EXPECT_EQ(c<QLineEdit>(QStringLiteral("txtValue"))->text(), QStringLiteral("30"));
}

// A user field of the stock-out records is shown by the profit query as well as the register query,
// and leaves both when it is deleted.
TEST_F(CustomizeScenario, StockOutUserFieldInTheProfitQuery)
{
    ASSERT_NO_FATAL_FAILURE(open());
    chooseTable(QStringLiteral("出库记录表"));
    ui.answerInput(QStringLiteral("合同号"));
    press(QStringLiteral("cmdAdd"));
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    EXPECT_TRUE(db().columnNames(QStringLiteral("出库登记表")).contains(QStringLiteral("合同号")));
    EXPECT_TRUE(db().columnNames(QStringLiteral("利润核算表")).contains(QStringLiteral("合同号")))
        << ui.lastMessage().toStdString();
    selectField(QStringLiteral("合同号"));
    press(QStringLiteral("cmdDelete"));
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    EXPECT_FALSE(db().field(QStringLiteral("出库记录表"), QStringLiteral("合同号")).has_value());
    EXPECT_FALSE(db().columnNames(QStringLiteral("出库登记表")).contains(QStringLiteral("合同号")));
    EXPECT_FALSE(db().columnNames(QStringLiteral("利润核算表")).contains(QStringLiteral("合同号")));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX1"), QStringLiteral("<none>"), db(), ui), QString());
    EXPECT_EQ(ws->settings.ActionEXDefs.value(1), QString());
}

// Esc closes the window as 关闭 does, wherever the focus is (the field list, the script box),
// without asking: a field added but not applied and a script typed but not saved are dropped.
TEST_F(CustomizeScenario, EscClosesAndDropsWhatWasNotApplied)
{
    for (const bool fromScript : {false, true}) {
        SCOPED_TRACE(fromScript ? "from the script box" : "from the field list");
        ASSERT_NO_FATAL_FAILURE(open());
        chooseTable(QStringLiteral("维修登记"));
        ui.answerInput(QStringLiteral("备注"));
        press(QStringLiteral("cmdAdd"));
        ASSERT_EQ(fields(), (QStringList{"ID", "内容", "金额", "备注"}));
        QWidget *focus = c<QListWidget>(QStringLiteral("lstField"));
        if (fromScript) {
            showTab(1);
            auto *actions = c<QComboBox>(QStringLiteral("cboActions"));
            auto *procedure = c<QComboBox>(QStringLiteral("cboProcedure"));
            auto *script = c<QPlainTextEdit>(QStringLiteral("txtScript"));
            actions->setCurrentIndex(actions->findText(QStringLiteral("入库记录表")));
            procedure->setCurrentIndex(procedure->findText(QStringLiteral("OnLoad")));
            script->setFocus();
            QTest::keyClicks(script, QStringLiteral("a=1"));
            focus = script;
        }
        w->activateWindow();
        focus->setFocus();
        ui.clear();
        QTest::keyClick(focus, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        if (fromScript) {
            EXPECT_EQ(c<QPlainTextEdit>(QStringLiteral("txtScript"))->toPlainText(), QStringLiteral("a=1"))
                << "the typing did not reach the script box";
        }
        w.reset();
        EXPECT_FALSE(db().field(kRepairs, QStringLiteral("备注")).has_value());
        EXPECT_EQ(GetSysValue(QStringLiteral("ActScript0"), QStringLiteral("<none>"), db(), ui), QStringLiteral("<none>"));
    }
}

// Two user fields of the stock-in records with rows, as a record table carries them.
class RecordTableScenario : public CustomizeScenario
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CustomizeScenario::SetUp());
        db().addField(kIn, FieldDef::text(QStringLiteral("颜色"), 20));
        db().addField(kIn, FieldDef::of(QStringLiteral("批号"), FieldType::Long));
        const QVariantList colours{QStringLiteral("红"), QStringLiteral("蓝")};
        const QVariantList numbers{12, 345};
        for (int i = 0; i < 2; ++i)
            db().exec(QStringLiteral("INSERT INTO 入库记录表(ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 颜色, 批号) "
                                     "VALUES(1, ?, 1, 2, 2, '2026-01-02 00:00:00', '默认', ?, ?)"),
                      {i + 1, colours.at(i), numbers.at(i)});
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActionEX0"), QStringLiteral("颜色,,0;批号,型号,1"), db(), ui));
        LoadAccountSettings(db(), ui, ws->settings);
        RebuildRegisterQueries(0, db(), ws->settings);
        ui.clear();
    }
    const QString kIn = QStringLiteral("入库记录表");
};

// The names of two fields swapped through a third in one Apply: each field keeps its type, data,
// default goods column and flag under its new name.
TEST_F(RecordTableScenario, TwoFieldsSwapTheirNamesInOneApply)
{
    ASSERT_NO_FATAL_FAILURE(open());
    chooseTable(kIn);
    ASSERT_NO_FATAL_FAILURE(rename(QStringLiteral("颜色"), QStringLiteral("临时")));
    ASSERT_NO_FATAL_FAILURE(rename(QStringLiteral("批号"), QStringLiteral("颜色")));
    ASSERT_NO_FATAL_FAILURE(rename(QStringLiteral("临时"), QStringLiteral("批号")));
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    ASSERT_EQ(questions(), 1) << ui.lastMessage().toStdString();

    EXPECT_EQ(columnNames(kIn).mid(10), (QStringList{"批号", "颜色"}));
    EXPECT_EQ(db().field(kIn, QStringLiteral("批号"))->type, FieldType::Text);
    EXPECT_EQ(db().field(kIn, QStringLiteral("批号"))->size, 20);
    EXPECT_EQ(db().field(kIn, QStringLiteral("颜色"))->type, FieldType::Long);
    EXPECT_EQ(values(kIn, QStringLiteral("批号")), (QStringList{"红", "蓝"}));
    EXPECT_EQ(values(kIn, QStringLiteral("颜色")), (QStringList{"12", "345"}));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX0"), QString(), db(), ui), QStringLiteral("批号,,0;颜色,型号,1"));
    const QStringList view = db().columnNames(QStringLiteral("入库登记表"));
    EXPECT_EQ(view.indexOf(QStringLiteral("批号")) + 1, view.indexOf(QStringLiteral("颜色")));
    selectField(QStringLiteral("颜色"));
    EXPECT_EQ(c<QComboBox>(QStringLiteral("cboDefault"))->currentText(), QStringLiteral("型号"));
    EXPECT_TRUE(c<QCheckBox>(QStringLiteral("chkOption_2"))->isChecked());
}

// A saved query that names a field does not stop the field from being deleted; the record table
// and its register query lose it.
TEST_F(RecordTableScenario, AFieldASavedQueryNamesCanBeDeleted)
{
    db().createView(QStringLiteral("红色入库"), QStringLiteral("SELECT 入库单号, 颜色 FROM 入库记录表 WHERE 颜色='红'"),
                    kIn);
    ASSERT_NO_FATAL_FAILURE(open());
    chooseTable(kIn);
    selectField(QStringLiteral("颜色"));
    press(QStringLiteral("cmdDelete"));
    ui.answer(MsgAnswer::Yes);
    press(QStringLiteral("cmdExcute"));
    EXPECT_FALSE(db().field(kIn, QStringLiteral("颜色")).has_value()) << ui.lastMessage().toStdString();
    EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX0"), QString(), db(), ui), QStringLiteral("批号,型号,1"));
    EXPECT_FALSE(db().columnNames(QStringLiteral("入库登记表")).contains(QStringLiteral("颜色")));
    EXPECT_EQ(values(kIn, QStringLiteral("批号")), (QStringList{"12", "345"}));
    EXPECT_FALSE(fields().contains(QStringLiteral("颜色")));
}

// The browser as the senior administrator: the counter follows the chosen table, deleting the last
// row moves to the new last one, and a required column emptied is named by its caption.
class UserTablesBrowser : public RepairTableFixture
{
protected:
    void SetUp() override
    {
        requiredText = true;
        ASSERT_NO_FATAL_FAILURE(RepairTableFixture::SetUp());
        db().exec(QStringLiteral("INSERT INTO 维修记录(内容, 金额) VALUES('换轮胎', 12.5), ('补漆', 3), ('洗车', 1)"));
        db().createTable(QStringLiteral("配件"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                 FieldDef::text(QStringLiteral("名称"), 10)});
        db().exec(QStringLiteral("INSERT INTO 配件(名称) VALUES('轮胎')"));
        ws->users->CurrentUser = ws->users->newAccount();
        ws->users->CurrentUser->setID(13);
        ws->users->CurrentUser->Load(true, false, 0);
        ui.clear();
    }
    QString counter(QWidget &w) { return w.findChild<QLabel *>(QStringLiteral("lblInfo_1"))->text(); }
    // Shows the browser on the repairs table with the focus in its grid, as a user leaves it after
    // choosing the table and clicking into the rows.
    DataGrid *showRepairs(frmUsrTBLs &w)
    {
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto *list = w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
        list->setCurrentIndex(list->findText(kRepairs));
        auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        grid->setFocus();
        return grid;
    }
};

// The browser's keys, pressed where the focus is: Ctrl+F asks for a text and finds it in the
// current column, F3 finds the same text again without asking, F5 reads the table again, and Esc
// closes the window, 退出 being its cancel button.
TEST_F(UserTablesBrowser, FindRefreshAndCloseByKeys)
{
    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *list = w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
    list->setCurrentIndex(list->findText(kRepairs));
    ASSERT_EQ(counter(w), QStringLiteral("1/3"));
    auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));

    ui.answerInput(QStringLiteral("洗车"));
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(counter(w), QStringLiteral("3/3"));

    ui.clear();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).toStdString();
    EXPECT_EQ(counter(w), QStringLiteral("3/3"));

    db().exec(QStringLiteral("INSERT INTO 维修记录(内容, 金额) VALUES('打蜡', 2)"));
    QTest::keyClick(grid, Qt::Key_F5);
    EXPECT_TRUE(counter(w).endsWith(QStringLiteral("/4"))) << counter(w).toStdString();

    QTest::keyClick(grid, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
}

// F5 reads the table again whatever modifier keys are held with it.
TEST_F(UserTablesBrowser, RefreshKeyWithAnyModifiers)
{
    frmUsrTBLs w(*ws);
    DataGrid *grid = showRepairs(w);
    int rows = 3;
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier),
          Qt::ShiftModifier | Qt::ControlModifier, Qt::ControlModifier | Qt::AltModifier,
          Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier}) {
        SCOPED_TRACE(int(modifiers));
        db().exec(QStringLiteral("INSERT INTO 维修记录(内容, 金额) VALUES('打蜡', 2)"));
        QTest::keyClick(grid, Qt::Key_F5, modifiers);
        EXPECT_TRUE(counter(w).endsWith(QStringLiteral("/%1").arg(++rows))) << counter(w).toStdString();
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// F3 with several modifier keys held searches backwards, as with one of them.
TEST_F(UserTablesBrowser, RepeatedSearchBackwardsWithSeveralModifiers)
{
    frmUsrTBLs w(*ws);
    DataGrid *grid = showRepairs(w);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    ui.answerInput(QStringLiteral("补漆"));
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(counter(w), QStringLiteral("2/3"));
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::ShiftModifier | Qt::ControlModifier, Qt::ShiftModifier | Qt::AltModifier,
          Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier}) {
        SCOPED_TRACE(int(modifiers));
        ui.clear();
        grid->setCurrentIndex(grid->model()->index(2, 1));
        QTest::keyClick(grid, Qt::Key_F3, modifiers);
        EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.value(0).toStdString();
        EXPECT_EQ(counter(w), QStringLiteral("2/3"));
    }
}

// F5, or another table chosen, while a text is still being typed into a cell: the typed text is
// written before the rows are read again.
TEST_F(UserTablesBrowser, RefreshingKeepsATextStillInItsCell)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "F5" : "another table");
        db().exec(QStringLiteral("UPDATE 维修记录 SET 内容='换轮胎' WHERE ID=1"));
        frmUsrTBLs w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto *list = w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
        list->setCurrentIndex(list->findText(kRepairs));
        auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor) << "no cell editor opened";
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("XY"));
        if (byKey)
            QTest::keyClick(editor, Qt::Key_F5);
        else
            list->setCurrentIndex(list->findText(QStringLiteral("配件")));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT 内容 FROM 维修记录 WHERE ID=1")).toString(), QStringLiteral("XY"));
    }
}

TEST_F(UserTablesBrowser, CounterDeletionAndRequiredColumns)
{
    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *list = w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
    list->setCurrentIndex(list->findText(QStringLiteral("配件")));
    EXPECT_EQ(counter(w), QStringLiteral("1/1"));
    list->setCurrentIndex(list->findText(kRepairs));
    EXPECT_EQ(counter(w), QStringLiteral("1/3"));

    auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(2, 2));
    EXPECT_EQ(counter(w), QStringLiteral("3/3"));
    ui.answer(MsgAnswer::Yes);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 维修记录")).toInt(), 2);
    EXPECT_EQ(counter(w), QStringLiteral("2/2"));

    // The required text emptied in place: refused, named by its caption, the column made current.
    ui.clear();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->setCurrentIndex(grid->model()->index(0, 2));
    grid->setCurrentIndex(grid->model()->index(0, 1));
    ASSERT_TRUE(grid->allowUpdate());
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ui.messages.isEmpty(); }));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起，列[内容]内容不允许为空！"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 内容 FROM 维修记录 WHERE ID=1")).toString(), QStringLiteral("换轮胎"));
}

// What the senior administrator types into a cell is stored as the column's type keeps it, or
// refused with a message and the stored value left as it was.
struct CellCase
{
    const char *field;
    const char *typed;
    const char *stored;   // the stored value afterwards
    bool refused;
};

class UserTableCells : public UserTablesBrowser, public ::testing::WithParamInterface<CellCase> {};

TEST_P(UserTableCells, TypedIntoTheGrid)
{
    const CellCase &t = GetParam();
    db().createTable(QStringLiteral("检验"),
                     {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("说明"), 10),
                      FieldDef::of(QStringLiteral("日期"), FieldType::Date),
                      FieldDef::of(QStringLiteral("件数"), FieldType::Integer),
                      FieldDef::of(QStringLiteral("箱数"), FieldType::Byte),
                      FieldDef::of(QStringLiteral("单价"), FieldType::Currency),
                      FieldDef::of(QStringLiteral("系数"), FieldType::Double),
                      FieldDef::text(QStringLiteral("备\"注'"), 20)});
    db().exec(QStringLiteral("INSERT INTO 检验(说明, 日期, 件数, 箱数, 单价, 系数) "
                             "VALUES('原样', '2026-01-02 00:00:00', 7, 7, 7, 7)"));
    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *list = w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
    list->setCurrentIndex(list->findText(QStringLiteral("检验")));
    auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
    int column = -1;
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->columnField(i) == QString::fromUtf8(t.field))
            column = i;
    ASSERT_GE(column, 1);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    grid->setCurrentIndex(grid->model()->index(0, column));
    ASSERT_TRUE(grid->allowUpdate());
    ui.clear();
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(QString::fromUtf8(t.typed));   // as the input method gives it
    QTest::keyClick(editor, Qt::Key_Return);
    const auto stored = [this, &t] {
        QSqlQuery q = db().exec(QStringLiteral("SELECT %1 FROM 检验").arg(quotedName(QString::fromUtf8(t.field))));
        return rowTexts(q);
    };
    // The editor hands its text over once the key has been handled.
    if (t.refused) {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !ui.messages.isEmpty(); })) << stored().join(' ').toStdString();
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored() == QStringList{QString::fromUtf8(t.stored)}; }))
            << stored().join(' ').toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
    EXPECT_EQ(stored(), QStringList{QString::fromUtf8(t.stored)});
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserTableCells,
    ::testing::Values(CellCase{"日期", "2026-3-5", "2026-03-05 00:00:00", false},
                      CellCase{"日期", "明天", "2026-01-02 00:00:00", true},
                      CellCase{"件数", "12.5", "12", false},
                      CellCase{"件数", "40000", "7", true},
                      CellCase{"箱数", "-1", "7", true},
                      CellCase{"件数", "-32768", "-32768", false},
                      CellCase{"箱数", "256", "7", true},
                      CellCase{"箱数", "255", "255", false},
                      CellCase{"单价", "1.23456", "1.2346", false},
                      CellCase{"单价", "1,234.5", "1234.5", false},
                      CellCase{"系数", "0.1", "0.1", false},
                      CellCase{"说明", "一二三四五六", "原样", true},
                      CellCase{"说明", "一二三四五", "一二三四五", false},
                      CellCase{"备\"注'", "O'Neil \"甲\"", "O'Neil \"甲\"", false}));

// The browser's column widths belong to the user and to a caption: a width left on one table is
// kept when another table is shown, given to the column of that caption in any table, and found
// again by the next opening of the window.
TEST_F(UserTablesBrowser, ColumnWidthsAreKeptByCaptionBetweenTablesAndOpenings)
{
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    const auto widthOf = [](DataGrid *grid, const QString &caption) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnCaption(c) == caption)
                return grid->columnWidthTwips(c);
        return -1;
    };
    {
        frmUsrTBLs w(*ws);
        DataGrid *grid = showRepairs(w);
        grid->setColumnWidthTwips(1, 2400);   // 内容, as the user drags its border
        ASSERT_EQ(grid->columnCaption(1), QStringLiteral("内容"));
        auto *list = w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
        list->setCurrentIndex(list->findText(QStringLiteral("配件")));
        grid->setColumnWidthTwips(1, 1800);   // 名称
        list->setCurrentIndex(list->findText(kRepairs));
        EXPECT_EQ(widthOf(grid, QStringLiteral("内容")), 2400);
        QTest::keyClick(grid, Qt::Key_Escape);
        QCoreApplication::processEvents();
        ASSERT_FALSE(w.isVisible());
    }
    frmUsrTBLs w(*ws);
    DataGrid *grid = showRepairs(w);
    EXPECT_EQ(widthOf(grid, QStringLiteral("内容")), 2400);
    auto *list = w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
    list->setCurrentIndex(list->findText(QStringLiteral("配件")));
    EXPECT_EQ(widthOf(grid, QStringLiteral("名称")), 1800);
}

// Tab leaves the browser's grid for the window's next control; the arrow keys move between cells.
TEST_F(UserTablesBrowser, TabLeavesTheGrid)
{
    frmUsrTBLs w(*ws);
    DataGrid *grid = showRepairs(w);
    const QModelIndex first = grid->model()->index(0, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), grid);
}

} // namespace
} // namespace kv::test
