/*
 * Edits table fields and document scripts in memory and writes them to the database when the apply
 * command asks for it, while creating or dropping a table takes effect at once. Choosing a table
 * loads its fields into m_edits, choosing a list row shows one of them, and the change handlers of
 * the editors write back into that same entry. List and combo items carry an index into m_edits or
 * m_tables, so a list has to be rebuilt together with the array behind it. Filling a widget also
 * fires its handler, so signal blockers, m_showing and m_writingWidth keep display work from being
 * taken for typing.
 */
#include "options/frmCustomize.h"

#include "core/ui/FormState.h"
#include "core/ui/FormZoom.h"
#include "options/ApplyFieldChanges.h"
#include "options/DocumentScripts.h"
#include "options/Options.h"
#include "options/UserTables.h"
#include "options/ui/ChoiceList.h"
#include "platform/DbError.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "posting/PostingServices.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kv {

namespace {
// The window's drawing stays frozen while its lists are rebuilt, so they do not flicker.
class FrozenDrawing
{
public:
    explicit FrozenDrawing(QWidget *w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    // Turning updates on again also asks for a repaint, so the rebuilt lists appear once, when the
    // guard leaves its scope on whichever return path.
    ~FrozenDrawing() { m_w->setUpdatesEnabled(true); }

private:
    // Not owned: the widget has to outlive the guard.
    QWidget *m_w;
};
} // namespace

frmCustomize::frmCustomize(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmCustomize"));
    setWindowTitle(QStringLiteral("数据库定制"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *outer = new QVBoxLayout(this);
    tbsCustomize = new QTabWidget(this);
    tbsCustomize->setObjectName(QStringLiteral("tbsCustomize"));
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("famCustomize_0"));
    auto *scripts = new QWidget;
    scripts->setObjectName(QStringLiteral("famCustomize_1"));
    tbsCustomize->addTab(fields, QStringLiteral("字段定制"));
    tbsCustomize->addTab(scripts, QStringLiteral("运行脚本"));
    outer->addWidget(tbsCustomize);
    buildFieldsPage(fields);
    buildScriptsPage(scripts);

    auto *buttons = new QHBoxLayout;
    // The member is passed by reference, so one call both creates the button and stores it in its
    // field.
    const auto button = [this, buttons](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Without this, Enter in one of the line edits would press a button of the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(cmdAdd, "cmdAdd", QStringLiteral("增加字段(&N)"));
    button(cmdDelete, "cmdDelete", QStringLiteral("删除字段(&D)"));
    button(cmdRename, "cmdRename", QStringLiteral("字段更名(&R)"));
    buttons->addStretch();
    button(cmdExcute, "cmdExcute", QStringLiteral("应用(&A)"));
    button(cmdClose, "cmdClose", QStringLiteral("关闭(&C)"));
    outer->addLayout(buttons);

    // Connected after the pages and buttons exist: the first addTab already emits currentChanged,
    // and ShowTabPage would then use button pointers that are still null.
    connect(tbsCustomize, &QTabWidget::currentChanged, this, [this] { ShowTabPage(); });
    connect(cmdAdd, &QPushButton::clicked, this, alone(&frmCustomize::cmdAdd_Click));
    connect(cmdDelete, &QPushButton::clicked, this, alone(&frmCustomize::cmdDelete_Click));
    connect(cmdRename, &QPushButton::clicked, this, alone(&frmCustomize::cmdRename_Click));
    connect(cmdExcute, &QPushButton::clicked, this, alone(&frmCustomize::cmdExcute_Click));
    // Close (and Esc) discards whatever was not applied, without asking.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // The first fill comes after the connections, because it relies on the index change of
    // cboTables to load the fields of the first table.
    reload();
    resize(560, 430);
    // A fixed dialog of its own size, grown where a large interface font needs more room.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    CentreOnScreen(this);
}

// The widgets are made without a parent. The layouts hand them to the page, which then owns and
// deletes them.
void frmCustomize::buildFieldsPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("数据表单:")), 0, 0);
    cboTables = new QComboBox;
    cboTables->setObjectName(QStringLiteral("cboTables"));
    cmdCreate = new QToolButton;
    cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
    cmdCreate->setToolTip(QStringLiteral("新建表"));
    cmdCreate->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmdDrop = new QToolButton;
    cmdDrop->setObjectName(QStringLiteral("cmdDrop"));
    cmdDrop->setToolTip(QStringLiteral("删除表"));
    cmdDrop->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(cboTables, 1);
    tableRow->addWidget(cmdCreate);
    tableRow->addWidget(cmdDrop);
    grid->addLayout(tableRow, 0, 1, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("可用字段:")), 1, 0);
    lstField = new QListWidget;
    lstField->setObjectName(QStringLiteral("lstField"));
    grid->addWidget(lstField, 2, 0, 7, 1);

    auto *editors = new QGridLayout;
    editors->addWidget(new QLabel(QStringLiteral("类型:")), 0, 0);
    cboStyle = new QComboBox;
    cboStyle->setObjectName(QStringLiteral("cboStyle"));
    editors->addWidget(cboStyle, 0, 1);
    editors->addWidget(new QLabel(QStringLiteral("宽度:")), 1, 0);
    txtValue = new QLineEdit;
    txtValue->setObjectName(QStringLiteral("txtValue"));
    editors->addWidget(txtValue, 1, 1);
    editors->addWidget(new QLabel(QStringLiteral("默认值:")), 2, 0);
    txtDefault = new QLineEdit;
    txtDefault->setObjectName(QStringLiteral("txtDefault"));
    editors->addWidget(txtDefault, 2, 1);
    // The order is the index that chkOption_Click maps to a member of the edit: 0 required, 1
    // allowEmpty, 2 saveNewValue.
    const QString captions[3] = {QStringLiteral("必填字段"), QStringLiteral("允许为空"), QStringLiteral("保存修改后的新值")};
    for (int i = 0; i < 3; ++i) {
        chkOption[i] = new QCheckBox(captions[i]);
        chkOption[i]->setObjectName(QStringLiteral("chkOption_%1").arg(i));
        // clicked, unlike toggled, is not sent by setChecked, so showing another field in these
        // boxes writes nothing back.
        connect(chkOption[i], &QCheckBox::clicked, this, [this, i] { chkOption_Click(i); });
    }
    auto *flags = new QHBoxLayout;
    flags->addWidget(chkOption[0]);
    flags->addWidget(chkOption[1]);
    editors->addLayout(flags, 3, 0, 1, 2);
    lblDefault = new QLabel(QStringLiteral("默认为货品信息表列:"));
    lblDefault->setObjectName(QStringLiteral("lblInfo_7"));
    editors->addWidget(lblDefault, 4, 0, 1, 2);
    cboDefault = new QComboBox;
    cboDefault->setObjectName(QStringLiteral("cboDefault"));
    editors->addWidget(cboDefault, 5, 0, 1, 2);
    editors->addWidget(chkOption[2], 6, 0, 1, 2);
    editors->setRowStretch(7, 1);
    grid->addLayout(editors, 1, 1, 8, 3);

    // The type code travels as item data: lstField_Click finds the row by it and cboStyle_Click
    // reads it back. The list is filled before its signal is connected, because the first item
    // added becomes current by itself.
    for (const FieldTypeChoice &t : FieldTypeList())
        cboStyle->addItem(t.caption, t.code);

    connect(cboTables, &QComboBox::currentIndexChanged, this, [this] { cboTables_Click(); });
    connect(cmdCreate, &QToolButton::clicked, this, alone(&frmCustomize::cmdCreate_Click));
    connect(cmdDrop, &QToolButton::clicked, this, alone(&frmCustomize::cmdDrop_Click));
    connect(lstField, &QListWidget::currentRowChanged, this, [this] { lstField_Click(); });
    KeepLineChosen(lstField);
    connect(cboStyle, &QComboBox::currentIndexChanged, this, [this] { cboStyle_Click(); });
    connect(txtValue, &QLineEdit::textChanged, this, [this] { txtValue_Change(); });
    // The trimmed text goes straight into the selected edit. m_showing holds back the setText of
    // lstField_Click; otherwise merely selecting a field with the default " 5" would change it to
    // "5".
    connect(txtDefault, &QLineEdit::textChanged, this, [this] {
        if (FieldEdit *e = selectedEdit(); e && !m_showing)
            e->defaultValue = txtDefault->text().trimmed();
    });
    connect(cboDefault, &QComboBox::currentIndexChanged, this, [this] { cboDefault_Click(); });
}

