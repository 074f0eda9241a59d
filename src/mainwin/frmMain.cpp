/*
 * Builds the two-pane main window and its command actions, and lays the panes out. A triggered
 * action usually changes the shared MainViewState, puts the menu marks right and then asks
 * MainViews to load, sum, sort or map. MainViews works back on the window through the MainViewHost
 * overrides at the end, which close, open, title and total a pane by index: 0 for records, 1 for
 * stock. The state is held by reference, so outside changes to it are seen at the next use, but
 * marks, edit permission and geometry follow only when UpdatePeriodCommands, ApplyEditModes and
 * ArrangeViews run.
 */
#include "mainwin/frmMain.h"

#include "core/CurrentDB.h"
#include "core/RecordLookups.h"
#include "platform/Values.h"
#include "core/StatusLine.h"
#include "core/WindowState.h"
#include "core/WorkingSettings.h"
#include "core/frmSearch.h"
#include "core/ui/FieldNavigation.h"
#include "mainwin/BestWidths.h"
#include "mainwin/MainViewState.h"
#include "platform/Database.h"
#include "platform/Format.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>

namespace kv {

namespace {

// The parent owns the action. The object name is more than a label: commandHandled recognises the
// print entries by the prefix of such a name.
QAction *newAction(QObject *parent, const QString &name, const QString &caption, bool checkable = false)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(name);
    action->setCheckable(checkable);
    return action;
}

// Joins with an underscore, so indexed("lblTitle", 1) gives lblTitle_1; commandHandled depends on
// this form for the mnuSubPrint_ names.
QString indexed(const char *name, int index)
{
    return QString::fromLatin1(name) + u'_' + QString::number(index);
}

// The type of a column that no table column lies behind (a sum of a summary, a computed stock value),
// taken from the values it holds: numbers are sized by their largest value, texts by all of them.
std::optional<FieldType> valueFieldType(Database &db, const QString &sql, const QVariantList &params,
                                        const QString &name)
{
    // The name goes into the statement as it stands, so it must already be quoted. Both values are
    // passed in one arg() call, which keeps a percent sign inside the inner SQL from being taken
    // for a placeholder. One non-null value decides the type of the whole column.
    const QString type = db.scalar(QStringLiteral("SELECT typeof(%1) FROM (%2) WHERE %1 IS NOT NULL LIMIT 1")
                                       .arg(name, sql),
                                   params)
                             .toString();
    // Whole numbers and reals need no distinction here: the caller only separates texts, Byte and
    // the remaining types.
    if (type == QLatin1String("integer") || type == QLatin1String("real"))
        return FieldType::Double;
    if (type == QLatin1String("text"))
        return FieldType::Text;
    // Reached when the column holds no non-null value, or a value that is neither number nor text;
    // the caller then sizes the column by its heading.
    return std::nullopt;
}

} // namespace

