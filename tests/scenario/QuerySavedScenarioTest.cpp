// The stock after buying at two prices, selling across both layers and moving part of what is left,
// read through 综合数据查询: a typed statement over the stock list, its 统计, its 过滤 with the
// locations listed, then saved, the set closed and opened again, and the saved query run once more.
// Every figure is worked out by hand from the documents.
#include "ScenarioFixture.h"

#include "core/WorkingSettings.h"
#include "platform/Format.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "support/ui/WhenModal.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace kv::test {
namespace {

class QuerySavedScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override { sellFromTheSet(db); }
    static void clickItem(QListWidget *list, const QString &text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    struct Seen
    {
        bool opened = false;
        QStringList rows, locations, filtered;
        QString quantities;
    };
    // Runs what the query window holds and reads the result: its rows, the statistics of 数量, the
    // locations 过滤 lists, and the rows 货位 = 二号库 leaves.
    Seen run(frmQuery &query)
    {
        Seen seen;
        whenModal<frmDataGrid>([&](frmDataGrid &w) {
            seen.opened = true;
            seen.rows = resultRows(w);
            seen.quantities = resultStatistics(w, QStringLiteral("数量"));
            whenModal<frmFilter>([&seen](frmFilter &f) {
                auto *fields = f.findChild<QComboBox *>(QStringLiteral("cboField"));
                clickComboEntry(fields, QStringLiteral("货位"));
                QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
                auto *values = f.findChild<QComboBox *>(QStringLiteral("cboValue"));
                for (int i = 0; i < values->count(); ++i)
                    seen.locations << values->itemText(i);
                // 二号库 picked from the list.
                clickComboEntry(values, QStringLiteral("二号库"));
                QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
                if (f.isVisible())
                    f.reject();
            });
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
            seen.filtered = resultRows(w);
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        QTest::mouseClick(query.findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
        return seen;
    }
};

TEST_F(QuerySavedScenario, TheStockListReadsTheSameBeforeAndAfterTheSetIsOpenedAgain)
{
    // 螺栓 in at 2.50 (10) and at 3.10 (6), 螺母 in at 2.00 (5); 12 螺栓 and 2 螺母 sold; 3 of the 4
    // 螺栓 left moved to 二号库. Stock: 螺栓 1 in 一号库 and 3 in 二号库, 螺母 3 in 一号库.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("2.5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("6"), QStringLiteral("3.1")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("12"), QStringLiteral("4.99")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("3.5")));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    ASSERT_EQ(stockRows(), (QStringList{"A01|一号库|1", "A01|二号库|3", "B01|一号库|3"}));

    const QString statement = QStringLiteral("SELECT 名称, 货位, 数量 FROM 库存数量表 ORDER BY 名称 DESC, 货位");
    const auto q = [this](double n) { return FormatValue(n, workspace->settings.QuantityFormat); };
    // Text in the program's order, by pinyin: 二 (er) before 一 (yi).
    const QStringList expectedRows{QStringLiteral("螺栓|二号库|") + q(3), QStringLiteral("螺栓|一号库|") + q(1),
                                   QStringLiteral("螺母|一号库|") + q(3)};
    // 1 + 3 + 3 = 7 over three lines, 2.3333 on average.
    const QString expectedStatistics =
        QStringLiteral("记录数: \t3\n非重复记录数: \t2\n最小值: \t1.0000\n平均值: \t2.3333\n最大值: \t3.0000\n合计值: \t7.0000");
    const QStringList expectedLocations{QStringLiteral("二号库"), QStringLiteral("一号库")};
    const QStringList expectedFiltered{QStringLiteral("螺栓|二号库|") + q(3)};

    {
        QPointer<frmQuery> query = openQueryWindow();
        ASSERT_TRUE(query);
        auto *mode = query->findChild<QCheckBox *>(QStringLiteral("chkSQLMode"));
        if (!mode->isChecked())
            QTest::mouseClick(mode, Qt::LeftButton);
        query->findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"))->setPlainText(statement);
        const Seen seen = run(*query);
        ASSERT_TRUE(seen.opened) << ui.lastMessage().toStdString();
        EXPECT_EQ(seen.rows, expectedRows);
        EXPECT_TRUE(seen.quantities.endsWith(expectedStatistics)) << seen.quantities.toStdString();
        EXPECT_EQ(seen.locations, expectedLocations);
        EXPECT_EQ(seen.filtered, expectedFiltered);

        ui.answerInput(QStringLiteral("库存清单"));
        QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdSaveQDF")), Qt::LeftButton);
        ASSERT_TRUE(db().viewExists(QStringLiteral("库存清单"))) << ui.lastMessage().toStdString();
        QTest::mouseClick(mode, Qt::LeftButton);   // back to the builder for the next window
        query->close();
    }

    ASSERT_NO_FATAL_FAILURE(openSet(folder.filePath(QStringLiteral("storage.dat"))));
    ASSERT_EQ(stockRows(), (QStringList{"A01|一号库|1", "A01|二号库|3", "B01|一号库|3"}));
    QPointer<frmQuery> query = openQueryWindow();
    ASSERT_TRUE(query);
    ASSERT_NO_FATAL_FAILURE(
        clickItem(query->findChild<QListWidget *>(QStringLiteral("lstTables")), QStringLiteral("库存清单")));
    const Seen seen = run(*query);
    ASSERT_TRUE(seen.opened) << ui.lastMessage().toStdString();
    EXPECT_EQ(seen.rows, expectedRows);
    EXPECT_TRUE(seen.quantities.endsWith(expectedStatistics)) << seen.quantities.toStdString();
    EXPECT_EQ(seen.locations, expectedLocations);
    EXPECT_EQ(seen.filtered, expectedFiltered);
    query->close();
}

} // namespace
} // namespace kv::test
