// A grid's scroll bar drawn from kept pictures looks exactly as the style draws a plain one, in every
// range, place, size and state, a picture kept for one range included.
#include "platform/ui/ScrollBarPictures.h"
#include "support/ui/ScrollBarThumb.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace kv::test {
namespace {

// Where the style puts the thumb of a vertical bar.
QPoint thumbCentre(QScrollBar &bar)
{
    return scrollBarThumb(bar).center();
}

QImage drawn(QScrollBar &bar)
{
    return bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(PlatformScrollBarPictures, BarsLookAsThePlainBarsOfTheStyle)
{
    if (QApplication::style()->name() != QLatin1String("fusion"))
        GTEST_SKIP() << "pictures are kept under the Fusion style only";
    struct Case
    {
        const char *name;
        Qt::Orientation orientation;
        QSize size;
        std::function<void(QScrollBar &)> apply;
    };
    const auto range = [](int maximum, int page, int value) {
        return [=](QScrollBar &bar) {
            bar.setRange(0, maximum);
            bar.setPageStep(page);
            bar.setValue(value);
        };
    };
    const Case cases[] = {
        {"short range, at the top", Qt::Vertical, {14, 300}, range(100, 10, 0)},
        {"short range, a quarter down", Qt::Vertical, {14, 300}, range(100, 10, 25)},
        {"short range, in the middle", Qt::Vertical, {14, 300}, range(100, 10, 50)},
        {"short range, at the end", Qt::Vertical, {14, 300}, range(100, 10, 100)},
        {"a million rows, at the end", Qt::Vertical, {14, 544}, range(1100000, 25, 1100000)},
        {"a million rows and one, at the end", Qt::Vertical, {14, 544}, range(1100001, 25, 1100001)},
        {"a million rows and one, one short of the end", Qt::Vertical, {14, 544}, range(1100001, 25, 1100000)},
        {"nothing to scroll", Qt::Vertical, {14, 300}, range(0, 10, 0)},
        {"across", Qt::Horizontal, {400, 14}, range(2000, 400, 700)},
        {"disabled", Qt::Horizontal, {400, 14}, [](QScrollBar &bar) {
             bar.setRange(0, 50);
             bar.setEnabled(false);
         }},
    };
    QScrollBar plain;
    QScrollBar pictured;
    DrawFromKeptPictures(&pictured);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (QScrollBar *bar : {&plain, &pictured}) {
            bar->setEnabled(true);
            bar->setOrientation(c.orientation);
            bar->resize(c.size);
            c.apply(*bar);
        }
        // Twice: the first drawing keeps the picture, the second is drawn from it.
        EXPECT_EQ(drawn(pictured), drawn(plain));
        EXPECT_EQ(drawn(pictured), drawn(plain));
    }
}

TEST(PlatformScrollBarPictures, APressedOrHoveredBarLooksAsThePlainOne)
{
    if (QApplication::style()->name() != QLatin1String("fusion"))
        GTEST_SKIP() << "pictures are kept under the Fusion style only";
    QWidget window;
    auto *plain = new QScrollBar(Qt::Vertical, &window);
    auto *pictured = new QScrollBar(Qt::Vertical, &window);
    DrawFromKeptPictures(pictured);
    for (QScrollBar *bar : {plain, pictured}) {
        bar->setRange(0, 100);
        bar->setPageStep(10);
        bar->setValue(0);
        bar->resize(14, 300);
    }
    pictured->move(20, 0);
    window.resize(200, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Pressed on the thumb, let go with the pointer still over it (hovered), then over the groove: each
    // bar in turn.
    const QPoint onThumb = thumbCentre(*plain);
    const auto pressAndRelease = [&onThumb, &window](QScrollBar *bar) {
        QList<QImage> looks;
        // Coming from outside both bars, so each is entered the same way.
        QTest::mouseMove(&window, QPoint(150, 150));
        QTest::mouseMove(bar, onThumb);
        QTest::mousePress(bar, Qt::LeftButton, {}, onThumb);
        EXPECT_TRUE(bar->isSliderDown());
        looks << drawn(*bar);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, onThumb);
        looks << drawn(*bar);
        // Then over the groove below the thumb.
        QTest::mouseMove(bar, onThumb + QPoint(0, 120));
        looks << drawn(*bar);
        return looks;
    };
    const QList<QImage> plainLooks = pressAndRelease(plain);
    EXPECT_EQ(pressAndRelease(pictured), plainLooks);
}

} // namespace
} // namespace kv::test
