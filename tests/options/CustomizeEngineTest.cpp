// The customization engine on a real account set: table descriptors, the pending field edits,
// applying them (schema, data, metadata, definition string, register query, the record view's
// columns; rollback leaving the file byte for byte as it was), name checks and the document scripts
// as the entry window's loader reads them.
#include "core/SchemaViews.h"
#include "core/SysValues.h"
#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "options/ApplyFieldChanges.h"
#include "options/CustomTableInfo.h"
#include "options/DocumentScripts.h"
#include "options/FieldEdits.h"
#include "options/UserTables.h"
#include "script/ScriptObjects.h"
#include "support/Rows.h"
#include "support/TempAccountSet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <functional>

namespace kv::test {
namespace {

// The records table most tests here work on. Its user fields are described by the setting
// ActionEX0 and by settings.ActionEXDefs[0], and the query 入库登记表 is built over it, so a change of
// its fields has to reach all of these together.
const QString kIn = QStringLiteral("入库记录表");

// Shared ground for the engine tests. googletest builds the fixture anew for each test, so every
// test starts from the same two user fields, three rows and definition string, whatever the one
// before applied.
class CustomizeEngine : public TempAccountSet
{
protected:
    void SetUp() override
    {
        journal = JournalMode::Rollback;   // the file alone then holds everything committed
        // An ASSERT inside the base SetUp would leave just that function. The wrapper ends this
        // one too, so the lines below do not run without a database.
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        LoadAccountSettings(database(), ui, settings);
        // Two user fields of the stock-in records with three rows.
        database().addField(kIn, FieldDef::text(QStringLiteral("颜色"), 20));
        // Long is type code 4 in the field edits below, text is code 10.
        database().addField(kIn, FieldDef::of(QStringLiteral("批号"), FieldType::Long));
        // One short value, one of eight Chinese characters and a null; the numbers have two and
        // three digits. So a narrower field has in one column a value that fits, a value that is
        // cut and a value that must stay null.
        const QVariantList colours{QStringLiteral("红"), QStringLiteral("很长很长的颜色值"), QVariant()};
        const QVariantList numbers{12, 345, QVariant()};
        for (int i = 0; i < 3; ++i)
            database().exec(QStringLiteral("INSERT INTO 入库记录表(ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 颜色, 批号) "
                                           "VALUES(1, ?, 1, 2, 2, '2026-01-02 00:00:00', '默认', ?, ?)"),
                            {i + 1, colours.at(i), numbers.at(i)});
        // Items are split by semicolons, each as name, goods column, save flag. So 批号,型号,1 is the
        // field 批号 with goods column 型号 and saveNewValue on, while 颜色,,0 has no goods column and
        // the flag off.
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActionEX0"), QStringLiteral("颜色,,0;批号,型号,1"), database(), ui));
        // The settings were loaded before the string was stored, so the copy in memory is set by
        // hand; the rebuild in the next line takes its definition from that copy.
        settings.ActionEXDefs[0] = QStringLiteral("颜色,,0;批号,型号,1");
        RebuildRegisterQueries(0, database(), settings);
        // The tests count messages, so whatever the set-up reported has to go first.
        ui.clear();
    }

public:
    // Public and static because the edit lambdas of the case table call it from outside the
    // fixture. The compare is exact in case. A missing name gives -1, which those lambdas would
    // use as an index, so they must name a field the table has.
    static int indexOf(const FieldEdits &edits, const QString &name)
    {
        for (int i = 0; i < edits.size(); ++i)
            if (edits.at(i).name == name)
                return i;
        return -1;
    }

protected:
    CustomTableInfo info(const QString &table) { return GetCustomInfo(database(), ui, table); }
    // Reads the descriptor and the fields afresh on each call, so a list taken before a change in
    // the database knows nothing of that change.
    FieldEdits editsOf(const QString &table) { return LoadFieldEdits(database(), info(table), settings); }
    // Gives one column as texts in rowid order, which is the order of insertion here; a null reads
    // as "<null>". Both names go in with one arg call, so a name such as 占比%2 is not taken for a
    // placeholder.
    QStringList column(const QString &table, const QString &field)
    {
        QSqlQuery q = database().exec(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid").arg(field, table));
        return rowTexts(q);
    }
    QString stored(const QString &key) { return GetSysValue(key, QStringLiteral("<none>"), database(), ui); }
    // Hashes the file as it lies on disk. That covers all committed data only in the rollback
    // journal mode set in SetUp; with a write-ahead log, committed pages could still be in the
    // file beside it.
    QByteArray fileHash()
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // The window's copy of the settings. ApplyFieldChanges has to keep its definition equal to the
    // stored one on success and leave it alone otherwise.
    WorkingSettings settings;
};

// One row of the table below: what to change in the pending edits, how the questions are answered,
// and the state expected afterwards in the schema, the definition and one column's data.
struct ApplyCase
{
    // Also becomes part of the test's name, for which googletest takes only ASCII letters, digits
    // and underscores.
    const char *name;
    // Works on the edits in memory; nothing reaches the database before ApplyFieldChanges.
    std::function<void(FieldEdits &)> edit;
    QList<MsgAnswer> answers;          // after the confirmation, which is answered Yes
    ApplyOutcome outcome;
    QStringList columns;               // user columns of 入库记录表 afterwards, in order
    QString definition;                // ActionEX0 afterwards
    // Left empty when no user column remains to be read, as after deleting both; the values are
    // then not compared.
    QString checkedColumn;             // its values afterwards
    QStringList values;
    int questions;                     // question boxes asked, the confirmation included
};

class ApplyCases : public CustomizeEngine, public ::testing::WithParamInterface<ApplyCase> {};

// Runs one case from loaded edits to the applied or rolled back result. The answers are queued
// ahead, since ApplyFieldChanges asks its questions while it runs.
TEST_P(ApplyCases, OnTheStockInRecords)
{
    const ApplyCase &c = GetParam();
    FieldEdits edits = editsOf(kIn);
    c.edit(edits);
    // Answers are used in the order they are queued, so the confirmation's Yes comes ahead of
    // those of the case.
    ui.answer(MsgAnswer::Yes);
    for (MsgAnswer a : c.answers)
        ui.answer(a);
    // The edits so far are in memory only, so this is the state that a cancelled or failed apply
    // has to bring back.
    const QByteArray before = fileHash();
    // A copy, because ApplyFieldChanges may write a new string into the settings.
    const QString formerDefinition = settings.ActionEXDefs[0];

    EXPECT_EQ(ApplyFieldChanges(database(), ui, settings, info(kIn), edits), c.outcome);

    // Counts just the boxes with Yes and No. The message of a failed apply is no question, so the
    // failing cases still expect 1.
    int questions = 0;
    for (const auto &m : ui.messages)
        questions += m.buttons == MsgButtons::YesNo;
    EXPECT_EQ(questions, c.questions);
    // The table has ten built-in columns ahead of the user fields. Comparing the rest as a list
    // checks their order as well as their names.
    QStringList user = columnNames(kIn).mid(10);
    EXPECT_EQ(user, c.columns);
    EXPECT_EQ(stored(QStringLiteral("ActionEX0")), c.definition);
    EXPECT_EQ(settings.ActionEXDefs[0], c.definition);
    if (!c.checkedColumn.isEmpty()) {
        EXPECT_EQ(column(kIn, c.checkedColumn), c.values);
    }
    // The register query, and so the record view's columns, carry exactly the user fields.
    const QStringList view = database().columnNames(QStringLiteral("入库登记表"));
    for (const QString &f : c.columns)
        EXPECT_TRUE(view.contains(f)) << f.toStdString();
    // These are the two names a case can rename or delete. Once gone from the table they must be
    // gone from the register query too, or it would name a column that does not exist.
    for (const QString &gone : {QStringLiteral("颜色"), QStringLiteral("批号")}) {
        if (!c.columns.contains(gone)) {
            EXPECT_FALSE(view.contains(gone)) << gone.toStdString();
        }
    }
    // SQLite resolves the columns of a view when the view is used, so running the query shows that
    // it still fits the rebuilt table; listing its names alone would say less.
    EXPECT_EQ(database().exec(QStringLiteral("SELECT count(*) FROM 入库登记表")).next(), true);
    if (c.outcome == ApplyOutcome::Applied) {
        // One refresh after a successful apply, and none in the other branch, where nothing has
        // changed to be shown.
        EXPECT_EQ(ui.refreshes, QList<int>{3});
    } else {
        // Holds for Cancelled and Failed alike. Equal bytes are a stricter test than equal rows: a
        // change undone by a second committed write would show here.
        EXPECT_EQ(fileHash(), before) << "rolled back byte for byte";
        EXPECT_EQ(settings.ActionEXDefs[0], formerDefinition);
        EXPECT_TRUE(ui.refreshes.isEmpty());
    }
}

// The user columns as SetUp made them, for the cases that leave names and order as they were.
const QStringList kBoth{QStringLiteral("颜色"), QStringLiteral("批号")};

// After the outcome each row gives the columns, the definition, the column read back with its
// values, and the number of questions. 1 is the confirmation alone, 3 adds the width and the loss
// question. A Chinese character counts as two in a text width, so width 4 cuts 很长很长的颜色值 to 很长. The
// last two cases set the name directly instead of calling RenameFieldEdit, so it is
// ApplyFieldChanges itself that has to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplyCases,
    ::testing::Values(
        ApplyCase{"NoEditsRewritesTheDefinition", [](FieldEdits &) {}, {}, ApplyOutcome::Applied, kBoth,
                  "颜色,,0;批号,型号,1", "批号", {"12", "345", "<null>"}, 1},
        ApplyCase{"NewTextField",
                  [](FieldEdits &e) { QString m; AddFieldEdit(e, QStringLiteral("规格"), &m); },
                  {}, ApplyOutcome::Applied, {"颜色", "批号", "规格"}, "颜色,,0;批号,型号,1;规格,,0", "规格",
                  {"<null>", "<null>", "<null>"}, 1},
        ApplyCase{"RenameKeepsDataAndDefinition",
                  [](FieldEdits &e) {
                      QString m;
                      // Looked up by name because the list holds the built-in fields as well, so a
                      // user field's position in it is not its position among the user fields.
                      const int i = CustomizeEngine::indexOf(e, QStringLiteral("颜色"));
                      RenameFieldEdit(e, i, QStringLiteral("色彩"), &m);
                      // These two become the second and third part of the item, giving 色彩,名称,1 in
                      // place of 颜色,,0.
                      e[i].defaultGoodsColumn = QStringLiteral("名称");
                      e[i].saveNewValue = true;
                  },
                  {}, ApplyOutcome::Applied, {"色彩", "批号"}, "色彩,名称,1;批号,型号,1", "色彩",
                  {"红", "很长很长的颜色值", "<null>"}, 1},
        ApplyCase{"LongToWideTextCopiesNumbersAsText",
                  [](FieldEdits &e) {
                      // Width 50 has room for any Long written as digits, so nothing is asked
                      // beyond the confirmation.
                      const int i = CustomizeEngine::indexOf(e, QStringLiteral("批号"));
                      e[i].type = 10;
                      e[i].size = 50;
                  },
                  {}, ApplyOutcome::Applied, kBoth, "颜色,,0;批号,型号,1", "批号", {"12", "345", "<null>"}, 1},
        ApplyCase{"RenameAndRetypeAtTheOldPlace",
                  [](FieldEdits &e) {
                      QString m;
                      const int i = CustomizeEngine::indexOf(e, QStringLiteral("批号"));
                      // Name and type change in one apply, and the field must still come second,
                      // after 颜色, with its goods column 型号 carried over to the new name.
                      RenameFieldEdit(e, i, QStringLiteral("批次"), &m);
                      e[i].type = 10;
                      e[i].size = 8;
                  },
                  {}, ApplyOutcome::Applied, {"颜色", "批次"}, "颜色,,0;批次,型号,1", "批次", {"12", "345", "<null>"}, 1},
        ApplyCase{"LongToNarrowTextAsksWidthAndLoss",
                  [](FieldEdits &e) {
                      // Width 2 holds "12" whole but cuts "345" to "34", hence both the width
                      // question and the loss question.
                      const int i = CustomizeEngine::indexOf(e, QStringLiteral("批号"));
                      e[i].type = 10;
                      e[i].size = 2;
                  },
                  {MsgAnswer::Yes, MsgAnswer::Yes}, ApplyOutcome::Applied, kBoth, "颜色,,0;批号,型号,1", "批号",
                  {"12", "34", "<null>"}, 3},
        ApplyCase{"NarrowingDeclinedAtTheWidthQuestion",
                  [](FieldEdits &e) { e[CustomizeEngine::indexOf(e, QStringLiteral("颜色"))].size = 4; },
                  {MsgAnswer::No}, ApplyOutcome::Cancelled, kBoth, "颜色,,0;批号,型号,1", "颜色",
                  {"红", "很长很长的颜色值", "<null>"}, 2},
        ApplyCase{"NarrowingCutsAfterBothQuestions",
                  [](FieldEdits &e) { e[CustomizeEngine::indexOf(e, QStringLiteral("颜色"))].size = 4; },
                  {MsgAnswer::Yes, MsgAnswer::Yes}, ApplyOutcome::Applied, kBoth, "颜色,,0;批号,型号,1", "颜色",
                  {"红", "很长", "<null>"}, 3},
        ApplyCase{"RetypeLosingValuesDeclined",
                  [](FieldEdits &e) { e[CustomizeEngine::indexOf(e, QStringLiteral("颜色"))].type = 4; },
                  {MsgAnswer::Yes, MsgAnswer::No}, ApplyOutcome::Cancelled, kBoth, "颜色,,0;批号,型号,1", "颜色",
                  {"红", "很长很长的颜色值", "<null>"}, 3},
        ApplyCase{"RetypeLosingValuesAccepted",
                  [](FieldEdits &e) { e[CustomizeEngine::indexOf(e, QStringLiteral("颜色"))].type = 4; },
                  {MsgAnswer::Yes, MsgAnswer::Yes}, ApplyOutcome::Applied, kBoth, "颜色,,0;批号,型号,1", "颜色",
                  {"<null>", "<null>", "<null>"}, 3},
        ApplyCase{"DeleteDropsFieldDataAndDefinition",
                  [](FieldEdits &e) { e[CustomizeEngine::indexOf(e, QStringLiteral("批号"))].deleted = true; },
                  {}, ApplyOutcome::Applied, {"颜色"}, "颜色,,0", "颜色", {"红", "很长很长的颜色值", "<null>"}, 1},
        ApplyCase{"DeleteAllLeavesAnEmptyDefinition",
                  [](FieldEdits &e) {
                      e[CustomizeEngine::indexOf(e, QStringLiteral("批号"))].deleted = true;
                      e[CustomizeEngine::indexOf(e, QStringLiteral("颜色"))].deleted = true;
                  },
                  {}, ApplyOutcome::Applied, {}, "", "", {}, 1},
        ApplyCase{"ProtectedFieldRenameIsReportedNotSkipped",
                  [](FieldEdits &e) { e[CustomizeEngine::indexOf(e, QStringLiteral("数量"))].name = QStringLiteral("件数"); },
                  {}, ApplyOutcome::Failed, kBoth, "颜色,,0;批号,型号,1", "颜色", {"红", "很长很长的颜色值", "<null>"}, 1},
        ApplyCase{"NameThatBreaksTheDefinitionIsRefused",
                  [](FieldEdits &e) { e[CustomizeEngine::indexOf(e, QStringLiteral("颜色"))].name = QStringLiteral("颜,色"); },
                  {}, ApplyOutcome::Failed, kBoth, "颜色,,0;批号,型号,1", "颜色", {"红", "很长很长的颜色值", "<null>"}, 1}),
    [](const ::testing::TestParamInfo<ApplyCase> &p) { return std::string(p.param.name); });

// The cases run one after another on the same table and their fields pile up, so each case needs a
// field name of its own. The type codes used are 10 for text, 8 for dates, 4 for Long and 1 for
// yes/no.
TEST_F(CustomizeEngine, RetypedUserFieldsKeepWhatTheNewTypeCanHoldAndEmptyTheRest)
{
    // One user field per case, with a value on each of the three lines; every question is answered
    // Yes. A value the new type cannot hold becomes empty and is counted in the loss question.
    struct Case
    {
        // Has to equal the name inside the definition beside it, since the field is added under
        // that one and looked up under this one.
        const char *field;
        FieldDef before;
        // Written to the rows with 入库单号 1, 2 and 3, in this order.
        QVariantList values;
        // The code and width put into the edit, that is, what the field is to become.
        int type, size;
        QStringList after;
        int lost;   // lines named by the loss question, 0: not asked
        int yes;    // questions answered, the confirmation included
    };
    const auto def = [](const char *name, FieldType type, int size = 0) {
        return FieldDef::of(QString::fromUtf8(name), type, size);
    };
    // Halves go to the even number: 2.5 gives 2, 3.5 gives 4, -1.5 gives -2, and "1,234.5" is read
    // with its separator and gives 1234. 2.50004 must give 3; cut to four decimals first it would
    // be 2.5 and end as 2. A date put into text of width 10 loses its time and is counted even at
    // midnight, so 到期 names 2 lines, while its null is not counted.
    const Case cases[] = {
        {"重量", def("重量", FieldType::Currency), {12.3456, 0.5, QVariant()}, 10, 10, {"12.3456", "0.5", "<null>"}, 0, 1},
        // Amounts become the digits they are, never an exponent form of them.
        {"总价", def("总价", FieldType::Currency), {1000000.0, 0.0001, 15000000.0}, 10, 20, {"1000000", "0.0001", "15000000"}, 0, 1},
        {"比重", def("比重", FieldType::Double), {0.00002, 123.25, -3e6}, 10, 30, {"0.00002", "123.25", "-3000000"}, 0, 1},
        {"到期", def("到期", FieldType::Date), {QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("2025-12-31 23:59:59"), QVariant()},
         10, 10, {"2024-03-05", "2025-12-31", "<null>"}, 2, 2},
        {"送达", def("送达", FieldType::Text, 20), {QStringLiteral("2024-3-5"), QStringLiteral("2024/12/31 8:05"), QStringLiteral("明天")},
         8, 8, {"2024-03-05 00:00:00", "2024-12-31 08:05:00", "<null>"}, 1, 3},
        // Dates at the ends of a leap February and of a year: a 29 February that no calendar has
        // becomes empty and is counted; the last second of a year keeps its time, and a wide text
        // field takes each date whole, in its stored form.
        {"截止", def("截止", FieldType::Text, 20), {QStringLiteral("2004-2-29"), QStringLiteral("2003-02-29"), QStringLiteral("2003-12-31 23:59:59")},
         8, 8, {"2004-02-29 00:00:00", "<null>", "2003-12-31 23:59:59"}, 1, 3},
        {"交付", def("交付", FieldType::Date), {QStringLiteral("2004-02-29 00:00:00"), QStringLiteral("2003-12-31 23:59:59"), QStringLiteral("2004-01-01 00:00:00")},
         10, 30, {"2004-02-29 00:00:00", "2003-12-31 23:59:59", "2004-01-01 00:00:00"}, 0, 1},
        {"件数", def("件数", FieldType::Double), {2.5, 3.5, -1.5}, 4, 4, {"2", "4", "-2"}, 0, 2},
        // Rounded once, to the whole number: just above a half goes up.
        {"净重", def("净重", FieldType::Double), {2.50004, -2.50004, 0.50004}, 4, 4, {"3", "-3", "1"}, 0, 2},
        {"箱数", def("箱数", FieldType::Text, 10), {QStringLiteral("2.50004"), QStringLiteral("-0.50004"), QStringLiteral("1,234.5")},
         4, 4, {"3", "-1", "1234"}, 0, 2},
        {"合格", def("合格", FieldType::Text, 10), {QStringLiteral("是"), QStringLiteral("待定"), QStringLiteral(" False ")},
         1, 1, {"1", "<null>", "0"}, 1, 3},
        // A name holding a percent sign and a digit is the name, never a place for a value.
        {"占比%2", def("占比%2", FieldType::Double), {2.5, 3.5, -1.5}, 4, 4, {"2", "4", "-2"}, 0, 2},
        {"折扣%2", def("折扣%2", FieldType::Text, 10), {QStringLiteral("1.5"), QStringLiteral("八折"), QStringLiteral("2")},
         4, 4, {"2", "<null>", "2"}, 1, 3},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.field);
        SCOPED_TRACE(c.field);
        // Added straight to the database, so the edits must be read after this to contain the
        // field.
        database().addField(kIn, c.before);
        for (int row = 0; row < 3; ++row)
            database().exec(QStringLiteral("UPDATE 入库记录表 SET \"%1\" = ? WHERE 入库单号 = ?").arg(name), {c.values.at(row), row + 1});
        FieldEdits edits = editsOf(kIn);
        const int i = indexOf(edits, name);
        // Stops before the index is used, as -1 would reach outside the list.
        ASSERT_GE(i, 0);
        edits[i].type = c.type;
        edits[i].size = c.size;
        // Drops the messages of the case before, so that the count at the end of the loop is this
        // case's own.
        ui.clear();
        // Exactly as many answers as questions expected. One question more would get no Yes and
        // the apply would not end as Applied; one fewer shows in the message count below.
        for (int k = 0; k < c.yes; ++k)
            ui.answer(MsgAnswer::Yes);
        ASSERT_EQ(ApplyFieldChanges(database(), ui, settings, info(kIn), edits), ApplyOutcome::Applied) << ui.lastMessage().toStdString();
        EXPECT_EQ(column(kIn, name), c.after);
        // The loss question is picked out by its wording, since the confirmation and the width
        // question may stand in the same list.
        QString lossQuestion;
        for (const auto &m : ui.messages)
            if (m.text.contains(QStringLiteral("不能完整转换")))
                lossQuestion = m.text;
        // For 送达 the text must contain 字段[送达]有 1 行, as only 明天 is no date. Name and number are
        // filled in by one arg call, so the %2 in 折扣%2 stays part of the name.
        if (c.lost == 0)
            EXPECT_TRUE(lossQuestion.isEmpty()) << lossQuestion.toStdString();
        else
            EXPECT_TRUE(lossQuestion.contains(QStringLiteral("字段[%1]有 %2 行").arg(name, QString::number(c.lost))))
                << lossQuestion.toStdString();
        // Counts messages of every kind, so a notice besides the expected questions would fail the
        // case too.
        EXPECT_EQ(ui.messages.size(), c.yes);
        // The other user fields keep their values.
        EXPECT_EQ(column(kIn, QStringLiteral("颜色")), (QStringList{"红", "很长很长的颜色值", "<null>"}));
        // Retyping one field must not shift or convert the values of its neighbours.
        EXPECT_EQ(column(kIn, QStringLiteral("批号")), (QStringList{"12", "345", "<null>"}));
    }
}

// User fields of the stock-in records added, renamed, retyped and deleted in random batches, some
// applied and some dropped, with values typed into the records between them. After every step the
// table's user columns, their order and values, the definition string and the register view are
// compared with a model the test keeps itself. A run is named by its starting number.
TEST_F(CustomizeEngine, UserFieldsEditedInRandomBatchesMatchTheModel)
{
    // What the test believes about one user field. The vector's order stands for the order of the
    // columns, so new fields go to the end and a renamed or retyped one keeps its place.
    struct Field
    {
        QString name;
        bool number;          // 长整型, else 文本型 of width 10
        QStringList values;   // the three lines, as read back
    };
    // Color and color differ only in case, which SQLite ignores in column names, so the batches
    // often meet a name that is taken in another spelling.
    const QStringList names{QStringLiteral("颜色"), QStringLiteral("批号"), QStringLiteral("产地"), QStringLiteral("Color"),
                            QStringLiteral("color"), QStringLiteral("等级")};
    // The built-in columns, taken once as everything but the two fields SetUp added. No batch
    // touches them, so whatever else the table shows later is a user field.
    const QStringList core = [&] {
        QStringList c = columnNames(kIn);
        c.removeAll(QStringLiteral("颜色"));
        c.removeAll(QStringLiteral("批号"));
        return c;
    }();
    // Texts typed into the records' text fields.
    const char *const texts[] = {"12", "红", "3.5", "0", "2.5"};
    // Fixed starting numbers make the runs repeatable, and the trace names the number and the
    // batch of a failure.
    for (const quint32 startNumber : {20261218u, 5u}) {
        SCOPED_TRACE(::testing::Message() << "random batches, starting number " << startNumber);
        QRandomGenerator random(startNumber);
        // Each run goes on from the fields the one before left.
        std::vector<Field> model;
        // The second run starts with the first run's fields still in the table, so the model is
        // read from the database instead of being written down here.
        for (const FieldEdit &e : editsOf(kIn))
            if (!e.isProtected && !e.hidden)
                model.push_back({e.name, e.type == 4, column(kIn, e.name)});
        for (int batch = 1; batch <= 25; ++batch) {
            SCOPED_TRACE(::testing::Message() << "batch " << batch);
            FieldEdits edits = editsOf(kIn);
            // The batch works on a copy, which becomes the model only after a successful apply; a
            // dropped batch leaves the model as it was.
            std::vector<Field> pending = model;
            // Runs in step with pending, index by index: each push and erase below is done on
            // both, otherwise a field would be converted from another one's old values.
            std::vector<QString> pendingOld;   // the name each pending field has in the table, or empty
            for (const Field &f : model)
                pendingOld.push_back(f.name);
            // Looks at the old names as well as the new ones, and at deleted entries too, because
            // until the apply the table still has those columns. A field's own name counts as
            // taken, so a change of case alone is not tried here.
            const auto taken = [&](const QString &name) {
                for (const FieldEdit &e : edits)
                    if (e.name.compare(name, Qt::CaseInsensitive) == 0 || e.oldName.compare(name, Qt::CaseInsensitive) == 0)
                        return true;
                return false;
            };
            // Finds the entry anew at each use, since a reference into the list need not stay
            // valid when an entry is appended. The name must be the current one in exactly this
            // spelling.
            const auto editOf = [&](const QString &name) -> FieldEdit & { return edits[indexOf(edits, name)]; };
            // One to three steps, as bounded(3) gives 0 to 2. A step whose name is taken is spent
            // without effect, so a batch may also end up with no edit at all.
            for (int k = 0, n = 1 + random.bounded(3); k < n; ++k) {
                // 0 adds, 1 renames, 2 switches between number and text, 3 deletes. With no field
                // left, any draw adds one.
                const int op = random.bounded(4);
                if (op == 0 || pending.empty()) {
                    const QString name = names.at(random.bounded(int(names.size())));
                    if (taken(name))
                        continue;
                    // The type is left at the default, which the model takes to be text.
                    FieldEdit e;
                    e.oldName = e.name = name;
                    edits << e;
                    pending.push_back({name, false, {"<null>", "<null>", "<null>"}});
                    // No field of the model has an empty name, so the conversion below finds no
                    // former values for a new field and leaves its nulls alone.
                    pendingOld.push_back(QString());
                    continue;
                }
                const int at = random.bounded(int(pending.size()));
                Field &f = pending[size_t(at)];
                if (op == 1) {
                    const QString name = names.at(random.bounded(int(names.size())));
                    if (taken(name))
                        continue;
                    // The entry is looked up by the old name, so this must come before the model's
                    // name changes. Its oldName is left as it is, which ties the edit to the
                    // column in the table.
                    editOf(f.name).name = name;
                    f.name = name;
                } else if (op == 2) {
                    FieldEdit &e = editOf(f.name);
                    // Two switches in one batch cancel out. The values are therefore not converted
                    // here but after the apply, by comparing the type before the batch with the
                    // one at its end.
                    f.number = !f.number;
                    e.type = f.number ? 4 : 10;
                    e.size = f.number ? 4 : 10;
                } else {
                    // The entry stays in the edits with its flag set, so its name remains taken
                    // for the rest of the batch; only the model forgets the field.
                    editOf(f.name).deleted = true;
                    pending.erase(pending.begin() + at);
                    pendingOld.erase(pendingOld.begin() + at);
                }
            }
            // About one batch in four. The model is not replaced, so the checks after a later
            // applied batch would show if anything of this one had got through.
            if (random.bounded(4) == 0)
                continue;   // the window closed or another table chosen: nothing applied
            // More than enough for the confirmation and what may follow it. How many are asked
            // depends on the batch and is not checked here.
            for (int k = 0; k < 6; ++k)
                ui.answer(MsgAnswer::Yes);
            ASSERT_EQ(ApplyFieldChanges(database(), ui, settings, info(kIn), edits), ApplyOutcome::Applied)
                << ui.lastMessage().toStdString();
            // A field that is a number now and was text before the batch: a text that reads as a
            // number becomes the whole number (halves to even), any other text is lost. Into text,
            // a number keeps its digits.
            for (Field &f : pending) {
                // The position of f in pending gives its old name, and that name finds the field
                // in the model as it was before the batch. This works only while model is not yet
                // replaced.
                const auto before = std::find_if(model.begin(), model.end(), [&](const Field &m) {
                    return &f - pending.data() < int(pendingOld.size()) && m.name == pendingOld[size_t(&f - pending.data())];
                });
                if (f.number && before != model.end() && !before->number)
                    for (QString &v : f.values) {
                        // "2.5" becomes 2 and "3.5" becomes 4, as nearbyint rounds halves to even
                        // in the default mode. 红 does not parse and becomes null; the marker
                        // "<null>" does not parse either and so stays what it is.
                        bool isNumber = false;
                        const double d = v.toDouble(&isNumber);
                        v = isNumber ? QString::number(qint64(std::nearbyint(d))) : QStringLiteral("<null>");
                    }
            }
            model = pending;

            // Now and then values typed into the records' text fields.
            for (Field &f : model)
                if (!f.number && random.bounded(2))
                    for (int row = 0; row < 3; ++row) {
                        // All these texts fit in width 10, so they are stored whole and the model
                        // can take them over unchanged.
                        const QString typed = QString::fromUtf8(texts[random.bounded(int(std::size(texts)))]);
                        database().exec(QStringLiteral("UPDATE 入库记录表 SET \"%1\" = ? WHERE 入库单号 = ?").arg(f.name),
                                        {typed, row + 1});
                        f.values[row] = typed;
                    }

            // Taking the core columns away keeps the order of the rest, so the comparison with the
            // model below checks order too.
            QStringList userColumns = columnNames(kIn);
            for (const QString &c : core)
                userColumns.removeAll(c);
            QStringList expectedNames, definedNames;
            for (const Field &f : model) {
                expectedNames << f.name;
                // After a table rebuild this would show values that slipped to another row or into
                // another field.
                EXPECT_EQ(column(kIn, f.name), f.values) << f.name.toStdString();
                // The register view shows the field under its name.
                EXPECT_NO_THROW(database().exec(QStringLiteral("SELECT \"%1\" FROM 入库登记表").arg(f.name)))
                    << f.name.toStdString();
            }
            // Fatal, because further batches on a model that no longer matches the table would
            // only repeat the same failure.
            ASSERT_EQ(userColumns, expectedNames);
            // Just the names are compared, the part before the first comma. Skipping empty parts
            // makes an empty definition give no names instead of one empty name.
            for (const QString &item : stored(QStringLiteral("ActionEX0")).split(u';', Qt::SkipEmptyParts))
                definedNames << item.section(u',', 0, 0);
            EXPECT_EQ(definedNames, expectedNames);
        }
    }
}

// No answer is queued, so the confirmation gets its default, and that must be No where a field
// would be deleted.
TEST_F(CustomizeEngine, DeletingAFieldAsksWithNoAsTheDefault)
{
    FieldEdits edits = editsOf(kIn);
    edits[indexOf(edits, QStringLiteral("批号"))].deleted = true;
    // Declined is a No to the confirmation itself; a No to one of the later questions gives
    // Cancelled.
    EXPECT_EQ(ApplyFieldChanges(database(), ui, settings, info(kIn), edits), ApplyOutcome::Declined);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, kApplyQuestion);
    EXPECT_EQ(ui.messages.first().answer, MsgAnswer::No);
    EXPECT_TRUE(columnNames(kIn).contains(QStringLiteral("批号")));
}

