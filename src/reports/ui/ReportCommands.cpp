#include "reports/ui/ReportCommands.h"

#include "core/SchemaHelpers.h"
#include "core/StatusLine.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "core/frmSearch.h"
#include "core/ui/FieldNavigation.h"
#include "platform/DbError.h"
#include "platform/OneAtATime.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/print/PaperSizes.h"
#include "posting/PostingServices.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "reports/ReportError.h"
#include "reports/ReportPrinter.h"
#include "reports/SalesReceipt.h"
#include "reports/SubTotals.h"
#include "reports/ViewReports.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <memory>
#include <stdexcept>
#include <utility>

namespace kv {

namespace {

// The view items of the record view's column sets, by record kind 0..4.
QString recordItem(int goodDir)
{
    static const char *const items[] = {"InItem", "OutItem", "MoveItem", "DumpItem", "GainItem"};
    return goodDir >= 0 && goodDir <= 4 ? QString::fromLatin1(items[goodDir]) : QString();
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The lines of plain goods in a register query, read as the record view reads them.
QString plainLines()
{
    return PlainGoodsSql(QStringLiteral("\"套件\""));
}

// A document total beyond the largest amount is the old run time's overflow, error 6.
QString overflowText()
{
    return QStringLiteral("溢出");
}

template<typename Service, typename... Args>
auto callView(Workspace &ws, Args &&...args)
{
    const auto service = ws.services().get<Service>();
    if (!service)
        throw DbError(DbErr::General, QStringLiteral("主窗口视图不可用。"));
    return service(std::forward<Args>(args)...);
}

// The record the record view stands on, or nullptr (no view, a summary, or no row).
Recordset *currentRecord(Workspace &ws)
{
    if (!ws.postingViews)
        return nullptr;
    Recordset *r = ws.postingViews->recordView();
    return r && !r->isEmpty() ? r : nullptr;
}

// The field the record view is sorted by: the field of its grid column SortColumn(0).
QString recordSortField(Workspace &ws)
{
    const QStringList fields = callView<ViewGridFields>(ws, 0);
    const int column = ws.view.SortColumn[0];
    if (column < 0 || column >= fields.size() || fields.at(column).isEmpty())
        throw DbError(DbErr::ItemNotFound, QStringLiteral("在此集合中找不到项目。"));
    return fields.at(column);
}

// Notes whether the account set closes (or is replaced) while it lives: a print lets the message
// loop run between its pages, and the user may open another set from the File menu meanwhile.
class AccountSetClosingWatch
{
public:
    explicit AccountSetClosingWatch(Workspace &ws)
        : m_connection(QObject::connect(&ws, &Workspace::accountSetClosing, [this] { m_closed = true; }))
    {
    }
    ~AccountSetClosingWatch() { QObject::disconnect(m_connection); }
    AccountSetClosingWatch(const AccountSetClosingWatch &) = delete;
    AccountSetClosingWatch &operator=(const AccountSetClosingWatch &) = delete;
    bool closed() const { return m_closed; }

private:
    bool m_closed = false;
    QMetaObject::Connection m_connection;
};

// Prints rows through the report printer with the print columns of a column set and writes the
// fitted widths back, printed or not.
void printWithColumnSet(Workspace &ws, PrintColumnSet &set, const QString &title, Recordset &rows,
                        const QString &subtitle, const QString &closing, bool autoWidths)
{
    short panels = 0;
    bool landscape = false;
    const AccountSetClosingWatch watch(ws);
    PrintReport(ws, set.columns, title, rows, subtitle, closing, QString(), autoWidths, panels, landscape);
    // The widths belong to the set the columns came from: once it has closed, the set open now has
    // column sets of the same keys, and its own widths stay as they are.
    if (!watch.closed())
        StorePrintWidths(ws.core.CurrentDB.get(), set);
}

void printPeriodReport(Workspace &ws)
{
    UserService &ui = ws.ui();
    MainViewState &v = ws.view;
    const PeriodSettings periods = PeriodSettingsOf(ws.settings);
    const KeyNavigator keys = FieldKeyNavigator(ws.settings.AutoJump, &ui);
    QDateTime start = v.ViewDates.start;
    QDateTime end = v.ViewDates.end;
    QString title, subtitle;
    if (v.TimeStep == PeriodRange) {
        if (!AskSearchDate(ui, periods, QStringLiteral("请输入要打印资料的起始日期"), start, PeriodRange, v.TimeStep, keys))
            return;
        if (!AskSearchDate(ui, periods, QStringLiteral("请输入要打印资料的终止日期"), end, PeriodRange, v.TimeStep, keys))
            return;
        // Two dates given the wrong way round mean the time between them, as the main window's own
        // range takes them, not a period that holds nothing.
        if (start > end)
            std::swap(start, end);
        const auto typed = ui.inputBox(QStringLiteral("请输入打印报表的标题:"), QStringLiteral("自定义时段报表标题"),
                                       QStringLiteral("报表"));
        if (!typed || typed->isEmpty())
            return;
        title = *typed;
    } else {
        if (!AskSearchDate(ui, periods, QStringLiteral("请输入要打印资料的日期"), start, v.TimeStep, v.TimeStep, keys))
            return;
    }
    try {
        if (v.TimeStep != PeriodRange) {
            title = callView<ViewTitle>(ws, true, 0, v.SummaryMode, v.GoodDir, v.TimeStep, start);
            subtitle = callView<PeriodRangeText>(ws, v.TimeStep, start);
        }
        if (start != v.ViewDates.start || end != v.ViewDates.end) {
            v.ViewDates.start = start;
            v.ViewDates.end = end;
            callView<ReloadRecordView>(ws);
        } else if (ws.postingViews) {
            // The rows are read as they stand now, which a statement of the query window may have
            // changed since the view was counted: the closing line counts them again.
            ws.postingViews->showViewTotals(1);
        }
        Database &db = ws.core.CurrentDB.get();
        PrintColumnSet set = LoadPrintColumns(db, CurrentItemDemo(v.SummaryMode, v.MapMode), recordItem(v.GoodDir));
        Recordset rows(db, callView<ViewStatement>(ws, 0));
        printWithColumnSet(ws, set, title, rows, subtitle, callView<ViewTotalsText>(ws, 0), ws.settings.AutoReport);
    } catch (const DbError &e) {
        ui.setWaitCursor(false);
        ui.message(e.message(), MsgIcon::Warning);
    }
}

void printStockReport(Workspace &ws)
{
    UserService &ui = ws.ui();
    const MainViewState &v = ws.view;
    StockReportTitle report;
    if (!StockReportTitleOf(v.StockViewKind, v.SummaryMode, report))
        return;
    try {
        Database &db = ws.core.CurrentDB.get();
        if (!ui.askYesNo(QStringLiteral("您确实想打印当前的'") + report.title + QStringLiteral("'吗?"), false))
            return;
        if (ws.postingViews) {
            // A count still being typed into its cell is part of the stock the report shows: reading
            // the view again would drop it. A value its row refuses has been shown; nothing prints.
            if (!ws.postingViews->saveStockEdit())
                return;
            // A count is often printed halfway through: the grid goes on from the line the counter
            // left, or the next keys would type the following counts over the lines already counted.
            ws.postingViews->requeryStockViewKeepingRow();
        }
        // The stock is dated when it is read, not when the question was put: the question may stay
        // open past midnight.
        QString subtitle;
        if (report.hasSubtitle) {
            QDateTime date;
            if (report.datedByCheck) {
                // The lines just read are those of the account set's current check, which another
                // workstation may have changed since this one switched its view: the date is that
                // check's.
                const QString stored = GetSysValue(QStringLiteral("CheckID"), QStringLiteral("-1"), db, ui);
                date = StockCheckDate(db, SettingLongValue(stored).value_or(ws.settings.CheckID));
            }
            if (!date.isValid())
                date = ws.clock();
            subtitle = StockReportDate(date);
        }
        PrintColumnSet set = LoadPrintColumns(db, report.layout, report.item);
        Recordset rows(db, callView<ViewStatement>(ws, 1));
        printWithColumnSet(ws, set, report.title, rows, subtitle, callView<ViewTotalsText>(ws, 1),
                           ws.settings.AutoReport);
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
    }
}

void printDocumentBill(Workspace &ws)
{
    UserService &ui = ws.ui();
    Recordset *record = currentRecord(ws);
    if (!record) {
        ui.message(QStringLiteral("对不起!无可用数据!"), MsgIcon::Information);
        return;
    }
    const DocumentKind *kind = DocumentKindOf(ws.view.GoodDir);
    if (!kind)
        return;
    try {
        Database &db = ws.core.CurrentDB.get();
        const bool alphaNo = DocumentNumbersAsText(db, *kind, ws.settings.AlphaNo);
        const QString sortField = recordSortField(ws);
        const QString numberField = QString::fromUtf16(kind->numberField);
        const QVariant number = StoredDocumentNumber(record->value(numberField), alphaNo);
        PrintColumnSet set = LoadPrintColumns(db, QStringLiteral("Normal"), QString::fromUtf16(kind->billItem));
        // Kit lines are left out: their components are printed.
        Recordset lines(db,
                        QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 ORDER BY %4")
                            .arg(quotedName(QString::fromUtf16(kind->registerQuery)), quotedName(numberField),
                                 plainLines(), quotedName(sortField)),
                        {number});
        if (lines.isEmpty())
            throw DbError(1000, QStringLiteral("指定的单据号至少需要有一条记录。"));
        const QString word = kind->kind == 1 ? OutPartyWord(db, ws.settings.OperModeWord) : ws.settings.OperModeWord;
        const BillTexts texts = DocumentBillTexts(*kind, lines, number, alphaNo, word, ws.clock().date());
        printWithColumnSet(ws, set, QString::fromUtf16(kind->billTitle), lines, texts.subtitle, texts.closing, true);
    } catch (const DbError &e) {
        ui.setWaitCursor(false);
        ui.message(e.message(), MsgIcon::Warning);
    } catch (const std::overflow_error &) {
        ui.setWaitCursor(false);
        ui.message(overflowText(), MsgIcon::Warning);
    }
}

void printStandardBill(Workspace &ws)
{
    const auto print = ws.services().get<PrintStandardBill>();
    Recordset *record = currentRecord(ws);
    const DocumentKind *kind = DocumentKindOf(ws.view.GoodDir);
    if (!print || !record || !kind)
        return;
    QString number;
    try {
        number = record->text(QString::fromUtf16(kind->numberField));
    } catch (const DbError &) {
        // A number that cannot be read is handed over empty; the bill print reports what follows.
    }
    print(ws.view.GoodDir, number);
}

void printSalesReceipt(Workspace &ws)
{
    UserService &ui = ws.ui();
    Recordset *record = currentRecord(ws);
    if (!record) {
        ui.message(QStringLiteral("对不起!无可用数据!"), MsgIcon::Information);
        return;
    }
    try {
        Database &db = ws.core.CurrentDB.get();
        const QString sortField = recordSortField(ws);
        // The number keeps its stored type: a text number when numbers may hold letters.
        const QVariant number = StoredDocumentNumber(record->value(QStringLiteral("出库单号")),
                                                     DocumentNumbersAsText(db, *DocumentKindOf(1), ws.settings.AlphaNo));
        // A kit sold is stored as its own line with the whole amount beside its component lines,
        // which carry that amount again in shares: like the bill, the receipt lists the components,
        // so the sale is totalled once.
        Recordset rows(db,
                       QStringLiteral("SELECT * FROM \"出库登记表\" WHERE \"出库单号\" = ? AND %1 ORDER BY %2")
                           .arg(plainLines(), quotedName(sortField)),
                       {number});
        // The receipt's sheet is set on a copy of the printer's settings: the next report prints on
        // the paper the user chose.
        PrinterState printer;
        if (auto current = ws.services().get<CurrentPrinter>())
            printer = current();
        const PrinterChoice chosen = printer.current;
        printer.current.paperSize = kPaperUser;
        // The paper is described upright and the printer keeps its orientation; a printer turned to
        // landscape must still lay the sheet 100 mm wide and 60 mm high, or the right copy falls off.
        const QSizeF sheet = receiptSheet();
        printer.current.userPaper = printer.current.orientation == kLandscape ? sheet.transposed() : sheet;
        std::unique_ptr<PrintDevice> device;
        try {
            try {
                device = OpenPrinterDevice(ws, printer, QStringLiteral("销售凭据"));
            } catch (const PrintDeviceError &e) {
                // A printer without user-defined sizes prints the receipt on its current paper.
                if (e.number() != kInvalidPropertyValue)
                    throw;
                printer.current = chosen;
                device = OpenPrinterDevice(ws, printer, QStringLiteral("销售凭据"));
            }
        } catch (const PrintDeviceError &e) {
            ui.message(e.message() + QStringLiteral("\r\n\r\n错误:[") + QString::number(e.number()) + QLatin1Char(']'),
                       MsgIcon::Warning);
            return;
        }
        PrintSalesReceipt(*device, rows, ui);
    } catch (const DbError &e) {
        ui.setWaitCursor(false);
        ui.message(e.message(), MsgIcon::Warning);
    }
}

void showSubTotal(Workspace &ws, int index)
{
    UserService &ui = ws.ui();
    MainViewState &v = ws.view;
    if (ws.postingViews)
        ws.postingViews->setHeartbeat(false);
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("正在处理数据,"), true);
    QApplication::processEvents();
    try {
        Database &db = ws.core.CurrentDB.get();
        QDateTime start = v.ViewDates.start;
        QDateTime end = v.ViewDates.end;
        const QString criteria = callView<PeriodCriteriaText>(ws, v.TimeStep, start, end);
        v.ViewDates.end = end;
        const auto dropTemps = [&] {
            const bool first = DropTableOrQuery(QStringLiteral("qdfTmp1"), true, db, true, ui);
            const bool second = DropTableOrQuery(QStringLiteral("qdfTmp2"), true, db, true, ui);
            return first || second;
        };
        if (dropTemps())
            throw DbError(1000, QStringLiteral("查询表删除错误!"));
        const auto reportTitle = [&](int kind) {
            return callView<ViewTitle>(ws, true, 0, 0, kind, v.TimeStep, v.ViewDates.start);
        };
        SubTotalQuery query;
        const bool outParty = index == 1 || (index == 2 && v.GoodDir == 1);
        const QString word = outParty ? OutPartyWord(db, ws.settings.OperModeWord) : ws.settings.OperModeWord;
        if (BuildSubTotal(db, index, v.GoodDir, word, criteria, reportTitle, query)) {
            if (!query.tmp1.isEmpty()) {
                CreateTempView(db, QStringLiteral("qdfTmp1"), query.tmp1);
                CreateTempView(db, QStringLiteral("qdfTmp2"), query.tmp2);
            }
            ui.setWaitCursor(false);
            RunQuery(ws, query.statement, query.title, false, true);
            dropTemps();
        }
    } catch (const DbError &e) {
        if (e.number() != DbErr::ObjectNotFound)
            ui.message(QStringLiteral("发生错误: ") + e.message() + QStringLiteral("\r\n\r\n[错误:")
                           + QString::number(e.number()) + QLatin1Char(']'),
                       MsgIcon::Warning);
    }
    ui.setWaitCursor(false);
    ShowStatus(ui, QString(), false);
    if (ws.postingViews)
        ws.postingViews->setHeartbeat(true);
}

void showDocumentBrief(Workspace &ws)
{
    UserService &ui = ws.ui();
    const DocumentKind *kind = DocumentKindOf(ws.view.GoodDir);
    if (!kind)
        return;
    try {
        Database &db = ws.core.CurrentDB.get();
        const QString statement = callView<ViewStatement>(ws, 0);
        const bool empty = statement.isEmpty()
                           || db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(statement)).toLongLong() == 0;
        if (empty) {
            ui.message(QStringLiteral("对不起!数据表为空,无可用记录!"), MsgIcon::Information);
            return;
        }
        Recordset *record = currentRecord(ws);
        if (!record) {
            ui.message(QStringLiteral("对不起!请先指定某张单据!"), MsgIcon::Information);
            return;
        }
        const bool alphaNo = DocumentNumbersAsText(db, *kind, ws.settings.AlphaNo);
        const QVariant number = record->value(QString::fromUtf16(kind->numberField));
        const QString brief = DocumentBrief(db, *kind, number, alphaNo);
        const MsgAnswer answer = ui.message(brief + QStringLiteral("\r\n-------------------\r\n您想查看单据细目吗?"),
                                            MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No);
        if (answer != MsgAnswer::Yes)
            return;
        const QString lines = DocumentLinesStatement(*kind, callView<ViewGridFields>(ws, 0), number, alphaNo);
        RunQuery(ws, lines, QStringLiteral("单据细目"), true, true);
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
    } catch (const std::overflow_error &) {
        ui.message(overflowText(), MsgIcon::Warning);
    }
}

// A print or a summary lets the window's events run while it works, and among them comes its own
// key pressed again or a second click (a held key, a key pressed twice in haste): that press is
// ignored while the first is at work, or one receipt would come out twice and a summary would ask
// and show its result twice. Another command may still run meanwhile.
std::function<void()> oneAtATime(const std::shared_ptr<bool> &atWork, std::function<void()> work)
{
    return [atWork, work = std::move(work)] {
        const OneAtATime once(*atWork);
        if (!once.refused())
            work();
    };
}

} // namespace

