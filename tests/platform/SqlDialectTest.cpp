// Statements in the old dialect, one row per construct: adapted, run by SQLite on a small goods table,
// and compared with the rows the old engine gave. Text the adapter cannot translate faithfully fails.
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/SqlDialect.h"
#include "platform/TextUtil.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

// A goods table as the account set holds it: dates as text, Booleans 0/1 (and -1 from old data),
// amounts as REAL, Chinese names, a few nulls; and a record table to join with.
const char *const kSchema = R"(
CREATE TABLE 货品信息表 (ID INTEGER PRIMARY KEY, 货品编码 TEXT, 名称 TEXT, 类别 TEXT, 单价 REAL, 数量 REAL,
                        套件 INTEGER, 时间 TEXT, 备注 TEXT);
INSERT INTO 货品信息表 VALUES
 (1, 'A001', '电视机', '电器', 1999.5, 10, 0, '2024-01-15 09:30:00', NULL),
 (2, 'A002', '冰箱', '电器', 2999, 0, 1, '2024-01-31 00:00:00', '大号'),
 (3, 'B001', '扳手', '五金', 25.25, 100, -1, '2024-02-01 08:00:00', 'It''s'),
 (4, 'b002', 'Hammer锤子', '五金', 30, 5, 0, '2023-12-31 23:59:59', NULL),
 (5, 'C-1', '螺丝', NULL, 0.1, 1000, 0, '2024-03-01 00:00:00', '');
CREATE TABLE 入库记录表 (RecID INTEGER PRIMARY KEY, ID INTEGER, 数量 REAL, 时间 TEXT);
INSERT INTO 入库记录表 VALUES (1, 1, 5, '2024-01-15 10:00:00'), (2, 1, 3, '2024-01-16 10:00:00'),
 (3, 3, 50, '2024-02-01 09:00:00');
)";

// Each instance is its own in-memory database, filled from kSchema and gone when it closes. A test
// that writes through it therefore cannot change what another test reads.
class Connection
{
public:
    // SQLite looks up collation and function names when it prepares a statement, so both
    // registrations come before any SQL runs on this handle.
    Connection()
    {
        sqlite3_open(":memory:", &db);
        kv::registerTextCollation(db);
        kv::registerLegacyFunctions(db);
        char *error = nullptr;
        // A mistake in kSchema is recorded without stopping the test, so the checks that follow
        // will probably fail too; read this message first.
        if (sqlite3_exec(db, kSchema, nullptr, nullptr, &error) != SQLITE_OK)
            ADD_FAILURE() << error;
        // The error text is allocated by SQLite and belongs to the caller. When the script ran
        // cleanly the pointer is still null, which sqlite3_free accepts.
        sqlite3_free(error);
    }
    // sqlite3_close refuses to close while a prepared statement is still open. This works because
    // rows() finalizes its statement before it returns.
    ~Connection() { sqlite3_close(db); }

    // Every row as its values joined by "|" ("<null>" for Null), or "error: ..." as the only row.
    QStringList rows(const QString &sql)
    {
        // The bytes need a named variable: constData() points into this array, which has to live
        // until the prepare call is done.
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        // When preparing fails SQLite leaves stmt null, so this early return has nothing to
        // finalize. The statement is added to the message because the caller may have only the
        // adapted text to go by.
        if (sqlite3_prepare_v2(db, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" in ") + sql};
        QStringList out;
        int rc;
        // Writes go through the same loop: DELETE, UPDATE, INSERT and CREATE give SQLITE_DONE on
        // the first step, so they have run completely and the result is an empty list.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_NULL:
                    values << QStringLiteral("<null>");
                    break;
                // Fifteen significant digits with trailing zeros dropped make a REAL read like the
                // old engine's number: 2999.0 becomes "2999", 1999.5 stays "1999.5". SQLite's own
                // text for the first would be "2999.0".
                case SQLITE_FLOAT:
                    values << QString::number(sqlite3_column_double(stmt, i), 'g', 15);
                    break;
                // Integers come here as well as text; SQLite converts them to decimal digits, so a
                // count of 2 becomes "2".
                default:
                    values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
                }
            }
            out << values.join(u'|');
        }
        // A failure halfway replaces the rows already collected, so a partial result cannot pass
        // for a full one. The message is read before the statement is finalized, while it still
        // belongs to this failure.
        if (rc != SQLITE_DONE)
            out = QStringList{QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))};
        sqlite3_finalize(stmt);
        return out;
    }

    // A statement the adapter refuses raises kv::DbError from here, before SQLite sees anything;
    // an error in running the adapted text comes back as an "error: ..." row instead.
    QStringList legacyRows(const QString &legacySql) { return rows(kv::adaptLegacySql(legacySql)); }

    // Owned by this object: opened in the constructor and closed in the destructor.
    sqlite3 *db = nullptr;
};

// One row of the construct table. It holds plain pointers to string literals in UTF-8, so the
// tests convert with fromUtf8 before handing the text to the adapter.
struct ConstructCase
{
    // Only a label for failure messages; nothing is decided by it.
    const char *construct;
    const char *legacySql;
    // Inside a row the values are joined by "|" and a Null is written "<null>", as both rows()
    // helpers do.
    const char *expectedRows;   // rows joined by ";"
};

