// Printing a query result: the ad hoc window asks for a title and whether to print by groups (the
// group column must lead the sort order, which the user may fix up to three times); a predefined
// window (a summary of the main window) asks once and closes with the sum of its amounts.
#include "query/frmDataGrid.h"

#include "core/frmClassify.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Format.h"
#include "platform/Recordset.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "query/QueryEngine.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "posting/PostResult.h"
#include "reports/ReportPrinter.h"
#include "workspace/Workspace.h"

#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace kv {

namespace {

const QString kDefaultTitle = QStringLiteral("查询结果列表");
const QString kAmountField = QStringLiteral("总金额");

bool isOneOf(const QString &field, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *name : names)
        if (field == QString::fromUtf16(name))
            return true;
    return false;
}

} // namespace

PrintColumn frmDataGrid::printColumnFor(const QString &field, int gridAlignment, const QString &quantityFormat)
{
    PrintColumn column;
    column.DataField = field;
    column.Width = 0;
    if (isOneOf(field, {u"总额", u"单价", u"平均单价", u"总金额"})) {
        column.Alignment = 1;
        column.DataFormat = QStringLiteral("Currency");
    } else if (isOneOf(field, {u"数量", u"库存数量", u"警戒库存"})) {
        column.Alignment = 1;
        // The decimals chosen in 数量样式, as the window shows them: with fixed two, 0.125 kg shown in
        // the window went to paper as 0.13.
        column.DataFormat = quantityFormat;
    } else if (isOneOf(field, {u"时间", u"时标"})) {
        column.Alignment = 0;
        column.DataFormat = QStringLiteral("YYYY年MM月DD日HH时");
    } else if (isOneOf(field, {u"入库单号", u"出库单号", u"调拨单号", u"处理单号"})) {
        column.Alignment = 2;
        column.DataFormat = QStringLiteral("0000000");
    } else {
        column.Alignment = short(gridAlignment == 1 || gridAlignment == 2 ? gridAlignment : 0);
    }
    return column;
}

// Asks for the group column and makes sure the rows are sorted by it first; empty when the user
// gives up (or after the third sort that still does not lead with it).
QString frmDataGrid::askGroupField()
{
    QStringList fields;
    for (int c = 0; c < grdDataGrid->columnCount(); ++c)
        fields << grdDataGrid->columnField(c);
    const QString group = PickItems(m_status, QStringLiteral("选择用于分类的列"), fields.join(QLatin1Char(';')),
                                    QString(), false, false);
    if (group.isEmpty())
        return {};
    // The rows as they are now: after a filter they are in the statement's own order again, whatever
    // the last sort was, and groups printed from them would come apart.
    // The group column has to be the whole first sort column, named as the result names it: a
    // column whose name only begins with it (类别 before 类别名) or an alias's expression is not it.
    for (int resorts = 0; m_rowsLead.compare(group, Qt::CaseInsensitive) != 0; ++resorts) {
        if (resorts == 3) {
            m_status.message(QStringLiteral("对不起!您多次输入的排序字段不合法,打印操作自动取消!"), MsgIcon::Information);
            return {};
        }
        m_status.message(QStringLiteral("请输入排序的列标题,标题间用','隔开.第一标题必须是分类打印的列."),
                         MsgIcon::Information);
        SortCancelled = false;
        cmdSort_Click();
        if (SortCancelled)
            return {};
    }
    return group;
}

// "总计金额: " and the sum of 总金额 over every row; empty when the result has no such field. An
// empty amount counts as 0, as everywhere else a summary is summed.
QString frmDataGrid::amountClosingText(const Recordset &rows) const
{
    if (!rows.fieldNames().contains(kAmountField, Qt::CaseInsensitive))
        return {};
    Recordset copy = rows.clone();
    Currency total;
    for (copy.moveFirst(); !copy.eof(); copy.moveNext())
        total += copy.currency(kAmountField);
    return QStringLiteral("总计金额: ") + FormatValue(QVariant::fromValue(total), QStringLiteral("Currency")) + QStringLiteral("元");
}

void frmDataGrid::cmdPrint_Click()
{
    // Laying out the pages of a large result lets the window's events through. 打印 stays pressed
    // until the print is done: pressed again (a click, Alt+P) meanwhile, it would start a second
    // print, with its own questions, in the middle of the first.
    if (!cmdPrint->isEnabled())
        return;
    cmdPrint->setEnabled(false);
    const QPointer<QPushButton> button(cmdPrint);
    const auto pressable = qScopeGuard([button] {
        if (button)
            button->setEnabled(true);
    });
    try {
        QString title;
        QString group;
        if (m_predefined) {
            if (!m_status.askYesNo(QStringLiteral("您确实要打印报表吗?"), false))
                return;
            title = windowTitle();
        } else {
            const std::optional<QString> typed =
                m_status.inputBox(QStringLiteral("请输入打印内容的标题:"), {}, kDefaultTitle);
            if (!typed || typed->isEmpty())
                return;
            title = typed->trimmed().isEmpty() ? kDefaultTitle : typed->trimmed();
            const MsgAnswer grouped = m_status.message(QStringLiteral("您需要以分类方式打印报表吗?"), MsgIcon::Question,
                                                       MsgButtons::YesNoCancel, MsgAnswer::No);
            if (grouped == MsgAnswer::Cancel)
                return;
            if (grouped == MsgAnswer::Yes) {
                group = askGroupField();
                if (group.isEmpty())
                    return;
            } else {
                requery();
            }
        }

        QVector<PrintColumn> columns;
        for (int c = 0; c < grdDataGrid->columnCount(); ++c) {
            const QString field = grdDataGrid->columnField(c);
            if (field == group)
                continue;
            PrintColumn column = printColumnFor(field, grdDataGrid->columns().at(c).alignment, m_ws.settings.QuantityFormat);
            // A document number the grid shows as typed (held as text) is printed as typed too.
            if (column.DataFormat == QLatin1String("0000000") && grdDataGrid->columns().at(c).format.isEmpty())
                column.DataFormat.clear();
            columns << column;
        }
        Database &db = m_ws.core.CurrentDB.get();
        // The statement passes the user-SQL rules first, with their own message for a refusal; the
        // printer reads it again under the same rules, so what the grid hides is not printed either.
        ReturnsRows(db, m_boundSql);
        Recordset rows = Recordset::ofUserStatement(db, adaptLegacySql(m_boundSql));
        const QString closing = m_predefined ? amountClosingText(rows) : QString();
        const QString subtitle = m_ws.clock().date().toString(QStringLiteral("yyyy年MM月dd日"));
        short panels = 0;
        bool landscape = false;
        PrintReport(m_ws, columns, title, rows, subtitle, closing, group, true, panels, landscape);
    } catch (...) {
        m_status.setWaitCursor(false);
        m_status.message(QStringLiteral("发生错误:") + currentExceptionText(), MsgIcon::Warning);
    }
}

} // namespace kv