// The view loader receives this window as its host in the initializer list, before the widgets
// exist and before the members declared after m_views are initialised. Nothing may call back
// through the host until the body below has created the grids, sources, titles and panels.
frmMain::frmMain(MainViewState &state, CurrentDB &currentDB, WorkingSettings &settings, UserService &ui,
                 QWidget *parent)
    : QMainWindow(parent), m_state(state), m_settings(settings), m_ui(ui),
      m_views(state, currentDB, settings, ui, *this)
{
    setObjectName(QStringLiteral("frmMain"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("picMain"));
    setCentralWidget(central);
    central->installEventFilter(this);

    // The title labels are children of this strip, so their positions are relative to it;
    // ArrangeViews keeps the strip at x = 0 so that titles and grids share x coordinates.
    m_picTitles = new QWidget(central);
    m_picTitles->setObjectName(QStringLiteral("picTitles"));
    m_splitter = new QFrame(central);
    m_splitter->setObjectName(QStringLiteral("imgSplitter"));
    m_splitter->setCursor(Qt::SizeHorCursor);
    for (int i = 0; i < 2; ++i) {
        m_titles[i] = new QLabel(m_picTitles);
        m_titles[i]->setObjectName(indexed("lblTitle", i));
        m_data[i] = new DataSource(this);
        m_data[i]->setObjectName(indexed("Data", i));
        m_grids[i] = new DataGrid(central);
        m_grids[i]->setObjectName(indexed("DBGrid", i));
        m_grids[i]->setUserService(&m_ui);
        m_grids[i]->setDataSource(m_data[i]);
        // The views sort by rebuilding their statements, so a header click goes through the loader.
        m_grids[i]->setAutoSort(false);
        connect(m_grids[i], &DataGrid::headClick, this, [this, i](int column) { DBGrid_HeadClick(i, column); });
        // The filter reads the state when it is asked, so a change of mode needs no new filter. It
        // looks the field up by column number each time because setGridColumns can replace the
        // columns.
        m_grids[i]->setEditFilter([this, i](int column) {
            return ViewColumnEditable(m_state, i, m_grids[i]->columnField(column));
        });
        // Connected after the grid's own handling, which writes the cell first.
        connect(m_grids[i]->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this, i] { cellWritten(i); });
    }

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    setStatusBar(bar);
    // The names run from Panel_1 to Panel_5 while the array starts at 0, so the totals in
    // m_panels[2] and m_panels[3] are Panel_3 and Panel_4.
    for (int p = 0; p < 5; ++p) {
        m_panels[p] = new StatusPanel(bar);
        m_panels[p]->setObjectName(QStringLiteral("Panel_%1").arg(p + 1));
        // A panel's text is cut rather than holding the window wider than its own minimum size.
        m_panels[p]->setMinimumWidth(1);
        if (p == 0)
            bar->addWidget(m_panels[p], 1);
        else
            bar->addPermanentWidget(m_panels[p]);
    }
    m_panels[0]->setText(statusLineText(QString(), false));

    // The timer is created stopped; setTimerEnabled starts it, and it then fires every 30 seconds.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(30000);

    // The settings and the time step are read at each call, so a change applies to the next
    // prompt. A replacement must return false on cancel and leave the date alone then, since
    // mnuSubSearch_Click may pass the stored start date itself.
    askSearchDate = [this](const QString &prompt, QDateTime &date, int lPeriod) {
        return AskSearchDate(m_ui, PeriodSettingsOf(m_settings), prompt, date, lPeriod, m_state.TimeStep,
                             FieldKeyNavigator(m_settings.AutoJump, &m_ui));
    };
    createActions();
    ApplyEditModes();
}

frmMain::~frmMain() = default;