// Both parameterized suites run these statements, so an expected result must hold in the bare
// SQLite table and in the account set alike. All of them only read. Where several different rows
// come back, ORDER BY fixes their order. Some counts worth knowing: 50 PERCENT of five goods is
// 2.5 and gives three rows, while 50 PERCENT of the two goods in 电器 gives one, so the share is
// taken after the filter.
const ConstructCase kConstructs[] = {
    {"date literal, ISO", "SELECT ID FROM 货品信息表 WHERE 时间 < #2024-01-31# ORDER BY ID", "1;4"},
    {"date literal with time", "SELECT ID FROM 货品信息表 WHERE 时间 >= #2024-01-31 08:00:00# ORDER BY ID", "3;5"},
    {"date literal, US month/day", "SELECT ID FROM 货品信息表 WHERE 时间 = #1/31/2024#", "2"},
    {"date literal, day first when no month", "SELECT ID FROM 货品信息表 WHERE 时间 = #31/1/2024#", "2"},
    {"date literal, 12-hour time", "SELECT ID FROM 货品信息表 WHERE 时间 = #2/1/2024 8:00:00 AM#", "3"},
    {"BETWEEN dates and a Boolean",
     "SELECT ALL * FROM 货品信息表 WHERE (时间 BETWEEN  #2024-01-01 00:00:00# AND #2024-02-01 00:00:00#) AND (套件=False)",
     "1|A001|电视机|电器|1999.5|10|0|2024-01-15 09:30:00|<null>"},
    {"TOP n", "SELECT TOP 2 ID FROM 货品信息表 ORDER BY 单价 DESC", "2;1"},
    {"TOP 1 with a key", "SELECT TOP 1 [名称] FROM 货品信息表 WHERE [ID]=3;", "扳手"},
    {"TOP n PERCENT", "SELECT TOP 40 PERCENT ID FROM 货品信息表 ORDER BY ID", "1;2"},
    {"TOP n PERCENT rounds up", "SELECT TOP 50 PERCENT ID FROM 货品信息表 ORDER BY ID DESC", "5;4;3"},
    {"TOP n PERCENT with a filter", "SELECT TOP 50 PERCENT ID FROM 货品信息表 WHERE 类别='电器' ORDER BY ID", "1"},
    {"TOP n PERCENT past every count", "SELECT TOP 99999999999999999999 PERCENT ID FROM 货品信息表 ORDER BY ID", "1;2;3;4;5"},
    {"& concatenation", "SELECT 货品编码 & '-' & 名称 FROM 货品信息表 WHERE ID=1", "A001-电视机"},
    {"& with Null", "SELECT 备注 & 'x' FROM 货品信息表 WHERE ID=1", "x"},
    {"& with a number", "SELECT 单价 & '元' FROM 货品信息表 WHERE ID IN (1, 2) ORDER BY ID", "1999.5元;2999元"},
    {"& binds looser than +", "SELECT 数量 + 1 & '件' FROM 货品信息表 WHERE ID=4", "6件"},
    {"! qualifier", "SELECT 货品信息表!名称 FROM 货品信息表 WHERE 货品信息表!ID = 2", "冰箱"},
    {"bracketed names", "SELECT [货品信息表].[名称] FROM [货品信息表] WHERE [ID]=3", "扳手"},
    {"double-quoted string", "SELECT ID FROM 货品信息表 WHERE 类别 = \"五金\" ORDER BY ID", "3;4"},
    {"doubled apostrophe", "SELECT ID FROM 货品信息表 WHERE 备注 = 'It''s'", "3"},
    {"apostrophe in double quotes", "SELECT ID FROM 货品信息表 WHERE 备注 = \"It's\"", "3"},
    {"literal text untouched",
     "SELECT 'a & b [c] #1/1/2024# \"q\" True * -- x' FROM 货品信息表 WHERE ID=1",
     "a & b [c] #1/1/2024# \"q\" True * -- x"},
    {"DISTINCTROW keeps every row", "SELECT DISTINCTROW 类别 FROM 货品信息表 WHERE 类别=\"电器\"", "电器;电器"},
    {"DISTINCT", "SELECT DISTINCT 类别 FROM 货品信息表 WHERE 类别=\"电器\"", "电器"},
    {"= True matches 1 and -1", "SELECT ID FROM 货品信息表 WHERE 套件=True ORDER BY ID", "2;3"},
    {"True = column", "SELECT ID FROM 货品信息表 WHERE True = 套件 ORDER BY ID", "2;3"},
    {"= False", "SELECT ID FROM 货品信息表 WHERE 套件=False ORDER BY ID", "1;4;5"},
    {"<> True", "SELECT ID FROM 货品信息表 WHERE 套件<>True ORDER BY ID", "1;4;5"},
    {"Not on a Boolean", "SELECT ID FROM 货品信息表 WHERE Not 套件 ORDER BY ID", "1;4;5"},
    {"bare Boolean", "SELECT ID FROM 货品信息表 WHERE 套件 ORDER BY ID", "2;3"},
    {"Like *", "SELECT ID FROM 货品信息表 WHERE 货品编码 Like 'a*' ORDER BY ID", "1;2"},
    {"Like # ignoring case", "SELECT ID FROM 货品信息表 WHERE 货品编码 Like \"B00#\" ORDER BY ID", "3;4"},
    {"Like [!a]", "SELECT ID FROM 货品信息表 WHERE 货品编码 Like '[!a]*' ORDER BY ID", "3;4;5"},
    {"Like Chinese", "SELECT ID FROM 货品信息表 WHERE 名称 Like '*锤*'", "4"},
    {"Like ?", "SELECT ID FROM 货品信息表 WHERE 名称 Like '?\?'  ORDER BY ID", "2;3;5"},
    {"Not Like", "SELECT ID FROM 货品信息表 WHERE 货品编码 Not Like '[ab]*' ORDER BY ID", "5"},
    {"Is Null", "SELECT ID FROM 货品信息表 WHERE 备注 Is Null ORDER BY ID", "1;4"},
    {"Is Not Null", "SELECT ID FROM 货品信息表 WHERE 备注 Is Not Null ORDER BY ID", "2;3;5"},
    {"IsNull()", "SELECT ID FROM 货品信息表 WHERE IsNull(类别)", "5"},
    {"Mod", "SELECT ID FROM 货品信息表 WHERE 数量 Mod 10 = 5 ORDER BY ID", "4"},
    {"\\ integer division", "SELECT 数量 \\ 3 FROM 货品信息表 WHERE ID=1", "3"},
    {"/ never truncates", "SELECT 数量 / 4 FROM 货品信息表 WHERE ID=1", "2.5"},
    {"date arithmetic", "SELECT ID FROM 货品信息表 WHERE 时间 >= #2024-02-02# - 1 ORDER BY ID", "3;5"},
    {"computed text ignores case", "SELECT ID FROM 货品信息表 WHERE Left(货品编码, 1) = 'b' ORDER BY ID", "3;4"},
    {"function in a condition", "SELECT ID FROM 货品信息表 WHERE Year(时间) = 2023", "4"},
    {"IIf and Nz", "SELECT IIf(Nz(备注, '') = '', '无', 备注) FROM 货品信息表 ORDER BY ID", "无;大号;It's;无;无"},
    {"Left is a function here", "SELECT Left(货品编码, 1) FROM 货品信息表 WHERE ID=3", "B"},
    {"IN list", "SELECT ID FROM 货品信息表 WHERE 货品编码 In ('A001', \"C-1\") ORDER BY ID", "1;5"},
    {"IN subquery", "SELECT ID FROM 货品信息表 WHERE ID IN (SELECT ID FROM 入库记录表) ORDER BY ID", "1;3"},
    {"scalar subquery", "SELECT ID FROM 货品信息表 WHERE 单价 = (SELECT Max(单价) FROM 货品信息表)", "2"},
    {"EXISTS", "SELECT ID FROM 货品信息表 AS g WHERE NOT EXISTS (SELECT * FROM 入库记录表 r WHERE r.ID = g.ID) ORDER BY ID",
     "2;4;5"},
    {"INNER JOIN",
     "SELECT 货品信息表.名称, Sum(入库记录表.数量) AS 合计 FROM 货品信息表 INNER JOIN 入库记录表 ON 货品信息表.ID = 入库记录表.ID "
     "GROUP BY 货品信息表.名称 ORDER BY Sum(入库记录表.数量)",
     "电视机|8;扳手|50"},
    {"nested LEFT JOIN",
     "SELECT g.ID, Count(r.RecID) FROM (货品信息表 AS g LEFT JOIN 入库记录表 AS r ON g.ID = r.ID) "
     "GROUP BY g.ID HAVING Count(r.RecID) = 0 ORDER BY g.ID",
     "2|0;4|0;5|0"},
    {"GROUP BY with First and Last", "SELECT 类别, First(名称), Last(名称), Count(*) FROM 货品信息表 WHERE 类别 Is Not Null "
                                     "GROUP BY 类别 ORDER BY Min(ID)",
     "电器|电视机|冰箱|2;五金|扳手|Hammer锤子|2"},
    {"UNION", "SELECT ID FROM 货品信息表 WHERE ID=1 UNION SELECT ID FROM 货品信息表 WHERE ID=2 ORDER BY ID", "1;2"},
    {"comments", "SELECT ID /* the key */ FROM 货品信息表 -- all goods\n WHERE ID=1", "1"},
    {"alias in brackets", "SELECT Len(名称) AS [名称 长度] FROM 货品信息表 WHERE ID=4", "8"},
    {"column named like a SQLite keyword", "SELECT ID FROM 货品信息表 AS [Order] WHERE [Order].ID = 1", "1"},
};

