// The filter window driven from the keyboard alone: a field list opened with F4 or Alt+Down, the entry
// reached with the arrows and taken with Enter, which must not press 确定 while the list is open; the
// values listed for the old field are gone once another field is taken.
#include "QueryFixture.h"
#include "QueryListPicks.h"
#include "QueryRetyping.h"

#include "query/frmFilter.h"
#include "query/frmQuery.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace kv::test {
namespace {

class QueryListKeys : public QueryFixture
{
protected:
    template<class T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
};

} // namespace

TEST_F(QueryListKeys, AFieldTakenFromTheKeyboardListIsTheOneTheFilterUses)
{
    struct Case
    {
        const char *name;
        Qt::Key open;
        Qt::KeyboardModifiers openModifiers;
        int downs;          // arrow presses from 名称
        const char *field;  // the field then taken
        const char *typed;
        const char *expression;
    };
    const Case cases[] = {
        {"F4, one down", Qt::Key_F4, Qt::NoModifier, 1, "入库单价", "10", "[入库单价] = 10"},
        {"Alt+Down, one down", Qt::Key_Down, Qt::AltModifier, 1, "入库单价", "10", "[入库单价] = 10"},
        {"F4, none", Qt::Key_F4, Qt::NoModifier, 0, "名称", "M6", "[名称] = 'M6'"},
        {"F4, two down", Qt::Key_F4, Qt::NoModifier, 2, "访问时间", "2003-12-01", "[访问时间] = #12-01-2003 00:00:00#"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frmFilter w(*ws);
        w.ShowInfo(QStringLiteral("SELECT 货品编码, 名称, 入库单价, 访问时间 FROM 货品信息表;"), QStringLiteral("综合查询数据表"), 0);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto *fields = child<QComboBox>(w, "cboField");
        auto *values = child<QComboBox>(w, "cboValue");

        // the names listed first, by mouse
        ASSERT_NO_FATAL_FAILURE(pickInList(fields, QStringLiteral("名称")));
        QTest::mouseClick(child<QPushButton>(w, "cmdGetValues"), Qt::LeftButton);
        ASSERT_GT(values->count(), 0);

        // then the field list worked from the keyboard: Shift+Tab from the value box reaches it
        QWidget *focus = QApplication::focusWidget();
        for (int step = 0; step < 6 && focus != fields; ++step) {
            QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
            focus = QApplication::focusWidget();
        }
        ASSERT_EQ(focus, fields) << "Shift+Tab reaches the field list";
        QTest::keyClick(fields, c.open, c.openModifiers);
        QAbstractItemView *view = fields->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 2000)) << "the key opened no list";
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(view->isVisible()) << "Enter closes the list";
        ASSERT_TRUE(w.isVisible()) << "Enter in the open list takes the entry; it does not press 确定";
        EXPECT_EQ(fields->currentText(), QString::fromUtf8(c.field));
        if (c.downs > 0) {
            EXPECT_EQ(values->count(), 0) << "the values of 名称 are not offered for " << c.field;
        }

        // the value typed and Enter pressed in the value box: the condition is on the field taken
        ASSERT_NO_FATAL_FAILURE(retypeLine(values->lineEdit(), QString::fromUtf8(c.typed)));
        QTest::keyClick(values->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.sFiltExpress, QString::fromUtf8(c.expression));
    }
}

} // namespace kv::test

namespace kv::test {

// Enter pressed on a value typed in the value box leaves the values the box lists as they were: the
// list holds the values the rows hold, and a typed value that no row holds is never offered in it
// as one of them.
TEST_F(QueryListKeys, ATypedValueConfirmedWithEnterIsNotAddedToTheListedValues)
{
    // the query window: 类别 listed, a category no goods have typed, Enter pressed in the box
    {
        frmQuery w(*ws);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto *list = child<QListWidget>(w, "lstTables");
        const auto items = list->findItems(QStringLiteral("货品信息表"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        ASSERT_NO_FATAL_FAILURE(pickInList(child<QComboBox>(w, "cboField"), QStringLiteral("货品信息表.类别")));
        QTest::mouseClick(child<QPushButton>(w, "cmdGetValues"), Qt::LeftButton);
        auto *values = child<QComboBox>(w, "cboValue");
        QStringList listed;
        for (int i = 0; i < values->count(); ++i)
            listed << values->itemText(i);
        ASSERT_FALSE(listed.isEmpty());
        ASSERT_FALSE(listed.contains(QStringLiteral("家具")));
        ASSERT_NO_FATAL_FAILURE(retypeLine(values->lineEdit(), QStringLiteral("家具")));
        QTest::keyClick(values->lineEdit(), Qt::Key_Return);
        QStringList after;
        for (int i = 0; i < values->count(); ++i)
            after << values->itemText(i);
        EXPECT_EQ(after, listed) << "query window: " << after.join(QLatin1Char(',')).toStdString();
    }
    // the filter window: 名称 listed, a name no goods have typed, Enter confirms; opened again, the
    // window lists the names it listed before
    {
        frmFilter w(*ws);
        w.ShowInfo(QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表;"), QStringLiteral("综合查询数据表"), 0);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_NO_FATAL_FAILURE(pickInList(child<QComboBox>(w, "cboField"), QStringLiteral("名称")));
        QTest::mouseClick(child<QPushButton>(w, "cmdGetValues"), Qt::LeftButton);
        auto *values = child<QComboBox>(w, "cboValue");
        QStringList listed;
        for (int i = 0; i < values->count(); ++i)
            listed << values->itemText(i);
        ASSERT_FALSE(listed.isEmpty());
        ASSERT_NO_FATAL_FAILURE(retypeLine(values->lineEdit(), QStringLiteral("家具")));
        QTest::keyClick(values->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.sFiltExpress, QStringLiteral("[名称] = '家具'"));
        w.show();
        QStringList after;
        for (int i = 0; i < values->count(); ++i)
            after << values->itemText(i);
        EXPECT_EQ(after, listed) << "filter window: " << after.join(QLatin1Char(',')).toStdString();
        QTest::mouseClick(child<QPushButton>(w, "cmdClose"), Qt::LeftButton);
    }
}

} // namespace kv::test
