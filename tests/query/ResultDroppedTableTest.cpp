// A result window over a saved query whose table another tool or workstation dropped while the window
// was open: 刷新, 排序 and 过滤 each say which table is missing, named as the user knows it, never
// with the engine's schema in front of it, and the rows shown stay.
#include "QueryFixture.h"

#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "platform/ui/DataGrid.h"
#include "support/ui/WhenModal.h"

#include <QComboBox>
#include <QPushButton>

namespace kv::test {

TEST_F(QueryFixture, ResultOverADroppedTableNamesItAsTheUserKnowsIt)
{
    provideFilterServices(*ws);
    db().exec(QStringLiteral("CREATE TABLE 临时表 (甲列 TEXT)"));
    db().exec(QStringLiteral("INSERT INTO 临时表 VALUES ('x')"));
    ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("甲"), QStringLiteral("SELECT 甲列 FROM 临时表"), ui));
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT * FROM 甲;"), {}, false, false);
    ASSERT_TRUE(w);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_EQ(w->grid()->model()->rowCount(), 1);
    db().exec(QStringLiteral("DROP TABLE 临时表"));
    const QString missing = QStringLiteral("错误:3078 找不到输入表或查询 '临时表'。");
    const char *buttons[] = {"cmdRefresh", "cmdSort", "cmdFilter"};
    for (const char *b : buttons) {
        SCOPED_TRACE(b);
        ui.clear();
        ui.answerInput(QStringLiteral("甲列 DESC"));   // 输入排序的列:
        if (QLatin1String(b) == QLatin1String("cmdFilter"))
            // The filter finds no field to offer: it says why, and is closed.
            whenModal<frmFilter>([](frmFilter &f) {
                EXPECT_EQ(f.findChild<QComboBox *>(QStringLiteral("cboField"))->count(), 0);
                QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
            });
        QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(b)), Qt::LeftButton);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last().text, QLatin1String(b) == QLatin1String("cmdFilter")
                                               ? QStringLiteral("找不到输入表或查询 '临时表'。")
                                               : missing);
        EXPECT_EQ(w->grid()->model()->rowCount(), 1);
        for (const auto &m : ui.messages)
            EXPECT_FALSE(m.text.contains(QStringLiteral("main."))) << m.text.toStdString();
    }
}

} // namespace kv::test
