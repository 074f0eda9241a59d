/*
 * Tests the engine under the query windows directly, with scripted answers in place of a user. A
 * statement on a master table is first mapped to temporary views, then executed on the same
 * connection, and the views are dropped afterwards; other tests cover changing data, saving,
 * listing and deleting queries, and the text handling. Several open a second connection to the
 * same file, to prove what stays private to the first or to change data while a question is open.
 * The tests share the fixture's two goods, and the expected counts lean on them.
 */
#include "query/QueryEngine.h"
#include "query/QueryText.h"

#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "support/TempAccountSet.h"

#include <QFile>
#include <QSqlRecord>
#include <functional>
#include <QCryptographicHash>

using namespace kv;

namespace {

class QueryEngineTest : public kv::test::TempAccountSet
{
protected:
    // The base class must run first, as the inserts use the db it opens. A1 is the only good of 类别
    // '电器', which is why conditions on it expect one row.
    void SetUp() override
    {
        TempAccountSet::SetUp();
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('A1', '电器', '电视', '台')"));
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('A2', '五金', '锤子', '把')"));
    }
    // SQLite keeps temporary objects in sqlite_temp_master, separately for each connection, so
    // this lists the views of db alone.
    QStringList tempViews()
    {
        QStringList names;
        QSqlQuery q = db->exec(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type='view'"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    WorkingSettings settings;
};

} // namespace

TEST_F(QueryEngineTest, MasterTablesAreReadThroughPrivateTemporaryViews)
{
    // The view's name ends in the table's place in db->tables(): at index 3 it would be qdf_Tmp3.
    // The index is looked up so the test does not depend on the order of tables.
    const int j = db->tables().indexOf(QStringLiteral("货品信息表"));
    const QString view = QStringLiteral("qdf_Tmp") + QString::number(j);
    // The table is named three times, as a column's prefix, as the source and in the order. Each
    // one must change, or the statement would name a source it does not read.
    const QString mapped = MapVirtualTables(*db, QStringLiteral("SELECT 货品信息表.名称 FROM 货品信息表 ORDER BY 货品信息表.名称;"),
                                            settings, ui);
    EXPECT_EQ(mapped, QStringLiteral("SELECT %1.名称 FROM %1 ORDER BY %1.名称;").arg(view));
    EXPECT_EQ(tempViews(), QStringList{view});
    EXPECT_FALSE(db->views().contains(view)) << "never a view of the file";

    // another connection to the same file does not see (and cannot drop) this window's view
    OpenOptions options;
    options.password = kv::test::kTestPassword;
    auto other = Database::open(path, options);
    EXPECT_FALSE(other->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name=?"), {view}).toInt());

    // The mapped statement has to run on the connection that made the view. The false withholds
    // the right to change data, which a SELECT does not need.
    QueryOutcome run = ExecuteUserQuery(*db, mapped, false, ui);
    ASSERT_EQ(run.kind, QueryOutcome::Rows);
    QSqlQuery rows = std::move(run.rows);
    QStringList names;
    while (rows.next())
        names << rows.value(0).toString();
    EXPECT_EQ(names.size(), 2);

    DropTempQueries(*db, ui);
    EXPECT_TRUE(tempViews().isEmpty());

    // 出库登记表 is a built-in query and not a master table, so the text comes back unchanged and no
    // view is made.
    const QString plain = QStringLiteral("SELECT * FROM 出库登记表;");
    EXPECT_EQ(MapVirtualTables(*db, plain, settings, ui), plain);
    EXPECT_TRUE(tempViews().isEmpty());
}

TEST_F(QueryEngineTest, ActionStatementsNeedTheRightAndReportTheRows)
{
    const QString update = QStringLiteral("UPDATE 货品信息表 SET 单位 = '个' WHERE 类别 = '电器';");
    // The connection is closed before the file is hashed, so the bytes are compared with no
    // connection of this test open. The same is done after the refused statement.
    db.reset();
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray hash = QCryptographicHash::hash(before.readAll(), QCryptographicHash::Sha256);
    before.close();
    OpenOptions options;
    options.password = kv::test::kTestPassword;
    db = Database::open(path, options);

    EXPECT_EQ(ExecuteUserQuery(*db, update, false, ui).kind, QueryOutcome::Refused);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 单位 FROM 货品信息表 WHERE 货品编码='A1'")).toString(), QStringLiteral("台"));
    db.reset();
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(after.readAll(), QCryptographicHash::Sha256), hash) << "file unchanged";
    after.close();
    db = Database::open(path, options);

    // With the right granted, the same statement changes A1 alone: A2 is '五金' and does not meet
    // the condition, so one row is reported.
    const QueryOutcome changed = ExecuteUserQuery(*db, update, true, ui);
    EXPECT_EQ(changed.kind, QueryOutcome::Changed);
    EXPECT_EQ(changed.affected, 1);
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("1")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 单位 FROM 货品信息表 WHERE 货品编码='A1'")).toString(), QStringLiteral("个"));
}

TEST_F(QueryEngineTest, UserSqlCannotTouchAccountsOrReadPasswords)
{
    // All rows are folded into one text to compare before and after. Without ifnull, a null Demo
    // would make the whole joined text null, and group_concat would skip that row.
    const QString before = db->scalar(QStringLiteral("SELECT group_concat(Value || '|' || ifnull(Demo,'')) FROM 系统信息表")).toString();
    // The right to change data is given here, yet the statement fails: this table stays closed
    // even to a user who may run action statements.
    const QueryOutcome refused = ExecuteUserQuery(*db, QStringLiteral("UPDATE 系统信息表 SET Value = 'x';"), true, ui);
    EXPECT_EQ(refused.kind, QueryOutcome::Failed);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(Value || '|' || ifnull(Demo,'')) FROM 系统信息表")).toString(), before);

    QueryOutcome read = ExecuteUserQuery(*db, QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Demo Is Not Null;"), true, ui);
    // Either outcome passes: the statement yields no rows, or each Demo it yields reads as null
    // although the condition asked for those that are not.
    if (read.kind == QueryOutcome::Rows) {
        QSqlQuery rows = std::move(read.rows);
        while (rows.next())
            EXPECT_TRUE(rows.value(0).isNull());
    }
}

TEST_F(QueryEngineTest, DropTableOrQuery)
{
    db->createView(QStringLiteral("my query"), QStringLiteral("SELECT * FROM \"货品信息表\""));
    // The result tells whether the name is still taken: false when nothing stands under it, be it
    // dropped or never there, and true when the query remains.
    EXPECT_FALSE(DropTableOrQuery(QStringLiteral("nothing here"), false, *db, true, ui));
    EXPECT_TRUE(ui.messages.isEmpty());
    // True here shows that the name was found in spite of its capitals, and that with the fourth
    // argument false the query is kept.
    EXPECT_TRUE(DropTableOrQuery(QStringLiteral("MY QUERY"), true, *db, false, ui));
    EXPECT_TRUE(db->viewExists(QStringLiteral("my query")));
    ui.answer(MsgAnswer::No);
    EXPECT_TRUE(DropTableOrQuery(QStringLiteral("my query"), false, *db, true, ui));
    EXPECT_TRUE(db->viewExists(QStringLiteral("my query")));
    ui.answer(MsgAnswer::Yes);
    EXPECT_FALSE(DropTableOrQuery(QStringLiteral("my query"), false, *db, true, ui));
    EXPECT_FALSE(db->viewExists(QStringLiteral("my query")));

    // A temporary view is dropped too, again found under other capitals, and no answer is queued
    // for it.
    CreateTempView(*db, QStringLiteral("qdf_Tmp"), QStringLiteral("SELECT * FROM 货品信息表;"));
    EXPECT_FALSE(DropTableOrQuery(QStringLiteral("QDF_TMP"), true, *db, true, ui));
    EXPECT_TRUE(tempViews().isEmpty());
}

TEST_F(QueryEngineTest, UserQueriesAreSavedListedAndDeleted)
{
    const QString sql = QStringLiteral("SELECT 货品信息表.名称 FROM 货品信息表 WHERE 货品信息表.类别 = '电器';");
    // Three names are refused: a table's, 入库登记表, and one in the pattern of the temporary views,
    // which mapping could need for itself.
    EXPECT_FALSE(SaveUserQuery(*db, QStringLiteral("货品信息表"), sql, ui));
    EXPECT_FALSE(SaveUserQuery(*db, QStringLiteral("入库登记表"), sql, ui));
    EXPECT_FALSE(SaveUserQuery(*db, QStringLiteral("qdf_Tmp3"), sql, ui));
    EXPECT_TRUE(SaveUserQuery(*db, QStringLiteral("电器"), sql, ui));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM \"电器\"")).toInt(), 1);

