#pragma once
// What the parties window and the kit windows work with: the open account set, the user service, the
// working settings (out-document word, kit locations, capitals and Enter navigation), the logged-in
// user's rights, the per-user settings store, the last search of the grids, and the windows of other
// parts of the program they open. A window left out (an empty function) keeps its command disabled.
#include "core/RecordLookups.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace kv {

class Database;
class Recordset;
struct PrintColumn;
class RegistrySettings;
class UserService;
struct WorkingSettings;

struct PartnerKitContext
{
    Database &db;
    UserService &ui;
    const WorkingSettings &settings;
    // Whether the logged-in user holds the right (category 0..3, index); none: every right refused.
    std::function<bool(int category, int index)> hasRight{};
    // The per-user store of placements, widths and column layouts; none: the program's own.
    RegistrySettings *store = nullptr;
    // The last search of the grids, shared for the whole run; none: the window keeps its own.
    LastSearch *lastSearch = nullptr;
    // The reference-information window: goods, customer (an ID unless bByName), the commands to
    // disable, information index and tab.
    std::function<void(const QVariant &goods, const QVariant &customer, const QString &disableButtons, bool byName,
                       int infoIndex, int tabIndex)>
        showRefers{};
    // The tabular report printer on the program's current printer, with its own messages (columns,
    // title, records, subtitle, closing text, group field, automatic widths, panels out, landscape).
    std::function<bool(QVector<PrintColumn> &columns, const QString &title, Recordset &rs, const QString &subtitle,
                       const QString &closingText, const QString &groupField, bool autoWidths, short &panels,
                       bool &landscape)>
        printReport{};
    // The export of a recordset to a file of another program (connect type, version, rows, title).
    std::function<void(const QString &connect, int verCode, Recordset *rec, const QString &title)> exportData{};
    // The program's clock; none: the system's.
    std::function<QDateTime()> now{};

    QDateTime clock() const { return now ? now() : QDateTime::currentDateTime(); }
};

} // namespace kv
