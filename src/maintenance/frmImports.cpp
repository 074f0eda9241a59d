/*
 * Builds the import window and runs either an import of one source table or the merge of a whole
 * account set. The chosen target table gives m_map, the opened file gives m_source, and the lists
 * edit m_map.fields in place until the engine gets them with the options. Both runs happen on the
 * window's own thread and call back through hooks, which update the bar and let button clicks in,
 * so m_running and m_stop carry the stop request between the click and the engine. m_noEvents
 * mutes the handlers while code fills the controls. Target tables must be loaded before a source
 * is opened, and a source opened before a run.
 */
#include "maintenance/frmImports.h"

#include "core/FileHelpers.h"
#include "core/SystemPasswords.h"
#include "core/TableInfo.h"
#include "core/WindowState.h"
#include "maintenance/AccountMerge.h"
#include "core/ui/ShellDialogs.h"
#include "maintenance/frmErrors.h"
#include "maintenance/frmImpOptions.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/UserService.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace kv {

namespace {

// Puts the error number in brackets on its own line after a blank one, so number 1000 ends the
// message with 错误:[1000].
void reportSecondStyle(UserService &ui, const DbError &e)
{
    ui.message(e.message() + QStringLiteral("\r\n\r\n错误:[") + QString::number(e.number()) + QLatin1Char(']'), MsgIcon::Warning);
}

} // namespace

