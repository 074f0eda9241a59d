/*
 * Moves column names between an available and a selected list and stores the selected ones as the
 * layout of one set. The table, the view button, the summary box and the title kind together pick
 * the set; when the user changes one of them, LoadTitleLists refills both lists, takes over the
 * set number and drops pending advanced settings. Moves live only in the list widgets, and
 * advanced settings in m_advanced, until SaveTitleLayout writes both. load() has to run before the
 * page is used, because it fills cmbTabs, whose index loading and saving pass on.
 */
#include "options/ui/TitlePage.h"

#include "options/ColumnTitles.h"
#include "options/ui/ChoiceList.h"
#include "platform/UserService.h"
#include "reports/ColumnSettings.h"
#include "reports/frmAdvantage.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv {

namespace {

// Joins name and number with an underscore: "optView" and 2 give "optView_2".
QString indexed(const char *name, int i) { return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i); }

// Hands the widget back, so that one expression can create it, name it, keep it in a member and
// add it to a layout.
template <typename W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// Keeps the row order, which for the selected list is the column order handed to the save.
QStringList texts(const QListWidget *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->item(i)->text();
    return all;
}

} // namespace

TitlePage::TitlePage(Workspace &ws, QWidget *parent) : QWidget(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("TitlePage"));
    auto *grid = new QGridLayout(this);

    // Radio buttons exclude each other among the children of one parent, so title kinds and views
    // each need a box of their own; in a shared one, choosing a view would uncheck the title kind.
    auto *kind = new QGroupBox(QStringLiteral("标题种类"));
    auto *kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(optTitle[0] = named(new QRadioButton(QStringLiteral("显示标题")), indexed("optTitle", 0)));
    kindLayout->addWidget(optTitle[1] = named(new QRadioButton(QStringLiteral("报表标题")), indexed("optTitle", 1)));
    optTitle[0]->setChecked(true);
    grid->addWidget(kind, 0, 0);

    fraView = named(new QGroupBox(QStringLiteral("视图类型")), QStringLiteral("fraView"));
    auto *viewLayout = new QVBoxLayout(fraView);
    const char *const views[] = {"普通视图", "货名视图", "货位/时标"};
    for (int i = 0; i < 3; ++i)
        viewLayout->addWidget(optView[i] = named(new QRadioButton(QString::fromUtf8(views[i])), indexed("optView", i)));
    optView[0]->setChecked(true);
    grid->addWidget(fraView, 0, 1);

    auto *control = new QGroupBox(QStringLiteral("标题控制-"));
    auto *controlLayout = new QVBoxLayout(control);
    controlLayout->addWidget(chkGather = named(new QCheckBox(QStringLiteral("汇总方式")), QStringLiteral("chkGather")));
    controlLayout->addWidget(cmbTabs = named(new QComboBox, QStringLiteral("cmbTabs")));
    grid->addWidget(control, 0, 2);

    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("可用字段")));
    left->addWidget(lstAll = named(new QListWidget, QStringLiteral("lstAll")));
    lists->addLayout(left);
    auto *middle = new QVBoxLayout;
    // The position in both arrays is the command number that cmdTitle_Click switches on: "<-"
    // stands at 2 and runs case 2. A new or moved button needs the same change in arrows, tips and
    // the switch.
    const char *const arrows[] = {"<<", ">>", "<-", "->", "↑", "↓", "保存", "复位", "高级"};
    const char *const tips[] = {"删除全部", "添加全部", "删除单个", "添加单个", "位置上移", "位置下移", "保存更改", "恢复原值", "高级配置"};
    for (int i = 0; i < 9; ++i) {
        cmdTitle[i] = named(new QPushButton(QString::fromUtf8(arrows[i])), indexed("cmdTitle", i));
        cmdTitle[i]->setToolTip(QString::fromUtf8(tips[i]));
        middle->addWidget(cmdTitle[i]);
        connect(cmdTitle[i], &QPushButton::clicked, this, [this, i] { cmdTitle_Click(i); });
    }
    lists->addLayout(middle);
    auto *right = new QVBoxLayout;
    right->addWidget(lblSelected = named(new QLabel(QStringLiteral("显示字段")), QStringLiteral("Label1_12")));
    right->addWidget(lstSelected = named(new QListWidget, QStringLiteral("lstSelected")));
    lists->addLayout(right);
    grid->addLayout(lists, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("注意:选择后按保存按钮后生效")), 2, 0, 1, 3);

    KeepLineChosen(lstAll);
    KeepLineChosen(lstSelected);
    connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { cmdTitle_Click(3); });
    connect(lstSelected, &QListWidget::itemDoubleClicked, this, [this] { cmdTitle_Click(2); });
    // clicked and activated report user actions only, so checking a button or setting an index in
    // code does not reload the lists.
    for (QRadioButton *b : optTitle)
        connect(b, &QRadioButton::clicked, this, [this] {
            lblSelected->setText(report() ? QStringLiteral("打印字段") : QStringLiteral("显示字段"));
            LoadTitleLists();
        });
    for (QRadioButton *b : optView)
        connect(b, &QRadioButton::clicked, this, [this] { LoadTitleLists(); });
    connect(chkGather, &QCheckBox::clicked, this, [this] { chkGather_Click(); });
    connect(cmbTabs, &QComboBox::activated, this, [this] { LoadTitleLists(); });
}