void frmCustomize::buildScriptsPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("数据表单:")), 0, 0);
    cboActions = new QComboBox;
    cboActions->setObjectName(QStringLiteral("cboActions"));
    grid->addWidget(cboActions, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("过程:")), 1, 0);
    cboProcedure = new QComboBox;
    cboProcedure->setObjectName(QStringLiteral("cboProcedure"));
    grid->addWidget(cboProcedure, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("执行脚本:")), 2, 0, 1, 2);
    txtScript = new QPlainTextEdit;
    txtScript->setObjectName(QStringLiteral("txtScript"));
    txtScript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(txtScript, 3, 0, 1, 2);
    // Both lists lead to the same handler, since the text in the box depends on the pair of table
    // and procedure. The two lists are filled later, when ShowTabPage first finds them empty.
    connect(cboActions, &QComboBox::currentIndexChanged, this, [this] { cboProcedure_Click(); });
    connect(cboProcedure, &QComboBox::currentIndexChanged, this, [this] { cboProcedure_Click(); });
    connect(txtScript, &QPlainTextEdit::textChanged, this, [this] { txtScript_Change(); });
}

// Reads the descriptors again and fills the lists afresh: on opening and after a table is dropped.
void frmCustomize::reload()
{
    {
        // Emptied silently, so no handler runs between the old table list and the new one.
        // ShowTabPage fills a list only when it is empty, so clearing is also what makes it
        // rebuild them.
        const QSignalBlocker a(cboTables), b(cboActions);
        cboTables->clear();
        cboActions->clear();
    }
    // Pointers obtained from chosenTable() or chosenScriptTable() are invalid after this
    // assignment.
    m_tables = LoadCustomTables(m_ws.core.CurrentDB.get(), m_ws.ui());
    // These copies are what SaveScripts compares with to tell an edited kind from an untouched
    // one, so they are taken from the same read as m_tables.
    m_scriptsRead.clear();
    for (const CustomTableInfo &info : m_tables)
        if (info.documentTable)
            m_scriptsRead.insert(info.tableName, info.scripts);
    ShowTabPage();
}

