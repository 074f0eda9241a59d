#include "planning/frmRefers.h"

#include "core/FileHelpers.h"
#include "core/RegistrySettings.h"
#include "core/frmTrack.h"
#include "core/ui/FormState.h"
#include "core/ui/FormZoom.h"
#include "core/ui/ShellDialogs.h"
#include "planning/Refers.h"
#include "planning/ui/HeldInput.h"
#include "platform/FileLinks.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "posting/PostResult.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cerrno>

namespace kv {

namespace {
const QString kRefGrid = QStringLiteral("RefGrid");

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

frmRefers::frmRefers(Workspace &ws, QWidget *parent)
    : QDialog(parent), m_ws(ws), m_settings(new RegistrySettings())
{
    setObjectName(QStringLiteral("frmRefers"));
    setWindowTitle(QStringLiteral("参考信息"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    lblTitle = new QLabel(QStringLiteral("货品编码:"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    txtTrack = new QLineEdit(this);
    txtTrack->setObjectName(QStringLiteral("txtTrack"));
    txtTrack->installEventFilter(this);
    cmdTrack = button(this, "cmdTrack", QStringLiteral("&?"));
    cmdTrack->setToolTip(QStringLiteral("点击此处或按F3键浏览"));
    optRefers[0] = new QRadioButton(QStringLiteral("货品信息"), this);
    optRefers[0]->setObjectName(QStringLiteral("optRefers_0"));
    optRefers[1] = new QRadioButton(QStringLiteral("客户信息"), this);
    optRefers[1]->setObjectName(QStringLiteral("optRefers_1"));
    for (int i = 0; i < 2; ++i) {
        optRefers[i]->setAutoExclusive(false);
        imgRefers[i] = new QLabel(this);
        imgRefers[i]->setObjectName(QStringLiteral("imgRefers_%1").arg(i));
        imgRefers[i]->setText(i ? QStringLiteral("[套件]") : QStringLiteral("[货品]"));
    }
    imgRefers[1]->hide();
    tbsRefers = new QTabBar(this);
    tbsRefers->setObjectName(QStringLiteral("tbsRefers"));
    // A click on a tab takes the focus, so a code or name typed into the box is looked up before
    // the tab it chose is filled.
    tbsRefers->setFocusPolicy(Qt::StrongFocus);
    lvwReport = new QTreeWidget(this);
    lvwReport->setObjectName(QStringLiteral("lvwReport"));
    lvwReport->setRootIsDecorated(false);
    lvwReport->setColumnCount(0);
    FlatHeader(lvwReport);
    txtRefers = new QPlainTextEdit(this);
    txtRefers->setObjectName(QStringLiteral("txtRefers"));
    txtRefers->setReadOnly(true);
    for (int i = 0; i < 3; ++i) {
        lblInfo[i] = new QLabel(this);
        lblInfo[i]->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
        // The current customer or goods as stored, never taken for formatting where it looks like markup.
        lblInfo[i]->setTextFormat(Qt::PlainText);
    }
    imgTip = new QLabel(QStringLiteral("☞"), this);
    imgTip->setObjectName(QStringLiteral("imgTip"));
    cmdGoods = button(this, "cmdGoods", QStringLiteral("货品管理(&G)"));
    cmdVerify = button(this, "cmdVerify", QStringLiteral("货品校验(&V)"));
    cmdCustomer = button(this, "cmdCustomer", QStringLiteral("客户管理(&C)"));
    cmdRefresh = button(this, "cmdRefresh", QStringLiteral("刷新数据(&R)"));
    cmdSave = button(this, "cmdSave", QStringLiteral("生成简报(&R)"));
    cmdClose = button(this, "cmdClose", QStringLiteral("关闭(&C)"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblTitle);
    top->addWidget(txtTrack, 1);
    top->addWidget(cmdTrack);
    top->addWidget(optRefers[0]);
    top->addWidget(optRefers[1]);
    top->addWidget(imgRefers[0]);
    top->addWidget(imgRefers[1]);
    auto *info = new QHBoxLayout;
    info->addWidget(lblInfo[0]);
    info->addWidget(lblInfo[1]);
    info->addWidget(imgTip);
    info->addWidget(lblInfo[2]);
    info->addStretch(1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdGoods, cmdVerify, cmdCustomer, cmdRefresh, cmdSave, cmdClose})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tbsRefers);
    layout->addWidget(lvwReport, 1);
    layout->addWidget(txtRefers, 1);   // the text takes the list's place
    layout->addLayout(info);
    layout->addLayout(buttons);
    resize(440, 320);

    // Buttons the user has no right to stay disabled for the window's life.
    cmdGoods->setEnabled(m_ws.hasRight(9, 0) && m_ws.services().has<ShowGoodMan>());
    cmdCustomer->setEnabled(m_ws.hasRight(11, 0) && m_ws.services().has<ShowCusEmp>());
    cmdVerify->setEnabled(m_ws.hasRight(14, 1) && m_ws.services().has<ShowModify>());

    connect(cmdTrack, &QPushButton::clicked, this, [this] { pick(); });
    for (int i = 0; i < 2; ++i)
        connect(optRefers[i], &QRadioButton::clicked, this, [this, i] {
            optRefers[i]->setChecked(true);
            optRefers[1 - i]->setChecked(false);
            ShowInfo(true, QString(), -1, lStartTab);
        });
    connect(tbsRefers, &QTabBar::currentChanged, this, [this](int) {
        if (!m_building)
            refresh();
    });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { refresh(); });
    connect(lvwReport, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { jump(item); });
    connect(cmdGoods, &QPushButton::clicked, this, [this] {
        if (auto show = m_ws.services().get<ShowGoodMan>())
            show(lGID);
    });
    connect(cmdCustomer, &QPushButton::clicked, this, [this] {
        if (auto show = m_ws.services().get<ShowCusEmp>())
            show(lCID, true, true);
    });
    connect(cmdVerify, &QPushButton::clicked, this, [this] {
        // Pressed by its key, the button leaves the focus in the code box: a code typed there is
        // looked up first, as leaving the box for the button does, so the correction is for it.
        if (txtTrack->hasFocus())
            lookUpBoxText();
        if (auto show = m_ws.services().get<ShowModify>())
            show(sGoods, -1, -1, true);
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] { saveReport(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::hide);
}

frmRefers::~frmRefers()
{
    int def = 0;
    if (lvwReport->columnCount() > 0)
        ColumnWidths(lvwReport, kRefGrid, false, def, m_settings);
    delete m_settings;
}

int frmRefers::mode() const
{
    return optRefers[0]->isChecked() ? 0 : (optRefers[1]->isChecked() ? 1 : 2);
}

QString frmRefers::currentKey() const
{
    return tbsRefers->currentIndex() < 0 ? QString() : tbsRefers->tabData(tbsRefers->currentIndex()).toString();
}

void frmRefers::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3) {
        pick();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmRefers::showEvent(QShowEvent *event)
{
    // A fixed dialog in the middle of the screen, wherever the window that opened it stands. Its
    // size is settled when it first shows: the opening sequence adds the tabs only after it is made.
    if (!m_placed) {
        m_placed = true;
        setFixedSize(size().expandedTo(minimumSizeHint()));
        CentreOnScreen(this);
    }
    QDialog::showEvent(event);
}

bool frmRefers::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtTrack && event->type() == QEvent::FocusOut) {
        // Only moving to another control of this window leaves the box: a picker or message box
        // opening over it, or the window closing, is no leaving and looks nothing up.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            lookUpBoxText();
    }
    if (watched == txtTrack && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F3 || key == Qt::Key_F5) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lookUpBoxText();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmRefers::lookUpBoxText()
{
    // The code or name the window put into the box is the current one as stored, blanks and all
    // (goods and partners imported from spreadsheets often end in one): leaving the box unchanged
    // looks nothing up. What the user typed is looked up without its surrounding blanks.
    const QString text = txtTrack->text();
    if (text == (mode() == 0 ? sGoods : sCustomer))
        return;
    JudgeGroupOrNot(text.trimmed(), false);
}

void frmRefers::ShowInfo(bool bEnhenced, const QString &sDisableBtns, int lInfoIndex, int lTabIndex)
{
    if (!sDisableBtns.isEmpty()) {
        const QStringList items = QString(sDisableBtns).replace(QLatin1Char(','), QLatin1Char(';')).split(QLatin1Char(';'));
        for (const QString &item : items) {
            if (item == u"Goods")
                cmdGoods->setEnabled(false);
            else if (item == u"Customer")
                cmdCustomer->setEnabled(false);
        }
    }
    if (!bEnhenced) {
        refresh();
        return;
    }
    const int i = mode();
    if (lInfoIndex < 0 || lInfoIndex > 1)
        lInfoIndex = i <= 1 ? i : 1;
    lStartTab = lTabIndex;
    if (i != lInfoIndex) {
        optRefers[lInfoIndex]->setChecked(true);
        optRefers[1 - lInfoIndex]->setChecked(false);
    }
    BuildTabs();
}

void frmRefers::BuildTabs()
{
    const bool goods = mode() == 0;
    txtTrack->setText(goods ? sGoods : sCustomer);
    lblTitle->setText(goods ? QStringLiteral("货品编码:") : QStringLiteral("客户名称:"));
    m_building = true;
    while (tbsRefers->count() > 0)
        tbsRefers->removeTab(tbsRefers->count() - 1);
    for (const QString &item : (goods ? GoodsTabList() : CustomerTabList()).split(QLatin1Char(';'))) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const int index = tbsRefers->addTab(parts.value(0));
        tbsRefers->setTabData(index, parts.value(1));
    }
    if (lStartTab <= 0 || lStartTab > tbsRefers->count())
        lStartTab = 1;
    tbsRefers->setCurrentIndex(lStartTab - 1);
    m_building = false;
    refresh();
}

bool frmRefers::readComplex(const QString &code)
{
    try {
        const QVariant v = m_ws.core.CurrentDB->scalar(QStringLiteral("SELECT Complex FROM 货品信息表 WHERE 货品编码 = ?"), {code});
        return toBool(v);
    } catch (...) {
        return false;
    }
}

void frmRefers::showKitPicture(bool kit)
{
    imgRefers[0]->setVisible(!kit);
    imgRefers[1]->setVisible(kit);
}

void frmRefers::JudgeGroupOrNot(const QString &sValue, bool Forced)
{
    const bool goods = mode() == 0;
    if (!Forced && sValue == (goods ? sGoods : sCustomer))
        return;
    try {
        Database &db = m_ws.core.CurrentDB.get();
        if (goods) {
            sGoods = sValue;
            // The row, not its kit mark, says whether the goods exists: goods imported without a
            // mark hold none.
            const auto row = db.firstRow(QStringLiteral("SELECT Complex FROM 货品信息表 WHERE 货品编码 = ?"), {sValue});
            if (!row) {
                m_ws.ui().beep();
                m_ws.ui().message(QStringLiteral("指定货品不存在!"), MsgIcon::Information);
                bComplex = false;
            } else {
                bComplex = toBool(row->value(0));
                showKitPicture(bComplex);
            }
        } else {
            sCustomer = sValue;
            const QVariant v = db.scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称 = ?"), {sValue});
            if (!v.isValid()) {
                m_ws.ui().beep();
                m_ws.ui().message(QStringLiteral("指定客户不存在!"), MsgIcon::Information);
            } else {
                showKitPicture(false);
            }
        }
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
    refresh();
}

void frmRefers::refresh()
{
    const QString key = currentKey();
    m_ws.ui().setWaitCursor(true);
    try {
        if (key == u"G_Detail" || key == u"C_Detail") {
            showDetail(key == u"G_Detail");
        } else if (!RefersColumnLayout(key).isEmpty()) {
            showList(key);
        } else {
            lvwReport->clear();
            lblInfo[0]->clear();
        }
        if (!(key == u"G_Stocks" && bComplex))
            updateInfoLine();
    } catch (...) {
        m_ws.ui().setWaitCursor(false);
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
        return;
    }
    m_ws.ui().setWaitCursor(false);
}

void frmRefers::showDetail(bool goods)
{
    lvwReport->hide();
    txtRefers->show();
    int def = 0;
    if (lvwReport->columnCount() > 0)
        ColumnWidths(lvwReport, kRefGrid, false, def, m_settings);
    const auto detail = LoadRefersDetail(m_ws.core.CurrentDB.get(), m_ws.settings, m_ws.ui(), goods,
                                         goods ? sGoods : sCustomer, goods ? lGID : lCID);
    if (!detail) {
        showKitPicture(false);
        m_detailText = QStringLiteral("N/A");
        txtTrack->clear();
    } else {
        m_detailText = detail->text;
        if (goods) {
            sGoods = detail->code;
            bComplex = detail->complex;
            showKitPicture(bComplex);
        } else {
            sCustomer = detail->code;
            showKitPicture(false);
        }
        txtTrack->setText(detail->code);
    }
    txtRefers->setPlainText(QString(m_detailText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    lvwReport->clear();
    lblInfo[0]->clear();
}

void frmRefers::showList(const QString &key)
{
    txtRefers->hide();
    lvwReport->show();
    SetupListColumns(lvwReport, RefersColumnLayout(key), kRefGrid, key, m_settings);
    if (key == u"G_Stocks" && bComplex) {
        showKitAvailability();
        return;
    }
    lvwReport->clear();
    const RefersList list = LoadRefersList(m_ws.core.CurrentDB.get(), key, sGoods, sCustomer);
    const auto add = [&](const QStringList &cells) {
        auto *item = new QTreeWidgetItem(lvwReport, cells);
        for (int i = 0; i < cells.size(); ++i)
            item->setTextAlignment(i, Qt::Alignment(lvwReport->headerItem()->textAlignment(i)));
        return item;
    };
    for (const QStringList &row : list.rows)
        add(row);
    add(list.blank);
    QTreeWidgetItem *total = add(list.total);
    QFont bold = total->font(0);
    bold.setBold(true);
    total->setFont(0, bold);
    lblInfo[0]->setText(QStringLiteral("项目数:%1").arg(list.rows.size()));
}

void frmRefers::showKitAvailability()
{
    lvwReport->clear();
    Database &db = m_ws.core.CurrentDB.get();
    lGID = db.scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = ?"), {sGoods}).toInt();
    KitAvailability kits;
    try {
        kits = ComputeKitAvailability(db, m_ws.settings.MultiPos, lGID);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
        return;
    }
    if (kits.zeroNeed)
        m_ws.ui().message(QStringLiteral("套件配置中有数量为0的组件,无法计算可配套数量。"), MsgIcon::Warning);
    for (const QStringList &row : KitAvailabilityRows(kits)) {
        auto *item = new QTreeWidgetItem(lvwReport, row);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        if (row.value(0) == u"备注:") {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
        }
    }
}

void frmRefers::updateInfoLine()
{
    const QString key = currentKey();
    if (mode() == 0)
        lblInfo[1]->setText(QStringLiteral("当前客户:") + (sCustomer.isEmpty() ? QStringLiteral("N/A") : sCustomer));
    else
        lblInfo[1]->setText(QStringLiteral("当前货品:") + (sGoods.isEmpty() ? QStringLiteral("N/A") : sGoods));
    QString tip;
    if (key == u"G_Suppliers" || key == u"G_Customers")
        tip = QStringLiteral("双击项目,显示客户详细资料.");
    else if (key == u"C_GoodsSup" || key == u"C_GoodsBuy")
        tip = QStringLiteral("双击项目,显示货品详细资料.");
    lblInfo[2]->setText(tip);
    lblInfo[2]->setVisible(!tip.isEmpty());
    imgTip->setVisible(!tip.isEmpty());
}

void frmRefers::pick()
{
    try {
        const QString text = txtTrack->text().trimmed();
        TrackServices services{m_ws.core.CurrentDB.get(), m_ws.ui(), m_settings, m_ws.settings.AutoCapital, {}};
        qint32 id = 0;
        const bool goods = mode() == 0;
        const QString picked = TrackLookup(services, text, id, goods ? 0 : 1);
        if (picked.isEmpty())
            return;
        if (goods) {
            const QVariant v = m_ws.core.CurrentDB->scalar(QStringLiteral("SELECT Complex FROM 货品信息表 WHERE ID = ?"), {id});
            showKitPicture(toBool(v));
        }
        txtTrack->setText(picked);
        // The picker gives the code or name as stored: looked up as it is.
        JudgeGroupOrNot(picked, false);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmRefers::jump(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int row = lvwReport->indexOfTopLevelItem(item) + 1;
    if (row < 1 || row > lvwReport->topLevelItemCount() - 2)
        return;
    const QString key = currentKey();
    if (key == u"G_Suppliers" || key == u"G_Customers") {
        sCustomer = item->text(0);
        optRefers[1]->click();
    } else if (key == u"C_GoodsSup" || key == u"C_GoodsBuy") {
        sGoods = item->text(0);
        bComplex = readComplex(sGoods);
        optRefers[0]->click();
    }
}

bool frmRefers::writeReport(const QString &path)
{
    const int before = tbsRefers->currentIndex();
    // Each tab lets the window's events run: a tab clicked, a code typed or Esc pressed meanwhile
    // would put another list under this tab's heading, another goods into the rest of the report or
    // close the window under it.
    const HeldInput held(this);
    bReporting = true;
    setUpdatesEnabled(false);
    BriefReport report;
    report.title = mode() == 0 ? QStringLiteral("货品信息简报") : QStringLiteral("客户信息简报");
    report.written = m_ws.clock();
    for (int i = 0; i < tbsRefers->count(); ++i) {
        if (tbsRefers->currentIndex() == i)
            refresh();
        else
            tbsRefers->setCurrentIndex(i);
        QApplication::processEvents();
        BriefSection section;
        section.heading = txtTrack->text() + QLatin1Char('-') + tbsRefers->tabText(i);
        section.detail = i == 0;
        section.detailText = m_detailText;
        for (int c = 0; c < lvwReport->columnCount(); ++c)
            section.headers << lvwReport->headerItem()->text(c);
        for (int r = 0; r < lvwReport->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < lvwReport->columnCount(); ++c)
                cells << lvwReport->topLevelItem(r)->text(c);
            section.rows.push_back(cells);
        }
        section.countLabel = lblInfo[0]->text();
        report.sections.push_back(section);
    }
    const QByteArray bytes = BriefReportBytes(report);
    bool ok = false;
    QString error;
    const QString target = fileBehindLinks(path);
    if (QFileInfo(target).isFile()) {
        // A report the user chose to replace stays whole until the new one is: written beside it and
        // renamed over it, so a disk that fills up or a machine switched off meanwhile leaves the old
        // report, not its first lines. A folder that takes no new file is written in place as before.
        // Unbuffered for the same reason as below: a refusal held in the buffer until the commit
        // would be lost there and the cut file renamed into place.
        QSaveFile file(target);
        file.setDirectWriteFallback(true);
        ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        error = file.errorString();
        if (ok && !writeWhole(file, bytes)) {
            // The system's word for the refusal: the file's own says only that something failed.
            error = qt_error_string(errno);
            ok = false;
        }
        if (ok) {
            ok = file.commit();
            error = file.errorString();
        } else {
            file.cancelWriting();
        }
    } else {
        // Unbuffered: a disk that cannot take the whole report says so here, not silently when the
        // file is closed.
        QFile file(path);
        ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) && writeWhole(file, bytes);
        error = file.errorString();
        file.close();
    }
    setUpdatesEnabled(true);
    bReporting = false;
    if (!ok) {
        m_ws.ui().message(error, MsgIcon::Warning);
        return false;
    }
    tbsRefers->setCurrentIndex(before);
    return true;
}

bool frmRefers::isOpenSetFile(const QString &path) const
{
    if (!m_ws.core.CurrentDB.isOpen())
        return false;
    return isAccountSetFile(path, m_ws.core.CurrentDB->path());
}

QString frmRefers::askReportPath()
{
    for (;;) {
        QString ext = QStringLiteral("txt");
        const QString path = ShowFileDialog(m_ws.ui(), this, QStringLiteral("数据保存为"), true, QStringLiteral("Report"), ext,
                                            QStringLiteral("文本文件(*.txt);*.txt"), QString(), true, m_settings);
        if (path.isEmpty())
            return path;
        // The open account set, or the journal beside it, replaced by a text would be lost with
        // everything in it: the name is refused and another asked for.
        if (isOpenSetFile(path)) {
            m_ws.ui().message(QStringLiteral("对不起!不能覆盖正在使用的帐套!"), MsgIcon::Warning);
            continue;
        }
        if (!QFileInfo::exists(path))
            return path;
        // No chooses another name; Cancel gives up without touching the existing file.
        switch (m_ws.ui().message(QStringLiteral("指定文件已经存在,是否覆盖?\n\n") + QDir::toNativeSeparators(path),
                                  MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::No)) {
        case MsgAnswer::Yes:
            return path;
        case MsgAnswer::No:
            continue;
        default:
            return QString();
        }
    }
}

void frmRefers::saveReport()
{
    const QString path = askReportPath();
    if (path.isEmpty())
        return;
    if (!writeReport(path))
        return;
    if (m_ws.ui().message(QStringLiteral("已经顺利生成数据简报.是否现在查看?\n\n") + QDir::toNativeSeparators(path),
                          MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
        != MsgAnswer::Yes)
        return;
    // The desktop's program for text files stands for the viewer. When none starts, the window's
    // own word says so, and only that: the general opener would say it first in words of its own.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        m_ws.ui().message(QStringLiteral("启用文本查看软件失败!"), MsgIcon::Information);
}

void ShowRefersWindow(Workspace &ws, const QVariant &goods, const QVariant &customer, const QString &disable,
                      bool byName, int mode, int tab)
{
    try {
        frmRefers w(ws, QApplication::activeWindow());
        if (byName) {
            w.sGoods = goods.toString();
            w.sCustomer = customer.toString();
        } else {
            Database &db = ws.core.CurrentDB.get();
            if (goods.isValid() && !goods.isNull()) {
                w.lGID = goods.toInt();
                w.sGoods = db.scalar(QStringLiteral("SELECT 货品编码 FROM 货品信息表 WHERE ID = ?"), {w.lGID}).toString();
            }
            if (customer.isValid() && !customer.isNull()) {
                w.lCID = customer.toInt();
                w.sCustomer = db.scalar(QStringLiteral("SELECT 客户名称 FROM 客户信息表 WHERE Cus_ID = ?"), {w.lCID}).toString();
            }
        }
        w.ShowInfo(true, disable, mode, tab);
        w.JudgeGroupOrNot(mode == 1 ? w.sCustomer : w.sGoods, true);
        w.exec();
    } catch (...) {
        ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

} // namespace kv
