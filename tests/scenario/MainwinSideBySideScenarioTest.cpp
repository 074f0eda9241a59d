// The main window's grids while the entry window works beside them: what the user stood on in one
// grid stays where it was when a document posted from the entry window has the views read again.
#include "ScenarioFixture.h"

#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "reports/frmAdvantage.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTabWidget>

namespace kv::test {
namespace {

class MainwinSideBySideScenario : public ScenarioFixture
{
protected:
    // A click on the cell of that row in the stock grid's second column, as the user picks a row.
    void clickStockRow(int row)
    {
        DataGrid *grid = window()->DBGrid(1);
        activate(window());
        grid->scrollTo(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        QCoreApplication::processEvents();
    }
    // A click on the header of the stock grid's column of that caption.
    void clickStockHeader(const QString &caption)
    {
        DataGrid *grid = window()->DBGrid(1);
        QHeaderView *header = grid->horizontalHeader();
        const int column = gridColumnCaptioned(grid, caption);
        ASSERT_GE(column, 0) << caption.toStdString();
        activate(window());
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
        QCoreApplication::processEvents();
    }
    // The goods code of the stock grid's current row ("" without one).
    QString standingOn() { return stock()->hasCurrentRow() ? stock()->value(QStringLiteral("货品编码")).toString() : QString(); }
};

// The stock grid stands on B01 while a line of another goods is posted (or refused) from the entry
// window; the posting makes the grid read its rows again (a new layer, an order by quantity that
// changes, a refusal that puts everything back), and the grid must still stand on B01, where the
// user left it, not on the first row.
TEST_F(MainwinSideBySideScenario, TheStockGridStaysOnTheRowTheUserPickedWhenAPostingReadsItAgain)
{
    struct Case
    {
        const char *name;
        QString stockView;   // the 查看 entry of the stock view's kind
        QString header;      // a header clicked to order the view ("" none)
        int kind;            // the document posted
        Line line;
        bool refused;
    };
    const Case cases[] = {
        {"a stock-in adds a layer", QStringLiteral("mnuCheck_1"), QString(), 0,
         Line{QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("5"), {}}, false},
        {"a stock-out reorders the quantities", QStringLiteral("mnuCheck_0"), QStringLiteral("数量"), 1,
         Line{QStringLiteral("A01"), QStringLiteral("9"), QString(), {}}, false},
        {"a refused stock-out", QStringLiteral("mnuCheck_0"), QString(), 1,
         Line{QStringLiteral("A01"), QStringLiteral("500"), QString(), {}}, true},
    };
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2"), {}}}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clickEntry(c.stockView));
        if (!c.header.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(clickStockHeader(c.header));
        }
        int b01 = -1;
        for (int row = 0; row < int(stock()->recordCount()); ++row)
            if (stock()->model()->value(row, QStringLiteral("货品编码")).toString() == QStringLiteral("B01"))
                b01 = row;
        ASSERT_GT(b01, 0) << "B01 is not below the first row";
        ASSERT_NO_FATAL_FAILURE(clickStockRow(b01));
        ASSERT_EQ(standingOn(), QStringLiteral("B01"));

        expectRefusal = c.refused;
        refusals.clear();
        ASSERT_NO_FATAL_FAILURE(post(c.kind, {c.line}));
        EXPECT_EQ(refusals.size(), c.refused ? 1 : 0) << refusals.join(u'|').toStdString();
        expectRefusal = false;

        EXPECT_EQ(standingOn(), QStringLiteral("B01"));
        EXPECT_EQ(window()->DBGrid(1)->currentRow(), stock()->currentRow()) << "the grid shows another row than it stands on";
    }
}

class MainwinOptionsBesideScenario : public MainwinSideBySideScenario
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerOptionsWindows(ws); }
    // The stored screen width of a column of the stock-in record view's normal column set.
    QString storedWidth(const QString &caption)
    {
        return rows(QStringLiteral("SELECT i.宽度 FROM 项目信息表 AS i INNER JOIN 系统信息表 AS s ON s.ID = i.ID "
                                   "WHERE s.Type = 'Item' AND s.Value = 'InItem' AND s.Demo = 'Normal' AND i.主题 = '%1'")
                        .arg(caption))
            .join(u'|');
    }
    static void clickListItem(QListWidget *list, const QString &text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }
};

// The width of the record view's 名称 column set in 系统选项 (显示标题, 高级) while the main window shows
// that view: the grid shows the new width when the options close, and the next change of the record
// kind, which stores the grid's widths, keeps it instead of writing the old width back over it.
TEST_F(MainwinOptionsBesideScenario, AColumnWidthSetInTheOptionsIsShownAndNotWrittenBackByTheOldGrid)
{
    DataGrid *grid = window()->DBGrid(0);
    ASSERT_EQ(program->view.GoodDir, 0);
    const int name = gridColumnCaptioned(grid, QStringLiteral("名称"));
    ASSERT_GE(name, 0);
    ASSERT_NE(grid->columnWidthTwips(name), 2400);

    bool advanced = false;
    whenModal<frmOptions>([&](frmOptions &o) {
        auto *tabs = o.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        auto *shown = o.findChild<QListWidget *>(QStringLiteral("lstSelected"));
        ASSERT_NO_FATAL_FAILURE(clickListItem(shown, QStringLiteral("名称")));
        whenModal<frmAdvantage>([&](frmAdvantage &a) {
            advanced = true;
            ASSERT_NO_FATAL_FAILURE(clickListItem(a.findChild<QListWidget *>(QStringLiteral("lstField")), QStringLiteral("名称")));
            auto *width = a.findChild<QLineEdit *>(QStringLiteral("txtWidth"));
            width->setFocus();
            width->selectAll();
            QTest::keyClicks(width, QStringLiteral("2400"));
            QTest::mouseClick(a.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdTitle_8")), Qt::LeftButton);
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdTitle_6")), Qt::LeftButton);
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
    ASSERT_TRUE(advanced);
    ASSERT_EQ(storedWidth(QStringLiteral("名称")), QStringLiteral("2400")) << ui.lastMessage().toStdString();

    EXPECT_EQ(grid->columnWidthTwips(gridColumnCaptioned(grid, QStringLiteral("名称"))), 2400)
        << "the record grid still shows the column as it was before the options";

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_EQ(storedWidth(QStringLiteral("名称")), QStringLiteral("2400")) << "the old width was written back";
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_EQ(grid->columnWidthTwips(gridColumnCaptioned(grid, QStringLiteral("名称"))), 2400);
}

} // namespace
} // namespace kv::test