frmImports::frmImports(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmImports"));
    setWindowTitle(QStringLiteral("导入数据"));
    options = LoadImportOptions();

    const auto label = [this](const QString &text, int index) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("lblInfo_%1").arg(index));
        return l;
    };
    cboTarget = new QComboBox(this);
    cboTarget->setObjectName(QStringLiteral("cboTarget"));
    lstTarget = new QListWidget(this);
    lstTarget->setObjectName(QStringLiteral("lstTarget"));
    cboSource = new QComboBox(this);
    cboSource->setObjectName(QStringLiteral("cboSource"));
    lstSource = new QListWidget(this);
    lstSource->setObjectName(QStringLiteral("lstSource"));
    txtDefault = new QLineEdit(this);
    txtDefault->setObjectName(QStringLiteral("txtDefault"));
    cboCombine = new QComboBox(this);
    cboCombine->setObjectName(QStringLiteral("cboCombine"));
    cboCombine->addItems({QStringLiteral("字符连接"), QStringLiteral("数字相加")});
    lblCount = label(QStringLiteral("0"), 5);
    const char *captions[6] = {"浏览(&B)", "上移(&U)", "下移(&D)", "导入(&I)", "选项(&O)", "关闭(&C)"};
    auto *buttons = new QVBoxLayout;
    for (int i = 0; i < 6; ++i) {
        cmdCmd[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        cmdCmd[i]->setObjectName(QStringLiteral("cmdCmd_%1").arg(i));
        // Inside a QDialog a push button is auto-default, so Enter typed in the default-value box
        // would press one of these buttons. Turned off, Enter only finishes the edit.
        cmdCmd[i]->setAutoDefault(false);
        buttons->addWidget(cmdCmd[i]);
    }
    buttons->addStretch(1);
    lblState = new QLabel(this);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblState->setFrameShape(QFrame::StyledPanel);
    pgbProgress = new QProgressBar(this);
    pgbProgress->setObjectName(QStringLiteral("pgbProgress"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(label(QStringLiteral("目标字段:"), 0), 0, 0);
    grid->addWidget(cboTarget, 1, 0);
    grid->addWidget(lstTarget, 2, 0, 3, 1);
    grid->addWidget(label(QStringLiteral("源文件字段:"), 1), 0, 1);
    grid->addWidget(cboSource, 1, 1);
    grid->addWidget(lstSource, 2, 1);
    auto *fieldBox = new QGridLayout;
    fieldBox->addWidget(label(QStringLiteral("默认值:"), 2), 0, 0);
    fieldBox->addWidget(txtDefault, 0, 1);
    fieldBox->addWidget(label(QStringLiteral("多字段合并形式:"), 3), 1, 0);
    fieldBox->addWidget(cboCombine, 1, 1);
    fieldBox->addWidget(label(QStringLiteral("源记录数:"), 4), 2, 0);
    fieldBox->addWidget(lblCount, 2, 1);
    grid->addLayout(fieldBox, 3, 1);
    grid->addLayout(buttons, 0, 2, 5, 1);
    auto *status = new QHBoxLayout;
    status->addWidget(lblState, 1);
    status->addWidget(pgbProgress);
    grid->addLayout(status, 5, 0, 1, 3);
    resize(620, 420);
    // setBusyState() touches the progress bar only when the state changes. Starting from "not
    // idle" makes the call below count as a change, so the bar begins at 0 and hidden.
    m_lastIdle = false;
    setBusyState(true, QString());

    // Connected after the controls are built: adding the two combine modes above has already made
    // the first one current, and that must not be taken for a choice by the user.
    connect(cboTarget, &QComboBox::currentIndexChanged, this, [this] { loadTargetFields(); });
    connect(cboSource, &QComboBox::currentIndexChanged, this, [this] { loadSourceFields(); });
    connect(lstTarget, &QListWidget::currentRowChanged, this, [this] { showCurrentTarget(); });
    // itemChanged comes for text changes as well as for check marks, so the handler reads the
    // present check state instead of assuming that it was toggled. The row is used as the index
    // into m_map.fields.
    connect(lstTarget, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_noEvents)
            return;
        const int row = lstTarget->row(item);
        if (row < 0 || row >= m_map.fields.size())
            return;
        ImportField &f = m_map.fields[row];
        if (f.Mandatory && item->checkState() != Qt::Checked) {
            // Setting the mark back raises itemChanged again from inside this handler; the flag
            // makes that inner call return at once.
            m_noEvents = true;
            item->setCheckState(Qt::Checked);   // a core column is always imported
            m_noEvents = false;
            return;
        }
        f.Selected = item->checkState() == Qt::Checked;
    });
    connect(lstSource, &QListWidget::itemChanged, this, [this] {
        if (!m_noEvents)
            sourceChecked();
    });
    // The list position is stored as the mode itself: 0 joins the values as text, 1 adds them as
    // numbers. The order of the two captions therefore must not change.
    connect(cboCombine, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (ImportField *f = m_noEvents ? nullptr : currentField())
            f->CombineMode = index;
    });
    // textEdited comes from typing only, not from setText(). Text that does not convert to the
    // field's type leaves DefaultValue at the last value that did, and editingFinished below
    // compares the box with it.
    connect(txtDefault, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (ImportField *f = m_noEvents ? nullptr : currentField())
            if (const auto v = ConvertDefaultValue(f->FieldType, text))
                f->DefaultValue = *v;
    });
    connect(txtDefault, &QLineEdit::editingFinished, this, [this] {
        ImportField *f = currentField();
        if (!f)
            return;
        const QString text = txtDefault->text().trimmed();
        // The box shows the value that will be used: blanks around a text are not.
        if (text.compare(f->DefaultValue, Qt::CaseInsensitive) != 0) {
            // The typed text was not taken over, so the box goes back to the stored value, with a
            // beep to say so. A difference in letter case alone does not count as a difference
            // here.
            m_ws.ui().beep();
            txtDefault->setText(f->DefaultValue);
        } else if (text != txtDefault->text()) {
            txtDefault->setText(text);
        }
    });
    connect(cmdCmd[0], &QPushButton::clicked, this, [this] { OpenSurDB(QString()); });
    connect(cmdCmd[1], &QPushButton::clicked, this, [this] { moveSource(-1); });
    connect(cmdCmd[2], &QPushButton::clicked, this, [this] { moveSource(1); });
    connect(cmdCmd[3], &QPushButton::clicked, this, [this] { ImportTable(); });
    connect(cmdCmd[4], &QPushButton::clicked, this, [this] { showImportOptions(); });
    connect(cmdCmd[5], &QPushButton::clicked, this, [this] {
        if (!m_running)
            accept();
    });
}

frmImports::~frmImports() = default;

void frmImports::reject()
{
    if (m_running)
        return;
    QDialog::reject();
}

