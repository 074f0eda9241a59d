#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "support/ui/Typing.h"
#include "QueryListPicks.h"
#include "QueryRetyping.h"
#include "platform/ui/DataGrid.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <sqlite3.h>

using namespace kv;

namespace {

class QueryWindowTest : public kv::test::QueryFixture
{
protected:
    template<class T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    void click(QWidget &w, const char *name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
    void choose(QComboBox *c, const QString &text)
    {
        kv::test::pickInList(c, text);
    }
    // Clicks 执行查询; when the result window shows, its row count is taken and it is closed. -1 when
    // no result window showed.
    int runCountingRows(QWidget &w)
    {
        int rows = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *g = qobject_cast<frmDataGrid *>(top); g && g->isVisible()) {
                    poll.stop();
                    rows = g->grid()->model()->rowCount();
                    QTest::mouseClick(g->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
                }
        });
        poll.start(20);
        click(w, "cmdRunQuery");
        return rows;
    }
    // What a combo box offers, in its order.
    static QStringList offeredBy(const QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    void selectSource(frmQuery &w, const QString &name)
    {
        auto *list = child<QListWidget>(w, "lstTables");
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
};

} // namespace

TEST_F(QueryWindowTest, BuildShowRunSaveReopenDelete)
{
    auto w = std::make_unique<frmQuery>(*ws);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto *fields = child<QComboBox>(*w, "cboField");
    for (int i = 0; i < fields->count(); ++i)
        EXPECT_FALSE(fields->itemText(i).contains(QLatin1String("ID"), Qt::CaseInsensitive));
    selectSource(*w, QStringLiteral("货品信息表"));
    ASSERT_GT(fields->count(), 0);

    // a condition typed by type: the value box enables And/Or
    choose(fields, QStringLiteral("货品信息表.类别"));
    EXPECT_FALSE(child<QPushButton>(*w, "cmdAnd")->isEnabled());
    QTest::keyClicks(child<QComboBox>(*w, "cboValue")->lineEdit(), QStringLiteral("a'b"));
    EXPECT_TRUE(child<QPushButton>(*w, "cmdAnd")->isEnabled());
    click(*w, "cmdAnd");
    EXPECT_EQ(child<QPlainTextEdit>(*w, "txtCriteria")->toPlainText(), QStringLiteral("货品信息表.类别 = 'a''b'"));
    kv::test::retypeText(child<QPlainTextEdit>(*w, "txtCriteria"), QStringLiteral("货品信息表.类别 = '电器'"));

    click(*w, "cmdShowSQL");
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("SELECT 货品信息表.* FROM 货品信息表 WHERE (货品信息表.类别 = '电器' );"));

    // run: asked first, the result over the view, no temporary view left behind
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(runCountingRows(*w), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE name LIKE 'qdf_Tmp%'")).toInt(), 0);

    // save under a table's name is refused, under a new name kept
    ui.answerInput(QStringLiteral("货品信息表"));
    click(*w, "cmdSaveQDF");
    EXPECT_FALSE(db().viewExists(QStringLiteral("电器 列表")));
    ui.answerInput(QStringLiteral("电器 列表"));
    click(*w, "cmdSaveQDF");
    ASSERT_TRUE(db().viewExists(QStringLiteral("电器 列表")));
    w.reset();

    auto again = std::make_unique<frmQuery>(*ws);
    again->show();
    selectSource(*again, QStringLiteral("电器 列表"));
    auto *againFields = child<QComboBox>(*again, "cboField");
    ASSERT_GT(againFields->count(), 0);
    EXPECT_TRUE(againFields->itemText(0).startsWith(QStringLiteral("[电器 列表].")));
    EXPECT_TRUE(child<QPushButton>(*again, "CmdQueryDel")->isEnabled());
    ui.answer(MsgAnswer::Yes);
    click(*again, "CmdQueryDel");
    EXPECT_FALSE(db().viewExists(QStringLiteral("电器 列表")));
    EXPECT_TRUE(child<QListWidget>(*again, "lstTables")->findItems(QStringLiteral("电器 列表"), Qt::MatchExactly).isEmpty());
}

TEST_F(QueryWindowTest, ValuesListedAndTwoWindowsKeepTheirOwnLists)
{
    frmQuery first(*ws), second(*ws);
    first.show();
    second.show();
    selectSource(first, QStringLiteral("货品信息表"));
    selectSource(second, QStringLiteral("客户信息表"));
    choose(child<QComboBox>(first, "cboField"), QStringLiteral("货品信息表.类别"));
    click(first, "cmdGetValues");
    EXPECT_EQ(child<QComboBox>(first, "cboValue")->count(), 2);
    EXPECT_TRUE(child<QComboBox>(second, "cboField")->itemText(0).startsWith(QStringLiteral("客户信息表.")));
}

TEST(QueryWindowNames, SplitFieldName)
{
    EXPECT_EQ(frmQuery::SplitFieldName(QStringLiteral("货品信息表.名称"), 0), QStringLiteral("货品信息表"));
    EXPECT_EQ(frmQuery::SplitFieldName(QStringLiteral("货品信息表.名称"), 1), QStringLiteral("名称"));
    EXPECT_EQ(frmQuery::SplitFieldName(QStringLiteral("a.b.c"), 0), QStringLiteral("b"));
    EXPECT_EQ(frmQuery::SplitFieldName(QStringLiteral("abc"), 0), QString());
    EXPECT_EQ(frmQuery::SplitFieldName(QStringLiteral("abc"), 1), QStringLiteral("abc"));
}

// A condition typed over several lines: the Enter key parts words as a blank does, so an And at the
// start of a line still closes the Or group before it and the rows are the grouped ones.
TEST_F(QueryWindowTest, ConditionTypedOverSeveralLinesKeepsItsGroups)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("货品信息表"));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    criteria->setFocus();
    // keys for ASCII characters; Chinese text arrives as an input method commits it
    const auto typeLine = [criteria](const QString &text) {
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClicks(criteria, QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(criteria, &commit);
            }
        }
    };
    typeLine(QStringLiteral("货品信息表.类别 = '五金' Or 货品信息表.名称 = '电视'"));
    QTest::keyClick(criteria, Qt::Key_Return);
    typeLine(QStringLiteral("And 货品信息表.单位 = '台'"));
    click(w, "cmdShowSQL");
    const QString sql = ui.lastMessage();
    EXPECT_EQ(sql, QStringLiteral("SELECT 货品信息表.* FROM 货品信息表 WHERE (货品信息表.类别 = '五金' Or 货品信息表.名称 = '电视' ) "
                                  "And (货品信息表.单位 = '台' );"));
    QueryOutcome run = ExecuteUserQuery(db(), MapVirtualTables(db(), sql, ws->settings, ui), false, ui);
    ASSERT_EQ(run.kind, QueryOutcome::Rows);
    QStringList names;
    QSqlQuery rows = std::move(run.rows);
    while (rows.next())
        names << rows.value(QStringLiteral("名称")).toString();
    EXPECT_EQ(names, QStringList{QStringLiteral("电视")}) << "(五金 Or 电视) And 台";
    DropTempQueries(db(), ui);
}

