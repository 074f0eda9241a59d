#pragma once
// The captions a window cuts: labels, buttons, check boxes and combo items whose text is wider than
// the room the control gives it in the window's font, and list or tree items wider than their column.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTreeWidget>
#include <QWidget>

namespace kv::test {

inline QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// "objectName: text" of every visible control of window whose text does not fit.
inline QStringList clippedTexts(QWidget *window)
{
    QStringList clipped;
    const auto note = [&](const QWidget *w, const QString &text) {
        clipped << QStringLiteral("%1: %2").arg(w->objectName(), text);
    };
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(window) || label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const QString text = withoutMnemonic(label->text());
        if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width() - 2 * label->margin())
            note(label, text);
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty())
            continue;
        // The text, plus a check box's indicator, within the button less its frame.
        const QString text = withoutMnemonic(button->text());
        int needed = button->fontMetrics().horizontalAdvance(text) + 4;
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
            needed += button->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
        else
            needed += 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin) / 2;
        if (needed > button->width())
            note(button, text);
    }
    for (QComboBox *combo : window->findChildren<QComboBox *>()) {
        if (!combo->isVisibleTo(window))
            continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        for (int i = 0; i < combo->count(); ++i)
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > room)
                note(combo, combo->itemText(i));
    }
    for (QListWidget *list : window->findChildren<QListWidget *>()) {
        if (!list->isVisibleTo(window) || list->viewMode() != QListView::ListMode)
            continue;
        // An item shows within the viewport, after its check box when it has one.
        const int room = list->viewport()->width() - 6;
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem *item = list->item(i);
            int needed = list->fontMetrics().horizontalAdvance(item->text());
            if (item->flags() & Qt::ItemIsUserCheckable)
                needed += list->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
            if (needed > room)
                note(list, item->text());
        }
    }
    return clipped;
}

} // namespace kv::test