bool frmImports::LoadTables()
{
    try {
        Database &db = m_ws.core.CurrentDB.get();
        m_noEvents = true;
        for (const QString &table : db.tables()) {
            const TableInfo info = GetTableInfo(table, true, nullptr, QString(), db, m_ws.settings, m_ws.ui());
            // A table without a display name is left out. The entry shows that name but carries
            // the real table name as its data, which loadTargetFields() passes on.
            if (!info.ViewName.isEmpty())
                cboTarget->addItem(info.ViewName, table);
        }
        m_noEvents = false;
        // The first addItem() already made entry 0 current while m_noEvents was set, so
        // setCurrentIndex(0) changes nothing and raises no signal. The fields appear only because
        // of the direct call to loadTargetFields().
        if (cboTarget->count() > 0) {
            cboTarget->setCurrentIndex(0);
            loadTargetFields();
        }
        return true;
    } catch (const DbError &e) {
        m_noEvents = false;
        reportSecondStyle(m_ws.ui(), e);
        return false;
    }
}

void frmImports::loadTargetFields()
{
    if (m_noEvents || cboTarget->currentIndex() < 0)
        return;
    try {
        // Replaces the whole map, so marks, defaults and source choices made for the previous
        // table are dropped. When building fails, the assignment does not happen and the old map
        // stays together with its list.
        m_map = BuildImportFields(m_ws.core.CurrentDB.get(), cboTarget->currentData().toString(), m_ws.settings,
                                  m_ws.ui(), m_ws.clock());
    } catch (const DbError &e) {
        reportSecondStyle(m_ws.ui(), e);
        return;
    }
    m_noEvents = true;
    lstTarget->clear();
    // One row for each field, in the order of the map. currentField(), loadSourceFields() and the
    // check handler take the row number as the index into m_map.fields, so this list must not be
    // sorted or filtered.
    for (const ImportField &f : m_map.fields) {
        auto *item = new QListWidgetItem(f.Name, lstTarget);
        item->setData(Qt::UserRole, f.Ordinal);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(f.Selected ? Qt::Checked : Qt::Unchecked);
    }
    m_noEvents = false;
    showCurrentTarget();
}

