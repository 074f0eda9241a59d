/*
 * Runs one dialog that serves as either the stock-check list or the merge list, depending on
 * lAction. The caller sets lAction before LoadDefault, because the captions, the list contents and
 * the meaning of the four buttons all follow from it. Ticks choose what the delete button takes,
 * while the selected row is the check to make current or the item to merge into. Database changes
 * go through DeleteChecks, SetCurrentCheck and MergeItems, and their outcome decides whether the
 * list is changed too. Code that changes the list with its signals blocked then refreshes the
 * button states itself.
 */
#include "stockcheck/frmCheckMan.h"

#include "platform/ui/ChosenItem.h"
#include "core/StatusLine.h"
#include "core/frmTrack.h"
#include "platform/UserService.h"
#include "posting/PostResult.h"
#include "posting/PostingServices.h"
#include "stockcheck/CheckRecords.h"
#include "stockcheck/StockCheck.h"
#include "stockcheck/MergeItems.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kCheckRunning = QStringLiteral("对不起!其他用户正在盘库,不能更改当前盘库记录!");
const QString kNothingToDelete = QStringLiteral("对不起!没有可供删除的项目!");

struct ModeTexts
{
    // UTF-8 literals, so LoadDefault turns them into QString with fromUtf8; it reads the row at
    // lAction - 1, so mode 3 takes the customer texts at index 2.
    const char *caption, *heading, *target, *add;
};
// Modes 1 goods codes, 2 employees, 3 customers.
const ModeTexts kMergeTexts[3] = {
    {"合并货品编码", "合并下列货品编码:", "合并为:", "新增项目(&N)"},
    {"合并雇员信息", "合并下列雇员信息:", "合并为:", "新建项目(&N)"},
    {"合并客户信息", "合并下列客户信息:", "合并为:", "新建项目(&N)"},
};

} // namespace

