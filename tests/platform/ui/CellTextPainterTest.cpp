// The grid's own painting of plain cells: the text where the style puts it, a changed value never
// shown from an earlier layout, and everything else left to the style.
#include "platform/ui/CellTextPainter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 22;

QStyleOptionViewItem cellOption(const QString &text, Qt::Alignment alignment, const QFont &font = QApplication::font())
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, kWidth, kHeight);
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = alignment | Qt::AlignVCenter;
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.palette = QApplication::palette();
    option.direction = Qt::LeftToRight;
    return option;
}

QImage blankCell()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Painted by `cells`, or by the style when it is null; an empty image when `cells` declines.
QImage painted(CellTextPainter *cells, const QStyleOptionViewItem &option)
{
    QImage image = blankCell();
    QPainter painter(&image);
    if (!cells)
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, nullptr);
    else if (!cells->paint(&painter, option, nullptr))
        return {};
    return image;
}

// The box of the text's dark pixels.
QRect ink(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(PlatformCellText, TextStandsWhereTheStylePutsIt)
{
    const QString texts[] = {QStringLiteral("12,345.60"), QStringLiteral("华联商厦"), QStringLiteral("A区-型号1")};
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    CellTextPainter cells;
    for (const QString &text : texts) {
        for (const Qt::Alignment alignment : alignments) {
            SCOPED_TRACE(text.toStdString() + " alignment " + std::to_string(int(alignment)));
            const QRect byStyle = ink(painted(nullptr, cellOption(text, alignment)));
            const QImage image = painted(&cells, cellOption(text, alignment));
            ASSERT_FALSE(image.isNull());
            const QRect byGrid = ink(image);
            ASSERT_FALSE(byStyle.isEmpty());
            EXPECT_LE(qAbs(byGrid.left() - byStyle.left()), 2);
            EXPECT_LE(qAbs(byGrid.right() - byStyle.right()), 2);
            EXPECT_LE(qAbs(byGrid.top() - byStyle.top()), 2);
            EXPECT_LE(qAbs(byGrid.bottom() - byStyle.bottom()), 2);
        }
    }
}

TEST(PlatformCellText, AChangedValueIsNeverShownFromAnEarlierLayout)
{
    CellTextPainter cells;
    const QImage first = painted(&cells, cellOption(QStringLiteral("100"), Qt::AlignRight));
    const QImage changed = painted(&cells, cellOption(QStringLiteral("108"), Qt::AlignRight));
    const QImage again = painted(&cells, cellOption(QStringLiteral("100"), Qt::AlignRight));
    EXPECT_NE(first, changed);
    EXPECT_EQ(first, again);

    // Another font lays the text out again.
    QFont large = QApplication::font();
    large.setPointSize(large.pointSize() + 5);
    const QImage inLarge = painted(&cells, cellOption(QStringLiteral("100"), Qt::AlignRight, large));
    EXPECT_GT(ink(inLarge).height(), ink(first).height());
    EXPECT_EQ(painted(&cells, cellOption(QStringLiteral("100"), Qt::AlignRight)), first);

    // A selected cell shows its text in the highlighted text colour on the highlight.
    QStyleOptionViewItem selected = cellOption(QStringLiteral("100"), Qt::AlignRight);
    selected.state |= QStyle::State_Selected;
    selected.showDecorationSelected = true;
    EXPECT_EQ(painted(&cells, selected).pixel(2, 2), painted(nullptr, selected).pixel(2, 2));
}

TEST(PlatformCellText, CellsItDoesNotTakeOnAreLeftToTheStyle)
{
    CellTextPainter cells;
    // Wider than the cell: the style elides it.
    EXPECT_TRUE(painted(&cells, cellOption(QString(60, QLatin1Char('W')), Qt::AlignLeft)).isNull());
    EXPECT_TRUE(painted(&cells, cellOption(QStringLiteral("一行\n两行"), Qt::AlignLeft)).isNull());
    QStyleOptionViewItem withIcon = cellOption(QStringLiteral("100"), Qt::AlignLeft);
    withIcon.features |= QStyleOptionViewItem::HasDecoration;
    EXPECT_TRUE(painted(&cells, withIcon).isNull());
    QStyleOptionViewItem withCheck = cellOption(QStringLiteral("100"), Qt::AlignLeft);
    withCheck.features |= QStyleOptionViewItem::HasCheckIndicator;
    EXPECT_TRUE(painted(&cells, withCheck).isNull());
    // An empty cell is painted (its panel only).
    const QImage empty = painted(&cells, cellOption(QString(), Qt::AlignLeft));
    ASSERT_FALSE(empty.isNull());
    EXPECT_TRUE(ink(empty).isEmpty());
}

} // namespace
} // namespace kv::test
