#include "stockcheck/frmModify.h"

#include "core/frmTrack.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Format.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "posting/PostResult.h"
#include "stockcheck/GoodsAdjust.h"
#include "stockcheck/TaxRates.h"
#include "stockcheck/ui/NamedButton.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QVBoxLayout>

namespace kv {

namespace {

// An amount as a user of the desktop's locale reads and types it ("￥1.234,50" in German).
QString moneyText(Currency amount)
{
    return inLocaleNumberForm(FormatValue(amount.toDouble(), QStringLiteral("Currency")));
}

// An amount as typed or shown: the currency symbol and thousands separators are allowed, and the
// full-width forms an input method types in its full-width mode ("１２３．４５") are the same amount.
// It is read in the user's locale first, so that "12,5" under a locale whose decimal sign is a comma
// is twelve and a half, never 125; what that locale cannot read ("12.50" typed with a point) is read
// in the program's own form.
std::optional<Currency> readAmount(QString text)
{
    text = halfWidthForms(text);
    text.remove(QChar(0xFFE5)).remove(QChar(0x00A5));
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<QString> plain = LocaleNumberText(text))
        if (const std::optional<Currency> amount = Currency::parse(*plain))
            return amount;
    text.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    return Currency::parse(text);
}

const QString kRefusedEdit = QStringLiteral("您人工修改的数据不合法,一般原因为人工修改了入库总额或价值总额.\n所做变动没有存入数据库.");

} // namespace

