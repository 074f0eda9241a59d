#include "platform/FileLinks.h"

#include <QFileInfo>

namespace kv {

QString fileBehindLinks(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    // A chain of links ending where no file is yet: followed to its end, as opening it would be.
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info = QFileInfo(info.symLinkTarget());
    return !info.isSymLink() && QFileInfo(info.absolutePath()).isDir() ? info.absoluteFilePath() : path;
}

} // namespace kv
