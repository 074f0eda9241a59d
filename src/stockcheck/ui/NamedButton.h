#pragma once
// A push button with the objectName the tests and the layout find it by; Enter never presses it.
#include <QPushButton>

namespace kv {

inline QPushButton *namedButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace kv
