#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/frmFilter.h"
#include "query/QueryText.h"
#include "core/ViewSql.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include "QueryListPicks.h"
#include "../support/LocalTimeZone.h"
#include "../support/ui/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kv;

TEST(FilterLiterals, ByFieldType)
{
    struct Case { FieldType type; const char *value; const char *literal; };
    const Case cases[] = {
        {FieldType::Text, "O'Brien", "'O''Brien'"},
        {FieldType::Text, "", "''"},
        {FieldType::Date, "2003-12-01", "#12-01-2003 00:00:00#"},
        {FieldType::Date, "2003-12-01 08:30", "#12-01-2003 08:30:00#"},
        {FieldType::Double, "10.5", "10.5"},
        {FieldType::Currency, "-3", "-3"},
        {FieldType::Boolean, "true", "True"},
        // values that are no literal of their type never reach the condition
        {FieldType::Date, "yesterday", ""},
        // the leap day and the first and last dates the database holds; a year before 100 is none
        {FieldType::Date, "2024-02-29", "#02-29-2024 00:00:00#"},
        {FieldType::Date, "2023-02-29", ""},
        {FieldType::Date, "0100-01-01", "#01-01-0100 00:00:00#"},
        {FieldType::Date, "9999-12-31 23:59:59", "#12-31-9999 23:59:59#"},
        {FieldType::Date, "0099-12-31", ""},
        {FieldType::Date, "12-31-0099", ""},
        {FieldType::Double, "1 OR 1=1", ""},
        {FieldType::Long, "5; DROP TABLE x", ""},
        {FieldType::Boolean, "1=1", ""},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(FilterLiteral(c.type, QString::fromUtf8(c.value), &error), QString::fromUtf8(c.literal)) << c.value;
        EXPECT_EQ(error.isEmpty(), *c.literal != 0) << c.value;
    }
    EXPECT_EQ(FilterCondition(QStringLiteral("[名称]"), QStringLiteral("Is"), QStringLiteral("''")), QStringLiteral("[名称] IS Null"));
    EXPECT_EQ(FilterCondition(QStringLiteral("[单价]"), QStringLiteral(">"), QStringLiteral("10")), QStringLiteral("[单价] > 10"));
}

// A filter date on a machine whose clocks skip the midnight that begins daylight saving (São Paulo,
// 2016-10-16) bounds the filter at that midnight, as typed, not an hour later.
TEST(FilterLiterals, ADateOnADaylightSavingMidnightIsTakenAsTyped)
{
    const kv::test::LocalTimeZone zone("America/Sao_Paulo");
    struct Case { const char *value; const char *literal; };
    const Case cases[] = {
        {"2016-10-16", "#10-16-2016 00:00:00#"},
        {"2016/10/16 0:30", "#10-16-2016 00:30:00#"},
        {"10-16-2016 00:00:00", "#10-16-2016 00:00:00#"},
        {"2016-10-17", "#10-17-2016 00:00:00#"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(FilterLiteral(FieldType::Date, QString::fromUtf8(c.value), &error), QString::fromUtf8(c.literal)) << c.value;
        EXPECT_TRUE(error.isEmpty()) << c.value;
    }
}

namespace {

class FilterWindowTest : public kv::test::QueryFixture
{
protected:
    void choose(frmFilter &w, const char *combo, const QString &text)
    {
        auto *c = w.findChild<QComboBox *>(QLatin1String(combo));
        ASSERT_TRUE(c);
        kv::test::pickInList(c, text);
    }
    // Types over the value box's text; nothing typed leaves it emptied, as the Delete key does.
    void type(frmFilter &w, const QString &text)
    {
        auto *value = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
        kv::test::retypeBox(value->lineEdit(), text);
        if (text.isEmpty())
            QTest::keyClick(value->lineEdit(), Qt::Key_Delete);
        ASSERT_EQ(value->lineEdit()->text(), text);
    }
    void ok(frmFilter &w) { QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton); }
    // 列举可能值 for the field chosen: the values the value box then lists, in its order.
    QStringList listedValues(frmFilter &w, const QString &field)
    {
        choose(w, "cboField", field);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
        auto *values = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
        QStringList listed;
        for (int i = 0; i < values->count(); ++i)
            listed << values->itemText(i);
        return listed;
    }
    const QString sql = QStringLiteral("SELECT ID, 货品编码, 名称, 入库单价, 访问时间 FROM 货品信息表;");
};

} // namespace

