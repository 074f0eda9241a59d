// A field holding a hundred thousand different values (goods a list of another tool brought in):
// listing its values in the query window and in the filter gives each value once, in order, and the
// condition built from one of them finds its row.
#include "QueryFixture.h"

#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "platform/ui/DataGrid.h"
#include "QueryListPicks.h"
#include "support/ui/WhenModal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv::test {

TEST_F(QueryFixture, QueryManyValuesAreListedOnceEachAndFindTheirRow)
{
    // The codes are padded to six digits so that their text order is also their number order: 2
    // gives B000002 and 10 gives B000010, where unpadded B10 would sort before B2. Code and name
    // come from the same i, so a row's name can be told from its code.
    db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                             "INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) SELECT printf('B%06d', i), '批量', printf('货品%06d', i), '个' FROM n"));
    provideFilterServices(*ws);
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    useStatementMode(w, false);
    auto *list = w.findChild<QListWidget *>(QStringLiteral("lstTables"));
    const auto entry = list->findItems(QStringLiteral("货品信息表"), Qt::MatchExactly);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(entry.first()).center());
    auto *field = w.findChild<QComboBox *>(QStringLiteral("cboField"));
    ASSERT_EQ(field->currentText(), QStringLiteral("货品信息表.货品编码"));
    // Messages kept from earlier steps are dropped, so the check after the click speaks for the
    // listing of the values alone.
    ui.clear();
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    auto *value = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
    // The 100000 new codes and the four goods already in the table. Those four sort before every B
    // code, so they take indexes 0 to 3, B000001 stands at 4 and B100000 at 100003.
    ASSERT_EQ(value->count(), 100004);
    EXPECT_EQ(value->itemText(0), QStringLiteral("A1"));
    EXPECT_EQ(value->itemText(4), QStringLiteral("B000001"));
    EXPECT_EQ(value->itemText(100003), QStringLiteral("B100000"));
    pickInList(value, QStringLiteral("B054321"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdAnd")), Qt::LeftButton);
    // The first condition goes into an empty box, so it stands there without a leading And.
    EXPECT_EQ(w.findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"))->toPlainText(),
              QStringLiteral("货品信息表.货品编码 = 'B054321'"));
    // The result narrowed again in its filter, whose list holds the one row's values.
    QStringList shown, listed;
    // Both handlers are set before the click that opens their window, the filter's inside the
    // result's. Nothing in them runs until 运行 is clicked below.
    whenModal<frmDataGrid>([&](frmDataGrid &g) {
        whenModal<frmFilter>([&](frmFilter &f) {
            auto *filterField = f.findChild<QComboBox *>(QStringLiteral("cboField"));
            pickInList(filterField, QStringLiteral("名称"));
            QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
            auto *values = f.findChild<QComboBox *>(QStringLiteral("cboValue"));
            for (int i = 0; i < values->count(); ++i)
                listed << values->itemText(i);
            QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        QTest::mouseClick(g.findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
        // The rows are read once the filter has closed, so they are those left after its 确定.
        for (int r = 0; r < g.grid()->model()->rowCount(); ++r)
            shown << g.grid()->model()->index(r, 0).data().toString();
        QTest::mouseClick(g.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
    // Exactly one name: the filter draws its values from the result's single row, not from the
    // whole table.
    EXPECT_EQ(listed, QStringList{QStringLiteral("货品054321")});
    EXPECT_EQ(shown, QStringList{QStringLiteral("B054321")}) << ui.lastMessage().toStdString();
}

} // namespace kv::test
