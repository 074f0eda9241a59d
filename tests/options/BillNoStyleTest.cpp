#include "OptionsFixture.h"

#include "core/RegistrySettings.h"
#include "core/SchemaHelpers.h"
#include "core/SysValues.h"
#include "entry/NextBillCode.h"
#include "options/BillNoStyle.h"
#include "options/Options.h"
#include "support/RefusedWrite.h"
#include "support/StoredDefinitionTail.h"

#include <QCheckBox>

namespace kv::test {
namespace {

const QStringList kTables = {"入库记录表", "出库记录表", "调拨记录表", "处理记录表"};
const QStringList kFields = {"入库单号", "出库单号", "调拨单号", "处理单号"};

class BillNoStyle : public OptionsFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OptionsFixture::SetUp());
        store = std::make_unique<RegistrySettings>(ws->core.AppRegKey);
    }
    OptionsContext context()
    {
        return OptionsContext{db(), ui, ws->settings, *store, &ws->view, [this] { ++reloads; }};
    }
    void insertNumbers(const QVariantList &numbers)
    {
        for (int t = 0; t < 4; ++t)
            for (const QVariant &n : numbers)
                db().exec(QStringLiteral("INSERT INTO \"%1\" (ID, \"%2\") VALUES (1, ?)").arg(kTables[t], kFields[t]), {n});
    }
    QVariantList numbers(int t)
    {
        QVariantList values;
        QSqlQuery q = db().exec(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid").arg(kFields[t], kTables[t]));
        while (q.next())
            values << (q.value(0).isNull() ? QVariant(QStringLiteral("<null>")) : q.value(0));
        return values;
    }
    FieldDef numberField(int t) { return *db().field(kTables[t], kFields[t]); }
    int position(int t)
    {
        const QList<FieldDef> fields = db().fields(kTables[t]);
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name == kFields[t])
                return i;
        return -1;
    }
    bool indexed(int t)
    {
        QSqlQuery q = db().exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=?"), {kTables[t]});
        while (q.next())
            if (q.value(0).toString().contains(kFields[t]))
                return true;
        return false;
    }
    void expectShapeKept(const std::array<int, 4> &positions)
    {
        for (int t = 0; t < 4; ++t) {
            SCOPED_TRACE(kTables[t].toStdString());
            EXPECT_EQ(position(t), positions[t]);
            EXPECT_TRUE(indexed(t));
            EXPECT_FALSE(db().field(kTables[t], "tmp_Field").has_value());
        }
        for (const char *view : {"入库登记表", "出库登记表", "调拨登记表", "处理登记表", "利润核算表"}) {
            ASSERT_TRUE(db().viewExists(QString::fromUtf8(view))) << view;
            EXPECT_NO_THROW(db().exec(QStringLiteral("SELECT * FROM \"%1\"").arg(QString::fromUtf8(view))));
        }
    }

    std::unique_ptr<RegistrySettings> store;
    int reloads = 0;
};

TEST_F(BillNoStyle, NumbersBecomeTextAndBackKeepingNamePositionIndexViewsAndCounter)
{
    insertNumbers({12, 1234567, 12345678, 0});
    const qint64 sequence = db().scalar("SELECT seq FROM sqlite_sequence WHERE name='处理记录表'").toLongLong();
    std::array<int, 4> positions{};
    for (int t = 0; t < 4; ++t)
        positions[t] = position(t);

    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), true));
    EXPECT_EQ(ui.messages.first().text, kAskConvertNumbers);
    EXPECT_TRUE(ws->settings.AlphaNo);
    EXPECT_EQ(stored("AlphaNo"), "True");
    EXPECT_EQ(reloads, 1);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(numberField(t).type, FieldType::Text);
        EXPECT_EQ(numberField(t).size, 12);
        EXPECT_EQ(numbers(t), QVariantList({"0000012", "1234567", "12345678", "0000000"}));
    }
    expectShapeKept(positions);

    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), false));
    EXPECT_FALSE(ws->settings.AlphaNo);
    EXPECT_EQ(stored("AlphaNo"), "False");
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(numberField(t).type, FieldType::Long);
        EXPECT_EQ(numbers(t), QVariantList({12, 1234567, 12345678, 0}));
    }
    expectShapeKept(positions);
    EXPECT_GE(db().scalar("SELECT seq FROM sqlite_sequence WHERE name='处理记录表'").toLongLong(), sequence);
    // A new processing row takes the next number, as before.
    db().exec("INSERT INTO 处理记录表 (ID, 处理单号) VALUES (1, 5)");
    EXPECT_EQ(db().scalar("SELECT max(M_ID) FROM 处理记录表").toLongLong(), sequence + 1);
}

