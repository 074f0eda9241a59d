#include "reports/PrintReport.h"

#include "core/StatusLine.h"
#include "core/SysValues.h"
#include "platform/DbError.h"
#include "platform/Format.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/print/PrintDevice.h"
#include "reports/LineBreaking.h"
#include "reports/ReportError.h"
#include "reports/ReportPages.h"

#include <QCoreApplication>
#include <cmath>
#include <optional>

namespace kv {

namespace {

const QString kReportFace = QStringLiteral("宋体");

ReportMargins readMargins(ReportEnv &env)
{
    ReportMargins m;
    for (int i = 0; i < 4; ++i) {
        const QString text = GetSysValue(QStringLiteral("Border") + QString::number(i),
                                         QStringLiteral("15"), env.db, env.ui);
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        // "inf" and "nan" read as numbers here, but are none: no margin can be measured with them.
        if (!ok || !std::isfinite(value))
            throw ReportError(ReportErr::TypeMismatch, QStringLiteral("类型不匹配"));
        if (value < 0)
            throw ReportError(ReportErr::General, marginsLeaveNoPageText());
        m.border[i] = value;
    }
    return m;
}

// The widest printed text of every column: its heading as the heading band prints it (bold, 14
// points), every value as the cells print it (12 points, formatted).
QVector<double> measureColumns(ReportEnv &env, const QVector<PrintColumn> &columns, Recordset &records)
{
    PrintDevice &p = env.printer;
    QVector<double> widths;
    p.setFont({kReportFace, 14, true});
    for (const PrintColumn &c : columns)
        widths.append(p.textWidth(c.DataField));

    p.setFont({kReportFace, 12, false});
    if (records.isEmpty())
        return widths;
    int row = 0;
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        for (int i = 0; i < columns.size(); ++i) {
            const QString text = cellText(records, columns[i].DataField);
            const QString shown = columns[i].DataFormat.isEmpty()
                                      ? text : FormatValue(QVariant(text), columns[i].DataFormat);
            // A text of several lines is as wide as its widest line: the cell prints it line by line.
            if (!shown.isEmpty())
                for (const QString &line : Paragraphs(shown))
                    widths[i] = std::max(widths[i], p.textWidth(line));
        }
        if (++row % 500 == 0)
            QCoreApplication::processEvents();
    }
    return widths;
}

} // namespace

bool PrintReport(ReportEnv &env, QVector<PrintColumn> &columns, const QString &title, Recordset &rs,
                 const QString &subtitle, const QString &closingText, const QString &groupField,
                 bool autoWidths, short &panels, bool &landscape)
{
    UserService &ui = env.ui;
    PrintDevice &printer = env.printer;
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("正在准备打印数据,"), true);
    std::optional<Recordset> clone;

    auto fail = [&](const QString &description) {
        ui.setWaitCursor(false);
        ui.message(QStringLiteral("发生错误: ") + description, MsgIcon::Warning);
        ShowStatus(ui, QString(), false);
        clone.reset();
        try {
            printer.abortDoc();
        } catch (...) {
        }
        return false;
    };

    try {
        rs.requery();
        clone.emplace(rs.clone());
        if (clone->isEmpty()) {
            ShowStatus(ui, QString(), false);
            ui.setWaitCursor(false);
            ui.message(QStringLiteral("对不起!没有可供打印的数据!"), MsgIcon::Information);
            QCoreApplication::processEvents();
            return false;
        }
        const ReportMargins margins = readMargins(env);

        std::optional<QVector<double>> measured;
        ColumnFit fit;
        PageGeometry geometry;
        for (;;) {
            printer.setLineWidth(1);
            printer.setOrientation(landscape ? kLandscape : kPortrait);
            QCoreApplication::processEvents();
            geometry = pageGeometry(printer.paperSize(), landscape, margins);
            // Margins wider or taller than the paper leave no table to fit: the paper is turned,
            // and refused in landscape as a table too wide is.
            const bool room = geometry.W > 0 && geometry.H > 0;
            if (!room) {
                fit = ColumnFit();
            } else if (autoWidths) {
                if (!measured) {
                    ShowStatus(ui, QStringLiteral("正在计算最佳列宽,"), true);
                    // The widths do not depend on the paper, so a landscape retry measures nothing.
                    measured = measureColumns(env, columns, *clone);
                }
                fit = fitAutomatic(*measured, geometry.W, env.wrapWidth);
            } else {
                QVector<double> given;
                for (const PrintColumn &c : columns)
                    given.append(c.Width);
                fit = fitManual(given, geometry.W);
            }
            panels = short(fit.panels);
            if (fit.panels >= 1)
                break;
            // Nothing has been drawn yet, so turning the paper starts no document to throw away.
            if (landscape && !room)
                throw ReportError(ReportErr::General, marginsLeaveNoPageText());
            if (landscape)
                throw ReportError(ReportErr::General,
                                  QStringLiteral("对不起!您选的列数太多或某些字段太长了,无法自动生成报表。"));
            landscape = true;
        }
        if (autoWidths) {
            for (int i = 0; i < columns.size(); ++i) {
                columns[i].Width = float(fit.widths[i]);
                columns[i].WordWrap = fit.wraps[i];
            }
        }

        clone->moveFirst();
        PrintReportPages({printer, ui, *clone, columns, title, subtitle, closingText, groupField,
                          env.operatorName, geometry, fit.panels, fit.panelWidth, landscape});
        printer.endDoc();
        clone.reset();
        ui.setWaitCursor(false);
        ShowStatus(ui, QString(), false);
        return true;
    } catch (const ReportError &e) {
        return fail(e.description());
    } catch (const DbError &e) {
        return fail(e.message());
    } catch (const PrintDeviceError &e) {
        return fail(e.message());
    } catch (const std::exception &e) {
        return fail(QString::fromStdString(e.what()));
    }
}

} // namespace kv
