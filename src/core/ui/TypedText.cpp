#include "core/ui/TypedText.h"

#include <QCoreApplication>
#include <QInputMethodEvent>

namespace kv {

QString UpperAsciiLetters(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return out;
}

bool RetypeCommit(QObject *field, const QInputMethodEvent &im, const QString &commit)
{
    if (!field || commit == im.commitString())
        return false;
    // The preedit and its attributes go along, so a composition still open stays as the field has it.
    QInputMethodEvent retyped(im.preeditString(), im.attributes());
    retyped.setCommitString(commit, im.replacementStart(), im.replacementLength());
    QCoreApplication::sendEvent(field, &retyped);
    return true;
}

} // namespace kv