    // A temporary view is standing while the list is loaded, so the check that 电器 is the only user
    // query also proves that the view is left out.
    CreateTempView(*db, QStringLiteral("qdf_Tmp"), sql);
    const QList<TableListEntry> list = LoadTableList(*db, true, false, QStringLiteral("货品信息表;客户信息表;雇员信息表"),
                                                     settings, ui);
    QStringList tables, builtIn, user;
    // The sign of data is tested first: zero or more is a table, kBuiltInQuery a built-in query,
    // and what remains is the user's own. The conditional picks the list that the text is added
    // to.
    for (const TableListEntry &e : list)
        (e.data >= 0 ? tables : e.data == kBuiltInQuery ? builtIn : user) << e.text;
    EXPECT_EQ(tables.size(), 3);
    EXPECT_TRUE(builtIn.contains(QStringLiteral("出库登记表")));
    EXPECT_EQ(user, QStringList{QStringLiteral("电器")});

    EXPECT_FALSE(DeleteUserQuery(*db, QStringLiteral("出库登记表"), ui));
    EXPECT_TRUE(db->viewExists(QStringLiteral("出库登记表")));
    ui.answer(MsgAnswer::Yes);
    EXPECT_TRUE(DeleteUserQuery(*db, QStringLiteral("电器"), ui));
    EXPECT_FALSE(db->viewExists(QStringLiteral("电器")));
}

