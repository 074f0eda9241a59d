// An older set is converted once when its settings load: its floating-point columns become
// amounts of four decimals. The program killed at any moment of that conversion (switched off at
// the wall, ended from the task list) leaves the set either as it was or converted, never a column
// half converted or lost; the next start converts what is left and every amount is the hand-rounded
// one.
#include "core/NewAccountSet.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "support/TempAccountSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

const char *const kConversionChildPath = "KV_CONVERSION_CHILD_DB";
constexpr int kGoods = 6000;

// The rate of goods i as the old program stored it, and as four decimals. Sevenths never put the
// fifth decimal on a half, so the hand-worked rounding is to the nearest.
double storedRate(int i) { return i / 7.0 + 0.00001; }
double roundedRate(int i) { return std::round(storedRate(i) * 10000.0) / 10000.0; }

TEST(CoreKilledConversionChild, Run)
{
    if (qEnvironmentVariableIsEmpty(kConversionChildPath))
        GTEST_SKIP() << "runs only as the child of the killed-conversion test";
    auto db = Database::open(qEnvironmentVariable(kConversionChildPath), {kTestPassword});
    ScriptedUserService ui;
    WorkingSettings settings;
    LoadAccountSettings(*db, ui, settings);
    std::printf("LOADED\n");
    std::fflush(stdout);
}

TEST(CoreKilledConversion, KilledAtAnyMomentTheSetIsAsItWasOrConverted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("storage.dat"));
    const QString model = dir.filePath(QStringLiteral("model.dat"));
    {
        auto db = CreateAccountSet(model, kTestPassword);
        db->exec(QStringLiteral("UPDATE 系统信息表 SET Value='0' WHERE Type='Currencized'"));
        db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("折扣率"), FieldType::Double));
        Transaction t(*db);
        for (int i = 1; i <= kGoods; ++i)
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 折扣率) VALUES (?, '五金', ?, 'M1', ?)"),
                     {QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("货品%1").arg(i), storedRate(i)});
        t.commit();
    }
    const auto reset = [&] {
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (!name.startsWith(QStringLiteral("model.dat")))
                QFile::remove(dir.filePath(name));
        ASSERT_TRUE(QFile::copy(model, path));
    };
    const auto runChild = [&](QProcess &child) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kConversionChildPath), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CoreKilledConversionChild.Run")});
        return child.waitForStarted();
    };

    // How long a whole conversion takes here, to spread the kills over it.
    ASSERT_NO_FATAL_FAILURE(reset());
    QElapsedTimer whole;
    whole.start();
    {
        QProcess child;
        ASSERT_TRUE(runChild(child));
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_TRUE(child.readAllStandardOutput().contains("LOADED"));
    }
    const int lasts = qMax(1, int(whole.elapsed()));

    QRandomGenerator random(20261218);
    int asBefore = 0, converted = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(reset());
        QProcess child;
        ASSERT_TRUE(runChild(child));
        QThread::msleep(random.bounded(lasts));
        child.kill();
        child.waitForFinished(10000);

        // The next start: the set opens sound, its goods all there, each rate as stored or rounded.
        {
            auto db = Database::open(path, {kTestPassword});
            EXPECT_TRUE(db->integrityCheck());
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), kGoods);
            const bool isCurrency = db->field(QStringLiteral("货品信息表"), QStringLiteral("折扣率"))->type == FieldType::Currency;
            (isCurrency ? converted : asBefore) += 1;
            QSqlQuery q = db->exec(QStringLiteral("SELECT 货品编码, 折扣率 FROM 货品信息表 ORDER BY 货品编码"));
            int i = 0, wrong = 0;
            while (q.next()) {
                ++i;
                const double expected = isCurrency ? roundedRate(i) : storedRate(i);
                if (q.value(0).toString() != QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0'))
                    || std::abs(q.value(1).toDouble() - expected) > 1e-9)
                    ++wrong;
            }
            EXPECT_EQ(i, kGoods);
            EXPECT_EQ(wrong, 0);
            // Then its settings load as at that start: the conversion ends and is marked done.
            ScriptedUserService ui;
            WorkingSettings settings;
            EXPECT_EQ(LoadAccountSettings(*db, ui, settings), 0);
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            EXPECT_EQ(db->field(QStringLiteral("货品信息表"), QStringLiteral("折扣率"))->type, FieldType::Currency);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='Currencized'")).toString(),
                      QStringLiteral("1"));
            EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT 折扣率 FROM 货品信息表 WHERE 货品编码='G00003'")).toDouble(),
                             roundedRate(3));
            EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT sum(折扣率) FROM 货品信息表")).toDouble(),
                             [] {
                                 double sum = 0;
                                 for (int k = 1; k <= kGoods; ++k)
                                     sum += roundedRate(k);
                                 return sum;
                             }());
        }
    }
    std::printf("[ figures  ] conversion of %d ms: %d kills before it was done, %d after\n", lasts, asBefore, converted);
}

} // namespace