// A value holding the word And, picked from the value list or typed in double quotes, is one value
// of one condition: the statement keeps it whole and finds exactly the goods that carry it.
TEST_F(QueryWindowTest, AValueHoldingTheWordAndStaysOneValue)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('B1', '工具', 'Black and Decker 电钻', '台')"));
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('B2', '工具', 'O''Neil and Sons', '把')"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("货品信息表"));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    const auto namesFound = [&] {
        click(w, "cmdShowSQL");
        const QString sql = ui.lastMessage();
        QueryOutcome run = ExecuteUserQuery(db(), MapVirtualTables(db(), sql, ws->settings, ui), false, ui);
        DropTempQueries(db(), ui);
        QStringList names;
        if (run.kind != QueryOutcome::Rows)
            return QStringList{QStringLiteral("<failed> ") + sql};
        QSqlQuery rows = std::move(run.rows);
        while (rows.next())
            names << rows.value(QStringLiteral("名称")).toString();
        return names;
    };

    // picked from the list of values, then a second condition joined with And
    auto *value = child<QComboBox>(w, "cboValue");
    choose(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.名称"));
    click(w, "cmdGetValues");
    ASSERT_GE(value->findText(QStringLiteral("Black and Decker 电钻")), 0);
    kv::test::pickInList(value, QStringLiteral("Black and Decker 电钻"));
    click(w, "cmdAnd");
    choose(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.单位"));
    kv::test::retypeLine(value->lineEdit(), QStringLiteral("台"));
    click(w, "cmdAnd");
    EXPECT_EQ(criteria->toPlainText(), QStringLiteral("货品信息表.名称 = 'Black and Decker 电钻' And 货品信息表.单位 = '台'"));
    EXPECT_EQ(namesFound(), QStringList{QStringLiteral("Black and Decker 电钻")});

    struct Case
    {
        const char *typed;
        const char *name;
    };
    const Case cases[] = {
        {"货品信息表.名称 = 'O''Neil and Sons' Or 货品信息表.名称 = '冰柜'", "O'Neil and Sons"},
        {"货品信息表.名称 = \"Black and Decker 电钻\"", "Black and Decker 电钻"},
        {"货品信息表.类别 = \"工具\" And 货品信息表.单位 = \"把\"", "O'Neil and Sons"},
    };
    for (const Case &c : cases) {
        kv::test::retypeText(criteria, QString::fromUtf8(c.typed));
        EXPECT_EQ(namesFound(), QStringList{QString::fromUtf8(c.name)}) << c.typed;
    }
}

// A user who may change data by statement types one against a master table in direct-SQL mode: it
// runs against the table itself, after the question, and reports the rows it changed.
TEST_F(QueryWindowTest, ADirectStatementChangingAMasterTableRuns)
{
    ws->users->CurrentUser = ws->users->newAccount();
    ws->users->CurrentUser->setID(13);
    ws->users->CurrentUser->Load(true, false, 0);
    db().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier) VALUES ('华东五金', 0)"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(child<QCheckBox>(w, "chkSQLMode"), Qt::LeftButton);
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    struct Case
    {
        const char *statement;
        int affected;
        const char *check;
        const char *after;
    };
    const Case cases[] = {
        {"UPDATE 货品信息表 SET 单位 = '件' WHERE 类别 = '电器'", 2, "SELECT group_concat(单位) FROM 货品信息表 WHERE 类别='电器'", "件,件"},
        {"UPDATE 客户信息表 SET Supplier = True WHERE 客户名称 Like '华东*'", 1, "SELECT Supplier FROM 客户信息表", "1"},
        {"DELETE * FROM 货品信息表 WHERE 货品编码 = 'A4'", 1, "SELECT count(*) FROM 货品信息表", "3"},
    };
    for (const Case &c : cases) {
        kv::test::retypeText(criteria, QString::fromUtf8(c.statement));
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        click(w, "cmdRunQuery");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("查询已执行,受影响的记录数: %1").arg(c.affected)) << c.statement;
        EXPECT_EQ(db().scalar(QString::fromUtf8(c.check)).toString(), QString::fromUtf8(c.after)) << c.statement;
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE name LIKE 'qdf_Tmp%'")).toInt(), 0);
    // The mode is remembered for the next window: leave it off again.
    QTest::mouseClick(child<QCheckBox>(w, "chkSQLMode"), Qt::LeftButton);
}

// "Is" with Null or Not Null picked for a text field tests for the empty value; it is not a text to
// compare with.
TEST_F(QueryWindowTest, IsNullOnATextFieldFindsTheEmptyValues)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('M1', '电器', '空调', 'KF-25', '台')"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_FALSE(child<QCheckBox>(w, "chkSQLMode")->isChecked());
    selectSource(w, QStringLiteral("货品信息表"));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    const struct
    {
        const char *typed;
        const char *condition;
        int found;
    } cases[] = {{"Null", "货品信息表.型号 Is Null", 4}, {"not null", "货品信息表.型号 Is not null", 1}};
    for (const auto &c : cases) {
        kv::test::retypeText(criteria, QString());
        choose(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.型号"));
        choose(child<QComboBox>(w, "cboOperator"), QStringLiteral("Is"));
        kv::test::retypeLine(child<QComboBox>(w, "cboValue")->lineEdit(), QString::fromUtf8(c.typed));
        click(w, "cmdAnd");
        EXPECT_EQ(criteria->toPlainText(), QString::fromUtf8(c.condition));
        click(w, "cmdShowSQL");
        QueryOutcome run = ExecuteUserQuery(db(), MapVirtualTables(db(), ui.lastMessage(), ws->settings, ui), false, ui);
        ASSERT_EQ(run.kind, QueryOutcome::Rows) << c.typed;
        int found = 0;
        QSqlQuery rows = std::move(run.rows);
        while (rows.next())
            ++found;
        EXPECT_EQ(found, c.found) << c.typed;
        DropTempQueries(db(), ui);
    }
}

// Conditions built from the field, operator and value lists: the value is written by the field's
// type, the first condition stands alone and the next ones follow with the join chosen.
TEST_F(QueryWindowTest, ConditionsAreWrittenByTheFieldsTypeAndJoinedInOrder)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_FALSE(child<QCheckBox>(w, "chkSQLMode")->isChecked());
    selectSource(w, QStringLiteral("货品信息表"));
    auto *fields = child<QComboBox>(w, "cboField");
    auto *value = child<QComboBox>(w, "cboValue");
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");

    // blanks alone are no value
    choose(fields, QStringLiteral("货品信息表.名称"));
    value->lineEdit()->setFocus();
    QTest::keyClicks(value->lineEdit(), QStringLiteral("   "));
    EXPECT_FALSE(child<QPushButton>(w, "cmdAnd")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "cmdOr")->isEnabled());
    QTest::keyClicks(value->lineEdit(), QStringLiteral("x"));
    EXPECT_TRUE(child<QPushButton>(w, "cmdAnd")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "cmdOr")->isEnabled());

    struct Case
    {
        const char *field, *op, *value;
        bool useAnd;
        const char *added;
    };
    const Case cases[] = {
        {"货品信息表.名称", "=", "O'Neil", true, "货品信息表.名称 = 'O''Neil'"},
        {"货品信息表.访问时间", ">=", "2003-12-01", false, " Or 货品信息表.访问时间 >= #12-01-2003 00:00:00#"},
        {"货品信息表.入库单价", ">", "12.5", true, " And 货品信息表.入库单价 > 12.5"},
    };
    QString expected;
    for (const Case &c : cases) {
        choose(fields, QString::fromUtf8(c.field));
        choose(child<QComboBox>(w, "cboOperator"), QString::fromUtf8(c.op));
        kv::test::retypeLine(value->lineEdit(), QString::fromUtf8(c.value));
        click(w, c.useAnd ? "cmdAnd" : "cmdOr");
        expected += QString::fromUtf8(c.added);
        EXPECT_EQ(criteria->toPlainText(), expected) << c.field;
    }
}

// A field whose values include a null lists an empty value first; it is no value to add.
TEST_F(QueryWindowTest, ANullValueIsListedFirstAndAddsNoCondition)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('M1', '电器', '空调', 'KF-25', '台')"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("货品信息表"));
    choose(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.型号"));
    click(w, "cmdGetValues");
    auto *value = child<QComboBox>(w, "cboValue");
    ASSERT_EQ(value->count(), 2);
    EXPECT_EQ(value->itemText(0), QString());
    EXPECT_EQ(value->itemText(1), QStringLiteral("KF-25"));
    EXPECT_EQ(value->currentText(), QString());
    EXPECT_FALSE(child<QPushButton>(w, "cmdAnd")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "cmdOr")->isEnabled());
}