TEST_F(CustomizeEngine, DefinitionThatCannotBeStoredRollsBackEverythingByteForByte)
{
    // Makes just the write of the definition string fail. By then the added and the deleted field
    // may already be done in the table, which is what the rollback has to undo.
    database().exec(QStringLiteral("CREATE TRIGGER refuse_ex BEFORE UPDATE ON 系统信息表 WHEN NEW.Type='ActionEX0' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    FieldEdits edits = editsOf(kIn);
    QString m;
    AddFieldEdit(edits, QStringLiteral("规格"), &m);
    edits[indexOf(edits, QStringLiteral("批号"))].deleted = true;
    // Taken after the trigger was created, since that too is written to the file.
    const QByteArray before = fileHash();
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(ApplyFieldChanges(database(), ui, settings, info(kIn), edits), ApplyOutcome::Failed);
    EXPECT_EQ(fileHash(), before);
    // The settings in memory are outside the database's rollback, so they are checked on their
    // own.
    EXPECT_EQ(settings.ActionEXDefs[0], QStringLiteral("颜色,,0;批号,型号,1"));
    EXPECT_EQ(column(kIn, QStringLiteral("批号")), (QStringList{"12", "345", "<null>"}));
}

TEST_F(CustomizeEngine, MetadataRowsFollowTheChange)
{
    FieldEdits edits = editsOf(kIn);
    QString m;
    const int added = AddFieldEdit(edits, QStringLiteral("规格"), &m);
    // A required field is added to a table that already has three rows without a value for it, and
    // the apply still succeeds.
    edits[added].required = true;
    edits[added].allowEmpty = false;
    const int colour = indexOf(edits, QStringLiteral("颜色"));
    // Widening from 20 to 30 asks nothing extra, so the one Yes below is enough.
    edits[colour].size = 30;
    edits[colour].allowEmpty = false;
    ui.answer(MsgAnswer::Yes);
    ASSERT_EQ(ApplyFieldChanges(database(), ui, settings, info(kIn), edits), ApplyOutcome::Applied);
    const FieldDef sizeField = *database().field(kIn, QStringLiteral("规格"));
    EXPECT_EQ(sizeField.type, FieldType::Text);
    // Width 10 is what AddFieldEdit gives a new field; the test did not set it.
    EXPECT_EQ(sizeField.size, 10);
    EXPECT_TRUE(sizeField.required);
    // allowEmpty in the edit is what the field definition calls allowZeroLength.
    EXPECT_FALSE(sizeField.allowZeroLength);
    const FieldDef c = *database().field(kIn, QStringLiteral("颜色"));
    EXPECT_EQ(c.size, 30);
    EXPECT_FALSE(c.allowZeroLength);
    // The rules hold for later writes, and the indexes of the table survived the rebuild.
    EXPECT_THROW(database().exec(QStringLiteral("UPDATE 入库记录表 SET 颜色='' WHERE 入库单号=1")), DbError);
    // Dropping a table in SQLite drops its indexes as well, so a rebuild has to create them again.
    // Automatic indexes have a null sql and do not match, so this finds one that was created by a
    // statement.
    EXPECT_TRUE(database().exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND tbl_name=? AND instr(sql, '入库单号') > 0"),
                                {kIn}).next());
}

// Another workstation added a user field of the stock-in records after this window read the table.
// This window's Apply keeps that field and its data, and keeps it in the kind's definition with its
// goods column, so that the entry window and the register query still show it.
TEST_F(CustomizeEngine, AUserFieldAddedElsewhereStaysInTheDefinition)
{
    // Read before the other workstation's change, so this list knows nothing of 规格. The order
    // matters: read later, it would contain the field and the test would show nothing.
    FieldEdits edits = editsOf(kIn);
    database().addField(kIn, FieldDef::text(QStringLiteral("规格"), 20));
    database().exec(QStringLiteral("UPDATE 入库记录表 SET 规格 = '大号' WHERE 入库单号 = 1"));
    ASSERT_TRUE(SetSysValue(QStringLiteral("ActionEX0"), QStringLiteral("颜色,,0;批号,型号,1;规格,型号,1"), database(), ui));
    // Stands for the other window's settings. This window's own copy keeps the old string, as it
    // would on a second machine.
    WorkingSettings other = settings;
    other.ActionEXDefs[0] = QStringLiteral("颜色,,0;批号,型号,1;规格,型号,1");
    RebuildRegisterQueries(0, database(), other);

    QString m;
    AddFieldEdit(edits, QStringLiteral("产地"), &m);
    ui.answer(MsgAnswer::Yes);
    ASSERT_EQ(ApplyFieldChanges(database(), ui, settings, info(kIn), edits), ApplyOutcome::Applied);
    EXPECT_EQ(column(kIn, QStringLiteral("规格")), (QStringList{"大号", "<null>", "<null>"}));
    // 产地 comes from this window's edits; 规格 is not among them and follows with the 型号,1 that the
    // other window had stored. A string made from the edits alone would end after 产地.
    EXPECT_EQ(stored(QStringLiteral("ActionEX0")), QStringLiteral("颜色,,0;批号,型号,1;产地,,0;规格,型号,1"));
    EXPECT_EQ(settings.ActionEXDefs[0], stored(QStringLiteral("ActionEX0")));
    // Both fields must be in the register query, although it was last rebuilt by the window that
    // did not know 规格 when it read the table.
    EXPECT_NO_THROW(database().exec(QStringLiteral("SELECT 规格, 产地 FROM 入库登记表")));
}

TEST_F(CustomizeEngine, UserTableChangesWriteNoDefinition)
{
    CreateUserTable(database(), QStringLiteral("维修记录"));
    database().addField(QStringLiteral("维修记录"), FieldDef::text(QStringLiteral("内容"), 20));
    database().exec(QStringLiteral("INSERT INTO 维修记录(内容) VALUES('换轮胎')"));
    const QString ex0 = stored(QStringLiteral("ActionEX0"));
    FieldEdits edits = editsOf(QStringLiteral("维修记录"));
    // A new user table starts with the field ID alone, so with 内容 there are two.
    ASSERT_EQ(edits.size(), 2);
    EXPECT_TRUE(edits.at(0).isProtected);   // "ID"
    EXPECT_FALSE(edits.at(1).isProtected);
    QString m;
    ASSERT_TRUE(RenameFieldEdit(edits, 1, QStringLiteral("说明"), &m));
    ui.answer(MsgAnswer::Yes);
    ASSERT_EQ(ApplyFieldChanges(database(), ui, settings, info(QStringLiteral("维修记录")), edits), ApplyOutcome::Applied);
    EXPECT_EQ(columnNames(QStringLiteral("维修记录")), (QStringList{"ID", "说明"}));
    EXPECT_EQ(column(QStringLiteral("维修记录"), QStringLiteral("说明")), QStringList{"换轮胎"});
    // A user table is no kind with a definition, so the string of the stock-in records has to stay
    // exactly as it was.
    EXPECT_EQ(stored(QStringLiteral("ActionEX0")), ex0);
    // Numbering goes on after the rebuild.
    database().exec(QStringLiteral("INSERT INTO 维修记录(说明) VALUES('补漆')"));
    // The row of before the rebuild keeps 1 and the new one gets 2, so the rebuilt ID still counts
    // by itself.
    EXPECT_EQ(column(QStringLiteral("维修记录"), QStringLiteral("ID")), (QStringList{"1", "2"}));
}

// A key is refused where another field would be cut after a question, because cut keys can become
// equal: A00012 and A00013 would both be A000 in width 4.
TEST_F(CustomizeEngine, KeyFieldCannotBeNarrowedBelowItsLongestValue)
{
    database().exec(QStringLiteral("INSERT INTO 货品信息表(ID, 货品编码, 名称) VALUES(1, 'A00012', '螺丝')"));
    FieldEdits edits = editsOf(QStringLiteral("货品信息表"));
    const int code = indexOf(edits, QStringLiteral("货品编码"));
    ASSERT_GE(code, 0);
    // Protection keeps a field from being renamed; its width may still be changed, as the second
    // half of the test does.
    EXPECT_TRUE(edits.at(code).isProtected);
    edits[code].size = 4;
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(ApplyFieldChanges(database(), ui, settings, info(QStringLiteral("货品信息表")), edits), ApplyOutcome::Failed);
    // The message has to name the field, so that the user can tell which of the edits was refused.
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("货品编码"))) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(QStringLiteral("货品信息表"), QStringLiteral("货品编码")), QStringList{"A00012"});
    edits[code].size = 6;   // exactly the longest: allowed, after the width question
    // Two answers this time, the confirmation and the width question. No loss question follows,
    // since the six characters of A00012 fit.
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(ApplyFieldChanges(database(), ui, settings, info(QStringLiteral("货品信息表")), edits), ApplyOutcome::Applied);
    EXPECT_EQ(database().field(QStringLiteral("货品信息表"), QStringLiteral("货品编码"))->size, 6);
}

