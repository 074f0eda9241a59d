#include "options/ui/DumpModePage.h"

#include "platform/Database.h"
#include "platform/UserService.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QRadioButton>
#include <QSignalBlocker>

namespace kv {

namespace {

QString indexed(const char *name, int i) { return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i); }

template <typename W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

const QString kUnexpected = QStringLiteral("出现异常错误!");

} // namespace

DumpModePage::DumpModePage(Workspace &ws, QWidget *parent) : QWidget(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("DumpModePage"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("处理方式:")), 0, 0);
    txtDumpMode = named(new QLineEdit, QStringLiteral("txtDumpMode"));
    grid->addWidget(txtDumpMode, 0, 1, 1, 2);
    for (int i = 0; i < 4; ++i)
        cmbDumpMode[i] = named(new QComboBox, indexed("cmbDumpMode", i));
    grid->addWidget(cmbDumpMode[0], 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("相关处理:")), 2, 0);
    grid->addWidget(cmbDumpMode[1], 2, 1, 1, 2);
    grid->addWidget(chkRal[0] = named(new QCheckBox(QStringLiteral("数量相关")), indexed("chkRal", 0)), 3, 1);
    grid->addWidget(chkRal[1] = named(new QCheckBox(QStringLiteral("客户相关")), indexed("chkRal", 1)), 3, 2);
    grid->addWidget(optRalMain[0] = named(new QRadioButton(QStringLiteral("主相关")), indexed("optRalMain", 0)), 4, 1);
    grid->addWidget(optRalMain[1] = named(new QRadioButton(QStringLiteral("辅相关")), indexed("optRalMain", 1)), 4, 2);
    optRalMain[0]->setChecked(true);
    grid->addWidget(new QLabel(QStringLiteral("货品方向:")), 5, 0);
    grid->addWidget(cmbDumpMode[2], 5, 1, 1, 2);
    grid->addWidget(chkAvPrice = named(new QCheckBox(QStringLiteral("计入平均单价")), QStringLiteral("chkAvPrice")), 6, 1);
    grid->addWidget(chkCheckNeeded = named(new QCheckBox(QStringLiteral("收支货款")), QStringLiteral("chkCheckNeeded")), 6, 2);
    grid->addWidget(new QLabel(QStringLiteral("货品单价:")), 7, 0);
    grid->addWidget(cmbDumpMode[3], 7, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd = named(new QPushButton(QStringLiteral("新增&A")), QStringLiteral("cmdAdd")));
    buttons->addWidget(cmdDel = named(new QPushButton(QStringLiteral("删除&D")), QStringLiteral("cmdDel")));
    buttons->addWidget(cmdSave = named(new QPushButton(QStringLiteral("保存&S")), QStringLiteral("cmdSave")));
    grid->addLayout(buttons, 8, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("注意:设置完毕，点击保存按钮生效。")), 9, 0, 1, 3);
    grid->setRowStretch(10, 1);

    cmbDumpMode[2]->addItems(QStringLiteral("货品入库;货品出库").split(QLatin1Char(';')));
    cmbDumpMode[3]->addItems(
        QStringLiteral("自定义;内部价格;价格为零;先进先出;平均价格;相关处理价格;最近入库价格;最近出库价格").split(QLatin1Char(';')));
    cmbDumpMode[2]->setCurrentIndex(-1);
    cmbDumpMode[3]->setCurrentIndex(-1);

    for (int i = 0; i < 4; ++i)
        connect(cmbDumpMode[i], &QComboBox::activated, this, [this, i] {
            // Another mode chosen while a command of the page still asks about the one shown would
            // turn that command to the mode chosen: the list keeps the mode the command works on.
            if (i == 0 && m_working) {
                const QSignalBlocker block(cmbDumpMode[0]);
                cmbDumpMode[0]->setCurrentIndex(cmbDumpMode[0]->findData(qlonglong(m_mode.DumpID)));
                return;
            }
            listClicked(i);
        });
    for (int i = 0; i < 2; ++i)
        connect(chkRal[i], &QCheckBox::clicked, this, [this, i](bool on) {
            i == 0 ? m_mode.setAmountRalatived(on ? 0 : 1) : m_mode.setUnitRalatived(on ? 0 : 1);
        });
    for (QRadioButton *b : optRalMain)
        connect(b, &QRadioButton::clicked, this, [this] { m_mode.RalRoles = optRalMain[0]->isChecked() ? 0 : 1; });
    connect(chkAvPrice, &QCheckBox::clicked, this, [this](bool on) { m_mode.setJoinAverage(on ? 0 : 1); });
    connect(chkCheckNeeded, &QCheckBox::clicked, this, [this](bool on) { m_mode.setCheckNeeded(on ? 0 : 1); });
    // The page edits one mode object: a button pressed again while a question of the first press is
    // open would act on that object under the first one's feet (delete the mode the list shows after
    // the first deletion, refuse a new name the first save has just given). It is ignored instead.
    const auto alone = [this](void (DumpModePage::*command)()) {
        return [this, command] {
            if (m_working)
                return;
            const QScopedValueRollback<bool> working(m_working, true);
            (this->*command)();
        };
    };
    connect(cmdAdd, &QPushButton::clicked, this, alone(&DumpModePage::add));
    connect(cmdDel, &QPushButton::clicked, this, alone(&DumpModePage::remove));
    connect(cmdSave, &QPushButton::clicked, this, alone(&DumpModePage::save));
}