// A saved query whose name holds a blank: its values are listed through its bracketed name and a
// condition on one of its fields is written by that field's type.
TEST_F(QueryWindowTest, ASavedQueryWithABlankInItsNameListsValuesAndTypesConditions)
{
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("电器 列表"),
                              QStringLiteral("SELECT 货品信息表.名称, 货品信息表.入库单价 FROM 货品信息表 WHERE 类别 = '电器';"), ui));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("电器 列表"));
    auto *fields = child<QComboBox>(w, "cboField");
    choose(fields, QStringLiteral("[电器 列表].名称"));
    click(w, "cmdGetValues");
    auto *value = child<QComboBox>(w, "cboValue");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(value->count(), 2);
    EXPECT_EQ(value->itemText(0), QStringLiteral("冰箱"));
    kv::test::pickInList(value, value->itemText(0));
    click(w, "cmdAnd");
    choose(fields, QStringLiteral("[电器 列表].入库单价"));
    kv::test::retypeLine(value->lineEdit(), QStringLiteral("10"));
    click(w, "cmdOr");
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtCriteria")->toPlainText(),
              QStringLiteral("[电器 列表].名称 = '冰箱' Or [电器 列表].入库单价 = 10"));
}

// A saved query's column worked out from others is typed by its first value that is not empty: a
// number stays unquoted even when the first rows hold none, so the condition compares numbers.
TEST_F(QueryWindowTest, AConditionOnAWorkedOutColumnIsWrittenByItsValues)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 警戒库存 = CASE 货品编码 WHEN 'A1' THEN NULL ELSE 20 END"));
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("警戒金额表"),
                              QStringLiteral("SELECT 名称, 入库单价*警戒库存 AS 警戒金额, 类别&单位 AS 类单 FROM 货品信息表 "
                                             "ORDER BY 货品编码;"),
                              ui));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("警戒金额表"));
    auto *fields = child<QComboBox>(w, "cboField");
    auto *value = child<QComboBox>(w, "cboValue");
    choose(fields, QStringLiteral("警戒金额表.警戒金额"));
    choose(child<QComboBox>(w, "cboOperator"), QStringLiteral(">"));
    kv::test::retypeLine(value->lineEdit(), QStringLiteral("100"));
    click(w, "cmdAnd");
    choose(fields, QStringLiteral("警戒金额表.类单"));
    choose(child<QComboBox>(w, "cboOperator"), QStringLiteral("="));
    kv::test::retypeLine(value->lineEdit(), QStringLiteral("电器台"));
    click(w, "cmdAnd");
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtCriteria")->toPlainText(),
              QStringLiteral("警戒金额表.警戒金额 > 100 And 警戒金额表.类单 = '电器台'"));
}

// A saved query that works an amount out, chosen while the account set holds no goods yet: nothing
// tells what its column holds, so a condition on it takes the value as typed, and the query finds
// its rows once goods come; written as a text, the amount compared as a text and found none.
TEST_F(QueryWindowTest, AConditionOnAWorkedOutColumnOfAnEmptyTableFindsTheRowsThatComeLater)
{
    db().exec(QStringLiteral("DELETE FROM 货品信息表"));
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("警戒金额表"),
                              QStringLiteral("SELECT 名称, 入库单价*警戒库存 AS 警戒金额 FROM 货品信息表 ORDER BY 货品编码;"),
                              ui));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("警戒金额表"));
    choose(child<QComboBox>(w, "cboField"), QStringLiteral("警戒金额表.警戒金额"));
    choose(child<QComboBox>(w, "cboOperator"), QStringLiteral(">"));
    kv::test::retypeLine(child<QComboBox>(w, "cboValue")->lineEdit(), QStringLiteral("100"));
    click(w, "cmdAnd");
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtCriteria")->toPlainText(), QStringLiteral("警戒金额表.警戒金额 > 100"));
    // A word typed for it is a text all the same.
    choose(child<QComboBox>(w, "cboOperator"), QStringLiteral("<>"));
    kv::test::retypeLine(child<QComboBox>(w, "cboValue")->lineEdit(), QStringLiteral("无"));
    click(w, "cmdAnd");
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtCriteria")->toPlainText(),
              QStringLiteral("警戒金额表.警戒金额 > 100 And 警戒金额表.警戒金额 <> '无'"));

    click(w, "cmdShowSQL");   // 显示SQL shows the statement the window builds

    const QString sql = ui.lastMessage();
    ASSERT_FALSE(sql.isEmpty());
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("大额警戒"), sql, ui)) << ui.lastMessage().toStdString();
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 名称, 入库单价, 警戒库存) VALUES ('B1', '小件', 10, 5), "
                             "('B2', '大件', 10, 20), ('B3', '整件', 10, 100)"));
    QueryOutcome run = ExecuteUserQuery(db(), QStringLiteral("SELECT 名称 FROM 大额警戒;"), false, ui);
    ASSERT_EQ(run.kind, QueryOutcome::Rows) << ui.lastMessage().toStdString();
    QStringList names;
    while (run.rows.next())
        names << run.rows.value(0).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("大件"), QStringLiteral("整件")}));
}

// Direct-SQL mode switched on with nothing to build from: after the last saved query was deleted the
// field lists are empty and the user is told; after 清除 the fields are still listed but no source is
// chosen, and the box is left empty without a word. Switching it off empties the box.
TEST_F(QueryWindowTest, DirectModeWithNothingToBuildFromLeavesAnEmptyBox)
{
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("临时"), QStringLiteral("SELECT 名称 FROM 货品信息表;"), ui));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *mode = child<QCheckBox>(w, "chkSQLMode");
    ASSERT_FALSE(mode->isChecked());
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    selectSource(w, QStringLiteral("临时"));
    ui.answer(MsgAnswer::Yes);
    click(w, "CmdQueryDel");
    ASSERT_EQ(child<QComboBox>(w, "cboField")->count(), 0);
    ui.clear();
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("未输入查询！"));
    EXPECT_TRUE(criteria->toPlainText().isEmpty());
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_TRUE(criteria->toPlainText().isEmpty());

    selectSource(w, QStringLiteral("货品信息表"));
    click(w, "cmdClear");
    ui.clear();
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_TRUE(criteria->toPlainText().isEmpty());
    QTest::mouseClick(mode, Qt::LeftButton);   // the mode is remembered for the next window
    EXPECT_TRUE(criteria->toPlainText().isEmpty());
}

// The link columns (ID, G_ID, …) are kept out of the field lists by their own names: a saved query
// whose name happens to hold the letters "id" still offers every other field.
TEST_F(QueryWindowTest, ASavedQueryNamedWithTheLettersIdOffersItsFields)
{
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("Paid清单"),
                              QStringLiteral("SELECT ID, 名称, 入库单价 FROM 货品信息表;"), ui));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("Paid清单"));
    auto *fields = child<QComboBox>(w, "cboField");
    const QStringList offered = offeredBy(fields);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Paid清单.名称"), QStringLiteral("Paid清单.入库单价")}));
    EXPECT_EQ(child<QListWidget>(w, "lstShowFields")->count(), 2);
    EXPECT_EQ(child<QComboBox>(w, "cboOrderByField")->count(), 3) << "（无） and the two fields";
}