// --- descriptors ---

TEST_F(CustomizeEngine, DescriptorsListNameAndProtectTheTables)
{
    CreateUserTable(database(), QStringLiteral("维修记录"));
    const CustomTables tables = LoadCustomTables(database(), ui);
    QHash<QString, CustomTableInfo> byName;
    for (const CustomTableInfo &t : tables)
        byName.insert(t.tableName, t);
    // Present in the database but not offered for customizing.
    for (const char *unlisted : {"系统信息表", "项目信息表", "使用记录表", "盘库索引表"})
        EXPECT_FALSE(byName.contains(QString::fromUtf8(unlisted))) << unlisted;
    // The shown name has 登记 where the table has 记录, for built-in and user tables alike.
    EXPECT_EQ(byName.value(QStringLiteral("盘库记录表")).displayName, QStringLiteral("盘库登记表"));
    EXPECT_EQ(byName.value(QStringLiteral("维修记录")).displayName, QStringLiteral("维修登记"));
    EXPECT_TRUE(byName.value(QStringLiteral("维修记录")).userTable);
    const CustomTableInfo plan = byName.value(QStringLiteral("计划差额表"));
    EXPECT_FALSE(plan.userTable);
    EXPECT_FALSE(plan.fieldsMayBeAdded);
    // In this table every field is protected, and those of types other than 10 and 12 are hidden
    // as well.
    for (const FieldEdit &e : LoadFieldEdits(database(), plan, settings)) {
        EXPECT_TRUE(e.isProtected);
        EXPECT_EQ(e.hidden, e.type != 10 && e.type != 12) << e.name.toStdString();
    }
    const CustomTableInfo in = byName.value(kIn);
    EXPECT_TRUE(in.scripted);
    EXPECT_TRUE(in.documentTable);
    EXPECT_FALSE(in.userTable);
    // An entry with a star matches by its ending and exactly in case, while a plain entry such as
    // ID ignores case. So Cus_ID matches, cus_id does not, and id matches through the plain entry.
    EXPECT_TRUE(MatchesHiddenList(QStringLiteral("Cus_ID"), QStringLiteral("ID;*_ID")));
    EXPECT_FALSE(MatchesHiddenList(QStringLiteral("cus_id"), QStringLiteral("*_ID")));   // a pattern keeps case
    EXPECT_TRUE(MatchesHiddenList(QStringLiteral("id"), QStringLiteral("ID;*_ID")));
    // The closing semicolon leaves an empty last item, which must not match a name.
    EXPECT_FALSE(MatchesCoreList(QStringLiteral("x"), QStringLiteral("a;b;")));
}

