// The old LIKE wildcards, alone and as SQLite's LIKE operator on a connection with our functions.
#include "platform/DbError.h"
#include "platform/SqlDialect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>
#include <QStringList>

namespace {

struct WildcardCase
{
    const char *text;
    const char *pattern;
    bool matches;
};

const WildcardCase kCases[] = {
    // * any run, including none
    {"abc", "a*", true},
    {"a", "a*", true},
    {"ba", "a*", false},
    {"abc", "*c", true},
    {"abc", "*", true},
    {"", "*", true},
    {"", "", true},
    {"a", "", false},
    {"abcabd", "*ab?", true},
    {"abcabd", "a*b*d", true},
    {"abcab", "a*b*d", false},
    // ? exactly one character
    {"ab", "a?", true},
    {"a", "a?", false},
    {"abc", "a?", false},
    // # one digit
    {"A12", "A##", true},
    {"A1x", "A##", false},
    {"A1", "A##", false},
    // lists, ranges and their complements
    {"b", "[abc]", true},
    {"d", "[abc]", false},
    {"m", "[a-z]", true},
    {"5", "[a-z]", false},
    {"d", "[!abc]", true},
    {"a", "[!abc]", false},
    {"B001", "[!a]*", true},
    {"A001", "[!a]*", false},
    {"-", "[a-]", true},
    {"-", "[-a]", true},
    // special characters taken literally inside brackets
    {"a*b", "a[*]b", true},
    {"axb", "a[*]b", false},
    {"a?b", "a[?]b", true},
    {"#1", "[#]#", true},
    {"a[b", "a[[]b", true},
    // "[]" is the empty text; "%" and "_" are plain characters
    {"ab", "a[]b", true},
    {"100%", "100%", true},
    {"1000", "100%", false},
    {"a_b", "a_b", true},
    {"axb", "a_b", false},
    // letter case never counts, not even in ranges
    {"ABC", "abc", true},
    {"abc", "A*C", true},
    {"M", "[a-z]", true},
    {"m", "[A-Z]", true},
    {"A", "[!a]", false},
    {"ＡＢ", "ａｂ", true},
    // a code typed in the Chinese input mode finds the code stored in half-width, and the other way
    {"ABC-001", "ＡＢＣ*", true},
    {"ＡＢＣ－００１", "abc-001", true},
    {"A12", "Ａ＃＃", false},
    {"Ａ１２", "A##", true},
    {"Ｍ", "[a-z]", true},
    {"５", "[!0-9]", false},
    {"B", "[Ａ-Ｚ]", true},
    {"5", "[０-９]", true},
    {"x", "[ａｂｘ]", true},
    {"x", "[!ａｂｘ]", false},
    {"c", "[ａｂ]", false},
    {"张　三", "张 三", true},
    {"张 三", "张　*", true},
    {"ｱｲｳ", "アイウ", true},
    {"①号库", "1号库", true},
    // forms that are different characters stay different
    {"張三", "张三", false},
    {"ABD", "ＡＢＣ", false},
    {"A1", "Ａ？", false},
    // Chinese: one character is one ?, ranges go by code point
    {"货品编码", "货品*", true},
    {"货品编码", "*编码", true},
    {"货品编码", "货??码", true},
    {"货品编码", "货?码", false},
    {"电视机", "[电冰]*", true},
    {"冰箱", "[!电]*", true},
    {"Hammer锤子", "*锤*", true},
    {"锤", "[一-龥]", true},
    {"a", "[一-龥]", false},
    {"𠀀x", "?x", true},
};

class PlatformWildcard : public ::testing::TestWithParam<WildcardCase>
{
};

TEST_P(PlatformWildcard, MatchesLikeTheOldEngine)
{
    const WildcardCase &c = GetParam();
    EXPECT_EQ(kv::wildcardMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.matches)
        << c.text << " LIKE " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatformWildcard, ::testing::ValuesIn(kCases));

TEST(PlatformWildcardErrors, InvalidPatternsAreRefused)
{
    for (const char *pattern : {"[abc", "a[!", "[z-a]", "*[9-0]"}) {
        try {
            kv::wildcardMatch(QStringLiteral("abc"), QString::fromUtf8(pattern));
            ADD_FAILURE() << "no error for " << pattern;
        } catch (const kv::DbError &e) {
            EXPECT_EQ(e.number(), kv::DbErr::SyntaxError) << pattern;
            EXPECT_TRUE(e.message().contains(QStringLiteral("模式字符串无效"))) << e.message().toStdString();
        }
    }
}

// SQLite's LIKE operator calls like(pattern, text); ours must answer with the old wildcards for
// program SQL as well, including bound patterns and NOT LIKE.
class PlatformWildcardSql : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        kv::registerTextCollation(db);
        kv::registerLegacyFunctions(db);
        exec("CREATE TABLE t (id INTEGER, code TEXT, amount REAL)");
        exec("INSERT INTO t VALUES (1, 'A001', 12.0), (2, 'a002', 1.5), (3, 'B001', NULL), (4, NULL, 3),"
             " (5, '货品编码', 100), (6, 'A%_', 0)");
    }
    void TearDown() override { sqlite3_close(db); }

    void exec(const char *sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }

    // The ids (in id order) of the rows where `condition` holds; the pattern is bound when given.
    QString ids(const QString &condition, const QString *bound = nullptr)
    {
        const QByteArray sql = (QStringLiteral("SELECT id FROM t WHERE ") + condition + QStringLiteral(" ORDER BY id")).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(db));
        if (bound) {
            const QByteArray value = bound->toUtf8();
            sqlite3_bind_text(stmt, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out << QString::number(sqlite3_column_int(stmt, 0));
        QString result = out.join(u',');
        if (rc != SQLITE_DONE)
            result = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        return result;
    }

    sqlite3 *db = nullptr;
};