TEST(QueryEngineText, OuterOrderIsDroppedOnlyWhereItDoesNotChooseTheRows)
{
    struct Case { const char *in; const char *out; };
    // An order goes only from the outermost level and only without a LIMIT, where it decides which
    // rows come. The words inside a string, inside brackets or as part of reorder are no order,
    // while small letters and a double blank still make one.
    const Case cases[] = {
        {"SELECT a FROM t ORDER BY a", "SELECT a FROM t"},
        {"SELECT a FROM t WHERE b = 'x ORDER BY y' order  by a DESC, b", "SELECT a FROM t WHERE b = 'x ORDER BY y'"},
        {"SELECT a FROM t WHERE a IN (SELECT a FROM u ORDER BY a LIMIT 3)", "SELECT a FROM t WHERE a IN (SELECT a FROM u ORDER BY a LIMIT 3)"},
        {"SELECT a FROM t ORDER BY a LIMIT 10", "SELECT a FROM t ORDER BY a LIMIT 10"},
        {"SELECT [ORDER BY] FROM t", "SELECT [ORDER BY] FROM t"},
        {"SELECT reorder FROM t", "SELECT reorder FROM t"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WithoutOuterOrder(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// An action statement of the user that writes a record's time as text: the day is stored as every
// record's time is, so the month of 29 February 2024 lists the record; a day that does not exist
// fails the statement with its message and changes nothing.
TEST_F(QueryEngineTest, ATimeWrittenAsTextByTheUsersStatementIsStoredAsADate)
{
    const qlonglong goods = db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='A1'")).toLongLong();
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 时间) VALUES (?, 1, 1, '2024-03-05 10:00:00')"),
             {goods});
    const QueryOutcome moved = ExecuteUserQuery(*db, QStringLiteral("UPDATE 入库记录表 SET 时间 = '2024-2-29 23:30';"), true, ui);
    EXPECT_EQ(moved.kind, QueryOutcome::Changed) << ui.lastMessage().toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 时间 FROM 入库记录表")).toString(), QStringLiteral("2024-02-29 23:30:00"));
    // As texts, an unpadded '2024-2-29 23:30' would sort after '2024-03-01', since its sixth
    // character '2' is above '0', and the month would miss the record.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 入库记录表 WHERE 时间 >= '2024-02-01 00:00:00' "
                                        "AND 时间 < '2024-03-01 00:00:00'")).toInt(),
              1);

    ui.clear();
    // February 2024 ends on the 29th, so this day cannot be stored. The message names the column,
    // and the time written by the first statement stays.
    const QueryOutcome refused = ExecuteUserQuery(*db, QStringLiteral("UPDATE 入库记录表 SET 时间 = '2024-2-30';"), true, ui);
    EXPECT_EQ(refused.kind, QueryOutcome::Failed);
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("时间"))) << ui.lastMessage().toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 时间 FROM 入库记录表")).toString(), QStringLiteral("2024-02-29 23:30:00"));
}