// Shows the buttons and lists of the selected tab, filling lists that are still empty or were
// emptied by reload(). A filled list is left as it is, so going to the other tab and back keeps
// the chosen table and the field edits not yet applied.
void frmCustomize::ShowTabPage()
{
    const bool fields = tbsCustomize->currentIndex() == 0;
    cmdAdd->setVisible(fields);
    cmdDelete->setVisible(fields);
    cmdRename->setVisible(fields);
    if (fields) {
        if (cboTables->count() == 0) {
            {
                // The first item added would become current at once and load its fields while the
                // list is half built. With signals blocked and the index put back to -1, selecting
                // row 0 below is a real change that fires cboTables_Click once.
                const QSignalBlocker block(cboTables);
                for (int i = 0; i < m_tables.size(); ++i)
                    cboTables->addItem(m_tables.at(i).displayName, i);
                cboTables->setCurrentIndex(-1);
            }
            cboTables->setCurrentIndex(cboTables->count() > 0 ? 0 : -1);
            // Without tables the index stays at -1 and no signal comes, so the handler is called
            // directly to clear and disable the editors.
            if (cboTables->count() == 0)
                cboTables_Click();
        }
        FitComboDropWidth(cboTables);
        return;
    }
    if (cboActions->count() == 0) {
        const QSignalBlocker block(cboActions);
        // Only document tables are listed, so a row differs from the table's index: if entries 1
        // and 3 of m_tables are document tables, rows 0 and 1 carry 1 and 3.
        for (int i = 0; i < m_tables.size(); ++i)
            if (m_tables.at(i).documentTable)
                cboActions->addItem(m_tables.at(i).displayName, i);
        cboActions->setCurrentIndex(cboActions->count() > 0 ? 0 : -1);
    }
    FitComboDropWidth(cboActions);
    if (cboProcedure->count() == 0) {
        const QSignalBlocker block(cboProcedure);
        cboProcedure->addItems(ScriptProcedureHeaders());
        cboProcedure->setCurrentIndex(0);
    }
    // The lists were filled with signals blocked, so the text box has to be brought up to date by
    // a direct call.
    cboProcedure_Click();
    FitComboDropWidth(cboProcedure);
}