frmModify::frmModify(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmModify"));
    setWindowTitle(QStringLiteral("货品数据统调"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    static const char *titles[6] = {"货品编码:", "", "数量合计:", "", "金额合计:", ""};
    for (int i = 0; i < 6; ++i) {
        lblTitle[i] = new QLabel(QString::fromUtf8(titles[i]), this);
        lblTitle[i]->setObjectName(QStringLiteral("lblTitle_%1").arg(i));
    }
    // The goods' category, name and model as stored, never taken for formatting where they look like markup.
    lblTitle[1]->setTextFormat(Qt::PlainText);
    txtGoodCode = new QLineEdit(this);
    txtGoodCode->setObjectName(QStringLiteral("txtGoodCode"));
    cmdTrack = namedButton(this, "cmdTrack", QStringLiteral("&?"));
    cmdTrack->setToolTip(QStringLiteral("点击此处或按F3键浏览"));
    tbsStrip = new QTabBar(this);
    tbsStrip->setObjectName(QStringLiteral("tbsStrip"));
    tbsStrip->addTab(QStringLiteral("库存数量细目"));
    tbsStrip->addTab(QStringLiteral("入库序列细目"));
    dtaST = new DataSource(this);
    dtaST->setObjectName(QStringLiteral("dtaST"));
    dbgDetail = new DataGrid(this);
    dbgDetail->setObjectName(QStringLiteral("dbgDetail"));
    dbgDetail->setDataSource(dtaST);
    dbgDetail->setAllowUpdate(true);
    dbgDetail->verticalHeader()->setVisible(true);   // record selectors
    cmdAdd = namedButton(this, "cmdAdd", QStringLiteral("添加(&A)"));
    cmdDelete = namedButton(this, "cmdDelete", QStringLiteral("删除(&D)"));
    cmdVerify = namedButton(this, "cmdVerify", QStringLiteral("校验(&V)"));
    cmdRefresh = namedButton(this, "cmdRefresh", QStringLiteral("刷新(&R)"));
    cmdClose = namedButton(this, "cmdClose", QStringLiteral("关闭(&C)"));
    static const char *summaries[2] = {"入库平均单价", "入库累计金额"};
    for (int i = 0; i < 2; ++i) {
        lblSummary[i] = new QLabel(QString::fromUtf8(summaries[i]), this);
        lblSummary[i]->setObjectName(QStringLiteral("lblSummary_%1").arg(i));
        txtSummary[i] = new QLineEdit(QStringLiteral("0"), this);
        txtSummary[i]->setObjectName(QStringLiteral("txtSummary_%1").arg(i));
        txtSummary[i]->setAlignment(Qt::AlignRight);
        txtSummary[i]->setStyleSheet(QStringLiteral("background-color: #FFFFE1;"));
        txtSummary[i]->installEventFilter(this);
    }

    auto *top = new QHBoxLayout;
    top->addWidget(lblTitle[0]);
    top->addWidget(txtGoodCode);
    top->addWidget(cmdTrack);
    top->addWidget(lblTitle[1], 1);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    auto *totals = new QHBoxLayout;
    for (int i = 2; i < 6; ++i)
        totals->addWidget(lblTitle[i]);
    totals->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(tbsStrip);
    left->addWidget(dbgDetail, 1);
    left->addLayout(totals);
    auto *right = new QVBoxLayout;
    for (QPushButton *b : {cmdAdd, cmdDelete, cmdVerify, cmdRefresh})
        right->addWidget(b);
    for (int i = 0; i < 2; ++i) {
        right->addWidget(lblSummary[i]);
        right->addWidget(txtSummary[i]);
    }
    right->addStretch(1);
    right->addWidget(cmdClose);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(body, 1);
    setFixedSize(560, 340);
    // Tab follows the right-hand column from top to bottom: the amount boxes stand above 关闭.
    setTabOrder(cmdRefresh, txtSummary[0]);
    setTabOrder(txtSummary[0], txtSummary[1]);
    setTabOrder(txtSummary[1], cmdClose);

    // A cell the account set refuses is reported as soon as it is written, and the grid shows what the
    // table holds again.
    connect(dtaST->model(), &QueryTableModel::writeFailed, this, [this](int, int, int, const QString &) {
        m_ws.ui().message(kRefusedEdit, MsgIcon::Information);
    });
    connect(tbsStrip, &QTabBar::currentChanged, this, [this](int) { tbsStrip_Click(); });
    connect(cmdTrack, &QPushButton::clicked, this, [this] { cmdTrack_Click(); });
    // The picker's tip names F3: the key presses the button wherever the focus is in the window.
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] {
        if (cmdTrack->isEnabled())
            cmdTrack->click();
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdVerify, &QPushButton::clicked, this, [this] { cmdVerify_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { InfoShow(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::hide);
}

frmModify::~frmModify() = default;

int frmModify::tab() const
{
    return tbsStrip->currentIndex() == 1 ? 1 : 0;
}

QString frmModify::code() const
{
    return txtGoodCode->text().trimmed();
}

void frmModify::tbsStrip_Click()
{
    // An open cell editor writes its text before the rows change.
    if (QWidget *editor = QApplication::focusWidget(); editor && dbgDetail->isAncestorOf(editor))
        dbgDetail->setFocus();
    SetupGridColumns(tab());
    InfoShow();
}

void frmModify::SetupGridColumns(int tabIndex)
{
    dbgDetail->hide();
    // Without a column set, or with one that shows nothing, the grid has no columns: it never falls
    // back to every field of the rows (the goods columns among them).
    dbgDetail->setNoColumns();
    try {
        QList<GridColumn> columns;
        for (const AdjustColumn &c : AdjustColumns(m_ws.core.CurrentDB.get(), tabIndex)) {
            GridColumn g;
            g.caption = c.caption;
            g.field = c.caption;
            g.alignment = c.alignment;
            g.format = c.format;
            g.widthTwips = c.widthTwips > 0 ? c.widthTwips : 1200;
            columns << g;
        }
        if (!columns.isEmpty())
            dbgDetail->setColumns(columns);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
    dbgDetail->show();
}

void frmModify::writeOpenCell()
{
    // A button pressed by its access key, and a click on the tab strip, leave the focus where it
    // was: a cell being typed into, or an amount box. What either holds is written before the
    // command reads or changes the rows, as leaving it would write it.
    dbgDetail->commitOpenEditor();
    for (int box = 0; box < 2; ++box)
        if (txtSummary[box]->hasFocus())
            summaryLostFocus(box);
}

void frmModify::InfoShow(const QString &sCode)
{
    writeOpenCell();
    setUpdatesEnabled(false);
    try {
        if (!sCode.trimmed().isEmpty())
            txtGoodCode->setText(sCode.trimmed());
        const QString goods = code();
        Database &db = m_ws.core.CurrentDB.get();
        dtaST->close();
        const AdjustSource source = AdjustSourceOf(tab());
        dtaST->open(db, AdjustRowsSql(tab()), {goods}, db.viewBaseTable(source.view));
        const AdjustTotals totals = AdjustTotalsOf(db, tab(), goods);
        lblTitle[3]->setText(inLocaleNumberForm(FormatValue(totals.quantity.toDouble(), QStringLiteral("#,##0.00"))));
        lblTitle[5]->setText(moneyText(totals.amount));
        const std::optional<GoodsRecord> g = GoodsRecordOf(db, goods);
        m_shownGoods = g ? std::optional<qint64>(g->id) : std::nullopt;
        if (g) {
            lblTitle[1]->setText(g->description);
            txtSummary[0]->setText(moneyText(g->averagePrice));
            txtSummary[1]->setText(moneyText(g->stockValue));
        } else {
            lblTitle[1]->setText(QStringLiteral("未知货品编码"));
            txtSummary[0]->setText(moneyText({}));
            txtSummary[1]->setText(moneyText({}));
        }
        // A box that keeps the focus compares what is typed into it from now on with what it shows now.
        for (int box = 0; box < 2; ++box) {
            m_refocused[box] = false;
            if (txtSummary[box]->hasFocus())
                summaryGotFocus(box);
        }
        setUpdatesEnabled(true);
    } catch (...) {
        setUpdatesEnabled(true);
        m_ws.ui().setWaitCursor(false);
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmModify::cmdTrack_Click()
{
    try {
        TrackServices services{m_ws.core.CurrentDB.get(), m_ws.ui(), nullptr, m_ws.settings.AutoCapital, {}};
        qint32 id = 0;
        const QString picked = TrackLookup(services, txtGoodCode->text(), id, 0);
        txtGoodCode->setFocus();
        if (!picked.isEmpty()) {
            txtGoodCode->setText(picked);
            InfoShow(picked);
        }
    } catch (...) {
    }
}

void frmModify::cmdAdd_Click()
{
    writeOpenCell();
    try {
        if (!AddAdjustRow(m_ws.core.CurrentDB.get(), tab(), code(), m_ws.clock())) {
            m_ws.ui().message(QStringLiteral("对不起!请先选择合适的货品编码!"), MsgIcon::Warning);
            return;
        }
        InfoShow();
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmModify::cmdDelete_Click()
{
    writeOpenCell();
    if (!dtaST->isOpen() || !dtaST->hasCurrentRow())
        return;
    if (m_ws.ui().message(QStringLiteral("您确实要删除指定的记录吗?"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
        != MsgAnswer::Yes)
        return;
    try {
        // The row under the key is deleted only while it is the row shown: checked and deleted in
        // one transaction, so no other workstation changes it in between.
        Database &db = m_ws.core.CurrentDB.get();
        Transaction transaction(db);
        QVariantList shown;
        for (const QString &field : AdjustRowIdentity(tab()))
            shown << dtaST->value(field);
        if (!AdjustRowStillShown(db, tab(), dtaST->currentKey(), shown))
            throw DbError(DbErr::RecordDeleted, QStringLiteral("记录已被删除。"));
        dtaST->deleteCurrent();
        transaction.commit();
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmModify::cmdVerify_Click()
{
    writeOpenCell();
    try {
        const std::optional<QString> text = VerifyAdjustText(m_ws.core.CurrentDB.get(), code());
        if (!text)
            m_ws.ui().message(QStringLiteral("对不起!请先选择合适的货品编码!"), MsgIcon::Warning);
        else
            m_ws.ui().message(*text, MsgIcon::Information);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmModify::summaryGotFocus(int box)
{
    const std::optional<Currency> shown = readAmount(txtSummary[box]->text());
    m_noted[box] = shown ? shown->toString() : QStringLiteral("0");
}

bool frmModify::summaryLostFocus(int box)
{
    const std::optional<Currency> typed = readAmount(txtSummary[box]->text());
    if (!typed) {
        // Nothing is stored for text that is no amount; the box shows the amount it held and keeps
        // the focus, so the amount can be typed again.
        m_ws.ui().message(QStringLiteral("对不起!请输入正确的金额!"), MsgIcon::Warning);
        txtSummary[box]->setText(moneyText(*Currency::parse(m_noted[box])));
        return false;
    }
    if (typed->toString() == m_noted[box])
        return true;
    try {
        // An amount shown for a code no goods item has, or for one another workstation deleted since,
        // belongs to no record: it is refused as 添加 refuses such a code, and the box shows again
        // what it held, not an amount that was never stored.
        const QString refused = !m_shownGoods ? QStringLiteral("对不起!请先选择合适的货品编码!")
                                : SetGoodsAmount(m_ws.core.CurrentDB.get(), box, *m_shownGoods, *typed) == 0
                                    ? QStringLiteral("记录已被删除。")
                                    : QString();
        if (!refused.isEmpty()) {
            m_ws.ui().message(refused, MsgIcon::Warning);
            txtSummary[box]->setText(moneyText(*Currency::parse(m_noted[box])));
            return true;
        }
        m_noted[box] = typed->toString();
        return true;
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
        return false;
    }
}

void frmModify::reject()
{
    // Esc and the close box leave without storing an amount still being typed; only moving on to
    // another control of the window stores it.
    for (int box = 0; box < 2; ++box)
        if (txtSummary[box]->hasFocus())
            if (const std::optional<Currency> noted = Currency::parse(m_noted[box]))
                txtSummary[box]->setText(moneyText(*noted));
    QDialog::reject();
}

bool frmModify::eventFilter(QObject *watched, QEvent *event)
{
    for (int box = 0; box < 2; ++box) {
        if (watched != txtSummary[box])
            continue;
        if (event->type() == QEvent::FocusIn) {
            if (m_refocused[box])
                m_refocused[box] = false;
            else
                summaryGotFocus(box);
        } else if (event->type() == QEvent::FocusOut && !summaryLostFocus(box)) {
            m_refocused[box] = true;
            QMetaObject::invokeMethod(txtSummary[box], [w = txtSummary[box]] { w->setFocus(); }, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowModifyWindow(Workspace &ws, const QString &sGoodCode, int lLeft, int lTop, bool bEnabled)
{
    // The adjustment writes stock data straight into the account set: whoever opens it needs the right.
    if (!ws.hasRight(14, 1)) {
        ws.ui().message(QStringLiteral("对不起!当前用户无货品数据统调权限!"), MsgIcon::Information);
        return false;
    }
    try {
        frmModify w(ws, QApplication::activeWindow());
        w.txtGoodCode->setEnabled(bEnabled);
        w.cmdTrack->setEnabled(bEnabled);
        w.txtGoodCode->setText(sGoodCode);
        w.SetupGridColumns(0);
        if (!sGoodCode.trimmed().isEmpty())
            w.tbsStrip_Click();
        const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect();
        const double dpi = w.logicalDpiX();
        const int x = lLeft < 0 ? screen.x() + (screen.width() - w.width()) / 2 : DataGrid::twipsToPixels(lLeft, dpi);
        const int y = lTop < 0 ? screen.y() + (screen.height() - w.height()) / 2 : DataGrid::twipsToPixels(lTop, dpi);
        w.move(x, y);
        w.exec();
        return true;
    } catch (...) {
        ws.ui().message(currentExceptionText(), MsgIcon::Warning);
        return false;
    }
}

} // namespace kv
