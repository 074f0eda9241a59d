// A change of a user field stopped hard in the middle: a second process renames and retypes the
// field of the stock-in records back and forth and is killed at random moments. Every reopened set
// passes the integrity check, and the table, its metadata, the stored definition and the register
// query all show one of the two states, with every line's value as that state holds it.
#include "core/SysValues.h"
#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "options/ApplyFieldChanges.h"
#include "options/CustomTableInfo.h"
#include "options/FieldEdits.h"
#include "core/SchemaViews.h"
#include "support/KilledChild.h"
#include "support/TempAccountSet.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

namespace kv::test {
namespace {

const QString kIn = QStringLiteral("入库记录表");

QString journalName(JournalMode mode) { return mode == JournalMode::WriteAhead ? QStringLiteral("wal") : QStringLiteral("rollback"); }
JournalMode journalOfName(const QString &name) { return name == u"wal" ? JournalMode::WriteAhead : JournalMode::Rollback; }

constexpr int kLines = 3000;

// The two states the child moves between: 批号 as text, or 批次 as a whole number.
struct FieldState
{
    QString name;
    FieldType type;
    int typeCode;
    int size;
};
const FieldState kText{QStringLiteral("批号"), FieldType::Text, 10, 10};
const FieldState kNumber{QStringLiteral("批次"), FieldType::Long, 4, 4};

// Moves the user field to the other state through the customization's apply, as its window does.
ApplyOutcome moveField(Database &db, ScriptedUserService &ui, WorkingSettings &settings, const FieldState &to)
{
    const CustomTableInfo info = GetCustomInfo(db, ui, kIn);
    FieldEdits edits = LoadFieldEdits(db, info, settings);
    for (FieldEdit &e : edits)
        if (e.name == kText.name || e.name == kNumber.name) {
            e.name = to.name;
            e.type = to.typeCode;
            e.size = to.size;
        }
    ui.clear();
    return ApplyFieldChanges(db, ui, settings, info, edits);   // every question answered with its default
}

TEST(OptionsKilledApplyChild, Run)
{
    const QByteArray file = qgetenv("KV_OPTIONS_CHILD_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "started only as the second process of a test of a field change stopped hard";
    OpenOptions options;
    options.password = kTestPassword;
    options.journal = journalOfName(qEnvironmentVariable("KV_OPTIONS_CHILD_JOURNAL"));
    std::unique_ptr<Database> db = Database::open(QString::fromUtf8(file), options);
    ScriptedUserService ui;
    WorkingSettings settings;
    LoadAccountSettings(*db, ui, settings);
    for (int n = 1;; ++n) {
        const bool toNumber = db->field(kIn, kText.name).has_value();
        for (int k = 0; k < 4; ++k)
            ui.answer(MsgAnswer::Yes);
        const ApplyOutcome outcome = moveField(*db, ui, settings, toNumber ? kNumber : kText);
        std::printf("@@ %d %d %s\n", n, int(outcome), ui.lastMessage().toUtf8().constData());
        std::fflush(stdout);
    }
}

class OptionsKilledApply : public TempAccountSet, public ::testing::WithParamInterface<JournalMode>
{
protected:
    void SetUp() override
    {
        journal = GetParam();
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        Database &d = database();
        d.addField(kIn, FieldDef::text(kText.name, kText.size));
        d.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号) VALUES (1, 'A01', '类', '螺丝', '型')"));
        d.exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (7, '张三')"));
        d.exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (9, '甲公司')"));
        {
            Transaction t(d);
            for (int i = 1; i <= kLines; ++i)
                d.exec(QStringLiteral("INSERT INTO 入库记录表(ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, 批号) "
                                      "VALUES(1, ?, 1, 2, 2, '2026-01-02 00:00:00', '默认', 7, 9, ?)"),
                       {i, QString::number(i)});
            t.commit();
        }
        WorkingSettings settings;
        LoadAccountSettings(d, ui, settings);
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActionEX0"), kText.name + QStringLiteral(",,0"), d, ui));
        settings.ActionEXDefs[0] = kText.name + QStringLiteral(",,0");
        RebuildRegisterQueries(0, d, settings);
        db.reset();   // the child alone works on the file until it is killed
    }

    // What the reopened set shows, with every disagreement among its parts named.
    void expectOneState(Database &d, int round)
    {
        SCOPED_TRACE(round);
        QString report;
        EXPECT_TRUE(d.integrityCheck(&report)) << report.toStdString();
        const bool text = d.field(kIn, kText.name).has_value();
        const bool number = d.field(kIn, kNumber.name).has_value();
        ASSERT_NE(text, number) << "the table has exactly one of the two fields";
        const FieldState &s = text ? kText : kNumber;
        EXPECT_EQ(d.field(kIn, s.name)->type, s.type);
        ScriptedUserService quiet;
        EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX0"), QString(), d, quiet), s.name + QStringLiteral(",,0"));
        // The register query reads the field under its present name, on every line.
        const QSqlRecord columns = d.exec(QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(RegisterQueryName(0))).record();
        EXPECT_GE(columns.indexOf(s.name), 0);
        EXPECT_LT(columns.indexOf(text ? kNumber.name : kText.name), 0);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(RegisterQueryName(0))).toInt(), kLines);
        // Line i holds i, as text or as a number as the state says: none lost, none half converted.
        const QString wrong = QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE \"%1\" IS NOT CAST(入库单号 AS %2) "
                                             "OR typeof(\"%1\") <> '%3'")
                                  .arg(s.name, text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER"),
                                       text ? QStringLiteral("text") : QStringLiteral("integer"));
        EXPECT_EQ(d.scalar(wrong).toInt(), 0);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")).toInt(), kLines);
    }
};

TEST_P(OptionsKilledApply, AFieldChangeKilledMidwayLeavesTheSetInOneOfItsTwoStates)
{
    constexpr int kRounds = 5;
    QRandomGenerator random(20261218);
    int applied = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto lines = runAndKill(QStringLiteral("OptionsKilledApplyChild.Run"),
                                      {{QStringLiteral("KV_OPTIONS_CHILD_FILE"), path},
                                       {QStringLiteral("KV_OPTIONS_CHILD_JOURNAL"), journalName(journal)}},
                                      int(random.bounded(400)));
        ASSERT_TRUE(lines);
        for (const QByteArray &line : *lines) {
            EXPECT_EQ(line.split(' ').value(2), QByteArray::number(int(ApplyOutcome::Applied))) << line.toStdString();
            ++applied;
        }

        OpenOptions options;
        options.password = kTestPassword;
        options.journal = journal;
        std::unique_ptr<Database> reopened = Database::open(path, options);
        ASSERT_NO_FATAL_FAILURE(expectOneState(*reopened, round));
    }
    EXPECT_GT(applied, 0);
    std::printf("[ figures  ] %s: %d kills, %d changes applied\n", journalName(journal).toUtf8().constData(), kRounds,
                applied);
}

INSTANTIATE_TEST_SUITE_P(Journals, OptionsKilledApply,
                         ::testing::Values(JournalMode::Rollback, JournalMode::WriteAhead),
                         [](const ::testing::TestParamInfo<JournalMode> &info) {
                             return journalName(info.param).toStdString();
                         });

} // namespace
} // namespace kv::test
