#include "reports/ReportPages.h"

#include "core/StatusLine.h"
#include "platform/Format.h"
#include "platform/Recordset.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "platform/print/PrintDevice.h"
#include "reports/ActiveReport.h"
#include "reports/LineBreaking.h"
#include "reports/ReportError.h"
#include "reports/ReportLayout.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <optional>

namespace kv {

QString pageNumberText(int page)
{
    return QStringLiteral("第 ") + QString::number(page) + QStringLiteral(" 页");
}

QString cellText(const Recordset &records, const QString &field)
{
    return plainValueText(records.value(field));
}

QString operatorText(const QString &name)
{
    return QStringLiteral("操作员:") + name;
}

namespace {

const QString kFace = QStringLiteral("宋体");

enum class PanelState { Normal, RowContinues, ClosingContinues };

class PageRenderer
{
public:
    explicit PageRenderer(const ReportPagesInput &in)
        : in(in), p(in.printer), cells(&p), heads(&p), titleColumn(&p), groupColumn(&p),
          closingColumn(&p), subtitleColumn(&p)
    {
        p.setFont({kFace, 12, false});
        double x = 0;
        for (const PrintColumn &pc : in.columns) {
            // A column is made at its width rounded to the millimetre: made 0 wide, a format that
            // shows characters of its own for no value (@"件", "No."@, @@@@) would find the column
            // too thin for them before any row is read. Cells and rules then use the fitted width
            // itself, so each rule meets the next column.
            const int madeWidth = int(std::clamp<long long>(roundHalfEven(pc.Width), 0, INT_MAX));
            cColumn &cell = cells.Columns().Add(pc.DataField, {}, pc.Alignment, pc.DataFormat, madeWidth,
                                                pc.WordWrap);
            cell.Font() = {kFace, 12, false};
            cell.setWidth(pc.Width);
            // A heading is the field's name: the value's format has nothing to do with it.
            cColumn &head = heads.Columns().Add(pc.DataField, {}, 2, {}, 0, pc.WordWrap);
            head.Font() = {kFace, 14, true};
            head.setWidth(pc.Width);
            head.setValue(pc.DataField);
            offsets.append(x);
            x += pc.Width;
        }
        // The title, the group headings and the closing text each keep a column of their own, so
        // that a closing text cut at the foot of a page still knows its lines after the next
        // page's title was printed.
        titleColumn.Font() = {kFace, 20, true};
        titleColumn.setWidth(in.page.W - 45);
        groupColumn.Font() = {kFace, 12, true};
        groupColumn.setWidth(in.panelWidth);
        closingColumn.Font() = {kFace, 12, true};
        closingColumn.setWidth(in.panelWidth);
    }

    void run()
    {
        while (!ended) {
            printHead();
            for (int k = 0; k < in.panels && !ended; ++k)
                printPanel(in.page.L + k * in.panelWidth);
            if (!ended) {
                p.newPage();
                QCoreApplication::processEvents();
            }
        }
    }

private:
    void printHead()
    {
        ++pageNo;
        // Between pages the window goes on, and a command run meanwhile (a summary, another
        // print) ends by putting the pointer back to rest: each page shows again that the report
        // is still printing.
        in.ui.setWaitCursor(true);
        ShowStatus(in.ui, QStringLiteral("正在打印第") + QString::number(pageNo) + QStringLiteral("页,"), true);
        QCoreApplication::processEvents();
        p.setOrientation(in.landscape ? kLandscape : kPortrait);
        const PageGeometry &g = in.page;

        double y = g.T;
        PrintTextOptions title;
        title.value = in.title;
        title.alignment = 2;
        y = titleColumn.PrintText(g.L + g.W / 2 - (g.W - 45) / 2, y, title);

        y += 3;
        PrintFont f = p.font();   // still the title's bold face
        f.name = kFace;
        f.size = 12;
        p.setFont(f);
        const QString pageNumber = pageNumberText(pageNo);
        const double subtitleRoom = g.W - 2 - (3 + p.textWidth(pageNumber) + 2);
        // A subtitle of one line stands right of the page number; a longer one, or one of several
        // lines (a contract number pasted with its line break), goes on in lines.
        if (p.textWidth(in.subtitle) <= subtitleRoom && Paragraphs(in.subtitle).size() == 1) {
            p.drawText(g.L + g.W - p.textWidth(in.subtitle) - 2, y, in.subtitle);
            tableTop = y + p.textHeight(in.subtitle) + 2;
        } else {
            // A subtitle wider than its place would run over the page number and off the sheet:
            // it goes on in lines that end where a short one ends, right of the page number.
            subtitleColumn.Font() = f;
            subtitleColumn.setWidth(subtitleRoom + 1);
            PrintTextOptions lines;
            lines.value = in.subtitle;
            lines.alignment = 1;
            const double x0 = g.L + g.W - 1 - subtitleColumn.Width();
            tableTop = subtitleColumn.PrintText(x0, y - subtitleColumn.LineSpace(), lines) + 1;
            p.setFont(f);
        }
        p.drawText(g.L + 3, y, pageNumber);
        const QString foot = operatorText(in.operatorName);
        p.drawText(g.L + g.W - p.textWidth(foot) - 2, g.F + 3, foot);

        // A head that reaches the foot leaves no row a place: each would go below the foot on a
        // page of its own, or, far down a sheet, never come back onto one.
        if (tableTop >= g.F)
            throw ReportError(ReportErr::General, marginsLeaveNoPageText());
        lastGroup.clear();
    }