// A column of a master table written right after a comparison sign, with no blank between them, is
// read through the view as well: left on the table, it names a table the statement no longer reads.
TEST_F(QueryEngineTest, AMasterTableRightAfterAComparisonIsReadThroughItsViewToo)
{
    // A1 gets a price of 10 against a stock limit of 5 and A2 the same price against 20, so the
    // two goods fall on different sides of the comparison.
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 10, 警戒库存 = CASE WHEN 货品编码 = 'A1' THEN 5 ELSE 20 END"));
    for (const char *op : {">", "<", "<>", ">=", "<="}) {
        const QString sql = QStringLiteral("SELECT 货品信息表.名称 FROM 货品信息表 WHERE 货品信息表.入库单价%1货品信息表.警戒库存;")
                                .arg(QString::fromLatin1(op));
        const QString mapped = MapVirtualTables(*db, sql, settings, ui);
        EXPECT_FALSE(mapped.contains(QStringLiteral("货品信息表"))) << mapped.toStdString();
        QueryOutcome run = ExecuteUserQuery(*db, mapped, false, ui);
        EXPECT_EQ(run.kind, QueryOutcome::Rows) << op << " " << ui.lastMessage().toStdString();
        // The views are dropped in each round, so the next mapping has to make its own and cannot
        // lean on one left behind.
        DropTempQueries(*db, ui);
    }
    // a table name glued to a tab or a line break of a typed statement is a word of its own too
    for (const char *gap : {"\t", "\n", "\r\n"}) {
        const QString sql = QStringLiteral("SELECT 名称 FROM%1货品信息表;").arg(QString::fromLatin1(gap));
        EXPECT_FALSE(MapVirtualTables(*db, sql, settings, ui).contains(QStringLiteral("货品信息表"))) << gap;
        DropTempQueries(*db, ui);
    }
}

namespace {

// The scripted answers, with something done while the question is open, as another workstation
// goes on working while this user reads the question.
class WhileAsked : public ScriptedUserService
{
public:
    std::function<void()> meanwhile;
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer def, const QString &title) override
    {
        // Only a question starts the other work, not a warning that follows it. It runs before the
        // scripted answer is returned, so the caller gets its answer when the data has already
        // changed.
        if (icon == MsgIcon::Question && meanwhile)
            meanwhile();
        return ScriptedUserService::message(text, icon, buttons, def, title);
    }
};

} // namespace

