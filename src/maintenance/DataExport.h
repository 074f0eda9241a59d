#pragma once
// The export of data to files of other programs: the two main views or one recordset a window hands
// over, each as a table of the target the user chooses (a workbook, a database file, or a folder of
// .dbf, HTML or CSV files). It talks to the user itself and reports one closing message.
#include <QString>

#include <functional>
#include <memory>

namespace kv {

class Recordset;
class UserService;
struct ExportTarget;

struct ExportEnvironment
{
    UserService &ui;
    // The open account set: never a target.
    QString protectedPath;
    // The save dialog: title, target (filter, default extension). "" when cancelled.
    std::function<QString(const QString &title, const ExportTarget &target)> chooseFile;
    // Main view side 0 (records) or 1 (stock): its rows and report title; nullptr when it shows nothing.
    std::function<std::unique_ptr<Recordset>(int side, QString &title)> mainView;
    // Whether main view side i has an active filter.
    std::function<bool(int side)> viewFiltered;
};

enum class ExportOutcome { Cancelled, NotOpened, NothingExported, Done, Partly, Failed };

// Exports rec (nullptr: the two main views, each after a question) to a target of the connect type
// ("Excel 8.0;", "Dbase III;", "Microsoft Access;", …). title names rec's table ("" asks for it).
// verCode is the Access format of the old program; the database written is the same for both.
ExportOutcome RunDataExport(ExportEnvironment &env, const QString &connect, int verCode, Recordset *rec,
                         const QString &title);

} // namespace kv