TEST_F(FilterWindowTest, ResultModeReturnsOneTypedCondition)
{
    ws->view.ViewFilter[0] = QStringLiteral("[名称] = '螺丝'");
    frmFilter w(*ws);
    w.ShowInfo(sql, QStringLiteral("综合查询数据表"), 0);
    w.show();
    auto *fields = w.findChild<QComboBox *>(QStringLiteral("cboField"));
    QStringList names;
    for (int i = 0; i < fields->count(); ++i)
        names << fields->itemText(i);
    EXPECT_EQ(names, (QStringList{QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("入库单价"),
                                  QStringLiteral("访问时间")}));
    EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("cmdApply"))->isVisible());

    choose(w, "cboField", QStringLiteral("名称"));
    type(w, QStringLiteral("O'Brien"));
    ok(w);
    EXPECT_EQ(w.sFiltExpress, QStringLiteral("[名称] = 'O''Brien'")) << "never joined to a view's filter";
    EXPECT_FALSE(w.isVisible());

    w.show();
    choose(w, "cboField", QStringLiteral("访问时间"));
    type(w, QStringLiteral("2003-12-01"));
    ok(w);
    EXPECT_EQ(w.sFiltExpress, QStringLiteral("[访问时间] = #12-01-2003 00:00:00#"));

    w.show();
    choose(w, "cboField", QStringLiteral("入库单价"));
    type(w, QStringLiteral("1 OR 1=1"));
    ok(w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.sFiltExpress, QStringLiteral("[访问时间] = #12-01-2003 00:00:00#")) << "the refused value changed nothing";
    type(w, QString());
    choose(w, "cboOperator", QStringLiteral("Is"));
    ok(w);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!指定字段过滤值不能为空!"));

    choose(w, "cboField", QStringLiteral("名称"));
    ok(w);
    EXPECT_EQ(w.sFiltExpress, QStringLiteral("[名称] IS Null"));
}

TEST_F(FilterWindowTest, ListsEachValueOnceAndNamesTheAggregateOfAnAlias)
{
    frmFilter w(*ws);
    w.ShowInfo(QStringLiteral("SELECT 类别, SUM(入库单价) AS 合计 FROM 货品信息表 GROUP BY 类别;"), QStringLiteral("t"), 0);
    w.show();
    choose(w, "cboField", QStringLiteral("类别"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
    auto *values = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
    EXPECT_EQ(values->count(), 2);

    choose(w, "cboField", QStringLiteral("合计"));
    choose(w, "cboOperator", QStringLiteral(">"));
    type(w, QStringLiteral("15"));
    ok(w);
    EXPECT_EQ(w.sFiltExpress, QStringLiteral("SUM(入库单价) > 15"));
}

// The values listed for a text column come in the order the rest of the program sorts text (Chinese
// by pinyin, letters without regard to case), also where the column is worked out by the statement
// and so carries no order of its own.
TEST_F(FilterWindowTest, ListedTextValuesAreInTheProgramsTextOrder)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 型号 = CASE 货品编码 WHEN 'A1' THEN 'abc' WHEN 'A2' THEN 'ABD' "
                             "WHEN 'A3' THEN 'abe' ELSE 'Abf' END"));
    frmFilter w(*ws);
    w.ShowInfo(QStringLiteral("SELECT 名称, 名称 & '' AS 全称, 型号 & '' AS 规格型号 FROM 货品信息表;"), QStringLiteral("t"), 0);
    w.show();
    const QStringList pinyin{QStringLiteral("冰箱"), QStringLiteral("锤子"), QStringLiteral("电视"), QStringLiteral("钳子")};
    struct Case { const char *field; QStringList values; };
    const Case cases[] = {
        {"名称", pinyin},
        {"全称", pinyin},
        {"规格型号", {QStringLiteral("abc"), QStringLiteral("ABD"), QStringLiteral("abe"), QStringLiteral("Abf")}},
    };
    for (const Case &c : cases) {
        const QStringList listed = listedValues(w, QString::fromUtf8(c.field));
        EXPECT_EQ(listed, c.values) << c.field << ": " << listed.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(FilterWindowTest, NoFieldsMeansNothingToFilter)
{
    frmFilter w(*ws);
    w.ShowInfo(QStringLiteral("SELECT ID FROM 货品信息表;"), QStringLiteral("t"), 0);
    w.show();
    ok(w);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!没有可用的过滤字段."));
    EXPECT_TRUE(w.sFiltExpress.isEmpty());
}

// The differences of a stock check exist only once a check has been started: filtering them before
// names the missing query in the user's words, as the view itself does.
TEST_F(FilterWindowTest, MissingQueryIsNamedInTheUsersWords)
{
    frmFilter w(*ws);
    w.ShowInfo(QStringLiteral("SELECT ALL * FROM [盘库盈亏表]"), QStringLiteral("t"), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("找不到输入表或查询 '盘库盈亏表'。"));
}

TEST_F(FilterWindowTest, ResultFieldsKnowStoredTypes)
{
    const QList<ResultField> fields = ResultFields(db(), sql);
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields.at(3).type, FieldType::Currency);
    EXPECT_EQ(fields.at(4).type, FieldType::Date);

    // Over no row a sum or a count is still a number; a sum joined to a text is not.
    const QList<ResultField> none = ResultFields(
        db(), QStringLiteral("SELECT 类别, Sum(入库单价) AS 合计, Count(*) AS 笔数, Sum(入库单价)&'元' AS 说明 "
                             "FROM 货品信息表 WHERE 类别 = '无' GROUP BY 类别;"));
    ASSERT_EQ(none.size(), 4);
    EXPECT_EQ(none.at(1).type, FieldType::Double);
    EXPECT_EQ(none.at(2).type, FieldType::Double);
    EXPECT_EQ(none.at(3).type, FieldType::Text);
}

