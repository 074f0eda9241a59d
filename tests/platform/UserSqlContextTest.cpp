// Statements that users, scripts, templates and data rows wrote: they read and change the data and
// nothing else. Each forbidden thing is refused with 3033 and says what; a long statement stops at
// the user's cancel or at the time bound; the program's own statements are not affected afterwards.
#include "DatabaseTestSupport.h"
#include "platform/Recordset.h"
#include "platform/UserSqlContext.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

using namespace kv;
using namespace kv::test;

namespace {

class PlatformUserSql : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        db->createTable(QStringLiteral("系统信息表"),
                        {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("Type"), 50),
                         FieldDef::of(QStringLiteral("No"), FieldType::Long),
                         FieldDef::text(QStringLiteral("Value"), 255), FieldDef::text(QStringLiteral("Demo"), 255)});
        db->createTable(QStringLiteral("货品信息表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                  FieldDef::text(QStringLiteral("名称"), 10)});
        db->execAffected(QStringLiteral("INSERT INTO 系统信息表(Type, No, Value, Demo) VALUES('SysLock', 0, NULL, NULL)"));
        db->execAffected(QStringLiteral("INSERT INTO 系统信息表(Type, No, Value, Demo) "
                                        "VALUES('Operator', 0, '系统管理员', '$argon2id$v=19$secret')"));
        db->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES('螺丝')"));
    }

    // The condition and message a user statement in the old dialect raises; {0, ""} when it runs.
    std::pair<int, QString> userError(const QString &legacySql)
    {
        try {
            QSqlQuery q = db->execLegacy(legacySql);
            while (q.next()) {
            }
        } catch (const DbError &e) {
            return {e.number(), e.message()};
        }
        return {0, QString()};
    }
    // The same for a statement in SQLite's dialect run inside a context (what the adapter would
    // never let through, to show the context refuses it on its own).
    std::pair<int, QString> guardedError(const QString &sql, const UserSqlLimits &limits = {})
    {
        UserSqlContext guard(*db, limits);
        try {
            guard.run([&] {
                QSqlQuery q = db->exec(sql);
                while (q.next()) {
                }
            });
        } catch (const DbError &e) {
            return {e.number(), e.message()};
        }
        return {0, QString()};
    }
};

TEST_F(PlatformUserSql, StoredPasswordFormsReadAsNullSoNoCriterionCanProbeThem)
{
    QSqlQuery q = db->execLegacy(QStringLiteral("SELECT Value, Demo FROM 系统信息表 WHERE Type='Operator'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("系统管理员"));
    EXPECT_TRUE(q.value(1).isNull());
    q.finish();
    // The yes/no oracle: a criterion on the hash never matches.
    QSqlQuery oracle = db->execLegacy(QStringLiteral("SELECT count(*) FROM 系统信息表 WHERE Demo Like '$argon*'"));
    ASSERT_TRUE(oracle.next());
    EXPECT_EQ(oracle.value(0).toInt(), 0);
    oracle.finish();
    Recordset rs(*db, QStringLiteral("SELECT * FROM 系统信息表 ORDER BY ID"));
    EXPECT_FALSE(rs.findFirst(QStringLiteral("Demo Like '$argon*'")));
    EXPECT_TRUE(rs.findFirst(QStringLiteral("Value='系统管理员'")));
    // The program itself still reads what it stored.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type='Operator'")).toString(),
              QStringLiteral("$argon2id$v=19$secret"));
}

TEST_F(PlatformUserSql, EachForbiddenThingIsRefusedAndSaysWhat)
{
    const std::pair<const char *, const char *> adapted[] = {
        {"SELECT Value FROM MSysKV_Info", "MSysKV_Info"},
        {"UPDATE 系统信息表 SET Value='x' WHERE Type='SysLock'", "系统信息表"},
        {"DELETE FROM 系统信息表 WHERE Type='Operator'", "系统信息表"},
        {"INSERT INTO 系统信息表 (Type, Value) VALUES ('Operator', 'intruder')", "系统信息表"},
        {"UPDATE MSysKV_Fields SET Size=1", "MSysKV_Fields"},
        {"SELECT load_extension('/tmp/evil.so')", "load_extension"},
        {"SELECT fts3_tokenizer('simple')", "fts3_tokenizer"},
    };
    for (const auto &[sql, what] : adapted) {
        SCOPED_TRACE(sql);
        const auto [number, message] = userError(QString::fromUtf8(sql));
        EXPECT_EQ(number, DbErr::NoPermission) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(what))) << message.toStdString();
    }
    const char *const raw[] = {
        "PRAGMA writable_schema=ON",
        "ATTACH DATABASE ':memory:' AS other",
        "CREATE TABLE 新表(A)",
        "DROP TABLE 货品信息表",
        "CREATE TRIGGER t AFTER INSERT ON 货品信息表 BEGIN DELETE FROM 系统信息表; END",
    };
    for (const char *sql : raw) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(guardedError(QString::fromUtf8(sql)).first, DbErr::NoPermission);
    }
    EXPECT_NE(guardedError(QStringLiteral("UPDATE sqlite_master SET sql='x'")).first, 0);
    // Nothing was changed, and the program's own statements work again once the context is gone.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 系统信息表")).toInt(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='SysLock'")).toString(), QString());
    EXPECT_TRUE(db->tableExists(QStringLiteral("货品信息表")));
    EXPECT_GT(db->scalar(QStringLiteral("SELECT count(*) FROM MSysKV_Info")).toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA writable_schema")).toInt(), 0);
}