Database &DumpModePage::db() { return m_ws.core.CurrentDB.get(); }

void DumpModePage::enableLists(bool on)
{
    for (QComboBox *list : cmbDumpMode)
        list->setEnabled(on);
}

void DumpModePage::LoadDumpModes()
{
    {
        const QSignalBlocker b0(cmbDumpMode[0]), b1(cmbDumpMode[1]);
        cmbDumpMode[0]->clear();
        cmbDumpMode[1]->clear();
        cmbDumpMode[1]->addItem(QStringLiteral("(无)"), 0);
        cmbDumpMode[1]->addItem(QStringLiteral("任意方式"), -1);
        try {
            // In the order the modes were stored: read without an order, the rows would come in the
            // order of the index on Type and No, which holds each mode's related mode.
            QSqlQuery rows = db().exec(QStringLiteral("SELECT ID, Value FROM \"系统信息表\" WHERE Type='DumpMode' ORDER BY ID"));
            while (rows.next()) {
                const qlonglong id = rows.value(0).toLongLong();
                const QString name = rows.value(1).toString();
                cmbDumpMode[0]->addItem(name, id);
                cmbDumpMode[1]->addItem(name, id);
            }
        } catch (const DbError &) {
            // An unreadable list shows what was read.
        }
    }
    if (cmbDumpMode[0]->count() > 0) {
        cmbDumpMode[0]->setCurrentIndex(0);
        listClicked(0);
        txtDumpMode->setEnabled(true);
    } else {
        cmdDel->setEnabled(false);
        cmdSave->setEnabled(false);
        txtDumpMode->clear();
        txtDumpMode->setEnabled(false);
        enableLists(false);
    }
}

void DumpModePage::chooseMode()
{
    m_mode.DumpID = long(cmbDumpMode[0]->currentData().toLongLong());
    m_mode.Load(db(), m_ws.ui(), true);
    txtDumpMode->setText(m_mode.Describe);
    DumpInfTrans();
}

void DumpModePage::listClicked(int list)
{
    try {
        switch (list) {
        case 0:
            chooseMode();
            break;
        case 1:
            m_mode.setRalDumpID(long(cmbDumpMode[1]->currentData().toLongLong()));
            DumpInfTrans();
            break;
        case 2:
            m_mode.setOperDirection(cmbDumpMode[2]->currentIndex());
            DumpInfTrans();
            break;
        case 3:
            m_mode.setDeelPrice(cmbDumpMode[3]->currentIndex());
            DumpInfTrans();
            break;
        }
    } catch (const DbError &e) {
        m_ws.ui().message(e.message(), MsgIcon::Warning);
    }
    if (m_mode.CurrentState() != DumpModeState::Loaded)
        m_ws.ui().message(kUnexpected, MsgIcon::Warning);
}