// A table added to the account set while the window stays open (a user table made meanwhile) moves
// the others in the list of tables: a source chosen afterwards still offers its own fields.
TEST_F(QueryWindowTest, ATableAddedWhileTheWindowIsOpenLeavesEachSourceItsFields)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const char *name : {"阿表", "备注表", "甲表"})
        db().exec(QStringLiteral("CREATE TABLE \"%1\" (备注 TEXT)").arg(QString::fromUtf8(name)));
    for (const char *source : {"货品信息表", "客户信息表", "雇员信息表"}) {
        selectSource(w, QString::fromUtf8(source));
        auto *fields = child<QComboBox>(w, "cboField");
        ASSERT_GT(fields->count(), 0) << source;
        const QString expected = QString::fromUtf8(source) == QStringLiteral("货品信息表") ? QStringLiteral("货品信息表.名称")
                                 : QString::fromUtf8(source) == QStringLiteral("客户信息表") ? QStringLiteral("客户信息表.客户名称")
                                                                                          : QStringLiteral("雇员信息表.姓名");
        EXPECT_GE(fields->findText(expected), 0) << source << " " << fields->itemText(0).toStdString();
        for (int i = 0; i < fields->count(); ++i)
            EXPECT_TRUE(fields->itemText(i).startsWith(QString::fromUtf8(source) + QLatin1Char('.')));
    }
}

// The values of a yes/no field are listed as the words a condition on it takes: the condition built
// from a listed value finds every row that holds it, also those an older set stored as -1.
TEST_F(QueryWindowTest, AYesNoFieldListsTrueAndFalseAndItsConditionFindsEveryYes)
{
    db().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier) VALUES ('甲厂', 1), ('乙店', 0), ('丙厂', -1)"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("客户信息表"));
    choose(child<QComboBox>(w, "cboField"), QStringLiteral("客户信息表.供货客户"));
    click(w, "cmdGetValues");
    auto *value = child<QComboBox>(w, "cboValue");
    const QStringList listed = offeredBy(value);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("False"), QStringLiteral("True")}));
    kv::test::pickInList(value, QStringLiteral("True"));
    click(w, "cmdAnd");
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtCriteria")->toPlainText(), QStringLiteral("客户信息表.供货客户 = True"));

    click(w, "cmdShowSQL");   // 显示SQL shows the statement the window builds

    const QString sql = ui.lastMessage();
    const QString mapped = MapVirtualTables(db(), sql, ws->settings, ui);
    QueryOutcome run = ExecuteUserQuery(db(), mapped, false, ui);
    ASSERT_EQ(run.kind, QueryOutcome::Rows) << ui.lastMessage().toStdString();
    QStringList names;
    while (run.rows.next())
        names << run.rows.value(QStringLiteral("客户名称")).toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("丙厂"), QStringLiteral("甲厂")}));
    DropTempQueries(db(), ui);
}

// Saving and deleting report a failure with the database's description and the exclamation icon: a
// statement the database rejects is not saved, and a saved query another workstation deleted while
// the window was open is still asked for, then said to be gone; its entry stays.
TEST_F(QueryWindowTest, SavingAndDeletingFailuresShowTheDatabasesDescription)
{
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("临时"), QStringLiteral("SELECT 名称 FROM 货品信息表;"), ui));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *mode = child<QCheckBox>(w, "chkSQLMode");
    QTest::mouseClick(mode, Qt::LeftButton);
    kv::test::retypeText(child<QPlainTextEdit>(w, "txtCriteria"), QStringLiteral("SELECT 没有的列 FROM 货品信息表"));
    ui.clear();
    ui.answerInput(QStringLiteral("坏查询"));
    click(w, "cmdSaveQDF");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
    EXPECT_TRUE(ui.messages.first().text.contains(QStringLiteral("没有的列"))) << ui.lastMessage().toStdString();
    EXPECT_FALSE(ui.messages.first().text.startsWith(QStringLiteral("发生错误"))) << ui.lastMessage().toStdString();
    EXPECT_FALSE(db().viewExists(QStringLiteral("坏查询")));
    EXPECT_TRUE(child<QListWidget>(w, "lstTables")->findItems(QStringLiteral("坏查询"), Qt::MatchExactly).isEmpty());
    QTest::mouseClick(mode, Qt::LeftButton);   // the mode is remembered for the next window

    selectSource(w, QStringLiteral("临时"));
    ASSERT_TRUE(child<QPushButton>(w, "CmdQueryDel")->isEnabled());
    {
        OpenOptions options;
        options.password = kv::test::kTestPassword;
        Database::open(path, options)->dropView(QStringLiteral("临时"));
    }
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click(w, "CmdQueryDel");
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("确实要删除自定义查询'临时'吗?"));
    EXPECT_EQ(ui.messages.at(1).icon, MsgIcon::Warning);
    EXPECT_TRUE(ui.messages.at(1).text.contains(QStringLiteral("临时"))) << ui.lastMessage().toStdString();
    EXPECT_EQ(child<QListWidget>(w, "lstTables")->findItems(QStringLiteral("临时"), Qt::MatchExactly).size(), 1);
}

// Deleting a saved query chooses no other source: the entry before or after it is not read, so a query
// that read the deleted one says nothing until it is chosen, and the window lists no field.
TEST_F(QueryWindowTest, DeletingAQueryChoosesNoOtherSource)
{
    // Each saved after the query it reads.
    const std::pair<const char *, const char *> saved[] = {{"q1", "SELECT 货品编码, 名称 FROM 货品信息表;"},
                                                            {"q2", "SELECT 货品编码 FROM q1;"},
                                                            {"r2", "SELECT 名称 FROM 货品信息表;"},
                                                            {"r1", "SELECT 名称 FROM r2;"}};
    for (const auto &[name, statement] : saved)
        ASSERT_TRUE(SaveUserQuery(db(), QString::fromUtf8(name), QString::fromUtf8(statement), ui)) << name;
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *list = child<QListWidget>(w, "lstTables");
    const struct
    {
        const char *deleted;
        const char *broken;   // its neighbour in the list, which reads the deleted query
    } cases[] = {{"q1", "q2"}, {"r2", "r1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deleted);
        const QString deleted = QString::fromUtf8(c.deleted);
        const QString broken = QString::fromUtf8(c.broken);
        ASSERT_EQ(std::abs(list->row(list->findItems(deleted, Qt::MatchExactly).value(0))
                           - list->row(list->findItems(broken, Qt::MatchExactly).value(0))),
                  1);
        selectSource(w, deleted);
        ASSERT_GT(child<QComboBox>(w, "cboField")->count(), 0);
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        click(w, "CmdQueryDel");
        ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages.first().text, QStringLiteral("确实要删除自定义查询'") + deleted + QStringLiteral("'吗?"));
        EXPECT_FALSE(db().viewExists(deleted));
        EXPECT_TRUE(list->findItems(deleted, Qt::MatchExactly).isEmpty());
        EXPECT_EQ(list->findItems(broken, Qt::MatchExactly).size(), 1);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_EQ(child<QComboBox>(w, "cboField")->count(), 0);
        EXPECT_EQ(child<QListWidget>(w, "lstShowFields")->count(), 0);
        EXPECT_EQ(child<QComboBox>(w, "cboOrderByField")->count(), 1);
        EXPECT_FALSE(child<QPushButton>(w, "CmdQueryDel")->isEnabled());
    }
}

