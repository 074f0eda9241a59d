/*
 * Opens a picker over one table: the user narrows the rows by a keyword, chooses one, and the
 * caller gets its key text and ID. TrackLookup runs the whole sequence: it resolves and checks the
 * table kind, then calls ShowInfo for columns and query parts, TrackData for the rows, and exec
 * for the choice. TrackModel copies the rows for the grid but also keeps the recordset, whose
 * positions match the grid rows, so find and okClick can move between the two by row number. The
 * keyword in force is sTrack rather than the text box, and m_sql with m_params holds the last
 * statement for the grid's own finder. Unload stores the match mode and column widths at the end.
 */
#include "core/frmTrack.h"

#include "core/RecordLookups.h"
#include "core/RegistrySettings.h"
#include "core/TrackQuery.h"
#include "core/ui/FormState.h"
#include "core/ui/RecordFinding.h"
#include "core/ui/TypedText.h"
#include "platform/OneAtATime.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/UserSqlContext.h"
#include "platform/Values.h"
#include "core/ui/FormZoom.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

// The rows of the picker's result set, as the grid shows them.
class TrackModel : public QAbstractTableModel
{
public:
    // One grid column: the field is looked up by name in the recordset and the caption goes into
    // the header. With boolean set, the cell shows 是 or 否 instead of the raw value.
    struct Column
    {
        QString field;
        QString caption;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        bool boolean = false;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Set the columns before loading rows: setRecordset copies one cell per column, and data()
    // relies on each row having a cell for each column.
    void setColumns(const QList<Column> &columns)
    {
        beginResetModel();
        m_columns = columns;
        endResetModel();
    }
    // Takes over the recordset and copies all its rows into memory, so painting the grid does not
    // move the recordset's cursor. Passing null empties the grid. The previous recordset is
    // destroyed here, so a pointer obtained earlier from recordset() must not be used afterwards.
    void setRecordset(std::unique_ptr<Recordset> rs)
    {
        beginResetModel();
        m_rs = std::move(rs);
        m_rows.clear();
        if (m_rs && !m_rs->isEmpty()) {
            m_rs->moveFirst();
            while (!m_rs->eof()) {
                QVector<QVariant> row;
                row.reserve(m_columns.size());
                for (const Column &c : m_columns)
                    row.append(m_rs->value(c.field));
                m_rows.append(row);
                m_rs->moveNext();
            }
            // Leaves the cursor on the first row, as the copying loop has run it past the end.
            m_rs->moveFirst();
        }
        endResetModel();
    }
    Recordset *recordset() const { return m_rs.get(); }
    const QList<Column> &columns() const { return m_columns; }