TEST_F(CustomizeEngine, AUserFieldNamedLikeAHiddenPatternStaysEditable)
{
    // The name ends in _ID like the hidden built-in fields, but the pattern must not reach a field
    // the user added, or it could no longer be edited.
    database().addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("产地_ID"), 10));
    database().addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("颜色"), 10));
    const FieldEdits edits = editsOf(QStringLiteral("货品信息表"));
    for (const char *name : {"产地_ID", "颜色"}) {
        const FieldEdit &e = edits.at(indexOf(edits, QString::fromUtf8(name)));
        EXPECT_FALSE(e.hidden) << name;
        EXPECT_FALSE(e.isProtected) << name;
    }
    // The counterpart: the built-in ID is still hidden.
    EXPECT_TRUE(edits.at(indexOf(edits, QStringLiteral("ID"))).hidden);
}

TEST_F(CustomizeEngine, ScriptsOfADescriptorAreTheStoredItems)
{
    // Scripts are stored as one text with a NUL between items, each a header, then := and the
    // body. An item with an unknown header such as Other is listed here all the same.
    const QString three = QStringLiteral("OnLoad:=a") + QChar(0) + QStringLiteral("AfterUpdate:=b") + QChar(0)
                          + QStringLiteral("Other:=c");
    ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript1"), three, database(), ui));
    EXPECT_EQ(info(QStringLiteral("出库记录表")).scripts,
              (QStringList{"OnLoad:=a", "AfterUpdate:=b", "Other:=c"}));
    EXPECT_TRUE(info(kIn).scripts.isEmpty());
}