// The handlers hang on triggered, which setChecked does not emit, so they can correct the marks
// without calling each other. Qt flips a checkable action before its handler runs, and no action
// group is used, so each handler has to restore the marks of its own set.
void frmMain::createActions()
{
    static const char *const search[] = {"前一天(&L)", "下一天(&N)", "快速检索(&Q)", "返回当天(&T)"};
    static const Qt::Key searchKeys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4};
    for (int i = 0; i < 4; ++i) {
        mnuSubSearch[i] = newAction(this, indexed("mnuSubSearch", i), QString::fromUtf8(search[i]));
        // The array position is also the case number in mnuSubSearch_Click: Shift+F1 steps back,
        // Shift+F2 forward, Shift+F3 asks for a date and Shift+F4 returns to the present.
        mnuSubSearch[i]->setShortcut(QKeySequence(Qt::SHIFT | searchKeys[i]));
        connect(mnuSubSearch[i], &QAction::triggered, this, [this, i] { mnuSubSearch_Click(i); });
    }
    static const char *const ranges[] = {"按年检索(&Y)", "按月检索(&M)", "按周检索(&W)", "按天检索(&D)", "用户定义(&U)"};
    static const char *const prints[] = {"打印年报表(&Y)..", "打印月报表(&M)..", "打印周报表(&W)..", "打印日报表(&D)..",
                                         "打印时段报表(&U).."};
    for (int i = 0; i < 5; ++i) {
        mnuTimeRange[i] = newAction(this, indexed("mnuTimeRange", i), QString::fromUtf8(ranges[i]), true);
        connect(mnuTimeRange[i], &QAction::triggered, this, [this, i] { mnuTimeRange_Click(i); });
        mnuSubPrint[i] = newAction(this, indexed("mnuSubPrint", i), QString::fromUtf8(prints[i]));
        // The report function is supplied after construction, so it is tested at the click and not
        // when connecting.
        connect(mnuSubPrint[i], &QAction::triggered, this, [this, i] {
            if (printPeriodReport)
                printPeriodReport(i);
        });
    }
    mnuViewAll = newAction(this, QStringLiteral("mnuViewAll"), QStringLiteral("显示全部(&A)"), true);
    connect(mnuViewAll, &QAction::triggered, this, [this] { mnuViewAll_Click(); });

    static const char *const sums[] = {"按类别汇总(&K)", "按名称汇总(&N)", "按型号汇总(&M)"};
    static const char *const sorts[] = {"类别(&K)", "类别/名称(&N)", "类别/名称/型号(&T)"};
    static const char *const maps[] = {"普通视图(&N)", "货名视图(&G)", "货位/时标视图(&P)"};
    for (int i = 0; i < 3; ++i) {
        mnuSubSum[i] = newAction(this, indexed("mnuSubSum", i), QString::fromUtf8(sums[i]), true);
        connect(mnuSubSum[i], &QAction::triggered, this, [this, i] { mnuSubSum_Click(i); });
        mnuSubSort[i] = newAction(this, indexed("mnuSubSort", i), QString::fromUtf8(sorts[i]), true);
        connect(mnuSubSort[i], &QAction::triggered, this, [this, i] { mnuSubSort_Click(i); });
        mnuMap[i] = newAction(this, indexed("mnuMap", i), QString::fromUtf8(maps[i]), true);
        connect(mnuMap[i], &QAction::triggered, this, [this, i] { mnuMap_Click(i); });
    }
    mnuNoneSum = newAction(this, QStringLiteral("mnuNoneSum"), QStringLiteral("非汇总方式(&C)"), true);
    mnuNoneSum->setChecked(true);
    connect(mnuNoneSum, &QAction::triggered, this, [this] { mnuNoneSum_Click(); });
    mnuComSort = newAction(this, QStringLiteral("mnuComSort"), QStringLiteral("普通单列排序(&S)"), true);
    mnuComSort->setChecked(true);
    connect(mnuComSort, &QAction::triggered, this, [this] { mnuComSort_Click(); });
    // A MapMode outside 0 to 2 marks the first template instead of indexing past the array; a
    // value of 3, for instance, checks mnuMap[0]. The stored mode is not changed.
    mnuMap[m_state.MapMode >= 0 && m_state.MapMode <= 2 ? m_state.MapMode : 0]->setChecked(true);

    mnuViewRefresh = newAction(this, QStringLiteral("mnuViewRefresh"), QStringLiteral("数据刷新(&R)"));
    mnuViewRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    connect(mnuViewRefresh, &QAction::triggered, this, [this] { mnuViewRefresh_Click(); });
    mnuViewWidth = newAction(this, QStringLiteral("mnuViewWidth"), QStringLiteral("最佳列宽(&W)"));
    connect(mnuViewWidth, &QAction::triggered, this, [this] { mnuViewWidth_Click(); });

    static const char *const keys[] = {"Back", "Forward", "Quick", "Current", "Refresh"};
    for (int k = 0; k < 5; ++k) {
        const QString key = QString::fromLatin1(keys[k]);
        QAction *button = newAction(this, key, QString());
        m_toolButtons.insert(key, button);
        // The first four keys stand in the order of the search commands, so a button and its menu
        // entry run the same handler; the fifth refreshes.
        if (k < 4)
            connect(button, &QAction::triggered, this, [this, k] { mnuSubSearch_Click(k); });
        else
            connect(button, &QAction::triggered, this, [this] { mnuViewRefresh_Click(); });
    }
    // These two tips are set once because they do not depend on the period; UpdatePeriodCommands
    // writes those of Back, Forward and Current.
    m_toolButtons.value(QStringLiteral("Quick"))->setToolTip(QStringLiteral("快速检索"));
    m_toolButtons.value(QStringLiteral("Refresh"))->setToolTip(QStringLiteral("刷新数据"));
}

