// Saved queries another tool left in the account set, named and written with what the query window
// itself would never make: quotes, brackets, semicolons, SQL words, control characters. Each is
// listed under its name, offers its own columns, lists their values and runs, and reads nothing but
// its own rows; the account set is left as it was.
#include "QueryFixture.h"

#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "support/ui/WhenModal.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv::test {
namespace {

class QueryCraftedNames : public QueryFixture
{
protected:
    static void choose(frmQuery &w, const QString &name)
    {
        auto *list = w.findChild<QListWidget *>(QStringLiteral("lstTables"));
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // The raw form another tool writes: a name in double quotes, anything in it.
    void makeView(const QString &name, const QString &select)
    {
        db().exec(QStringLiteral("CREATE VIEW \"%1\" AS %2").arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")), select));
    }
    int goodsCount() { return db().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(); }
};

} // namespace

TEST_F(QueryCraftedNames, AQueryNamedWithAnythingListsItsColumnsValuesAndRows)
{
    const char *cases[] = {
        "库存\"表", "x'y", "q;DROP TABLE 货品信息表", "Select", "q--c", "q/*c", "名称 (旧)", "tab\there", "一)二",
        "%_*?#", "..\\..\\x", "../报表", "/tmp/x.dat",
    };
    for (const char *c : cases)
        makeView(QString::fromUtf8(c), QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 WHERE 货品编码 < 'A3'"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const char *c : cases) {
        const QString name = QString::fromUtf8(c);
        SCOPED_TRACE(c);
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(choose(w, name));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        auto *field = w.findChild<QComboBox *>(QStringLiteral("cboField"));
        EXPECT_EQ(field->count(), 2) << items(field).join(QLatin1Char('|')).toStdString();   // 货品编码, 名称
        QStringList shown;
        whenModal<frmDataGrid>([&shown](frmDataGrid &g) {
            DataGrid *grid = g.grid();
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                shown << grid->model()->index(r, 0).data().toString() + QLatin1Char('|') + grid->model()->index(r, 1).data().toString();
            QTest::mouseClick(g.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
        EXPECT_EQ(shown, (QStringList{QStringLiteral("A1|电视"), QStringLiteral("A2|锤子")})) << ui.lastMessage().toStdString();
        // Listing the values of its field.
        ui.clear();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(items(w.findChild<QComboBox *>(QStringLiteral("cboValue"))),
                  (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
        EXPECT_EQ(goodsCount(), 4);
        // A condition on its text field is written as a text, however the source is named.
        auto *value = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
        value->setFocus();
        QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(value, QStringLiteral("A1"));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdAnd")), Qt::LeftButton);
        EXPECT_EQ(w.findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"))->toPlainText(),
                  field->itemText(0) + QStringLiteral(" = 'A1'"));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClear")), Qt::LeftButton);
    }
}

// A name no statement of the old dialect can write ([ ] and line breaks have no escape there): the
// query is listed, choosing it says it cannot be read and offers nothing, and it can be deleted.
TEST_F(QueryCraftedNames, AQueryNoStatementCanNameIsRefusedAndCanBeDeleted)
{
    const char *cases[] = {"a]b", "[开头", "一\n二"};
    for (const char *c : cases)
        makeView(QString::fromUtf8(c), QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表"));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const char *c : cases) {
        const QString name = QString::fromUtf8(c);
        SCOPED_TRACE(c);
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(choose(w, name));
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("' 中有方括号或换行,不能读取。"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(w.findChild<QComboBox *>(QStringLiteral("cboField"))->count(), 0);
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 确实要删除自定义查询'…'吗?
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("CmdQueryDel")), Qt::LeftButton);
        EXPECT_FALSE(db().viewExists(name)) << ui.lastMessage().toStdString();
        EXPECT_TRUE(w.findChild<QListWidget *>(QStringLiteral("lstTables"))->findItems(name, Qt::MatchExactly).isEmpty());
        EXPECT_EQ(goodsCount(), 4);
    }
}

// The parts of a field text the window wrote: a full stop inside brackets is part of the name.
TEST(QueryCraftedNamesSplit, AFullStopInBracketsPartsNothing)
{
    struct Case
    {
        const char *text, *source, *field;
    };
    const Case cases[] = {
        {"货品信息表.名称", "货品信息表", "名称"},
        {"a.b.c", "b", "c"},
        {"abc", "", "abc"},
        {"[..\\..\\x].名称", "[..\\..\\x]", "名称"},
        {"[../报表].[a.b]", "[../报表]", "[a.b]"},
        {"q.[a.b]", "q", "[a.b]"},
        {"db.[q.1].名称", "[q.1]", "名称"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(frmQuery::SplitFieldName(QString::fromUtf8(c.text), 0), QString::fromUtf8(c.source));
        EXPECT_EQ(frmQuery::SplitFieldName(QString::fromUtf8(c.text), 1), QString::fromUtf8(c.field));
    }
}

} // namespace kv::test