    void printPanel(double x0)
    {
        double y = tableTop;
        if (!in.records.eof()) {
            p.setLineWidth(4);
            p.drawLine(x0, tableTop, x0 + in.panelWidth, tableTop);
            double h = y;
            for (int c = 1; c <= heads.Columns().Count(); ++c)
                h = std::max(h, heads.Columns().Item(c).PrintText(x0 + offsets[c - 1], tableTop));
            ruleCells(x0, y, h);
            y = h;
        }
        rowsTop = y;
        if (state == PanelState::RowContinues)
            y = continueRow(x0, y);
        else if (state == PanelState::ClosingContinues) {
            continueClosing(x0, y);
            return;
        }
        endPanel = false;
        while (state == PanelState::Normal && !ended && !endPanel)
            y = printNext(x0, y);
    }

    void ruleCells(double x0, double y, double h)
    {
        for (int c = 1; c <= cells.Columns().Count(); ++c)
            cells.Columns().Item(c).DrawLine(x0 + offsets[c - 1], y, h - y);
    }

    // One step in the normal state: a group heading, a row, or the closing text.
    double printNext(double x0, double y)
    {
        const double F = in.page.F;
        if (in.records.eof()) {
            if (in.closingText.isEmpty()) {
                ended = true;
                return y;
            }
            PrintTextOptions o;
            o.value = in.closingText;
            o.bottom = F;
            y = closingColumn.PrintText(x0, y, o);
            if (closingColumn.ActiveLine() > closingColumn.Count())
                ended = true;
            else
                state = PanelState::ClosingContinues;
            return y;
        }

        if (!in.groupField.isEmpty()) {
            const QString group = cellText(in.records, in.groupField);
            if (!sameGroup(group, lastGroup)) {
                groupColumn.setValue(group);
                // A group heading is never split: one that does not fit above the foot goes to
                // the next panel with its first row.
                const double needed = groupColumn.TextHeight() + 2 * groupColumn.LineSpace();
                if (y > rowsTop && y + needed > F) {
                    endPanel = true;
                    return y;
                }
                lastGroup = group;
                PrintTextOptions o;
                o.alignment = 2;
                o.hasLine = true;
                return groupColumn.PrintText(x0, y, o);
            }
        }

        double h = y;
        for (int c = 1; c <= cells.Columns().Count(); ++c) {
            cColumn &cell = cells.Columns().Item(c);
            PrintTextOptions o;
            o.value = cellText(in.records, in.columns[c - 1].DataField);
            o.bottom = F;
            h = std::max(h, cell.PrintText(x0 + offsets[c - 1], y, o));
        }
        ruleCells(x0, y, h);
        if (cells.AllPrinted())
            in.records.moveNext();
        else
            state = PanelState::RowContinues;
        return h;
    }

    // Group values are compared as the account set compares its texts, letter case ignored and the
    // full-width forms an input method types taken for their half-width ones: the rows come sorted
    // by the database, which puts "ＡＢＣ", "abc" and "ABC" together in any order as one value, and
    // they are one group under one heading, not several split by each other's rows.
    static bool sameGroup(const QString &a, const QString &b) { return compareStoredText(a, b) == 0; }

    // The rest of a row cut at the foot, at the top of this panel; cut again at this panel's foot
    // when it is still taller than what is left.
    double continueRow(double x0, double y)
    {
        double h = printRemaining(x0, y, in.page.F);
        if (!madeProgress)
            h = printRemaining(x0, y, std::nullopt);   // not one line fits a whole panel
        ruleCells(x0, y, h);
        if (cells.AllPrinted()) {
            state = PanelState::Normal;
            in.records.moveNext();
        }
        return h;
    }

    double printRemaining(double x0, double y, std::optional<double> bottom)
    {
        double h = y;
        madeProgress = false;
        for (int c = 1; c <= cells.Columns().Count(); ++c) {
            cColumn &cell = cells.Columns().Item(c);
            const int before = std::max(1, cell.ActiveLine());
            PrintTextOptions o;
            o.fromLine = before;
            o.bottom = bottom;
            h = std::max(h, cell.PrintText(x0 + offsets[c - 1], y, o));
            if (before <= cell.Count() && cell.ActiveLine() > before)
                madeProgress = true;
        }
        return h;
    }

    void continueClosing(double x0, double y)
    {
        const int before = std::max(1, closingColumn.ActiveLine());
        PrintTextOptions o;
        o.fromLine = before;
        o.bottom = in.page.F;
        closingColumn.PrintText(x0, y, o);
        if (closingColumn.ActiveLine() == before) {
            o.bottom.reset();
            closingColumn.PrintText(x0, y, o);
        }
        if (closingColumn.ActiveLine() > closingColumn.Count()) {
            ended = true;
            state = PanelState::Normal;
        }
    }

    const ReportPagesInput &in;
    PrintDevice &p;
    ActiveReport cells, heads;
    cColumn titleColumn, groupColumn, closingColumn, subtitleColumn;
    QVector<double> offsets;
    int pageNo = 0;
    bool ended = false;
    bool endPanel = false;
    bool madeProgress = false;
    PanelState state = PanelState::Normal;
    QString lastGroup;
    double tableTop = 0;
    double rowsTop = 0;
};

} // namespace

void PrintReportPages(const ReportPagesInput &in)
{
    PageRenderer(in).run();
}

} // namespace kv