void registerReportCommands(Workspace &ws)
{
    CommandRegistry &commands = ws.commands();
    const auto viewShown = [&ws] { return ws.services().has<ViewStatement>(); };
    // The period reports share one: they are one command of the menu array.
    const auto periodReport = std::make_shared<bool>(false);
    for (int i = 0; i < 5; ++i)
        commands.add(CommandRegistry::memberName(QStringLiteral("mnuSubPrint"), i),
                     oneAtATime(periodReport, [&ws] { printPeriodReport(ws); }))
            .enabledWhen([&ws, i, viewShown] { return viewShown() && !ws.view.ShowAll && ws.view.TimeStep == i; });
    // A user who may see none of the stock views has the stock grid taken away; its report would
    // show that stock all the same.
    commands.add(QStringLiteral("mnuPrintStore"), oneAtATime(std::make_shared<bool>(false), [&ws] { printStockReport(ws); }))
        .enabledWhen([&ws, viewShown] { return viewShown() && ws.maySeeStockView(); });
    commands.add(QStringLiteral("mnuSubPrnBill"), oneAtATime(std::make_shared<bool>(false), [&ws] { printDocumentBill(ws); }))
        .enabledWhen([&ws, viewShown] { return viewShown() && DocumentKindOf(ws.view.GoodDir); });
    // The designed bill belongs to the print templates: without them the command stays off.
    commands.add(QStringLiteral("mnuSubPrnBills"), oneAtATime(std::make_shared<bool>(false), [&ws] { printStandardBill(ws); }))
        .enabledWhen([&ws, viewShown] {
            return viewShown() && ws.services().has<PrintStandardBill>() && DocumentKindOf(ws.view.GoodDir);
        });
    commands.add(QStringLiteral("mnuSubPrnTiny"), oneAtATime(std::make_shared<bool>(false), [&ws] { printSalesReceipt(ws); }))
        .enabledWhen([&ws, viewShown] { return viewShown() && ws.view.GoodDir == 1; });

    // The summaries share their temporary queries: one summary at a time.
    const auto summary = std::make_shared<bool>(false);
    static const int totalRights[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        commands.add(CommandRegistry::memberName(QStringLiteral("mnuSubTotal"), i),
                     oneAtATime(summary, [&ws, i] { showSubTotal(ws, i); }))
            .needsRight(totalRights[i], 2)
            .enabledWhen(viewShown);
    commands.add(QStringLiteral("mnuToolTabSum"), [&ws] { showDocumentBrief(ws); })
        .enabledWhen([&ws, viewShown] { return viewShown() && DocumentKindOf(ws.view.GoodDir); });
    commands.add(QStringLiteral("mnuToolWarns"), [&ws] {
        RunQuery(ws, WarningListStatement(), QStringLiteral("库存数量低于警戒库存数量货品"), false, true);
    }).needsRight(6, 2);
    commands.add(QStringLiteral("mnuToolZeros"), [&ws] {
        RunQuery(ws, ZeroStockStatement(), QStringLiteral("库存量为零货品清单"), false, true);
    }).needsRight(7, 2);
}

} // namespace kv
