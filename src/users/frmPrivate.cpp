#include "users/frmPrivate.h"

#include "users/Rights.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"
#include "users/frmPassChange.h"

#include "core/CurrentDB.h"
#include "core/RegistrySettings.h"
#include "core/WindowState.h"
#include "core/ui/FormState.h"
#include "platform/DbError.h"
#include "platform/OneAtATime.h"
#include "platform/UserService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <exception>

namespace kv {

namespace {

const QString kLockedText = QStringLiteral("禁用");
const QString kWidthsKey = QStringLiteral("PrvGrid");

// Programmatic changes of the lists run no handler while one of these lives.
class Quiet
{
public:
    explicit Quiet(int &counter) : m_counter(counter) { ++m_counter; }
    ~Quiet() { --m_counter; }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    int &m_counter;
};

// Redrawing is suspended while lists are refilled, so the window is drawn once when they are complete.
class NoRedraw
{
public:
    explicit NoRedraw(QWidget *w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~NoRedraw() { resume(); }
    void resume()
    {
        if (!m_done) {
            m_w->setUpdatesEnabled(true);
            m_w->update();
            m_done = true;
        }
    }

private:
    QWidget *m_w;
    bool m_done = false;
};

QString failureText(const std::exception &e)
{
    if (auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

frmPrivate::frmPrivate(UsersState &state, UserService &ui, RegistrySettings *settings, QWidget *parent)
    : QDialog(parent), m_state(state), m_ui(ui), m_settings(settings), m_watch(ui)
{
    AccountContext context = state.context;
    context.ui = &m_watch;
    m_account = std::make_unique<clsPrivate>(context);

    setObjectName(QStringLiteral("frmPrivate"));
    setWindowTitle(QStringLiteral("用户及权限"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    buildControls();
    layoutControls();
}

frmPrivate::~frmPrivate() = default;

int frmPrivate::px(int twips) const
{
    return twipsToPixels(twips, logicalDpiY());
}

void frmPrivate::buildControls()
{
    tbsPrivate = new QTabWidget(this);
    tbsPrivate->setObjectName(QStringLiteral("tbsPrivate"));
    for (const QString &caption : {QStringLiteral("系统用户"), QStringLiteral("系统群组")}) {
        auto *page = new QWidget(tbsPrivate);
        tbsPrivate->addTab(page, caption);
    }

    famFame = new QFrame(this);
    famFame->setObjectName(QStringLiteral("famFame"));
    famFame->setFrameShape(QFrame::NoFrame);

    for (int i = 0; i < 4; ++i) {
        lblPrivate[i] = new QLabel(famFame);
        lblPrivate[i]->setObjectName(QStringLiteral("lblPrivate_%1").arg(i));
    }

    chkPrivate = new QCheckBox(QStringLiteral("暂时禁用"), famFame);
    chkPrivate->setObjectName(QStringLiteral("chkPrivate"));

    lvwPrivate = new QTreeWidget(famFame);
    lvwPrivate->setObjectName(QStringLiteral("lvwPrivate"));
    lvwPrivate->setColumnCount(3);
    lvwPrivate->setHeaderLabels({QString(), QString(), QString()});
    lvwPrivate->setRootIsDecorated(false);
    lvwPrivate->setUniformRowHeights(true);
    lvwPrivate->setAllColumnsShowFocus(true);
    lvwPrivate->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwPrivate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwPrivate->header()->setStretchLastSection(false);
    // Columns without a stored width are 800 twips wide.
    lvwPrivate->header()->setDefaultSectionSize(px(800));
    for (int i = 0; i < 3; ++i)
        lvwPrivate->header()->resizeSection(i, px(800));
    lvwPrivate->header()->setSectionsMovable(false);

    const char *modi[] = {"口令(&P)", "更名(&R)", "清除(&C)", "全选(&A)"};
    for (int i = 0; i < 4; ++i) {
        cmdModi[i] = new QPushButton(QString::fromUtf8(modi[i]), famFame);
        cmdModi[i]->setObjectName(QStringLiteral("cmdModi_%1").arg(i));
        cmdModi[i]->setAutoDefault(false);
    }

    cboPrivate = new QComboBox(famFame);
    cboPrivate->setObjectName(QStringLiteral("cboPrivate"));

    for (int i = 0; i < 3; ++i) {
        lstPrivate[i] = new QListWidget(famFame);
        lstPrivate[i]->setObjectName(QStringLiteral("lstPrivate_%1").arg(i));
        lstPrivate[i]->setSortingEnabled(false);
        lstPrivate[i]->setSelectionMode(QAbstractItemView::SingleSelection);
    }

    const char *operate[] = {"<<", ">>", "<-", "->"};
    const char *operateTips[] = {"全部添加", "全部删除", "添加单项", "删除单项"};
    for (int i = 0; i < 4; ++i) {
        cmdOperate[i] = new QPushButton(QString::fromUtf8(operate[i]), famFame);
        cmdOperate[i]->setObjectName(QStringLiteral("cmdOperate_%1").arg(i));
        cmdOperate[i]->setToolTip(QString::fromUtf8(operateTips[i]));
        cmdOperate[i]->setAutoDefault(false);
    }

    const char *ctl[] = {"添加(&A)", "删除(&D)", "保存(&S)", "克隆(&C)", "关闭(&Q)"};
    for (int i = 0; i < 5; ++i) {
        cmdCTL[i] = new QPushButton(QString::fromUtf8(ctl[i]), this);
        cmdCTL[i]->setObjectName(QStringLiteral("cmdCTL_%1").arg(i));
        cmdCTL[i]->setAutoDefault(false);
    }

    // The tab order follows the places: account list and its commands, rights, memberships, then the
    // window's commands.
    setTabOrder(tbsPrivate, chkPrivate);
    setTabOrder(chkPrivate, lvwPrivate);
    QWidget *previous = lvwPrivate;
    for (QWidget *w : std::initializer_list<QWidget *>{cmdModi[0], cmdModi[1], cmdModi[2], cmdModi[3], cboPrivate,
                                                        lstPrivate[2], lstPrivate[0], cmdOperate[0], cmdOperate[1],
                                                        cmdOperate[2], cmdOperate[3], lstPrivate[1], cmdCTL[0],
                                                        cmdCTL[1], cmdCTL[2], cmdCTL[3], cmdCTL[4]}) {
        setTabOrder(previous, w);
        previous = w;
    }

    connect(tbsPrivate, &QTabWidget::currentChanged, this, [this] {
        if (m_loaded)
            tbsPrivate_Click();
    });
    // The view selects an entry after making it current: the selection is what the user chose.
    connect(lvwPrivate, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem *chosen = selectedEntry();
        if (m_quiet || !chosen)
            return;
        m_changedDuringPress = true;
        lvwPrivate_ItemClick(chosen);
    });
    // A click on the entry already selected reloads it; a click that changed the entry has run above.
    connect(lvwPrivate, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (!m_quiet && !m_changedDuringPress)
            lvwPrivate_ItemClick(item);
        m_changedDuringPress = false;
    });
    lvwPrivate->viewport()->installEventFilter(this);

    connect(cboPrivate, &QComboBox::activated, this, [this] {
        if (!m_quiet)
            cboPrivate_Click();
    });
    connect(lstPrivate[2], &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_quiet)
            lstPrivate_ItemCheck(lstPrivate[2]->row(item));
    });
    connect(chkPrivate, &QCheckBox::clicked, this, [this] { chkPrivate_Click(); });
    for (int i = 0; i < 5; ++i)
        connect(cmdCTL[i], &QPushButton::clicked, this, [this, i] { cmdCTL_Click(i); });
    for (int i = 0; i < 4; ++i) {
        connect(cmdModi[i], &QPushButton::clicked, this, [this, i] { cmdModi_Click(i); });
        connect(cmdOperate[i], &QPushButton::clicked, this, [this, i] { cmdOperate_Click(i); });
    }
    for (int i = 0; i < 3; ++i) {
        connect(lstPrivate[i], &QListWidget::itemDoubleClicked, this, [this, i] { lstPrivate_DblClick(i); });
    }

    // The rights list names the right under the pointer, for names wider than the list.
    QListWidget *rights = lstPrivate[2];
    rights->setMouseTracking(true);
    rights->viewport()->setMouseTracking(true);
    rights->viewport()->installEventFilter(this);
    for (QScrollBar *bar : {rights->verticalScrollBar(), rights->horizontalScrollBar()}) {
        bar->setMouseTracking(true);
        bar->installEventFilter(this);
    }
    rights->installEventFilter(this);

    // The window sees Ctrl+Tab before its controls do.
    auto *nextTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    nextTab->setObjectName(QStringLiteral("nextTab"));
    nextTab->setContext(Qt::WindowShortcut);
    connect(nextTab, &QShortcut::activated, this, [this] {
        tbsPrivate->setCurrentIndex((tbsPrivate->currentIndex() + 1) % tbsPrivate->count());
    });
}

void frmPrivate::layoutControls()
{
    auto place = [this](QWidget *w, int left, int top, int width, int height) {
        // A caption that a Linux font would clip grows its control, by no more than the caption needs.
        int wpx = px(width);
        int hpx = px(height);
        const QFontMetrics metrics = w->fontMetrics();
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            wpx = qMax(wpx, metrics.horizontalAdvance(QString(button->text()).remove(u'&')) + 12);
            hpx = qMax(hpx, metrics.height() + 6);
        } else if (qobject_cast<QCheckBox *>(w)) {
            wpx = qMax(wpx, w->sizeHint().width());
            hpx = qMax(hpx, w->sizeHint().height());
        }
        w->setGeometry(px(left), px(top), wpx, hpx);
    };
    // The rights list was drawn for the old 9-point face: where its longest right does not fit beside
    // the check box, the list grows, and with it the right column and the window.
    int widest = 0;
    const QFontMetrics rightsMetrics = lstPrivate[2]->fontMetrics();
    for (int c = 0; c < rightCategoryNames().size(); ++c)
        for (const QString &name : rightNames(c))
            widest = qMax(widest, rightsMetrics.horizontalAdvance(name));
    QStyle *style = lstPrivate[2]->style();
    const int needed = widest + style->pixelMetric(QStyle::PM_IndicatorWidth) + 16
                       + style->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * lstPrivate[2]->frameWidth();
    const int grow = qMax(0, needed - px(1575));

