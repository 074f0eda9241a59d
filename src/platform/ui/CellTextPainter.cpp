/*
 * Paints simple one-line item cells directly, reusing text layouts between repaints. paint first
 * checks whether the cell is plain, its text can be laid out and the result fits; laidOut supplies
 * the layout from a cache that serves one font at a time. These checks come before the painter is
 * touched, so a false result means nothing was drawn and the caller can let the style paint the
 * whole cell.
 */
#include "platform/ui/CellTextPainter.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTransform>

#include <memory>

namespace kv {

namespace {

// A cell the style's own painting is needed for: an icon or check box, wrapped or multi-line text,
// editing, or a text that may be elided.
bool isPlainCell(const QStyleOptionViewItem &option)
{
    constexpr auto kOwnFeatures = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
                                  | QStyleOptionViewItem::WrapText;
    // True means the cell can be drawn here. A text of 256 UTF-16 units still passes, one of 257
    // does not.
    return !(option.features & kOwnFeatures) && !(option.state & QStyle::State_Editing)
           && option.direction == Qt::LeftToRight && option.text.size() <= 256;
}

bool isSingleLine(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

const QStaticText *CellTextPainter::laidOut(const QString &text, const QFont &font)
{
    // Layouts are prepared for one font and looked up by text alone, so a change of font has to
    // empty the cache, or old glyph sizes would be drawn.
    if (font != m_font) {
        m_texts.clear();
        m_font = font;
    }
    if (const QStaticText *kept = m_texts.object(text))
        return kept;
    if (!isSingleLine(text))
        return nullptr;
    auto laid = std::make_unique<QStaticText>(text);
    // Plain format shows a cell text such as <b> literally; automatic detection could take it for
    // rich text.
    laid->setTextFormat(Qt::PlainText);
    laid->prepare(QTransform(), font);
    const QStaticText *kept = laid.get();
    // The cache owns it from here (and lets it go at once when it cannot take it).
    return m_texts.insert(text, laid.release()) ? kept : nullptr;
}

bool CellTextPainter::paint(QPainter *painter, const QStyleOptionViewItem &option, const QWidget *widget)
{
    if (!isPlainCell(option))
        return false;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The margins the style keeps on either side of an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // With a margin of 3, a cell 100 wide leaves 94 for the text.
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText *text = option.text.isEmpty() ? nullptr : laidOut(option.text, option.font);
    if (!text && !option.text.isEmpty())
        return false;
    // An empty text gets an invalid size of -1 x -1, which passes the fit test below, so the cell
    // still receives its background and focus frame.
    const QSizeF size = text ? text->size() : QSizeF();
    // One unit of extra height is tolerated: a layout 17 high is still drawn in a row of 16, one
    // 18 high is not. Width has no such allowance.
    if (size.width() > textRect.width() || size.height() > textRect.height() + 1)
        return false;   // elided by the style

    painter->save();
    painter->setClipRect(option.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
    // Enabled cells use the Normal colours in an active window and Inactive ones elsewhere;
    // disabled cells use Disabled in both.
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    if (text) {
        painter->setPen(option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                            : QPalette::Text));
        painter->setFont(option.font);
        const QRect placed = QStyle::alignedRect(Qt::LeftToRight, QStyle::visualAlignment(Qt::LeftToRight, option.displayAlignment),
                                                 size.toSize(), textRect);
        painter->drawStaticText(placed.topLeft(), *text);
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the fields common to style options are copied from the cell; the rectangle is then
        // narrowed to the text area.
        focus.QStyleOption::operator=(option);
        focus.rect = textRect;
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.state |= QStyle::State_Item;
        focus.backgroundColor = option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::Highlight
                                                                                                  : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
    return true;
}

} // namespace kv