bool frmMain::commandHandled(const QString &name) const
{
    // Printing a period report belongs to the report printer.
    if (name.startsWith(QLatin1String("mnuSubPrint_")))
        return bool(printPeriodReport);
    // Every other name is answered with true, known or not, so callers should pass only names of
    // entries this window made.
    return true;
}

QAction *frmMain::toolButton(const QString &key) const
{
    // An unknown key gives a null pointer. The callers in this class use the result unchecked, so
    // their keys must match those inserted by createActions.
    return m_toolButtons.value(key);
}

// --- period commands ---

void frmMain::UpdatePeriodCommands(int &lPeriod)
{
    // The mark comes from the state, not from the click, so this must run after ShowAll or
    // TimeStep has changed. While everything is shown, the period captions keep their last wording
    // and the commands are only disabled.
    mnuViewAll->setChecked(m_state.ShowAll);
    const bool periods = !m_state.ShowAll;
    if (periods) {
        const QString unit = PeriodUnitStr(lPeriod);
        const QString back = QStringLiteral("上一") + unit;
        const QString forward = QStringLiteral("下一") + unit;
        const QString current = (lPeriod == 4 ? QStringLiteral("返回近") : QStringLiteral("返回本")) + unit;
        toolButton(QStringLiteral("Back"))->setToolTip(back);
        mnuSubSearch[0]->setText(back + QStringLiteral("(&L)"));
        toolButton(QStringLiteral("Forward"))->setToolTip(forward);
        mnuSubSearch[1]->setText(forward + QStringLiteral("(&N)"));
        toolButton(QStringLiteral("Current"))->setToolTip(current);
        mnuSubSearch[3]->setText(current + QStringLiteral("(&B)"));
    }
    // The current period stays marked even when disabled. At most one print entry is on: with
    // lPeriod 1 that is mnuSubPrint[1], and only if printPeriodReport is set, so this has to run
    // again after that function is supplied.
    for (int i = 0; i < 5; ++i) {
        mnuTimeRange[i]->setEnabled(periods);
        mnuTimeRange[i]->setChecked(i == lPeriod);
        mnuSubPrint[i]->setEnabled(periods && i == lPeriod && bool(printPeriodReport));
    }
    static const char *const keys[] = {"Back", "Forward", "Quick", "Current"};
    for (int i = 0; i < 4; ++i) {
        toolButton(QString::fromLatin1(keys[i]))->setEnabled(periods);
        mnuSubSearch[i]->setEnabled(periods);
    }
}

namespace {

// The present moment of the views: the program's clock they were given, else the system's.
QDateTime presentOf(const MainViews &views)
{
    const QDateTime now = views.titleContext().now;
    return now.isValid() ? now : QDateTime::currentDateTime();
}

} // namespace

void frmMain::mnuSubSearch_Click(int index)
{
    // These are references into the shared state: an assignment to them changes the stored range
    // at once. In the fixed periods (0 to 3) only the start is moved here.
    QDateTime &start = m_state.ViewDates.start;
    QDateTime &end = m_state.ViewDates.end;
    const int step = m_state.TimeStep;
    if (step >= 0 && step <= 3) {
        switch (index) {
        case 0: PeriodPrev(start, step); break;
        case 1: PeriodNext(start, step); break;
        case 2:
            if (!askSearchDate(QStringLiteral("请输入检索日期"), start, step))
                return;
            break;
        case 3: CurrentPeriod(PeriodSettingsOf(m_settings), start, step, presentOf(m_views)); break;
        default: return;
        }
    } else {
        // The prompts of the user-defined range work on copies, so cancelling one, even the second
        // after the first was answered, leaves the stored range untouched.
        QDateTime s = start;
        QDateTime e = end;
        const QString askStart = QStringLiteral("请输入检索起始日期");
        const QString askEnd = QStringLiteral("请输入检索结束日期");
        switch (index) {
        // The old start becomes the new end, so the earlier range adjoins the present one: from 10
        // to 20 March, the answer 1 March gives 1 to 10 March.
        case 0:
            if (!askSearchDate(askStart, s, step))
                return;
            end = start;
            start = s;
            break;
        // The old end becomes the new start, and the new end lies one day after the answer: from
        // 10 to 20 March, the answer 25 March gives 20 to 26 March.
        case 1:
            if (!askSearchDate(askEnd, e, step))
                return;
            start = end;
            end = addLocalDays(e, 1);
            break;
        case 2:
            if (!askSearchDate(askStart, s, step) || !askSearchDate(askEnd, e, step))
                return;
            start = s;
            end = e;
            break;
        case 3:
            if (!askSearchDate(askStart, s, step))
                return;
            start = s;
            end = presentOf(m_views);
            break;
        default: return;
        }
        // An answer on the far side of the kept date would turn the range round. Stepping back
        // from 10 to 20 March with the answer 15 March gives 15 to 10, which is swapped to 10 to
        // 15.
        if (start > end)
            std::swap(start, end);
    }
    m_views.LoadRecordView(m_state.TimeStep, m_state.SortColumn[0], m_state.ViewDates);
}

