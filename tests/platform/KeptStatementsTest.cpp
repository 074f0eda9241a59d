// The statements the connection keeps prepared (scalar, firstRow, forEachRow, execAffected, the reads
// of a table's columns): no use leaves one stepped, so no read stays open to hold another
// connection's writer back; a use inside another use of the same text does not disturb it; user SQL
// never shares one with the program; a change of the schema, by this connection or another, is
// seen by the next read.
#include "DatabaseTestSupport.h"
#include "platform/UserSqlContext.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <stdexcept>

using namespace kv;
using namespace kv::test;

namespace {

class PlatformKeptStatements : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        db->createTable(QStringLiteral("数表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                               FieldDef::of(QStringLiteral("n"), FieldType::Long)});
        for (int n = 1; n <= 3; ++n)
            db->execAffected(QStringLiteral("INSERT INTO 数表(n) VALUES(?)"), {n});
    }
    // Whether a second connection can write and commit now; under the rollback journal a read left
    // open on the first connection keeps its commit from ever getting the file.
    bool otherWriterCommits()
    {
        OpenOptions o = options();
        o.lockWait = std::chrono::milliseconds(300);
        auto other = Database::open(path, o);
        try {
            Transaction t(*other);
            other->execAffected(QStringLiteral("UPDATE 数表 SET n=n WHERE ID=1"));
            t.commit();
        } catch (const DbError &) {
            return false;
        }
        return true;
    }

    const QString kAll = QStringLiteral("SELECT n FROM 数表 ORDER BY n");
};

TEST_F(PlatformKeptStatements, NoUseLeavesAReadOpen)
{
    const std::pair<const char *, std::function<void()>> uses[] = {
        {"scalar of a read with more rows", [&] { EXPECT_EQ(db->scalar(kAll).toInt(), 1); }},
        {"firstRow", [&] { EXPECT_EQ(db->firstRow(kAll)->at(0).toInt(), 1); }},
        {"firstRow without a row",
         [&] { EXPECT_FALSE(db->firstRow(QStringLiteral("SELECT n FROM 数表 WHERE n > ?"), {9})); }},
        {"forEachRow stopped early", [&] { db->forEachRow(kAll, {}, [](const QVariantList &) { return false; }); }},
        {"forEachRow whose visit raises",
         [&] {
             EXPECT_THROW(db->forEachRow(kAll, {}, [](const QVariantList &) -> bool { throw std::runtime_error("x"); }),
                          std::runtime_error);
         }},
        {"a write a rule refuses",
         [&] { EXPECT_THROW(db->execAffected(QStringLiteral("INSERT INTO 数表(ID, n) VALUES(1, 1)")), DbError); }},
        {"a value that cannot be bound",
         [&] { EXPECT_THROW(db->firstRow(kAll + QStringLiteral(" LIMIT ?"), {QString(QChar(0xD800))}), DbError); }},
        {"the columns of a table", [&] { EXPECT_EQ(db->fields(QStringLiteral("数表")).size(), 2); }},
    };
    for (const auto &[name, use] : uses) {
        SCOPED_TRACE(name);
        use();
        use();   // and once more on the kept statement
        EXPECT_EQ(db->busyStatements(), 0);
        EXPECT_TRUE(otherWriterCommits());
    }
}

TEST_F(PlatformKeptStatements, AUseInsideAUseOfTheSameTextLeavesItUndisturbed)
{
    QList<int> outer, inner;
    db->forEachRow(kAll, {}, [&](const QVariantList &row) {
        outer << row.at(0).toInt();
        inner << db->scalar(kAll).toInt();
        db->forEachRow(kAll, {}, [&](const QVariantList &) { return true; });
        return true;
    });
    EXPECT_EQ(outer, (QList<int>{1, 2, 3}));
    EXPECT_EQ(inner, (QList<int>{1, 1, 1}));
    EXPECT_EQ(db->busyStatements(), 0);
}

TEST_F(PlatformKeptStatements, ASchemaChangeWhileOneIsInUseLetsItGoAfterwards)
{
    int rows = 0;
    db->forEachRow(kAll, {}, [&](const QVariantList &) {
        if (++rows == 1)
            db->createView(QStringLiteral("数视图"), QStringLiteral("SELECT n FROM 数表"));
        return true;
    });
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(db->busyStatements(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 数视图")).toInt(), 3);
    EXPECT_EQ(db->firstRow(kAll)->at(0).toInt(), 1);
}

TEST_F(PlatformKeptStatements, ColumnsChangedByEitherConnectionAreSeen)
{
    const QString table = QStringLiteral("数表");
    auto names = [&] {
        QStringList list;
        for (const FieldDef &f : db->fields(table))
            list << f.name;
        return list;
    };
    EXPECT_EQ(names(), (QStringList{"ID", "n"}));
    db->addField(table, FieldDef::text(QStringLiteral("甲"), 10));
    EXPECT_EQ(names(), (QStringList{"ID", "n", "甲"}));
    {
        auto other = Database::open(path, options());
        other->addField(table, FieldDef::text(QStringLiteral("乙"), 10));
        other->alterField(table, FieldDef::text(QStringLiteral("甲"), 4));
    }
    EXPECT_EQ(names(), (QStringList{"ID", "n", "甲", "乙"}));
    EXPECT_EQ(db->field(table, QStringLiteral("甲"))->size, 4);
    EXPECT_EQ(db->columnNames(table), (QStringList{"ID", "n", "甲", "乙"}));

    // A column added by plain SQL and rolled back, then another one: the schema is back at the
    // version it had, and the next change reaches the same version with other columns.
    {
        Transaction t(*db);
        db->exec(QStringLiteral("ALTER TABLE 数表 ADD COLUMN 丙 TEXT"));
        EXPECT_EQ(names().size(), 5);
        t.rollback();
    }
    db->exec(QStringLiteral("ALTER TABLE 数表 ADD COLUMN 丁 INTEGER"));
    EXPECT_EQ(names(), (QStringList{"ID", "n", "甲", "乙", "丁"}));
    EXPECT_EQ(db->field(table, QStringLiteral("丁"))->type, FieldType::Long);
    EXPECT_THROW(db->fields(QStringLiteral("无此表")), DbError);
}

// An authorizer's verdicts are compiled into a prepared statement: a statement kept from the
// program's own use must never run for user SQL, nor one prepared for user SQL for the program.
TEST_F(PlatformKeptStatements, UserSqlAndTheProgramNeverShareAStatement)
{
    db->createTable(QStringLiteral("系统信息表"),
                    {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("Type"), 50),
                     FieldDef::text(QStringLiteral("Demo"), 255)});
    db->execAffected(QStringLiteral("INSERT INTO 系统信息表(Type, Demo) VALUES('Operator', 'secret')"));
    const QString sql = QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type=?");
    auto guarded = [&] {
        QVariant value;
        UserSqlContext guard(*db);
        guard.run([&] { value = db->scalar(sql, {QStringLiteral("Operator")}); });
        return value;
    };
    // Read for the user first, then by the program, and the other way round.
    EXPECT_TRUE(guarded().isNull());
    EXPECT_EQ(db->scalar(sql, {QStringLiteral("Operator")}).toString(), QStringLiteral("secret"));
    EXPECT_TRUE(guarded().isNull());
    EXPECT_EQ(db->firstRow(sql, {QStringLiteral("Operator")})->at(0).toString(), QStringLiteral("secret"));
}

} // namespace