    setFixedSize(px(5535) + grow, px(4155));
    tbsPrivate->setGeometry(px(105), px(120), px(5310) + grow, px(3530));
    famFame->setGeometry(px(120), px(450), px(5250) + grow, px(3060));
    famFame->raise();

    const QPoint labels[] = {{120, 60}, {3555, 60}, {120, 1725}, {2055, 1725}};
    for (int i = 0; i < 4; ++i)
        lblPrivate[i]->move(px(labels[i].x()), px(labels[i].y()));
    place(chkPrivate, 1515, 60, 1080, 240);
    place(lvwPrivate, 120, 285, 2415, 1380);
    const int modiTop[] = {285, 651, 1017, 1385};
    for (int i = 0; i < 4; ++i)
        place(cmdModi[i], 2595, modiTop[i], 880, 280);
    cboPrivate->setGeometry(px(3555), px(285), px(1575) + grow, cboPrivate->sizeHint().height());
    place(lstPrivate[2], 3555, 690, 1575, 2340);
    lstPrivate[2]->resize(lstPrivate[2]->width() + grow, lstPrivate[2]->height());
    place(lstPrivate[0], 120, 1920, 1440, 1110);
    const int operateTop[] = {1920, 2220, 2505, 2805};
    for (int i = 0; i < 4; ++i)
        place(cmdOperate[i], 1605, operateTop[i], 420, 250);
    place(lstPrivate[1], 2055, 1920, 1440, 1110);
    const int ctlLeft[] = {720, 1680, 2640, 3600, 4560};
    for (int i = 0; i < 5; ++i)
        place(cmdCTL[i], ctlLeft[i], 3720, 855, 350);
}

// --- loading and tabs -----------------------------------------------------------------------

bool frmPrivate::Load()
{
    if (m_loaded)
        return true;
    if (!m_state.context.db || !mayWrite())
        return false;
    {
        Quiet quiet(m_quiet);
        cboPrivate->clear();
        cboPrivate->addItems(rightCategoryNames());
        cboPrivate->setCurrentIndex(-1);
    }
    m_loaded = true;
    tbsPrivate_Click();
    QCoreApplication::processEvents();
    return true;
}

void frmPrivate::tbsPrivate_Click()
{
    const bool users = tbsPrivate->currentIndex() == 0;
    m_tab = users ? 0 : 1;

    int defWidth = 0;
    try {
        if (!lvwPrivate->headerItem()->text(0).isEmpty())
            ColumnWidths(lvwPrivate, kWidthsKey, false, defWidth, m_settings);
    } catch (const std::exception &) {
    }

    lblPrivate[0]->setText(users ? QStringLiteral("用户信息:") : QStringLiteral("群组信息:"));
    lblPrivate[1]->setText(users ? QStringLiteral("用户权限:") : QStringLiteral("群组权限:"));
    lblPrivate[2]->setText(users ? QStringLiteral("用户所属组:") : QStringLiteral("本组下属用户:"));
    lblPrivate[3]->setText(users ? QStringLiteral("非用户所属组:") : QStringLiteral("非本组下属用户:"));
    for (QLabel *label : lblPrivate)
        label->adjustSize();
    lvwPrivate->setHeaderLabels({QStringLiteral("ID"), users ? QStringLiteral("用户名") : QStringLiteral("群组名"),
                                 users ? QStringLiteral("状态") : QStringLiteral("描述")});

    {
        NoRedraw noRedraw(this);
        try {
            fillAccountList();
        } catch (const std::exception &) {
        }
        if (lvwPrivate->topLevelItemCount() > 0) {
            QTreeWidgetItem *first = lvwPrivate->topLevelItem(0);
            setCurrentEntry(first);
            lvwPrivate_ItemClick(first);
        } else {
            try {
                m_account->setID(0);
            } catch (const std::exception &) {
            }
            m_account->setPrvType(m_tab);
            holdNoAccount();
        }
    }

    cmdModi[0]->setText(users ? QStringLiteral("口令(&P)") : QStringLiteral("描述(&D)"));
    chkPrivate->setVisible(users);
    updateCommandButtons();

    defWidth = 0;
    try {
        const QString stored = m_settings ? m_settings->setting(kWidthsKey) : RegistrySettings().setting(kWidthsKey);
        ColumnWidths(lvwPrivate, kWidthsKey, true, defWidth, m_settings);
        widenUnstoredColumns(stored);
    } catch (const std::exception &) {
    }
}

// A column the user never sized starts wide enough for its longest entry: the default width is
// narrower than a Chinese name such as 系统管理员 in the interface font, which showed as "系统…".
void frmPrivate::widenUnstoredColumns(const QString &stored)
{
    const ColumnWidthList sized = ColumnWidthList::parse(stored);
    for (int i = 0; i < lvwPrivate->columnCount(); ++i) {
        const QString caption = lvwPrivate->headerItem()->text(i);
        const bool userSized = std::any_of(sized.entries.cbegin(), sized.entries.cend(), [&](const ColumnWidthEntry &e) {
            return e.caption.compare(caption, Qt::CaseInsensitive) == 0;
        });
        if (userSized)
            continue;
        const QFontMetrics metrics(lvwPrivate->font());
        // The item view's own margin on each side of a cell's text, with room for the elision test.
        const int margins = 2 * (lvwPrivate->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvwPrivate) + 1) + 4;
        int widest = 0;
        for (int row = 0; row < lvwPrivate->topLevelItemCount(); ++row)
            widest = qMax(widest, metrics.horizontalAdvance(lvwPrivate->topLevelItem(row)->text(i)) + margins);
        if (widest > lvwPrivate->header()->sectionSize(i))
            lvwPrivate->header()->resizeSection(i, widest);
    }
}

void frmPrivate::fillAccountList()
{
    Quiet quiet(m_quiet);
    lvwPrivate->clear();
    const QList<AccountRow> rows = ReadAccountRows(*m_state.context.db, m_tab);
    QList<QTreeWidgetItem *> items;
    for (const AccountRow &row : rows) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, QStringLiteral("%1").arg(row.id, 4, 10, QLatin1Char('0')));
        item->setText(1, row.name);
        item->setText(2, m_tab == 0 ? (row.locked ? kLockedText : QString()) : row.demo);
        items.append(item);
    }
    lvwPrivate->addTopLevelItems(items);
}