// --- the in-memory editor ---

TEST_F(CustomizeEngine, AddDeleteAndRenameInMemory)
{
    FieldEdits edits = editsOf(kIn);
    QString m;
    // The blanks around the name are taken off before it is compared and stored.
    const int added = AddFieldEdit(edits, QStringLiteral("  规格 "), &m);
    ASSERT_GE(added, 0);
    const FieldEdit &n = edits.at(added);
    EXPECT_EQ(n.name, QStringLiteral("规格"));
    EXPECT_EQ(n.type, 10);
    EXPECT_EQ(n.size, 10);
    EXPECT_TRUE(n.allowEmpty);
    EXPECT_FALSE(n.required);
    // A refusal gives -1 and puts the reason into m; the list stays as it is.
    EXPECT_EQ(AddFieldEdit(edits, QStringLiteral("规格"), &m), -1);
    EXPECT_EQ(m, QStringLiteral("对不起!同名的字段已经存在!"));
    // A deleted field comes back with its edits.
    const int colour = indexOf(edits, QStringLiteral("颜色"));
    // Width 33 marks this entry: adding the name again must give back the same index with 33, not
    // a fresh field of width 10.
    edits[colour].size = 33;
    edits[colour].deleted = true;
    EXPECT_EQ(AddFieldEdit(edits, QStringLiteral("颜色"), &m), colour);
    EXPECT_FALSE(edits.at(colour).deleted);
    EXPECT_EQ(edits.at(colour).size, 33);
    // Renaming to any other entry's name (a hidden one too) is refused; another case is no change.
    EXPECT_FALSE(RenameFieldEdit(edits, colour, QStringLiteral("id"), &m));
    EXPECT_EQ(m, QStringLiteral("对不起!指定的字段已经存在!"));
    EXPECT_TRUE(RenameFieldEdit(edits, colour, QStringLiteral("颜色"), &m));
    EXPECT_EQ(edits.at(colour).name, QStringLiteral("颜色"));
    // Only user fields are in the string, in list order. The added one has no goods column and the
    // flag off.
    EXPECT_EQ(DefinitionString(edits), QStringLiteral("颜色,,0;批号,型号,1;规格,,0"));
    // Types with a fixed size show it whatever size is passed in: "1bit" for type 1, 8 for type 7.
    // Text shows its own width and type 12 nothing. "1bit" has to read back as 1, since the shown
    // text is turned into a number again.
    EXPECT_EQ(SizeTextOf(1, 0), QStringLiteral("1bit"));
    EXPECT_EQ(SizeFromText(SizeTextOf(1, 0)), 1);
    EXPECT_EQ(SizeTextOf(7, 0), QStringLiteral("8"));
    EXPECT_EQ(SizeTextOf(10, 25), QStringLiteral("25"));
    EXPECT_EQ(SizeTextOf(12, 0), QString());
}

