/*
 * Checks the functions that take SQL statements apart and put them together, by comparing text
 * with text: no database is opened and no window is shown. One group rewrites a finished statement
 * (adding a condition, swapping a table name, wrapping it for a filter). The other fills a
 * QueryForm, hands it to BuildSQL and looks at the BuiltSql that comes back, which carries a
 * statement or an error message. Most tests run a table of cases and print the input on failure,
 * so a new rule usually means a new row. The expected texts are exact, down to the blanks before
 * closing parentheses and semicolons.
 */
#include "platform/SqlDialect.h"
#include "query/QueryText.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(QueryText, BracketNameAndStripQualifier)
{
    EXPECT_EQ(BracketName(QStringLiteral("客户名称")), QStringLiteral("客户名称"));
    EXPECT_EQ(BracketName(QStringLiteral("[my query]")), QStringLiteral("[my query]"));
    // The blank would split the name in two. The bracketed name just above must come back as it
    // is, so calling the function twice does not double the brackets.
    EXPECT_EQ(BracketName(QStringLiteral("my query")), QStringLiteral("[my query]"));
    // a name that would not read as one name unbracketed
    struct Case { const char *name; const char *bracketed; };
    // A leading digit calls for brackets and a trailing one does not: 2024销售 gets them, 销售2024
    // stays bare. The hyphen and the slash would otherwise read as minus and division, while an
    // underscore is an ordinary part of a name.
    const Case cases[] = {
        {"增值税率(‰)", "[增值税率(‰)]"}, {"待抵/消抵数量", "[待抵/消抵数量]"}, {"2024销售", "[2024销售]"},
        {"电器-清单", "[电器-清单]"},       {"Sup_ID", "Sup_ID"},                 {"销售2024", "销售2024"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BracketName(QString::fromUtf8(c.name)), QString::fromUtf8(c.bracketed)) << c.name;
    // StripQualifier cuts up to the first dot, not the last, and changes its argument as well as
    // returning the result. A caller that still needs the full name has to pass a copy.
    QString a = QStringLiteral("a.b.c");
    EXPECT_EQ(StripQualifier(a), QStringLiteral("b.c"));
    EXPECT_EQ(a, QStringLiteral("b.c"));
    QString b = QStringLiteral("abc");
    EXPECT_EQ(StripQualifier(b), QStringLiteral("abc"));
}

// The new condition goes in front of the old one, each in its own parentheses, and lands before
// GROUP BY, HAVING and ORDER BY. A closing semicolon is added where the statement had none.
TEST(QueryText, AddCriteria)
{
    struct Case { const char *statement, *condition; bool useAnd; const char *expected; };
    // Without the parentheses round the old condition, "c=3 AND a=1 OR b=2" would let through
    // every row with b=2, whatever its c. An empty condition gives an empty text, not the
    // unchanged statement, so the result must be checked before it is used as one.
    const Case cases[] = {
        {"SELECT * FROM t;", "a=1", true, "SELECT * FROM t WHERE (a=1);"},
        // the old condition keeps parentheses of its own
        {"SELECT * FROM t WHERE b=2 ORDER BY c;", "a=1", false, "SELECT * FROM t WHERE (a=1) OR (b=2) ORDER BY c;"},
        {"SELECT * FROM t WHERE a=1 OR b=2;", "c=3", true, "SELECT * FROM t WHERE (c=3) AND (a=1 OR b=2);"},
        {"SELECT x FROM t GROUP BY x", "x>0", true, "SELECT x FROM t WHERE (x>0) GROUP BY x;"},
        {"SELECT x FROM t WHERE y=1 GROUP BY x HAVING COUNT(*)>1", "x>0", true,
         "SELECT x FROM t WHERE (x>0) AND (y=1) GROUP BY x HAVING COUNT(*)>1;"},
        // a WHERE of a subquery or inside a literal is not the statement's
        {"SELECT * FROM (SELECT * FROM u WHERE k=1) ORDER BY k", "k>0", true,
         "SELECT * FROM (SELECT * FROM u WHERE k=1) WHERE (k>0) ORDER BY k;"},
        {"SELECT * FROM t WHERE n=' WHERE ' ORDER BY n;", "m=1", true,
         "SELECT * FROM t WHERE (m=1) AND (n=' WHERE ') ORDER BY n;"},
        {"select * from t where a=1", "b=2", true, "select * from t WHERE (b=2) AND (a=1);"},
        {"SELECT * FROM t;", "", true, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddCriteria(QString::fromUtf8(c.statement), QString::fromUtf8(c.condition), c.useAnd),
                  QString::fromUtf8(c.expected))
            << c.statement;
}

TEST(QueryText, NextToken)
{
    // Each call takes one word and its separator off the front of the text, which is what ends the
    // loop below. A quoted stretch counts as one word and loses its quotes.
    QString text = QStringLiteral("a = \"x and y\" b");
    QStringList words;
    while (!text.isEmpty())
        words << NextToken(text, QStringLiteral(" "));
    EXPECT_EQ(words, (QStringList{QStringLiteral("a"), QStringLiteral("="), QStringLiteral("x and y"), QStringLiteral("b")}));
    // With no closing quote the opening one is dropped and the blank separates again: "ab" comes
    // out and "c" is left, so the rest of the text is not swallowed.
    QString unclosed = QStringLiteral("\"ab c");
    EXPECT_EQ(NextToken(unclosed, QStringLiteral(" ")), QStringLiteral("ab"));
    EXPECT_EQ(unclosed, QStringLiteral("c"));
}

TEST(QueryText, ReplaceTableToken)
{
    struct Case { const char *text; int count; const char *expected; };
    const QString table = QStringLiteral("货品信息表");
    // Brackets go together with the name they enclose. A longer name that merely begins with the
    // table's name is left alone, and so is the name inside single or double quotes. The doubled
    // quote in 'it''s …' does not end the literal; if it did, the name after it would be replaced
    // too and the count would be 2.
    const Case cases[] = {
        {"SELECT 货品信息表.名称 FROM 货品信息表;", 2, "SELECT qdf_Tmp3.名称 FROM qdf_Tmp3;"},
        {"SELECT * FROM [货品信息表];", 1, "SELECT * FROM qdf_Tmp3;"},
        {"SELECT * FROM 货品信息表X;", 0, "SELECT * FROM 货品信息表X;"},
        {"SELECT * FROM t WHERE a='货品信息表' OR b=\"货品信息表\";", 0, "SELECT * FROM t WHERE a='货品信息表' OR b=\"货品信息表\";"},
        {"SELECT * FROM t WHERE a='it''s 货品信息表' AND 货品信息表.c=1;", 1,
         "SELECT * FROM t WHERE a='it''s 货品信息表' AND qdf_Tmp3.c=1;"},
        {"SELECT * FROM 出库登记表;", 0, "SELECT * FROM 出库登记表;"},
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ReplaceTableToken(text, table, QStringLiteral("qdf_Tmp3")), c.count) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
    }
}

TEST(QueryText, BuildSqlStatements)
{
    QueryForm form;
    form.tables = {QStringLiteral("货品信息表")};
    form.listedFields = {QStringLiteral("货品信息表.名称"), QStringLiteral("货品信息表.单位"), QStringLiteral("货品信息表.类别")};
    form.groupBy = kNoneChoice;
    form.orderBy = kNoneChoice;
    // With no field selected, the select list becomes the table's name with a star rather than the
    // listed fields one by one.
    EXPECT_EQ(BuildSQL(form).sql, QStringLiteral("SELECT 货品信息表.* FROM 货品信息表;"));

    QueryForm full = form;
    full.selectedFields = {QStringLiteral("货品信息表.名称"), QStringLiteral("货品信息表.单位")};
    // The typed condition is grouped at And, so Or binds tighter than it does in SQL: "A Or B And
    // C" becomes "(A Or B) And (C)". A row of 电器 with the unit 个 is therefore left out, though
    // plain SQL precedence would keep it.
    full.criteria = QStringLiteral("货品信息表.类别 = '电器' Or 货品信息表.类别 = '五金' And 货品信息表.单位 = '台'");
    full.orderBy = QStringLiteral("货品信息表.名称");
    full.descending = true;
    full.topN = QStringLiteral("10");
    EXPECT_EQ(BuildSQL(full).sql,
              QStringLiteral("SELECT TOP 10 货品信息表.名称,货品信息表.单位 FROM 货品信息表 WHERE (货品信息表.类别 = '电器' Or "
                             "货品信息表.类别 = '五金' ) And (货品信息表.单位 = '台' ) ORDER BY 货品信息表.名称 Desc ;"));

    QueryForm percent = form;
    percent.topN = QStringLiteral("10");
    percent.topPercent = true;
    percent.criteria = QStringLiteral("货品信息表.单位 = '台' Or 货品信息表.单位 = '个'");
    percent.groupBy = QStringLiteral("货品信息表.类别");
    EXPECT_EQ(BuildSQL(percent).sql,
              QStringLiteral("SELECT TOP 10 PERCENT 货品信息表.* FROM 货品信息表 WHERE (货品信息表.单位 = '台' Or 货品信息表.单位 = '个' ) "
                             "GROUP BY 货品信息表.类别;"));

    // In direct mode the criteria text is the whole statement, so no table or field is needed. The
    // trailing line break turns into the blank before the semicolon.
    QueryForm direct;
    direct.directSql = true;
    direct.criteria = QStringLiteral("select * from 出库登记表\r\n");
    EXPECT_EQ(BuildSQL(direct).sql, QStringLiteral("select * from 出库登记表 ;"));
}

// The query window's text box ends its lines with a line feed alone: it parts words as a blank does.
TEST(QueryText, LineBreaksPartWords)
{
    QueryForm direct;
    direct.directSql = true;
    direct.criteria = QStringLiteral("SELECT 名称\nFROM 货品信息表\nWHERE 类别 = '电器'\n");
    EXPECT_EQ(BuildSQL(direct).sql, QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 类别 = '电器' ;"));

    QueryForm builder;
    builder.tables = {QStringLiteral("t")};
    builder.listedFields = {QStringLiteral("t.a")};
    builder.groupBy = kNoneChoice;
    builder.orderBy = kNoneChoice;
    // Both kinds of line break stand right before an And here. If either failed to part words,
    // that And would go unnoticed and two conditions would end up in one group instead of three
    // groups in all.
    builder.criteria = QStringLiteral("t.a = 1 Or t.b = 2\nAnd t.c = 3\r\nAnd t.d = 4");
    EXPECT_EQ(BuildSQL(builder).sql,
              QStringLiteral("SELECT t.* FROM t WHERE (t.a = 1 Or t.b = 2 ) And (t.c = 3 ) And (t.d = 4 );"));
}

TEST(QueryText, BuildSqlRefusals)
{
    QueryForm empty;
    EXPECT_EQ(BuildSQL(empty).error, QStringLiteral("未输入查询！"));
    QueryForm direct;
    // Blanks alone count as no statement.
    direct.directSql = true;
    direct.criteria = QStringLiteral("   ");
    EXPECT_EQ(BuildSQL(direct).error, QStringLiteral("直接SQL方式,表达式不能为空!"));
    QueryForm noSource;
    noSource.listedFields = {QStringLiteral("a.b")};
    EXPECT_TRUE(BuildSQL(noSource).sql.isEmpty());
    // the TOP box takes a whole number only: anything else would become part of the statement
    for (const char *top : {"10; DELETE FROM t", "1.5", "-3", "abc"}) {
        QueryForm f;
        f.tables = {QStringLiteral("t")};
        f.listedFields = {QStringLiteral("t.a")};
        f.topN = QString::fromUtf8(top);
        const BuiltSql built = BuildSQL(f);
        EXPECT_TRUE(built.sql.isEmpty()) << top;
        EXPECT_FALSE(built.error.isEmpty()) << top;
    }
    // a share in percent may have decimals, and nothing else
    struct Share { const char *top; const char *head; };
    // A null head marks a share that must be refused. The number needs a digit before its point,
    // so 0.25 passes and .5 does not; signs, exponents and a decimal comma are refused as well.
    const Share shares[] = {{"12.5", "SELECT TOP 12.5 PERCENT t.a FROM t;"}, {"0.25", "SELECT TOP 0.25 PERCENT t.a FROM t;"},
                            {"10", "SELECT TOP 10 PERCENT t.a FROM t;"},     {"1.5; DELETE FROM t", nullptr},
                            {"1.2.3", nullptr}, {".5", nullptr}, {"-1.5", nullptr}, {"1e2", nullptr}, {"1,5", nullptr}};
    for (const Share &s : shares) {
        QueryForm f;
        f.tables = {QStringLiteral("t")};
        f.listedFields = {QStringLiteral("t.a")};
        f.selectedFields = {QStringLiteral("t.a")};
        f.topN = QString::fromUtf8(s.top);
        f.topPercent = true;
        const BuiltSql built = BuildSQL(f);
        EXPECT_EQ(built.sql, s.head ? QString::fromUtf8(s.head) : QString()) << s.top;
        // An accepted share must also get through the conversion to the database's dialect, or the
        // builder would let pass a statement that throws later.
        if (s.head)
            EXPECT_NO_THROW(adaptLegacySql(built.sql)) << s.top;
        else
            EXPECT_FALSE(built.error.isEmpty()) << s.top;
    }
}

// Only an And that stands between two conditions of the typed text parts them into groups: one
// inside a quoted value or a bracketed name is part of that value or name (and the quotes stay as
// typed); one inside parentheses the user wrote, or the And of a Between, belongs to its own
// condition. Parting there would change "(a And b) Or c" into "a And (b Or c)", and would cut
// "Between 1 And 5" in two.
TEST(QueryText, BuildSqlPartsOnlyAtAnAndBetweenConditions)
{
    struct Case { const char *criteria; const char *where; };
    // In "t.a Between 1 And 5 And t.b = 2" the first And completes the Between and the second one
    // parts, giving two groups. A parenthesis inside quotes must not count towards nesting: the
    // ')' row would otherwise go out of balance. The joining word keeps the case it was typed in,
    // and so do double blanks.
    const Case cases[] = {
        {"t.a = 'Black and Decker' And t.b = 1", " WHERE (t.a = 'Black and Decker' ) And (t.b = 1 )"},
        {"t.a = 'it''s and more'", " WHERE (t.a = 'it''s and more' )"},
        {"t.a = \"电视 AND 冰箱\" Or t.a = '空调'", " WHERE (t.a = \"电视 AND 冰箱\" Or t.a = '空调' )"},
        {"[Tom and Jerry].a = 1 and t.b  = 2", " WHERE ([Tom and Jerry].a = 1 ) and (t.b  = 2 )"},
        {"(t.a = 1 And t.b = 2) Or t.c = 3", " WHERE ((t.a = 1 And t.b = 2) Or t.c = 3 )"},
        {"t.c = 3 And (t.a = 1 Or (t.b = 2 And t.d = 4))", " WHERE (t.c = 3 ) And ((t.a = 1 Or (t.b = 2 And t.d = 4)) )"},
        {"t.a Between 1 And 5 And t.b = 2", " WHERE (t.a Between 1 And 5 ) And (t.b = 2 )"},
        {"t.a Not Between 1 And 5", " WHERE (t.a Not Between 1 And 5 )"},
        {"t.a = ')' And t.b = 2", " WHERE (t.a = ')' ) And (t.b = 2 )"},
    };
    for (const Case &c : cases) {
        QueryForm f;
        f.tables = {QStringLiteral("t")};
        f.listedFields = {QStringLiteral("t.a")};
        f.groupBy = kNoneChoice;
        f.orderBy = kNoneChoice;
        f.criteria = QString::fromUtf8(c.criteria);
        EXPECT_EQ(BuildSQL(f).sql, QStringLiteral("SELECT t.* FROM t") + QString::fromUtf8(c.where) + QLatin1Char(';')) << c.criteria;
    }
}


// The longest condition that can be assembled is 32,767 characters with the "AND " put in front of it
// in builder mode, and the typed statement itself in direct mode; one character more is refused.
TEST(QueryText, TheLongestConditionThatCanBeAssembled)
{
    struct Case { bool direct; qsizetype length; bool built; };
    // In builder mode 32763 + 4 for "AND " makes exactly 32767, and 32764 goes one over.
    const Case cases[] = {{false, 32763, true}, {false, 32764, false}, {true, 32767, true}, {true, 32768, false}};
    for (const Case &c : cases) {
        QueryForm f;
        f.tables = {QStringLiteral("t")};
        f.listedFields = {QStringLiteral("t.a")};
        f.directSql = c.direct;
        const QString head = c.direct ? QStringLiteral("SELECT * FROM t WHERE 名称 = '") : QStringLiteral("t.名称 = '");
        // Filler makes up the length: the builder head has 8 characters and the closing quote is
        // 1, so 32763 needs 32754 fillers. Lengths count QString characters, not bytes.
        f.criteria = head + QString(c.length - head.size() - 1, QChar(0x7535)) + QLatin1Char('\'');
        ASSERT_EQ(f.criteria.size(), c.length);
        const BuiltSql built = BuildSQL(f);
        EXPECT_EQ(!built.sql.isEmpty(), c.built) << c.direct << " " << c.length;
        EXPECT_EQ(built.error.isEmpty(), c.built) << c.direct << " " << c.length;
        if (c.built) {
            // The condition has to arrive whole; a shortened one would still give a non-empty
            // statement.
            EXPECT_TRUE(built.sql.contains(f.criteria)) << c.direct << " " << c.length;
        }
    }
}

// A statement limited to its first rows or grouping its rows is filtered from outside, any other in
// its own WHERE; a statement reading a sub-select of its own is told from one that only holds a
// sub-select somewhere.
TEST(QueryText, FilterSourceAndSubquerySources)
{
    struct Case { const char *statement, *source; };
    // A WHERE put inside a TOP 2 statement would pick the first two of the matching rows instead
    // of filtering the two rows shown. Inside a grouped one it could not use the total 数量, and in
    // a UNION it would reach just one of the selects. A statement already wrapped comes back
    // unchanged, so a second filter adds no further layer.
    const Case cases[] = {
        {"SELECT TOP 2 名称 FROM t ORDER BY 编码;", "SELECT * FROM (SELECT TOP 2 名称 FROM t ORDER BY 编码) AS 结果;"},
        {"SELECT 类别, Sum(x) AS 数量 FROM t GROUP BY 类别;", "SELECT * FROM (SELECT 类别, Sum(x) AS 数量 FROM t GROUP BY 类别) AS 结果;"},
        {"SELECT 名称 FROM t WHERE x = 'TOP 2' AND y = 'GROUP BY' ORDER BY 编码;",
         "SELECT 名称 FROM t WHERE x = 'TOP 2' AND y = 'GROUP BY' ORDER BY 编码;"},
        {"SELECT 名称 FROM t WHERE 类别 IN (SELECT 类别 FROM u GROUP BY 类别);",
         "SELECT 名称 FROM t WHERE 类别 IN (SELECT 类别 FROM u GROUP BY 类别);"},
        {"SELECT * FROM (SELECT TOP 2 名称 FROM t) AS 结果 WHERE ([名称] = 'a');",
         "SELECT * FROM (SELECT TOP 2 名称 FROM t) AS 结果 WHERE ([名称] = 'a');"},
        {"SELECT a FROM t WHERE b = 1 UNION ALL SELECT a FROM u ORDER BY a;",
         "SELECT * FROM (SELECT a FROM t WHERE b = 1 UNION ALL SELECT a FROM u ORDER BY a) AS 结果;"},
        {"SELECT a FROM t WHERE a IN (SELECT a FROM u UNION SELECT a FROM v) AND b = 'x UNION y';",
         "SELECT a FROM t WHERE a IN (SELECT a FROM u UNION SELECT a FROM v) AND b = 'x UNION y';"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilterSource(QString::fromUtf8(c.statement)), QString::fromUtf8(c.source)) << c.statement;

    struct Source { const char *statement; bool subquery; };
    // What counts is a sub-select directly after FROM, in any letter case and with blanks around
    // the parenthesis. One in the select list, in an IN or after a comma as second source does
    // not, nor does a bracketed name that looks like one.
    const Source sources[] = {
        {"SELECT * FROM (SELECT SUM(x) AS s FROM t) AS r;", true},
        {"select * from ( select a from t );", true},
        {"SELECT a FROM t WHERE a IN (SELECT a FROM u);", false},
        {"SELECT (SELECT max(a) FROM u) AS m FROM t;", false},
        {"SELECT a FROM [(SELECT] ;", false},
        {"SELECT * FROM t, (SELECT a FROM u) AS v;", false},
    };
    for (const Source &s : sources)
        EXPECT_EQ(SelectsFromSubquery(QString::fromUtf8(s.statement)), s.subquery) << s.statement;
}