// A set another tool left with more text after the definition of the index over a document number:
// the conversion makes the index again from its one statement and runs nothing that follows it,
// where before it ran the whole text, or failed on it and left the numbers unconverted.
TEST_F(BillNoStyle, AnIndexStoredWithMoreAfterItsDefinitionIsMadeFromItsOneStatement)
{
    insertNumbers({12, 1234567});
    const QString index = db().scalar("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='入库记录表' "
                                      "AND instr(sql, '入库单号') > 0").toString();
    ASSERT_FALSE(index.isEmpty());
    ws->core.CurrentDB.close();
    ASSERT_NO_FATAL_FAILURE(appendToStoredDefinition(path, index, QStringLiteral("; UPDATE 入库记录表 SET 入库单号 = 99")));
    OpenOptions options;
    options.password = QStringLiteral("MORDWIX");
    ws->core.CurrentDB.replace(Database::open(path, options));
    const char *countCrafted = "SELECT count(*) FROM sqlite_master WHERE type='index' AND instr(sql, 'UPDATE') > 0";
    ASSERT_EQ(db().scalar(countCrafted).toInt(), 1);

    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), true));
    EXPECT_TRUE(ws->settings.AlphaNo);
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(kTables[t].toStdString());
        EXPECT_EQ(numberField(t).type, FieldType::Text);
        EXPECT_EQ(numbers(t), QVariantList({"0000012", "1234567"}));
        EXPECT_TRUE(indexed(t));
    }
    EXPECT_EQ(db().scalar(countCrafted).toInt(), 0);
}

TEST_F(BillNoStyle, TextNumbersKeepTheirDigitsOnly)
{
    ws->settings.AlphaNo = true;
    ui.answer(MsgAnswer::Yes);
    ws->settings.AlphaNo = false;
    ASSERT_TRUE(ConvertBillNoStyle(context(), true));
    insertNumbers({"A-0012", "03/15", "ABC", "0000099"});
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), false));
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(numbers(t), QVariantList({12, 315, 0, 99}));
}

TEST_F(BillNoStyle, NumbersThatWouldMergeOrAreEmptyAreRefusedAndNothingChanges)
{
    struct Case
    {
        const char *what;
        QVariantList values;
        QStringList listed;
    };
    const QList<Case> cases = {
        {"two numbers become one", {"A-0012", "B-0012", "13"}, {"A-0012, B-0012"}},
        {"an empty number", {QVariant(), "13"}, {"(空)"}},
        {"a blank number", {"  ", "13"}, {"入库记录表: "}},
        {"beyond a whole number", {"99999999999", "13"}, {"99999999999"}},
    };
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), true));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &table : kTables)
            db().exec(QStringLiteral("DELETE FROM \"%1\"").arg(table));
        insertNumbers(c.values);
        ui.clear();
        reloads = 0;
        ui.answer(MsgAnswer::Yes);
        EXPECT_FALSE(ConvertBillNoStyle(context(), false));
        EXPECT_TRUE(ws->settings.AlphaNo);
        EXPECT_EQ(stored("AlphaNo"), "True");
        EXPECT_EQ(reloads, 1);
        ASSERT_EQ(ui.messages.size(), 2);
        EXPECT_EQ(ui.messages[1].icon, MsgIcon::Warning);
        for (const QString &part : c.listed)
            EXPECT_TRUE(ui.messages[1].text.contains(part)) << ui.messages[1].text.toStdString();
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(numberField(t).type, FieldType::Text);
            QVariantList expected = c.values;
            for (QVariant &v : expected)
                if (v.isNull())
                    v = QStringLiteral("<null>");
            EXPECT_EQ(numbers(t), expected);
        }
    }
}