void frmPrivate::updateCommandButtons()
{
    const bool any = lvwPrivate->topLevelItemCount() > 0;
    for (int i = 1; i <= 3; ++i)
        cmdCTL[i]->setEnabled(any);
}

void frmPrivate::holdNoAccount()
{
    Quiet quiet(m_quiet);
    m_holds = false;
    for (QListWidget *list : lstPrivate)
        list->clear();
    m_shownCategory = -1;
    chkPrivate->setChecked(false);
    updateAdminLocks();
}

bool frmPrivate::isSeniorAdministrator() const
{
    return m_account->SysRemained() || (m_account->PrvType() == 0 && m_account->ID() == kSeniorAdministratorID);
}

void frmPrivate::updateAdminLocks()
{
    const bool senior = m_holds && isSeniorAdministrator();
    chkPrivate->setEnabled(!senior);
    cmdModi[2]->setEnabled(!senior);
    cmdModi[3]->setEnabled(!senior);
}

// --- entries ---------------------------------------------------------------------------------

int frmPrivate::entryId(const QTreeWidgetItem *item)
{
    return item ? item->text(0).trimmed().toInt() : 0;
}

QTreeWidgetItem *frmPrivate::selectedEntry() const
{
    const QList<QTreeWidgetItem *> selected = lvwPrivate->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QTreeWidgetItem *frmPrivate::entryWithId(int id) const
{
    for (int i = 0; i < lvwPrivate->topLevelItemCount(); ++i) {
        if (entryId(lvwPrivate->topLevelItem(i)) == id)
            return lvwPrivate->topLevelItem(i);
    }
    return nullptr;
}

void frmPrivate::setCurrentEntry(QTreeWidgetItem *item)
{
    Quiet quiet(m_quiet);
    if (item) {
        lvwPrivate->setCurrentItem(item);
        item->setSelected(true);
    } else {
        lvwPrivate->setCurrentItem(nullptr);
        lvwPrivate->clearSelection();
    }
}

void frmPrivate::lvwPrivate_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The view may select the refused entry once more within the same key press: the answer stands.
    if (item == m_refusedEntry) {
        setCurrentEntry(entryWithId(m_account->ID()));
        return;
    }
    const QString missing = QStringLiteral("对不起!指定的用户或群组不存在!");
    try {
        const int id = entryId(item);
        if (m_holds && id != m_account->ID() && m_account->PrvType() == m_tab && m_account->NeedSave()) {
            const QString question = QStringLiteral("用户权限已经改变,是否保存修改?") + QStringLiteral("\r\n")
                                     + QStringLiteral("用户名:") + u'[' + m_account->Name + u']';
            if (m_ui.message(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) == MsgAnswer::Yes) {
                // Only the rights are pending here: name, password, description and lock flag are
                // written the moment they are changed in this window, and writing them again from
                // this object would put back what another administrator has set since.
                bool saved = false;
                try {
                    saved = mayWrite() && change([this] {
                        m_account->Save(true, SaveAction::Rights);
                        return m_account->CurrentState() == PrivateState::Done;
                    });
                } catch (const std::exception &e) {
                    // The account set refused to take the save in (held by another workstation):
                    // nothing of it is stored.
                    showFailure(failureText(e));
                }
                // Rights not stored are still the edited ones.
                if (!saved)
                    m_account->markRightsUnsaved();
                // An account deleted meanwhile by another administrator has nothing left to keep:
                // that is said, and the entry clicked is loaded.
                if (!saved && m_account->CurrentState() == PrivateState::NotFound) {
                    m_ui.message(missing, MsgIcon::Information);
                } else if (!saved) {
                    if (m_shownCategory >= 0)
                        m_account->PrvPunch(m_shownCategory);
                    const int loadedId = m_account->ID();
                    m_refusedEntry = item;
                    setCurrentEntry(entryWithId(loadedId));
                    // A key press makes the chosen entry current after selecting it: once it has
                    // finished, the loaded account's entry becomes current again as well.
                    QMetaObject::invokeMethod(
                        this,
                        [this, loadedId] {
                            m_refusedEntry = nullptr;
                            QTreeWidgetItem *held = entryWithId(loadedId);
                            if (held && m_holds && m_account->ID() == loadedId
                                && lvwPrivate->currentItem() != held)
                                setCurrentEntry(held);
                        },
                        Qt::QueuedConnection);
                    return;
                }
            }
        }

        m_account->setID(id);
        if (m_account->CurrentState() != PrivateState::Done) {
            holdNoAccount();
            m_ui.message(missing, MsgIcon::Information);
            return;
        }
        m_account->setCombined(false);
        m_account->Load(true, false, 0);
        if (m_account->CurrentState() != PrivateState::Done) {
            holdNoAccount();
            m_ui.message(missing, MsgIcon::Information);
            return;
        }
        m_holds = true;
        showLoadedAccount();
    } catch (const std::exception &e) {
        showFailure(failureText(e));
    }
}

