/*
 * Shows the program's settings on five tab pages and moves them between the widgets and an
 * OptionsForm. load() puts a form into the widgets, form() collects one from them, and
 * SaveOptions() hands it to kv::SaveOptions and then shows what came back in it. The column title
 * page and the dump mode page are widgets of their own that load themselves and are not part of
 * the form. The positions of buttons and boxes are the values stored in the form, so captions and
 * indexes have to keep the same order. While it exists, the dialog also filters the key events of
 * the application for Ctrl+Tab.
 */
#include "options/frmOptions.h"

#include "options/ui/DumpModePage.h"
#include "options/ui/TitlePage.h"

#include "core/FileHelpers.h"
#include "core/OpenAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/ui/FormZoom.h"
#include "core/ui/ShellDialogs.h"
#include "platform/UserService.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Returns the same pointer with its own type, so a widget can be created, named, stored in a
// member and added to a layout in one expression.
template <typename W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// Builds the object name of one member of a group: "optAppliance" and 0 give "optAppliance_0".
QString indexed(const char *name, int i) { return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i); }

// Fills a list from ";"-separated items and selects index (-1: none).
void FillList(QComboBox *list, const QString &items, bool clearFirst, int index)
{
    // Without clearFirst the items are added behind those already in the list, and index counts
    // from the first of them all.
    if (clearFirst)
        list->clear();
    list->addItems(items.split(QLatin1Char(';')));
    // An index past the end selects nothing instead of a wrong item: of two items, index 2 gives
    // -1. The test comes after the items are added, because it needs the new count.
    list->setCurrentIndex(index >= -1 && index < list->count() ? index : -1);
}

} // namespace

