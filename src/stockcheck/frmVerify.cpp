#include "stockcheck/frmVerify.h"

#include "platform/ui/ChosenItem.h"
#include "core/RegistrySettings.h"
#include "core/StatusLine.h"
#include "core/ui/FormState.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "posting/PostResult.h"
#include "posting/PostingServices.h"
#include "posting/VerifyGoods.h"
#include "stockcheck/StockVerification.h"
#include "stockcheck/ui/NamedButton.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kVeriGrid = QStringLiteral("VeriGrid");
const QString kUnknown = QStringLiteral("检查结果:(未知)");
const QString kNotCorrected = QStringLiteral("未纠正");
const QString kCorrected = QStringLiteral("已纠正");

// The value a figure column sorts by; texts have none and sort as the account set orders text.
constexpr int kFigureRole = Qt::UserRole + 1;

// One finding. A header click sorts figures by their value, not by their text ("10" after "2", "-3"
// before both), and texts as the account set orders them: case ignored, Chinese by pinyin, so that a
// code sorts here as it does in the goods window's list.
class VerifyItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant mine = data(column, kFigureRole);
        const QVariant theirs = other.data(column, kFigureRole);
        if (mine.isValid() && theirs.isValid())
            return mine.toDouble() < theirs.toDouble();
        return compareStoredText(text(column), other.text(column)) < 0;
    }
};

} // namespace

frmVerify::frmVerify(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmVerify"));
    setWindowTitle(QStringLiteral("系统数据合法性校验"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    tbsVerify = new QTabBar(this);
    tbsVerify->setObjectName(QStringLiteral("tbsVerify"));
    for (const char *caption : {"数量差额", "额外库存", "额外序列", "库存总额", "平均单价"})
        tbsVerify->addTab(QString::fromUtf8(caption));
    for (int i = 0; i < 2; ++i) {
        lblLabel[i] = new QLabel(this);
        lblLabel[i]->setObjectName(QStringLiteral("lblLabel_%1").arg(i));
    }
    lstVerify = new QTreeWidget(this);
    lstVerify->setObjectName(QStringLiteral("lstVerify"));
    lstVerify->setRootIsDecorated(false);
    lstVerify->setColumnCount(0);
    lstVerify->setUniformRowHeights(true);
    FlatHeader(lstVerify);
    lstVerify->header()->setSectionsClickable(true);
    cmdVerify = namedButton(this, "cmdVerify", QStringLiteral("开始校验(&V)"));
    cmdAdjust = namedButton(this, "cmdAdjust", QStringLiteral("人工调整(&A)"));
    cmdVerSingle = namedButton(this, "cmdVerSingle", QStringLiteral("单项纠正(&S)"));
    cmdVerMultics = namedButton(this, "cmdVerMultics", QStringLiteral("全部纠正(&A)"));
    chkAutoVerify = new QCheckBox(QStringLiteral("校验中允许自动数据纠正"), this);
    chkAutoVerify->setObjectName(QStringLiteral("chkAutoVerify"));
    CancelButton = namedButton(this, "CancelButton", QStringLiteral("关闭(&C)"));
    CancelButton->setShortcut(QKeySequence(Qt::Key_Escape));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdVerify, cmdAdjust, cmdVerSingle, cmdVerMultics})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tbsVerify);
    layout->addWidget(lblLabel[0]);
    layout->addWidget(lstVerify, 1);
    layout->addWidget(lblLabel[1]);
    layout->addWidget(chkAutoVerify);
    layout->addLayout(buttons);
    resize(600, 400);

    connect(tbsVerify, &QTabBar::currentChanged, this, [this](int) { InfoShow(false); });
    connect(cmdVerify, &QPushButton::clicked, this, [this] { cmdVerify_Click(); });
    connect(cmdAdjust, &QPushButton::clicked, this, [this] { cmdAdjust_Click(); });
    connect(lstVerify, &QTreeWidget::itemDoubleClicked, this, [this] { cmdAdjust_Click(); });
    connect(cmdVerSingle, &QPushButton::clicked, this, [this] { cmdVerSingle_Click(); });
    connect(cmdVerMultics, &QPushButton::clicked, this, [this] { cmdVerMultics_Click(); });
    connect(lstVerify->header(), &QHeaderView::sectionClicked, this, [this](int c) { lstVerify_ColumnClick(c); });
    connect(chkAutoVerify, &QCheckBox::clicked, this, [this] { chkAutoVerify_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        hide();
        QApplication::processEvents();
    });
    InfoShow(false);
}

frmVerify::~frmVerify()
{
    int def = 0;
    if (lstVerify->columnCount() > 0)
        ColumnWidths(lstVerify, kVeriGrid, false, def);
}