namespace {

// Goods whose names hold the characters a typed value may carry, each with stock, so that a
// condition built by the filter window can be run on a result and on the stock view.
class FilterRowsTest : public FilterWindowTest
{
protected:
    void SetUp() override
    {
        FilterWindowTest::SetUp();
        // The main views are filtered by a logged-in user; the senior administrator sees both.
        ws->users->CurrentUser = ws->users->newAccount();
        ws->users->CurrentUser->setID(13);
        ws->users->CurrentUser->Load(true, false, 0);
        const char *goods[][4] = {{"B1", "五金", "O'Brien 扳手", "2003-12-01 00:00:00"},
                                  {"B2", "五金", "[大]号*钳", "2003-11-30 23:59:59"},
                                  {"B3", "杂货", "50%_折扣", "2003-12-31 23:59:59"},
                                  {"B4", "杂货", "双\"引\"号 -- ;", "2004-01-01 00:00:00"}};
        for (const auto &g : goods)
            db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价, 访问时间) VALUES (?, ?, ?, '个', 10, ?)"),
                      {QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[2]), QString::fromUtf8(g[3])});
        db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '', CASE WHEN 货品编码 < 'B' THEN 5 ELSE 2 END "
                                 "FROM 货品信息表"));
    }
    // The names of the rows a statement of the old dialect returns, in 货品编码 order.
    // One column of the rows a typed statement gives.
    QStringList column(const QString &legacySql, const QString &field)
    {
        QStringList out;
        QueryOutcome run = ExecuteUserQuery(db(), legacySql, false, ui);
        EXPECT_EQ(run.kind, QueryOutcome::Rows) << legacySql.toStdString() << " " << ui.lastMessage().toStdString();
        QSqlQuery rows = std::move(run.rows);
        while (rows.next())
            out << rows.value(field).toString();
        return out;
    }
    QStringList names(const QString &legacySql) { return column(legacySql, QStringLiteral("名称")); }
    QStringList list(std::initializer_list<const char *> items)
    {
        QStringList out;
        for (const char *i : items)
            out << QString::fromUtf8(i);
        return out;
    }
    // Keys for ASCII characters; Chinese text arrives as an input method commits it.
    void typeAny(frmFilter &w, const QString &text)
    {
        QLineEdit *edit = w.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit();
        edit->clear();
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClicks(edit, QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(edit, &commit);
            }
        }
    }
    void build(frmFilter &w, const QString &field, const QString &op, const QString &value)
    {
        w.show();
        choose(w, "cboField", field);
        choose(w, "cboOperator", op);
        typeAny(w, value);
        ok(w);
    }
};

} // namespace