// The numbers that cannot be converted are listed while another workstation goes on writing: the
// list is shown after the conversion has given its transaction back, not while it holds the writer
// lock for as long as the user reads.
TEST_F(BillNoStyle, TheRefusedNumbersAreListedWithoutHoldingTheAccountSet)
{
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), true));
    insertNumbers({"A-0012", "B-0012"});
    ui.clear();

    OpenOptions options;
    options.password = QStringLiteral("MORDWIX");
    options.lockWait = std::chrono::milliseconds(300);
    std::unique_ptr<Database> other = Database::open(path, options);
    QStringList written;
    ui.whileShown = [&](const QString &text) {
        if (!text.startsWith(QStringLiteral("下列单号")))
            return;
        try {
            other->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, Value) VALUES ('Plans', '另一台')"));
            written << QStringLiteral("written");
        } catch (const DbError &e) {
            written << e.message();
        }
    };
    open();
    tab(4);
    click("chkTNStyle");
    ui.answer(MsgAnswer::Yes);
    click("cmdApply");
    ui.whileShown = nullptr;

    ASSERT_EQ(written, QStringList{QStringLiteral("written")});
    EXPECT_TRUE(ws->settings.AlphaNo);
    EXPECT_EQ(numbers(0), QVariantList({"A-0012", "B-0012"}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Value = '另一台'")).toInt(), 1);
}

// Texts that differ only in the case of their letters name one document (the number lookup, the
// batch numbers and the printed document compare them so): they become its one number.
TEST_F(BillNoStyle, NumbersDifferingOnlyInCaseAreOneDocumentAndConvert)
{
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), true));
    insertNumbers({"RK-0012", "rk-0012", "Rk-0012", "RK-7"});
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), false));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_FALSE(ws->settings.AlphaNo);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(numbers(t), QVariantList({12, 12, 12, 7}));
}

TEST_F(BillNoStyle, NoLeavesEverythingAndTheSameStyleAsksNothing)
{
    insertNumbers({12});
    EXPECT_TRUE(ConvertBillNoStyle(context(), false));
    EXPECT_TRUE(ui.messages.isEmpty());
    ui.answer(MsgAnswer::No);
    EXPECT_TRUE(ConvertBillNoStyle(context(), true));
    EXPECT_FALSE(ws->settings.AlphaNo);
    EXPECT_EQ(numberField(0).type, FieldType::Long);
    EXPECT_EQ(reloads, 0);
}

TEST_F(BillNoStyle, TheDialogConvertsWhenItsBoxChangesAndShowsTheStoredStyleAfterANo)
{
    insertNumbers({12});
    open();
    tab(4);
    auto *box = control<QCheckBox>("chkTNStyle");
    click("chkTNStyle");
    ui.answer(MsgAnswer::No);
    click("cmdApply");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(numberField(0).type, FieldType::Long);
    EXPECT_EQ(stored("AutoFeed"), "-1");   // the rest was saved

    click("chkTNStyle");
    ui.answer(MsgAnswer::Yes);
    click("cmdApply");
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(numbers(0), QVariantList({"0000012"}));
    EXPECT_EQ(ui.refreshes, QList<int>({3}));
}

// A number column that other tools or typed statements filled with text in places: ticking the box
// keeps those texts as the documents' numbers, zero-pads the numbers and leaves a missing one missing.
TEST_F(BillNoStyle, TextInTheNumberColumnIsKeptWhenNumbersBecomeText)
{
    insertNumbers({12, QStringLiteral("A-0012"), QStringLiteral("退货3"), QVariant(), -5});
    open();
    tab(4);
    click("chkTNStyle");
    ui.answer(MsgAnswer::Yes);
    click("cmdApply");
    EXPECT_EQ(ui.messages.first().text, kAskConvertNumbers);
    ASSERT_TRUE(control<QCheckBox>("chkTNStyle")->isChecked());
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(kTables[t].toStdString());
        EXPECT_EQ(numberField(t).type, FieldType::Text);
        EXPECT_EQ(numbers(t), QVariantList({"0000012", "A-0012", "退货3", "<null>", "-0000005"}));
    }
}