int frmVerify::check() const
{
    return tbsVerify->currentIndex() + 1;
}

void frmVerify::selectTab(int tab)
{
    if (tab < 1 || tab > 5)
        tab = 1;
    if (tbsVerify->currentIndex() == tab - 1)
        InfoShow(false);
    else
        tbsVerify->setCurrentIndex(tab - 1);
}

void frmVerify::InfoShow(bool)
{
    setUpdatesEnabled(false);
    try {
        lstVerify->clear();
        lblLabel[0]->setText(VerifyCheckDescription(check()));
        SetupListColumns(lstVerify, VerifyCheckColumns(check()), kVeriGrid, QString::number(check()));
        lblLabel[1]->setText(kUnknown);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
    setUpdatesEnabled(true);
}

void frmVerify::setTimer(bool on)
{
    if (m_ws.postingViews)
        m_ws.postingViews->setHeartbeat(on);
}

// The code of the goods item an entry lists, found by the entry's key: another workstation may have
// renamed the item since the check ran, or given its code to another item. Nothing when it is gone.
std::optional<QString> frmVerify::listedGoodsCode(const QTreeWidgetItem *item) const
{
    QString key = item->data(0, Qt::UserRole).toString();
    key.chop(1);   // the "I" after the ID
    return CurrentGoodsCode(m_ws.core.CurrentDB.get(), key.toLongLong());
}

bool frmVerify::repair(int row, bool quiet)
{
    QTreeWidgetItem *item = lstVerify->topLevelItem(row);
    std::optional<QString> code = listedGoodsCode(item);
    if (!code) {
        // A goods item deleted since is repaired no more; its code may name another item by now.
        if (!quiet)
            m_ws.ui().message(QStringLiteral("对不起!请先选择合适的货品编码!"), MsgIcon::Warning);
        item->setText(lstVerify->columnCount() - 1, kNotCorrected);
        return false;
    }
    PostingContext ctx = m_ws.postingContext();
    const bool done = VerifyGoods(ctx, *code, quiet) > 0;
    item->setText(lstVerify->columnCount() - 1, done ? kCorrected : kNotCorrected);
    return done;
}

// While a run lets the window's messages through, what the user presses meanwhile (开始校验 again,
// a correction, another tab, the correction box) would start a second run inside the first or change
// what the first one works on; the controls wait until it is over.
class frmVerify::Busy
{
public:
    explicit Busy(frmVerify &w) : m_w(w)
    {
        m_focus = QApplication::focusWidget();
        for (QWidget *c : controls())
            m_enabled << c->isEnabled();
        for (QWidget *c : controls())
            c->setEnabled(false);
        m_movedTo = QApplication::focusWidget();
    }
    ~Busy()
    {
        const QList<QWidget *> all = controls();
        for (int i = 0; i < all.size(); ++i)
            all.at(i)->setEnabled(m_enabled.at(i));
        // The button pressed gave its focus away when it was disabled: it takes it back, unless the
        // command has put the focus elsewhere, so that a key pressed next never lands on 关闭.
        if (m_focus && m_focus != m_movedTo && QApplication::focusWidget() == m_movedTo && m_focus->isEnabled())
            m_focus->setFocus();
    }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    QList<QWidget *> controls() const
    {
        return {m_w.tbsVerify, m_w.chkAutoVerify, m_w.cmdVerify, m_w.cmdAdjust, m_w.cmdVerSingle, m_w.cmdVerMultics};
    }
    frmVerify &m_w;
    QList<bool> m_enabled;
    QPointer<QWidget> m_focus, m_movedTo;
};

void frmVerify::cmdVerify_Click()
{
    UserService &ui = m_ws.ui();
    // The run corrects as the user confirmed it would, whatever happens to the box meanwhile.
    const bool autoVerify = m_autoVerify;
    if (autoVerify && !ui.askYesNo(QStringLiteral("您选择了允许数据自动纠正,数据纠正后不可恢复.继续吗?"), false))
        return;
    const Busy busy(*this);
    setTimer(false);
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("正在处理数据,"), true);
    QApplication::processEvents();
    setUpdatesEnabled(false);
    lstVerify->clear();
    try {
        const int current = check();
        const QList<VerifyRow> found = RunVerifyCheck(m_ws.core.CurrentDB.get(), current);
        QList<QTreeWidgetItem *> items;
        items.reserve(found.size());
        for (const VerifyRow &r : found) {
            QStringList cells{r.code, r.kind, r.name, r.model};
            if (current == AveragePrice)
                cells << r.average.toString();
            cells << r.figure.toString() << kNotCorrected;
            auto *item = new VerifyItem(cells);
            item->setData(0, Qt::UserRole, QString::number(r.id) + QLatin1Char('I'));
            if (current == AveragePrice)
                item->setData(4, kFigureRole, r.average.toDouble());
            item->setData(cells.size() - 2, kFigureRole, r.figure.toDouble());
            // Each figure stands as its column heading does: the tab's columns say which are right-aligned.
            for (int c = 4; c < cells.size() - 1; ++c)
                item->setTextAlignment(c, Qt::Alignment(lstVerify->headerItem()->textAlignment(c)));
            items << item;
        }
        lstVerify->addTopLevelItems(items);
        // The column a header click made the list's sort key orders every later run's findings too.
        if (m_sortColumn >= 0 && m_sortColumn < lstVerify->columnCount())
            lstVerify->sortItems(m_sortColumn, m_sortOrder);
        // No item is selected until the user picks one; the list taking the focus picks none.
        lstVerify->setCurrentIndex(QModelIndex());
        int corrected = 0;
        if (autoVerify)
            for (int row = 0; row < lstVerify->topLevelItemCount(); ++row)
                if (repair(row, true))
                    ++corrected;
        const QString count = QString::number(lstVerify->topLevelItemCount());
        lblLabel[1]->setText(autoVerify ? QStringLiteral("检查结果:异常项") + count + QStringLiteral("项,成功纠正")
                                              + QString::number(corrected) + QStringLiteral("项.")
                                        : QStringLiteral("检查结果:异常项") + count + QStringLiteral("项."));
    } catch (...) {
        const QString text = currentExceptionText();
        setUpdatesEnabled(true);
        ui.message(QStringLiteral("发生错误: ") + text, MsgIcon::Warning);
    }
    setUpdatesEnabled(true);
    ui.setWaitCursor(false);
    ShowStatus(ui, QString(), false);
    setTimer(true);
}