// The item data is an index into m_tables. An empty choice is tested first, because its invalid
// data would convert to 0 and pass for the first table. The pointer holds until m_tables grows or
// is read again.
CustomTableInfo *frmCustomize::chosenTable()
{
    const int at = cboTables->currentIndex() < 0 ? -1 : cboTables->currentData().toInt();
    return at >= 0 && at < m_tables.size() ? &m_tables[at] : nullptr;
}

// The same lookup for the scripts tab. The descriptor is returned for writing, since
// txtScript_Change keeps the typed bodies in it.
CustomTableInfo *frmCustomize::chosenScriptTable()
{
    const int at = cboActions->currentIndex() < 0 ? -1 : cboActions->currentData().toInt();
    return at >= 0 && at < m_tables.size() ? &m_tables[at] : nullptr;
}

// Hidden and deleted edits have no row but keep their place in m_edits, so the index comes from
// the item's data and not from its row. Null means that no field is selected. The pointer holds
// until m_edits grows or is replaced.
FieldEdit *frmCustomize::selectedEdit()
{
    QListWidgetItem *item = lstField->currentItem();
    if (!item)
        return nullptr;
    const int at = item->data(Qt::UserRole).toInt();
    return at >= 0 && at < m_edits.size() ? &m_edits[at] : nullptr;
}

// Reads the fields of the chosen table afresh, which drops the edits in m_edits that were not
// applied. It also runs after a successful apply, to show the fields as they are stored now.
void frmCustomize::cboTables_Click()
{
    UserService &ui = m_ws.ui();
    {
        // Cleared silently and before m_edits, so no row is left whose index points into edits
        // that are gone.
        const QSignalBlocker block(lstField);
        lstField->clear();
    }
    m_edits.clear();
    const CustomTableInfo *info = chosenTable();
    if (!info) {
        // m_mayAdd has to be off before lstField_Click runs, which decides from it whether a field
        // may be added.
        m_mayAdd = m_scripted = false;
        txtValue->clear();
        txtDefault->clear();
        cboDefault->clear();
        cboDefault->hide();
        lblDefault->hide();
        chkOption[2]->hide();
        cmdDrop->setEnabled(false);
        lstField_Click();
        return;
    }
    // Both flags are set before a row is selected, because lstField_Click reads them to enable the
    // commands and to fill the goods column box.
    m_mayAdd = info->fieldsMayBeAdded;
    m_scripted = info->scripted;
    cboDefault->setVisible(m_scripted);
    lblDefault->setVisible(m_scripted);
    chkOption[2]->setVisible(m_scripted);
    cmdDrop->setEnabled(info->userTable);
    {
        // Row 0 of this list counts as no column: cboDefault_Click stores an empty name for it,
        // and lstField_Click selects it when the edit names none.
        const QSignalBlocker block(cboDefault);
        cboDefault->clear();
        if (m_scripted)
            cboDefault->addItems(DefaultGoodsColumns(m_ws.core.CurrentDB.get(), ui));
    }
    // Emptied before the reads, so a failure cannot leave the names of the table shown before. If
    // reading the fields fails, the list stays empty; if only the names fail, the fields are still
    // shown.
    m_takenNames.clear();
    try {
        m_edits = LoadFieldEdits(m_ws.core.CurrentDB.get(), *info, m_ws.settings);
        m_takenNames = NamesShownBesideRecordTable(m_ws.core.CurrentDB.get(), info->tableName);
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
    }
    {
        const QSignalBlocker block(lstField);
        for (int i = 0; i < m_edits.size(); ++i) {
            // A hidden field gets no row but stays in m_edits, which is applied as a whole. If
            // entry 0 is hidden, rows 0 and 1 carry the indexes 1 and 2.
            if (m_edits.at(i).hidden)
                continue;
            auto *item = new QListWidgetItem(m_edits.at(i).name, lstField);
            item->setData(Qt::UserRole, i);
        }
    }
    lstField->setCurrentRow(lstField->count() > 0 ? 0 : -1);
    // The direct call covers an empty list, where the row stays at -1 and no signal comes. After a
    // signal it merely shows the same field again.
    lstField_Click();
}