// The fixture has no state of its own; it ties the suite to ConstructCase so that GetParam()
// returns a row of the table.
class PlatformSqlDialect : public ::testing::TestWithParam<ConstructCase>
{
};

TEST_P(PlatformSqlDialect, RunsLikeTheOldEngine)
{
    const ConstructCase &c = GetParam();
    // A new database for each row of the table, so the rows do not depend on the order they run
    // in.
    Connection connection;
    QString adapted;
    // Only the adapting is guarded here. A refusal is reported under the construct's name and FAIL
    // leaves the test, so the comparison below never runs on an empty statement.
    try {
        adapted = kv::adaptLegacySql(QString::fromUtf8(c.legacySql));
    } catch (const kv::DbError &e) {
        FAIL() << c.construct << ": " << e.message().toStdString();
    }
    // An SQLite error arrives as text in place of the rows and so fails this comparison, with the
    // adapted statement printed beside it.
    EXPECT_EQ(connection.rows(adapted).join(u';').toStdString(), c.expectedRows)
        << c.construct << "\n  adapted: " << adapted.toStdString();
}

// Each row becomes a test of its own, so one broken construct does not hide the results of the
// others.
INSTANTIATE_TEST_SUITE_P(Constructs, PlatformSqlDialect, ::testing::ValuesIn(kConstructs));

