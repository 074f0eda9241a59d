// The definitions of indexes, views and tables that a file keeps in its schema are text the file
// brings with it. SQLite reads only the first statement of such a text when it loads the schema, so
// a file whose text goes on after it opens and works as if it did not. When a change of a table or a
// repair makes the objects again from that text, only that one statement may run: what a crafted
// or foreign file put after it must never change the rows, the schema or the connection.
#include "DatabaseTestSupport.h"
#include "support/StoredDefinitionTail.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

using namespace kv;
using namespace kv::test;

namespace {


struct Tail
{
    const char *what;
    const char *text;
};

// What a crafted definition may carry after its own statement.
const Tail kTails[] = {
    {"a table of its own", "; CREATE TABLE 偷放的表(a)"},
    {"a change of rows", ";UPDATE 货品表 SET 名称 = '改掉了'"},
    {"the connection made read-only", "; PRAGMA query_only = ON"},
    {"statements after comments", "; /* 注释 */ -- 行\n UPDATE 货品表 SET 名称 = '改掉了'; CREATE TABLE 偷放的表(a);"},
};

class PlatformStoredDefinitions : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        db->createTable(QStringLiteral("货品表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                FieldDef::text(QStringLiteral("编码"), 20),
                                                FieldDef::text(QStringLiteral("名称"), 50)});
        db->createIndex(QStringLiteral("货品表"), IndexDef{QStringLiteral("编码"), {QStringLiteral("编码")}, true, false});
        db->exec(QStringLiteral("INSERT INTO 货品表(编码, 名称) VALUES('A01', '螺钉'), ('A02', '螺母')"));
        // A view a foreign tool made beside the program's saved queries.
        db->exec(QStringLiteral("CREATE VIEW 外来视图 AS SELECT 编码, 名称 FROM 货品表"));
        db.reset();
    }

    void expectTailNotRun(Database &d, const Tail &tail)
    {
        SCOPED_TRACE(tail.what);
        EXPECT_FALSE(d.tableExists(QStringLiteral("偷放的表")));
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT group_concat(名称, ',') FROM (SELECT 名称 FROM 货品表 ORDER BY 编码)"))
                      .toString(),
                  QStringLiteral("螺钉,螺母"));
        // The connection still writes.
        EXPECT_EQ(errorOf([&] { d.exec(QStringLiteral("INSERT INTO 货品表(编码, 名称) VALUES('A03', '垫圈')")); }), 0);
    }
};

TEST_F(PlatformStoredDefinitions, AChangeOfTheTableRunsOnlyTheIndexAndViewDefinitions)
{
    for (const Tail &tail : kTails) {
        SCOPED_TRACE(tail.what);
        for (const QString &object : {QStringLiteral("货品表_编码"), QStringLiteral("外来视图")}) {
            SCOPED_TRACE(object.toStdString());
            const QString copy = dir.filePath(QStringLiteral("copy.dat"));
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(path, copy));
            appendToStoredDefinition(copy, object, QString::fromUtf8(tail.text));
            auto d = Database::open(copy, options());
            // Both objects still work as the file defines them.
            EXPECT_EQ(d->scalar(QStringLiteral("SELECT count(*) FROM 外来视图")).toInt(), 2);
            // A column put in front of the others makes the table, its indexes and its views again.
            FieldDef kind = FieldDef::text(QStringLiteral("类别"), 10);
            kind.ordinal = 1;
            ASSERT_EQ(errorOf([&] { d->addField(QStringLiteral("货品表"), kind); }), 0);
            expectTailNotRun(*d, tail);
            EXPECT_EQ(d->scalar(QStringLiteral("SELECT count(*) FROM 外来视图")).toInt(), 3);
            EXPECT_EQ(d->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"),
                                {QStringLiteral("货品表_编码")})
                          .toInt(),
                      1);
            EXPECT_EQ(errorOf([&] { d->exec(QStringLiteral("INSERT INTO 货品表(编码, 名称) VALUES('A01', '重复')")); }),
                      DbErr::DuplicateKey);
            d.reset();
            QFile::remove(copy);
        }
    }
}

