#pragma once
// The list of recently used account sets of the file menu: read from and written to the settings
// ("FileMRU_0", "FileMRU_1", ... in section "Settings"), at most "MruItems" entries (default 4),
// the most recent first.
#include <QString>
#include <QStringList>

namespace kv {

class RegistrySettings;

class RecentFiles
{
public:
    // The longest the list may be: "MruItems", read each time the list changes; default 4.
    static int maxItems(const RegistrySettings &settings);
    // Bit 2: reload from the settings; bit 1: put path on top (an empty path changes nothing);
    // bit 4: write the list to the settings. Carried out in the order 2, 1, 4. False when the list
    // was to be written and the settings file could not take it.
    bool apply(RegistrySettings &settings, const QString &path, int action);

    const QStringList &paths() const { return m_paths; }
    // The menu captions: "&1 " and the path shortened to 36 characters, ...
    QStringList captions() const;

private:
    QStringList m_paths;
};

} // namespace kv
