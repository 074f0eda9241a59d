#include "planning/frmPlans.h"

#include "core/RegistrySettings.h"
#include "core/frmDateRange.h"
#include "core/frmTrack.h"
#include "core/ui/FormState.h"
#include "planning/Plans.h"
#include "core/ui/WholeOnScreen.h"
#include "platform/OneAtATime.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "posting/PostResult.h"
#include "reports/ReportPrinter.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace kv {

namespace {
const QString kPlanGrid = QStringLiteral("PlanGrid");

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The column of the plan table a grid column writes; empty for the columns nobody edits.
QString writtenField(const QString &caption)
{
    if (caption == u"数量" || caption == u"需求数量")
        return QStringLiteral("Amount");
    if (caption == u"库存数量")
        return QStringLiteral("Stock");
    if (caption == u"计划采购")
        return QStringLiteral("Plan");
    return QString();
}

// The view's number fields, shown and printed right-aligned.
bool isNumberField(const QString &caption)
{
    return !writtenField(caption).isEmpty() || caption == u"数量差额";
}

} // namespace

frmPlans::frmPlans(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws), m_settings(new RegistrySettings())
{
    setObjectName(QStringLiteral("frmPlans"));
    setWindowTitle(QStringLiteral("计划管理"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    lblInfo = new QLabel(QStringLiteral("计划标题:"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    cmbPlans = new QComboBox(this);
    cmbPlans->setObjectName(QStringLiteral("cmbPlans"));
    cmdCreate = button(this, "cmdCreate", QStringLiteral("新建"));
    cmdCreate->setToolTip(QStringLiteral("新建计划"));
    cmdDrop = button(this, "cmdDrop", QStringLiteral("删除"));
    cmdDrop->setToolTip(QStringLiteral("删除计划"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("打印"));
    cmdPrint->setToolTip(QStringLiteral("打印报表"));
    cmdExport = button(this, "cmdExport", QStringLiteral("导出"));
    cmdExport->setToolTip(QStringLiteral("导出数据"));
    cmdExport->setEnabled(bool(m_ws.services().get<DataExport>()));
    tbsStyle = new QTabBar(this);
    tbsStyle->setObjectName(QStringLiteral("tbsStyle"));
    tbsStyle->setTabData(tbsStyle->addTab(QStringLiteral("项目")), QStringLiteral("Items"));
    tbsStyle->setTabData(tbsStyle->addTab(QStringLiteral("细目")), QStringLiteral("Detail"));
    datData = new DataSource(this);
    datData->setObjectName(QStringLiteral("datData"));
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setDataSource(datData);
    DBGrid->setUserService(&m_ws.ui());
    DBGrid->setAllowDelete(false);
    cmdAdd = button(this, "cmdAdd", QStringLiteral("添加货品(&A)"));
    cmdDelete = button(this, "cmdDelete", QStringLiteral("删除货品(&D)"));
    cmdGenerate = button(this, "cmdGenerate", QStringLiteral("自动分析(&A)"));
    chkShort = new QCheckBox(QStringLiteral("只显示库存不足货品"), this);
    chkShort->setObjectName(QStringLiteral("chkShort"));
    cmdRefresh = button(this, "cmdRefresh", QStringLiteral("刷新(&R)"));
    cmdClear = button(this, "cmdClear", QStringLiteral("清空(&C)"));
    cmdClose = button(this, "cmdClose", QStringLiteral("关闭(&X)"));
    mnuAnalyze = new QMenu(QStringLiteral("Analyze"), this);
    mnuAnalyze->setObjectName(QStringLiteral("mnuAnalyze"));
    mnuAnalyzeOnStock = mnuAnalyze->addAction(QStringLiteral("基于当前库存分析"));
    mnuAnalyzeOnStock->setObjectName(QStringLiteral("mnuAnalyzeOnStock"));
    mnuAnalyzeOnDynamic = mnuAnalyze->addAction(QStringLiteral("基于货品动态分析"));
    mnuAnalyzeOnDynamic->setObjectName(QStringLiteral("mnuAnalyzeOnDynamic"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblInfo);
    top->addWidget(cmbPlans, 1);
    for (QPushButton *b : {cmdCreate, cmdDrop, cmdPrint, cmdExport})
        top->addWidget(b);
    auto *bottom = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{cmdAdd, cmdDelete, cmdGenerate, chkShort})
        bottom->addWidget(w);
    bottom->addStretch(1);
    for (QPushButton *b : {cmdRefresh, cmdClear, cmdClose})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tbsStyle);
    layout->addWidget(DBGrid, 1);
    layout->addLayout(bottom);
    resize(470, 340);

    connect(cmbPlans, &QComboBox::currentIndexChanged, this, [this](int) { selectPlan(); });
    connect(tbsStyle, &QTabBar::currentChanged, this, [this](int) { loadView(); });
    connect(chkShort, &QCheckBox::clicked, this, [this] {
        if (!detailView())
            return;
        m_settings->setSetting(QStringLiteral("ShortOnly"), chkShort->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        loadView();
    });
    connect(datData, &DataSource::reposition, this, [this](int) { reposition(); });
    connect(datData, &DataSource::reloaded, this, [this] { reposition(); });
    connect(cmdCreate, &QPushButton::clicked, this, [this] { createPlan(); });
    connect(cmdDrop, &QPushButton::clicked, this, [this] { dropPlan(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { addGoods(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { deleteItem(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { clearPlan(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { refreshView(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { printView(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { exportView(); });
    connect(cmdGenerate, &QPushButton::clicked, this, [this] {
        mnuAnalyze->popup(cmdGenerate->mapToGlobal(QPoint(0, cmdGenerate->height())));
    });
    connect(mnuAnalyzeOnStock, &QAction::triggered, this, [this] { analyse(false); });
    connect(mnuAnalyzeOnDynamic, &QAction::triggered, this, [this] { analyse(true); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::hide);

    // Opening: the filter as last left, the right to edit, the first plan, the placement.
    chkShort->setChecked(m_settings->setting(QStringLiteral("ShortOnly")).toInt() > 0);
    bCanEdit = m_ws.hasRight(9, 3);
    loadView();
    LoadPlans(0, QString());
    // A fixed dialog: the user cannot stretch it.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    FormPlacement(this, QStringLiteral("FormPlan"), true, QString(), QString(), false, true, m_settings);
    KeepWholeOnScreen(this);
}

frmPlans::~frmPlans()
{
    datData->close();
    FormPlacement(this, QStringLiteral("FormPlan"), false, QString(), QString(), false, false, m_settings);
    int def = 0;
    if (DBGrid->columnCount() > 0)
        ColumnWidths(DBGrid, kPlanGrid, false, def, m_settings);
    delete m_settings;
}

bool frmPlans::detailView() const { return tbsStyle->tabData(tbsStyle->currentIndex()).toString() == u"Detail"; }

QString frmPlans::planName() const { return cmbPlans->currentText(); }

void frmPlans::LoadPlans(qint32 planId, const QString &sName)
{
    try {
        const auto plans = LoadPlanList(m_ws.core.CurrentDB.get());
        const QSignalBlocker block(cmbPlans);
        cmbPlans->clear();
        int select = -1;
        for (const PlanEntry &plan : plans) {
            cmbPlans->addItem(plan.name, plan.id);
            const int index = cmbPlans->count() - 1;
            if (select < 0
                && (sName.isEmpty() ? plan.id == planId : plan.name.compare(sName, Qt::CaseInsensitive) == 0))
                select = index;
        }
        if (select < 0 && cmbPlans->count() > 0)
            select = 0;
        cmbPlans->setCurrentIndex(select);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
    selectPlan();
}

void frmPlans::selectPlan()
{
    lPlanID = cmbPlans->currentIndex() < 0 ? 0 : cmbPlans->currentData().toInt();
    loadView();
}

void frmPlans::loadView()
{
    // A quantity still being typed into a cell belongs to the rows shown now: it is written before
    // they are replaced, or it would be dropped.
    DBGrid->commitOpenEditor();
    const bool detail = detailView();
    cmdAdd->setVisible(!detail);
    cmdDelete->setVisible(!detail);
    cmdGenerate->setVisible(detail);
    chkShort->setVisible(detail);
    int def = 0;
    if (DBGrid->columnCount() > 0)
        ColumnWidths(DBGrid, kPlanGrid, false, def, m_settings);
    try {
        datData->close();
        datData->open(m_ws.core.CurrentDB.get(), detail ? PlanDetailSql(chkShort->isChecked()) : PlanItemsSql(), {lPlanID},
                      detail ? QStringLiteral("计划差额表") : QStringLiteral("计划项目表"));
        const QStringList captions = detail ? QStringList{QStringLiteral("ID"), QStringLiteral("货品编码"), QStringLiteral("类别"),
                                                          QStringLiteral("名称"), QStringLiteral("型号"), QStringLiteral("需求数量"),
                                                          QStringLiteral("库存数量"), QStringLiteral("数量差额"), QStringLiteral("计划采购")}
                                            : QStringList{QStringLiteral("ID"), QStringLiteral("货品编码"), QStringLiteral("类别"),
                                                          QStringLiteral("名称"), QStringLiteral("型号"), QStringLiteral("数量")};
        QList<GridColumn> columns;
        for (const QString &caption : captions) {
            GridColumn c;
            c.caption = caption;
            c.field = caption;
            const QString written = writtenField(caption);
            c.alignment = isNumberField(caption) ? 1 : 0;
            c.editable = !written.isEmpty();
            c.baseField = written;
            columns << c;
        }
        DBGrid->setColumns(columns);
        DBGrid->setAllowUpdate(bCanEdit);
        int width = 0;
        ColumnWidths(DBGrid, kPlanGrid, true, width, m_settings);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
    reposition();
}

void frmPlans::reposition()
{
    const bool plan = lPlanID > 0;
    const bool row = plan && datData->hasCurrentRow();
    cmdCreate->setEnabled(bCanEdit);
    cmdDrop->setEnabled(plan && bCanEdit);
    cmdAdd->setEnabled(plan && bCanEdit);
    cmdDelete->setEnabled(row && bCanEdit);
    cmdGenerate->setEnabled(plan && bCanEdit);
    cmdRefresh->setEnabled(plan);
    cmdClear->setEnabled(plan && bCanEdit);
}

void frmPlans::createPlan()
{
    const auto name = m_ws.ui().inputBox(QStringLiteral("请输入新建计划的名称:"), QString(),
                                         m_ws.clock().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("计划"));
    if (!name || name->isEmpty())
        return;
    try {
        const qint32 id = CreatePlan(m_ws.core.CurrentDB.get(), *name);
        // The new plan is the one selected, whatever other plans share its name.
        LoadPlans(id, QString());
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmPlans::dropPlan()
{
    if (cmbPlans->currentIndex() < 0)
        return;
    // The plan dropped is the one the question names: while it is open another click may have
    // dropped it already and moved the list on to a plan the user was not asked about.
    const qint32 planId = cmbPlans->currentData().toInt();
    if (!m_ws.ui().askYesNo(QStringLiteral("您确实要删除下列计划吗?\n") + planName(), false))
        return;
    try {
        DropPlan(m_ws.core.CurrentDB.get(), planId);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
        return;
    }
    const int index = cmbPlans->findData(planId);
    if (index < 0)
        return;
    {
        const QSignalBlocker block(cmbPlans);
        const bool shown = index == cmbPlans->currentIndex();
        cmbPlans->removeItem(index);
        if (shown)
            cmbPlans->setCurrentIndex(cmbPlans->count() == 0 ? -1 : std::min(index, cmbPlans->count() - 1));
    }
    selectPlan();
}

void frmPlans::addGoods()
{
    try {
        Database &db = m_ws.core.CurrentDB.get();
        TrackServices services{db, m_ws.ui(), m_settings, m_ws.settings.AutoCapital, {}};
        qint32 id = 0;
        const QString code = TrackLookup(services, QString(), id, 0);
        if (code.isEmpty())
            return;
        if (PlanHasItem(db, lPlanID, id)) {
            m_ws.ui().message(QStringLiteral("对不起!配置表中已经存在指定货品!"), MsgIcon::Warning);
            datData->findWhere(DataSource::Find::First, QStringLiteral("货品编码 = ?"), {code});
            return;
        }
        AddPlanItem(db, lPlanID, id);
        datData->requery();
        if (!datData->isEmpty())
            datData->findWhere(DataSource::Find::First, QStringLiteral("ID = ?"), {id});
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
        forgetDroppedPlan();
    }
}

void frmPlans::forgetDroppedPlan()
{
    // A plan another workstation dropped leaves the list, which then shows its first plan.
    try {
        if (lPlanID > 0 && !PlanExists(m_ws.core.CurrentDB.get(), lPlanID))
            LoadPlans(0, QString());
    } catch (...) {
    }
}

void frmPlans::deleteItem()
{
    if (!datData->hasCurrentRow())
        return;
    try {
        const QString code = datData->value(QStringLiteral("货品编码")).toString();
        // The item deleted is the one the question names, whichever row is current when it is answered.
        const QVariant item = datData->currentKey();
        if (!m_ws.ui().askYesNo(QStringLiteral("确实要删除编码为") + code + QStringLiteral("的计划项目吗?"), false))
            return;
        m_ws.core.CurrentDB->exec(QStringLiteral("DELETE FROM 计划项目表 WHERE rowid = ?"), {item});
        datData->requery();
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

QString frmPlans::shownRowsSql() const
{
    const QString sql = detailView() ? PlanDetailSql(chkShort->isChecked()) : PlanItemsSql();
    // The rows in the order the grid shows them: a click on a column header orders the view.
    if (datData->isOpen() && datData->sql() == sql)
        return datData->boundStatement();
    return sql;
}

void frmPlans::exportView()
{
    const auto exportData = m_ws.services().get<DataExport>();
    if (!exportData)
        return;
    try {
        const bool detail = detailView();
        QString title = planName() + (detail ? QStringLiteral("细目") : QStringLiteral("项目"));
        if (detail && chkShort->isChecked())
            title += QStringLiteral("(短缺)");
        Recordset rs(m_ws.core.CurrentDB.get(), shownRowsSql(), {lPlanID});
        exportData(QStringLiteral("Excel 8.0;"), 0, &rs, title);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmPlans::printView()
{
    try {
        if (!datData->isOpen() || datData->isEmpty()) {
            m_ws.ui().message(QStringLiteral("对不起，没有可供打印的数据！"), MsgIcon::Warning);
            return;
        }
        const bool detail = detailView();
        QString title = QStringLiteral("购置计划[") + planName() + QLatin1Char(']');
        title += detail ? QStringLiteral("(细目)") : QStringLiteral("(项目)");
        if (detail && chkShort->isChecked())
            title += QStringLiteral("[缺货]");
        if (!m_ws.ui().askYesNo(QStringLiteral("您确实要打印报表吗？\n\n") + title, false))
            return;
        Recordset rs(m_ws.core.CurrentDB.get(), shownRowsSql(), {lPlanID});
        QVector<PrintColumn> columns = NominalPrintColumns(rs.fieldNames(), isNumberField);
        short panels = 0;
        bool landscape = false;
        PrintReport(m_ws, columns, title, rs,
                    QStringLiteral("打印日期: ") + m_ws.clock().date().toString(QStringLiteral("yyyy年MM月dd日")), QString(),
                    QString(), true, panels, landscape);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmPlans::clearPlan()
{
    // The plan and the layer cleared are the ones the question names, whatever is shown when it is answered.
    const qint32 planId = lPlanID;
    if (planId <= 0)
        return;
    const bool items = !detailView();
    const QString question = items ? QStringLiteral("您确实要清除下列计划的所有项目吗?(同时清除细目)")
                                   : QStringLiteral("您确实要清除下列计划的所有细目吗?");
    if (!m_ws.ui().askYesNo(question + QStringLiteral("\n\n") + planName(), false))
        return;
    try {
        ClearPlan(m_ws.core.CurrentDB.get(), planId, items);
        datData->requery();
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmPlans::refreshView()
{
    try {
        // 刷新 pressed by its key leaves the focus in a cell still being typed into: what it holds
        // is written before the rows are read again, or it would be dropped.
        DBGrid->commitOpenEditor();
        datData->requery();
    } catch (...) {
    }
}

void frmPlans::analyse(bool movement)
{
    Database &db = m_ws.core.CurrentDB.get();
    // The plan analysed is the one shown when the command was chosen: the question and the date
    // range leave the window open to other clicks, which may show another plan by their answer.
    const qint32 planId = lPlanID;
    try {
        // A cell still being typed into belongs to the rows the analysis replaces: written now, not
        // into a row that is gone when the new detail is shown.
        DBGrid->commitOpenEditor();
        // Existing detail rows (with the purchases the user entered) are replaced only after asking,
        // whether or not the filtered view shows them.
        if (PlanDetailCount(db, planId) > 0
            && m_ws.ui().message(QStringLiteral("您确实要重新分析计划项目的构成细目吗?\n\n警告:已经存在的细目将被清除!"),
                                 MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
                   != MsgAnswer::Yes)
            return;
        int missing = 0;
        if (movement) {
            QDateTime start, end;
            if (!AskDateRange(m_ws.ui(), start, end, m_settings))
                return;
            // The range is meant to the minute, as the dialog shows it: seconds typed into either
            // box must not shift a bound by part of a minute.
            const auto toMinute = [](QDateTime t) {
                t.setTime(QTime(t.time().hour(), t.time().minute()));
                return t;
            };
            start = toMinute(start);
            end = toMinute(end);
            missing = AnalyseOnMovement(db, m_ws.settings.MultiPos, planId, start, end);
        } else {
            missing = AnalyseOnStock(db, m_ws.settings.MultiPos, planId);
        }
        refreshView();
        if (missing > 0)
            m_ws.ui().message(QStringLiteral("有%1项计划项目的货品已经不存在,未参与分析。").arg(missing), MsgIcon::Information);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
        forgetDroppedPlan();
    }
}

void ShowPlansWindow(Workspace &ws)
{
    // The window lets pending events run before it is shown: the second click of a double click on
    // the command arrived then and opened a second plans window over the first, its lists read
    // before the first one's changes. A start while one is on its way or up does nothing.
    static bool opening = false;
    const OneAtATime once(opening);
    if (once.refused())
        return;
    try {
        frmPlans w(ws, QApplication::activeWindow());
        QApplication::processEvents();
        w.exec();
    } catch (...) {
        ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

} // namespace kv