struct NameCase
{
    const char *name;
    bool allowed;
};

class NameValidation : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameValidation, Checked)
{
    // An empty reason means the name is allowed, so the test compares emptiness and not the
    // wording.
    EXPECT_EQ(InvalidNameReason(QString::fromUtf8(GetParam().name)).isEmpty(), GetParam().allowed) << GetParam().name;
}

// Comma and semicolon would break the definition string: a,b would read as field a with goods
// column b. SQLite keeps names starting with sqlite_ for itself, in any case, and rowid is its own
// name for the row number. The last two names have 64 and 65 characters, the longest allowed and
// the first refused.
INSTANTIATE_TEST_SUITE_P(Table, NameValidation,
                         ::testing::Values(NameCase{"颜色", true}, NameCase{"Size 2", true}, NameCase{"O'Brien", true},
                                           NameCase{"a\"b", true}, NameCase{"", false}, NameCase{"   ", false},
                                           NameCase{"a;b", false}, NameCase{"a,b", false}, NameCase{"a\tb", false},
                                           NameCase{"a\nb", false}, NameCase{"sqlite_x", false},
                                           NameCase{"SQLITE_master", false}, NameCase{"MSysKV_Fields", false},
                                           NameCase{"rowid", false}, NameCase{"_RowKey", false},
                                           NameCase{"规格[寸]", false}, NameCase{"a]b", false}, NameCase{"单价.元", false},
                                           NameCase{"好!", false}, NameCase{"a`b", false}, NameCase{"说明(内部)", true},
                                           NameCase{"产地 (省)", true},
                                           NameCase{"0123456789012345678901234567890123456789012345678901234567890123", true},
                                           NameCase{"01234567890123456789012345678901234567890123456789012345678901234", false}));

