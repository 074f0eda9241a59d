#pragma once
// The faces the old program names ("宋体", "黑体", …) are not installed on Linux: they print in the
// installed CJK face instead, so that Chinese text is never drawn with boxes.
#include <QFont>
#include <QString>

namespace kv {

// The installed family that prints the face: the face itself when it is installed, otherwise an
// installed CJK family (for the Chinese faces and for any face that is missing).
QString installedFace(const QString &face);
// A QFont of that family, size in points, bold or not.
QFont printerFont(const QString &face, double pointSize, bool bold);

} // namespace kv
