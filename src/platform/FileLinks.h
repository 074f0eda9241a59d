#pragma once
// The file a path that may be a symbolic link stands for.
#include <QString>

namespace kv {

// The file that a path names through its links: a file written, replaced or locked where a link
// (one in the home folder to a set or a folder on a shared drive) leads, so the link still leads to
// it and every program that reaches the file by another name sees the same one. A link that leads
// nowhere yet leads to where its file is to be; a path that is no link is itself.
QString fileBehindLinks(const QString &path);

} // namespace kv