void DumpModePage::DumpInfTrans()
{
    const QSignalBlocker b1(cmbDumpMode[1]), b2(cmbDumpMode[2]), b3(cmbDumpMode[3]);
    const int related = cmbDumpMode[1]->findData(qlonglong(m_mode.RalDumpID()));
    if (related >= 0 && related != cmbDumpMode[1]->currentIndex())
        cmbDumpMode[1]->setCurrentIndex(related);
    const bool relation = m_mode.RalDumpID() != 0;
    chkRal[0]->setChecked(m_mode.AmountRalatived() == 0);
    chkRal[1]->setChecked(m_mode.UnitRalatived() == 0);
    optRalMain[m_mode.RalRoles == 0 ? 0 : 1]->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        chkRal[i]->setEnabled(relation);
        optRalMain[i]->setEnabled(relation);
    }
    if (cmbDumpMode[2]->currentIndex() != m_mode.OperDirection())
        cmbDumpMode[2]->setCurrentIndex(int(m_mode.OperDirection()));
    if (cmbDumpMode[3]->currentIndex() != m_mode.DeelPrice())
        cmbDumpMode[3]->setCurrentIndex(int(m_mode.DeelPrice()));
    const bool zeroPrice = m_mode.DeelPrice() == long(PriceRule::Zero);
    chkAvPrice->setChecked(m_mode.JoinAverage() == 0);
    chkAvPrice->setEnabled(m_mode.OperDirection() == 0 && !zeroPrice);
    chkCheckNeeded->setChecked(m_mode.CheckNeeded() == 0);
    chkCheckNeeded->setEnabled(!zeroPrice);
    const bool user = !m_mode.SysRemained();
    cmbDumpMode[1]->setEnabled(user);
    cmbDumpMode[2]->setEnabled(user);
    cmdDel->setEnabled(user);
    txtDumpMode->setEnabled(user);
    if (!user)
        chkAvPrice->setEnabled(false);
}

void DumpModePage::add()
{
    UserService &ui = m_ws.ui();
    const std::optional<QString> answer = ui.inputBox(QStringLiteral("请输入新建处理方式的名称:"), QStringLiteral("构建新的处理方式"));
    const QString name = answer ? answer->trimmed() : QString();
    if (name.isEmpty())
        return;
    // The new mode is made in the one object the page edits: a name refused must give back the mode
    // shown, with the edits not saved yet, or the lists would answer "出现异常错误!" and the next
    // 保存 would store nothing of them and show another mode.
    const clsDumpMode shown = m_mode;
    try {
        m_mode.Create(name);
        if (m_mode.CurrentState() != DumpModeState::New) {
            m_mode = shown;
            return;
        }
        m_mode.Save(db(), ui, false);
    } catch (const DbError &e) {
        m_mode = shown;
        ui.message(e.message(), MsgIcon::Warning);
        return;
    }
    switch (m_mode.CurrentState()) {
    case DumpModeState::Duplicate:
        m_mode = shown;
        ui.message(QStringLiteral("对不起!同名处理方式已经存在!"), MsgIcon::None, MsgButtons::Ok);
        return;
    case DumpModeState::Deleted:
        m_mode = shown;
        ui.message(QStringLiteral("对不起!发生未知错误!"), MsgIcon::Warning);
        return;
    case DumpModeState::Loaded:
        break;
    default:
        // The row could not be written (the class has said why).
        m_mode = shown;
        return;
    }
    cmbDumpMode[0]->addItem(name, qlonglong(m_mode.DumpID));
    cmbDumpMode[1]->addItem(name, qlonglong(m_mode.DumpID));
    cmdDel->setEnabled(true);
    cmdSave->setEnabled(true);
    txtDumpMode->setEnabled(true);
    enableLists(true);
    {
        const QSignalBlocker b(cmbDumpMode[0]);
        cmbDumpMode[0]->setCurrentIndex(cmbDumpMode[0]->count() - 1);
    }
    listClicked(0);
}

