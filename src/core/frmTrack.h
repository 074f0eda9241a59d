#pragma once
// The record picker: a searchable list of the rows of a table whose key matches what the user
// types, in one of five match modes; the row chosen hands back its key text and its ID.
#include <QDialog>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kv {

class Database;
class Recordset;
class RegistrySettings;
class UserService;
class TrackModel;

// The find command of the grids: searches the column `field` of rs (captioned `caption`) and moves
// rs to the row found; findAgain repeats the last search without asking.
using RecordFinder = std::function<void(const QString &title, Recordset &rs, const QString &field,
                                        const QString &caption, bool findAgain)>;

struct TrackServices
{
    Database &db;
    UserService &ui;
    RegistrySettings *settings = nullptr;   // default: the program's own store
    bool AutoCapital = false;               // typed letters become capitals
    RecordFinder findRecord;                // the 查找 button and F3 need one
};

class frmTrack : public QDialog
{
    Q_OBJECT
public:
    explicit frmTrack(const TrackServices &services, QWidget *parent = nullptr);
    ~frmTrack() override;

    // Configures the columns ("field[,caption];..."; empty: every field of sTable not matched by
    // sHids), the caption and the table, key and ID fields. 1, or 0 after an error message.
    int ShowInfo(const QString &sTable, const QString &sField, const QString &sColCaps, const QString &sIDName,
                 const QString &sTitle, const QString &sHids);
    // Runs the query for the search text, match mode and filter and shows its rows.
    void TrackData();
    // Stores the match mode and the column widths (the window's unloading).
    void Unload();
    // Gives 查找 and F3 the grids' own find command over the rows shown, for a caller that brings
    // no finder of its own.
    void useGridFinder();

    QString sTrack;        // the search text, trimmed
    qint32 lTIDVal = 0;    // ID of the row chosen
    QString sTValue;       // key of the row chosen
    QString sFilter;       // extra condition (old dialect) from the caller

    QString columnList() const { return m_columns.join(QLatin1Char(',')); }
    Recordset *recordset() const;   // the rows shown, or none

    QLabel *lblInfo[4] = {};
    QLineEdit *txtTrack = nullptr;
    QPushButton *cmdClear = nullptr;
    QCheckBox *chkTrack = nullptr;
    QTableView *dbgTrack = nullptr;
    TrackModel *dtaTrack = nullptr;
    QComboBox *cboMatchMode = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void txtTrackChange();
    void find(bool again);
    void reposition();
    void okClick();
    void readAsUser(const std::function<void()> &read);
    // The key of the row with that ID as the table holds it now, when it fits the filter.
    std::optional<QVariantList> rowNow(const QVariant &id, const QString &filter);

    TrackServices m_services;
    std::unique_ptr<RegistrySettings> m_ownSettings;
    RegistrySettings *m_settings = nullptr;
    QString m_trackTable, m_keyField, m_idField;
    QStringList m_columns;
    QString m_sql;              // the statement of the rows shown
    QVariantList m_params;
    bool m_unloaded = false;
};

// Opens the picker of kind nKind (0 goods, 1 customers, 2 employees, other: sTable keyed by sField)
// on the rows matching sTrack and sFilter. Returns the key of the row chosen and sets lID to its ID;
// "" and lID 0 when the user closed it; "" with lID unchanged after an error. Without a finder in
// the services, 查找 and F3 search the rows shown as every grid's find command does.
QString TrackLookup(const TrackServices &services, const QString &sTrack, qint32 &lID, int nKind,
                    const QString &sTable = {}, const QString &sField = {}, const QString &sFilter = {});

} // namespace kv
