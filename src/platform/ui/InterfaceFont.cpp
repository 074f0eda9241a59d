/*
 * Copies the application font and replaces only its family and size, so its other attributes carry
 * over.
 */
#include "platform/ui/InterfaceFont.h"

#include <QApplication>
#include <QFontDatabase>

namespace kv {

QFont InterfaceFont()
{
    QFont font = QApplication::font();
    const QStringList installed = QFontDatabase::families();
    for (const char *family : {"WenQuanYi Zen Hei", "Noto Sans CJK SC"}) {
        const QString name = QString::fromLatin1(family);
        if (installed.contains(name)) {
            font.setFamilies({name});
            break;
        }
    }
    // Set outside the loop, so the default family gets this size too.
    font.setPointSizeF(9);
    return font;
}

} // namespace kv