// Period criteria, also in the old query designer's parentheses, keep the index on the time column.
TEST(PlatformSqlDialectPlan, DateCriteriaUseTheTimeIndex)
{
    Connection c;
    // kSchema makes no index on this column, so the test adds one. Its name matters: the loop
    // below looks for it in the query plan.
    c.rows(QStringLiteral("CREATE INDEX 时间索引 ON 货品信息表 (时间)"));
    // The four forms differ in where the column stands: in BETWEEN, inside nested parentheses with
    // a table qualifier, to the right of the literal, and beside a text already in stored form.
    // SQLite can search an index on a column for a range only when the column is compared bare,
    // not wrapped in a function.
    for (const char *legacy : {"SELECT ID FROM 货品信息表 WHERE 时间 BETWEEN #2024-01-01 00:00:00# AND #2024-02-01 00:00:00#",
                               "SELECT ID FROM 货品信息表 WHERE (((货品信息表.时间)>=#1/1/2024#))",
                               "SELECT ID FROM 货品信息表 WHERE #2024-01-01# <= [时间] AND 套件 = False",
                               "SELECT ID FROM 货品信息表 WHERE 时间 >= '2024-01-01 00:00:00'"}) {
        // EXPLAIN QUERY PLAN does not run the statement; it returns rows of text describing each
        // step, including the index a step uses.
        const QString plan = c.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + kv::adaptLegacySql(QString::fromUtf8(legacy)))
                                 .join(u'\n');
        EXPECT_TRUE(plan.contains(QStringLiteral("时间索引"))) << legacy << "\n" << plan.toStdString();
    }
}

TEST(PlatformSqlDialectWrites, DeleteUpdateInsert)
{
    // The steps below build on one another in this one database, so each expected count depends on
    // the writes before it.
    Connection c;
    // Only goods 2 has a quantity of 0, so four of the five remain.
    c.legacyRows(QStringLiteral("DELETE * FROM 货品信息表 WHERE [数量]=0"));
    EXPECT_EQ(c.rows(QStringLiteral("SELECT count(*) FROM 货品信息表")).join(u';'), QStringLiteral("4"));
    // Of the three records only RecID 3 belongs to goods 3, so two remain; the next deletion
    // leaves just RecID 1.
    c.legacyRows(QStringLiteral("DELETE ALL * FROM [入库记录表] WHERE [ID]=3;"));
    EXPECT_EQ(c.rows(QStringLiteral("SELECT count(*) FROM 入库记录表")).join(u';'), QStringLiteral("2"));
    c.legacyRows(QStringLiteral("DELETE 入库记录表.* FROM 入库记录表 WHERE RecID=2"));
    EXPECT_EQ(c.rows(QStringLiteral("SELECT count(*) FROM 入库记录表")).join(u';'), QStringLiteral("1"));

    // A Boolean is written as 1, whatever the old engine's -1.
    c.legacyRows(QStringLiteral("UPDATE 货品信息表 SET 货品信息表.套件=True, 备注 = 备注 & \"!\" WHERE ID=1"));
    // The remark of goods 1 was Null, and & treats Null as empty text, so appending "!" gives "!"
    // and not Null.
    EXPECT_EQ(c.rows(QStringLiteral("SELECT 套件, 备注 FROM 货品信息表 WHERE ID=1")).join(u';'), QStringLiteral("1|!"));
    // Adding 1 to a date moves it by one day. The result has to be stored as full text with a
    // time, since the date criteria compare against that form.
    c.legacyRows(QStringLiteral("UPDATE 货品信息表 SET 时间 = #2024-05-01# + 1 WHERE ID=1"));
    EXPECT_EQ(c.rows(QStringLiteral("SELECT 时间 FROM 货品信息表 WHERE ID=1")).join(u';'),
              QStringLiteral("2024-05-02 00:00:00"));

    // The date is read month first, so 5/1/2024 is the first of May, and the missing seconds are
    // stored as 00.
    c.legacyRows(QStringLiteral("INSERT INTO 货品信息表 (ID, 名称, 时间, 套件) VALUES (9, \"新货\", #5/1/2024 14:30#, False)"));
    EXPECT_EQ(c.rows(QStringLiteral("SELECT 名称, 时间, 套件 FROM 货品信息表 WHERE ID=9")).join(u';'),
              QStringLiteral("新货|2024-05-01 14:30:00|0"));
    // Goods 3 and 4 are in 五金, and the new goods 9 has no category, so two records join the one
    // left: three. RecID is not given; as an INTEGER PRIMARY KEY it is numbered by SQLite.
    c.legacyRows(QStringLiteral("INSERT INTO 入库记录表 (ID, 数量) SELECT ID, 数量 FROM 货品信息表 WHERE 类别 = '五金'"));
    EXPECT_EQ(c.rows(QStringLiteral("SELECT count(*) FROM 入库记录表")).join(u';'), QStringLiteral("3"));
}

