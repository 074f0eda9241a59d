// What the user presses in the query windows: Esc in the result window, Enter on the questions about
// saved queries, where the focus goes while a condition is built, and borders that do not stretch.
#include "QueryFixture.h"
#include "QueryListPicks.h"
#include "QueryRetyping.h"

#include "core/RegistrySettings.h"
#include "platform/ui/DataGrid.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "query/frmTotalMan.h"
#include "platform/ui/QtUserService.h"
#include "support/ui/GnomeButtonOrder.h"
#include "support/ui/RowClicks.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kv;

namespace {

class QueryKeysTest : public kv::test::QueryFixture
{
protected:
    template<class T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    void showActive(QWidget &w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

} // namespace

// Esc is the key of 导出, the result window's cancel button: it exports the rows and leaves the window
// open; with no export to offer it does nothing. The close box still closes without exporting.
TEST_F(QueryKeysTest, EscInTheResultWindowPressesExport)
{
    for (const bool canExport : {true, false}) {
        SCOPED_TRACE(canExport);
        int exports = 0;
        if (canExport)
            ws->services().provide<DataExport>([&](const QString &connect, int, Recordset *rows, const QString &) {
                EXPECT_EQ(connect, QStringLiteral("Excel 8.0;"));
                EXPECT_TRUE(rows);
                ++exports;
            });
        auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT 名称, 类别 FROM 货品信息表;"), {}, true, false);
        ASSERT_TRUE(w);
        ASSERT_NO_FATAL_FAILURE(showActive(*w));
        w->grid()->setFocus();
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        EXPECT_EQ(exports, canExport ? 1 : 0);
        EXPECT_TRUE(w->isVisible());
        w->close();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(exports, canExport ? 1 : 0);
        ws->services().provide<DataExport>(nullptr);
    }
}

// Listing values gives the value box the focus; a value typed through the input method enables the
// join buttons, and adding the condition gives the field box the focus for the next one.
TEST_F(QueryKeysTest, TheFocusFollowsTheBuildingOfACondition)
{
    frmQuery w(*ws);
    ASSERT_NO_FATAL_FAILURE(showActive(w));
    auto *list = child<QListWidget>(w, "lstTables");
    const auto items = list->findItems(QStringLiteral("货品信息表"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    auto *field = child<QComboBox>(w, "cboField");
    kv::test::pickInList(field, QStringLiteral("货品信息表.类别"));
    QTest::mouseClick(child<QPushButton>(w, "cmdGetValues"), Qt::LeftButton);
    auto *value = child<QComboBox>(w, "cboValue");
    EXPECT_TRUE(QApplication::focusWidget() == value || QApplication::focusWidget() == value->lineEdit());

    kv::test::retypeLine(value->lineEdit(), QString());
    auto *cmdAnd = child<QPushButton>(w, "cmdAnd");
    EXPECT_FALSE(cmdAnd->isEnabled());
    for (const QChar c : QStringLiteral("电器")) {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(value->lineEdit(), &commit);
    }
    EXPECT_TRUE(cmdAnd->isEnabled());
    QTest::mouseClick(cmdAnd, Qt::LeftButton);
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtCriteria")->toPlainText(), QStringLiteral("货品信息表.类别 = '电器'"));
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// Enter on the question that replaces a saved query ("同名表已经存在,删除吗?") and on the one that
// deletes it presses 是, their default button, whatever order the desktop puts the buttons in.
TEST_F(QueryKeysTest, EnterAnswersTheSavedQueryQuestionsWithYes)
{
    const QString style = QApplication::style()->name();
    QApplication::setStyle(new kv::test::GnomeButtonOrder);
    QtUserService program;
    ScriptedUserService quiet;
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("电器"), QStringLiteral("SELECT 名称 FROM 货品信息表;"), quiet));
    struct Case { const char *question; std::function<bool()> command; };
    const Case cases[] = {
        {"同名表已经存在,删除吗?(电器)",
         [&] { return SaveUserQuery(db(), QStringLiteral("电器"), QStringLiteral("SELECT 名称, 单位 FROM 货品信息表;"), program); }},
        {"确实要删除自定义查询'电器'吗?", [&] { return DeleteUserQuery(db(), QStringLiteral("电器"), program); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question);
        QString asked;
        kv::test::whenModal<QMessageBox>([&](QMessageBox &box) {
            asked = box.text();
            QTest::keyClick(&box, Qt::Key_Return);
        });
        EXPECT_TRUE(c.command());
        EXPECT_EQ(asked, QString::fromUtf8(c.question));
    }
    EXPECT_FALSE(db().viewExists(QStringLiteral("电器")));
    QApplication::setStyle(style);
}

// The query window, the filter and the totals have fixed borders: the user cannot stretch them, and
// each keeps the size its controls give it.
TEST_F(QueryKeysTest, TheQueryDialogsHaveFixedBorders)
{
    frmQuery query(*ws);
    frmFilter result(*ws);
    result.ShowInfo(QStringLiteral("SELECT 名称 FROM 货品信息表;"), QStringLiteral("综合查询数据表"), 0);
    frmTotalMan totals(*ws);
    for (QWidget *w : std::initializer_list<QWidget *>{&query, &result, &totals}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
        EXPECT_EQ(w->size(), w->maximumSize());
        w->close();
    }
}

// Tab walks the query window from the field box to 关闭 in the order of its controls, leaving out
// only what is disabled; the condition box passes the focus on instead of writing a tab into the
// condition, and Shift+Tab comes back to it.
TEST_F(QueryKeysTest, TabWalksTheQueryWindowAndLeavesTheConditionAsTyped)
{
    frmQuery w(*ws);
    ASSERT_NO_FATAL_FAILURE(showActive(w));
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    QTest::mouseClick(criteria->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), criteria);
    QTest::keyClicks(criteria, QStringLiteral("1=1"));
    QTest::keyClick(criteria, Qt::Key_Tab);
    EXPECT_EQ(criteria->toPlainText(), QStringLiteral("1=1"));
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(w, "cmdSaveQDF"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), criteria);

    // One round of Tab from the field box, by the names of the controls reached.
    auto *field = child<QComboBox>(w, "cboField");
    field->setFocus();
    QStringList reached;
    for (QWidget *at = QApplication::focusWidget(); reached.size() < 60;) {
        // The value box's edit field stands for its box.
        QWidget *named = at->objectName().isEmpty() && at->parentWidget() ? at->parentWidget() : at;
        if (!reached.isEmpty() && named == field)
            break;
        reached << named->objectName();
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        ASSERT_TRUE(at);
    }
    const QStringList expected = QStringLiteral(
        "cboField cboOperator cboValue cmdGetValues lstTables lstShowFields cboGroupByField cboOrderByField optOrder_0 "
        "txtTopNValue chkTopPercent chkSQLMode txtCriteria cmdSaveQDF cmdRunQuery cmdShowSQL cmdClear cmdClose")
                                     .split(QLatin1Char(' '));
    EXPECT_EQ(reached, expected);
}

// "直接SQL模式" is remembered for the next query window, also after the program is started again
// (the setting is read afresh): switched on, the next window opens with the box ticked and the
// statement of its first source in the condition box; switched off, it opens in builder mode.
TEST_F(QueryKeysTest, TheDirectSqlChoiceOpensTheNextWindowInTheSameMode)
{
    struct Case { bool on; const char *stored; };
    const Case cases[] = {{true, "1"}, {false, "0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        {
            frmQuery w(*ws);
            ASSERT_NO_FATAL_FAILURE(showActive(w));
            auto *box = child<QCheckBox>(w, "chkSQLMode");
            if (box->isChecked() != c.on)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            ASSERT_EQ(box->isChecked(), c.on);
            QTest::mouseClick(child<QPushButton>(w, "cmdClose"), Qt::LeftButton);
        }
        EXPECT_EQ(RegistrySettings().setting(QStringLiteral("DirectSQL")), QString::fromUtf8(c.stored));
        frmQuery next(*ws);
        ASSERT_NO_FATAL_FAILURE(showActive(next));
        EXPECT_EQ(child<QCheckBox>(next, "chkSQLMode")->isChecked(), c.on);
        // The statement is built from the first source, which the window selects when it opens.
        const QString first = child<QListWidget>(next, "lstTables")->item(0)->text();
        const QString statement = c.on ? QStringLiteral("SELECT %1.* FROM %1;").arg(first) : QString();
        EXPECT_EQ(child<QPlainTextEdit>(next, "txtCriteria")->toPlainText(), statement);
        EXPECT_TRUE(child<QComboBox>(next, "cboValue")->currentText().isEmpty());
    }
}

// In the filter window a value typed and Enter give the condition as 确定 does, from the value box
// as from the field list; Esc closes it as 关闭 does, keeping the last condition built. Enter on a
// button the user has moved to presses that button, not 确定: on 关闭 it builds no condition, on
// 列举可能值 it lists the values and the window stays open.
TEST_F(QueryKeysTest, EnterInTheFilterWindowConfirmsAndEscCloses)
{
    frmFilter w(*ws);
    w.ShowInfo(QStringLiteral("SELECT 名称, 类别 FROM 货品信息表;"), QStringLiteral("综合查询数据表"), 0);
    struct Case { const char *focus; const char *typed; Qt::Key key; bool staysOpen; const char *expression; };
    const Case cases[] = {
        {"cboValue", "电视", Qt::Key_Return, false, "[名称] = '电视'"},
        {"cboField", "冰箱", Qt::Key_Return, false, "[名称] = '冰箱'"},
        {"cboValue", "锤子", Qt::Key_Escape, false, "[名称] = '冰箱'"},
        {"cmdClose", "锤子", Qt::Key_Return, false, "[名称] = '冰箱'"},
        {"cmdGetValues", "锤子", Qt::Key_Return, true, "[名称] = '冰箱'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " " + c.typed);
        if (!w.isVisible()) {
            ASSERT_NO_FATAL_FAILURE(showActive(w));
        }
        auto *value = child<QComboBox>(w, "cboValue");
        kv::test::retypeLine(value->lineEdit(), QString::fromUtf8(c.typed));
        QWidget *at = QLatin1String(c.focus) == QLatin1String("cboValue") ? static_cast<QWidget *>(value->lineEdit())
                                                                           : child<QWidget>(w, c.focus);
        at->setFocus();
        QTest::keyClick(at, c.key);
        EXPECT_EQ(w.isVisible(), c.staysOpen);
        EXPECT_EQ(w.sFiltExpress, QString::fromUtf8(c.expression));
        if (c.staysOpen) {
            EXPECT_EQ(value->count(), 4) << "the four names listed";
        }
    }
}

// Tab leaves the result grid for the buttons above it, and Shift+Tab comes back: arrow keys move
// between the cells, so Tab is the keyboard user's way to 刷新, 排序 and the rest.
TEST_F(QueryKeysTest, TabLeavesTheResultGridForTheButtons)
{
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT 货品编码, 名称, 类别 FROM 货品信息表;"), {}, true, false);
    ASSERT_TRUE(w);
    ASSERT_NO_FATAL_FAILURE(showActive(*w));
    DataGrid *grid = w->grid();
    kv::test::clickRow(grid, 0, 0);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    ASSERT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().column(), 1) << "the arrows move between the cells";
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(*w, "cmdRefresh"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex().column(), 1) << "the grid keeps its current cell";
    w->close();
}