void frmPrivate::showLoadedAccount()
{
    if (cboPrivate->currentIndex() < 0) {
        Quiet quiet(m_quiet);
        cboPrivate->setCurrentIndex(0);
    }
    listRights();
    try {
        fillMembers();
    } catch (const std::exception &e) {
        showFailure(failureText(e));
    }
    {
        Quiet quiet(m_quiet);
        chkPrivate->setChecked(m_account->Locked());
    }
    updateAdminLocks();
}

void frmPrivate::fillMembers()
{
    Quiet quiet(m_quiet);
    NoRedraw noRedraw(this);
    lstPrivate[0]->clear();
    lstPrivate[1]->clear();
    QList<int> related;
    for (int i = 0; i < m_account->RelCount(); ++i) {
        const int id = m_account->RelIDs(i);
        related.append(id);
        const QString name = m_account->RelName(id);
        if (name.isEmpty())
            continue;
        auto *item = new QListWidgetItem(name, lstPrivate[0]);
        item->setData(Qt::UserRole, id);
    }
    const int otherType = m_account->PrvType() == 0 ? 1 : 0;
    for (const AccountRow &row : ReadAccountRowsExcept(*m_state.context.db, otherType, related)) {
        auto *item = new QListWidgetItem(row.name, lstPrivate[1]);
        item->setData(Qt::UserRole, row.id);
    }
}