int frmImports::OpenSurDB(QString path)
{
    UserService &ui = m_ws.ui();
    const QString title = bAutoCombine ? QStringLiteral("合并帐套") : QStringLiteral("导入数据");
    if (path.isEmpty()) {
        QString ext = bAutoCombine ? QStringLiteral(".KVD") : QString();
        path = ShowFileDialog(ui, this, bAutoCombine ? QStringLiteral("打开待合并帐套") : QStringLiteral("打开外部数据文件"),
                              false, QString(), ext,
                              bAutoCombine ? QStringLiteral("帐套文件(*.dat,*.KVD);*.dat,*.KVD;旧版帐套文件(*.dat);*.dat;"
                                                            "新版帐套文件(*.KVD);*.KVD;所有文件(*.*);*.*")
                                           : QStringLiteral("Excel 文件 (*.xls,*.xlsx);*.xls,*.xlsx;Microsoft Access(.MDB);*.mdb;dBASE/FoxPro 数据库文件 (*.dbf);*.dbf;"
                                                            "SQLite 数据库文件 (*.db);*.db;"
                                                            "帐套文件(*.dat,*.KVD);*.dat,*.KVD;所有文件(*.*);*.*"),
                              QString(), true);
        if (path.isEmpty())
            return 0;
    }
    // Ends a failed opening in one known state: no source, both source lists empty, plain title. A
    // source that was open before is given up too, even when the new path was turned down before
    // it was opened. The 0 it returns is OpenSurDB()'s own result.
    const auto refuse = [&](const QString &text, MsgIcon icon) {
        m_noEvents = true;
        cboSource->clear();
        m_noEvents = false;
        m_source.reset();
        loadSourceFields();   // no target field keeps fields of the file that is closed
        setWindowTitle(title);
        ui.message(text, icon);
        return 0;
    };
    if (m_ws.core.CurrentDB.isOpen() && sameFile(path, m_ws.core.CurrentDB->path()))
        return refuse(QStringLiteral("对不起!帐套无法由自身导入数据或与自身合并!"), MsgIcon::Information);
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("对不起!文件不存在!"), MsgIcon::Information);
    // The previous source is released before the next one opens, so choosing the same file again
    // does not hold it open twice.
    m_source.reset();
    try {
        m_source = OpenExternalSource(path, AccountSetPassword());
    } catch (const DbError &e) {
        return refuse(e.message(), MsgIcon::Warning);
    }
    int width = 36;
    setWindowTitle(title + QStringLiteral("-\"") + CompactPath(QDir::toNativeSeparators(path), width) + QLatin1Char('"'));
    if (bAutoCombine) {
        // Only another account set of a format the merge reads; its tables listed by display name.
        Database *other = m_source->database();
        // The null test comes first because IsMergeableVersion() needs a database to look at; a
        // source that offers none is refused with the same message.
        if (!other || !IsMergeableVersion(*other, ui))
            return refuse(QStringLiteral("对不起!数据库版本不兼容,无法合并!"), MsgIcon::Warning);
        m_noEvents = true;
        cboSource->clear();
        const QStringList tables = m_source->tables();
        // Each entry keeps the table's position in the source, since skipped tables make list rows
        // and positions differ. With three tables of which the second has no display name, rows 0
        // and 1 carry 0 and 2.
        for (int i = 0; i < tables.size(); ++i) {
            const TableInfo info = GetTableInfo(tables[i], true, nullptr, QString(), *other, m_ws.settings, ui);
            if (!info.ViewName.isEmpty())
                cboSource->addItem(info.ViewName, i);
        }
        // Adding entries has made the first one current. Nothing is chosen in merge mode until the
        // tableStarted hook of AutoCombine() shows the table at work.
        cboSource->setCurrentIndex(-1);
        m_noEvents = false;
        return 1;
    }
    // The first entry becomes current while events are muted, so the setCurrentIndex(0) further
    // down raises no signal. The direct call to loadSourceFields() at the end is what fills the
    // field list.
    m_noEvents = true;
    cboSource->clear();
    const QStringList tables = m_source->tables();
    for (int i = 0; i < tables.size(); ++i)
        cboSource->addItem(tables[i].trimmed(), i);
    m_noEvents = false;
    if (cboSource->count() > 0)
        cboSource->setCurrentIndex(0);
    // Also for a source without tables: nothing of the file it replaces stays listed or chosen.
    loadSourceFields();
    return 1;
}