TEST(PlatformSqlDialectCriterion, CriteriaAreExpressions)
{
    Connection c;
    // And binds tighter than Or, which the expected result shows: goods 2 meets both of the first
    // conditions and goods 5 comes in through the Or. Grouping the Or first would return goods 2
    // alone.
    const QString criterion = kv::adaptLegacyCriterion(QStringLiteral("[类别] = \"电器\" And 名称 Like '冰*' Or ID=5"));
    EXPECT_EQ(c.rows(QStringLiteral("SELECT ID FROM 货品信息表 WHERE ") + criterion + QStringLiteral(" ORDER BY ID"))
                  .join(u';'),
              QStringLiteral("2;5"));
    // Parameters pass through for the caller to bind.
    EXPECT_EQ(kv::adaptLegacyCriterion(QStringLiteral("ID = ?")), QStringLiteral("(ID = ?)"));
}

// A date column compared with a date written as text, as scripts must write it ("#" marks their
// variables): the old engine read the text as a date, so "<= '2024-2-29'" ends at that day's
// midnight, whatever way the date is written. A text column, and a text that is no date, still
// compare as text.
struct DateTextCase
{
    // What would follow WHERE, still in the old dialect; the test puts the adapted text behind a
    // SELECT on 记录表.
    const char *criterion;
    // The matching IDs in ascending order, joined by ";". A failed query gives an "error: ..."
    // text, which cannot be mistaken for having no match.
    const char *expectedIds;
};

// Take <= '2024-2-29'. Read as a date it becomes 2024-02-29 00:00:00, so row 4 at midnight matches
// and row 5 at 10:00 does not. Compared as plain text, the "0" of a stored "2024-02" sorts before
// the "2" of "2024-2", so rows 5 and 6 would match as well. Rows 7 and 8 have no date, and a
// comparison with Null never selects a row.
const DateTextCase kDateTexts[] = {
    {"时间 >= '2024-2-1'", "2;3;4;5;6"},
    {"时间 <= '2024-2-29'", "1;2;3;4"},
    {"时间 <= '2024-02-29'", "1;2;3;4"},
    {"时间 <= '2024/2/29'", "1;2;3;4"},
    {"时间 <= '2/29/2024'", "1;2;3;4"},
    {"时间 <= '2024-2-29 23:59:59'", "1;2;3;4;5"},
    {"时间 = '2024-2-29'", "4"},
    {"时间 <> '2024-2-29'", "1;2;3;5;6"},
    {"时间 > \"2024-2-29 10:00\"", "6"},
    {"'2024-2-1' <= 时间 And [记录表].[时间] < '2024-3-1'", "2;3;4;5"},
    {"((记录表.时间)<='2024-2-29')", "1;2;3;4"},
    {"时间 Between '2024-2-1' And '2024-2-29'", "2;3;4"},
    {"时间 Not Between '2024-2-1' And '2024-2-29'", "1;5;6"},
    {"时间 Between #2024-2-1# And '2024-2-29'", "2;3;4"},
    // Already in the stored form, or a #date#: compared as before.
    {"时间 <= '2024-02-29 00:00:00'", "1;2;3;4"},
    {"时间 <= #2024-2-29#", "1;2;3;4"},
    // A text column keeps its text, dates written any way included.
    {"备注 = '2024-2-1'", "7"},
    {"备注 = '2024-02-01'", ""},
    {"备注 >= '2024-2-1' And 备注 < '2024-2-2'", "7"},
    {"备注 Between '2024-2-1' And '2024-2-1'", "7"},
    // A computed date is compared with a date written as text in the same way.
    {"DateValue(时间) = '2024-2-29'", "4;5"},
    {"'2024-2-29' = Int(时间)", "4;5"},
    {"DateAdd('d', 1, 时间) = '2024-3-1'", "4"},
    {"DateValue(时间) Between '2024-2-1' And '2024-2-29'", "2;3;4;5"},
    {"Left(备注, 8) = '2024-2-1'", "7"},
    // A text that is no date compares as text.
    {"时间 < 'a'", "1;2;3;4;5;6"},
    {"时间 = '2024-2-30'", ""},
    {"备注 = 'abc'", "8"},
};