TEST_F(CustomizeEngine, UserTablesAreCheckedCreatedAndDropped)
{
    // Holds both kinds of quote, so each statement naming the table has to quote it properly.
    CreateUserTable(database(), QStringLiteral("O'Brien \"表\""));
    EXPECT_EQ(database().fields(QStringLiteral("O'Brien \"表\"")).size(), 1);
    const FieldDef id = database().fields(QStringLiteral("O'Brien \"表\"")).first();
    EXPECT_EQ(id.name, QStringLiteral("ID"));
    EXPECT_TRUE(id.autoIncrement);
    EXPECT_THROW(CreateUserTable(database(), QStringLiteral("o'brien \"表\"")), DbError);   // case ignored
    // Tables and views share one set of names in SQLite, so the name of a query is taken as well.
    EXPECT_THROW(CreateUserTable(database(), QStringLiteral("入库登记表")), DbError);     // a query
    EXPECT_THROW(CreateUserTable(database(), QStringLiteral("a;b")), DbError);
    // Only user tables may be dropped; the built-in one must refuse and still be there afterwards.
    EXPECT_THROW(DropUserTable(database(), kIn), DbError);
    EXPECT_TRUE(database().tableExists(kIn));
    DropUserTable(database(), QStringLiteral("O'Brien \"表\""));
    EXPECT_FALSE(database().tableExists(QStringLiteral("O'Brien \"表\"")));
}

