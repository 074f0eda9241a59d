#pragma once
// Text an input method commits is typed text as well: the windows that rewrite typed keys (capitals
// under AutoCapital, the ideographic full stop as a decimal point) rewrite a commit the same way.
#include <QString>

class QInputMethodEvent;
class QObject;

namespace kv {

// The letters a to z as capitals, every other character as it is: AutoCapital's rule for typed text.
QString UpperAsciiLetters(const QString &text);

// When commit differs from what im commits, sends field the same input method event committing
// commit instead and returns true (the caller drops im); false when there is nothing to change.
bool RetypeCommit(QObject *field, const QInputMethodEvent &im, const QString &commit);

} // namespace kv