// The store is opened on the program's registry key before the body runs, because load() at the
// end of the constructor already passes it on through context().
frmOptions::frmOptions(Workspace &ws, QWidget *parent)
    : QDialog(parent), m_ws(ws), m_store(std::make_unique<RegistrySettings>(ws.core.AppRegKey))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("系统选项"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    tbsOptions = named(new QTabWidget(this), QStringLiteral("tbsOptions"));
    const char *const captions[] = {"通用选项", "输入控制", "显示/报表", "特殊处理", "杂项"};
    for (int i = 0; i < 5; ++i) {
        // The object names count from 1 while the tabs count from 0, so picOptions_1 is tab 0.
        auto *page = named(new QWidget, indexed("picOptions", i + 1));
        tbsOptions->addTab(page, QString::fromUtf8(captions[i]));
    }
    // The position of a page is used elsewhere too: SaveOptions() goes to tab 0 or 4 by number to
    // show a refused value, so a change of the tab order has to be made there as well.
    buildGeneralPage(tbsOptions->widget(0));
    buildInputPage(tbsOptions->widget(1));
    buildMiscPage(tbsOptions->widget(4));
    auto *titleLayout = new QVBoxLayout(tbsOptions->widget(2));
    // The page gets its data later from load(), in the same step as the other settings.
    titleLayout->addWidget(m_titles = new TitlePage(ws));
    auto *dumpLayout = new QVBoxLayout(tbsOptions->widget(3));
    dumpLayout->addWidget(m_dumpModes = new DumpModePage(ws));
    layout->addWidget(tbsOptions);
    // Only the page of the selected tab takes input.
    connect(tbsOptions, &QTabWidget::currentChanged, this, [this](int current) {
        for (int i = 0; i < tbsOptions->count(); ++i)
            tbsOptions->widget(i)->setEnabled(i == current);
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cmdOK = named(new QPushButton(QStringLiteral("确定(&Y)")), QStringLiteral("cmdOK"));
    auto *cmdCancel = named(new QPushButton(QStringLiteral("取消(&C)")), QStringLiteral("cmdCancel"));
    auto *cmdApply = named(new QPushButton(QStringLiteral("应用(&A)")), QStringLiteral("cmdApply"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    layout->addLayout(buttons);
    // The dialog closes only on 0. A refused value, a database error or a save still at work gives
    // another result and leaves it open with the input in place.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (SaveOptions() == 0)
            accept();
    });
    connect(cmdApply, &QPushButton::clicked, this, [this] { SaveOptions(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog sees Ctrl+Tab before the tab strip and its pages do.
    qApp->installEventFilter(this);
    // The widgets have to exist and be connected by now, since load() writes into all pages and
    // calls their handlers.
    load();
    tbsOptions->setCurrentIndex(0);
    // Tab 0 is normally current already, so setCurrentIndex sends no signal and the pages are
    // enabled or disabled here by hand for the first time.
    for (int i = 0; i < tbsOptions->count(); ++i)
        tbsOptions->widget(i)->setEnabled(i == 0);
    // A fixed dialog in the middle of the screen, wherever the window that opened it stands.
    adjustSize();
    // The size is fixed after load() has filled the lists, because their items decide how wide the
    // combo boxes want to be.
    setFixedSize(size());
    CentreOnScreen(this);
}

frmOptions::~frmOptions()
{
    // The filter sits on the whole application, so it is taken off before the dialog's own parts
    // are torn down.
    qApp->removeEventFilter(this);
}

// Being installed on the application, it sees the events of other windows too. The test of
// window() limits it to widgets inside this dialog, and everything else goes on to the base class.
bool frmOptions::eventFilter(QObject *watched, QEvent *event)
{
    // The application filter also meets objects that are not widgets, so isWidgetType() has to
    // hold before the cast below. Both event types tested here are carried by a QKeyEvent.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (widget->window() == this && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && (key->modifiers() & Qt::ControlModifier)) {
            // Accepting the override claims the key, so no shortcut takes it and it comes back as
            // a KeyPress, which does the actual move.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            // Ctrl+Tab moves to the next tab, from the last to the first; Ctrl+Shift+Tab does nothing.
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier)
                tbsOptions->setCurrentIndex((tbsOptions->currentIndex() + 1) % tbsOptions->count());
            // The key ends here. Passed on, it would reach the tab widget, which has its own
            // handling of Ctrl+Tab and would move once more.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Only builds the widgets; their values come from load().
void frmOptions::buildGeneralPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    // Radio buttons exclude each other within one parent, so the mode and the path choice each
    // need a group box of their own.
    auto *mode = new QGroupBox(QStringLiteral("应用模式"));
    auto *modeLayout = new QVBoxLayout(mode);
    const char *const modes[] = {"消耗材料管理模式", "货品营销管理模式", "用户脚本定义模式"};
    // The position of the button is the value of operMode: load() checks button i for mode i and
    // form() returns i.
    for (int i = 0; i < 3; ++i)
        modeLayout->addWidget(optAppliance[i] = named(new QRadioButton(QString::fromUtf8(modes[i])), indexed("optAppliance", i)));
    grid->addWidget(mode, 0, 0);

    auto *path = new QGroupBox(QStringLiteral("默认帐套"));
    auto *pathLayout = new QGridLayout(path);
    optDataPath[0] = named(new QRadioButton(QStringLiteral("安装路径下帐套")), indexed("optDataPath", 0));
    optDataPath[1] = named(new QRadioButton(QStringLiteral("其它(网络共享)帐套")), indexed("optDataPath", 1));
    lblDataAddress = named(new QLabel(QStringLiteral("指定帐套路径:")), QStringLiteral("lblDataAddress"));
    txtDataAddress = named(new QLineEdit, QStringLiteral("txtDataAddress"));
    cmdRemote = named(new QPushButton, QStringLiteral("cmdRemote"));
    cmdRemote->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdRemote->setToolTip(QStringLiteral("浏览"));
    pathLayout->addWidget(optDataPath[0], 0, 0, 1, 3);
    pathLayout->addWidget(optDataPath[1], 1, 0, 1, 3);
    pathLayout->addWidget(lblDataAddress, 2, 0);
    pathLayout->addWidget(txtDataAddress, 2, 1);
    pathLayout->addWidget(cmdRemote, 2, 2);
    grid->addWidget(path, 0, 1);
    // A change toggles both buttons, so the handler runs twice. It only reads the state of the
    // second button, and the repeat does no harm.
    for (QRadioButton *b : optDataPath)
        connect(b, &QRadioButton::toggled, this, [this] { optDataPath_Click(); });
    connect(cmdRemote, &QPushButton::clicked, this, [this] { cmdRemote_Click(); });

    auto *checks = new QVBoxLayout;
    // The order is that of the backUp array in the form, which load() and form() go through with
    // the same index.
    const char *const backups[] = {"退出前备份数据库", "退出前压缩数据库", "登记提交前需确认"};
    for (int i = 0; i < 3; ++i)
        checks->addWidget(chkBackUp[i] = named(new QCheckBox(QString::fromUtf8(backups[i])), indexed("chkBackUp", i)));
    auto *cost = new QHBoxLayout;
    cost->addWidget(new QLabel(QStringLiteral("成本核算:")));
    cost->addWidget(cboCost = named(new QComboBox, QStringLiteral("cboCost")));
    checks->addLayout(cost);
    grid->addLayout(checks, 1, 0);

    auto *limits = new QGroupBox(QStringLiteral("撤消/修改登记时限"));
    auto *limitLayout = new QGridLayout(limits);
    const char *const who[] = {"高级管理员:", "操作员:"};
    // Rows 0 and 1 are also the numbers 0 and 1 of refusedBox, by which SaveOptions() finds the
    // box to be corrected.
    for (int i = 0; i < 2; ++i) {
        limitLayout->addWidget(new QLabel(QString::fromUtf8(who[i])), i, 0);
        limitLayout->addWidget(txtTimeLimit[i] = named(new QLineEdit, indexed("txtTimeLimit", i)), i, 1);
        limitLayout->addWidget(new QLabel(QStringLiteral("分钟")), i, 2);
    }
    grid->addWidget(limits, 1, 1);
}

void frmOptions::buildInputPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    auto *checks = new QVBoxLayout;
    const char *const checkTexts[] = {"盘库后自动完成盘盈处理", "盘库后自动完成盘亏处理", "盘库后自动完成错位处理"};
    for (int i = 0; i < 3; ++i)
        checks->addWidget(chkCheck[i] = named(new QCheckBox(QString::fromUtf8(checkTexts[i])), indexed("chkCheck", i)));
    chkCheck[2]->setEnabled(false);
    grid->addLayout(checks, 0, 0);

    auto *cancel = new QGroupBox(QStringLiteral("撤消级别控制"));
    auto *cancelLayout = new QVBoxLayout(cancel);
    // Button 0 stands for cancelStrict 0; load() shows any other value as button 1.
    cancelLayout->addWidget(optCancel[0] = named(new QRadioButton(QStringLiteral("严格控制")), indexed("optCancel", 0)));
    cancelLayout->addWidget(optCancel[1] = named(new QRadioButton(QStringLiteral("模糊控制")), indexed("optCancel", 1)));
    grid->addWidget(cancel, 0, 1);

    auto *shield = new QGroupBox(QStringLiteral("输入区控制"));
    auto *shieldLayout = new QVBoxLayout(shield);
    const char *const shields[] = {"无屏蔽", "屏蔽货品编码", "屏蔽货品信息"};
    // A change toggles two buttons, one off and one on. The handler is called just for the one
    // switched on, so it gets the new mode and not the old one.
    for (int i = 0; i < 3; ++i) {
        shieldLayout->addWidget(optShieldMode[i] = named(new QRadioButton(QString::fromUtf8(shields[i])), indexed("optShieldMode", i)));
        connect(optShieldMode[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optShieldMode_Click(i);
        });
    }
    shieldLayout->addWidget(chkShield[0] = named(new QCheckBox(QStringLiteral("同单号锁定经办人员")), indexed("chkShield", 0)));
    shieldLayout->addWidget(chkShield[1] = named(new QCheckBox(QStringLiteral("同单号锁定相关单位")), indexed("chkShield", 1)));
    grid->addWidget(shield, 1, 0);

    auto *ime = new QVBoxLayout;
    // The order is that of the ime array in the form. Box 2, the filtering one, is also governed
    // by optShieldMode_Click, so it has to stay at that position.
    const char *const imes[] = {"输入法自动切换", "自动转换为大写", "允许过滤式筛选", "允许智能化填充", "数字自动格式化", "下拉框自动调宽"};
    for (int i = 0; i < 6; ++i)
        ime->addWidget(chkIME[i] = named(new QCheckBox(QString::fromUtf8(imes[i])), indexed("chkIME", i)));
    grid->addLayout(ime, 1, 1);
}

void frmOptions::buildMiscPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    auto *checks = new QVBoxLayout;
    checks->addWidget(chkAutoRoll = named(new QCheckBox(QStringLiteral("允许报表自动旋转")), QStringLiteral("chkAutoRoll")));
    // The user cannot change this box, but load() still sets it and form() still reads it, so a
    // save hands back the value that was loaded.
    chkAutoRoll->setEnabled(false);
    checks->addWidget(chkTNStyle = named(new QCheckBox(QStringLiteral("单据编号允许字母")), QStringLiteral("chkTNStyle")));
    checks->addWidget(chkSchedule = named(new QCheckBox(QStringLiteral("套打标准单据")), QStringLiteral("chkSchedule")));
    checks->addWidget(chkAutoReport = named(new QCheckBox(QStringLiteral("自动调整报表列宽")), QStringLiteral("chkAutoReport")));
    checks->addWidget(chkMultiPos = named(new QCheckBox(QStringLiteral("套件存放支持分散货位")), QStringLiteral("chkMultiPos")));
    auto *wrap = new QHBoxLayout;
    wrap->addWidget(new QLabel(QStringLiteral("多行列宽:")));
    wrap->addWidget(txtWrapWidth = named(new QLineEdit, QStringLiteral("txtWrapWidth")));
    checks->addLayout(wrap);
    auto *decimals = new QHBoxLayout;
    decimals->addWidget(new QLabel(QStringLiteral("数量样式:")));
    decimals->addWidget(cboDecimals = named(new QComboBox, QStringLiteral("cboDecimals")));
    checks->addLayout(decimals);
    grid->addLayout(checks, 0, 0);

    auto *borders = new QGroupBox(QStringLiteral("报表页边距:"));
    auto *borderLayout = new QGridLayout(borders);
    const char *const sides[] = {"上边距:", "下边距:", "左边距:", "右边距:"};
    // Boxes 0 to 3 answer to refusedBox 2 to 5 in SaveOptions(), so their order is tied to that
    // mapping.
    for (int i = 0; i < 4; ++i) {
        borderLayout->addWidget(new QLabel(QString::fromUtf8(sides[i])), i, 0);
        borderLayout->addWidget(txtBorder[i] = named(new QLineEdit, indexed("txtBorder", i)), i, 1);
        borderLayout->addWidget(new QLabel(QStringLiteral("mm")), i, 2);
    }
    grid->addWidget(borders, 0, 1);

    auto *range = new QGroupBox(QStringLiteral("检索区段"));
    auto *rangeLayout = new QGridLayout(range);
    const char *const labels[] = {"分界月份:", "分界周日:", "分界日期:"};
    // The lists stay empty here; load() fills them with month names, weekday names and day
    // numbers.
    for (int i = 0; i < 3; ++i) {
        rangeLayout->addWidget(new QLabel(QString::fromUtf8(labels[i])), i, 0);
        rangeLayout->addWidget(cboRange[i] = named(new QComboBox, indexed("cboRange", i)), i, 1);
    }
    rangeLayout->addWidget(new QLabel(QStringLiteral("分界时间:")), 3, 0);
    rangeLayout->addWidget(txtRange = named(new QLineEdit, QStringLiteral("txtRange")), 3, 1);
    grid->addWidget(range, 1, 0, 1, 2);
}

// Fills the pages from the stored settings. A DbError stops the filling where it occurs: what was
// set before it stays, the rest keeps its former content, and the message is shown to the user.
void frmOptions::load()
{
    UserService &ui = m_ws.ui();
    ui.setWaitCursor(true);
    try {
        const OptionsForm f = LoadOptionsForm(context());
        FillList(cboCost, QStringLiteral("先进先出法;后进先出法"), true, f.costMode);
        for (int i = 0; i < 3; ++i)
            optAppliance[i]->setChecked(i == f.operMode);
        // Any mode other than 1 is shown as the account set in the installation path.
        optDataPath[f.appMode == 1 ? 1 : 0]->setChecked(true);
        // Called directly so that the path box is enabled or disabled even when the button was
        // checked before and sent no signal.
        optDataPath_Click();
        txtDataAddress->setText(f.dataPath);
        for (int i = 0; i < 2; ++i)
            txtTimeLimit[i]->setText(f.timeLimit[i]);
        for (int i = 0; i < 3; ++i)
            chkBackUp[i]->setChecked(f.backUp[i]);
        for (int i = 0; i < 6; ++i)
            chkIME[i]->setChecked(f.ime[i]);
        // This has to follow the loop over chkIME, because the handler overrides box 2: with mode
        // 2 the box ends up checked and locked even if f.ime[2] is false. A mode outside 0 to 2 is
        // passed over and leaves the buttons as they are.
        if (f.shieldMode >= 0 && f.shieldMode < 3) {
            optShieldMode[f.shieldMode]->setChecked(true);
            optShieldMode_Click(f.shieldMode);
        }
        for (int i = 0; i < 2; ++i) {
            chkShield[i]->setChecked(f.shield[i]);
            chkCheck[i]->setChecked(f.check[i]);
        }
        optCancel[f.cancelStrict == 0 ? 0 : 1]->setChecked(true);
        for (int i = 0; i < 4; ++i)
            txtBorder[i]->setText(f.border[i]);
        chkAutoRoll->setChecked(f.autoRoll);
        chkSchedule->setChecked(f.schedule);
        chkTNStyle->setChecked(f.alphaNo);
        chkAutoReport->setChecked(f.autoReport);
        txtWrapWidth->setText(f.wrapWidth);
        // The index equals the number of decimal places: 2 selects "0.00".
        FillList(cboDecimals, QStringLiteral("0;0.0;0.00;0.000;0.0000"), true, f.decimals);
        // A default QLocale gives the names in the program's current language setting. Only the
        // position is stored, so the names may differ between machines.
        const QLocale locale;
        cboRange[0]->clear();
        // QLocale counts months from 1 and the list from 0, so index 0 is January.
        for (int m = 1; m <= 12; ++m)
            cboRange[0]->addItem(locale.standaloneMonthName(m, QLocale::LongFormat));
        cboRange[0]->setCurrentIndex(f.monthIndex);
        cboRange[1]->clear();
        // QLocale counts weekdays from Monday as 1, so index 0 is Monday and index 6 is Sunday.
        for (int d = 1; d <= 7; ++d)
            cboRange[1]->addItem(locale.dayName(d, QLocale::LongFormat));
        cboRange[1]->setCurrentIndex(f.weekdayIndex);
        cboRange[2]->clear();
        // The list ends at 28, the last day that occurs in every month, February included.
        for (int d = 1; d <= 28; ++d)
            cboRange[2]->addItem(QString::number(d));
        cboRange[2]->setCurrentIndex(f.dayIndex);
        txtRange->setText(f.time);
        chkMultiPos->setChecked(f.multiPos);
        // Both pages load inside the same try, so a DbError from them is reported like one from
        // the form. If the form itself could not be read, they are not loaded.
        m_titles->load();
        m_dumpModes->LoadDumpModes();
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
    }
    // Placed after the handler, so a database error gives the normal cursor back as well.
    ui.setWaitCursor(false);
}

// Disabling the box does not empty it: form() passes its text on whichever button is chosen, and
// choosing the other set again shows the same path.
void frmOptions::optDataPath_Click()
{
    const bool other = optDataPath[1]->isChecked();
    lblDataAddress->setEnabled(other);
    txtDataAddress->setEnabled(other);
    cmdRemote->setEnabled(other);
}

void frmOptions::optShieldMode_Click(int index)
{
    // Without goods information in the input area the list cannot filter by it: always allowed then.
    if (index == 2) {
        chkIME[2]->setEnabled(false);
        chkIME[2]->setChecked(true);
    } else {
        chkIME[2]->setEnabled(true);
        // The box returns to the setting in force, so the tick forced by mode 2 does not stay
        // behind when another mode is chosen.
        chkIME[2]->setChecked(m_ws.settings.AutoFilt);
    }
}

void frmOptions::cmdRemote_Click()
{
    // The dialog opens where the start account set lies: the open one while none is chosen.
    const QString current = ShownDataPath(m_store->setting(QStringLiteral("DataPath")), m_ws.core.CurrentDB.get().path());
    QString ext = QStringLiteral(".KVD");
    const QString chosen = ShowFileDialog(m_ws.ui(), this, accountSetDialogTitle(), false, QString(), ext,
                                          accountSetFileFilter(), SplitPath(current, true, true), true);
    // An empty result means that nothing was chosen, and the box keeps its text. A chosen path is
    // stored only by the next save.
    if (!chosen.isEmpty())
        txtDataAddress->setText(chosen);
}

// The reverse of load(): it reads the widgets with the same indexes and changes nothing. Where no
// button of a group is checked, the form keeps the default of that member. Texts are passed on as
// typed.
OptionsForm frmOptions::form() const
{
    OptionsForm f;
    for (int i = 0; i < 3; ++i)
        if (optAppliance[i]->isChecked())
            f.operMode = i;
    f.appMode = optDataPath[1]->isChecked() ? 1 : 0;
    f.dataPath = txtDataAddress->text();
    for (int i = 0; i < 3; ++i)
        f.backUp[i] = chkBackUp[i]->isChecked();
    // A list without a selection reports -1, which FillList produces for a stored value out of
    // range. It becomes 0 here, the first cost method.
    f.costMode = std::max(0, cboCost->currentIndex());
    for (int i = 0; i < 2; ++i) {
        f.timeLimit[i] = txtTimeLimit[i]->text();
        f.check[i] = chkCheck[i]->isChecked();
        f.shield[i] = chkShield[i]->isChecked();
    }
    f.cancelStrict = optCancel[1]->isChecked() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (optShieldMode[i]->isChecked())
            f.shieldMode = i;
    for (int i = 0; i < 6; ++i)
        f.ime[i] = chkIME[i]->isChecked();
    f.autoRoll = chkAutoRoll->isChecked();
    f.alphaNo = chkTNStyle->isChecked();
    f.schedule = chkSchedule->isChecked();
    f.autoReport = chkAutoReport->isChecked();
    f.wrapWidth = txtWrapWidth->text();
    f.multiPos = chkMultiPos->isChecked();
    // Passed on as it is, so a list without a selection hands over -1. The same holds for the
    // month, weekday and day below.
    f.decimals = cboDecimals->currentIndex();
    for (int i = 0; i < 4; ++i)
        f.border[i] = txtBorder[i]->text();
    f.monthIndex = cboRange[0]->currentIndex();
    f.weekdayIndex = cboRange[1]->currentIndex();
    f.dayIndex = cboRange[2]->currentIndex();
    f.time = txtRange->text();
    return f;
}

OptionsContext frmOptions::context()
{
    // The local reference lets the callback capture the workspace instead of the dialog. The
    // context is built anew for each load and save, so it takes the database that is open at that
    // moment.
    Workspace &ws = m_ws;
    return OptionsContext{ws.core.CurrentDB.get(), ws.ui(), ws.settings, *m_store, &ws.view,
                          [&ws] { ws.ui().refreshViews(3); }};
}

int frmOptions::SaveOptions()
{
    // 确定 or 应用 pressed again while the first save asks its questions is the same save asked for
    // twice: the first one does it. A second save meanwhile would make the new start account set
    // itself and leave the first to report that it could not be made.
    if (m_saving)
        return 1;
    // The flag is put back on each way out, so a later press can save again.
    const QScopedValueRollback<bool> saving(m_saving, true);
    // Not const: the save writes into the form, and its time limits and the number of a refused
    // box are read from it below.
    OptionsForm f = form();
    // Taken before the save, which changes m_ws.settings; without the old values the comparisons
    // below would find no difference.
    const int operMode = m_ws.settings.OperMode;
    const int decimals = m_ws.settings.Decimals;
    // Stays 1 when a DbError ends the save, so the dialog remains open and no change is announced.
    int result = 1;
    try {
        result = kv::SaveOptions(context(), f);
    } catch (const DbError &e) {
        m_ws.ui().message(e.message(), MsgIcon::Warning);
    }
    // The save renamed the out-party titles and formatted the quantity columns in the account set;
    // the column-title page takes both, or its 保存 would undo them for the set it shows.
    if (m_ws.settings.OperMode != operMode)
        m_titles->renameOutPartyTitles(OperModeWordFor(m_ws.settings.OperMode));
    if (m_ws.settings.Decimals != decimals)
        m_titles->takeQuantityFormat(m_ws.settings.QuantityFormat);
    // The boxes show the limits as the save left them in the form, which may differ from the text
    // typed.
    for (int i = 0; i < 2; ++i)
        txtTimeLimit[i]->setText(f.timeLimit[i]);
    // A value refused as typed is shown where it was typed, on its page, ready to be corrected:
    // the message alone does not say which of the boxes of two pages it meant, and a start path
    // whose set was not made is the one to correct.
    if (f.refusedBox >= 0) {
        // The number runs through the boxes in one sequence: 0 and 1 are the time limits, 2 to 5
        // the margins, 6 the time and 7 the path. With 4, the box is txtBorder[2], the left
        // margin, on tab 4. A negative number means that no box was refused.
        QLineEdit *box = f.refusedBox < 2   ? txtTimeLimit[f.refusedBox]
                         : f.refusedBox < 6 ? txtBorder[f.refusedBox - 2]
                         : f.refusedBox < 7 ? txtRange
                                            : txtDataAddress;
        // The page is changed first, because pages of other tabs are disabled and a disabled box
        // cannot take the focus. The change of tab enables the new page before setFocus is called.
        tbsOptions->setCurrentWidget(tbsOptions->widget(f.refusedBox < 2 || f.refusedBox == 7 ? 0 : 4));
        box->setFocus();
        box->selectAll();
    }
    // A declined conversion leaves the box showing the stored style.
    chkTNStyle->setChecked(m_ws.settings.AlphaNo);
    // Announced only after a complete save and after the widgets are up to date. With the OK
    // button this still comes before the dialog closes, since accept() follows the return.
    if (result == 0)
        emit m_ws.settingsChanged();
    return result;
}

} // namespace kv