void frmMain::mnuTimeRange_Click(int index)
{
    // Choosing the period already in force has just made Qt clear its mark; the mark is put back
    // and nothing is reloaded.
    if (index == m_state.TimeStep) {
        mnuTimeRange[index]->setChecked(true);
        return;
    }
    // The start date is fitted to the new period, named by index, before the period is stored. The
    // commands are updated after the storing because they take their marks and captions from
    // TimeStep.
    PeriodStart(PeriodSettingsOf(m_settings), index, m_state.ViewDates.start);
    m_state.TimeStep = index;
    UpdatePeriodCommands(m_state.TimeStep);
    m_views.LoadRecordView(m_state.TimeStep, m_state.SortColumn[0], m_state.ViewDates);
}

void frmMain::mnuViewAll_Click()
{
    // The state is toggled rather than copied from the action, and UpdatePeriodCommands then sets
    // the mark from it, so a call from code behaves like a click.
    m_state.ShowAll = !m_state.ShowAll;
    UpdatePeriodCommands(m_state.TimeStep);
    m_views.LoadRecordView(m_state.TimeStep, m_state.SortColumn[0], m_state.ViewDates);
}

// --- summary, sort and template commands ---

void frmMain::mnuSubSum_Click(int index)
{
    // SummaryMode is the menu index plus one, with 0 for no summary, so index 2 is mode 3.
    // Clicking the active summary only restores its mark, which Qt has just cleared, without a
    // reload.
    const bool already = m_state.SummaryMode == index + 1;
    for (int j = 0; j < 3; ++j)
        mnuSubSum[j]->setChecked(j == index);
    mnuNoneSum->setChecked(false);
    if (!already)
        m_views.SetSummaryMode(index + 1);
}

void frmMain::mnuNoneSum_Click()
{
    mnuNoneSum->setChecked(true);
    if (m_state.SummaryMode == 0)
        return;
    for (QAction *a : mnuSubSum)
        a->setChecked(false);
    m_views.SetSummaryMode(0);
}

void frmMain::mnuSubSort_Click(int index)
{
    // Unlike the summaries, a click on the sort already marked is passed on as well. The command
    // number is again the index plus one, 0 being the plain sort of mnuComSort.
    for (int j = 0; j < 3; ++j)
        mnuSubSort[j]->setChecked(j == index);
    mnuComSort->setChecked(false);
    m_views.SortCommand(index + 1);
}

void frmMain::mnuComSort_Click()
{
    mnuComSort->setChecked(true);
    for (QAction *a : mnuSubSort)
        a->setChecked(false);
    m_views.SortCommand(0);
}

void frmMain::mnuMap_Click(int index)
{
    for (int j = 0; j < 3; ++j)
        mnuMap[j]->setChecked(j == index);
    m_views.MapCommand(index);
}

void frmMain::mnuViewRefresh_Click()
{
    // Exceptions must not escape from a slot into Qt's event handling, so a reload that throws
    // ends here, with no message from this handler.
    bool simplified = false;
    try {
        m_views.DataReload(simplified);
    } catch (...) {
    }
}