TEST_F(PlatformUserSql, UserWritesToTheDataWorkAndFireTheProgramsRules)
{
    EXPECT_EQ(userError(QStringLiteral("INSERT INTO 货品信息表 (名称) VALUES ('扳手')")).first, 0);
    EXPECT_EQ(userError(QStringLiteral("UPDATE 货品信息表 SET 名称='锤子' WHERE 名称='扳手'")).first, 0);
    // The size rule of the column (a trigger of the program) still holds for user statements.
    EXPECT_EQ(userError(QStringLiteral("UPDATE 货品信息表 SET 名称='一二三四五六七八九十' WHERE ID=1")).first,
              DbErr::ValueTooLong);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(名称) FROM 货品信息表")).toString(),
              QStringLiteral("螺丝,锤子"));
}

TEST_F(PlatformUserSql, LimitsStopHugeValuesAndPatterns)
{
    // Formerly ran for more than 30 s building half a gigabyte.
    EXPECT_NE(userError(QStringLiteral("SELECT Len(randomblob(500000000)) FROM 货品信息表")).first, 0);
    const QString longPattern = QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE 名称 Like '%1'")
                                    .arg(QStringLiteral("*").repeated(5000));
    EXPECT_NE(userError(longPattern).first, 0);
    // Limits are the connection's again afterwards.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT length(zeroblob(20000000))")).toInt(), 20000000);
}

const QString kEndless = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                        "SELECT count(*) FROM n");

TEST_F(PlatformUserSql, ALongStatementStopsAtTheTimeBound)
{
    UserSqlLimits limits;
    limits.timeBound = std::chrono::milliseconds(200);
    const auto [number, message] = guardedError(kEndless, limits);
    EXPECT_EQ(number, DbErr::OperationCanceled);
    EXPECT_TRUE(message.contains(QStringLiteral("秒"))) << message.toStdString();
}

TEST_F(PlatformUserSql, TheUserCancelsALongStatement)
{
    UserSqlContext guard(*db);
    int polls = 0;
    guard.setCancelPoll([&] { return ++polls > 50; });
    try {
        guard.run([&] { db->exec(kEndless); });
        FAIL() << "the endless statement ended by itself";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::OperationCanceled);
        EXPECT_EQ(e.message(), QStringLiteral("操作已被取消。"));
    }
    // The same context runs the next statement afresh.
    guard.setCancelPoll({});
    guard.run([&] { EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 1); });
}

TEST_F(PlatformUserSql, AnInnerContextLeavesTheOuterInCharge)
{
    UserSqlContext outer(*db);
    {
        UserSqlContext inner(*db);
        EXPECT_FALSE(inner.active());
    }
    EXPECT_TRUE(outer.active());
    EXPECT_EQ(guardedError(QStringLiteral("SELECT Value FROM MSysKV_Info")).first, DbErr::NoPermission);
}

} // namespace