// A typed value is one literal of the condition: quotes, brackets, wildcards, comment marks and
// Chinese text select exactly the rows that hold them, and never widen the statement.
TEST_F(FilterRowsTest, TypedValuesSelectExactlyTheirRows)
{
    const QString goods = QStringLiteral("SELECT ID, 货品编码, 类别, 名称, 型号, 入库单价 FROM 货品信息表 ORDER BY 货品编码;");
    struct Case { const char *field; const char *op; const char *value; QStringList rows; };
    const Case cases[] = {
        {"名称", "=", "O'Brien 扳手", list({"O'Brien 扳手"})},
        {"名称", "=", "[大]号*钳", list({"[大]号*钳"})},
        {"名称", "=", "双\"引\"号 -- ;", list({"双\"引\"号 -- ;"})},
        {"名称", "Like", "*钳*", list({"钳子", "[大]号*钳"})},
        {"名称", "Like", "50%_*", list({"50%_折扣"})},
        {"名称", "Like", "5_%*", {}},
        {"名称", "Like", "[[]大]*", list({"[大]号*钳"})},
        {"名称", "Like", "?子", list({"锤子", "钳子"})},
        {"名称", "=", "x' OR '1'='1", {}},
        {"名称", "<>", "x') OR ('1'='1", list({"电视", "锤子", "冰箱", "钳子", "O'Brien 扳手", "[大]号*钳", "50%_折扣",
                                            "双\"引\"号 -- ;"})},
        {"类别", "=", "电器", list({"电视", "冰箱"})},
        {"类别", ">=", "五金", list({"锤子", "钳子", "O'Brien 扳手", "[大]号*钳", "50%_折扣", "双\"引\"号 -- ;"})},
        {"型号", "Is", "", list({"电视", "锤子", "冰箱", "钳子", "O'Brien 扳手", "[大]号*钳", "50%_折扣", "双\"引\"号 -- ;"})},
        {"名称", "Is", "", {}},
        {"入库单价", ">=", "10", list({"电视", "锤子", "冰箱", "钳子", "O'Brien 扳手", "[大]号*钳", "50%_折扣",
                                     "双\"引\"号 -- ;"})},
        {"入库单价", ">", "10", {}},
    };
    for (const Case &c : cases) {
        frmFilter w(*ws);
        w.ShowInfo(goods, QStringLiteral("综合查询数据表"), 0);
        build(w, QString::fromUtf8(c.field), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        ASSERT_FALSE(w.sFiltExpress.isEmpty()) << c.value;
        EXPECT_EQ(names(AddCriteria(goods, w.sFiltExpress, true)), c.rows) << w.sFiltExpress.toStdString();
    }
}

// Dates at the edges of December 2003: a date typed without a time is its midnight, so the month is
// ">= 2003-12-01" and "< 2004-01-01", and "<= 2003-12-31" leaves out the last day's later hours.
TEST_F(FilterRowsTest, DateConditionsAtAPeriodsEdge)
{
    QString statement = QStringLiteral("SELECT 货品编码, 名称, 访问时间 FROM 货品信息表 WHERE 货品编码 >= 'B' ORDER BY 货品编码;");
    struct Case { const char *op; const char *value; QStringList rows; };
    const Case cases[] = {
        {"=", "2003-12-01", list({"O'Brien 扳手"})},
        {">=", "2003-12-01", list({"O'Brien 扳手", "50%_折扣", "双\"引\"号 -- ;"})},
        {"<", "2004-01-01", list({"O'Brien 扳手", "[大]号*钳", "50%_折扣"})},
        {"<=", "2003-12-31", list({"O'Brien 扳手", "[大]号*钳"})},
        {"<=", "2003-12-31 23:59:59", list({"O'Brien 扳手", "[大]号*钳", "50%_折扣"})},
        {">", "2003/11/30 23:59:59", list({"O'Brien 扳手", "50%_折扣", "双\"引\"号 -- ;"})},
    };
    for (const Case &c : cases) {
        frmFilter w(*ws);
        w.ShowInfo(statement, QStringLiteral("综合查询数据表"), 0);
        build(w, QStringLiteral("访问时间"), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        EXPECT_EQ(names(AddCriteria(statement, w.sFiltExpress, true)), c.rows) << w.sFiltExpress.toStdString();
    }
    // two filters one after the other give the month
    for (const auto &[op, value] : {std::pair{">=", "2003-12-01"}, std::pair{"<", "2004-01-01"}}) {
        frmFilter w(*ws);
        w.ShowInfo(statement, QStringLiteral("综合查询数据表"), 0);
        build(w, QStringLiteral("访问时间"), QString::fromUtf8(op), QString::fromUtf8(value));
        statement = AddCriteria(statement, w.sFiltExpress, true);
    }
    EXPECT_EQ(names(statement), list({"O'Brien 扳手", "50%_折扣"}));
}

// Dates written the Chinese way select the same rows as the same dates written with dashes.
TEST_F(FilterRowsTest, DatesWrittenTheChineseWay)
{
    const QString statement = QStringLiteral("SELECT 货品编码, 名称, 访问时间 FROM 货品信息表 WHERE 货品编码 >= 'B' ORDER BY 货品编码;");
    struct Case { const char *op; const char *value; QStringList rows; };
    const Case cases[] = {
        {"=", "2003年12月1日", list({"O'Brien 扳手"})},
        {"<", "2004年1月1日", list({"O'Brien 扳手", "[大]号*钳", "50%_折扣"})},
        {"<=", "2003年12月31日", list({"O'Brien 扳手", "[大]号*钳"})},
        {"<=", "2003年12月31日 23:59:59", list({"O'Brien 扳手", "[大]号*钳", "50%_折扣"})},
    };
    for (const Case &c : cases) {
        frmFilter w(*ws);
        w.ShowInfo(statement, QStringLiteral("综合查询数据表"), 0);
        build(w, QStringLiteral("访问时间"), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        ASSERT_FALSE(w.sFiltExpress.isEmpty()) << c.value << " " << ui.lastMessage().toStdString();
        EXPECT_EQ(names(AddCriteria(statement, w.sFiltExpress, true)), c.rows) << w.sFiltExpress.toStdString();
    }
}

// A result whose aliases name columns of the other's table: the condition names what the column
// shows, not the table column that happens to carry the alias's name.
TEST_F(FilterRowsTest, AnAliasNamingAnotherColumnFiltersWhatItShows)
{
    const QString swapped = QStringLiteral("SELECT 类别 AS 名称, 名称 AS 类别, 货品编码 FROM 货品信息表 ORDER BY 货品编码;");
    frmFilter w(*ws);
    w.ShowInfo(swapped, QStringLiteral("综合查询数据表"), 0);
    build(w, QStringLiteral("名称"), QStringLiteral("="), QStringLiteral("电器"));
    EXPECT_EQ(w.sFiltExpress, QStringLiteral("类别 = '电器'"));
    EXPECT_EQ(column(AddCriteria(swapped, w.sFiltExpress, true), QStringLiteral("货品编码")), list({"A1", "A3"}));
}

// A column the result makes of several values with blanks between them filters on the whole
// expression: a condition on its last part alone matched no row.
TEST_F(FilterRowsTest, AColumnJoinedFromSeveralValuesFiltersOnAllOfThem)
{
    const QString joined = QStringLiteral("SELECT 类别 & ' ' & 名称 AS 品名, 货品编码 FROM 货品信息表 ORDER BY 货品编码;");
    frmFilter w(*ws);
    w.ShowInfo(joined, QStringLiteral("综合查询数据表"), 0);
    build(w, QStringLiteral("品名"), QStringLiteral("="), QStringLiteral("电器 冰箱"));
    EXPECT_EQ(w.sFiltExpress, QStringLiteral("类别 & ' ' & 名称 = '电器 冰箱'"));
    EXPECT_EQ(column(AddCriteria(joined, w.sFiltExpress, true), QStringLiteral("货品编码")), list({"A3"}));
}

// The stock view filtered from the main window: the new condition joins the view's filter, the
// rows are the ones both hold, and a typed value with quotes stays inside its literal.
TEST_F(FilterRowsTest, StockViewFilterJoinsTheViewsFilter)
{
    ws->view.StockViewKind = 0;
    ws->view.SummaryMode = 0;
    const auto stockRows = [&] {
        QString order;
        QStringList out;
        QSqlQuery q = db().exec(BuildStockViewSQL(0, 0, 0, QString(), order, ws->view.ViewFilter[1])
                                + QStringLiteral(" ORDER BY 货品编码"));
        while (q.next())
            out << q.value(QStringLiteral("名称")).toString();
        return out;
    };
    frmFilter w(*ws);
    w.ShowInfo(QString(), QString(), 1);
    build(w, QStringLiteral("类别"), QStringLiteral("="), QStringLiteral("五金"));
    EXPECT_EQ(ws->view.ViewFilter[1], QStringLiteral("[类别] = '五金'"));
    EXPECT_EQ(stockRows(), list({"锤子", "钳子", "O'Brien 扳手", "[大]号*钳"}));

    frmFilter more(*ws);
    more.ShowInfo(QString(), QString(), 1);
    build(more, QStringLiteral("名称"), QStringLiteral("Like"), QStringLiteral("*' OR '*"));
    EXPECT_TRUE(stockRows().isEmpty()) << ws->view.ViewFilter[1].toStdString();

    frmFilter third(*ws);
    third.ShowInfo(QString(), QString(), 1);
    auto *cancel = third.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    third.show();
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(ws->view.ViewFilter[1].isEmpty());
    build(third, QStringLiteral("数量"), QStringLiteral(">"), QStringLiteral("2"));
    EXPECT_EQ(stockRows(), list({"电视", "锤子", "冰箱", "钳子"}));
}

// 过滤库存记录 set while the stock view shows no row yet (a new account set): nothing tells what its
// worked-out 价值总额 holds, so a number typed for it is compared as a number, and the filter keeps
// the rows worth more once stock comes; compared as a text, it kept none.
TEST_F(FilterRowsTest, AFilterSetOnAnEmptyStockViewComparesAWorkedOutAmountAsANumber)
{
    db().exec(QStringLiteral("DELETE FROM 当前库存表"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = 10"));
    ws->view.StockViewKind = 0;
    ws->view.SummaryMode = 0;
    frmFilter w(*ws);
    w.ShowInfo(QString(), QString(), 1);
    build(w, QStringLiteral("价值总额"), QStringLiteral(">"), QStringLiteral("30"));
    EXPECT_EQ(ws->view.ViewFilter[1], QStringLiteral("[价值总额] > 30"));

    // 50 for each of the first four goods (5 at 10), 20 for the others (2 at 10).
    db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '', CASE WHEN 货品编码 < 'B' THEN 5 ELSE 2 END "
                             "FROM 货品信息表"));
    QString order;
    QStringList shown;
    QSqlQuery q = db().exec(BuildStockViewSQL(0, 0, 0, QString(), order, ws->view.ViewFilter[1])
                            + QStringLiteral(" ORDER BY 货品编码"));
    while (q.next())
        shown << q.value(QStringLiteral("名称")).toString();
    EXPECT_EQ(shown, list({"电视", "锤子", "冰箱", "钳子"}));
}

// A yes/no column lists its values as the words a condition on it takes, so a listed value can be
// picked and filtered on.
TEST_F(FilterRowsTest, YesNoValuesAreListedAsTrueAndFalse)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex = 1 WHERE 货品编码 = 'A3'"));
    const QString kits = QStringLiteral("SELECT 货品编码, 名称, Complex FROM 货品信息表 ORDER BY 货品编码;");
    frmFilter w(*ws);
    w.ShowInfo(kits, QStringLiteral("综合查询数据表"), 0);
    w.show();
    EXPECT_EQ(listedValues(w, QStringLiteral("Complex")), (QStringList{QStringLiteral("False"), QStringLiteral("True")}));
    auto *values = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
    kv::test::pickInList(values, QStringLiteral("True"));
    ok(w);
    EXPECT_EQ(w.sFiltExpress, QStringLiteral("[Complex] = True"));
    EXPECT_EQ(names(AddCriteria(kits, w.sFiltExpress, true)), QStringList{QStringLiteral("冰箱")});
}

// Goods another tool marked with the words True and False are listed and filtered by what the
// words mean, beside those marked 1 and 0.
TEST_F(FilterRowsTest, YesNoWordsAreFilteredByWhatTheyMean)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex = CASE 货品编码 WHEN 'A1' THEN 'False' WHEN 'A2' THEN 'True' "
                             "WHEN 'A3' THEN 1 ELSE 0 END"));
    const QString kits = QStringLiteral("SELECT 货品编码, 名称, Complex FROM 货品信息表 ORDER BY 货品编码;");
    const QStringList all = names(kits);
    QStringList plain = all;
    const QStringList marked = names(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 货品编码 IN ('A2', 'A3') ORDER BY 货品编码"));
    for (const QString &n : marked)
        plain.removeOne(n);
    ASSERT_EQ(marked.size(), 2);
    for (const auto &[word, expected] : {std::pair{"True", marked}, std::pair{"False", plain}}) {
        SCOPED_TRACE(word);
        frmFilter w(*ws);
        w.ShowInfo(kits, QStringLiteral("综合查询数据表"), 0);
        w.show();
        ASSERT_EQ(listedValues(w, QStringLiteral("Complex")).size(), 2);
        auto *values = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
        kv::test::pickInList(values, QString::fromLatin1(word));
        ok(w);
        EXPECT_EQ(w.sFiltExpress, QStringLiteral("[Complex] = ") + QString::fromLatin1(word));
        EXPECT_EQ(names(AddCriteria(kits, w.sFiltExpress, true)), expected);
    }
}

