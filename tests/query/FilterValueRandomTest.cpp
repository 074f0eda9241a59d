// Random filter values typed for a text field: whatever a value holds (quotes of both kinds,
// brackets, dates' hashes, the old dialect's operators, comment marks, semicolons, wildcards), its
// literal stays one literal of the condition, and the statement that the filter joins selects exactly
// the rows that hold the value. Each random run is named by its starting number.
#include "query/QueryEngine.h"
#include "query/QueryText.h"

#include "platform/Database.h"
#include "platform/DbError.h"
#include "support/TempAccountSet.h"

#include <QRandomGenerator>
#include <QSqlQuery>

using namespace kv;

namespace {

class FilterValueRandomTest : public kv::test::TempAccountSet
{
protected:
    // The codes of the rows a statement of the old dialect returns, in 货品编码 order; a failure is
    // the literal "!" followed by what the user was told.
    QStringList codes(const QString &legacySql)
    {
        QueryOutcome run = ExecuteUserQuery(*db, legacySql, false, ui);
        if (run.kind != QueryOutcome::Rows)
            return {QStringLiteral("!") + ui.lastMessage()};
        QStringList out;
        while (run.rows.next())
            out << run.rows.value(0).toString();
        return out;
    }
};

const QStringList &pieces()
{
    static const QStringList list{
        QStringLiteral("'"), QStringLiteral("''"), QStringLiteral("\""), QStringLiteral("\"\""), QStringLiteral("["),
        QStringLiteral("]"), QStringLiteral("#"), QStringLiteral("#1/2/2024#"), QStringLiteral("&"), QStringLiteral("*"),
        QStringLiteral("?"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral(" Or "), QStringLiteral(" And "),
        QStringLiteral("1=1"), QStringLiteral("--"), QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral(";"),
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral("\\"), QStringLiteral("IIf("), QStringLiteral("Not "),
        QStringLiteral("SELECT * FROM 雇员信息表"), QStringLiteral("DROP TABLE 货品信息表"), QStringLiteral("|"),
        QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("!"), QStringLiteral("@"), QStringLiteral("$"),
        QStringLiteral(":"), QStringLiteral("?1"), QStringLiteral("x"), QStringLiteral("扳手"), QStringLiteral(" "),
        QStringLiteral("\t"), QStringLiteral("\n"), QStringLiteral("Null"), QStringLiteral("True"), QStringLiteral("ID"),
        QStringLiteral("[名称]"), QStringLiteral("'名称'"), QStringLiteral("99999999999999999999"), QStringLiteral("1e309"),
        QStringLiteral("￥"), QStringLiteral("＇"), QStringLiteral("＂")};
    return list;
}

TEST_F(FilterValueRandomTest, ATextValueSelectsExactlyTheRowsThatHoldIt)
{
    const QString goods = QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 ORDER BY 货品编码;");
    db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('A0', '五金', '扳手', '把')"));
    int stored = 1;
    for (const quint32 start : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "random run " << start);
        QRandomGenerator random(start);
        for (int round = 0; round < 60; ++round) {
            QString value;
            const int n = 1 + random.bounded(6);
            for (int i = 0; i < n; ++i)
                value += pieces().at(random.bounded(int(pieces().size())));
            value.truncate(24);   // within the 50 bytes of the 名称 field in the code page
            const QString code = QStringLiteral("R%1-%2").arg(start).arg(round, 3, 10, QLatin1Char('0'));
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES (?, '杂货', ?, ?, '个')"),
                     {code, value, code});
            ++stored;
            SCOPED_TRACE(value.toStdString());
            QString error;
            const QString literal = FilterLiteral(FieldType::Text, value, &error);
            ASSERT_FALSE(literal.isEmpty());
            // The rows stored so far whose name is the value: the new one and any earlier equal one.
            QStringList expected;
            QSqlQuery same = db->exec(QStringLiteral("SELECT 货品编码 FROM 货品信息表 WHERE 名称 = ? ORDER BY 货品编码"), {value});
            while (same.next())
                expected << same.value(0).toString();
            ASSERT_TRUE(expected.contains(code));
            const QString equal = AddCriteria(goods, FilterCondition(QStringLiteral("[名称]"), QStringLiteral("="), literal), true);
            EXPECT_EQ(codes(equal), expected) << equal.toStdString();
            const QString other =
                AddCriteria(goods, FilterCondition(QStringLiteral("[名称]"), QStringLiteral("<>"), literal), true);
            const QStringList others = codes(other);
            EXPECT_EQ(others.size(), stored - expected.size()) << other.toStdString() << " " << others.value(0).toStdString();
            for (const QString &c : expected)
                EXPECT_FALSE(others.contains(c));
        }
    }
}

} // namespace