TEST_F(PlatformWildcardSql, LikeOperatorUsesOldWildcards)
{
    EXPECT_EQ(ids(QStringLiteral("code LIKE 'a*'")), QStringLiteral("1,2,6"));
    EXPECT_EQ(ids(QStringLiteral("code LIKE 'A00#'")), QStringLiteral("1,2"));
    EXPECT_EQ(ids(QStringLiteral("code LIKE '[!a]*'")), QStringLiteral("3,5"));
    EXPECT_EQ(ids(QStringLiteral("code NOT LIKE 'a*'")), QStringLiteral("3,5"));
    EXPECT_EQ(ids(QStringLiteral("code LIKE '货品*'")), QStringLiteral("5"));
    // SQLite's own wildcards are plain characters now.
    EXPECT_EQ(ids(QStringLiteral("code LIKE 'A%_'")), QStringLiteral("6"));
    EXPECT_EQ(ids(QStringLiteral("code LIKE '%'")), QString());
    // Numbers are matched through the old text form: 12.0 reads "12", not "12.0".
    EXPECT_EQ(ids(QStringLiteral("amount LIKE '12'")), QStringLiteral("1"));
    EXPECT_EQ(ids(QStringLiteral("amount LIKE '1*'")), QStringLiteral("1,2,5"));
}

TEST_F(PlatformWildcardSql, BoundPatternAndNulls)
{
    const QString pattern = QStringLiteral("b*");
    EXPECT_EQ(ids(QStringLiteral("code LIKE ?"), &pattern), QStringLiteral("3"));
    const QString quote = QStringLiteral("x' OR 1=1 OR 'x");
    EXPECT_EQ(ids(QStringLiteral("code LIKE ?"), &quote), QString());
    // Null on either side is Null: the row is neither like nor not like.
    EXPECT_EQ(ids(QStringLiteral("NOT (code LIKE '*')")), QString());
    EXPECT_EQ(ids(QStringLiteral("code LIKE NULL")), QString());
}

// A LIKE without wildcards finds exactly the rows "=" finds: the same text names the same code in a
// search as in a lookup or a duplicates check.
TEST_F(PlatformWildcardSql, LikeWithoutWildcardsAgreesWithEquality)
{
    struct Pair
    {
        const char *stored;
        const char *typed;
    };
    const Pair pairs[] = {
        {"ABC-001", "abc-001"},   {"ABC-001", "ＡＢＣ－００１"}, {"ａｂｃ", "ABC"},       {"张 三", "张　三"},
        {"A(1),2", "Ａ（１），２"}, {"ｶﾒﾗ", "カメラ"},            {"①", "1"},            {"张三", "張三"},
        {"A-2", "A-10"},          {"𠮷", "吉"},                  {"𠮷", "𡘙"},          {"货品", "货品 "},
    };
    for (const Pair &p : pairs) {
        sqlite3_stmt *stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ?1 = ?2 COLLATE KVTEXT, ?1 LIKE ?2", -1, &stmt, nullptr), SQLITE_OK);
        sqlite3_bind_text(stmt, 1, p.stored, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, p.typed, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(stmt, 1), sqlite3_column_int(stmt, 0)) << p.stored << " / " << p.typed;
        sqlite3_finalize(stmt);
    }
}

// The program's own comparison of two texts in memory orders them as the account set's collation
// does, for texts that take its quick way (letters, digits, blanks) and for all others.
TEST_F(PlatformWildcardSql, StoredTextComparisonAgreesWithTheCollation)
{
    const char *texts[] = {"", " ", "a", "A", "ab", "a b", "AB1", "ab10", "ab2", "A-10", "A-2", "b-1", "B-10",
                           "ＡＢ", "ａｂ１", "张三", "張三", "张　三", "张 三", "阿强", "𠮷", "吉", "😀", "a,b", "a，b"};
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT CASE WHEN ?1 < ?2 COLLATE KVTEXT THEN -1 WHEN ?1 = ?2 COLLATE KVTEXT "
                                     "THEN 0 ELSE 1 END",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    for (const char *a : texts) {
        for (const char *b : texts) {
            sqlite3_reset(stmt);
            sqlite3_bind_text(stmt, 1, a, -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, b, -1, SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            EXPECT_EQ(kv::compareStoredText(QString::fromUtf8(a), QString::fromUtf8(b)), sqlite3_column_int(stmt, 0))
                << a << " / " << b;
        }
    }
    sqlite3_finalize(stmt);
}

TEST_F(PlatformWildcardSql, EscapeClauseAndInvalidPattern)
{
    EXPECT_EQ(ids(QStringLiteral("code LIKE 'A!%!_' ESCAPE '!'")), QStringLiteral("6"));
    EXPECT_EQ(ids(QStringLiteral("code LIKE 'A\\*' ESCAPE '\\'")), QString());
    EXPECT_TRUE(ids(QStringLiteral("code LIKE '[a'")).startsWith(QStringLiteral("error: 模式字符串无效")));
}

} // namespace