// A column the statement works out has no stored type: its first value that is not empty tells
// whether a typed value is a number or a text, so an amount is compared as an amount even when the
// first rows hold none.
TEST_F(FilterRowsTest, AWorkedOutColumnIsTypedByItsFirstValueThatIsNotEmpty)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 警戒库存 = CASE 货品编码 WHEN 'A1' THEN NULL WHEN 'A2' THEN 5 "
                             "WHEN 'A3' THEN 20 WHEN 'A4' THEN 15 ELSE 0 END"));
    const QString goods = QStringLiteral(
        "SELECT 货品编码, 名称, 入库单价*警戒库存 AS 警戒金额, 类别&名称 AS 全称 FROM 货品信息表 ORDER BY 货品编码;");
    struct Case { const char *field; const char *op; const char *value; const char *condition; QStringList rows; };
    const Case cases[] = {
        {"警戒金额", ">", "100", "入库单价*警戒库存 > 100", list({"冰箱", "钳子"})},
        {"警戒金额", "<=", "50", "入库单价*警戒库存 <= 50", list({"锤子", "O'Brien 扳手", "[大]号*钳", "50%_折扣", "双\"引\"号 -- ;"})},
        {"全称", "=", "电器电视", "类别&名称 = '电器电视'", list({"电视"})},
    };
    for (const Case &c : cases) {
        frmFilter w(*ws);
        w.ShowInfo(goods, QStringLiteral("综合查询数据表"), 0);
        build(w, QString::fromUtf8(c.field), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        EXPECT_EQ(w.sFiltExpress, QString::fromUtf8(c.condition));
        EXPECT_EQ(names(AddCriteria(goods, w.sFiltExpress, true)), c.rows) << w.sFiltExpress.toStdString();
    }
    // A value that is no number is refused for a column of numbers, as for a stored one.
    frmFilter w(*ws);
    w.ShowInfo(goods, QStringLiteral("综合查询数据表"), 0);
    build(w, QStringLiteral("警戒金额"), QStringLiteral(">"), QStringLiteral("abc"));
    EXPECT_TRUE(w.sFiltExpress.isEmpty());
}