// --- document scripts ---

TEST_F(CustomizeEngine, ScriptsKeptShownAndSavedWithNulsReadByTheEntryWindowsLoader)
{
    QStringList items{QStringLiteral("OnLoad:=x:=1"), QStringLiteral("Stray:=gone")};
    // The body itself contains :=, so the item must be split at the first one only.
    EXPECT_EQ(ScriptBody(items, QStringLiteral("OnLoad")), QStringLiteral("x:=1"));
    EXPECT_EQ(ScriptBody(items, QStringLiteral("onload")), QString());   // headers compared exactly
    // A header not yet in the list is appended, here at index 2, and the blanks at both ends of
    // the body are taken off while the line breaks inside stay.
    KeepScriptBody(items, QStringLiteral("OnUpdate(Cancel)"), QStringLiteral("  IF 1 THEN\r\n  Cancel=1\r\nENDIF  "));
    // An empty body still leaves an item with its header, and it is saved as such.
    KeepScriptBody(items, QStringLiteral("AfterUpdate"), QString());
    EXPECT_EQ(items.at(2), QStringLiteral("OnUpdate(Cancel):=IF 1 THEN\r\n  Cancel=1\r\nENDIF"));
    EXPECT_EQ(items.at(3), QStringLiteral("AfterUpdate:="));
    ASSERT_TRUE(SaveScripts(database(), ui, {{0, items}, {1, {}}, {2, {}}, {3, {}}}));
    const QString stored = GetSysValue(QStringLiteral("ActScript0"), QString(), database(), ui);
    // The Stray item is dropped on saving, the other three are kept in their order.
    EXPECT_EQ(stored, QStringLiteral("OnLoad:=x:=1") + QChar(0) + QStringLiteral("OnUpdate(Cancel):=IF 1 THEN\r\n  Cancel=1\r\nENDIF")
                          + QChar(0) + QStringLiteral("AfterUpdate:="));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript1"), QStringLiteral("<none>"), database(), ui), QString());
    Scripts loaded;
    loaded.Import(stored);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.Item(QStringLiteral("OnLoad")).Script(), QStringLiteral("x:=1"));
    // Found under OnUpdate although the stored header is OnUpdate(Cancel): the parameter is not
    // part of the name the loader looks up.
    EXPECT_EQ(loaded.Item(QStringLiteral("OnUpdate")).Script(), QStringLiteral("IF 1 THEN\r\n  Cancel=1\r\nENDIF"));
}

TEST_F(CustomizeEngine, LongScriptsOverSeveralRowsReadBackWhole)
{
    QStringList items;
    QString body;
    for (int i = 0; i < 200; ++i)
        body += QStringLiteral("x = x + %1 '中文注释\r\n").arg(i);
    // The loop makes about 3,700 characters. The body ends in a line break and must come back with
    // it, so what is taken off the ends is blanks, not line breaks.
    KeepScriptBody(items, QStringLiteral("OnLoad"), body);
    // A second script behind the long one shows that the NUL between them survives being split
    // over rows and joined again.
    KeepScriptBody(items, QStringLiteral("AfterUpdate"), QStringLiteral("y=2"));
    ASSERT_TRUE(SaveScripts(database(), ui, {{2, items}}));
    Scripts loaded;
    loaded.Import(GetSysValue(QStringLiteral("ActScript2"), QString(), database(), ui));
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Item(QStringLiteral("OnLoad")).Script(), body);
}

TEST_F(CustomizeEngine, AScriptSettingThatCannotBeWrittenRollsBackTheWholeSave)
{
    // Saved while no trigger is there yet, to have an older value that the rollback must bring
    // back.
    ASSERT_TRUE(SaveScripts(database(), ui, {{0, {QStringLiteral("OnLoad:=old")}}}));
    // Kind 2 has no row so far, so its save is an insert, and that is what the trigger refuses.
    // Kinds 0 and 1 come before it in the list.
    database().exec(QStringLiteral("CREATE TRIGGER refuse_s2 BEFORE INSERT ON 系统信息表 WHEN NEW.Type='ActScript2' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ui.clear();
    EXPECT_FALSE(SaveScripts(database(), ui,
                             {{0, {QStringLiteral("OnLoad:=new")}}, {1, {QStringLiteral("OnLoad:=new")}},
                              {2, {QStringLiteral("OnLoad:=new")}}, {3, {QStringLiteral("OnLoad:=new")}}}));
    EXPECT_FALSE(ui.messages.isEmpty());
    // Kind 0 is back at its old text and kind 1, which had no row before, has none again. A save
    // in separate transactions could leave new scripts for some kinds beside old ones for others.
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript0"), QString(), database(), ui), QStringLiteral("OnLoad:=old"));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript1"), QStringLiteral("<none>"), database(), ui), QStringLiteral("<none>"));
}

} // namespace
} // namespace kv::test