// Builds the controls all modes share, with lAction still 0; captions and rows come only with
// LoadDefault.
frmCheckMan::frmCheckMan(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmCheckMan"));
    setWindowTitle(QStringLiteral("盘库记录管理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1[0] = new QLabel(QStringLiteral("现有盘库记录(盘库日期):"), this);
    Label1[1] = new QLabel(QStringLiteral("当前盘库记录:"), this);
    for (int i = 0; i < 2; ++i)
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    lstChecks = new QListWidget(this);
    lstChecks->setObjectName(QStringLiteral("lstChecks"));
    static const char *buttons[4] = {"新建记录(&N)", "删除记录(&D)", "置为当前(&C)", "退出(&Y)"};
    for (int i = 0; i < 4; ++i) {
        cmbButton[i] = new QPushButton(QString::fromUtf8(buttons[i]), this);
        cmbButton[i]->setObjectName(QStringLiteral("cmbButton_%1").arg(i));
        // A QDialog would otherwise let Enter press one of these buttons, and two of them delete
        // or merge.
        cmbButton[i]->setAutoDefault(false);
        // The index is captured by value, since the loop variable is gone by the time a click
        // arrives; cmbButton_Click tells the buttons apart by it.
        connect(cmbButton[i], &QPushButton::clicked, this, [this, i] { cmbButton_Click(i); });
    }
    lblCurrent = new QLabel(QStringLiteral("2004年01月01日00时00分"), this);
    lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    // A code or name to merge into as stored, never taken for formatting where it looks like markup.
    lblCurrent->setTextFormat(Qt::PlainText);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1[0], 0, 0, 1, 2);
    grid->addWidget(lstChecks, 1, 0, 4, 1);
    for (int i = 0; i < 4; ++i)
        grid->addWidget(cmbButton[i], 1 + i, 1);
    auto *current = new QHBoxLayout;
    current->addWidget(Label1[1]);
    current->addWidget(lblCurrent, 1);
    grid->addLayout(current, 5, 0, 1, 2);
    setFixedSize(360, 230);

    // A single pick can raise both this signal and the next one. The handler only derives button
    // states and the label from the present selection, so running twice does no harm.
    connect(lstChecks, &QListWidget::currentRowChanged, this, [this](int) { lstChecks_Click(); });
    connect(lstChecks, &QListWidget::itemSelectionChanged, this, [this] { lstChecks_Click(); });
    // itemChanged reports any change of an item's data, not just ticks, which is one reason the
    // code that fills the list blocks its signals.
    connect(lstChecks, &QListWidget::itemChanged, this, [this](QListWidgetItem *) { lstChecks_ItemCheck(); });
}

frmCheckMan::~frmCheckMan() = default;

// The key stored with the row when it was added: the check's id in mode 0, the key TrackLookup
// returned in the merge modes.
qint64 frmCheckMan::keyOf(const QListWidgetItem *item) const
{
    return item->data(Qt::UserRole).toLongLong();
}

QListWidgetItem *frmCheckMan::selectedItem() const
{
    return ChosenItem(lstChecks);
}

bool frmCheckMan::anyChecked() const
{
    for (int i = 0; i < lstChecks->count(); ++i)
        if (lstChecks->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

// Fills the list only in mode 0; the merge modes start with no rows and get them from addItem. An
// lAction outside 0 to 3 returns before any selection or button handling.
void frmCheckMan::LoadDefault()
{
    try {
        lblCurrent->setText(QStringLiteral("无"));
        // Nothing is ticked yet; lstChecks_ItemCheck enables the button with the first tick.
        cmbButton[1]->setEnabled(false);
        if (lAction == 0) {
            setWindowTitle(QStringLiteral("盘库记录管理"));
            Label1[0]->setText(QStringLiteral("现有盘库记录(盘库日期):"));
            Label1[1]->setText(QStringLiteral("当前盘库记录:"));
            cmbButton[0]->setText(QStringLiteral("新建记录(&N)"));
            cmbButton[1]->setText(QStringLiteral("删除记录(&D)"));
            cmbButton[2]->setText(QStringLiteral("置为当前(&C)"));
            cmbButton[3]->setText(QStringLiteral("退出(&X)"));
            // Holds for the rest of this branch, so clearing and filling do not run the click and
            // tick handlers for half-built rows. The view still updates, because its model is a
            // separate object.
            const QSignalBlocker block(lstChecks);
            lstChecks->clear();
            for (const CheckEntry &c : ListChecks(m_ws.core.CurrentDB.get())) {
                auto *item = new QListWidgetItem(c.text, lstChecks);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
                item->setData(Qt::UserRole, c.id);
                // If no listed check has the id in the settings, the label keeps the 无 set above.
                if (c.id == m_ws.settings.CheckID)
                    lblCurrent->setText(c.text);
            }
            m_maintainChecks = m_ws.hasRight(10, 3);
            cmbButton[0]->setEnabled(m_maintainChecks);
        } else if (lAction >= 1 && lAction <= 3) {
            const ModeTexts &t = kMergeTexts[lAction - 1];
            setWindowTitle(QString::fromUtf8(t.caption));
            Label1[0]->setText(QString::fromUtf8(t.heading));
            Label1[1]->setText(QString::fromUtf8(t.target));
            cmbButton[0]->setText(QString::fromUtf8(t.add));
            cmbButton[1]->setText(QStringLiteral("删除项目(&D)"));
            cmbButton[2]->setText(QStringLiteral("合并项目(&C)"));
            cmbButton[3]->setText(QStringLiteral("退出(&X)"));
        } else {
            return;
        }
        // No check, and no merge target, is selected until the user picks one; the list taking the
        // focus picks none.
        lstChecks->setCurrentIndex(QModelIndex());
        // Called directly because clearing a selection that is already empty emits no signal, and
        // the buttons would keep their old state.
        lstChecks_Click();
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

// Derives the state of the third button, and in the merge modes the target label, from the
// selection. With nothing selected the label keeps its old text, so removeItems resets it itself.
void frmCheckMan::lstChecks_Click()
{
    QListWidgetItem *item = selectedItem();
    if (lAction == 0) {
        // Changing the current check rebuilds its queries: it needs 维护盘库记录 like new and delete.
        cmbButton[2]->setEnabled(item && m_maintainChecks && keyOf(item) != m_ws.settings.CheckID);
        return;
    }
    if (item)
        lblCurrent->setText(item->text());
    const clsPrivate *user = m_ws.currentUser();
    // A merge needs a target and at least one other item: with one row the button is off, with two
    // it is on for the senior administrator. A missing target does not disable it; merge() reports
    // that.
    cmbButton[2]->setEnabled(lstChecks->count() >= 2 && user && user->ID() == kSeniorAdministratorID);
}

// The right counts only in mode 0, where the button deletes stored checks; in the merge modes it
// merely shortens the list.
void frmCheckMan::lstChecks_ItemCheck()
{
    cmbButton[1]->setEnabled(anyChecked() && (lAction != 0 || m_maintainChecks));
}

// Sends the click to the command for the present mode. An exception from any of them ends here as
// a warning, since it must not pass through Qt's event loop.
void frmCheckMan::cmbButton_Click(int index)
{
    try {
        switch (index) {
        case 0: lAction == 0 ? newCheck() : addItem(); break;
        case 1: lAction == 0 ? deleteChecks() : removeItems(); break;
        case 2: lAction == 0 ? setCurrent() : merge(); break;
        // Hiding a dialog also ends its exec(), so control returns to ShowCheckManWindow.
        default: hide(); break;
        }
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

// Creates no check itself: it records the confirmed wish and closes the window, and
// ShowCheckManWindow passes the answer to its caller.
void frmCheckMan::newCheck()
{
    UserService &ui = m_ws.ui();
    if (!m_maintainChecks)
        return;
    // A new check would silently leave the running one unended.
    if (StockCheckRunning(m_ws.core.CurrentDB.get(), ui)) {
        ui.message(QStringLiteral("对不起!正在盘库,不能创建新的盘库记录!"), MsgIcon::Information);
        return;
    }
    if (!ui.askYesNo(QStringLiteral("您确实要创建新的盘库登记记录吗?"), false))
        return;
    CreatNewCheck = true;
    hide();
}

void frmCheckMan::deleteChecks()
{
    UserService &ui = m_ws.ui();
    if (!m_maintainChecks)
        return;
    if (lstChecks->count() == 0) {
        ui.message(kNothingToDelete, MsgIcon::Information);
        return;
    }
    // Anything but an explicit yes counts as a refusal.
    if (ui.message(QStringLiteral("您确实要删除所选定的盘库记录吗?"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No,
                   QStringLiteral("删除确认"))
        != MsgAnswer::Yes)
        return;
    QList<qint64> ids;
    for (int i = 0; i < lstChecks->count(); ++i)
        if (lstChecks->item(i)->checkState() == Qt::Checked)
            ids << keyOf(lstChecks->item(i));
    // All ticked checks go in one call, and the rows leave the list only when it reports Done.
    const CheckChange out = DeleteChecks(m_ws.core.CurrentDB.get(), ui, ids);
    if (out.result == CheckChange::CheckRunning) {
        ui.message(QStringLiteral("对不起!正在进行的盘库记录不能删除!"), MsgIcon::Information);
        return;
    }
    if (out.result == CheckChange::Failed) {
        ui.message(out.error, MsgIcon::Warning);
        return;
    }
    if (out.result != CheckChange::Done)
        return;
    takeTickedItems();
    // takeTickedItems works with signals blocked, so neither handler has run; both button states
    // are brought up to date here.
    cmbButton[1]->setEnabled(false);
    lstChecks_Click();
}

void frmCheckMan::setCurrent()
{
    UserService &ui = m_ws.ui();
    QListWidgetItem *item = selectedItem();
    if (!item || !m_maintainChecks)
        return;
    // Asked before the question, so the user is not asked in vain; a check may still start while
    // the question is open, hence the CheckRunning case below.
    if (StockCheckRunning(m_ws.core.CurrentDB.get(), ui)) {
        ui.message(kCheckRunning, MsgIcon::Information);
        return;
    }
    if (ui.message(QStringLiteral("您确实要将指定的盘库记录置为当前盘库记录吗?"), MsgIcon::Question, MsgButtons::YesNo,
                   MsgAnswer::No, QStringLiteral("当前盘库调整确认"))
        != MsgAnswer::Yes)
        return;
    const CheckChange out = SetCurrentCheck(m_ws.core.CurrentDB.get(), ui, m_ws.settings, keyOf(item));
    switch (out.result) {
    case CheckChange::CheckRunning: ui.message(kCheckRunning, MsgIcon::Information); return;
    case CheckChange::NotLocked: return;
    case CheckChange::Failed:
        // A failure without a text is passed over silently instead of showing an empty message.
        if (!out.error.isEmpty())
            ui.message(out.error, MsgIcon::Warning);
        return;
    case CheckChange::Done:
    case CheckChange::Missing: break;
    }
    lblCurrent->setText(item->text());
    if (m_ws.view.StockViewKind != 0 && m_ws.postingViews)
        m_ws.postingViews->requeryStockView();
    // The selection has not changed, so no signal comes; the button is worked out again against
    // the CheckID in the settings.
    lstChecks_Click();
}

void frmCheckMan::addItem()
{
    UserService &ui = m_ws.ui();
    QListWidgetItem *selected = selectedItem();
    // TrackLookup numbers its kinds differently from lAction: goods 1 becomes 0, customers 3
    // becomes 1, employees stay 2.
    const int kind = lAction == 1 ? 0 : lAction == 3 ? 1 : 2;
    TrackServices services{m_ws.core.CurrentDB.get(), ui, nullptr, m_ws.settings.AutoCapital, {}};
    qint32 key = 0;
    const QString text = TrackLookup(services, selected ? selected->text() : QString(), key, kind);
    if (text.isEmpty()) {
        lstChecks_Click();
        return;
    }
    // Duplicates are recognised by key, not by text. This also keeps the merge target's key from
    // turning up among the items merged into it.
    for (int i = 0; i < lstChecks->count(); ++i)
        if (keyOf(lstChecks->item(i)) == key) {
            ui.message(QStringLiteral("对不起!您指定的项目已存在!"), MsgIcon::Warning);
            return;
        }
    {
        const QSignalBlocker block(lstChecks);
        auto *item = new QListWidgetItem(text, lstChecks);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, qint64(key));
    }
    lstChecks_Click();
}

// Shortens the list of merge candidates only; nothing in the database is touched.
void frmCheckMan::removeItems()
{
    UserService &ui = m_ws.ui();
    if (lstChecks->count() == 0) {
        ui.message(kNothingToDelete, MsgIcon::Information);
        return;
    }
    if (ui.askYesNo(QStringLiteral("您确实要删除所选定项目吗?"), false))
        takeTickedItems();
    cmbButton[1]->setEnabled(false);
    // When the target itself was taken out, its name must not stay on show, and lstChecks_Click
    // would leave it there.
    if (!selectedItem())
        lblCurrent->setText(QStringLiteral("无"));
    lstChecks_Click();
}

// Takes the ticked items out of the list. When the selected item goes with them, no item is
// selected afterwards: the list would otherwise pass the selection on to a neighbour, which the
// user never picked, as the check to make current or the item to merge into.
void frmCheckMan::takeTickedItems()
{
    // Without this, taking the selected row would run lstChecks_Click for the neighbour and write
    // its name into the label as the target.
    const QSignalBlocker block(lstChecks);
    QListWidgetItem *const selected = lstChecks->currentItem();
    bool selectedTaken = false;
    // Runs from the end because taking a row moves the later ones up: with rows 1 and 2 ticked, a
    // forward loop would take row 1 and then step over the old row 2.
    for (int i = lstChecks->count() - 1; i >= 0; --i)
        if (lstChecks->item(i)->checkState() == Qt::Checked) {
            QListWidgetItem *item = lstChecks->takeItem(i);
            selectedTaken = selectedTaken || item == selected;
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete item;
        }
    if (selectedTaken) {
        lstChecks->clearSelection();
        lstChecks->setCurrentIndex(QModelIndex());
    }
}

// Merges every other listed item into the selected one, whether ticked or not.
void frmCheckMan::merge()
{
    UserService &ui = m_ws.ui();
    Database &db = m_ws.core.CurrentDB.get();
    if (StockCheckRunning(db, ui)) {
        ui.message(kCheckRunning, MsgIcon::Information);
        return;
    }
    QListWidgetItem *target = selectedItem();
    // Relies on MergeKind using the same numbers as lAction.
    const MergeKind kind = static_cast<MergeKind>(lAction);
    if (!target) {
        ui.message(kind == MergeKind::Goods       ? QStringLiteral("对不起!请指定合并目标货品编码!")
                   : kind == MergeKind::Customers ? QStringLiteral("对不起!请指定合并目标客户信息!")
                                                  : QStringLiteral("对不起!请指定合并目标雇员信息!"),
                   MsgIcon::Information);
        return;
    }
    // lstChecks_Click has copied the selected item's text into this label, so it names the target.
    const QString bracket = QStringLiteral("[") + lblCurrent->text() + QStringLiteral("]");
    const QString question = kind == MergeKind::Goods
        ? QStringLiteral("您确实要将列表中所有货品编码合并吗?\n合并为:") + bracket
        : kind == MergeKind::Employees ? QStringLiteral("您确实要将列表中所有雇员信息合并吗?\n") + bracket
                                       : QStringLiteral("您确实要将列表中的客户合并吗?\n") + bracket;
    if (ui.message(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) == MsgAnswer::No)
        return;

    QList<qint64> others;
    for (int i = 0; i < lstChecks->count(); ++i)
        if (lstChecks->item(i) != target)
            others << keyOf(lstChecks->item(i));
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("更新数据表,"), true);
    const MergeOutcome out = MergeItems(db, ui, kind, keyOf(target), others);
    ShowStatus(ui, QString(), false);
    // Restored before the outcome is handled, so the messages below do not appear under a wait
    // cursor.
    ui.setWaitCursor(false);
    switch (out.result) {
    case MergeOutcome::Merged: {
        // Copied first, because clear() deletes the items and target would then point to a
        // destroyed one.
        const QString text = target->text();
        const qint64 key = keyOf(target);
        {
            const QSignalBlocker block(lstChecks);
            lstChecks->clear();
            auto *item = new QListWidgetItem(text, lstChecks);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setData(Qt::UserRole, key);
            // Only the target remains, selected again, so further items can be added and merged
            // into it; with one row the merge button goes off.
            lstChecks->setCurrentItem(item);
        }
        lstChecks_Click();
        ui.message(kind == MergeKind::Goods       ? QStringLiteral("恭喜!货品编码合并成功!")
                   : kind == MergeKind::Customers ? QStringLiteral("恭喜!客户信息合并成功!")
                                                  : QStringLiteral("恭喜!雇员信息合并成功!"),
                   MsgIcon::Information);
        break;
    }
    case MergeOutcome::CheckRunning: ui.message(kCheckRunning, MsgIcon::Information); break;
    case MergeOutcome::NotLocked: break;
    case MergeOutcome::Failed: ui.message(out.error, MsgIcon::Warning); break;
    }
    // Requeried whatever the outcome was; a customer merge leaves the stock view alone.
    if (PostingViews *views = m_ws.postingViews) {
        views->requeryRecordView();
        if (kind != MergeKind::Customers)
            views->requeryStockView();
    }
}

// The mode is set between construction and LoadDefault, which depends on it. The window lives only
// for this call, so its answer is read after exec() returns; an exception is shown and counts as
// no new check.
bool ShowCheckManWindow(Workspace &ws, int lAction)
{
    try {
        frmCheckMan w(ws, QApplication::activeWindow());
        w.lAction = lAction;
        w.LoadDefault();
        w.exec();
        return lAction == 0 && w.CreatNewCheck;
    } catch (...) {
        ws.ui().message(currentExceptionText(), MsgIcon::Warning);
        return false;
    }
}

} // namespace kv