// A query is saved only under a name it can be read back by: a full stop in it would part source from
// field where its fields are named, a square bracket would end the brackets around it, and the saved
// query could never be chosen again. Such a name is refused with the reason and nothing is saved;
// other signs are kept, and the query is chosen again by its name in brackets.
TEST_F(QueryWindowTest, AQueryIsSavedOnlyUnderANameItCanBeChosenByAgain)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("货品信息表"));
    kv::test::retypeText(child<QPlainTextEdit>(w, "txtCriteria"), QStringLiteral("货品信息表.类别 = '电器'"));
    for (const char *name : {"电器.清单", "[电器]清单", "电器 [清单]", "电器]清单"}) {
        ui.clear();
        ui.answerInput(QString::fromUtf8(name));
        click(w, "cmdSaveQDF");
        EXPECT_FALSE(db().viewExists(QString::fromUtf8(name))) << name;
        ASSERT_EQ(ui.messages.size(), 1) << name;
        EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning) << name;
        EXPECT_TRUE(ui.messages.first().text.contains(QString::fromUtf8(name))) << ui.lastMessage().toStdString();
        EXPECT_TRUE(child<QListWidget>(w, "lstTables")->findItems(QString::fromUtf8(name), Qt::MatchExactly).isEmpty())
            << name;
    }
    for (const char *name : {"电器清单", "电器!清单", "电器-清单(新)"}) {
        ui.clear();
        ui.answerInput(QString::fromUtf8(name));
        click(w, "cmdSaveQDF");
        ASSERT_TRUE(db().viewExists(QString::fromUtf8(name))) << ui.lastMessage().toStdString();

        frmQuery again(*ws);
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        ui.clear();
        selectSource(again, QString::fromUtf8(name));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        auto *fields = child<QComboBox>(again, "cboField");
        const QString field = BracketName(QString::fromUtf8(name)) + QStringLiteral(".名称");
        ASSERT_GE(fields->findText(field), 0) << field.toStdString();
        choose(fields, field);
        click(again, "cmdGetValues");
        auto *value = child<QComboBox>(again, "cboValue");
        ASSERT_EQ(value->count(), 2) << ui.lastMessage().toStdString();
        EXPECT_EQ(value->itemText(0), QStringLiteral("冰箱"));
        kv::test::pickInList(value, value->itemText(0));
        click(again, "cmdAnd");
        click(again, "cmdShowSQL");   // 显示SQL shows the statement the window builds
        const QString sql = ui.lastMessage();
        QueryOutcome run = ExecuteUserQuery(db(), sql, false, ui);
        ASSERT_EQ(run.kind, QueryOutcome::Rows) << sql.toStdString() << " " << ui.lastMessage().toStdString();
        ASSERT_TRUE(run.rows.next());
        EXPECT_EQ(run.rows.value(QStringLiteral("名称")).toString(), QStringLiteral("冰箱"));
        EXPECT_FALSE(run.rows.next());
    }
}

// The program's own objects and the engine's are never listed among the queries, and an index keeps
// its name from tables and queries: a query is not saved under such a name, where it would have been
// saved out of sight (never to be chosen or deleted again) or refused in the engine's English.
TEST_F(QueryWindowTest, AQueryIsNotSavedUnderANameOfTheProgramsOwnObjects)
{
    const QString index =
        db().scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '入库记录表' "
                                   "AND name NOT LIKE 'sqlite%' LIMIT 1"))
            .toString();
    ASSERT_FALSE(index.isEmpty());
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("货品信息表"));
    auto *list = child<QListWidget>(w, "lstTables");
    const int entries = list->count();
    for (const QString &name : {QStringLiteral("MSysKV_清单"), QStringLiteral("msyskv清单"), QStringLiteral("sqlite_清单"),
                                QStringLiteral("SQLITE_STAT1"), index, index.toUpper()}) {
        SCOPED_TRACE(name.toStdString());
        ui.clear();
        ui.answerInput(name);
        click(w, "cmdSaveQDF");
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'view' AND name = ? "
                                             "COLLATE NOCASE"),
                              {name})
                      .toInt(),
                  0);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
        EXPECT_EQ(ui.messages.first().text, QStringLiteral("不能使用该名称保存查询:(") + name + QLatin1Char(')'));
        EXPECT_EQ(list->count(), entries);
    }
}

// A query named as a word of the statement (Order, Select, Top) and a column named so are written in
// brackets wherever the window writes them: unbracketed, SELECT * FROM Order reads as a statement
// cut short, and the query saved could never be chosen, listed or run again.
TEST_F(QueryWindowTest, AQueryOrColumnNamedAsAWordOfTheStatementIsChosenAndRunAgain)
{
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("价表"),
                              QStringLiteral("SELECT 名称, 入库单价 AS [Top] FROM 货品信息表;"), ui));
    for (const char *name : {"Order", "select", "From"}) {
        SCOPED_TRACE(name);
        const QString query = QString::fromUtf8(name);
        {
            frmQuery w(*ws);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            selectSource(w, QStringLiteral("货品信息表"));
            kv::test::retypeText(child<QPlainTextEdit>(w, "txtCriteria"), QStringLiteral("货品信息表.类别 = '电器'"));
            ui.clear();
            ui.answerInput(query);
            click(w, "cmdSaveQDF");
            ASSERT_TRUE(db().viewExists(query)) << ui.lastMessage().toStdString();
        }

        frmQuery w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ui.clear();
        selectSource(w, query);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        auto *fields = child<QComboBox>(w, "cboField");
        const QString field = QLatin1Char('[') + query + QStringLiteral("].名称");
        ASSERT_GE(fields->findText(field), 0) << fields->itemText(0).toStdString();
        choose(fields, field);
        click(w, "cmdGetValues");
        auto *value = child<QComboBox>(w, "cboValue");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ASSERT_EQ(value->count(), 2);
        kv::test::pickInList(value, QStringLiteral("冰箱"));
        click(w, "cmdAnd");

        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        EXPECT_EQ(runCountingRows(w), 1) << ui.lastMessage().toStdString();

        // the query is deleted by its entry as well
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        click(w, "CmdQueryDel");
        EXPECT_FALSE(db().viewExists(query)) << ui.lastMessage().toStdString();
    }

    // a column named Top is offered, listed and given a condition in brackets
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("价表"));
    auto *fields = child<QComboBox>(w, "cboField");
    ASSERT_GE(fields->findText(QStringLiteral("价表.[Top]")), 0) << fields->itemText(1).toStdString();
    choose(fields, QStringLiteral("价表.[Top]"));
    ui.clear();
    click(w, "cmdGetValues");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    auto *value = child<QComboBox>(w, "cboValue");
    ASSERT_EQ(value->count(), 1);
    click(w, "cmdAnd");
    click(w, "cmdShowSQL");   // 显示SQL shows the statement the window builds
    const QString sql = ui.lastMessage();
    ui.clear();
    QueryOutcome run = ExecuteUserQuery(db(), sql, false, ui);
    ASSERT_EQ(run.kind, QueryOutcome::Rows) << sql.toStdString() << " " << ui.lastMessage().toStdString();
    int found = 0;
    while (run.rows.next())
        ++found;
    EXPECT_EQ(found, 4);
}

// The fields of a built-in query whose names hold signs (增值税率(‰) of 利润核算表, 待抵/消抵数量 of
// 处理登记表) are offered in brackets, so that they can be shown, grouped, sorted and given a
// condition: unbracketed they read as a call or a division and the statement fails.
TEST_F(QueryWindowTest, FieldsNamedWithSignsAreOfferedInBrackets)
{
    struct Case { const char *source; const char *field; const char *value; };
    const Case cases[] = {{"利润核算表", "利润核算表.[增值税率(‰)]", "170"}, {"处理登记表", "处理登记表.[待抵/消抵数量]", "0"}};
    for (const Case &c : cases) {
        frmQuery w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        selectSource(w, QString::fromUtf8(c.source));
        const QString field = QString::fromUtf8(c.field);
        auto *shown = child<QListWidget>(w, "lstShowFields");
        const auto items = shown->findItems(field, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << c.field;
        QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, shown->visualItemRect(items.first()).center());
        choose(child<QComboBox>(w, "cboField"), field);
        kv::test::retypeLine(child<QComboBox>(w, "cboValue")->lineEdit(), QString::fromUtf8(c.value));
        click(w, "cmdAnd");
        choose(child<QComboBox>(w, "cboOrderByField"), field);
        ui.clear();
        click(w, "cmdShowSQL");   // 显示SQL shows the statement the window builds
        const QString sql = ui.lastMessage();
        ASSERT_FALSE(sql.isEmpty()) << ui.lastMessage().toStdString();
        QueryOutcome run = ExecuteUserQuery(db(), MapVirtualTables(db(), sql, ws->settings, ui), false, ui);
        EXPECT_EQ(run.kind, QueryOutcome::Rows) << sql.toStdString() << " " << ui.lastMessage().toStdString();
        DropTempQueries(db(), ui);
    }
}