// Shows the selected edit in the editors and decides which of them and which commands may be used.
// m_showing is set for the whole run, so values put into the widgets are not written back as the
// user's changes.
void frmCustomize::lstField_Click()
{
    m_showing = true;
    FieldEdit *e = selectedEdit();
    if (!e) {
        {
            const QSignalBlocker block(cboStyle);
            cboStyle->setCurrentIndex(-1);
        }
        cboStyle->setEnabled(false);
        m_writingWidth = true;
        txtValue->clear();
        m_writingWidth = false;
        txtValue->setEnabled(false);
        txtDefault->clear();
        txtDefault->setEnabled(false);
        for (int i = 0; i < 2; ++i) {
            chkOption[i]->setChecked(false);
            chkOption[i]->setEnabled(false);
        }
        // Adding needs a table but no selected field, so a table whose list is empty can still get
        // its first one.
        cmdAdd->setEnabled(m_mayAdd && chosenTable());
        cmdDelete->setEnabled(false);
        cmdRename->setEnabled(false);
        m_showing = false;
        return;
    }
    // A type that is not in the list gives -1. The type box is then blank and locked, and the edit
    // keeps its own type code.
    const int row = cboStyle->findData(e->type);
    {
        const QSignalBlocker block(cboStyle);
        cboStyle->setCurrentIndex(row);
    }
    cboStyle->setEnabled(row >= 0 && !e->isProtected);
    // The index was set with signals blocked, so the width box is brought in line by a direct
    // call. That call stores the same type code again, which changes nothing.
    if (row >= 0) {
        cboStyle_Click();
    } else {
        m_writingWidth = true;
        txtValue->clear();
        m_writingWidth = false;
        txtValue->setEnabled(false);
    }
    txtDefault->setText(e->defaultValue);
    txtDefault->setEnabled(true);
    chkOption[0]->setChecked(e->required);
    chkOption[1]->setChecked(e->allowEmpty);
    chkOption[0]->setEnabled(true);
    chkOption[1]->setEnabled(true);
    cmdDelete->setEnabled(m_mayAdd && !e->isProtected);
    cmdRename->setEnabled(m_mayAdd && !e->isProtected);
    cmdAdd->setEnabled(m_mayAdd);
    if (m_scripted) {
        const QSignalBlocker block(cboDefault);
        // A protected field cannot take its default from a goods column: the box shows row 0 and
        // is locked, and the edit itself is left untouched.
        if (e->isProtected) {
            cboDefault->setCurrentIndex(0);
            cboDefault->setEnabled(false);
            chkOption[2]->setChecked(false);
            chkOption[2]->setEnabled(false);
        } else {
            cboDefault->setEnabled(true);
            // MatchFixedString ignores case, so a stored "ABC" finds the item "abc". An empty name
            // is not searched for and ends at row 0, as a name not found does.
            int at = e->defaultGoodsColumn.isEmpty() ? -1 : cboDefault->findText(e->defaultGoodsColumn, Qt::MatchFixedString);
            if (at <= 0) {
                // A column 货品信息表 no longer has is cleared.
                e->defaultGoodsColumn.clear();
                at = 0;
            }
            cboDefault->setCurrentIndex(at);
            chkOption[2]->setEnabled(true);
            chkOption[2]->setChecked(e->saveNewValue);
        }
    }
    m_showing = false;
}