// --- rights ----------------------------------------------------------------------------------

void frmPrivate::cboPrivate_Click()
{
    listRights();
}

void frmPrivate::listRights()
{
    const int category = cboPrivate->currentIndex();
    // The rights list belongs to the loaded account: without one it stays empty.
    if (category < 0 || !m_holds)
        return;
    NoRedraw noRedraw(this);
    try {
        Quiet quiet(m_quiet);
        QListWidget *rights = lstPrivate[2];
        if (category != m_shownCategory) {
            rights->clear();
            m_account->PrvPunch(category);
            for (int i = 0; i < m_account->PrvCount(); ++i) {
                auto *item = new QListWidgetItem(m_account->PrvName(i), rights);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(m_account->prvValue(i, -1) ? Qt::Checked : Qt::Unchecked);
            }
        } else {
            m_account->PrvPunch(category);
            rights->clearSelection();
            for (int i = 0; i < rights->count(); ++i) {
                const Qt::CheckState wanted = m_account->prvValue(i, -1) ? Qt::Checked : Qt::Unchecked;
                if (rights->item(i)->checkState() != wanted)
                    rights->item(i)->setCheckState(wanted);
            }
        }
        if (rights->count() > 0)
            rights->setCurrentRow(0);
        m_shownCategory = category;
    } catch (const std::exception &e) {
        noRedraw.resume();
        showFailure(failureText(e));
    }
}

void frmPrivate::lstPrivate_ItemCheck(int row)
{
    QListWidget *rights = lstPrivate[2];
    QListWidgetItem *item = rights->item(row);
    if (!item || row < 0)
        return;
    const bool wanted = item->checkState() == Qt::Checked;
    if (wanted != m_account->prvValue(row, -1))
        m_account->SetPrvValue(row, wanted);
    const bool held = m_account->prvValue(row, -1);
    if (held != wanted) {
        Quiet quiet(m_quiet);
        item->setCheckState(held ? Qt::Checked : Qt::Unchecked);
    }
}

void frmPrivate::SetAllRights(bool value)
{
    QListWidget *rights = lstPrivate[2];
    NoRedraw noRedraw(this);
    const int remembered = rights->currentRow();
    for (int i = 0; i < rights->count(); ++i)
        rights->item(i)->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    if (rights->currentRow() != remembered)
        rights->setCurrentRow(remembered);
}

// --- lock box ---------------------------------------------------------------------------------

void frmPrivate::chkPrivate_Click()
{
    if (m_tab != 0)
        return;
    const bool box = chkPrivate->isChecked();
    auto showHeld = [this] {
        Quiet quiet(m_quiet);
        chkPrivate->setChecked(m_holds && m_account->Locked());
    };
    // The senior administrator is never locked, and without an account there is nothing to lock.
    if (!m_holds || isSeniorAdministrator() || !mayWrite()) {
        showHeld();
        return;
    }
    if (m_account->Locked() != box) {
        bool kept = false;
        try {
            kept = change([this, box] {
                // The lock flag is written with the password it marks: the password is read again
                // first, so one set since this account was loaded (at another workstation, or by
                // the user himself) is not put back to the one read then.
                resyncAccountRow();
                m_account->setLocked(box);
                m_account->Save(true, SaveAction::Demo | SaveAction::Lock);
                return m_account->CurrentState() == PrivateState::Done;
            });
        } catch (const std::exception &e) {
            showFailure(failureText(e));
        }
        if (!kept && sayGoneIfDeleted()) {
            showHeld();
            return;
        }
        if (!kept)
            resyncAccountRow();
        showHeld();
    }
    if (QTreeWidgetItem *entry = selectedEntry())
        entry->setText(2, m_account->Locked() ? kLockedText : QString());
}

// After a change that was not kept: an account deleted meanwhile by another administrator is said not
// to exist, and the window holds no account, rather than the change passing in silence.
bool frmPrivate::sayGoneIfDeleted()
{
    if (m_account->CurrentState() != PrivateState::NotFound)
        return false;
    holdNoAccount();
    m_ui.message(QStringLiteral("对不起!指定的用户或群组不存在!"), MsgIcon::Information);
    return true;
}

// Reads the account row again after a change that was not kept, so the object holds what is stored;
// its rights and memberships, with any unsaved rights changes, stay as they are.
void frmPrivate::resyncAccountRow()
{
    const int id = m_account->ID();
    const int type = m_account->PrvType();
    try {
        m_account->setID(id);
        m_account->setPrvType(type);
        m_account->Load(true, true, 0);
    } catch (const std::exception &) {
    }
}

// A command refused just before (a clone onto the account's own name, rights a rule refused) leaves
// the object in the state of that refusal, in which a password or a description is not written: the
// account row is read again first, so that the loaded account takes them as one just clicked does.
void frmPrivate::readAgainAfterRefusal()
{
    if (m_holds && m_account->CurrentState() != PrivateState::Done)
        resyncAccountRow();
}