// Another workstation converted the numbers while this one still took them for numbers: ticking the
// box then finds them in the form wanted already. Nothing is converted again (a text number made
// into text once more would lose its letters), nothing is asked, and the box and the program's copy
// follow the account set. The same holds the other way round.
TEST_F(BillNoStyle, NumbersAnotherWorkstationConvertedAreNotConvertedAgain)
{
    insertNumbers({12});
    WorkingSettings other = ws->settings;   // the other workstation's copy
    RegistrySettings otherStore(ws->core.AppRegKey);
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(OptionsContext{db(), ui, other, otherStore, nullptr, {}}, true));
    insertNumbers({"A-0012"});
    ASSERT_FALSE(ws->settings.AlphaNo);

    open();
    tab(4);
    auto *box = control<QCheckBox>("chkTNStyle");
    ASSERT_FALSE(box->isChecked());
    click("chkTNStyle");
    ui.clear();
    click("cmdApply");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(numbers(t), QVariantList({"0000012", "A-0012"})) << t;
    EXPECT_TRUE(ws->settings.AlphaNo);
    EXPECT_EQ(stored("AlphaNo"), "True");
    EXPECT_TRUE(box->isChecked());

    // Back to numbers over there; unticking here converts nothing a second time either.
    db().exec(QStringLiteral("DELETE FROM 入库记录表 WHERE 入库单号 = 'A-0012'"));
    for (int t = 1; t < 4; ++t)
        db().exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = 'A-0012'").arg(kTables[t], kFields[t]));
    other.AlphaNo = true;
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(OptionsContext{db(), ui, other, otherStore, nullptr, {}}, false));
    ASSERT_EQ(numberField(0).type, FieldType::Long);
    click("chkTNStyle");
    ui.clear();
    click("cmdApply");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_FALSE(ws->settings.AlphaNo);
    EXPECT_EQ(stored("AlphaNo"), "False");
    EXPECT_EQ(numbers(0), QVariantList({12}));
}

// A save that a conversion stops (refused, or the kit positions then kept by a No) ends with the
// normal pointer and the status line back at idle, as every other stopped save does.
TEST_F(BillNoStyle, AStoppedSaveAfterAConversionGivesBackPointerAndStatusLine)
{
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), true));
    db().addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
    ASSERT_TRUE(FieldExists(&db(), QStringLiteral("套件配置表"), QStringLiteral("Position")));
    insertNumbers({"A-0012", "B-0012"});
    ui.setWaitCursor(false);
    ui.setStatusText(QStringLiteral("待命.."));
    open();
    tab(4);
    click("chkMultiPos");   // the positions are to go: asked after the conversion

    // Refused: two numbers would become one.
    click("chkTNStyle");
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click("cmdApply");
    EXPECT_EQ(ui.lastMessage(), kConversionFailed);
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));

    // Converted, then the kit positions kept by a No.
    db().exec(QStringLiteral("DELETE FROM 入库记录表 WHERE 入库单号 = 'B-0012'"));
    for (int t = 1; t < 4; ++t)
        db().exec(QStringLiteral("DELETE FROM \"%1\"").arg(kTables[t]));
    click("chkTNStyle");
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::No);
    click("cmdApply");
    EXPECT_EQ(ui.lastMessage(), kAskDropPositions);
    EXPECT_EQ(numbers(0), QVariantList({12}));
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