void frmMain::DBGrid_HeadClick(int index, int column)
{
    // Marks the coming load as a header click. The period commands reload with the stored sort
    // column and leave this flag alone, so they do not ask for the order to be reversed.
    m_state.SortToggle[index] = true;
    if (index == 0)
        m_views.LoadRecordView(m_state.TimeStep, column, m_state.ViewDates);
    else
        m_views.LoadStockView(column);
}

// --- best widths ---

int frmMain::textWidthTwips(const QString &text) const
{
    // Measures in the font of the title strip, not of a grid, so the caller must give the strip
    // the wanted font first. A twip is 1/1440 inch: at 96 dpi, 100 pixels are 1500 twips.
    const QFontMetrics metrics(m_picTitles->font());
    return pixelsToTwips(metrics.horizontalAdvance(text), m_picTitles->logicalDpiX());
}

void frmMain::mnuViewWidth_Click()
{
    const int i = m_views.ActiveGridIndex();
    DataGrid *grid = m_grids[i];
    DataSource *data = m_data[i];
    if (grid->currentColumn() < 0)
        return;
    // The selected columns are fitted; a negative bound means there is no selection, and the
    // current column is taken alone.
    int first = grid->selStartCol();
    int last = grid->selEndCol();
    if (first < 0 || last < 0)
        first = last = grid->currentColumn();
    m_picTitles->setFont(grid->font());
    if (!data->isOpen() || data->isEmpty())
        return;
    m_ui.setWaitCursor(true);
    try {
        // The queries below wrap the view's own statement and its parameters, so the widths come
        // from the rows the statement yields and not just from those on screen.
        Database &db = *data->database();
        const QString sql = data->sql();
        const QVariantList params = data->model()->params();
        for (int c = first; c <= last; ++c) {
            const QString field = grid->columnField(c);
            // The heading is measured as the field name in brackets, not as the column's caption.
            const QString reference = u'[' + field + u']';
            ShowStatus(m_ui, QStringLiteral("正在计算最佳列宽-") + reference + u',', true);
            const int titleWidth = textWidthTwips(reference);
            const QString name = quoteSqlName(field);
            // The type behind the result column is tried first; summed or computed columns have
            // none and are judged by a value they hold. Note that the first call takes the bare
            // field name and the second the quoted one.
            std::optional<FieldType> type = ResultFieldType(db, sql, params, field);
            if (!type)
                type = valueFieldType(db, sql, params, name);
            int content = 0;
            // Texts have no largest value that would also be the widest, so every row is read and
            // measured, and the time grows with the view. A null counts as an empty text.
            if (type == FieldType::Text || type == FieldType::Memo) {
                QList<int> widths;
                QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM (%2)").arg(name, sql), params);
                while (q.next())
                    widths << textWidthTwips(q.value(0).isNull() ? QString() : q.value(0).toString());
                content = TextContentWidth(widths);
            } else if (type && *type != FieldType::Byte) {
                // The smallest value counts too: a negative number can print wider than the largest.
                const QString format = grid->columns().value(c).format;
                // Numbers need only the two ends: with values from -1000 to 5, the first pass
                // measures 5, the second -1000, and the wider text counts. Nulls are excluded
                // because SQLite sorts them first in ascending order, where one would hide the
                // smallest value.
                for (const char *order : {"DESC", "ASC"}) {
                    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM (%2) WHERE %1 IS NOT NULL ORDER BY %1 %3 LIMIT 1")
                                                     .arg(name, sql, QString::fromLatin1(order)),
                                                 params);
                    if (v.isNull())
                        continue;
                    // Without a format a number is measured in its plain form, as the grid shows it.
                    const QString text = format.isEmpty() ? plainValueText(v) : FormatValue(v, format);
                    content = std::max(content, textWidthTwips(text));
                }
            }
            // Byte columns and those of unknown type arrive with a content width of 0. Each width
            // is set at once, so columns already fitted keep it if a later query fails.
            grid->setColumnWidthTwips(c, BestColumnWidth(content, titleWidth));
        }
    } catch (const DbError &e) {
        // The wait cursor is taken off before the message, which would otherwise appear under it.
        m_ui.setWaitCursor(false);
        m_ui.message(e.message(), MsgIcon::Warning);
    }
    ShowStatus(m_ui, QString(), false);
}