// Defined here because the header only forward-declares cColumns, and the unique_ptr needs the
// complete type to delete it.
TitlePage::~TitlePage() = default;

void TitlePage::load()
{
    const QSignalBlocker blocker(cmbTabs);
    cmbTabs->clear();
    cmbTabs->addItems(QStringLiteral("入库记录;出库记录;调拨记录;处理记录;利润核算;库存数量记录;入库序列记录;当前盘库记录;盘库盈亏记录")
                          .split(QLatin1Char(';')));
    cmbTabs->setCurrentIndex(0);
    LoadTitleLists();
}

bool TitlePage::report() const { return !optTitle[0]->isChecked(); }

int TitlePage::layoutButton() const
{
    for (int i = 0; i < 3; ++i)
        if (optView[i]->isChecked())
            return i;
    return 0;
}

// The same three buttons serve both modes and only their captions change. The checked position
// stays: with 货名视图 chosen, ticking the box turns it into 名称汇总, and layoutButton() still gives 1.
void TitlePage::chkGather_Click()
{
    const bool gather = chkGather->isChecked();
    fraView->setTitle(gather ? QStringLiteral("汇总类型") : QStringLiteral("视图类型"));
    const char *const plain[] = {"普通视图", "货名视图", "货位/时标"};
    const char *const summary[] = {"类别汇总", "名称汇总", "型号汇总"};
    for (int i = 0; i < 3; ++i)
        optView[i]->setText(QString::fromUtf8(gather ? summary[i] : plain[i]));
    LoadTitleLists();
}

void TitlePage::LoadTitleLists()
{
    lstAll->clear();
    lstSelected->clear();
    // Number and pending settings belong to the set shown so far; kept, the settings would be
    // saved onto the newly chosen set.
    m_setNumber = 0;
    m_advanced.reset();
    // After a failure the lists show what was read: the stored columns stay in the selected list,
    // so a 保存 that follows does not hide them all.
    TitleLists lists;
    try {
        // The kv:: qualifier is needed: inside the class the bare name finds the member function
        // of the same name.
        kv::LoadTitleLists(m_ws.core.CurrentDB.get(), cmbTabs->currentIndex(), layoutButton(), chkGather->isChecked(),
                           report(), m_ws.view, lists);
    } catch (const DbError &e) {
        m_ws.ui().message(e.message(), MsgIcon::Warning);
    }
    m_setNumber = lists.setNumber;
    lstSelected->addItems(lists.selected);
    lstAll->addItems(lists.available);
    if (lstAll->count() > 0)
        lstAll->setCurrentRow(0);
    if (lstSelected->count() > 0)
        lstSelected->setCurrentRow(0);
}

void TitlePage::SaveTitleLayout()
{
    // The layout goes first, and a DbError there skips the column settings as well. m_advanced is
    // not cleared by a save, so later saves write it again until the lists are reloaded for a set.
    try {
        kv::SaveTitleLayout(m_ws.core.CurrentDB.get(), cmbTabs->currentIndex(), layoutButton(), chkGather->isChecked(),
                            report(), m_setNumber, texts(lstSelected));
        if (m_advanced)
            SaveColumnSettings(m_ws.core.CurrentDB.get(), m_setNumber, report(), *m_advanced);
    } catch (const DbError &e) {
        m_ws.ui().message(e.message(), MsgIcon::Warning);
    }
}

void TitlePage::renameOutPartyTitles(const QString &word)
{
    for (QListWidget *list : {lstAll, lstSelected})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(OutPartyTitle(list->item(i)->text(), word));
    // The columns are numbered from 1 to Count(), unlike the rows of the lists above.
    if (m_advanced)
        for (int i = 1; i <= m_advanced->Count(); ++i)
            m_advanced->Item(i).setCaption(OutPartyTitle(m_advanced->Item(i).Caption(), word));
}

