// A saved query another tool made whose column is named with what a statement of the old dialect
// cannot write: a "]" in it, here a name built to read as a condition. Neither the query window nor
// the result window's filter or sort writes that name into a statement, where it would become part of
// it and show rows the condition does not choose; the query's other columns work as ever.
#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "platform/ui/DataGrid.h"
#include "QueryListPicks.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv::test {
namespace {

const QString kCrafted = QStringLiteral("货品编码] <> '' OR [货品编码");

class QueryCraftedColumns : public QueryFixture
{
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        // As another tool writes it: the name in double quotes, anything in it.
        db().exec(QStringLiteral("CREATE VIEW q AS SELECT 货品编码, 名称 AS \"%1\" FROM 货品信息表").arg(QString(kCrafted).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
    }
    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    static QStringList codes(frmDataGrid &g)
    {
        QStringList out;
        for (int r = 0; r < g.grid()->model()->rowCount(); ++r)
            out << g.grid()->model()->index(r, 0).data().toString();
        return out;
    }
};

} // namespace

// The filter offers the query's plain column alone; filtering it chooses its rows.
TEST_F(QueryCraftedColumns, TheFilterNeverWritesTheNameIntoTheCondition)
{
    provideFilterServices(*ws);
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT * FROM q;"), {}, false, false);
    ASSERT_TRUE(w);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QStringList offered;
    whenModal<frmFilter>([&](frmFilter &f) {
        auto *field = f.findChild<QComboBox *>(QStringLiteral("cboField"));
        offered = items(field);
        pickInList(field, QStringLiteral("货品编码"));
        auto *edit = f.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit();
        edit->clear();
        typeText(edit, QStringLiteral("A3"));
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    ui.clear();
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
    EXPECT_EQ(offered, QStringList{QStringLiteral("货品编码")});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(codes(*w), QStringList{QStringLiteral("A3")});
}

// A sort by the name, as typed into the sort box, is refused; the rows stay as they were.
TEST_F(QueryCraftedColumns, TheSortNeverWritesTheNameIntoTheOrder)
{
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT * FROM q;"), {}, false, false);
    ASSERT_TRUE(w);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QStringList before = codes(*w);
    ui.clear();
    ui.answerInput(QLatin1Char('[') + kCrafted + QStringLiteral("] DESC"));   // 输入排序的列:
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdSort")), Qt::LeftButton);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning) << ui.lastMessage().toStdString();
    EXPECT_EQ(codes(*w), before);
    EXPECT_FALSE(CurrentSQL().contains(QStringLiteral("ORDER BY")));
}

// The query window offers the plain column alone; a condition on it chooses its rows.
TEST_F(QueryCraftedColumns, TheQueryWindowNeverOffersTheName)
{
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    useStatementMode(w, false);
    auto *list = w.findChild<QListWidget *>(QStringLiteral("lstTables"));
    const auto entry = list->findItems(QStringLiteral("q"), Qt::MatchExactly);
    ASSERT_EQ(entry.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(entry.first()).center());
    auto *field = w.findChild<QComboBox *>(QStringLiteral("cboField"));
    EXPECT_EQ(items(field), QStringList{QStringLiteral("q.货品编码")});
    EXPECT_EQ(w.findChild<QListWidget *>(QStringLiteral("lstShowFields"))->count(), 1);
    EXPECT_EQ(items(w.findChild<QComboBox *>(QStringLiteral("cboOrderByField"))),
              (QStringList{QStringLiteral("（无）"), QStringLiteral("q.货品编码")}));
    auto *value = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
    value->setFocus();
    typeText(value->lineEdit(), QStringLiteral("A3"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdAnd")), Qt::LeftButton);
    EXPECT_EQ(w.findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"))->toPlainText(), QStringLiteral("q.货品编码 = 'A3'"));
    QStringList shown;
    whenModal<frmDataGrid>([&shown](frmDataGrid &g) {
        shown = codes(g);
        QTest::mouseClick(g.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{QStringLiteral("A3")}) << ui.lastMessage().toStdString();
}

// A query named so that, written in brackets, its name reads on as a statement: choosing it says
// why it cannot be read, reads nothing, and it can still be deleted.
TEST_F(QueryCraftedColumns, AQueryNamedToReadOnIsRefusedByName)
{
    const QString name = QStringLiteral("q] UNION SELECT 名称, 单位 FROM [货品信息表");
    db().exec(QStringLiteral("CREATE VIEW \"%1\" AS SELECT 货品编码, 名称 FROM 货品信息表").arg(name));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *list = w.findChild<QListWidget *>(QStringLiteral("lstTables"));
    const auto entry = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(entry.size(), 1);
    list->scrollToItem(entry.first());
    ui.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(entry.first()).center());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("发生错误:\r\n\r\n查询名称 '") + name
                                            + QStringLiteral("' 中有方括号或换行,不能读取。可删除该查询或在其他程序中改名。\r\n错误数:3075"));
    EXPECT_EQ(w.findChild<QComboBox *>(QStringLiteral("cboField"))->count(), 0);
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 确实要删除自定义查询'…'吗?
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("CmdQueryDel")), Qt::LeftButton);
    EXPECT_FALSE(db().viewExists(name)) << ui.lastMessage().toStdString();
}

} // namespace kv::test
