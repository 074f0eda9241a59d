/*
 * Lets the user choose goods by category, code or free condition and writes the goods chosen to a
 * new account set. The choices of the three tabs live in m_items, while one list widget shows a
 * single tab at a time, so the list must be copied back into m_items before it is refilled or the
 * choices are read. RefreshItems does both halves, and m_listedTab tells which tab the rows on
 * screen belong to. Adding, removing and merging change m_items or the list and then bring the
 * other into line. Splitting builds one condition from all three tabs, asks for a target file and
 * hands both to SplitAccountSet.
 */
#include "maintenance/frmDevider.h"

#include "core/RegistrySettings.h"
#include "core/StatusLine.h"
#include "core/TableInfo.h"
#include "core/ui/ShellDialogs.h"
#include "maintenance/AccountSplit.h"
#include "platform/Database.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

// These three names are read in the constructor and written by the click handlers. Their spelling
// is part of the stored data: a changed name would no longer find the user's earlier choice.
const QString kShowChosen = QStringLiteral("DevidShow");
const QString kReverse = QStringLiteral("DividReverse");
const QString kRemain = QStringLiteral("DividRemain");

bool containsNoCase(const QStringList &list, const QString &value)
{
    return list.contains(value, Qt::CaseInsensitive);
}

// Keeps the list from repainting while it is rebuilt.
class FrozenUpdates
{
public:
    // The destructor switches repainting on without looking at the earlier state, so of two nested
    // guards on one widget the inner one would end the freeze early. The widget must outlive the
    // guard.
    explicit FrozenUpdates(QWidget *w) : m_widget(w) { m_widget->setUpdatesEnabled(false); }
    ~FrozenUpdates() { m_widget->setUpdatesEnabled(true); }

private:
    QWidget *m_widget;
};

} // namespace

