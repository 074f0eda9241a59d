#pragma once
// Paints the text of a plain grid cell (no icon, check box or wrapping, text that fits) from texts laid
// out once and kept: a grid repaints the same cells again and again (after each posting, while
// scrolling) and laying out Chinese text through font fallback costs far more than drawing it.
// Whatever it does not take on is left to the item delegate's own painting.
#include <QCache>
#include <QFont>
#include <QStaticText>

class QPainter;
class QStyleOptionViewItem;
class QWidget;

namespace kv {

class CellTextPainter
{
public:
    // Paints the cell as the style paints an item-view item (its panel, its text, the focus frame);
    // false, with nothing painted, for a cell it does not take on. `option` is initialised for the
    // cell (QStyledItemDelegate::initStyleOption).
    bool paint(QPainter *painter, const QStyleOptionViewItem &option, const QWidget *widget);

private:
    // The text laid out in the font, from the cache; nullptr for a text it does not take on.
    const QStaticText *laidOut(const QString &text, const QFont &font);

    QCache<QString, QStaticText> m_texts{1024};
    QFont m_font;   // the texts in the cache are laid out in this font
};

} // namespace kv