// The last number of each kind follows its records into the new form, so the number the entry window
// proposes next comes after the converted ones instead of starting again among them.
TEST_F(BillNoStyle, TheLastNumbersFollowTheRecords)
{
    ws->settings.AlphaNo = false;
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), true));
    insertNumbers({"A-0001", "A-0012"});
    const QStringList lasts{"A-0012", "", "0000012", "B7"};
    for (int kind = 0; kind < 4; ++kind) {
        if (!lasts[kind].isEmpty()) {
            ASSERT_TRUE(SetSysValue(QStringLiteral("LastCode%1").arg(kind), lasts[kind], db(), ui));
        }
    }

    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), false));
    EXPECT_EQ(stored("LastCode0"), "12");
    EXPECT_EQ(stored("LastCode1"), "<none>");
    EXPECT_EQ(stored("LastCode2"), "12");
    EXPECT_EQ(stored("LastCode3"), "7");
    EXPECT_EQ(NextBillCode(stored("LastCode0"), false), "13");

    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ConvertBillNoStyle(context(), true));
    EXPECT_EQ(stored("LastCode0"), "0000012");
    EXPECT_EQ(stored("LastCode1"), "<none>");
    EXPECT_EQ(NextBillCode(stored("LastCode0"), true), "0000013");
    EXPECT_EQ(numbers(0), QVariantList({"0000001", "0000012"}));
}

// A conversion the account set refuses at one of its last writes (a kind's last number, the style
// itself) is said and leaves every record table, the numbers, the last numbers and the style as they
// were; done again once the writes go through, it gives what it would have given the first time.
TEST_F(BillNoStyle, AConversionRefusedAtItsLastWritesChangesNothingAndCanBeDoneAgain)
{
    for (const char *refused : {"LastCode2", "AlphaNo"}) {
        SCOPED_TRACE(refused);
        ws->settings.AlphaNo = false;
        for (int t = 0; t < 4; ++t)
            db().exec(QStringLiteral("DELETE FROM \"%1\"").arg(kTables[t]));
        ASSERT_TRUE(db().field(kTables[0], kFields[0]).has_value());
        if (numberField(0).type != FieldType::Long) {
            ui.answer(MsgAnswer::Yes);
            ws->settings.AlphaNo = true;
            ASSERT_TRUE(ConvertBillNoStyle(context(), false));
        }
        insertNumbers({12, 345});
        ASSERT_TRUE(SetSysValue(QStringLiteral("LastCode2"), QStringLiteral("345"), db(), ui));
        ASSERT_TRUE(SetSysValue(QStringLiteral("AlphaNo"), QStringLiteral("False"), db(), ui));
        std::array<int, 4> positions{};
        for (int t = 0; t < 4; ++t)
            positions[t] = position(t);
        ui.clear();
        {
            RefusedWrite refusal(db(), QStringLiteral("系统信息表"), RefusedWrite::Write::Update,
                                 QStringLiteral("NEW.Type='%1'").arg(QString::fromUtf8(refused)));
            ui.answer(MsgAnswer::Yes);
            EXPECT_FALSE(ConvertBillNoStyle(context(), true));
        }
        EXPECT_GE(ui.messages.size(), 2) << ui.lastMessage().toStdString();
        EXPECT_FALSE(ws->settings.AlphaNo);
        EXPECT_EQ(stored("AlphaNo"), "False");
        EXPECT_EQ(stored("LastCode2"), "345");
        for (int t = 0; t < 4; ++t) {
            SCOPED_TRACE(kTables[t].toStdString());
            EXPECT_EQ(numberField(t).type, FieldType::Long);
            EXPECT_EQ(numbers(t), QVariantList({12, 345}));
        }
        expectShapeKept(positions);

        ui.clear();
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(ConvertBillNoStyle(context(), true));
        EXPECT_TRUE(ws->settings.AlphaNo);
        EXPECT_EQ(stored("AlphaNo"), "True");
        EXPECT_EQ(stored("LastCode2"), "0000345");
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(numberField(t).type, FieldType::Text);
            EXPECT_EQ(numbers(t), QVariantList({"0000012", "0000345"}));
        }
        expectShapeKept(positions);
    }
}

TEST_F(BillNoStyle, DigitsOfATextNumber)
{
    EXPECT_EQ(DigitsOfNumber("A-0012"), 12);
    EXPECT_EQ(DigitsOfNumber("03/15"), 315);
    EXPECT_EQ(DigitsOfNumber("ABC"), 0);
    EXPECT_EQ(DigitsOfNumber("2147483647"), 2147483647);
    EXPECT_FALSE(DigitsOfNumber("2147483648").has_value());
}

} // namespace
} // namespace kv::test
