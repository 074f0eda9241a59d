/*
 * Draws each receipt line into both halves of the sheet while walking the rows once, and starts
 * another sheet when the next line no longer fits. PrintSalesReceipt moves the layout's y down,
 * lets fitLine break the sheet if needed, and only then draws; the text and rule calls leave y
 * where it is. Device, database and overflow failures meet in one local handler.
 */
#include "reports/SalesReceipt.h"

#include "core/StatusLine.h"
#include "platform/Currency.h"
#include "platform/DbError.h"
#include "platform/Format.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/print/PrintDevice.h"
#include "reports/ReportError.h"

#include <QCoreApplication>
#include <stdexcept>

namespace kv {

namespace {

constexpr double kMargin = 3;
constexpr double kBottom = 60 - kMargin;
constexpr double kPriceEdge = kReceiptCopyWidth - kMargin;                      // 47
// Two fifths of the 44 mm between the margins, but counted from the copy's left edge, not from its
// margin.
constexpr double kQuantityEdge = (kReceiptCopyWidth - 2 * kMargin) * 0.4;      // 17.6

QString money(const Currency &amount) { return FormatValue(amount.toVariant(), QStringLiteral("Currency")); }

class ReceiptLayout
{
public:
    explicit ReceiptLayout(PrintDevice &p) : m_p(p) {}

    double y = 3;
    // Must be set before fitLine is used: at 0 only the line's top would be tested, not its full
    // height.
    double h = 0;

    // Every text and rule goes into both copies.
    void text(double x, const QString &s)
    {
        m_p.drawText(x, y, s);
        m_p.drawText(x + kReceiptCopyWidth, y, s);
    }
    // A text 10 mm wide against the edge 47 starts at 37, and at 87 in the second copy.
    void rightAligned(double edge, const QString &s) { text(edge - m_p.textWidth(s), s); }
    void centred(const QString &s) { text((kReceiptCopyWidth - m_p.textWidth(s)) / 2, s); }
    void rules()
    {
        m_p.drawLine(kMargin, y, kPriceEdge, y);
        m_p.drawLine(kReceiptCopyWidth + kMargin, y, kReceiptCopyWidth + kPriceEdge, y);
    }
    void divider(double bottom) { m_p.drawLine(kReceiptCopyWidth, 0, kReceiptCopyWidth, bottom); }
    void nextSheet()
    {
        // The divider goes down the full sheet before newPage, since afterwards it would land on
        // the new one.
        divider(receiptSheet().height());
        m_p.newPage();
        y = 1;
    }
    // A text line whose top is y must end above the bottom limit.
    void fitLine()
    {
        if (y + h > kBottom)
            nextSheet();
    }

private:
    PrintDevice &m_p;
};

} // namespace

void PrintSalesReceipt(PrintDevice &p, Recordset &rows, UserService &ui)
{
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("正在准备打印数据,"), true);
    QCoreApplication::processEvents();
    const auto fail = [&](int number, const QString &description) {
        ui.setWaitCursor(false);
        ui.message(description + QStringLiteral("\r\n\r\n错误:[") + QString::number(number) + QLatin1Char(']'),
                   MsgIcon::Warning);
        ShowStatus(ui, QString(), false);
    };
    try {
        if (rows.isEmpty()) {
            ShowStatus(ui, QString(), false);
            ui.message(QStringLiteral("对不起!没有可供打印的数据!"), MsgIcon::Information);
            QCoreApplication::processEvents();
            return;
        }
        // The font comes first because the widths and the line height are measured with it.
        p.setFont({QStringLiteral("宋体"), 10, false});
        p.setDashed(true);
        ReceiptLayout r(p);
        const QString title = QStringLiteral("销售凭据");
        r.centred(title);
        r.h = p.textHeight(title);
        r.y += r.h + 1;
        r.rules();

        Currency total;
        for (; !rows.eof(); rows.moveNext()) {
            const Currency amount = rows.currency(QStringLiteral("总额"));
            total += amount;
            r.y += r.h + 1;
            r.fitLine();
            r.text(kMargin, rows.text(QStringLiteral("名称")));
            r.rightAligned(kPriceEdge, money(rows.currency(QStringLiteral("单价"))));
            // Each row takes two lines, checked separately, so a row can split across sheets. With
            // h = 4 the line tops run 13, 18 up to 53; the fifth name sits at 53 and its quantity
            // and amount open the next sheet at 1.
            r.y += r.h + 1;
            r.fitLine();
            r.rightAligned(kQuantityEdge, FormatValue(rows.currency(QStringLiteral("数量")).toVariant(), QStringLiteral("0.00")));
            r.rightAligned(kPriceEdge, money(amount));
        }
        r.y += r.h + 1.5;
        r.fitLine();
        r.rightAligned(kPriceEdge, QStringLiteral("合计:") + money(total));
        r.y += r.h + 0.2;
        // A rule has no height, so y alone is tested here.
        if (r.y > kBottom)
            r.nextSheet();
        r.rules();
        r.y += 0.5 + r.h;
        r.fitLine();
        r.centred(QStringLiteral("谢 谢 惠 顾 !"));
        r.divider(r.y);
        p.endDoc();
        QCoreApplication::processEvents();
        ui.setWaitCursor(false);
        ShowStatus(ui, QString(), false);
    } catch (const PrintDeviceError &e) {
        fail(e.number(), e.message());
    } catch (const DbError &e) {
        fail(e.number(), e.message());
    } catch (const std::overflow_error &) {
        // A total beyond the largest amount: the sheets already started stay as they are.
        fail(ReportErr::Overflow, QStringLiteral("溢出"));
    }
}

} // namespace kv