void frmImports::loadSourceFields()
{
    if (m_noEvents)
        return;
    // SourceFields holds column positions, which mean nothing in another source table, so the
    // choices are emptied and the " [n]" marks go with them. The second bound guards against a
    // list shorter than the map.
    for (int i = 0; i < m_map.fields.size() && i < lstTarget->count(); ++i) {
        m_map.fields[i].SourceFields.clear();
        lstTarget->item(i)->setText(m_map.fields[i].Name);
    }
    m_noEvents = true;
    lstSource->clear();
    m_noEvents = false;
    if (!m_source || cboSource->currentIndex() < 0)
        return;
    try {
        const QStringList fields = m_source->fields(cboSource->currentData().toInt());
        m_noEvents = true;
        for (int i = 0; i < fields.size(); ++i) {
            auto *item = new QListWidgetItem(fields[i].trimmed(), lstSource);
            // The column's position travels with its item, so it still names the right source
            // column after moveSource() has changed the rows.
            item->setData(Qt::UserRole, i);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        m_noEvents = false;
    } catch (const DbError &e) {
        m_noEvents = false;
        m_ws.ui().message(e.message(), MsgIcon::Warning);
    }
    showCurrentTarget();
}

// Gives a pointer into m_map.fields, or null when no row is current. It is good only until the map
// is replaced, so callers use it at once and do not keep it.
ImportField *frmImports::currentField()
{
    const int row = lstTarget->currentRow();
    return row >= 0 && row < m_map.fields.size() ? &m_map.fields[row] : nullptr;
}

// Shows the current target field's choices in the source list, combine box and default box. The
// flag is needed because each of these changes would otherwise come back as an edit and be written
// into the field.
void frmImports::showCurrentTarget()
{
    m_noEvents = true;
    const ImportField *f = currentField();
    const QStringList chosen = f ? f->SourceFields.split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
    int checked = 0;
    for (int i = 0; i < lstSource->count(); ++i) {
        QListWidgetItem *item = lstSource->item(i);
        const bool on = chosen.contains(QString::number(item->data(Qt::UserRole).toInt()));
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        checked += on ? 1 : 0;
    }
    // With no source chosen, a source column of the same name is only made the current row as a
    // suggestion. It is not checked, so the field stays without a source until the user checks it.
    if (f && checked == 0)
        for (int i = 0; i < lstSource->count(); ++i)
            if (lstSource->item(i)->text().compare(f->Name, Qt::CaseInsensitive) == 0) {
                lstSource->setCurrentRow(i);
                break;
            }
    if (f) {
        cboCombine->setCurrentIndex(f->CombineMode);
        txtDefault->setText(f->DefaultValue);
    }
    m_noEvents = false;
}

// Rebuilds the field's source list from the marks, in the order of the rows. If column 2 was moved
// above column 0 and both are checked, SourceFields becomes "2;0" and the target row reads its
// name followed by " [2]".
void frmImports::sourceChecked()
{
    ImportField *f = currentField();
    if (!f)
        return;
    QStringList chosen;
    for (int i = 0; i < lstSource->count(); ++i)
        if (lstSource->item(i)->checkState() == Qt::Checked)
            chosen << QString::number(lstSource->item(i)->data(Qt::UserRole).toInt());
    f->SourceFields = chosen.join(QLatin1Char(';'));
    lstTarget->currentItem()->setText(chosen.isEmpty() ? f->Name
                                                      : f->Name + QStringLiteral(" [") + QString::number(chosen.size()) + QLatin1Char(']'));
}

void frmImports::moveSource(int step)
{
    const int row = lstSource->currentRow();
    const int to = row + step;
    // A list without a current row gives -1, and a step down from there would land on the valid
    // row 0, so the row needs its own test. Moving the first row up or the last one down is
    // ignored.
    if (row < 0 || to < 0 || to >= lstSource->count())
        return;
    m_noEvents = true;
    // takeItem() hands the item over without deleting it and insertItem() gives it back to the
    // list. The target row fits both directions: moving A down in A, B, C leaves B, C, and
    // inserting at 1 gives B, A, C.
    QListWidgetItem *item = lstSource->takeItem(row);
    lstSource->insertItem(to, item);
    lstSource->setCurrentRow(to);
    m_noEvents = false;
    if (item->checkState() == Qt::Checked)
        sourceChecked();   // the order of the chosen fields follows the list
}

void frmImports::setBusyState(bool idle, const QString &text)
{
    lblState->setText(text.isEmpty() ? QStringLiteral("待命..") : text);
    // The text changes on each call, but the bar is reset only when idle and busy alternate.
    // Repeated busy messages within a run thus leave its progress where it is.
    if (idle == m_lastIdle)
        return;
    pgbProgress->setValue(0);
    pgbProgress->setVisible(!idle);
    m_lastIdle = idle;
}

void frmImports::setRunningState(bool running)
{
    for (QWidget *w : std::initializer_list<QWidget *>{cboTarget, cboSource, lstTarget, lstSource, txtDefault, cboCombine})
        w->setEnabled(!running);
    // Button 3 stays enabled and changes its caption, because the same button starts a run and
    // stops it.
    for (int i = 0; i < 6; ++i)
        cmdCmd[i]->setEnabled(!running || i == 3);
    cmdCmd[3]->setText(running ? QStringLiteral("停止(&B)") : QStringLiteral("导入(&I)"));
}

void frmImports::showImportOptions()
{
    frmImpOptions dialog(options, this);
    // Its top left corner on the middle of this window, beside the lists it concerns.
    const QRect frame = frameGeometry();
    dialog.move(frame.left() + frame.width() / 2, frame.top() + frame.height() / 2);
    dialog.exec();
    // The window keeps its own options unless the dialog reports that they were applied.
    if (dialog.bApplied)
        options = dialog.options();
}

// A run without a chosen table is refused as any stopped run is: the user is asked whether to end it.
// Going on cannot help, since the next step has no table to read, so the run fails either way.
void frmImports::refuseMissingTable(bool silent)
{
    UserService &ui = m_ws.ui();
    const QString refusal = QStringLiteral("未指定可用的数据表!");
    const bool stop = ui.message(refusal + QStringLiteral("确实要终止吗?"), MsgIcon::Question, MsgButtons::YesNo,
                                 MsgAnswer::No)
                      == MsgAnswer::Yes;
    // Answering Yes skips this second message; the answer changes nothing else. Only the closing
    // failure message depends on silent.
    if (!stop)
        ui.message(refusal + QStringLiteral("\r\n\r\n[错误:1000]"), MsgIcon::Warning);
    if (!silent)
        ui.message(QStringLiteral("对不起!数据导入失败!"), MsgIcon::Information);
}

int frmImports::ImportTable(bool silent)
{
    if (!m_source)
        return 0;
    // Must stay ahead of the merge test below. In a merge the button also arrives here, and with
    // the tests swapped its press would return without setting m_stop.
    if (m_running) {
        m_stop = true;   // seen by the running import at its next progress point
        return 0;
    }
    if (bAutoCombine)
        return 0;   // the merge chooses its tables itself; the button only stops it
    if (cboSource->currentIndex() < 0 || cboTarget->currentIndex() < 0) {
        refuseMissingTable(silent);
        return 0;
    }
    m_running = true;
    // A press that came after the last progress point of an earlier run may still be stored, and
    // would stop this one at its start.
    m_stop = false;
    setRunningState(true);
    int result = 0;
    try {
        // Declared before the request, which refers to it, so the rows outlive the request.
        std::unique_ptr<ImportRows> rows = m_source->rows(cboSource->currentData().toInt());
        ImportRequest request{m_ws.core.CurrentDB.get(), m_ws.ui(), m_ws.settings, m_map.table, m_map.fields,
                              m_map.uniqueKeys, *rows, options, silent, {}, {}};
        request.hooks.busy = [this](bool idle, const QString &text) { setBusyState(idle, text); };
        request.hooks.progress = [this](int percent) { pgbProgress->setValue(percent); };
        request.hooks.sourceCount = [this](int count) { lblCount->setText(QString::number(count)); };
        // The run holds the thread, so a click on the stop button is delivered only by
        // processEvents() here. Reading the flag also clears it: one press answers true once, and
        // the run is not stopped again at the next point if it goes on.
        request.hooks.stopRequested = [this] {
            QApplication::processEvents();
            const bool stop = m_stop;
            m_stop = false;
            return stop;
        };
        request.hooks.showErrors = [this](const QStringList &errors) { ShowErrorList(m_ws.ui(), errors, this, [this] { return m_ws.clock(); }); };
        const ImportSummary summary = kv::ImportTable(request);
        result = summary.result;
        // Once set it stays set: a run that adds 3 records followed by one that fails still leaves
        // the window with something to show. A committed run that changed no record does not set
        // it.
        m_imported = m_imported || (result == 1 && summary.added + summary.updated > 0);
    } catch (const DbError &e) {
        m_ws.ui().message(e.message(), MsgIcon::Warning);
    }
    // Reached after a DbError as well, with result still 0, so the window comes back to its idle
    // state and can start another run.
    setBusyState(true, QString());
    setRunningState(false);
    m_running = false;
    lblCount->setText(QStringLiteral("0"));
    return result;
}

void frmImports::AutoCombine()
{
    Database *other = m_source ? m_source->database() : nullptr;
    if (!other || m_running)
        return;
    // The window stays in its running state: only 停止(&B) can be pressed.
    m_running = true;
    m_stop = false;
    setRunningState(true);
    MergeRequest request{m_ws.core.CurrentDB.get(), *other, m_ws.ui(), m_ws.settings, m_ws.clock(), {}};
    // Whatever holds the set's state lets go of it while the merge has the set to itself, and reads
    // it again afterwards.
    bool announced = false;
    // Records that the closing was announced. If the merge ends before this hook is called, the
    // set was never let go and the reopening below is left out.
    request.hooks.locked = [this, &announced] {
        announced = true;
        emit m_ws.accountSetClosing();
    };
    request.hooks.tableStarted = [this](int, int, const QString &shown, const QVector<ImportField> &fields,
                                        const QStringList &sourceColumns) {
        // The lists show the table being merged and its fields.
        m_noEvents = true;
        // Tables are found by display name; a name missing from a list gives -1 and leaves that
        // box without a choice. The muted handlers keep these changes from loading fields.
        cboTarget->setCurrentIndex(cboTarget->findText(shown));
        cboSource->setCurrentIndex(cboSource->findText(shown));
        lstTarget->clear();
        for (const ImportField &f : fields) {
            // A field fed by the other set is marked " [1]", in the style sourceChecked() uses for
            // chosen columns.
            auto *item = new QListWidgetItem(f.SourceFields.isEmpty() ? f.Name : f.Name + QStringLiteral(" [1]"), lstTarget);
            item->setCheckState(f.Selected ? Qt::Checked : Qt::Unchecked);
        }
        lstSource->clear();
        lstSource->addItems(sourceColumns);
        m_noEvents = false;
    };
    request.hooks.import.busy = [this](bool idle, const QString &text) { setBusyState(idle, text); };
    request.hooks.import.progress = [this](int percent) { pgbProgress->setValue(percent); };
    request.hooks.import.sourceCount = [this](int count) { lblCount->setText(QString::number(count)); };
    request.hooks.import.stopRequested = [this] {
        QApplication::processEvents();
        const bool stop = m_stop;
        m_stop = false;
        return stop;
    };
    request.hooks.import.showErrors = [this](const QStringList &errors) { ShowErrorList(m_ws.ui(), errors, this, [this] { return m_ws.clock(); }); };
    // The heartbeat writes to the set: not inside the merge's transaction.
    const auto heartbeat = m_ws.services().get<SetHeartbeat>();
    if (heartbeat)
        heartbeat(false);
    kv::AutoCombine(request);
    if (announced) {
        // The program reads the set again, as after the other whole-file operations.
        QString path = m_ws.core.CurrentDB->path();
        if (const auto reopen = m_ws.services().get<ReopenAccountSet>()) {
            // The path had to be copied first, as it is read from the database that is closed
            // here.
            m_ws.core.CurrentDB.close();
            reopen(path);
        } else {
            // Without a reopening service the database was not closed, so the signal alone tells
            // the listeners to take it up again; the file menu's state then renews the shared lock
            // it dropped on closing.
            emit m_ws.accountSetOpened();
        }
    }
    // Started again only after the reopening, so it does not write while no set is open.
    if (heartbeat)
        heartbeat(true);
    // The controls stay disabled, since ShowCombineWindow() lets the window go right after this;
    // clearing m_running only lifts the block in reject().
    m_running = false;
    setBusyState(true, QString());
}

void ShowCombineWindow(Workspace &ws)
{
    QWidget *main = QApplication::activeWindow();
    frmImports window(ws, main);
    // Must be set before OpenSurDB(), which picks its file filter, its title and the version check
    // by it.
    window.bAutoCombine = true;
    window.setWindowTitle(QStringLiteral("合并帐套"));
    window.LoadTables();
    // A cancelled file dialog and a refused file both give 0. Nothing has been merged then, so the
    // views are not refreshed.
    if (window.OpenSurDB(QString()) != 1)
        return;
    // Shown beside the main window, which takes no input while the merge runs.
    window.setWindowModality(Qt::ApplicationModal);
    // Shown with show() rather than exec(), because the merge itself runs in this function. The
    // processEvents() call after it lets the window paint before the work begins.
    window.show();
    QApplication::processEvents();
    window.AutoCombine();
    // The views show the merged set whatever the outcome.
    ws.ui().refreshViews(3);
}

void ShowImportWindow(Workspace &ws)
{
    frmImports window(ws, QApplication::activeWindow());
    window.LoadTables();
    window.exec();
    // The views read the set again only when an import changed it: a reload puts each grid back on
    // its first row, where a window only looked into (or whose runs were all taken back) changed
    // nothing the grids show.
    if (window.imported())
        ws.ui().refreshViews(3);
}

} // namespace kv