// The latest date of each category (Max(访问时间)) is a date like the column it is taken from: a
// date typed for it is written as a date, any way the user writes it, and a value that is no date is
// refused, as for the stored column.
TEST_F(FilterRowsTest, TheLatestDateOfAGroupIsFilteredAsADate)
{
    const QString latest = FilterSource(QStringLiteral(
        "SELECT 类别, Max(访问时间) AS 最后时间 FROM 货品信息表 GROUP BY 类别 ORDER BY 类别;"));
    struct Case { const char *op; const char *value; const char *condition; QStringList kinds; };
    const Case cases[] = {
        {"=", "2003-12-01", "[最后时间] = #12-01-2003 00:00:00#", list({"五金"})},
        {"=", "2003/12/1", "[最后时间] = #12-01-2003 00:00:00#", list({"五金"})},
        {">", "2003-12-31 23:59", "[最后时间] > #12-31-2003 23:59:00#", list({"杂货"})},
        {"<", "2004-1-1", "[最后时间] < #01-01-2004 00:00:00#", list({"五金"})},
    };
    for (const Case &c : cases) {
        frmFilter w(*ws);
        w.ShowInfo(latest, QStringLiteral("综合查询数据表"), 0);
        build(w, QStringLiteral("最后时间"), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        EXPECT_EQ(w.sFiltExpress, QString::fromUtf8(c.condition)) << c.value;
        EXPECT_EQ(column(AddCriteria(latest, w.sFiltExpress, true), QStringLiteral("类别")), c.kinds) << c.value;
    }
    frmFilter w(*ws);
    w.ShowInfo(latest, QStringLiteral("综合查询数据表"), 0);
    build(w, QStringLiteral("最后时间"), QStringLiteral("="), QStringLiteral("yesterday"));
    EXPECT_TRUE(w.sFiltExpress.isEmpty());
}

// A filter on a summed column set while the view shows no row (a new month, no stock yet) still
// compares numbers: once rows come, the categories above the typed amount are shown, not none.
TEST_F(FilterRowsTest, AFilterOnASumSetOverAnEmptyViewComparesNumbers)
{
    ws->view.StockViewKind = 0;
    ws->view.SummaryMode = 1;
    db().exec(QStringLiteral("DELETE FROM 当前库存表"));
    frmFilter w(*ws);
    w.ShowInfo(QString(), QString(), 1);
    build(w, QStringLiteral("数量"), QStringLiteral(">"), QStringLiteral("5"));
    EXPECT_EQ(ws->view.ViewFilter[1], QStringLiteral("SUM(库存数量表.数量) > 5"));

    db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '', CASE WHEN 货品编码 < 'B' THEN 5 ELSE 2 END "
                             "FROM 货品信息表"));
    QString order;
    QSqlQuery q = db().exec(BuildStockViewSQL(0, 1, 0, QString(), order, ws->view.ViewFilter[1]) + QStringLiteral(" ORDER BY 类别"));
    QStringList kinds;
    while (q.next())
        kinds << q.value(QStringLiteral("类别")).toString();
    // 电器 holds 10, 五金 14, 杂货 4
    EXPECT_EQ(kinds.size(), 2) << kinds.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(kinds.contains(QStringLiteral("电器")) && kinds.contains(QStringLiteral("五金")));
}

