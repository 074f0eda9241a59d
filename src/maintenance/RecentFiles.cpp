#include "maintenance/RecentFiles.h"

#include "core/FileHelpers.h"
#include "core/RegistrySettings.h"
#include "core/WindowState.h"

#include <QFileInfo>

namespace kv {

namespace {

QString entryKey(int index)
{
    return QStringLiteral("FileMRU_%1").arg(index);
}

// One entry names the set of another when both name the same file. Two files that both exist are
// told apart by the file system, so sets whose names differ in letter case only keep an entry each;
// a path without a file is compared without regard to case.
bool sameEntry(const QString &a, const QString &b)
{
    if (QFileInfo::exists(a) && QFileInfo::exists(b))
        return sameFile(a, b);
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

int RecentFiles::maxItems(const RegistrySettings &settings)
{
    bool ok = false;
    const int n = settings.setting(QStringLiteral("MruItems"), QStringLiteral("4")).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 4;
}

bool RecentFiles::apply(RegistrySettings &settings, const QString &path, int action)
{
    const int n = maxItems(settings);
    if (action & 2) {
        m_paths.clear();
        for (int i = 0; i < n; ++i) {
            const QString value = settings.setting(entryKey(i));
            if (value.isEmpty())
                break;
            m_paths.append(value);
        }
    }
    if ((action & 1) && !path.isEmpty()) {
        // The entry moves to the top; the entries before it move one place down.
        int k = -1;
        for (int i = 0; i < m_paths.size() && k < 0; ++i)
            if (sameEntry(m_paths.at(i), path))
                k = i;
        if (k >= 0)
            m_paths.removeAt(k);
        m_paths.prepend(path);
        while (m_paths.size() > n)
            m_paths.removeLast();
    }
    if (action & 4) {
        if (m_paths.isEmpty())
            settings.setSetting(entryKey(0), QString());
        for (int i = 0; i < m_paths.size(); ++i)
            settings.setSetting(entryKey(i), m_paths.at(i));
        return settings.sync();
    }
    return true;
}

QStringList RecentFiles::captions() const
{
    QStringList list;
    for (int i = 0; i < m_paths.size(); ++i) {
        int width = 36;
        // A menu takes "&" for the mark of its key: one in a folder or file name (R&D) is doubled
        // so that the entry shows the path as it is and answers only its number.
        QString shown = CompactPath(m_paths.at(i), width);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        list.append(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
    }
    return list;
}

} // namespace kv