// --- account commands -------------------------------------------------------------------------

bool frmPrivate::mayWrite() const
{
    return MayAdministerAccounts(m_state.CurrentUser.get());
}

void frmPrivate::showFailure(const QString &text)
{
    m_ui.message(text, MsgIcon::Warning);
}

bool frmPrivate::change(const std::function<bool()> &write)
{
    return RunAccountChange(*m_state.context.db, m_watch, write);
}

void frmPrivate::cmdCTL_Click(int index)
{
    try {
        switch (index) {
        case 0:
            addAccount();
            break;
        case 1:
            deleteAccount();
            break;
        case 2:
            saveRights();
            break;
        case 3:
            cloneAccount();
            break;
        case 4:
            reject();
            return;
        default:
            return;
        }
    } catch (const std::exception &e) {
        showFailure(failureText(e));
    }
    if (index != 2)
        updateCommandButtons();
}

void frmPrivate::addAccount()
{
    if (!mayWrite())
        return;
    const std::optional<QString> answer = m_ui.inputBox(
        QStringLiteral("请输入") + (m_tab == 0 ? QStringLiteral("新用户名") : QStringLiteral("新群组名")) + u':',
        QStringLiteral("新增用户/组"), QString());
    const QString name = answer ? answer->trimmed() : QString();
    if (name.isEmpty())
        return;

    AccountContext context = m_state.context;
    context.ui = &m_watch;
    clsPrivate account(context);
    account.Name = name;
    account.setPrvType(m_tab);
    account.setCombined(false);
    account.setLocked(false);
    // No account but the senior administrator ever holds its ID.
    const bool kept = change([&account] {
        account.Create();
        return account.CurrentState() == PrivateState::Done && account.ID() != kSeniorAdministratorID;
    });
    if (account.CurrentState() == PrivateState::Taken) {
        m_ui.message(QStringLiteral("对不起,同名用户/组已经存在!"), MsgIcon::Information);
    } else if (kept) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, QString::number(account.ID()));
        item->setText(1, account.Name);
        Quiet quiet(m_quiet);
        lvwPrivate->addTopLevelItem(item);
    } else {
        m_ui.message(QStringLiteral("对不起,创建新用户时发生未知错误!"), MsgIcon::Information);
    }
}

void frmPrivate::deleteAccount()
{
    QTreeWidgetItem *entry = selectedEntry();
    if (!entry) {
        m_ui.message(QStringLiteral("对不起!请先选择要删除的用户!"), MsgIcon::Information);
        return;
    }
    if (!mayWrite())
        return;
    const QString refused = QStringLiteral("对不起!系统用户禁止删除!");
    if ((m_holds && isSeniorAdministrator()) || (m_tab == 0 && entryId(entry) == kSeniorAdministratorID)) {
        m_ui.message(refused, MsgIcon::Information);
        return;
    }
    const QString name = m_holds ? m_account->Name : entry->text(1);
    if (m_ui.message(QStringLiteral("确实要删除指定的用户/组吗?") + QStringLiteral("\r\n") + u'[' + name + u']',
                     MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes, QStringLiteral("删除确认"))
        != MsgAnswer::Yes)
        return;

    m_account->setCombined(false);
    m_account->Load(true, false, 0);
    if (m_account->CurrentState() != PrivateState::Done) {
        holdNoAccount();
        m_ui.message(QStringLiteral("对不起!指定用户不存在,可能已被删除!"), MsgIcon::Information);
        return;
    }
    m_holds = true;
    if (isSeniorAdministrator()) {
        showLoadedAccount();
        m_ui.message(refused, MsgIcon::Information);
        return;
    }

    bool kept = false;
    try {
        kept = change([this] {
            m_account->Kill();
            return m_account->CurrentState() == PrivateState::NotFound;
        });
    } catch (const std::exception &e) {
        showFailure(failureText(e));
    }
    if (kept) {
        {
            Quiet quiet(m_quiet);
            delete entry;
        }
        setCurrentEntry(nullptr);
        holdNoAccount();
        return;
    }
    const bool referenced = m_account->CurrentState() == PrivateState::Taken;
    // The account stays loaded, read again so that it is in step with what is stored.
    m_account->Load(true, false, 0);
    showLoadedAccount();
    if (referenced)
        m_ui.message(QStringLiteral("对不起!用户信息被其它表引用,禁止删除!"), MsgIcon::Information);
}

void frmPrivate::saveRights()
{
    if (!selectedEntry()) {
        m_ui.message(QStringLiteral("对不起!请先选择要删除的用户!"), MsgIcon::Information);
        return;
    }
    if (!m_holds || !mayWrite())
        return;
    const bool pending = m_account->NeedSave();
    bool kept = false;
    try {
        kept = change([this] {
            m_account->Save(true, SaveAction::Rights);
            return m_account->CurrentState() == PrivateState::Done;
        });
    } catch (const std::exception &e) {
        showFailure(failureText(e));
    }
    // Rights the account set did not keep (its commit refused, or a failure after the write) are
    // still pending: choosing another entry offers them for saving again.
    if (!kept && pending)
        m_account->markRightsUnsaved();
    if (!kept && sayGoneIfDeleted())
        return;
    if (!kept && m_shownCategory >= 0)
        m_account->PrvPunch(m_shownCategory);
}

