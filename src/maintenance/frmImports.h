#pragma once
// The import window: a source file and table, a target table of the open account set, and for each
// target field the source fields that feed it, how they combine and its default; then the run, which
// the same button stops.
#include "maintenance/ImportEngine.h"
#include "maintenance/ImportSources.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace kv {

class Workspace;

class frmImports : public QDialog
{
    Q_OBJECT
public:
    explicit frmImports(Workspace &ws, QWidget *parent = nullptr);
    ~frmImports() override;

    // Lists the target tables (those with a descriptor) and selects the first.
    bool LoadTables();
    // Opens a source; an empty path asks for it. 1 when a source is open and listed.
    int OpenSurDB(QString path);
    // Runs the import (or, while one runs, asks it to stop). 1 when committed.
    int ImportTable(bool silent = false);

    // The merge of another account set (its source opened by OpenSurDB in merge mode).
    void AutoCombine();

    const ImportSource *source() const { return m_source.get(); }
    // While a run is under way only its stop button acts: Esc and the close box leave the window
    // (and, in a merge, the main window's lock-out) in place.
    void reject() override;
    QVector<ImportField> &importFields() { return m_map.fields; }
    // Whether a committed run of this window added or updated records: only then has the set
    // anything new to show.
    bool imported() const { return m_imported; }
    ImportOptions options;
    bool bAutoCombine = false;   // merge mode: the source is another account set

private:
    void loadTargetFields();
    void loadSourceFields();
    void showCurrentTarget();
    void sourceChecked();
    void moveSource(int step);
    void refuseMissingTable(bool silent);
    void setBusyState(bool idle, const QString &text);
    void setRunningState(bool running);
    void showImportOptions();
    ImportField *currentField();

    Workspace &m_ws;
    std::unique_ptr<ImportSource> m_source;
    ImportTableMap m_map;
    bool m_noEvents = false;
    bool m_running = false;
    bool m_stop = false;
    bool m_lastIdle = false;
    bool m_imported = false;

    QComboBox *cboTarget = nullptr, *cboSource = nullptr, *cboCombine = nullptr;
    QListWidget *lstTarget = nullptr, *lstSource = nullptr;
    QLineEdit *txtDefault = nullptr;
    QLabel *lblCount = nullptr, *lblState = nullptr;
    QPushButton *cmdCmd[6] = {};
    QProgressBar *pgbProgress = nullptr;
};

// The import window as the file menu opens it.
void ShowImportWindow(Workspace &ws);
// The merge window as the file menu opens it: another account set chosen and merged.
void ShowCombineWindow(Workspace &ws);

} // namespace kv