// Saving a query under a name already saved asks "同名表已经存在,删除吗?" first: while the question is
// open, another workstation still writes (the account set is not held for the user's answer). Yes
// replaces the query, No keeps the old one.
TEST_F(QueryEngineTest, AnotherWorkstationWritesWhileTheReplaceQuestionIsOpen)
{
    ScriptedUserService quiet;
    ASSERT_TRUE(SaveUserQuery(*db, QStringLiteral("电器"), QStringLiteral("SELECT 名称 FROM 货品信息表;"), quiet));
    OpenOptions options;
    options.password = kv::test::kTestPassword;
    // Both connections work on one thread, so a lock held during the question could not be
    // released while the other one waits. The short wait turns that into a DbError after 200 ms.
    options.lockWait = std::chrono::milliseconds(200);
    std::unique_ptr<Database> other = Database::open(path, options);
    struct Case { MsgAnswer answer; const char *unit; int columns; };
    // No comes first: the saved query must keep its one column through that round, so that Yes
    // still has an old query to replace.
    for (const Case &c : {Case{MsgAnswer::No, "箱", 1}, Case{MsgAnswer::Yes, "件", 2}}) {
        SCOPED_TRACE(c.unit);
        WhileAsked asked;
        QString failure;
        // The error is caught here so that it does not pass up through SaveUserQuery. Its text is
        // kept and checked once the save has returned.
        asked.meanwhile = [&] {
            try {
                other->exec(QStringLiteral("UPDATE 货品信息表 SET 单位 = ? WHERE 货品编码 = 'A1'"), {QString::fromUtf8(c.unit)});
            } catch (const DbError &e) {
                failure = e.message();
            }
        };
        asked.answer(c.answer);
        EXPECT_EQ(SaveUserQuery(*db, QStringLiteral("电器"), QStringLiteral("SELECT 名称, 单位 FROM 货品信息表;"), asked),
                  c.answer == MsgAnswer::Yes);
        ASSERT_EQ(asked.messages.size(), 1);
        EXPECT_EQ(asked.messages.first().text, QStringLiteral("同名表已经存在,删除吗?(电器)"));
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT 单位 FROM 货品信息表 WHERE 货品编码 = 'A1'")).toString(),
                  QString::fromUtf8(c.unit));
        // LIMIT 0 reads no row, yet the record still carries the columns: one means the old query
        // stands, two that the new one took its place.
        EXPECT_EQ(db->exec(QStringLiteral("SELECT * FROM \"电器\" LIMIT 0")).record().count(), c.columns);
    }
}

// While the replace question stands open, another workstation drops the query and makes a table of
// that name with rows of its own: Yes then replaces no table. The table and its rows stay, and the
// user is told the name cannot hold a query.
TEST_F(QueryEngineTest, ATableMadeUnderTheNameWhileTheReplaceQuestionIsOpenStays)
{
    ScriptedUserService quiet;
    ASSERT_TRUE(SaveUserQuery(*db, QStringLiteral("电器"), QStringLiteral("SELECT 名称 FROM 货品信息表;"), quiet));
    OpenOptions options;
    options.password = kv::test::kTestPassword;
    std::unique_ptr<Database> other = Database::open(path, options);
    WhileAsked asked;
    // All three statements finish before Yes is returned, so what SaveUserQuery found before
    // asking no longer holds: the name now belongs to a table with a row.
    asked.meanwhile = [&] {
        other->exec(QStringLiteral("DROP VIEW \"电器\""));
        other->exec(QStringLiteral("CREATE TABLE \"电器\" (型号 TEXT)"));
        other->exec(QStringLiteral("INSERT INTO \"电器\" VALUES ('KV-1')"));
    };
    asked.answer(MsgAnswer::Yes);
    EXPECT_FALSE(SaveUserQuery(*db, QStringLiteral("电器"), QStringLiteral("SELECT 名称, 单位 FROM 货品信息表;"), asked));
    // The first message is the replace question and the second the warning. The Yes was given for
    // a query, so it does not cover the table.
    ASSERT_EQ(asked.messages.size(), 2);
    EXPECT_EQ(asked.messages.at(1).text, QStringLiteral("不能使用该名称保存查询:(电器)"));
    EXPECT_EQ(asked.messages.at(1).icon, MsgIcon::Warning);
    EXPECT_TRUE(db->tableExists(QStringLiteral("电器")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 型号 FROM \"电器\"")).toString(), QStringLiteral("KV-1"));
}