TEST(PlatformSqlDialectCriterion, DateWrittenAsTextComparesAsADate)
{
    Connection c;
    // A separate table, so these rows can sit right on the boundaries without changing the goods
    // that other expectations count on.
    c.rows(QStringLiteral("CREATE TABLE 记录表 (ID INTEGER PRIMARY KEY, 时间 TEXT, 备注 TEXT)"));
    // Rows 1 to 6 surround February: one second before it, its first midnight, the middle, the
    // last day at midnight and at 10:00, then the first of March. Rows 7 and 8 leave the date Null
    // and carry a text, one that looks like a date and one that does not.
    c.rows(QStringLiteral("INSERT INTO 记录表 VALUES (1, '2024-01-31 23:59:59', NULL), (2, '2024-02-01 00:00:00', NULL), "
                          "(3, '2024-02-15 12:00:00', NULL), (4, '2024-02-29 00:00:00', NULL), "
                          "(5, '2024-02-29 10:00:00', NULL), (6, '2024-03-01 00:00:00', NULL), "
                          "(7, NULL, '2024-2-1'), (8, NULL, 'abc')"));
    for (const DateTextCase &dc : kDateTexts) {
        QString criterion;
        // A refused criterion is recorded and the loop goes on, so one run shows every case that
        // fails.
        try {
            criterion = kv::adaptLegacyCriterion(QString::fromUtf8(dc.criterion));
        } catch (const kv::DbError &e) {
            ADD_FAILURE() << dc.criterion << ": " << e.message().toStdString();
            continue;
        }
        // The adapted criterion goes directly behind WHERE, with ORDER BY making the list of IDs
        // comparable as text.
        EXPECT_EQ(c.rows(QStringLiteral("SELECT ID FROM 记录表 WHERE ") + criterion + QStringLiteral(" ORDER BY ID"))
                      .join(u';')
                      .toStdString(),
                  dc.expectedIds)
            << dc.criterion << "\n  adapted: " << criterion.toStdString();
    }
    // Literals in the stored form, texts that are no date and numbers stay plain literals.
    EXPECT_EQ(kv::adaptLegacyCriterion(QStringLiteral("时间 >= '2024-02-01 00:00:00' And 名称 = 'abc' And ID = 1")),
              QStringLiteral("(((时间 >= '2024-02-01 00:00:00') AND (名称 = 'abc')) AND (ID = 1))"));
}

// A statement that must be refused, with the words that show it was refused for the right reason.
struct ErrorCase
{
    const char *text;
    const char *detail;   // part of the message
};

// Some rows are near misses of accepted text. A closing ";" is allowed, but anything behind it
// counts as surplus. 29 February 2004 is a real day, so the rows with Foo and Fe can fail only on
// the month name, while 30-Feb-2004 has a good month and an impossible day. "!" is known only as a
// qualifier, so != is refused.
const ErrorCase kSyntaxErrors[] = {
    {"SELECT * FROM t WHERE a = 'abc", "单引号"},
    {"SELECT * FROM t WHERE a = \"abc", "双引号"},
    {"SELECT * FROM [t WHERE a = 1", "]"},
    {"SELECT * FROM t WHERE d = #2024-01-31", "#"},
    {"SELECT * FROM t WHERE d = #2024-13-45#", "日期格式"},
    {"SELECT * FROM t WHERE d = ##", "日期格式"},
    {"SELECT * FROM t WHERE d = #30-Feb-2004#", "日期格式"},
    {"SELECT * FROM t WHERE d = #29-Foo-2004#", "日期格式"},
    {"SELECT * FROM t WHERE d = #Fe 29, 2004#", "日期格式"},
    {"SELECT * FROM t WHERE (a = 1", ")"},
    {"SELECT * FROM t WHERE a = 1)", "多余"},
    {"SELECT * FROM t WHERE a = 'x' 'y'", "多余"},
    {"SELECT * FROM t; DROP TABLE t", "多余"},
    {"SELECT * INTO x FROM t", "SELECT ... INTO"},
    {"TRANSFORM Sum(x) SELECT a FROM t GROUP BY a PIVOT b", "不支持"},
    {"CREATE TABLE x (a TEXT)", "不支持"},
    {"SELECT a FROM t WHERE a Eqv b", "Eqv"},
    {"", "为空"},
    {"   ", "为空"},
    {"SELECT * FROM t WHERE a = b | c", "无法识别的字符"},
    {"SELECT * FROM t WHERE a != b", "\"!\""},
    {"SELECT TOP x * FROM t", "TOP"},
    {"SELECT TOP 1.5 * FROM t", "TOP"},
    {"UPDATE a INNER JOIN b ON a.id = b.id SET a.x = 1", "多表"},
    {"DELETE a.* FROM a INNER JOIN b ON a.id = b.id", "多表"},
    {"SELECT * FROM t WHERE a = 1 /* open", "*/"},
    {"SELECT 1abc FROM t", "数字"},
    {"SELECT * FROM t WHERE a =", "缺少表达式"},
    {"SELECT * FROM t WHERE a > ALL (SELECT b FROM u)", "ALL"},
    {"SELECT FROM t", "FROM"},
    {"SELECT a FROM t IN 'other.mdb'", "外部数据库"},
};

