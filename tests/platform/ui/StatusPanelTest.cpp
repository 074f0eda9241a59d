// The status bar panels: drawn as labels are drawn, and a new text lays the window out again only
// when it needs another size.
#include "platform/ui/StatusPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace kv::test {
namespace {

QImage rendered(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(PlatformStatusPanel, DrawsItsTextAsALabelDoes)
{
    const QString texts[] = {QStringLiteral("入库3次 总额:￥41.50元"), QStringLiteral("12:30"), QString(),
                             QStringLiteral("库存100,000项 估价:￥12,345,678.90元 and a text wider than the panel"),
                             QStringLiteral("两行\n文字"), QStringLiteral(" 前后有空格 ")};
    QWidget parent;
    auto *panel = new StatusPanel(&parent);
    auto *label = new QLabel(&parent);
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        panel->setText(text);
        label->setText(text);
        EXPECT_EQ(panel->text(), text);
        EXPECT_EQ(panel->sizeHint(), label->sizeHint());
        // A screen reader reads it as it reads the label.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name),
                  QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name));
        panel->resize(160, 20);
        label->resize(160, 20);
        EXPECT_EQ(rendered(panel), rendered(label));
        // Greyed as the label is.
        parent.setEnabled(false);
        EXPECT_EQ(rendered(panel), rendered(label));
        parent.setEnabled(true);
        // Another font lays the text out again.
        QFont bigger = parent.font();
        bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
        panel->setFont(bigger);
        label->setFont(bigger);
        EXPECT_EQ(panel->sizeHint(), label->sizeHint());
        panel->resize(160, 40);
        label->resize(160, 40);
        EXPECT_EQ(rendered(panel), rendered(label));
        panel->setFont(parent.font());
        label->setFont(parent.font());
    }
}

class PlatformStatusBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setCentralWidget(new QWidget);
        auto *bar = new QStatusBar;
        window.setStatusBar(bar);
        for (size_t p = 0; p < panels.size(); ++p) {
            panels[p] = new StatusPanel(bar);
            panels[p]->setMinimumWidth(1);
            if (p == 0)
                bar->addWidget(panels[p], 1);
            else
                bar->addPermanentWidget(panels[p]);
            panels[p]->setText(QStringLiteral("入库%1次 总额:￥1%1.50元").arg(p));
        }
        window.resize(800, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.installEventFilter(&layouts);
    }

    void settle()
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
    }

    // Counts the window's layout passes.
    struct LayoutRequests : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::LayoutRequest)
                ++count;
            return false;
        }
    } layouts;
    QMainWindow window;
    std::array<StatusPanel *, 3> panels{};
};

// In the status bar, panels look as labels of the same texts look there, and a panel repainted
// after a new text shows what a fresh rendering of the bar shows.
TEST_F(PlatformStatusBar, PanelsLookAsLabelsLookInTheBar)
{
    QMainWindow labelled;
    labelled.setCentralWidget(new QWidget);
    auto *bar = new QStatusBar;
    labelled.setStatusBar(bar);
    std::array<QLabel *, 3> labels{};
    for (size_t p = 0; p < labels.size(); ++p) {
        labels[p] = new QLabel(panels[p]->text(), bar);
        labels[p]->setMinimumWidth(1);
        if (p == 0)
            bar->addWidget(labels[p], 1);
        else
            bar->addPermanentWidget(labels[p]);
    }
    labelled.resize(window.size());
    labelled.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&labelled));
    settle();
    EXPECT_EQ(rendered(window.statusBar()), rendered(labelled.statusBar()));

    panels[1]->setText(QStringLiteral("入库1次 总额:￥12.50元"));
    labels[1]->setText(panels[1]->text());
    settle();
    const QRect barArea(window.statusBar()->mapTo(&window, QPoint()), window.statusBar()->size());
    const QImage onScreen =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32).copy(barArea);
    EXPECT_EQ(onScreen, rendered(window.statusBar()));
    EXPECT_EQ(rendered(window.statusBar()), rendered(labelled.statusBar()));
}

TEST_F(PlatformStatusBar, ANewTextOfTheSameSizeOnlyRepaintsItsPanel)
{
    settle();
    layouts.count = 0;
    const QImage before = rendered(panels[1]);
    // Digits keep their width: the totals after a posting.
    panels[1]->setText(QStringLiteral("入库1次 总额:￥12.50元"));
    settle();
    EXPECT_EQ(layouts.count, 0);
    EXPECT_NE(rendered(panels[1]), before);
    EXPECT_EQ(panels[1]->text(), QStringLiteral("入库1次 总额:￥12.50元"));
}

// An operation writes its activity into the status line and then works on without letting the
// event loop run: the text is on the screen before the work starts, not only once it has ended.
TEST_F(PlatformStatusBar, ANewTextIsOnTheScreenBeforeTheEventLoopRunsAgain)
{
    settle();
    const QRect barArea(window.statusBar()->mapTo(&window, QPoint()), window.statusBar()->size());
    const auto onScreen = [&] {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32).copy(barArea);
    };
    for (const QString &text : {QStringLiteral("正在处理数据,请稍候..."), QStringLiteral("待命.."),
                                QStringLiteral("正在保存数据,请稍候...")}) {
        SCOPED_TRACE(text.toStdString());
        const QImage before = onScreen();
        panels[0]->showAtOnce(text);
        // No event has been processed since the new text.
        const QImage shown = onScreen();
        EXPECT_TRUE(shown != before);
        EXPECT_TRUE(shown == rendered(window.statusBar()));
        settle();
    }
}

TEST_F(PlatformStatusBar, ALongerOrShorterTextResizesItsPanel)
{
    settle();
    const int width = panels[2]->width();
    panels[2]->setText(panels[2]->text() + QStringLiteral(" 另有10项"));
    settle();
    EXPECT_GT(panels[2]->width(), width);
    EXPECT_EQ(panels[2]->width(), panels[2]->sizeHint().width());
    panels[2]->setText(QStringLiteral("1"));
    settle();
    EXPECT_LT(panels[2]->width(), width);
}

TEST_F(PlatformStatusBar, TextsWiderThanTheWindowAreCutRatherThanHoldingItWider)
{
    for (StatusPanel *panel : panels)
        panel->setText(QString(80, QChar(u'额')));
    settle();
    EXPECT_LT(window.minimumSizeHint().width(), 300);
    window.resize(300, 300);
    settle();
    EXPECT_EQ(window.width(), 300);
}

} // namespace
} // namespace kv::test