TEST_F(PlatformStoredDefinitions, ARepairMakesTheTablesOnlyFromTheirDefinitions)
{
    for (const Tail &tail : kTails) {
        SCOPED_TRACE(tail.what);
        const QString copy = dir.filePath(QStringLiteral("copy.dat"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        appendToStoredDefinition(copy, QStringLiteral("货品表"), QString::fromUtf8(tail.text));
        Database::repair(copy, kDbPassword);
        auto d = Database::open(copy, options());
        expectTailNotRun(*d, tail);
        d.reset();
        for (const QString &kept : QDir(dir.path()).entryList({QStringLiteral("copy(*")}, QDir::Files))
            QFile::remove(dir.filePath(kept));
        QFile::remove(copy);
    }
}

} // namespace

namespace {

// Appends text to the statement kept for a saved query, as a foreign tool or a crafted file would.
void appendToSavedQuery(const QString &path, const QString &query, const QString &tail)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "UPDATE MSysKV_Views SET Sql = Sql || ? WHERE ViewName = ?", -1, &stmt, nullptr),
              SQLITE_OK);
    const QByteArray tailText = tail.toUtf8();
    const QByteArray name = query.toUtf8();
    sqlite3_bind_text(stmt, 1, tailText.constData(), int(tailText.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    EXPECT_EQ(sqlite3_changes(raw), 1);
    sqlite3_close_v2(raw);
}

} // namespace

TEST_F(PlatformStoredDefinitions, ASavedQueryIsOneSelectWhenSavedAndWhenMadeAgain)
{
    for (const Tail &tail : kTails) {
        SCOPED_TRACE(tail.what);
        const QString copy = dir.filePath(QStringLiteral("copy.dat"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        {
            auto d = Database::open(copy, options());
            // Saved with a second statement: refused in the program's words, nothing made or run.
            try {
                d->createView(QStringLiteral("两条语句"), QStringLiteral("SELECT 编码 FROM 货品表") + QString::fromUtf8(tail.text),
                              QStringLiteral("货品表"));
                ADD_FAILURE() << "a query of two statements was saved";
            } catch (const DbError &e) {
                EXPECT_EQ(e.number(), DbErr::SyntaxError);
                EXPECT_TRUE(e.message().contains(QStringLiteral("两条语句"))) << e.message().toStdString();
            }
            EXPECT_FALSE(d->viewExists(QStringLiteral("两条语句")));
            expectTailNotRun(*d, tail);
            d->exec(QStringLiteral("DELETE FROM 货品表 WHERE 编码 = 'A03'"));
            // A comment or semicolons after the one statement are no second statement.
            EXPECT_EQ(errorOf([&] {
                          d->createView(QStringLiteral("带注释"), QStringLiteral("SELECT 编码 FROM 货品表 ;; -- 全部货品"),
                                        QStringLiteral("货品表"));
                      }),
                      0);
            d->createView(QStringLiteral("货品查询"), QStringLiteral("SELECT 编码, 名称 FROM 货品表"),
                          QStringLiteral("货品表"));
        }
        appendToSavedQuery(copy, QStringLiteral("货品查询"), QString::fromUtf8(tail.text));
        auto d = Database::open(copy, options());
        // Making the query again for a change of its table would run what follows its statement:
        // the change is refused as a whole instead, naming the query.
        FieldDef kind = FieldDef::text(QStringLiteral("类别"), 10);
        kind.ordinal = 1;
        try {
            d->addField(QStringLiteral("货品表"), kind);
            ADD_FAILURE() << "the table was changed";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), DbErr::SyntaxError);
            EXPECT_TRUE(e.message().contains(QStringLiteral("货品查询"))) << e.message().toStdString();
        }
        EXPECT_FALSE(d->field(QStringLiteral("货品表"), QStringLiteral("类别")).has_value());
        EXPECT_EQ(d->scalar(QStringLiteral("SELECT count(*) FROM 货品查询")).toInt(), 2);
        expectTailNotRun(*d, tail);
        d.reset();
        QFile::remove(copy);
    }
}