// Runs when the user picks a type and when lstField_Click shows a field. The width box is written
// under m_writingWidth, so the text shown for another type is not taken as a new width: a field of
// code 10 and size 30 that is switched to another type and back shows 30 again.
void frmCustomize::cboStyle_Click()
{
    FieldEdit *e = selectedEdit();
    m_writingWidth = true;
    if (cboStyle->currentIndex() < 0) {
        txtValue->clear();
        txtValue->setEnabled(false);
        m_writingWidth = false;
        return;
    }
    const int code = cboStyle->currentData().toInt();
    // Code 10 is the one type whose width can be typed. The others show the text from SizeTextOf
    // in a locked box, and e->size keeps its value.
    if (code == 10) {
        txtValue->setText(QString::number(e ? e->size : 10));
        txtValue->setEnabled(true);
    } else {
        txtValue->setText(SizeTextOf(code, e ? e->size : 0));
        txtValue->setEnabled(false);
    }
    m_writingWidth = false;
    if (e)
        e->type = code;
}

void frmCustomize::txtValue_Change()
{
    FieldEdit *e = selectedEdit();
    if (!e || m_writingWidth)
        return;
    bool ok = false;
    // A width typed in the input method's full-width mode ("３０") is that width, not a text passed over.
    const double width = halfWidthForms(txtValue->text()).trimmed().toDouble(&ok);
    // Any number is kept: a width the engine cannot take is refused, with a message, by Apply.
    if (ok && std::abs(width) < 1e9)
        e->size = int(std::nearbyint(width));
}

void frmCustomize::chkOption_Click(int index)
{
    FieldEdit *e = selectedEdit();
    if (!e)
        return;
    // The statement below assigns through a conditional that picks one member of the edit, so
    // index 1 sets allowEmpty.
    const bool on = chkOption[index]->isChecked();
    (index == 0 ? e->required : index == 1 ? e->allowEmpty : e->saveNewValue) = on;
}

// The name is stored only for a choice made by the user in a table that has this box. Row 0 and no
// row at all both store an empty name.
void frmCustomize::cboDefault_Click()
{
    FieldEdit *e = selectedEdit();
    if (!e || !m_scripted || e->isProtected || m_showing)
        return;
    e->defaultGoodsColumn = cboDefault->currentIndex() <= 0 ? QString() : cboDefault->currentText();
}

void frmCustomize::cmdAdd_Click()
{
    UserService &ui = m_ws.ui();
    const std::optional<QString> answer = ui.inputBox(QStringLiteral("请输入新字段的名称:"));
    if (!answer || answer->trimmed().isEmpty())
        return;
    QString message;
    // A negative result means that nothing was added, and message then holds the reason to show.
    const int at = AddFieldEdit(m_edits, *answer, &message, m_takenNames);
    if (at < 0) {
        ui.message(message, MsgIcon::Warning);
        return;
    }
    auto *item = new QListWidgetItem(m_edits.at(at).name, lstField);
    // The index is stored before the row becomes current: selecting it fires lstField_Click, which
    // would read a missing index as 0 and show the first edit instead.
    item->setData(Qt::UserRole, at);
    lstField->setCurrentItem(item);
}

void frmCustomize::cmdDelete_Click()
{
    FieldEdit *e = selectedEdit();
    if (!e || e->isProtected || !m_mayAdd)
        return;
    // The edit is only marked. Taking it out of m_edits would shift the indexes held by the other
    // rows, and the apply could no longer see that the field is to go.
    e->deleted = true;
    const int row = lstField->currentRow();
    // takeItem gives up ownership of the item, so it is deleted here.
    delete lstField->takeItem(row);
    // The field that moved up into the freed row is selected, or the new last one: with three
    // rows, deleting row 1 leaves row 1 selected and deleting row 2 selects row 1. After the only
    // row is gone the result is -1.
    lstField->setCurrentRow(row < lstField->count() ? row : lstField->count() - 1);
    // Taking the item out may already have moved the selection to the wanted row, and
    // setCurrentRow then sends no signal.
    lstField_Click();
}

