// A saved query that reads another one, after the other is deleted from the query window: choosing
// it says which query it misses by the name the user gave that query, it can still be deleted, and
// once a query of that name is saved again it reads the new one.
#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "support/ui/WhenModal.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace kv::test {
namespace {

class QueryDeletedSource : public QueryFixture
{
protected:
    // ASSERT_EQ leaves only this helper, not the test that called it, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. The click goes to the viewport because visualItemRect gives its
    // coordinates there.
    static void choose(frmQuery &w, const QString &name)
    {
        auto *list = w.findChild<QListWidget *>(QStringLiteral("lstTables"));
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    static QStringList fields(frmQuery &w)
    {
        QStringList out;
        auto *c = w.findChild<QComboBox *>(QStringLiteral("cboField"));
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};

} // namespace

TEST_F(QueryDeletedSource, AQueryThatReadsADeletedOneNamesItAndCanBeDeleted)
{
    // 甲 is saved first because 乙 selects from it. The star in 乙 lets its columns follow whatever 甲
    // offers later, which the second half of the test relies on.
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("甲"), QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表"), ui));
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("乙"), QStringLiteral("SELECT * FROM 甲 WHERE 货品编码 < 'A3'"), ui));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *remove = w.findChild<QPushButton *>(QStringLiteral("CmdQueryDel"));

    // The delete button takes no name and acts on the chosen entry, so 甲 is chosen before the
    // answer is queued and the button clicked.
    ASSERT_NO_FATAL_FAILURE(choose(w, QStringLiteral("甲")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 确实要删除自定义查询'甲'吗?
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_FALSE(db().viewExists(QStringLiteral("甲"))) << ui.lastMessage().toStdString();

    // Messages of the deletion are dropped here, so the single message counted next comes from
    // choosing 乙.
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(choose(w, QStringLiteral("乙")));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("发生错误:\r\n\r\n找不到输入表或查询 '甲'。\r\n错误数:3078"));
    EXPECT_TRUE(fields(w).isEmpty());
    EXPECT_TRUE(remove->isEnabled());

    // 甲 saved again from the window, with other columns: 乙 reads the new one.
    ASSERT_NO_FATAL_FAILURE(choose(w, QStringLiteral("货品信息表")));
    auto *shownFields = w.findChild<QListWidget *>(QStringLiteral("lstShowFields"));
    // Each click picks one field for the new 甲. It gets 货品编码 and 单位, where the old one had 货品编码
    // and 名称, so a stale column list would show.
    for (const char *field : {"货品信息表.货品编码", "货品信息表.单位"}) {
        const auto items = shownFields->findItems(QString::fromUtf8(field), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << field;
        QTest::mouseClick(shownFields->viewport(), Qt::LeftButton, {}, shownFields->visualItemRect(items.first()).center());
    }
    ui.answerInput(QStringLiteral("甲"));   // 输入查询定义名称:
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdSaveQDF")), Qt::LeftButton);
    ASSERT_TRUE(db().viewExists(QStringLiteral("甲"))) << ui.lastMessage().toStdString();
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(choose(w, QStringLiteral("乙")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // The second column is now 单位 and no longer 名称, though 乙 itself was never saved again.
    EXPECT_EQ(fields(w), (QStringList{QStringLiteral("乙.货品编码"), QStringLiteral("乙.单位")}));
    QStringList shown;
    // This is set up before cmdRunQuery is clicked, since the result window is modal. The callback
    // reads the first two columns of each row, then closes the window so that the click can
    // return.
    whenModal<frmDataGrid>([&shown](frmDataGrid &g) {
        DataGrid *grid = g.grid();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown << grid->model()->index(r, 0).data().toString() + QLatin1Char('|') + grid->model()->index(r, 1).data().toString();
        QTest::mouseClick(g.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
    // The condition of 乙 still applies on top of the new 甲: of the goods, A1 and A2 come before
    // 'A3', while 'A3' itself is left out.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A1|台"), QStringLiteral("A2|把")})) << ui.lastMessage().toStdString();

    // 乙 is still the chosen entry, so it needs no new choice before the delete button is clicked.
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 确实要删除自定义查询'乙'吗?
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_FALSE(db().viewExists(QStringLiteral("乙"))) << ui.lastMessage().toStdString();
}

} // namespace kv::test