QTreeWidgetItem *frmVerify::selectedItem() const
{
    return ChosenItem(lstVerify);
}

void frmVerify::cmdVerSingle_Click()
{
    QTreeWidgetItem *item = selectedItem();
    if (lstVerify->topLevelItemCount() == 0 || !item)
        return;
    try {
        repair(lstVerify->indexOfTopLevelItem(item), false);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
    lstVerify->setFocus();
}

void frmVerify::cmdVerMultics_Click()
{
    UserService &ui = m_ws.ui();
    if (lstVerify->topLevelItemCount() == 0 || !selectedItem())
        return;
    if (!ui.askYesNo(QStringLiteral("确实要系统自动纠正全部错误吗?"), false))
        return;
    const Busy busy(*this);
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("正在更正货品资料错误,"), true);
    int corrected = 0;
    try {
        for (int row = 0; row < lstVerify->topLevelItemCount(); ++row)
            if (repair(row, true))
                ++corrected;
    } catch (...) {
        ui.setWaitCursor(false);
        ShowStatus(ui, QString(), false);
        ui.message(currentExceptionText(), MsgIcon::Warning);
        return;
    }
    ui.setWaitCursor(false);
    ShowStatus(ui, QString(), false);
    lstVerify->setFocus();
    QApplication::processEvents();
    ui.message(QStringLiteral("错误列表共计") + QString::number(lstVerify->topLevelItemCount()) + QStringLiteral("项,")
                   + QStringLiteral("成功纠正") + QString::number(corrected) + QStringLiteral("项."),
               MsgIcon::Information);
}

void frmVerify::cmdAdjust_Click()
{
    QTreeWidgetItem *item = selectedItem();
    if (lstVerify->topLevelItemCount() == 0 || !item)
        return;
    try {
        if (auto show = m_ws.services().get<ShowModify>()) {
            const QRect g = frameGeometry();
            const double dpi = logicalDpiX();
            const int left = DataGrid::pixelsToTwips(qRound(g.left() + g.width() / 5.0), dpi);
            const int top = DataGrid::pixelsToTwips(qRound(g.top() + g.height() / 5.0), dpi);
            // A window that did not open (the user lacks 货品数据统调) corrected nothing, so the
            // problem keeps its state.
            const std::optional<QString> code = listedGoodsCode(item);
            if (show(code.value_or(item->text(0)), left, top, false))
                item->setText(lstVerify->columnCount() - 1, QStringLiteral("人工纠正"));
        }
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmVerify::lstVerify_ColumnClick(int column)
{
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    lstVerify->sortItems(column, m_sortOrder);
}

void frmVerify::chkAutoVerify_Click()
{
    m_autoVerify = chkAutoVerify->isChecked();
    RegistrySettings settings;
    settings.setSetting(QStringLiteral("AutoVerify"), m_autoVerify ? QStringLiteral("-1") : QStringLiteral("0"));
}

} // namespace kv