void frmPrivate::cloneAccount()
{
    QTreeWidgetItem *entry = selectedEntry();
    if (!entry || !m_holds || !mayWrite())
        return;
    const QString prompt = QStringLiteral("请输入目标")
                           + (m_tab == 0 ? QStringLiteral("用户名") : QStringLiteral("群组名")) + u':'
                           + QStringLiteral("\r\n") + QStringLiteral("参考模板:") + m_account->Name;
    const std::optional<QString> answer = m_ui.inputBox(prompt, QString(), QString());
    const QString target = answer ? answer->trimmed() : QString();
    if (target.isEmpty())
        return;

    const QString sourceStatus = entry->text(2);
    const int sourceId = m_account->ID();
    bool kept = false;
    bool refused = false;
    try {
        // A new target never takes the senior administrator's ID.
        kept = change([this, &target, sourceId] {
            m_account->PrvClone(target);
            return m_account->CurrentState() == PrivateState::Done
                   && (m_account->ID() != kSeniorAdministratorID || sourceId == kSeniorAdministratorID);
        });
    } catch (const std::exception &e) {
        // The account set refused to take the copy in (held by another workstation): the object
        // may already stand for a target that is not stored, and the source is shown again below.
        showFailure(failureText(e));
        refused = true;
    }
    if (!kept) {
        // A copy refused by a rights rule may have left another category selected in the object,
        // while the rights list still shows its own: the next tick would reach a right not shown.
        if (m_shownCategory >= 0)
            m_account->PrvPunch(m_shownCategory);
        if (m_account->CurrentState() == PrivateState::Taken) {
            m_ui.message(QStringLiteral("对不起!不能克隆自身!"), MsgIcon::Information);
        } else if (m_account->CurrentState() == PrivateState::Done) {
            // The copy went wrong after the object took the target's place: nothing of it is stored,
            // so the source is shown again as stored.
            if (!refused && !m_watch.failed())
                m_ui.message(QStringLiteral("对不起,创建新用户时发生未知错误!"), MsgIcon::Information);
            if (QTreeWidgetItem *source = entryWithId(sourceId)) {
                setCurrentEntry(source);
                lvwPrivate_ItemClick(source);
            }
        }
        return;
    }

    QTreeWidgetItem *item = entryWithId(m_account->ID());
    if (item) {
        item->setText(1, m_account->Name);
        item->setText(2, sourceStatus);
    } else {
        item = new QTreeWidgetItem;
        item->setText(0, QString::number(m_account->ID()));
        item->setText(1, m_account->Name);
        item->setText(2, sourceStatus);
        Quiet quiet(m_quiet);
        lvwPrivate->addTopLevelItem(item);
    }
    setCurrentEntry(item);
    lvwPrivate_ItemClick(item);
}

// --- modify commands --------------------------------------------------------------------------