// Widgets are built first, then the signals connected, then the stored choices restored, and the
// list filled last, because fillList needs the labels, boxes and buttons as well as the state of
// chkOption.
frmDevider::frmDevider(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmDevider"));
    setWindowTitle(QStringLiteral("数据库拆分工具--拆分条件"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    tbsOption = new QTabBar(this);
    tbsOption->setObjectName(QStringLiteral("tbsOption"));
    // The order is fixed: tab index 0, 1, 2 selects m_items[0], [1], [2]. The first addTab already
    // makes its tab current, but nothing is connected yet, so no fill starts while the list does
    // not exist.
    for (const char *tab : {"类别样式", "编码样式", "高级条件"})
        tbsOption->addTab(QString::fromUtf8(tab));
    layout->addWidget(tbsOption);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    lstDivider = new QListWidget(this);
    lstDivider->setObjectName(QStringLiteral("lstDivider"));
    lstDivider->setMouseTracking(true);
    left->addWidget(lstDivider, 1);
    auto *counts = new QHBoxLayout;
    // lblInfo[0] is the fixed caption; lblInfo[1] is the number that fillList and removeItems
    // rewrite.
    for (int i = 0; i < 2; ++i) {
        lblInfo[i] = new QLabel(i == 0 ? QStringLiteral("项目数:") : QStringLiteral("0"), this);
        lblInfo[i]->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
        counts->addWidget(lblInfo[i]);
    }
    counts->addStretch();
    left->addLayout(counts);
    // The pointer is taken by reference, so the call sets the member itself. The object name
    // equals the member's name.
    const auto check = [this](QCheckBox *&box, const char *name, const char *text) {
        box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QLatin1String(name));
    };
    check(chkOption, "chkOption", "显示选中项目");
    check(chkRemain, "chkRemain", "保留冗余货品");
    check(chkReverse, "chkReverse", "条件取反");
    for (QCheckBox *box : {chkOption, chkRemain, chkReverse})
        left->addWidget(box);
    body->addLayout(left, 1);

    auto *buttons = new QVBoxLayout;
    const auto button = [&](QPushButton *&b, const char *name, const char *text) {
        b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them, perhaps starting a removal or a split.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(cmdClear, "cmdClear", "清除(&C)");
    button(cmdCombine, "cmdCombine", "合并(&J)");
    button(cmdEdit, "cmdEdit", "编辑(&E)");
    button(cmdAdd, "cmdAdd", "添加(&A)");
    button(cmdDel, "cmdDel", "删除(&D)");
    // 编辑 already answers Alt+E.
    button(cmdExcute, "cmdExcute", "执行(&R)");
    buttons->addStretch();
    button(cmdClose, "cmdClose", "关闭(&X)");
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    resize(460, 360);

    // A tab chosen in any way (mouse, arrow keys, wheel) lists its own items; a click on the tab
    // already shown lists them again.
    connect(tbsOption, &QTabBar::currentChanged, this, [this](int) { RefreshItems(true, false); });
    connect(tbsOption, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index == tbsOption->currentIndex())
            RefreshItems(true, false);
    });
    // clicked comes from the user's action and not from setChecked, so restoring the boxes further
    // down neither writes the settings again nor refills the list. The refill stores the ticks
    // first: with A, B, C listed and B ticked, switching the box on leaves B alone, still ticked.
    connect(chkOption, &QCheckBox::clicked, this, [this] {
        RegistrySettings().setSetting(kShowChosen, chkOption->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        RefreshItems(true, false);
    });
    connect(chkReverse, &QCheckBox::clicked, this, [this] {
        RegistrySettings().setSetting(kReverse, chkReverse->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(chkRemain, &QCheckBox::clicked, this, [this] {
        RegistrySettings().setSetting(kRemain, chkRemain->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { addItems(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { removeItems(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        // The refill must not store first, since the ticks still on screen would go straight back
        // into the list just emptied.
        m_items[shownTab() - 1].clear();
        RefreshItems(false, false);
    });
    connect(cmdCombine, &QPushButton::clicked, this, [this] { combineConditions(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { editCondition(); });
    connect(cmdExcute, &QPushButton::clicked, this, [this] { split(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // The tip follows the pointer over the list (no button held): the whole text of the entry under
    // it, or nothing where there is no entry; an entered-item signal alone left the last entry's text
    // standing below the entries.
    lstDivider->viewport()->setMouseTracking(true);
    // A scroll area gets its mouse events through the viewport, so a filter on the list widget
    // itself would not see the moves.
    lstDivider->viewport()->installEventFilter(this);

    RegistrySettings settings;
    // Only a stored 0 hides the values not chosen; a value that is no choice counts as not stored.
    chkOption->setChecked(StoredBool(settings, kShowChosen, true));
    // Here only a stored "1" ticks the box; both this one and the next start unticked when nothing
    // is stored.
    chkReverse->setChecked(settings.setting(kReverse, QStringLiteral("0")) == QLatin1String("1"));
    chkRemain->setChecked(settings.setting(kRemain, QStringLiteral("0")) == QLatin1String("1"));
    // The first fill has nothing to store: m_listedTab is still 0 and no rows exist.
    RefreshItems(false, false);
}

bool frmDevider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstDivider->viewport() && event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() == Qt::NoButton) {
            const QListWidgetItem *item = lstDivider->itemAt(move->position().toPoint());
            // A category, code or condition as stored: one that looks like markup (型号<a OR 型号>z)
            // would be taken for formatting by the tip and lose its brackets, so it goes escaped.
            const QString tip = item ? item->text() : QString();
            // Once the text is markup, white-space:pre keeps its blanks and stops the tip from
            // wrapping it. Plain text goes in unchanged, since escaping it would show the entities
            // literally.
            lstDivider->setToolTip(Qt::mightBeRichText(tip) ? QStringLiteral("<p style='white-space:pre'>")
                                                                  + tip.toHtmlEscaped() + QStringLiteral("</p>")
                                                            : tip);
        }
    }
    // The move is only watched, not consumed, so the list still handles it.
    return QDialog::eventFilter(watched, event);
}

int frmDevider::shownTab() const
{
    // Tabs count from 1 here because 0 in m_listedTab means that nothing is listed yet; users of
    // m_items subtract 1 again.
    return tbsOption->currentIndex() + 1;
}

QStringList frmDevider::tickedEntries() const
{
    QStringList ticked;
    for (int i = 0; i < lstDivider->count(); ++i)
        if (lstDivider->item(i)->checkState() == Qt::Checked)
            ticked << lstDivider->item(i)->text();
    return ticked;
}

QStringList frmDevider::allEntries() const
{
    QStringList all;
    for (int i = 0; i < lstDivider->count(); ++i)
        all << lstDivider->item(i)->text();
    return all;
}

// Files the rows under m_listedTab, not under shownTab: when the user changes tabs the tab bar has
// already moved on while the list still holds the old tab's rows. On tabs 1 and 2 a tick means
// chosen, so unticked rows are dropped. On tab 3 every row is a condition in force and a tick only
// marks it for merging or deleting, so all are kept.
void frmDevider::storeList()
{
    if (m_listedTab == 1 || m_listedTab == 2)
        m_items[m_listedTab - 1] = tickedEntries();
    else if (m_listedTab == 3)
        m_items[2] = allEntries();
}

// Three calls are in use. (true, false) saves the rows and then lists the shown tab; (true, true)
// only saves them; (false, false) rebuilds the list from m_items and drops whatever the rows held,
// for callers that have just changed m_items. An exception is shown to the user and reported as
// false.
bool frmDevider::RefreshItems(bool store, bool storeOnly)
{
    UserService &ui = m_ws.ui();
    FrozenUpdates frozen(lstDivider);
    try {
        if (store)
            storeList();
        if (store && storeOnly)
            return true;
        ui.setWaitCursor(true);
        ShowStatus(ui, QStringLiteral("正在更新项目显示,"), true);
        fillList(shownTab());
        ShowStatus(ui, QString(), false);
        return true;
    } catch (const std::exception &e) {
        ShowStatus(ui, QString(), false);
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        return false;
    }
}

void frmDevider::fillList(int tab)
{
    // This deletes the rows together with their ticks, so storeList has to run before, when they
    // still matter.
    lstDivider->clear();
    const bool listTab = tab != 3;
    chkOption->setVisible(listTab);
    chkRemain->setVisible(!listTab);
    cmdCombine->setVisible(!listTab);
    cmdEdit->setVisible(!listTab);
    const QStringList &items = m_items[tab - 1];
    const auto add = [this](const QString &text, bool checkable, bool ticked) {
        auto *item = new QListWidgetItem(text, lstDivider);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checkable && ticked ? Qt::Checked : Qt::Unchecked);
    };
    // The conditions of tab 3 exist only in m_items, so they are listed from there whatever
    // chkOption says, and come up unticked. For the other tabs the chosen items are listed, all
    // ticked.
    if (!listTab || chkOption->isChecked()) {
        for (const QString &item : items)
            add(item, true, listTab);
    } else {
        // Many goods can share a category, hence DISTINCT. Rows without a value are left out, as
        // they offer nothing to tick.
        const QString sql = tab == 1 ? QStringLiteral("SELECT DISTINCT 类别 FROM 货品信息表 WHERE 类别 IS NOT NULL ORDER BY 类别")
                                     : QStringLiteral("SELECT 货品编码 FROM 货品信息表 WHERE 货品编码 IS NOT NULL ORDER BY 货品编码");
        QSqlQuery values = m_ws.core.CurrentDB->exec(sql);
        while (values.next()) {
            const QString value = values.value(0).toString();
            // Case is ignored, so a chosen "ab1" ticks the stored value "AB1".
            add(value, true, containsNoCase(items, value));
        }
    }
    // Counts the rows listed, ticked or not.
    lblInfo[1]->setText(QString::number(lstDivider->count()));
    // From here on storeList files the rows under this tab.
    m_listedTab = tab;
}

// On tabs 1 and 2 the answer is a pattern that is expanded at once into the values matching it
// now; goods added later under a matching code are not picked up. On tab 3 the answer is itself
// the new condition.
void frmDevider::addItems()
{
    UserService &ui = m_ws.ui();
    const int tab = shownTab();
    QString answer;
    try {
        if (tab != 3) {
            const QString current = lstDivider->currentItem() ? lstDivider->currentItem()->text() : QString();
            answer = ui.inputBox(QStringLiteral("请输入新项目名(可以采用统配符):"), {}, current).value_or(QString());
        } else if (const auto ask = m_ws.services().get<AskFilter>()) {
            // The filter service gets the goods table's select statement to work on. Where no such
            // service is registered the answer stays empty and nothing is added.
            const TableInfo goods = GetTableInfo(QStringLiteral("货品信息表"), false, nullptr, QString(),
                                                 m_ws.core.CurrentDB.get(), m_ws.settings, ui);
            answer = ask(goods.SelectSql, QStringLiteral("货品信息表"));
        }
        answer = answer.trimmed();
        if (answer.isEmpty())
            return;
        ShowStatus(ui, QStringLiteral("正在计算并更新项目,"), true);
        ui.setWaitCursor(true);
        // Saves the ticks made since the last fill. The refill at the end reads m_items alone and
        // would lose them.
        RefreshItems(true, true);
        QStringList &items = m_items[tab - 1];
        QStringList added;
        if (tab != 3) {
            // The pattern is a bound value: the database's LIKE knows the old wildcards.
            const QString sql = tab == 1 ? QStringLiteral("SELECT DISTINCT 类别 FROM 货品信息表 WHERE 类别 LIKE ? ORDER BY 类别")
                                         : QStringLiteral("SELECT 货品编码 FROM 货品信息表 WHERE 货品编码 LIKE ? ORDER BY 货品编码");
            QSqlQuery values = m_ws.core.CurrentDB->exec(sql, {answer});
            while (values.next()) {
                const QString value = values.value(0).toString();
                // Checks the values found in this run too, so two stored spellings that differ
                // only in case give one entry.
                if (!containsNoCase(items, value) && !containsNoCase(added, value))
                    added << value;
            }
        } else if (!containsNoCase(items, answer)) {
            added << answer;
        }
        if (!added.isEmpty()) {
            // A first batch keeps the order of its query. Later ones are appended and need sorting
            // in: A, C plus B becomes A, C, B and then A, B, C.
            const bool had = !items.isEmpty();
            items += added;
            if (had) {
                // In the order the set itself sorts text (Chinese by pinyin, letters without regard to
                // case), whatever language the desktop runs in: the list of every value shows them so.
                std::stable_sort(items.begin(), items.end(),
                                 [](const QString &a, const QString &b) { return compareStoredText(a, b) < 0; });
            }
        }
        // Without storing, because the rows on screen do not contain the new items yet and would
        // overwrite them.
        RefreshItems(false, false);
        ShowStatus(ui, QString(), false);
        ui.message(added.isEmpty() ? QStringLiteral("对不起,没有符合要求的项目或条件被添加!")
                                   : QStringLiteral("新增下列项目:\n\n") + added.join(QLatin1Char(';')) + QLatin1Char('.'),
                   MsgIcon::Information);
    } catch (const std::exception &e) {
        ShowStatus(ui, QString(), false);
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

// Takes items out of the choice and leaves the goods in the database alone. Tabs 1 and 2 change
// m_items and refill the list from it; tab 3 goes the other way, deleting the ticked rows and then
// storing what is left.
void frmDevider::removeItems()
{
    UserService &ui = m_ws.ui();
    const int tab = shownTab();
    try {
        QStringList removed;
        if (tab != 3) {
            const QString current = lstDivider->currentItem() ? lstDivider->currentItem()->text() : QString();
            const QString pattern =
                ui.inputBox(QStringLiteral("请输入要删除的项目名(可以采用统配符):"), {}, current).value_or(QString()).trimmed();
            if (pattern.isEmpty())
                return;
            ShowStatus(ui, QStringLiteral("正在计算并更新项目,"), true);
            ui.setWaitCursor(true);
            RefreshItems(true, true);
            QStringList &items = m_items[tab - 1];
            // The names are collected for the message before the same match removes them.
            for (const QString &item : std::as_const(items))
                if (wildcardMatch(item, pattern))
                    removed << item;
            items.removeIf([&pattern](const QString &item) { return wildcardMatch(item, pattern); });
            RefreshItems(false, false);
        } else {
            if (lstDivider->count() == 0)
                return;
            if (tickedEntries().isEmpty()) {
                ui.message(QStringLiteral("对不起,请先选择要删除的项目."));
                return;
            }
            ShowStatus(ui, QStringLiteral("正在计算并更新项目,"), true);
            // Runs from the bottom because taking a row moves the later ones up, and a forward
            // loop would skip the next row. The message therefore names the last row first.
            for (int i = lstDivider->count() - 1; i >= 0; --i)
                if (lstDivider->item(i)->checkState() == Qt::Checked) {
                    removed << QLatin1Char('\n') + lstDivider->item(i)->text();
                    // takeItem gives up ownership of the row, so it must be deleted here.
                    delete lstDivider->takeItem(i);
                }
            // The list is already right and only m_items has to follow. No refill means that the
            // count must be set by hand.
            RefreshItems(true, true);
            lblInfo[1]->setText(QString::number(lstDivider->count()));
        }
        ShowStatus(ui, QString(), false);
        ui.setWaitCursor(false);
        ui.message(removed.isEmpty() ? QStringLiteral("对不起,没有符合条件的项目可以删除!")
                                     : QStringLiteral("已经删除下列项目:\n\n") + removed.join(QLatin1Char(';')) + QLatin1Char('.'),
                   MsgIcon::Information);
    } catch (const std::exception &e) {
        ShowStatus(ui, QString(), false);
        ui.setWaitCursor(false);
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

// Replaces the ticked conditions by one that demands them all. It goes to the top and the unticked
// ones follow in their old order. With fewer than two ticked nothing changes, and the hint appears
// only if the list has two entries to merge at all.
void frmDevider::combineConditions()
{
    const QStringList ticked = tickedEntries();
    if (ticked.size() < 2) {
        if (lstDivider->count() >= 2)
            m_ws.ui().message(QStringLiteral("请先选择要合并的项目!"), MsgIcon::Information);
        return;
    }
    QStringList parts;
    // AND binds tighter than OR, so each part needs its brackets: "a=1 OR a=2" and "b=3" give
    // "(a=1 OR a=2) AND (b=3)", whereas bare text would let a=1 pass with any b.
    for (const QString &c : ticked)
        parts << QLatin1Char('(') + c + QLatin1Char(')');
    QStringList items{parts.join(QStringLiteral(" AND "))};
    for (int i = 0; i < lstDivider->count(); ++i)
        if (lstDivider->item(i)->checkState() != Qt::Checked)
            items << lstDivider->item(i)->text();
    // Built from the rows themselves, so edits not stored yet are included and no store is needed
    // before the refill.
    m_items[2] = items;
    RefreshItems(false, false);
}

// Changes the row only. m_items[2] gets the new text with the next store, at a tab change, an
// addition or the split.
void frmDevider::editCondition()
{
    QListWidgetItem *current = lstDivider->currentItem();
    if (!current)
        return;
    // Blanks alone are no condition, as for an added one: the entry stays, rather than a condition
    // of nothing that fails the split only once the copy is being thinned.
    const QString answer =
        m_ws.ui().inputBox(QStringLiteral("请编辑当前的条件:"), {}, current->text()).value_or(QString()).trimmed();
    if (!answer.isEmpty())
        current->setText(answer);
}

QString frmDevider::BuildCondition()
{
    try {
        // Brings in ticks and edits still held only by the list. The other two tabs were stored
        // when the user left them, so all three take part whichever is shown.
        RefreshItems(true, true);
        SplitChoice choice{m_items[0], m_items[1], m_items[2], chkReverse->isChecked()};
        return BuildSplitCondition(choice);
    } catch (const std::exception &e) {
        m_ws.ui().message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        return {};
    }
}

QString frmDevider::AskTargetFile()
{
    UserService &ui = m_ws.ui();
    QString ext = QStringLiteral(".KVD");
    const QString path = ShowFileDialog(ui, this, QStringLiteral("拆分帐套保存为"), true, QString(), ext,
                                        QStringLiteral("帐套文件(*.dat,*.KVD);*.dat,*.KVD;旧版帐套文件(*.dat);*.dat;"
                                                       "新版帐套文件(*.KVD);*.KVD;所有文件(*.*);*.*"),
                                        QString(), true);
    if (path.isEmpty())
        return {};
    // Enter keeps the file that is there: replacing it is what the user must choose.
    if (QFileInfo::exists(path) && !ui.askYesNo(QStringLiteral("指定的文件已经存在.是否覆盖?")))
        return {};
    return path;
}

// Nothing is written until the condition is built and the target chosen; a refusal at either
// question ends the run. An empty condition means a copy of the whole set, which is why it needs
// the user's consent.
void frmDevider::split()
{
    UserService &ui = m_ws.ui();
    const QString condition = BuildCondition();
    if (condition.isEmpty()
        && !ui.askYesNo(QStringLiteral("对不起!您没有指定任何拆分限制条件.\n要制作当前帐套的副本吗?"), false))
        return;
    const QString target = AskTargetFile();
    if (target.isEmpty())
        return;
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("正在准备拆分帐套,"), true);
    try {
        // The callback passes each progress text to the status line while the split runs.
        SplitAccountSet(m_ws.core.CurrentDB.get(), target, condition, chkRemain->isChecked(),
                        [&ui](const QString &status) { ShowStatus(ui, status, false); });
        ShowStatus(ui, QString(), false);
        ui.setWaitCursor(false);
        ui.message(QStringLiteral("恭喜!数据拆分成功!"), MsgIcon::Information);
    } catch (const SplitCleanupError &e) {
        // The wait cursor goes before the message, which waits for the user. A failed cleanup
        // gives two messages, first its own text and then the general one.
        ui.setWaitCursor(false);
        ui.message(e.message(), MsgIcon::Warning);
        ui.message(QStringLiteral("数据表清理失败!"), MsgIcon::Information);
        ShowStatus(ui, QString(), false);
    } catch (const DbError &e) {
        ui.setWaitCursor(false);
        ui.message(e.message(), MsgIcon::Information);
        ShowStatus(ui, QString(), false);
    }
}

} // namespace kv