TEST(PlatformSqlDialectErrors, UntranslatableTextRaisesSyntaxError)
{
    // Nothing is run here: the tables t, u, a and b do not exist, and the error has to come from
    // the adapter alone.
    for (const ErrorCase &c : kSyntaxErrors) {
        try {
            const QString adapted = kv::adaptLegacySql(QString::fromUtf8(c.text));
            // Reached only when the adapter returned normally; what it produced is printed to show
            // how the text was understood.
            ADD_FAILURE() << "no error for: " << c.text << "\n  adapted: " << adapted.toStdString();
        } catch (const kv::DbError &e) {
            EXPECT_EQ(e.number(), kv::DbErr::SyntaxError) << c.text;
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQL 语法错误")));
            // The number and the prefix are the same for all these cases, so this fragment is what
            // tells one cause from another.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.detail)))
                << c.text << " gave " << e.message().toStdString();
        }
    }
}

// The message quotes the statement from the fault on, twenty units of it: a name or value holding a
// character beyond the basic plane across that end is quoted whole, never half of it.
TEST(PlatformSqlDialectErrors, TheQuotedPlaceHoldsWholeCharacters)
{
    const struct
    {
        // Lengths count UTF-16 units, in which 𠀀 and 😀 take two each. In the first case the
        // apostrophe and eighteen letters make 19, so the character fills units 20 and 21 and the
        // quotation grows to 21. In the second, ten units and nine numerals put 😀 at the same
        // place. In the third it fills 19 and 20 and fits exactly, so only the closing apostrophe
        // is cut off.
        const char *text, *quoted;
    } cases[] = {
        {"SELECT * FROM t WHERE a = 'abcdefghijklmnopqr𠀀", "\"'abcdefghijklmnopqr𠀀\""},
        {"SELECT * FROM t WHERE a = 1) AND 名称='一二三四五六七八九😀'", "\") AND 名称='一二三四五六七八九😀\""},
        {"SELECT * FROM t WHERE a = 1) AND 名称='一二三四五六七八𠀀'", "\") AND 名称='一二三四五六七八𠀀\""},
    };
    for (const auto &c : cases) {
        try {
            kv::adaptLegacySql(QString::fromUtf8(c.text));
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const kv::DbError &e) {
            // Half of a surrogate pair is not a character and would be lost or replaced when the
            // message is converted to UTF-8, so it is looked for in the message itself.
            EXPECT_FALSE(kv::hasLoneSurrogate(e.message())) << c.text;
            // The expected text includes the double quotes around the quotation, which fixes both
            // where it starts and where it ends.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.quoted))) << c.text << " gave " << e.message().toStdString();
        }
    }
}

TEST(PlatformSqlDialectErrors, CriterionErrors)
{
    // A criterion must be one complete expression: nothing, an unfinished comparison, a second
    // expression behind the first and a whole SELECT are each refused.
    for (const char *text : {"", "名称 = ", "名称 = 'a", "(ID = 1", "ID = 1 ID = 2", "SELECT * FROM t"}) {
        EXPECT_THROW(kv::adaptLegacyCriterion(QString::fromUtf8(text)), kv::DbError) << text;
    }
}


// The same constructs in a real account set: tables made by the data layer (Text columns under our
// collation, Boolean and Currency columns as it declares them), statements run through execLegacy.
class PlatformSqlDialectAccountSet : public ::testing::TestWithParam<ConstructCase>
{
protected:
    // Runs once before the tests of a suite, not before each test, so those tests share one
    // account set. The parameterized tests and the TEST_F tests count as separate suites, so this
    // can run again after TearDownTestSuite has cleared both pointers.
    static void SetUpTestSuite()
    {
        // The directory comes first because the account set's file is created inside it.
        dir = std::make_unique<QTemporaryDir>();
        db = kv::Database::create(dir->filePath(QStringLiteral("dialect.dat")), QStringLiteral("MORDWIX"));
        using kv::FieldDef;
        using kv::FieldType;
        // The names match kSchema so that the same statements run unchanged. The declared types
        // are the data layer's own, which is the point of the second run.
        db->createTable(QStringLiteral("货品信息表"),
                        {FieldDef::of(QStringLiteral("ID"), FieldType::Long), FieldDef::text(QStringLiteral("货品编码"), 20),
                         FieldDef::text(QStringLiteral("名称"), 50), FieldDef::text(QStringLiteral("类别"), 20),
                         FieldDef::of(QStringLiteral("单价"), FieldType::Currency),
                         FieldDef::of(QStringLiteral("数量"), FieldType::Double),
                         FieldDef::of(QStringLiteral("套件"), FieldType::Boolean),
                         FieldDef::of(QStringLiteral("时间"), FieldType::Date), FieldDef::text(QStringLiteral("备注"), 50)});
        db->createTable(QStringLiteral("入库记录表"),
                        {FieldDef::of(QStringLiteral("RecID"), FieldType::Long), FieldDef::of(QStringLiteral("ID"), FieldType::Long),
                         FieldDef::of(QStringLiteral("数量"), FieldType::Double),
                         FieldDef::of(QStringLiteral("时间"), FieldType::Date)});
        const QVariant null;
        // The same five goods as in kSchema. Both suites share their expected results, so a change
        // to a value here has to be made there too. The -1 keeps the old form of True in the data.
        const QList<QVariantList> goods = {
            {1, "A001", "电视机", "电器", 1999.5, 10, 0, "2024-01-15 09:30:00", null},
            {2, "A002", "冰箱", "电器", 2999, 0, 1, "2024-01-31 00:00:00", "大号"},
            {3, "B001", "扳手", "五金", 25.25, 100, -1, "2024-02-01 08:00:00", "It's"},
            {4, "b002", "Hammer锤子", "五金", 30, 5, 0, "2023-12-31 23:59:59", null},
            {5, "C-1", "螺丝", null, 0.1, 1000, 0, "2024-03-01 00:00:00", ""},
        };
        // The values are bound rather than written into the SQL, so "It's" needs no doubled
        // apostrophe here.
        for (const QVariantList &row : goods)
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 名称, 类别, 单价, 数量, 套件, 时间, 备注) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     row);
        const QList<QVariantList> records = {
            {1, 1, 5, "2024-01-15 10:00:00"}, {2, 1, 3, "2024-01-16 10:00:00"}, {3, 3, 50, "2024-02-01 09:00:00"}};
        for (const QVariantList &row : records)
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (RecID, ID, 数量, 时间) VALUES (?, ?, ?, ?)"), row);
    }
    static void TearDownTestSuite()
    {
        // The database is released before its directory, because a file that is still open may not
        // be removable, as on Windows.
        db.reset();
        dir.reset();
    }

    // Gives the same format as Connection::rows, already joined by ";", so both suites can compare
    // with one expected text.
    static QString rows(QSqlQuery query)
    {
        QStringList out;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant v = query.value(i);
                // Null is tested first: a null QVariant can still carry a type such as double or
                // string and would then print as 0 or as empty text.
                if (v.isNull())
                    values << QStringLiteral("<null>");
                else if (v.userType() == QMetaType::Double)
                    values << QString::number(v.toDouble(), 'g', 15);
                else
                    values << v.toString();
            }
            out << values.join(u'|');
        }
        return out.join(u';');
    }

    // Declared before db on purpose of order: statics are destroyed in reverse, so even without
    // the teardown the database would go before its directory.
    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline std::unique_ptr<kv::Database> db;
};