// The values listed for a field come in the order the rest of the program sorts text: Chinese by
// pinyin and letters without regard to case, the empty value first.
TEST_F(QueryWindowTest, ListedValuesAreInTheProgramsTextOrder)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 型号 = CASE 货品编码 WHEN 'A1' THEN 'abc' WHEN 'A2' THEN 'ABD' "
                             "WHEN 'A3' THEN 'abe' ELSE '' END"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("货品信息表"));
    struct Case { const char *field; QStringList values; };
    const Case cases[] = {
        {"货品信息表.名称", {QStringLiteral("冰箱"), QStringLiteral("锤子"), QStringLiteral("电视"), QStringLiteral("钳子")}},
        {"货品信息表.型号", {QString(), QStringLiteral("abc"), QStringLiteral("ABD"), QStringLiteral("abe")}},
    };
    for (const Case &c : cases) {
        choose(child<QComboBox>(w, "cboField"), QString::fromUtf8(c.field));
        click(w, "cmdGetValues");
        auto *value = child<QComboBox>(w, "cboValue");
        const QStringList listed = offeredBy(value);
        EXPECT_EQ(listed, c.values) << c.field << ": " << listed.join(QLatin1Char(',')).toStdString();
    }
}

namespace {

// Counts the rows a statement reads through the function kvread(), which passes its value on.
void countRead(sqlite3_context *context, int, sqlite3_value **argv)
{
    ++*static_cast<int *>(sqlite3_user_data(context));
    sqlite3_result_value(context, argv[0]);
}

} // namespace

// A saved query is read when it is chosen as the source: a condition added on one of its fields takes
// the field's type from that reading, so a large query is not run again for every condition, and a
// listing of its values runs it only for the values.
TEST_F(QueryWindowTest, ConditionsOnASavedQueryDoNotRunItAgain)
{
    int read = 0;
    ASSERT_EQ(sqlite3_create_function_v2(db().handle(), "kvread", 1, SQLITE_UTF8, &read, countRead, nullptr, nullptr,
                                         nullptr),
              SQLITE_OK);
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("分类"),
                              QStringLiteral("SELECT kvread(类别) AS 分类名, 名称 FROM 货品信息表 ORDER BY 1;"), ui));
    frmQuery w(*ws);
    w.show();
    selectSource(w, QStringLiteral("分类"));
    const int chosen = read;
    EXPECT_GE(chosen, 4) << "choosing the source reads it";

    choose(child<QComboBox>(w, "cboField"), QStringLiteral("分类.分类名"));
    kv::test::typeText(child<QComboBox>(w, "cboValue")->lineEdit(), QStringLiteral("电器"));
    for (const char *button : {"cmdAnd", "cmdOr", "cmdAnd"})
        click(w, button);
    EXPECT_EQ(read, chosen) << "a condition reads nothing";
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtCriteria")->toPlainText(),
              QStringLiteral("分类.分类名 = '电器' Or 分类.分类名 = '电器' And 分类.分类名 = '电器'"));

    // the listing reads as much as one run of the statement that lists the values
    click(w, "cmdGetValues");
    const int listing = read - chosen;
    read = 0;
    QSqlQuery listed = db().exec(QStringLiteral("SELECT DISTINCT \"分类名\" FROM (SELECT * FROM \"分类\")"));
    while (listed.next()) {
    }
    EXPECT_EQ(listing, read);
    EXPECT_EQ(child<QComboBox>(w, "cboValue")->count(), 2);
}

// Every way out of the query window's commands: the run question answered No, the name box cancelled
// or given only blanks, the replace and the delete questions answered No. Nothing is written, no
// temporary view stays, the status line is idle again, and the next command works.
TEST_F(QueryWindowTest, EveryWayOutLeavesNothingBehind)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectSource(w, QStringLiteral("货品信息表"));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    kv::test::retypeText(criteria, QStringLiteral("货品信息表.类别 = '电器'"));
    const auto tempViews = [&] {
        return db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'view'")).toInt();
    };
    auto *status = child<QStatusBar>(w, "sbStatusBar");

    ui.answer(MsgAnswer::No);
    click(w, "cmdRunQuery");
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("执行查询吗?"));
    EXPECT_EQ(tempViews(), 0);
    EXPECT_EQ(status->currentMessage(), QStringLiteral("待命.."));
    EXPECT_FALSE(QApplication::activeModalWidget());

    const QStringList views = db().views();
    for (const std::optional<QString> &name : {std::optional<QString>(), std::optional<QString>(QStringLiteral("   "))}) {
        ui.clear();
        ui.answerInput(name);
        click(w, "cmdSaveQDF");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(db().views(), views);
    }
    EXPECT_EQ(child<QListWidget>(w, "lstTables")->count(), 3 + views.size());

    ui.answerInput(QStringLiteral("电器清单"));
    click(w, "cmdSaveQDF");
    ASSERT_TRUE(db().viewExists(QStringLiteral("电器清单")));
    const QString saved = db().viewSql(QStringLiteral("电器清单"));
    kv::test::retypeText(criteria, QStringLiteral("货品信息表.类别 = '五金'"));
    ui.clear();
    ui.answerInput(QStringLiteral("电器清单"));
    ui.answer(MsgAnswer::No);
    click(w, "cmdSaveQDF");
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("同名表已经存在,删除吗?(电器清单)"));
    EXPECT_EQ(db().viewSql(QStringLiteral("电器清单")), saved);
    EXPECT_EQ(child<QListWidget>(w, "lstTables")->findItems(QStringLiteral("电器清单"), Qt::MatchExactly).size(), 1);

    selectSource(w, QStringLiteral("电器清单"));
    ui.answer(MsgAnswer::No);
    click(w, "CmdQueryDel");
    EXPECT_TRUE(db().viewExists(QStringLiteral("电器清单")));
    EXPECT_EQ(child<QListWidget>(w, "lstTables")->findItems(QStringLiteral("电器清单"), Qt::MatchExactly).size(), 1);
    EXPECT_TRUE(child<QPushButton>(w, "CmdQueryDel")->isEnabled());

    // The next run goes through: asked, shown, closed, and again nothing stays behind.
    selectSource(w, QStringLiteral("货品信息表"));
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(runCountingRows(w), 4);
    EXPECT_EQ(tempViews(), 0);
    EXPECT_EQ(status->currentMessage(), QStringLiteral("待命.."));
}

