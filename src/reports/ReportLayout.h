#pragma once
// The geometry of a report page and the fitting of its columns to the paper, as pure functions of
// millimetres, so that they are worked out and tested without a printer.
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace kv {

// One printed column as the print commands describe it.
struct PrintColumn
{
    QString DataField;       // the recordset field, also the heading text
    float Width = 0;         // millimetres; an output of automatic fitting
    short Alignment = 0;     // 0 left, 1 right, 2 centred
    QString DataFormat;      // display format of the value; empty for none
    bool WordWrap = false;   // an output of automatic fitting: limited to WrapWidth
};

// One column per field at the nominal 200 twips that the windows' print commands give (automatic
// fitting sets the real widths), right-aligned where `rightAligned` says so.
QVector<PrintColumn> NominalPrintColumns(const QStringList &fields,
                                         const std::function<bool(const QString &)> &rightAligned);

// The four margin settings "Border0".."Border3", millimetres.
struct ReportMargins
{
    double border[4] = {15, 15, 15, 15};
};

struct PageGeometry
{
    double L = 0;   // left edge of the table
    double W = 0;   // printable width
    double H = 0;   // printable height
    double T = 0;   // top of the page
    double F = 0;   // footer line, 6 mm above the bottom margin
};

// Portrait: Border0 top, Border1 bottom, Border2 left, Border3 right. Landscape: Border0 left,
// Border1 right, Border2 top, Border3 bottom. paper is the sheet as it lies.
PageGeometry pageGeometry(QSizeF paper, bool landscape, const ReportMargins &margins);

// A whole number by rounding half to even, as the panel count is computed.
long long roundHalfEven(double value);

struct ColumnFit
{
    enum class Mode { Spread, Shrink, Equal, Manual };
    int panels = 0;              // 0: the table does not fit
    double panelWidth = 0;
    Mode mode = Mode::Spread;
    QVector<double> widths;      // the fitted widths (automatic mode)
    QVector<bool> wraps;
};

// Automatic fitting: textWidths are the widest printed text of each column (heading at 14 points,
// values at 12), W the printable width. Every column gets 2 mm more, is limited to wrapWidth (and
// then wraps), and the panels share W; a table that is too wide shrinks its wrapping columns or
// makes all columns equal while they stay 20 mm wide; otherwise panels is 0.
ColumnFit fitAutomatic(const QVector<double> &textWidths, double W, int wrapWidth);
// Manual fitting: the given widths; as many panels as fit. A total that rounds to 0 raises
// ReportError(11).
ColumnFit fitManual(const QVector<double> &widths, double W);

} // namespace kv