void DumpModePage::remove()
{
    UserService &ui = m_ws.ui();
    if (cmbDumpMode[0]->currentIndex() < 0) {
        ui.message(QStringLiteral("对不起!请您先选定要删除的处理!"), MsgIcon::Information);
        return;
    }
    try {
        m_mode.Kill(db(), ui);
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
    }
    if (m_mode.CurrentState() != DumpModeState::Loaded)
        LoadDumpModes();
    if (cmbDumpMode[0]->count() == 0)
        enableLists(false);
}

void DumpModePage::save()
{
    UserService &ui = m_ws.ui();
    const int selected = cmbDumpMode[0]->currentIndex();
    if (selected < 0)
        return;
    const QString former = cmbDumpMode[0]->itemText(selected);
    bool renamed = false;
    try {
        if (txtDumpMode->text() != cmbDumpMode[0]->itemText(selected)) {
            const QString name = txtDumpMode->text().trimmed();
            txtDumpMode->setText(name);
            if (name.isEmpty()) {
                ui.message(QStringLiteral("对不起!处理方式的名称不能为空!"), MsgIcon::Information);
                takeToNameBox();
                return;
            }
            if (ui.message(QStringLiteral("处理方式的名称已改变,保存新名称吗?"), MsgIcon::Question, MsgButtons::YesNo,
                           MsgAnswer::Yes) == MsgAnswer::Yes) {
                // Another workstation may have used the name since the list was filled: the account
                // set decides, comparing as it compares names.
                const bool listed = cmbDumpMode[0]->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
                const bool stored = db().scalar(QStringLiteral("SELECT count(*) FROM \"系统信息表\" WHERE Type='DumpMode' "
                                                               "AND Value=? AND ID<>?"),
                                                {name, qlonglong(m_mode.DumpID)}).toInt() > 0;
                if (listed || stored) {
                    ui.message(QStringLiteral("对不起,指定的新名称与现有处理方式重名!"), MsgIcon::Information);
                    takeToNameBox();
                    return;
                }
                m_mode.Describe = name;
                cmbDumpMode[0]->setItemText(selected, name);
                cmbDumpMode[1]->setItemText(selected + 2, name);
                renamed = true;
            } else {
                txtDumpMode->setText(cmbDumpMode[0]->itemText(selected));
            }
        }
        if (!renamed)
            takeStoredName(selected);
        m_mode.Save(db(), ui, true);
        if (renamed && m_mode.CurrentState() == DumpModeState::Loaded)
            keepStoredName(selected, former);
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
    }
    if (m_mode.CurrentState() != DumpModeState::Loaded)
        LoadDumpModes();
}

// A name refused stays in its box with the focus, selected, to be typed over.
void DumpModePage::takeToNameBox()
{
    txtDumpMode->setFocus();
    txtDumpMode->selectAll();
}

void DumpModePage::takeStoredName(int selected)
{
    // A name this page did not change is saved as it is stored now: another workstation may have
    // renamed the mode since the page read it, and the name read then would undo that.
    const QVariant stored = storedName();
    if (!stored.isValid() || stored.isNull() || stored.toString() == m_mode.Describe)
        return;
    showName(selected, stored.toString());
}

void DumpModePage::keepStoredName(int selected, const QString &former)
{
    // A save the account set refused (a name longer than it holds, a mode in use that may not change
    // its direction) has said why and stored nothing: the lists must not show a name the mode lacks.
    const QVariant stored = storedName();
    if (stored.isValid() && !stored.isNull() && stored.toString() == m_mode.Describe)
        return;
    showName(selected, former);
}

QVariant DumpModePage::storedName()
{
    return db().scalar(QStringLiteral("SELECT Value FROM \"系统信息表\" WHERE Type='DumpMode' AND ID=?"),
                       {qlonglong(m_mode.DumpID)});
}

void DumpModePage::showName(int selected, const QString &name)
{
    m_mode.Describe = name;
    cmbDumpMode[0]->setItemText(selected, name);
    cmbDumpMode[1]->setItemText(selected + 2, name);
    txtDumpMode->setText(name);
}

} // namespace kv