// 列举可能值 on a main view lists the values of the rows the view shows: after 应用 only those its
// filter lets through, after 撤消 all of them again.
TEST_F(FilterRowsTest, AViewsValuesAreThoseOfTheRowsItShowsNow)
{
    ws->view.StockViewKind = 0;
    ws->view.SummaryMode = 0;
    frmFilter w(*ws);
    w.ShowInfo(QString(), QString(), 1);
    w.show();
    const auto listed = [&] {
        QStringList out = listedValues(w, QStringLiteral("名称"));
        out.sort();
        return out;
    };
    EXPECT_EQ(listed().size(), 8);

    choose(w, "cboField", QStringLiteral("类别"));
    typeAny(w, QStringLiteral("电器"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdApply")), Qt::LeftButton);
    ASSERT_EQ(ws->view.ViewFilter[1], QStringLiteral("[类别] = '电器'"));
    EXPECT_EQ(listed(), list({"冰箱", "电视"}));

    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    ASSERT_TRUE(ws->view.ViewFilter[1].isEmpty());
    EXPECT_EQ(listed().size(), 8);
}

// Loose goods held as 0.1 and 0.2 make a category of 0.3 in the stock view summarised by category:
// the sum the grid shows as 0.3 is found by the 0.3 typed (or listed) for it, whichever way it is
// compared.
TEST_F(FilterRowsTest, ASummedQuantityIsComparedAsTheAmountItShows)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) VALUES ('C1', '散装', '大米', '斤', 2), "
                             "('C2', '散装', '面粉', '斤', 3)"));
    db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '', CASE 货品编码 WHEN 'C1' THEN 0.1 ELSE 0.2 END "
                             "FROM 货品信息表 WHERE 货品编码 IN ('C1', 'C2')"));
    ws->view.StockViewKind = 0;
    ws->view.SummaryMode = 1;
    const auto viewKinds = [&] {
        QString order;
        QSqlQuery q = db().exec(BuildStockViewSQL(0, 1, 0, QString(), order, ws->view.ViewFilter[1]));
        QStringList out;
        while (q.next())
            out << q.value(QStringLiteral("类别")).toString();
        out.sort();
        return out;
    };
    // 电器 holds 10, 五金 14, 杂货 4 and 散装 0.1 + 0.2
    struct Case { const char *op; const char *value; QStringList rows; };
    const Case cases[] = {
        {"=", "0.3", list({"散装"})},
        {"<=", "0.3", list({"散装"})},
        {">=", "0.3", list({"五金", "散装", "杂货", "电器"})},
        {">", "0.3", list({"五金", "杂货", "电器"})},
        {"<>", "0.3", list({"五金", "杂货", "电器"})},
    };
    for (const Case &c : cases) {
        ws->view.ViewFilter[1].clear();
        frmFilter view(*ws);
        view.ShowInfo(QString(), QString(), 1);
        build(view, QStringLiteral("数量"), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        EXPECT_EQ(viewKinds(), c.rows) << c.op << " " << ws->view.ViewFilter[1].toStdString();
    }

    // The values listed for the sum are the amounts shown, and the one picked finds its category.
    ws->view.ViewFilter[1].clear();
    frmFilter w(*ws);
    w.ShowInfo(QString(), QString(), 1);
    w.show();
    choose(w, "cboField", QStringLiteral("数量"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
    auto *values = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
    QStringList listed;
    for (int i = 0; i < values->count(); ++i)
        listed << values->itemText(i);
    EXPECT_EQ(listed, list({"0.3", "4", "10", "14"}));
    kv::test::pickInList(values, listed.value(0));
    ok(w);
    EXPECT_EQ(viewKinds(), list({"散装"})) << ws->view.ViewFilter[1].toStdString();
}

// The values of a summarised main view whose filter is set are those of the groups it shows: the view
// is read in the database's own dialect, as the main window opens it; read as the old dialect, its
// filtered summary was refused as a statement in error and nothing was listed.
TEST_F(FilterRowsTest, ASummarisedViewWithAFilterListsTheValuesOfItsGroups)
{
    ws->view.StockViewKind = 0;
    ws->view.SummaryMode = 1;
    frmFilter w(*ws);
    w.ShowInfo(QString(), QString(), 1);
    w.show();
    const auto listed = [&] { return listedValues(w, QStringLiteral("类别")); };
    EXPECT_EQ(listed(), list({"电器", "五金", "杂货"}));
    choose(w, "cboField", QStringLiteral("类别"));
    typeAny(w, QStringLiteral("杂货"));
    choose(w, "cboOperator", QStringLiteral("<>"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdApply")), Qt::LeftButton);
    ASSERT_EQ(ws->view.ViewFilter[1], QStringLiteral("[类别] <> '杂货'"));
    ui.clear();
    EXPECT_EQ(listed(), list({"电器", "五金"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}
