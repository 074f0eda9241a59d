// What the user presses in the query windows: Esc in the result window, Enter on the questions about
// saved queries, where the focus goes while a condition is built, and borders that do not stretch.
#include "QueryFixture.h"

#include "platform/ui/DataGrid.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "query/frmTotalMan.h"
#include "platform/ui/QtUserService.h"
#include "support/ui/GnomeButtonOrder.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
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
    field->setCurrentIndex(field->findText(QStringLiteral("货品信息表.类别")));
    emit field->activated(field->currentIndex());
    QTest::mouseClick(child<QPushButton>(w, "cmdGetValues"), Qt::LeftButton);
    auto *value = child<QComboBox>(w, "cboValue");
    EXPECT_TRUE(QApplication::focusWidget() == value || QApplication::focusWidget() == value->lineEdit());

    value->clearEditText();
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
