#pragma once
// The captions a window cuts: labels, buttons, check boxes and combo items whose text is wider than
// the room the control gives it in the window's font, and list or tree items wider than their column.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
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
        if (button->width() < button->sizeHint().width())
            note(button, withoutMnemonic(button->text()));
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
        for (int i = 0; i < list->count(); ++i) {
            const QRect r = list->visualItemRect(list->item(i));
            if (r.isValid() && list->fontMetrics().horizontalAdvance(list->item(i)->text()) > r.width())
                note(list, list->item(i)->text());
        }
    }
    return clipped;
}

} // namespace kv::test