void frmCustomize::cmdRename_Click()
{
    FieldEdit *e = selectedEdit();
    if (!e || e->isProtected || !m_mayAdd)
        return;
    UserService &ui = m_ws.ui();
    const std::optional<QString> answer = ui.inputBox(QStringLiteral("请输入新的字段名称:"), QString(), e->name);
    if (!answer)
        return;
    QString message;
    // The rename works on the index into m_edits. The list text is changed only after
    // RenameFieldEdit has accepted the name.
    const int index = lstField->currentItem()->data(Qt::UserRole).toInt();
    if (!RenameFieldEdit(m_edits, index, *answer, &message, m_takenNames)) {
        // The beginning of the text is all that tells the two kinds of refusal apart here, so
        // rewording such a message can change its icon.
        ui.message(message, message.startsWith(QStringLiteral("对不起")) ? MsgIcon::Information : MsgIcon::Warning);
        return;
    }
    // The row takes the name that the edit now holds, not the answer as typed.
    lstField->currentItem()->setText(m_edits.at(index).name);
}

// The table is created in the database at once and does not wait for the apply command.
void frmCustomize::cmdCreate_Click()
{
    UserService &ui = m_ws.ui();
    const std::optional<QString> answer =
        ui.inputBox(QStringLiteral("请输入新建表的名称:"), QStringLiteral("新建数据表"), QStringLiteral("新建表名称"));
    if (!answer || answer->isEmpty())
        return;
    try {
        CreateUserTable(m_ws.core.CurrentDB.get(), *answer);
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        return;
    }
    const CustomTableInfo info = GetCustomInfo(m_ws.core.CurrentDB.get(), ui, *answer);
    // Without a descriptor there is nothing to list or select, so the lists stay as they are.
    if (info.tableName.isEmpty())
        return;
    // The descriptor goes in before the combo item that carries its index, because selecting the
    // item fires cboTables_Click, which looks it up. With four tables already read, the new one
    // gets index 4.
    m_tables.append(info);
    cboTables->addItem(*answer, int(m_tables.size()) - 1);
    cboTables->setCurrentIndex(cboTables->count() - 1);
}

void frmCustomize::cmdDrop_Click()
{
    const CustomTableInfo *info = chosenTable();
    if (!info || !info->userTable)
        return;
    UserService &ui = m_ws.ui();
    // The table dropped is the one the question names. While the question is open another click may
    // drop it and read the tables again, which replaces the descriptor it was chosen by.
    const QString table = info->tableName;
    // Kept so that a neighbour of the dropped table can be chosen once the list has been rebuilt.
    const int former = cboTables->currentIndex();
    // Its rows are lost for good: No is the default answer.
    if (!ui.askYesNo(QStringLiteral("您确实要删除数据表[%1]吗?\n\n警告:数据表中数据将全部丢失！").arg(cboTables->currentText())))
        return;
    // Dropped already by that other click: the work is done once.
    if (!m_ws.core.CurrentDB->tableExists(table))
        return;
    try {
        DropUserTable(m_ws.core.CurrentDB.get(), table);
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        return;
    }
    FrozenDrawing frozen(this);
    reload();
    // reload() has selected the first table. The former position is taken instead, or the last
    // one: dropping row 5 of six tables leaves rows 0 to 4 and selects row 4.
    if (cboTables->count() > 0)
        cboTables->setCurrentIndex(std::min(former, cboTables->count() - 1));
}

std::function<void()> frmCustomize::alone(void (frmCustomize::*command)())
{
    // A command pressed while another one (or the same one pressed before) still asks its questions
    // would change the table list or the field edits under it: 应用 would apply the same edits twice
    // and go on through edits read anew, a table dropped meanwhile would leave it without its table.
    // The first command does its work; the press that comes meanwhile is ignored.
    return [this, command] {
        if (m_working)
            return;
        // The flag is put back however the command ends, by an early return or by an exception, so
        // the window cannot stay locked.
        const QScopedValueRollback<bool> working(m_working, true);
        (this->*command)();
    };
}

void frmCustomize::reloadMainViews()
{
    // A workspace may have no posting views, and then there is nothing to read again.
    if (PostingViews *views = m_ws.postingViews) {
        views->requeryRecordView();
        views->requeryStockView();
        views->showViewTotals(3);
    }
}

