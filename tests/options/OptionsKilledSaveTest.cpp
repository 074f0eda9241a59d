// The options saved with a change of the document-number style, stopped hard in the middle: a
// second process saves them over and over, switching between numbers and text, and is killed at
// random moments. Every reopened set passes the integrity check; the stored style, the number
// column of each of the four record tables, every document number and the last numbers all show
// the same style; and the saved options are those of the last save reported or of the one after it.
#include "core/RegistrySettings.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "options/Options.h"
#include "support/KilledChild.h"
#include "support/TempAccountSet.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>

namespace kv::test {
namespace {

const QStringList kTables = {"入库记录表", "出库记录表", "调拨记录表", "处理记录表"};
const QStringList kFields = {"入库单号", "出库单号", "调拨单号", "处理单号"};
constexpr int kLines = 1500;

QString journalName(JournalMode mode) { return mode == JournalMode::WriteAhead ? QStringLiteral("wal") : QStringLiteral("rollback"); }
JournalMode journalOfName(const QString &name) { return name == u"wal" ? JournalMode::WriteAhead : JournalMode::Rollback; }

TEST(OptionsKilledSaveChild, Run)
{
    const QByteArray file = qgetenv("KV_OPTIONS_SAVE_CHILD_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "started only as the second process of a test of an options save stopped hard";
    OpenOptions options;
    options.password = kTestPassword;
    options.journal = journalOfName(qEnvironmentVariable("KV_OPTIONS_SAVE_CHILD_JOURNAL"));
    std::unique_ptr<Database> db = Database::open(QString::fromUtf8(file), options);
    ScriptedUserService ui;
    WorkingSettings settings;
    LoadAccountSettings(*db, ui, settings);
    RegistrySettings store(QStringLiteral("KVKilledSaveChild"));
    const OptionsContext ctx{*db, ui, settings, store, nullptr, {}};
    for (int n = 1;; ++n) {
        ui.clear();
        OptionsForm form = LoadOptionsForm(ctx);
        form.alphaNo = !settings.AlphaNo;          // every question answered with its default: Yes
        form.wrapWidth = QString::number(10 + n);
        const int result = SaveOptions(ctx, form);
        std::printf("@@ %d %d %s\n", n, result, ui.lastMessage().toUtf8().constData());
        std::fflush(stdout);
    }
}

class OptionsKilledSave : public TempAccountSet, public ::testing::WithParamInterface<JournalMode>
{
protected:
    void SetUp() override
    {
        journal = GetParam();
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        ASSERT_TRUE(settingsDir.isValid());
        Database &d = database();
        {
            Transaction t(d);
            for (int k = 0; k < 4; ++k)
                for (int i = 1; i <= kLines; ++i)
                    d.exec(QStringLiteral("INSERT INTO \"%1\" (ID, \"%2\") VALUES (1, ?)").arg(kTables[k], kFields[k]), {i});
            t.commit();
        }
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(SetSysValue(QStringLiteral("LastCode%1").arg(k), QString::number(kLines), d, ui));
        db.reset();   // the child alone works on the file until it is killed
    }

    void expectOneStyle(Database &d, int round, int lastReported)
    {
        SCOPED_TRACE(round);
        QString report;
        EXPECT_TRUE(d.integrityCheck(&report)) << report.toStdString();
        ScriptedUserService quiet;
        const QString style = GetSysValue(QStringLiteral("AlphaNo"), QStringLiteral("<none>"), d, quiet);
        ASSERT_TRUE(style == u"True" || style == u"False") << style.toStdString();
        const bool text = style == u"True";
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(kTables[k].toStdString());
            EXPECT_EQ(d.field(kTables[k], kFields[k])->type, text ? FieldType::Text : FieldType::Long);
            // Document i is numbered i, or 000000i as text: none lost, none in the other form.
            const QString wrong = text ? QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" IS NOT printf('%07d', rowid)")
                                       : QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" IS NOT rowid");
            EXPECT_EQ(d.scalar(wrong.arg(kTables[k], kFields[k])).toInt(), 0);
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(kTables[k])).toInt(), kLines);
            EXPECT_EQ(GetSysValue(QStringLiteral("LastCode%1").arg(k), QString(), d, quiet),
                      text ? QStringLiteral("0001500") : QStringLiteral("1500"));
        }
        // The other options: the last save reported, or the one under way when the process died.
        const int wrap = GetSysValue(QStringLiteral("WrapWidth"), QStringLiteral("0"), d, quiet).toInt();
        if (lastReported > 0) {
            EXPECT_TRUE(wrap == 10 + lastReported || wrap == 11 + lastReported) << wrap << " after save " << lastReported;
        }
    }

    QTemporaryDir settingsDir;
};

TEST_P(OptionsKilledSave, AnOptionsSaveKilledMidwayLeavesOneStyleEverywhere)
{
    constexpr int kRounds = 5;
    QRandomGenerator random(20261218);
    int saved = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto lines = runAndKill(QStringLiteral("OptionsKilledSaveChild.Run"),
                                      {{QStringLiteral("KV_OPTIONS_SAVE_CHILD_FILE"), path},
                                       {QStringLiteral("KV_OPTIONS_SAVE_CHILD_JOURNAL"), journalName(journal)},
                                       {QStringLiteral("XDG_CONFIG_HOME"), settingsDir.path()}},
                                      int(random.bounded(400)));
        ASSERT_TRUE(lines);
        int last = 0;
        for (const QByteArray &line : *lines) {
            EXPECT_EQ(line.split(' ').value(2), "0") << line.toStdString();
            last = line.split(' ').value(1).toInt();
            ++saved;
        }

        OpenOptions options;
        options.password = kTestPassword;
        options.journal = journal;
        std::unique_ptr<Database> reopened = Database::open(path, options);
        ASSERT_NO_FATAL_FAILURE(expectOneStyle(*reopened, round, last));
    }
    EXPECT_GT(saved, 0);
    std::printf("[ figures  ] %s: %d kills, %d saves\n", journalName(journal).toUtf8().constData(), kRounds, saved);
}

INSTANTIATE_TEST_SUITE_P(Journals, OptionsKilledSave,
                         ::testing::Values(JournalMode::Rollback, JournalMode::WriteAhead),
                         [](const ::testing::TestParamInfo<JournalMode> &info) {
                             return journalName(info.param).toStdString();
                         });

} // namespace
} // namespace kv::test