// --- edit modes and layout ---

void frmMain::ApplyEditModes()
{
    // This is the permission for a whole grid; the edit filter set in the constructor still
    // decides column by column.
    m_grids[0]->setAllowUpdate(m_state.RateEditMode);
    m_grids[1]->setAllowUpdate(m_state.StockEditMode);
    // An item view paints its cells on the viewport, so updating the grid widget itself would not
    // redraw them.
    for (int i = 0; i < 2; ++i)
        m_grids[i]->viewport()->update();
}

void frmMain::ArrangeViews()
{
    // The hook replaces everything below, including which titles, grids and totals panels are
    // visible.
    if (arrangeHook) {
        arrangeHook();
        return;
    }
    QWidget *area = centralWidget();
    const int width = area->width();
    const int height = area->height();
    const int titleHeight = m_titles[0]->sizeHint().height() + 4;
    const double dpi = logicalDpiX();
    const int splitterWidth = 4;
    // The splitter position is stored in twips and limited only in the local copy, so a window
    // made narrow and then wide again gets its old division back. At a width of 800 the split is
    // at most 796; the inner max keeps the upper bound from falling below 0, which std::clamp does
    // not allow.
    int split = twipsToPixels(int(m_state.MainSplitter), dpi);
    split = std::clamp(split, 0, std::max(0, width - splitterWidth));

    // ViewTab 0 shows the left pane alone, 1 the right alone, and other values both.
    const bool left = m_state.ViewTab != 1;
    const bool right = m_state.ViewTab != 0;
    // With both panes, a width of 800 and a split at 300, the left takes 0 to 300, the splitter 4
    // pixels, and the right starts at 304 with a width of 496. A lone pane gets the full width.
    int leftWidth = left ? (right ? split : width) : 0;
    int rightX = left && right ? split + splitterWidth : 0;
    int rightWidth = right ? width - rightX : 0;

    m_picTitles->setGeometry(0, 0, width, titleHeight);
    m_titles[0]->setGeometry(0, 0, leftWidth, titleHeight);
    m_titles[1]->setGeometry(rightX, 0, rightWidth, titleHeight);
    m_titles[0]->setVisible(left);
    m_titles[1]->setVisible(right);
    m_grids[0]->setGeometry(0, titleHeight, leftWidth, height - titleHeight);
    m_grids[1]->setGeometry(rightX, titleHeight, rightWidth, height - titleHeight);
    // A grid also stays hidden while setGridShown has switched it off, although its title remains
    // visible.
    m_grids[0]->setVisible(left && m_gridShown[0]);
    m_grids[1]->setVisible(right && m_gridShown[1]);
    m_splitter->setGeometry(split, titleHeight, splitterWidth, height - titleHeight);
    m_splitter->setVisible(left && right);
    m_panels[2]->setVisible(left);
    m_panels[3]->setVisible(right);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    ArrangeViews();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it goes on to the base class, whose answer is returned.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        ArrangeViews();
    return QMainWindow::eventFilter(watched, event);
}

// --- MainViewHost ---

void frmMain::setTimerEnabled(bool on)
{
    // Starting a running timer begins its 30 seconds anew, so repeated calls put off the next
    // tick.
    if (on)
        m_timer->start();
    else
        m_timer->stop();
}

void frmMain::setViewTitle(int index, const QString &caption)
{
    m_titles[index]->setText(caption);
}

QList<ViewColumn> frmMain::gridColumns(int index) const
{
    // Copies the column attributes one by one, in the order ViewColumn declares them. An attribute
    // added later has to go into both this method and setGridColumns, or it is lost when a layout
    // is read and set again.
    QList<ViewColumn> columns;
    for (const GridColumn &g : m_grids[index]->columns())
        columns << ViewColumn{g.caption, g.field, g.alignment, g.format, g.widthTwips, g.visible};
    return columns;
}

