#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/frmFilter.h"

#include <QComboBox>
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

namespace {

class FilterWindowTest : public kv::test::QueryFixture
{
protected:
    void choose(frmFilter &w, const char *combo, const QString &text)
    {
        auto *c = w.findChild<QComboBox *>(QLatin1String(combo));
        ASSERT_TRUE(c);
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    void type(frmFilter &w, const QString &text)
    {
        auto *value = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
        value->lineEdit()->clear();
        QTest::keyClicks(value->lineEdit(), text);
    }
    void ok(frmFilter &w) { QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton); }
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

TEST_F(FilterWindowTest, NoFieldsMeansNothingToFilter)
{
    frmFilter w(*ws);
    w.ShowInfo(QStringLiteral("SELECT ID FROM 货品信息表;"), QStringLiteral("t"), 0);
    w.show();
    ok(w);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!没有可用的过滤字段."));
    EXPECT_TRUE(w.sFiltExpress.isEmpty());
}

TEST_F(FilterWindowTest, ResultFieldsKnowStoredTypes)
{
    const QList<ResultField> fields = ResultFields(db(), sql);
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields.at(3).type, FieldType::Currency);
    EXPECT_EQ(fields.at(4).type, FieldType::Date);
}