// A saved query chosen as the source, narrowed and saved again under its own name would read itself
// (as would one saved under the name of a query it reads): it could never be opened again. The save
// is refused after the question, with the reason, and the query it would have replaced is kept as it
// was, still running.
TEST_F(QueryWindowTest, AQueryThatWouldReadItselfIsNotSavedAndTheOldOneStays)
{
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("电器清单"),
                              QStringLiteral("SELECT 名称, 类别 FROM 货品信息表 WHERE 类别 = '电器';"), ui));
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("Fridges"),
                              QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 名称 = '冰箱';"), ui));
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("电器名称"), QStringLiteral("SELECT 名称 FROM 电器清单;"), ui));
    struct Case
    {
        const char *source;     // chosen in the list, narrowed by a condition; none: a typed statement
        const char *statement;  // typed in direct mode
        const char *name;       // saved under
        int rows;               // what the kept query still gives
    };
    const Case cases[] = {
        {"电器清单", nullptr, "电器清单", 2},
        {"Fridges", nullptr, "FRIDGES", 1},
        {nullptr, "SELECT 名称 FROM 电器名称 WHERE 名称 = '电视'", "电器清单", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QString before = db().viewSql(name);
        const QStringList views = db().views();
        frmQuery w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto *mode = child<QCheckBox>(w, "chkSQLMode");
        if (c.source) {
            if (mode->isChecked())
                QTest::mouseClick(mode, Qt::LeftButton);
            selectSource(w, QString::fromUtf8(c.source));
            auto *fields = child<QComboBox>(w, "cboField");
            ASSERT_GT(fields->count(), 0);
            choose(fields, fields->itemText(0));
            kv::test::pickInList(child<QComboBox>(w, "cboOperator"), QStringLiteral("<>"));
            kv::test::typeText(child<QComboBox>(w, "cboValue")->lineEdit(), QStringLiteral("电视"));
            click(w, "cmdAnd");
        } else {
            if (!mode->isChecked())
                QTest::mouseClick(mode, Qt::LeftButton);
            kv::test::retypeText(child<QPlainTextEdit>(w, "txtCriteria"), QString::fromUtf8(c.statement));
        }
        ui.clear();
        ui.answerInput(name);
        ui.answer(MsgAnswer::Yes);   // 同名表已经存在,删除吗?
        click(w, "cmdSaveQDF");
        ASSERT_EQ(ui.messages.size(), 2) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.messages.at(0).text.startsWith(QStringLiteral("同名表已经存在,删除吗?")));
        EXPECT_EQ(ui.messages.at(1).icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.messages.at(1).text.contains(name, Qt::CaseInsensitive)) << ui.lastMessage().toStdString();
        EXPECT_FALSE(ui.messages.at(1).text.contains(QLatin1String("circular"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(db().views(), views);
        ASSERT_TRUE(db().viewExists(name));
        EXPECT_EQ(db().viewSql(name), before);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(name)).toInt(), c.rows);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 电器名称")).toInt(), 2);
        if (mode->isChecked())
            QTest::mouseClick(mode, Qt::LeftButton);
    }
}

// A query saved again under its name written in other letters replaces it (names are the same in any
// letter case): the list keeps one entry for it, under the name it has now, which is chosen, read and
// deleted as the query; no second entry is left naming a query that no longer exists.
TEST_F(QueryWindowTest, AQueryReplacedUnderItsNameInOtherLettersIsListedOnce)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *list = child<QListWidget>(w, "lstTables");
    const auto entries = [list] {
        QStringList found;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().compare(QLatin1String("fridges"), Qt::CaseInsensitive) == 0)
                found << list->item(i)->text();
        return found;
    };
    selectSource(w, QStringLiteral("货品信息表"));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    kv::test::retypeText(criteria, QStringLiteral("货品信息表.名称 = '冰箱'"));
    ui.answerInput(QStringLiteral("Fridges"));
    click(w, "cmdSaveQDF");
    ASSERT_TRUE(db().viewExists(QStringLiteral("Fridges"))) << ui.lastMessage().toStdString();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Fridges")});

    // Saved again from a typed statement while the query is the chosen source: its fields, listed
    // under the name it had, still find it.
    selectSource(w, QStringLiteral("Fridges"));
    auto *mode = child<QCheckBox>(w, "chkSQLMode");
    QTest::mouseClick(mode, Qt::LeftButton);
    kv::test::retypeText(criteria, QStringLiteral("SELECT 名称, 类别 FROM 货品信息表 WHERE 类别 = '电器'"));
    ui.clear();
    ui.answerInput(QStringLiteral("FRIDGES"));
    ui.answer(MsgAnswer::Yes);   // 同名表已经存在,删除吗?
    click(w, "cmdSaveQDF");
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("同名表已经存在,删除吗?(FRIDGES)"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("FRIDGES")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM FRIDGES")).toInt(), 2);
    QTest::mouseClick(mode, Qt::LeftButton);
    auto *fields = child<QComboBox>(w, "cboField");
    choose(fields, QStringLiteral("Fridges.名称"));
    ui.clear();
    click(w, "cmdGetValues");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(child<QComboBox>(w, "cboValue")->count(), 2);

    selectSource(w, QStringLiteral("货品信息表"));
    selectSource(w, QStringLiteral("FRIDGES"));
    ASSERT_GT(fields->count(), 0) << ui.lastMessage().toStdString();
    EXPECT_TRUE(fields->itemText(0).startsWith(QStringLiteral("FRIDGES.")));
    ASSERT_TRUE(child<QPushButton>(w, "CmdQueryDel")->isEnabled());
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click(w, "CmdQueryDel");
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_FALSE(db().viewExists(QStringLiteral("FRIDGES")));
    EXPECT_TRUE(entries().isEmpty());
}

// A typed statement the database cannot run is refused in the user's words, with the names it
// quotes; the engine's own texts are English.
TEST_F(QueryWindowTest, AStatementThatCannotRunIsRefusedInTheUsersWords)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *mode = child<QCheckBox>(w, "chkSQLMode");
    if (!mode->isChecked())
        QTest::mouseClick(mode, Qt::LeftButton);
    const struct
    {
        const char *statement;
        const char *said;
    } cases[] = {
        {"SELECT 名称 FROM 货品信息表 WHERE Sum(入库单价) > 10", "聚合函数 Sum()"},
        {"SELECT 名称 FROM 货品信息表 GROUP BY Sum(入库单价)", "不能在 GROUP BY 子句中使用聚合函数"},
        {"SELECT 名称 FROM 货品信息表 UNION SELECT 名称, 类别 FROM 货品信息表", "列数不相同"},
        {"SELECT Left(名称) FROM 货品信息表", "函数 Left() 的参数个数不正确"},
        {"SELECT 名称 FROM 货品信息表, 货品信息表 AS b", "字段 '名称' 可以引用"},
        {"SELECT * FROM 货品信息表 WHERE 名称 IN (SELECT 名称, 类别 FROM 货品信息表)", "子查询返回了 2 列"},
        {"SELECT 名称 FROM 没有的表", "找不到输入表或查询 '没有的表'"},
    };
    static const QRegularExpression english(QStringLiteral("[a-z]+ [a-z]+"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.statement);
        kv::test::retypeText(child<QPlainTextEdit>(w, "txtCriteria"), QString::fromUtf8(c.statement));
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        click(w, "cmdRunQuery");
        ASSERT_EQ(ui.messages.size(), 2) << ui.lastMessage().toStdString();
        const QString said = ui.messages.at(1).text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("发生错误:"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
        EXPECT_FALSE(said.contains(english)) << said.toStdString();
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
    QTest::mouseClick(mode, Qt::LeftButton);
}

namespace kv::test {

// Every value the window lists for a field, picked and added as a condition with "=", finds the rows
// that hold it, no more and no fewer: amounts to four decimals, below zero, zero and the largest,
// moments at the end of a year and of a leap month, texts with quotes, Chinese and long ones.
TEST_F(QueryWindowTest, EachListedValuePickedFindsExactlyItsRows)
{
    struct Row
    {
        const char *code;
        const char *name;
        double price;
        const char *visited;
    };
    const QString longName = QString(20, QChar(0x5B57));
    const Row rows[] = {
        {"R1", "O'Brien", 12.3456, "2003-12-31 23:59:59"},
        {"R2", "电视 \"大\"", -0.0001, "2004-02-29 00:00:00"},
        {"R3", "O'Brien", 0, "2003-12-31 23:59:59"},
        {"R4", "*[x]#", 922337203685.4775, "2000-01-01 00:00:00"},
        {"R5", "", 0.1, "9999-12-31 23:59:59"},
    };
    db().exec(QStringLiteral("DELETE FROM 货品信息表"));
    for (const Row &r : rows)
        db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价, 访问时间) VALUES (?, '类', ?, '个', ?, ?)"),
                  {QString::fromUtf8(r.code), QString::fromUtf8(r.name), r.price, QString::fromUtf8(r.visited)});
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) VALUES ('R6', '类', ?, '个', 5)"), {longName});
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    useStatementMode(w, false);
    selectSource(w, QStringLiteral("货品信息表"));
    auto *values = child<QComboBox>(w, "cboValue");
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    for (const char *field : {"名称", "入库单价", "访问时间"}) {
        choose(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.") + QString::fromUtf8(field));
        click(w, "cmdGetValues");
        const QStringList listed = offeredBy(values);
        ASSERT_FALSE(listed.isEmpty()) << field;
        for (const QString &value : listed) {
            if (value.isEmpty())
                continue;   // an empty value adds no condition
            SCOPED_TRACE(std::string(field) + " = " + value.toStdString());
            const int expected = db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE \"%1\" = ?")
                                                 .arg(QString::fromUtf8(field)),
                                             {db().scalar(QStringLiteral("SELECT \"%1\" FROM 货品信息表 WHERE CAST(\"%1\" AS TEXT) = ? "
                                                                         "OR \"%1\" = ? LIMIT 1")
                                                              .arg(QString::fromUtf8(field)),
                                                          {value, value})})
                                     .toInt();
            EXPECT_GT(expected, 0);
            kv::test::retypeText(criteria, QString());
            choose(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.") + QString::fromUtf8(field));
            click(w, "cmdGetValues");
            choose(values, value);
            click(w, "cmdAnd");
            ui.clear();
            ui.answer(MsgAnswer::Yes);   // 执行查询吗?
            EXPECT_EQ(runCountingRows(w), expected) << criteria->toPlainText().toStdString() << " " << ui.lastMessage().toStdString();
        }
    }
}

} // namespace kv::test

