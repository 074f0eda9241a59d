// An entry command pressed again while the entry window of the first press is still loading its
// lists: the loading lets the waiting clicks run, as a quick double click on a toolbar button or a
// second button clicked right after the first leaves them.
#include "ScenarioFixture.h"

#include <QToolBar>

namespace kv::test {
namespace {

struct SecondPress
{
    const char *name;
    const char *second;   // the toolbar button whose click is already waiting
};

class EntryWhileOpening : public ScenarioFixture, public testing::WithParamInterface<SecondPress>
{
protected:
    QWidget *toolbarButton(const char *key)
    {
        QAction *a = program->menus()->toolButton(QString::fromLatin1(key));
        return a ? program->menus()->toolBar()->widgetForAction(a) : nullptr;
    }
    // A click on the button that waits in the queue until the program next lets its messages run.
    static void leaveClickWaiting(QWidget *button)
    {
        const QPointF at = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    }
};

// 入库登记 is clicked on the toolbar with a second click (the same button, or 出库登记, 处理登记 or
// 查询库存 beside it) already waiting. One window opens, the stock-in window, and the line typed
// into it is posted as a delivery: nothing is issued, no other window comes up before or after it.
TEST_P(EntryWhileOpening, OneWindowOpensAndItsLineIsPostedAsItsOwnKind)
{
    QWidget *in = toolbarButton("In");
    QWidget *second = toolbarButton(GetParam().second);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(in->isEnabled());
    ASSERT_TRUE(second->isEnabled());

    QStringList opened;
    entryAction = [&opened](frmInOut &w) {
        opened << w.windowTitle();
        if (!w.windowTitle().startsWith(QStringLiteral("入库")))
            return;   // cancelled by the fixture
        typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("5"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
    };
    leaveClickWaiting(second);
    QTest::mouseClick(in, Qt::LeftButton);
    QCoreApplication::processEvents();
    entryAction = {};

    EXPECT_EQ(opened.size(), 1) << opened.join(QStringLiteral(", ")).toStdString();
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_TRUE(opened.first().startsWith(QStringLiteral("入库"))) << opened.first().toStdString();
    EXPECT_EQ(workspace->posting.EntryMode, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 入库记录表")), QStringList{"3|5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringList{"0"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("3"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // The commands work as before afterwards: the next click opens its window at once.
    opened.clear();
    entryAction = [&opened](frmInOut &w) { opened << w.windowTitle(); };
    QTest::mouseClick(second, Qt::LeftButton);
    QCoreApplication::processEvents();
    entryAction = {};
    EXPECT_EQ(opened.size(), 1) << opened.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Clicks, EntryWhileOpening,
                         testing::Values(SecondPress{"TheSameButton", "In"}, SecondPress{"StockOut", "Out"},
                                         SecondPress{"Processing", "Dump"}, SecondPress{"StockQuery", "Find"}),
                         [](const testing::TestParamInfo<SecondPress> &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