void frmPrivate::cmdModi_Click(int index)
{
    try {
        switch (index) {
        case 0:
            if (m_tab == 0)
                changePassword();
            else
                changeDescription();
            break;
        case 1:
            renameAccount();
            break;
        case 2:
            SetAllRights(false);
            break;
        case 3:
            SetAllRights(true);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        showFailure(failureText(e));
    }
}

void frmPrivate::changePassword()
{
    if (!mayWrite())
        return;
    readAgainAfterRefusal();
    frmPassChange dialog(m_state, m_ui, this);
    dialog.clsPWDUser = m_account.get();
    dialog.bIgnorePWD = true;
    dialog.PWDInit();
    dialog.exec();
}

void frmPrivate::changeDescription()
{
    if (!m_holds || !mayWrite())
        return;
    QTreeWidgetItem *entry = selectedEntry();
    const std::optional<QString> answer =
        m_ui.inputBox(QStringLiteral("请输入新的群组描述:"), QString(), entry ? entry->text(2) : QString());
    if (!answer || answer->isEmpty())
        return;
    readAgainAfterRefusal();
    const QString description = answer->trimmed();
    bool kept = false;
    try {
        kept = change([this, &description] {
            m_account->NewPWD(description);
            return m_account->CurrentState() == PrivateState::Done;
        });
    } catch (const std::exception &e) {
        showFailure(failureText(e));
    }
    if (!kept) {
        if (!sayGoneIfDeleted())
            resyncAccountRow();
        return;
    }
    if (entry)
        entry->setText(2, description);
}

void frmPrivate::renameAccount()
{
    if (!m_holds || !mayWrite())
        return;
    QTreeWidgetItem *entry = selectedEntry();
    const std::optional<QString> answer = m_ui.inputBox(QStringLiteral("请输入新的用户名:"), QString(),
                                                        entry ? entry->text(1) : m_account->Name);
    const QString name = answer ? answer->trimmed() : QString();
    if (name.isEmpty())
        return;
    // Two accounts of one kind never share a name: the login and every lookup by name would find only
    // one of them.
    bool taken = false;
    bool kept = false;
    try {
        kept = change([this, &name, &taken] {
            taken = OtherAccountNamed(*m_state.context.db, m_account->PrvType(), name, m_account->ID()) != 0;
            if (taken)
                return false;
            m_account->Name = name;
            m_account->Save(true, SaveAction::Name);
            return m_account->CurrentState() == PrivateState::Done;
        });
    } catch (const std::exception &e) {
        showFailure(failureText(e));
    }
    if (taken)
        m_ui.message(QStringLiteral("对不起,同名用户/组已经存在!"), MsgIcon::Information);
    if (!kept) {
        if (taken || !sayGoneIfDeleted())
            resyncAccountRow();
        return;
    }
    if (entry)
        entry->setText(1, m_account->Name);
}

// --- memberships ------------------------------------------------------------------------------

void frmPrivate::cmdOperate_Click(int index)
{
    try {
        switch (index) {
        case 0:
        case 1: {
            QListWidget *from = lstPrivate[index == 0 ? 1 : 0];
            NoRedraw noRedraw(this);
            for (int i = from->count() - 1; i >= 0; --i) {
                if (i >= from->count())
                    continue;
                from->setCurrentRow(i);
                moveMembership(index == 0);
            }
            break;
        }
        case 2:
            moveMembership(true);
            break;
        case 3:
            moveMembership(false);
            break;
        default:
            break;
        }
    } catch (const std::exception &) {
    }
}

void frmPrivate::lstPrivate_DblClick(int index)
{
    // Like the buttons, a move that fails is skipped: nothing escapes into the list's event.
    try {
        if (index == 0)
            moveMembership(false);
        else if (index == 1)
            moveMembership(true);
    } catch (const std::exception &) {
    }
}

void frmPrivate::moveMembership(bool append)
{
    if (!m_holds || !mayWrite())
        return;
    QListWidget *from = lstPrivate[append ? 1 : 0];
    QListWidget *to = lstPrivate[append ? 0 : 1];
    QListWidgetItem *item = from->currentItem();
    if (!item || !item->isSelected())
        return;
    const int id = item->data(Qt::UserRole).toInt();
    bool kept = false;
    try {
        kept = change([this, append, id] {
            if (append)
                m_account->AppendGroup(id);
            else
                m_account->DropGroup(id);
            return m_account->CurrentState() == PrivateState::Done;
        });
    } catch (const std::exception &e) {
        showFailure(failureText(e));
    }
    // A drop cannot tell whether there was anything to drop; an append refused as not found may
    // name either account.
    if ((!append || (!kept && m_account->CurrentState() == PrivateState::NotFound))
        && membershipAccountGone(from, item, id))
        return;
    if (!kept) {
        // A dropped membership leaves the object before the account set does: read the account
        // again so that neither the lists nor a later move speak of a membership that is not stored.
        if (!append) {
            m_account->Load(true, false, 0);
            showLoadedAccount();
        }
        return;
    }
    Quiet quiet(m_quiet);
    const int row = from->row(item);
    from->takeItem(row);
    if (from->count() > 0)
        from->setCurrentRow(qMin(row, from->count() - 1));
    to->addItem(item);
    to->setCurrentItem(item);
}

// Either account of a membership move may have been deleted by another administrator since the
// lists were read: the move is said to have failed, as the other commands on an account that has gone
// say it, instead of passing in silence (an append did nothing, a drop moved the entry as if stored),
// and no list keeps showing an account that no longer exists.
bool frmPrivate::membershipAccountGone(QListWidget *from, QListWidgetItem *item, int otherId)
{
    resyncAccountRow();
    if (sayGoneIfDeleted())
        return true;
    try {
        if (AccountExists(*m_state.context.db, m_account->PrvType() == 0 ? 1 : 0, otherId))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    {
        Quiet quiet(m_quiet);
        delete from->takeItem(from->row(item));
    }
    m_ui.message(QStringLiteral("对不起!指定的用户或群组不存在!"), MsgIcon::Information);
    return true;
}

// --- pointer and keys -------------------------------------------------------------------------

bool frmPrivate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvwPrivate->viewport() && event->type() == QEvent::MouseButtonPress)
        m_changedDuringPress = false;

    QListWidget *rights = lstPrivate[2];
    if (event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        if (watched == rights->viewport()) {
            if (move->buttons() == Qt::NoButton)
                updateRightsToolTip(move->position().toPoint());
        } else if (watched == rights || watched == rights->verticalScrollBar()
                   || watched == rights->horizontalScrollBar()) {
            // Outside the list's items (its frame, its scroll bars) there is no right to name.
            rights->setToolTip(QString());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrivate::updateRightsToolTip(const QPoint &viewportPos)
{
    QListWidget *rights = lstPrivate[2];
    if (!rights->viewport()->rect().contains(viewportPos) || rights->count() == 0) {
        rights->setToolTip(QString());
        return;
    }
    // The item nearest to the point: below the last item that is the last one.
    QListWidgetItem *nearest = rights->itemAt(viewportPos);
    if (!nearest) {
        int best = -1;
        for (int i = 0; i < rights->count(); ++i) {
            const QRect r = rights->visualItemRect(rights->item(i));
            const int distance = viewportPos.y() < r.top() ? r.top() - viewportPos.y()
                                 : viewportPos.y() > r.bottom() ? viewportPos.y() - r.bottom()
                                                                : 0;
            if (!nearest || distance < best) {
                nearest = rights->item(i);
                best = distance;
            }
        }
    }
    rights->setToolTip(nearest ? nearest->text() : QString());
}

// --- opening ----------------------------------------------------------------------------------

int ShowPrivate(UsersState &state, UserService &ui, QWidget *owner, RegistrySettings *settings)
{
    // The window lets pending events run while it fills its lists and before it is shown: the
    // second click of a double click on the command arrives then and would open a second window,
    // filled before the first one's changes, behind it. A start while one is on its way does nothing.
    static bool opening = false;
    const OneAtATime once(opening);
    if (once.refused())
        return 0;
    if (!MayAdministerAccounts(state.CurrentUser.get()))
        return 0;
    try {
        frmPrivate form(state, ui, settings, owner);
        if (!form.Load())
            return 0;
        QCoreApplication::processEvents();
        form.exec();
    } catch (const std::exception &) {
        return 0;
    }
    return 1;
}

} // namespace kv