TEST_P(PlatformSqlDialectAccountSet, RunsLikeTheOldEngine)
{
    // Stops the test when the setup left no database, before the pointer is used.
    ASSERT_TRUE(db);
    const ConstructCase &c = GetParam();
    // execLegacy both adapts and runs the statement, so unlike the first suite this handler covers
    // more than the adapting.
    try {
        EXPECT_EQ(rows(db->execLegacy(QString::fromUtf8(c.legacySql))).toStdString(), c.expectedRows) << c.construct;
    } catch (const kv::DbError &e) {
        FAIL() << c.construct << ": " << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Constructs, PlatformSqlDialectAccountSet, ::testing::ValuesIn(kConstructs));

TEST_F(PlatformSqlDialectAccountSet, TextComparisonIgnoresCaseAndParametersBind)
{
    // The old engine compared texts without regard to letter case; our collation keeps that.
    EXPECT_EQ(rows(db->execLegacy(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = \"a001\""))), QStringLiteral("1"));
    // The adapter sees only "?", so the old wildcard in the bound value has to be understood when
    // the query runs. "*机" matches 电视机, which is goods 1.
    EXPECT_EQ(rows(db->execLegacy(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 名称 Like ? ORDER BY ID"),
                                  {QStringLiteral("*机")})),
              QStringLiteral("1"));
    EXPECT_THROW(db->execLegacy(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 名称 = 'x")), kv::DbError);
}


TEST_F(PlatformSqlDialectAccountSet, WritesInTheOldDialect)
{
    // The transaction below dereferences db, so a missing database must end the test here.
    ASSERT_TRUE(db);
    // Rolled back at the end, so the shared account set stays as the construct table expects it.
    kv::Transaction transaction(*db);
    db->execLegacy(QStringLiteral("DELETE * FROM 货品信息表 WHERE [数量]=0"));
    // Read on the same database object inside the open transaction, so the deletion is visible
    // although it is never committed.
    EXPECT_EQ(rows(db->exec(QStringLiteral("SELECT count(*) FROM 货品信息表"))).toStdString(), "4");
    db->execLegacy(QStringLiteral("UPDATE 货品信息表 SET 货品信息表.套件=True, 备注 = 备注 & \"!\" WHERE ID=1"));
    // Goods 1 held 0 and Null before; True reads back as 1 under the Boolean column too, and Null
    // & "!" gives "!".
    EXPECT_EQ(rows(db->exec(QStringLiteral("SELECT 套件, 备注 FROM 货品信息表 WHERE ID=1"))).toStdString(), "1|!");
    db->execLegacy(QStringLiteral("INSERT INTO 货品信息表 (ID, 名称, 时间, 套件) VALUES (9, \"新货\", #5/1/2024 14:30#, False)"));
    EXPECT_EQ(rows(db->exec(QStringLiteral("SELECT 名称, 时间, 套件 FROM 货品信息表 WHERE ID=9"))).toStdString(),
              "新货|2024-05-01 14:30:00|0");
}

} // namespace