namespace kv::test {

// Statements saved from the query window (shares of the rows, sums kept by a HAVING, joined and
// worked-out texts, dates, wildcards, DISTINCT), the account set closed and opened again: each saved
// query is listed, chosen and run in a new window and gives the rows and values it gave when saved.
TEST_F(QueryWindowTest, SavedQueriesGiveTheSameRowsAfterTheAccountSetIsOpenedAgain)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 12.3456, 访问时间 = '2003-12-31 23:59:59' WHERE 货品编码 = 'A1'"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = -0.0001 WHERE 货品编码 = 'A2'"));
    const char *statements[][2] = {
        {"前半", "SELECT TOP 50 PERCENT 名称, 入库单价 FROM 货品信息表 ORDER BY 入库单价 DESC, 名称"},
        {"分类合计", "SELECT 类别, Sum(入库单价) AS 合计, Count(*) AS 笔数 FROM 货品信息表 GROUP BY 类别 HAVING Count(*) > 1"},
        {"全称", "SELECT 名称 & '-' & 单位 AS 全称, IIf(入库单价 > 10, '贵', '平') AS 档 FROM 货品信息表 "
                 "WHERE 访问时间 IS NULL OR 访问时间 <= #12-31-2003 23:59:59#"},
        {"钳锤", "SELECT DISTINCT 类别 FROM 货品信息表 WHERE 名称 Like '*子'"},
    };
    const auto rowsOf = [&](const QString &name) {
        QStringList out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM \"%1\"").arg(name));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<Null>") : q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    };
    QHash<QString, QStringList> saved;
    QHash<QString, int> counted;
    {
        frmQuery w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto *mode = child<QCheckBox>(w, "chkSQLMode");
        if (!mode->isChecked())
            QTest::mouseClick(mode, Qt::LeftButton);
        auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
        for (const auto &s : statements) {
            const QString name = QString::fromUtf8(s[0]);
            criteria->setFocus();
            QTest::keyClick(criteria, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(criteria, Qt::Key_Delete);
            typeText(criteria, QString::fromUtf8(s[1]));
            ui.clear();
            ui.answer(MsgAnswer::Yes);   // 执行查询吗?
            counted[name] = runCountingRows(w);
            ui.answerInput(name);
            click(w, "cmdSaveQDF");
            ASSERT_TRUE(db().viewExists(name)) << ui.lastMessage().toStdString();
            saved[name] = rowsOf(name);
            EXPECT_EQ(saved[name].size(), counted[name]) << s[0];
            EXPECT_GT(counted[name], 0) << s[0];
        }
        QTest::mouseClick(mode, Qt::LeftButton);
    }
    ws->core.CurrentDB.close();
    OpenOptions options;
    options.password = kTestPassword;
    ws->core.CurrentDB.replace(Database::open(path, options));

    frmQuery again(*ws);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    for (const auto &s : statements) {
        const QString name = QString::fromUtf8(s[0]);
        SCOPED_TRACE(s[0]);
        selectSource(again, name);
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        EXPECT_EQ(runCountingRows(again), counted[name]) << ui.lastMessage().toStdString();
        EXPECT_EQ(rowsOf(name), saved[name]);
    }
}

} // namespace kv::test

namespace kv::test {

// A condition on a column that the window offers for a master table but that only the table's view
// has (客户信息表.供货客户, the table's Supplier) runs; saved, the query was refused as naming a field it
// could not find. It is saved, lists its fields and gives the rows it gave when run, in this window
// and in the next one; a statement the plain table answers is still saved over the table.
TEST_F(QueryWindowTest, AConditionOnAColumnOfAMasterTablesViewIsSavedAndReadsAsItRan)
{
    db().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer) VALUES ('甲', 1, 0), ('乙', -1, 1), ('丙', 0, 1)"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    useStatementMode(w, false);
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    struct Case
    {
        const char *field;
        const char *value;
        const char *name;
        int rows;
        bool overView;   // saved with the view written into it
    };
    const Case cases[] = {
        {"客户信息表.供货客户", "True", "供货方", 2, true},
        {"客户信息表.客户名称", "甲", "甲方", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        click(w, "cmdClear");
        selectSource(w, QStringLiteral("客户信息表"));
        choose(child<QComboBox>(w, "cboField"), QString::fromUtf8(c.field));
        auto *value = child<QComboBox>(w, "cboValue");
        kv::test::retypeLine(value->lineEdit(), QString::fromUtf8(c.value));
        click(w, "cmdAnd");
        ASSERT_FALSE(criteria->toPlainText().isEmpty());
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        ASSERT_EQ(runCountingRows(w), c.rows) << ui.lastMessage().toStdString();
        ui.clear();
        ui.answerInput(QString::fromUtf8(c.name));
        click(w, "cmdSaveQDF");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ASSERT_TRUE(db().viewExists(QString::fromUtf8(c.name)));
        EXPECT_EQ(db().viewSql(QString::fromUtf8(c.name)).contains(QLatin1String("(SELECT"), Qt::CaseInsensitive), c.overView)
            << db().viewSql(QString::fromUtf8(c.name)).toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromUtf8(c.name))).toInt(), c.rows);
    }

    frmQuery next(*ws);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    selectSource(next, QStringLiteral("供货方"));
    auto *fields = child<QComboBox>(next, "cboField");
    const QStringList offered = offeredBy(fields);
    EXPECT_TRUE(offered.contains(QStringLiteral("供货方.客户名称"))) << offered.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("供货方.供货客户"))) << offered.join(QLatin1Char(',')).toStdString();
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(runCountingRows(next), 2) << ui.lastMessage().toStdString();
}

} // namespace kv::test
