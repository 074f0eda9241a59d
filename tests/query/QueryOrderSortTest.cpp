// The order of a result's rows sorted by a column the statement works out: its texts in the order
// the account set gives texts everywhere else.
#include "QueryPrintFixture.h"

#include "core/frmClassify.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "platform/ui/DataGrid.h"
#include "support/PdfText.h"
#include "support/ui/DialogsDriver.h"

#include <QHeaderView>
#include <QListWidget>
#include <algorithm>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace kv::test {

// A column the statement works out from texts sorts as the texts themselves sort: Chinese by pinyin,
// letters without regard to case, by a header click as by the sort box. Sorted as bytes, 钳子 would
// come before 锤子 and every capital before every small letter.
TEST_F(QueryPrintFixture, AWorkedOutTextColumnSortsAsTheTextItHolds)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('A5', '水果', 'apple', '个'), "
                             "('A6', '水果', 'Banana', '个'), ('A7', '水果', 'cherry', '个')"));
    // as the account set orders texts: Chinese by pinyin first, then Latin letters without regard to case
    const QStringList ascending{QStringLiteral("冰箱"), QStringLiteral("锤子"), QStringLiteral("电视"), QStringLiteral("钳子"),
                                QStringLiteral("apple"), QStringLiteral("Banana"), QStringLiteral("cherry")};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    const QString sql = QStringLiteral("SELECT 货品编码, 名称, 名称 & '' AS 全称, 类别 & 名称 AS 类名 FROM 货品信息表;");
    auto w = PrepareQueryWindow(*ws, sql, {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    const auto shown = [&](const QString &field) {
        QStringList values;
        for (int c = 0; c < w->grid()->columnCount(); ++c)
            if (w->grid()->columnField(c) == field)
                for (int r = 0; r < w->grid()->model()->rowCount(); ++r)
                    values << w->grid()->model()->index(r, c).data().toString();
        return values;
    };
    QHeaderView *header = w->grid()->horizontalHeader();
    const auto clickHeader = [&](const QString &field) {
        for (int c = 0; c < w->grid()->columnCount(); ++c)
            if (w->grid()->columnField(c) == field) {
                const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            }
    };
    // the stored column and the worked-out copy of it, each clicked: the same order
    clickHeader(QStringLiteral("名称"));
    EXPECT_EQ(shown(QStringLiteral("名称")), ascending);
    clickHeader(QStringLiteral("全称"));
    EXPECT_EQ(shown(QStringLiteral("全称")), ascending);
    clickHeader(QStringLiteral("全称"));
    EXPECT_EQ(shown(QStringLiteral("全称")), descending);
    // typed in the sort box, with a second column
    ui.answerInput(QStringLiteral("类名 DESC"));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdSort")), Qt::LeftButton);
    EXPECT_EQ(shown(QStringLiteral("类名")),
              (QStringList{QStringLiteral("五金钳子"), QStringLiteral("五金锤子"), QStringLiteral("水果cherry"),
                           QStringLiteral("水果Banana"), QStringLiteral("水果apple"), QStringLiteral("电器电视"),
                           QStringLiteral("电器冰箱")}));

    // a statement typed with its own order by a worked-out text
    auto typed = PrepareQueryWindow(*ws, QStringLiteral("SELECT 名称 & '' AS 全称 FROM 货品信息表 ORDER BY 名称 & '';"), {}, true,
                                    false);
    ASSERT_TRUE(typed);
    QStringList rows;
    for (int r = 0; r < typed->grid()->model()->rowCount(); ++r)
        rows << typed->grid()->model()->index(r, 0).data().toString();
    EXPECT_EQ(rows, ascending);
}

} // namespace kv::test