// One button serves both tabs: on the scripts tab it saves the scripts of all listed tables, on
// the fields tab it applies the edits of the chosen table.
void frmCustomize::cmdExcute_Click()
{
    if (tbsCustomize->currentIndex() == 1) {
        SaveScripts();
        return;
    }
    const CustomTableInfo *info = chosenTable();
    if (!info)
        return;
    // The table and the edits applied are those shown when 应用 was pressed: another table chosen
    // while the apply asks reads that table's fields into the window, which are not the edits the
    // user asked to apply to this one.
    const CustomTableInfo table = *info;
    const FieldEdits edits = m_edits;
    const ApplyOutcome outcome = ApplyFieldChanges(m_ws.core.CurrentDB.get(), m_ws.ui(), m_ws.settings, table, edits);
    // Any other outcome leaves m_edits and the editors as they are, so the user can correct the
    // entry and apply again.
    if (outcome != ApplyOutcome::Applied)
        return;
    emit m_ws.settingsChanged();
    reloadMainViews();
    FrozenDrawing frozen(this);
    // The field is remembered by name, since the reload builds new items and their rows may differ
    // after the apply.
    const QString selected = lstField->currentItem() ? lstField->currentItem()->text() : QString();
    cboTables_Click();
    // The reload selected the first row. Undoing that leaves nothing selected when the remembered
    // field is not found again, for example under another name.
    lstField->setCurrentRow(-1);
    for (int i = 0; i < lstField->count(); ++i)
        if (!selected.isEmpty() && lstField->item(i)->text().compare(selected, Qt::CaseInsensitive) == 0) {
            lstField->setCurrentRow(i);
            break;
        }
    lstField_Click();
}

// Both lists have already moved when this runs, so the change signal caused by setting the text
// stores it under the pair now shown and not under the former one.
void frmCustomize::cboProcedure_Click()
{
    const CustomTableInfo *info = chosenScriptTable();
    if (!info || cboProcedure->currentIndex() < 0)
        return;
    const QString body = ScriptBody(info->scripts, cboProcedure->currentText());
    // Putting a different text into the box keeps it as the procedure's body, as typing does.
    if (txtScript->toPlainText() != body)
        txtScript->setPlainText(body);
}

void frmCustomize::txtScript_Change()
{
    CustomTableInfo *info = chosenScriptTable();
    if (!info || cboProcedure->currentIndex() < 0)
        return;
    // The box shows LF; bodies keep the CR LF the entry window's scripts are stored with.
    QString body = txtScript->toPlainText();
    // Line ends are first reduced to LF, so that a CR LF already in the text does not become CR CR
    // LF: "a\r\nb" turns into "a\nb" and then back into "a\r\nb".
    body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // This changes the descriptor in memory; the database gets the text in SaveScripts.
    KeepScriptBody(info->scripts, cboProcedure->currentText(), body);
}

// Gathers the scripts of the listed document tables and hands them to the free function of the
// same name in a single call. It runs from the scripts tab, where ShowTabPage has already filled
// cboActions.
void frmCustomize::SaveScripts()
{
    Database &db = m_ws.core.CurrentDB.get();
    QList<QPair<int, QStringList>> kinds;
    for (int i = 0; i < cboActions->count(); ++i) {
        CustomTableInfo &info = m_tables[cboActions->itemData(i).toInt()];
        const int kind = RecordKindOfTable(info.tableName);
        // A kind not edited here is written as it is stored now: another workstation may have saved
        // its scripts since this window read them, and the text read then would undo that save.
        if (info.scripts == m_scriptsRead.value(info.tableName))
            info.scripts = StoredScripts(db, m_ws.ui(), kind);
        kinds.append({kind, info.scripts});
    }
    // The texts written become the new state to compare with. When the save reports failure the
    // old state stays, so edited scripts still differ from it and are written at the next try.
    if (kv::SaveScripts(db, m_ws.ui(), kinds))
        for (const auto &[kind, items] : kinds)
            for (const CustomTableInfo &info : m_tables)
                if (info.documentTable && RecordKindOfTable(info.tableName) == kind)
                    m_scriptsRead.insert(info.tableName, items);
    // A kind that was not edited may have just taken over a newer stored text, and the box has to
    // show that one.
    cboProcedure_Click();
}

} // namespace kv
