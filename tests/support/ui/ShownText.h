#pragma once
// What a label, a tooltip or a caption puts on the screen of the text it was given.
#include <QLabel>
#include <QTextDocumentFragment>

namespace kv::test {

// What a menu entry, button or tab shows of its caption: "&" marks the access key, "&&" is one "&".
inline QString shownCaption(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

// A label: a text it takes for markup read as formatting; with a buddy, "&" marks an access key.
inline QString shownText(const QLabel &label)
{
    const QString text = label.text();
    const bool rich = label.textFormat() == Qt::RichText
                      || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich)
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return label.buddy() ? shownCaption(text) : text;
}

// What a tooltip puts on the screen: a text the tooltip takes for markup read as formatting.
inline QString shownTip(const QString &tip)
{
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

} // namespace kv::test