    // A table has no child rows, so a valid parent has to report none; columnCount follows the
    // same rule.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
            return {};
        const Column &c = m_columns[index.column()];
        const QVariant &v = m_rows[index.row()][index.column()];
        if (role == Qt::DisplayRole) {
            // A null boolean stays blank, which keeps "not set" apart from 否.
            if (c.boolean)
                return v.isNull() ? QVariant() : QVariant(toBool(v) ? QStringLiteral("是") : QStringLiteral("否"));
            return v;
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(c.align);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Vertical headers fall through to the base class, which numbers the rows from 1.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
            return m_columns[section].caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QList<Column> m_columns;
    std::unique_ptr<Recordset> m_rs;
    QVector<QVector<QVariant>> m_rows;
};

namespace {
// A DbError carries its own message text, which is preferred; other exceptions offer only what().
QString dbErrorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromStdString(e.what());
}

// A table, key or ID column the account set does not have (a script names them) fails the picker
// before it opens: opened over it, the picker would warn twice, the second time in the database's
// own words, list nothing and hand back an ID of 0.
void requireTrackColumns(Database &db, const TrackKind &kind)
{
    const QList<FieldDef> fields = db.fields(kind.table.trimmed());
    for (const QString &column : {kind.keyField.trimmed(), kind.idName}) {
        // Names are compared without regard to case, so a script may spell a column differently
        // from the table.
        const bool held = std::any_of(fields.begin(), fields.end(), [&](const FieldDef &f) {
            return f.name.compare(column, Qt::CaseInsensitive) == 0;
        });
        // The error names the missing column. TrackLookup catches it and shows it as the only
        // message, before a dialog exists.
        if (!held)
            throw detail::makeError(DbErr::TooFewParameters, column);
    }
}
} // namespace

frmTrack::frmTrack(const TrackServices &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    // m_settings points either to the caller's settings or to an instance owned by this dialog, so
    // the rest of the code need not know which. The owned one lives as long as the dialog, which
    // the destructor's call to Unload depends on.
    if (m_services.settings) {
        m_settings = m_services.settings;
    } else {
        m_ownSettings = std::make_unique<RegistrySettings>();
        m_settings = m_ownSettings.get();
    }
    setObjectName(QStringLiteral("frmTrack"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("辅助货品选择"));

    const QString labels[4] = {QStringLiteral("关键字&K:"), QStringLiteral("记录:"), QStringLiteral("0/0"),
                               QStringLiteral("匹配方式&M:")};
    for (int i = 0; i < 4; ++i) {
        lblInfo[i] = new QLabel(labels[i], this);
        lblInfo[i]->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
    }
    txtTrack = new QLineEdit(this);
    txtTrack->setObjectName(QStringLiteral("txtTrack"));
    txtTrack->installEventFilter(this);
    lblInfo[0]->setBuddy(txtTrack);
    cmdClear = new QPushButton(QStringLiteral("全部(&A)"), this);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    chkTrack = new QCheckBox(QStringLiteral("自动跟踪"), this);
    chkTrack->setObjectName(QStringLiteral("chkTrack"));
    dbgTrack = new QTableView(this);
    dbgTrack->setObjectName(QStringLiteral("dbgTrack"));
    dtaTrack = new TrackModel(this);
    dtaTrack->setObjectName(QStringLiteral("dtaTrack"));
    dbgTrack->setModel(dtaTrack);
    dbgTrack->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgTrack->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgTrack->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control; the arrow keys move between its cells.
    dbgTrack->setTabKeyNavigation(false);
    dbgTrack->verticalHeader()->setDefaultSectionSize(20);
    dbgTrack->setMinimumSize(480, 240);
    cboMatchMode = new QComboBox(this);
    cboMatchMode->setObjectName(QStringLiteral("cboMatchMode"));
    lblInfo[3]->setBuddy(cboMatchMode);
    cmdRefresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdSearch = new QPushButton(QStringLiteral("查找(&S)"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    // Searching needs a finder from the services. Without one the button stays off until
    // useGridFinder supplies it.
    cmdSearch->setEnabled(bool(m_services.findRecord));
    OKButton = new QPushButton(QStringLiteral("插入(&I)"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("关闭(&C)"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // These buttons do not become the default when focused, so Enter keeps meaning OKButton.
    for (QPushButton *b : {cmdClear, cmdRefresh, cmdSearch, CancelButton})
        b->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(lblInfo[0]);
    top->addWidget(txtTrack, 1);
    top->addWidget(cmdClear);
    top->addWidget(chkTrack);
    top->addWidget(lblInfo[1]);
    top->addWidget(lblInfo[2]);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblInfo[3]);
    bottom->addWidget(cboMatchMode);
    bottom->addWidget(cmdRefresh);
    bottom->addWidget(cmdSearch);
    bottom->addStretch();
    bottom->addWidget(OKButton);
    bottom->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(dbgTrack, 1);
    layout->addLayout(bottom);
    setTabOrder(txtTrack, cmdClear);
    setTabOrder(cmdClear, chkTrack);
    setTabOrder(chkTrack, dbgTrack);
    setTabOrder(dbgTrack, cboMatchMode);
    setTabOrder(cboMatchMode, cmdRefresh);
    setTabOrder(cmdRefresh, cmdSearch);
    setTabOrder(cmdSearch, OKButton);
    setTabOrder(OKButton, CancelButton);

    // Loading: the match modes (none selected yet) and the remembered 自动跟踪.
    cboMatchMode->addItems(trackMatchModes());
    // An index of -1 marks "not chosen yet": TrackData then takes the remembered mode, and Unload
    // stores nothing while it is still -1.
    cboMatchMode->setCurrentIndex(-1);
    chkTrack->setChecked(m_settings->setting(QStringLiteral("AutoTrack"), QStringLiteral("1")).trimmed()
                         != QLatin1String("0"));

    // The connections follow the initial values above, so restoring the check box and the list
    // neither starts a query nor writes the setting back.
    connect(txtTrack, &QLineEdit::textChanged, this, &frmTrack::txtTrackChange);
    connect(cboMatchMode, &QComboBox::currentIndexChanged, this, [this] {
        if (isVisible())
            TrackData();
    });
    // Switching tracking on queries at once, because sTrack may have changed while it was off and
    // the grid would still show the older keyword's rows.
    connect(chkTrack, &QCheckBox::toggled, this, [this](bool on) {
        m_settings->setSetting(QStringLiteral("AutoTrack"), on ? QStringLiteral("1") : QStringLiteral("0"));
        if (on && isVisible())
            TrackData();
    });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        txtTrack->clear();
        // Needed although clearing the box reports a change: txtTrackChange runs no query when
        // automatic tracking is off or when the keyword was empty already.
        TrackData();
    });
    connect(cmdRefresh, &QPushButton::clicked, this, &frmTrack::TrackData);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { find(false); });
    connect(OKButton, &QPushButton::clicked, this, &frmTrack::okClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgTrack, &QTableView::doubleClicked, this, &frmTrack::okClick);
    connect(dtaTrack, &QAbstractItemModel::modelReset, this, &frmTrack::reposition);
    // The view creates its selection model in setModel, so this connection is only possible after
    // that call. Together with the reset signal it keeps the position label current for both new
    // rows and a moved cell.
    connect(dbgTrack->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmTrack::reposition);
}

// Unload runs here only if nobody has called it, for instance when an exception left TrackLookup
// early.
frmTrack::~frmTrack()
{
    if (!m_unloaded)
        Unload();
}

Recordset *frmTrack::recordset() const { return dtaTrack->recordset(); }

// Prepares the grid and the parts of the query but reads no rows; TrackData does that later from
// the members set here. Returns 1, or 0 after showing the error.
int frmTrack::ShowInfo(const QString &sTable, const QString &sField, const QString &sColCaps,
                       const QString &sIDName, const QString &sTitle, const QString &sHids)
{
    try {
        QList<FieldDef> tableFields = m_services.db.fields(sTable);
        QString colCaps = sColCaps;
        // Without a column list, the table's fields that visibleTrackFields returns for sHids are
        // used, joined into the same format so that one parser serves both cases.
        if (colCaps.isEmpty())
            colCaps = visibleTrackFields(tableFields, sHids).join(QLatin1Char(';'));
        QList<TrackModel::Column> columns;
        QStringList names;
        for (const QString &entry : colCaps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            TrackModel::Column c;
            // Entries are separated by semicolons, and the first comma splits field from caption.
            // "Code,编号;Name" gives a column Code headed 编号 and a column Name headed by its own
            // name.
            const int comma = entry.indexOf(QLatin1Char(','));
            c.field = comma < 0 ? entry : entry.left(comma);
            c.caption = comma < 0 ? c.field : entry.mid(comma + 1);
            // Type and alignment come from the table definition. A field not found there keeps the
            // left-aligned text default.
            for (const FieldDef &f : tableFields) {
                if (f.name.compare(c.field, Qt::CaseInsensitive) != 0)
                    continue;
                switch (f.type) {
                case FieldType::Currency: case FieldType::Integer: case FieldType::Single:
                case FieldType::Double: case FieldType::Byte:
                    c.align = Qt::AlignRight | Qt::AlignVCenter;
                    break;
                case FieldType::Boolean:
                    c.align = Qt::AlignHCenter | Qt::AlignVCenter;
                    c.boolean = true;
                    break;
                default:
                    break;
                }
            }
            columns.append(c);
            names.append(c.field);
        }
        dtaTrack->setColumns(columns);
        int defWidth = 1200;
        // Remembered widths are applied once the model has its columns; Unload makes the same call
        // with false to store them.
        ColumnWidths(dbgTrack, QStringLiteral("TrackGrid"), true, defWidth, m_settings);
        setWindowTitle(sTitle.isEmpty() ? QStringLiteral("辅助资料检索") : sTitle);
        // The query parts are stored last, so a failure above leaves the earlier ones in place.
        m_columns = trackColumnList(names, sIDName);
        m_trackTable = sTable;
        m_keyField = sField;
        m_idField = sIDName;
        return 1;
    } catch (const std::exception &e) {
        m_services.ui.message(dbErrorText(e), MsgIcon::Warning);
        return 0;
    }
}

// Runs the query for the current sTrack, match mode and sFilter and puts the result in the grid.
// It needs the table, key and column list from ShowInfo. Errors are shown here rather than passed
// on, so slots can call it directly.
void frmTrack::TrackData()
{
    m_services.ui.setWaitCursor(true);
    if (cboMatchMode->currentIndex() < 0) {
        bool ok = false;
        int mode = m_settings->setting(QStringLiteral("MatchMode"), QStringLiteral("2")).trimmed().toInt(&ok);
        // A stored mode that is no number or lies outside the list falls back to 2, the same as
        // when nothing was stored.
        if (!ok || mode < 0 || mode >= cboMatchMode->count())
            mode = 2;
        cboMatchMode->setCurrentIndex(mode);   // no second query: the window is not visible yet
    }
    const QString pattern = trackPattern(cboMatchMode->currentIndex(), sTrack);
    // The old rows go before the new query starts, so a failed one leaves an empty grid instead of
    // rows that do not match the keyword.
    dtaTrack->setRecordset(nullptr);
    try {
        const TrackStatement st = buildTrackStatement(m_columns, m_trackTable, m_keyField, pattern, sFilter);
        // Kept for useGridFinder, whose search target is built from the same statement and
        // parameters as the rows on screen.
        m_sql = st.sql;
        m_params = st.params;
        // Read as a subquery, as every user statement is: its rules refuse the look-up of a base table.
        std::unique_ptr<Recordset> rows;
        // The recordset is constructed inside the callback so that its statement is run under the
        // user rules, and it is handed to the model afterwards.
        readAsUser([&] {
            rows = std::make_unique<Recordset>(m_services.db, QStringLiteral("SELECT * FROM (%1)").arg(st.sql),
                                               st.params);
        });
        dtaTrack->setRecordset(std::move(rows));
        // Making the first row current lets Enter take it straight away and gives find a starting
        // point.
        if (dtaTrack->rowCount() > 0)
            dbgTrack->setCurrentIndex(dtaTrack->index(0, 0));
    } catch (const std::exception &e) {
        // The wait cursor has to be taken back before the message box opens, and this path returns
        // before the reset at the end.
        m_services.ui.setWaitCursor(false);
        m_services.ui.message(dbErrorText(e), MsgIcon::Warning);
        return;
    }
    // Brings a keyword set by the caller into the box. This causes no second query, because
    // txtTrackChange finds the text equal to sTrack and returns.
    if (txtTrack->text().trimmed() != sTrack)
        txtTrack->setText(sTrack);
    m_services.ui.setWaitCursor(false);
}

// A stored script names the table, the key and the filter of its picker (GetFromList): the picker reads
// under the rules of every statement a user wrote, so no stored password form is shown or handed back.
void frmTrack::readAsUser(const std::function<void()> &read)
{
    UserSqlContext guard(m_services.db);
    guard.run(read);
}

// Reads one row afresh by its ID, with the key as the first value. The result is empty when no row
// has that ID or the filter excludes it; an empty filter therefore tests for existence alone.
// Database errors pass through to the caller.
std::optional<QVariantList> frmTrack::rowNow(const QVariant &id, const QString &filter)
{
    const TrackStatement now = trackKeyStatement(m_trackTable, m_keyField, m_idField, id, filter);
    std::optional<QVariantList> row;
    readAsUser([&] { row = m_services.db.firstRow(now.sql, now.params); });
    return row;
}

void frmTrack::Unload()
{
    // Set first so that the destructor does not store everything a second time.
    m_unloaded = true;
    if (cboMatchMode->currentIndex() >= 0)
        m_settings->setSetting(QStringLiteral("MatchMode"), QString::number(cboMatchMode->currentIndex()));
    int defWidth = 1200;
    // Without columns there are no widths worth storing, so those remembered from an earlier
    // picker stay.
    if (dtaTrack->columnCount() > 0)
        ColumnWidths(dbgTrack, QStringLiteral("TrackGrid"), false, defWidth, m_settings);
    dtaTrack->setRecordset(nullptr);
}

// Installs a finder that works on the grid's own recordset, for callers that bring none. The
// lambda captures this and reads m_sql and m_params on each call, so it follows the latest
// TrackData. It is stored in the dialog's own copy of the services, not in the caller's.
void frmTrack::useGridFinder()
{
    m_services.findRecord = [this](const QString &title, Recordset &rs, const QString &field, const QString &caption,
                                   bool findAgain) {
        // The last search outlives the window, so F3 in the next picker goes on with it.
        LastSearch &lastSearch = ProgramLastSearch();
        RecordsetFindTarget target(m_services.db, rs, m_sql, m_params);
        bool backward = false;
        FindRecord(title, target, field, caption, findAgain, backward, lastSearch, m_services.ui, QtKeyboardState());
    };
    cmdSearch->setEnabled(true);
}

void frmTrack::txtTrackChange()
{
    const QString text = txtTrack->text().trimmed();
    // Spaces at either end and changes of case alone do not count as a new keyword, so they cause
    // no query and sTrack keeps its spelling.
    if (text.compare(sTrack, Qt::CaseInsensitive) == 0)
        return;
    // The keyword is recorded even with tracking off, so that a later refresh, F5 or change of
    // mode uses it.
    sTrack = text;
    if (chkTrack->isChecked())
        TrackData();
}

// With AutoCapital on, turns typed ASCII letters into capitals before the box sees them. Input
// method commits and plain key presses arrive as different events, hence the two branches.
bool frmTrack::eventFilter(QObject *watched, QEvent *event)
{
    // Letters an input method commits are typed letters too.
    if (watched == txtTrack && event->type() == QEvent::InputMethod && m_services.AutoCapital) {
        const auto &im = *static_cast<QInputMethodEvent *>(event);
        if (RetypeCommit(txtTrack, im, UpperAsciiLetters(im.commitString())))
            return true;
    }
    if (watched == txtTrack && event->type() == QEvent::KeyPress && m_services.AutoCapital) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // The range 65 to 122 combined with isLower leaves exactly a to z: "a" (97) is converted,
        // while "é" (233) passes unchanged. Ctrl and Alt combinations are left alone so that
        // shortcuts keep working.
        if (text.size() == 1 && text[0].unicode() >= 65 && text[0].unicode() <= 122 && text[0].isLower()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // insert replaces a selection as normal typing would and reports the change, so
            // tracking still reacts. Returning true keeps the lower-case letter from being typed
            // as well.
            txtTrack->insert(text.toUpper());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmTrack::keyPressEvent(QKeyEvent *event)
{
    // F3 and F5 count whatever modifier is held with them: Ctrl+F3 is the find backwards.
    switch (event->key()) {
    case Qt::Key_F3:
        find(true);
        return;
    case Qt::Key_F5:
        TrackData();
        return;
    default:
        // Everything else has to reach QDialog, which handles Enter and Escape.
        QDialog::keyPressEvent(event);
    }
}

// Searches from the current grid cell in that cell's column, or in the first column when no cell
// is current. Does nothing without a finder or when the last query failed and left no recordset.
void frmTrack::find(bool again)
{
    Recordset *rs = recordset();
    if (!m_services.findRecord || !rs)
        return;
    const QModelIndex current = dbgTrack->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    if (column >= dtaTrack->columns().size())
        return;
    if (current.isValid())
        rs->moveTo(current.row());
    const TrackModel::Column &c = dtaTrack->columns()[column];
    m_services.findRecord(m_trackTable, *rs, c.field, c.caption, again);
    // The cursor's new position is also the grid row. A negative one means no row, and the
    // selection then stays where it was.
    if (rs->position() >= 0)
        dbgTrack->setCurrentIndex(dtaTrack->index(rs->position(), column));
}

// Shows the current row counted from 1 and the number of rows, such as "3/57"; without a current
// row the first number is 0.
void frmTrack::reposition()
{
    const int count = dtaTrack->rowCount();
    const QModelIndex current = dbgTrack->currentIndex();
    const int position = current.isValid() ? current.row() + 1 : 0;
    lblInfo[2]->setText(QStringLiteral("%1/%2").arg(position).arg(count));
}

// Takes the current row as the result and closes. Without a usable row it closes as well and
// leaves sTValue and lTIDVal unset by this call; only a row that has vanished or no longer fits
// the filter keeps the dialog open.
void frmTrack::okClick()
{
    Recordset *rs = recordset();
    const QModelIndex current = dbgTrack->currentIndex();
    if (rs && current.isValid() && current.row() < rs->count()) {
        try {
            rs->moveTo(current.row());
            const QString key = rs->text(m_keyField);
            const QVariant id = m_idField.isEmpty() ? QVariant() : rs->value(m_idField);
            // Both parts are required: a picker without an ID field has a null ID here, so it
            // takes no row.
            if (!key.isEmpty() && !id.isNull()) {
                // The rows shown were read when the search ran: the row is taken as the table holds
                // it now, so a key renamed on another workstation since is handed back as it is
                // now, and a row deleted there, or changed so that the caller's filter leaves it out
                // (a goods item made a kit while the kit window offers plain goods), is not handed
                // back at all.
                const std::optional<QVariantList> row = rowNow(id, sFilter);
                if (!row) {
                    // A second look without the filter tells the two cases apart: if the row is
                    // still found, it was changed so that the filter excludes it, otherwise it was
                    // deleted. With a blank filter the first look has already proved the deletion.
                    m_services.ui.message(sFilter.trimmed().isEmpty() || !rowNow(id, QString())
                                              ? QStringLiteral("记录已被删除。")
                                              : QStringLiteral("记录已被修改,不再符合选择条件。"),
                                          MsgIcon::Warning);
                    // Reloads the grid so the stale row disappears, and the dialog stays open for
                    // another choice.
                    TrackData();
                    return;
                }
                const QVariant value = row->value(0);
                const QString current = value.isNull() ? QString() : value.toString();
                if (!current.isEmpty()) {
                    // Key text and ID are set together, so the caller does not get one without the
                    // other.
                    sTValue = current;
                    lTIDVal = qint32(id.toLongLong());
                }
            }
        } catch (const std::exception &) {
            // A row whose key or ID cannot be read is not taken.
        }
    }
    accept();
}

// Returns the chosen key text and puts its ID in lID. If another picker is at work or an exception
// is caught here, the result is empty and lID keeps its value; once the dialog has closed, lID is
// overwritten even when the user cancelled.
QString TrackLookup(const TrackServices &services, const QString &sTrack, qint32 &lID, int nKind,
                    const QString &sTable, const QString &sField, const QString &sFilter)
{
    // The picker lets the window's pending events run before it is shown: the second click of a
    // double-clicked browse button (or a key pressed twice) is among them and would open a second
    // picker over the first. One picker at a time: the click that finds one at work opens none.
    static bool atWork = false;
    const OneAtATime once(atWork);
    if (once.refused())
        return QString();
    try {
        const TrackKind kind = trackKind(nKind, sTable, sField);
        requireTrackColumns(services.db, kind);
        frmTrack dialog(services, QApplication::activeWindow());
        // Has to come before the dialog is shown, since without a finder the search button is
        // disabled and F3 does nothing.
        if (!services.findRecord)
            dialog.useGridFinder();
        QCoreApplication::processEvents();
        // The keyword, the ShowInfo data and the filter must all be in place before TrackData,
        // which reads them from the dialog. The dialog is still hidden then, which keeps the first
        // choice of match mode from starting a query of its own.
        dialog.sTrack = sTrack.trimmed();
        dialog.ShowInfo(kind.table, kind.keyField, kind.colCaps, kind.idName, kind.title, kind.hids);
        dialog.sFilter = sFilter;
        dialog.TrackData();
        QCoreApplication::processEvents();
        CentreOnScreen(&dialog);
        dialog.exec();
        const QString value = dialog.sTValue;
        lID = dialog.lTIDVal;
        // Stores the settings and releases the recordset now; the results were copied out above,
        // and the destructor then skips this step.
        dialog.Unload();
        return value;
    } catch (const std::exception &e) {
        services.ui.message(dbErrorText(e), MsgIcon::Information);
        return QString();
    }
}

} // namespace kv