// Quantity columns are told by the end of their caption: 入库数量 takes the format, 数量单位 would not.
void TitlePage::takeQuantityFormat(const QString &format)
{
    if (m_advanced)
        for (int i = 1; i <= m_advanced->Count(); ++i)
            if (m_advanced->Item(i).Caption().endsWith(QStringLiteral("数量")))
                m_advanced->Item(i).setDataFormat(format);
}

void TitlePage::cmdTitle_Click(int index)
{
    // Appends the lines in their order and makes the last one current. An empty source returns
    // early, leaving the target's current line alone.
    const auto moveAll = [](QListWidget *from, QListWidget *to) {
        if (from->count() == 0)
            return;
        to->addItems(texts(from));
        from->clear();
        to->setCurrentRow(to->count() - 1);
    };
    switch (index) {
    case 0:
        moveAll(lstSelected, lstAll);
        break;
    case 1:
        moveAll(lstAll, lstSelected);
        break;
    // The text is copied before the line goes, and takeItem hands over ownership, hence the
    // delete. The line that moves up becomes current, or the new last one: taking row 2 of three
    // leaves two, and min(2, 1) picks row 1.
    case 2: {
        const int row = lstSelected->currentRow();
        if (row < 0)
            break;
        lstAll->addItem(lstSelected->item(row)->text());
        lstAll->setCurrentRow(lstAll->count() - 1);
        delete lstSelected->takeItem(row);
        if (lstSelected->count() > 0)
            lstSelected->setCurrentRow(std::min(row, lstSelected->count() - 1));
        break;
    }
    case 3: {
        const int row = lstAll->currentRow();
        if (row < 0)
            break;
        // The column goes in front of the current selected line and becomes current itself, so
        // adding A and then B puts B above A. An empty list has current row -1, which becomes 0.
        const int at = std::max(0, lstSelected->currentRow());
        lstSelected->insertItem(at, lstAll->item(row)->text());
        lstSelected->setCurrentRow(at);
        delete lstAll->takeItem(row);
        if (lstAll->count() > 0)
            lstAll->setCurrentRow(std::min(row, lstAll->count() - 1));
        break;
    }
    case 4:
    case 5: {
        const int row = lstSelected->currentRow();
        // Row 0 moved up gives -1 and the last row moved down gives the count; both stop below
        // without a change.
        const int to = index == 4 ? row - 1 : row + 1;
        if (row < 0 || to < 0 || to >= lstSelected->count())
            break;
        // The line is taken out before it is inserted, so the target counts in the shortened list:
        // in A B C, moving B down takes it out and inserts it at 2, giving A C B.
        lstSelected->insertItem(to, lstSelected->takeItem(row));
        lstSelected->setCurrentRow(to);
        break;
    }
    case 6:
        SaveTitleLayout();
        break;
    case 7: {
        // The lists go back to what is stored; settings taken from 高级 still wait for 保存.
        std::unique_ptr<cColumns> pending = std::move(m_advanced);
        // This call resets m_advanced, hence the detour through pending. The controls that pick
        // the set have not moved, so the settings put back still go with the set shown.
        LoadTitleLists();
        m_advanced = std::move(pending);
        lstSelected->setFocus();
        break;
    }
    case 8:
        ShowAdvancedTitles();
        break;
    default:
        break;
    }
}

void TitlePage::ShowAdvancedTitles()
{
    frmAdvantage dialog(m_ws, this);
    dialog.ShowInfo(m_setNumber, m_advanced, report() ? 1 : 0);
    dialog.exec();
    // Only applied settings replace the pending ones; the deletions below are carried over even if
    // the dialog was not applied.
    if (dialog.Apply)
        m_advanced = std::move(dialog.cCols);
    // The dialog's 删除 is stored at once and may not be undone: a column it deleted leaves the shown
    // list, or the next 保存 would add its row again (with no width).
    for (const QString &caption : std::as_const(dialog.Deleted)) {
        // Runs from the end so that removing a row does not shift those still to be compared.
        for (int i = lstSelected->count() - 1; i >= 0; --i) {
            if (lstSelected->item(i)->text() != caption)
                continue;
            delete lstSelected->takeItem(i);
            // Keeps the name from being listed as available twice.
            if (lstAll->findItems(caption, Qt::MatchExactly).isEmpty())
                lstAll->addItem(caption);
        }
    }
}

} // namespace kv