void frmMain::setGridColumns(int index, const QList<ViewColumn> &columns)
{
    QList<GridColumn> grid;
    for (const ViewColumn &c : columns) {
        GridColumn g;
        g.caption = c.caption;
        g.field = c.field;
        g.alignment = c.alignment;
        g.format = c.format;
        g.widthTwips = c.widthTwips;
        g.visible = c.visible;
        grid << g;
    }
    m_grids[index]->setColumns(grid);
}

void frmMain::clearGridColumns(int index)
{
    m_grids[index]->clearColumns();
}

void frmMain::setGridShown(int index, bool shown)
{
    // The wish is remembered because ArrangeViews decides the visibility anew at each layout. The
    // tab test here must agree with the one there.
    m_gridShown[index] = shown;
    const bool wanted = index == 0 ? m_state.ViewTab != 1 : m_state.ViewTab != 0;
    m_grids[index]->setVisible(shown && wanted);
}

// A value typed into a cell changes what the row's other columns work out from it (the stock value
// of a quantity, the tax of a rate) and what the view sums: the row is read again and the view
// counted again, so the grid, the status bar and the reports that print its totals agree.
void frmMain::cellWritten(int index)
{
    DataSource *data = m_data[index];
    // After a failed write nothing is read again or recounted.
    if (!data->isOpen() || !data->hasCurrentRow() || data->model()->lastWriteError())
        return;
    // The row is read again only if its key is a whole number; the totals are counted in either
    // case.
    bool keyed = false;
    const qint64 key = data->currentKey().toLongLong(&keyed);
    if (keyed)
        data->model()->refreshKeys({key});
    m_views.ShowViewTotals(index);
}

void frmMain::closeView(int index)
{
    // A value still being typed into a cell belongs to the rows going away: it is written first.
    DBGrid(index)->commitOpenEditor();
    m_data[index]->close();
}

void frmMain::openView(int index, Database &db, const QString &sql, const QString &baseTable)
{
    DBGrid(index)->commitOpenEditor();
    m_data[index]->open(db, sql, {}, baseTable);
    // Edit permission is set again from the state after each opening.
    ApplyEditModes();
}

void frmMain::setReadByKeys(int index, bool on, const QString &keySql)
{
    m_data[index]->setReadByKeys(on, keySql);
}

bool frmMain::showsEveryKey(int index) const
{
    return m_data[index]->isOpen() && m_data[index]->model()->showsEveryKey();
}

void frmMain::setViewTally(int index, const QString &unitsExpression)
{
    m_data[index]->model()->setTallyUnits(unitsExpression);
}

std::optional<std::pair<qint64, qint64>> frmMain::viewTally(int index) const
{
    // No value is returned for a closed view or when the model has no tally. The pair holds rows
    // first, then units; both have the same type, so the compiler would not notice them swapped.
    if (!m_data[index]->isOpen())
        return std::nullopt;
    const std::optional<QueryTableModel::Tally> tally = m_data[index]->model()->tally();
    return tally ? std::optional(std::pair{tally->rows, tally->units}) : std::nullopt;
}

void frmMain::requeryView(int index)
{
    if (m_data[index]->isOpen())
        m_data[index]->requery();
}

void frmMain::setTotalsText(int index, const QString &text)
{
    // The panel may cut its text, so the tooltip carries the whole of it.
    StatusPanel *panel = m_panels[index == 0 ? 2 : 3];
    panel->setText(text);
    panel->setToolTip(text);
}

int frmMain::focusedGrid() const
{
    // Climbs from the focused widget through its parents, so an open cell editor counts as its
    // grid. The result is -1 when the focus lies outside both grids.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        for (int i = 0; i < 2; ++i)
            if (w == m_grids[i])
                return i;
    return -1;
}

void frmMain::privateControl(bool enhanced)
{
    // The hook runs first, so that a change it makes to the edit modes reaches the grids in the
    // same call.
    if (privateControlHook)
        privateControlHook(enhanced);
    ApplyEditModes();
}

void frmMain::reloadCurrentUser()
{
    if (reloadUserHook)
        reloadUserHook();
}

void frmMain::processEvents()
{
    // Waiting clicks and keys are handled inside this call, so a command of this window can run in
    // the middle of the caller's work.
    QApplication::processEvents();
}

} // namespace kv
