/*
 * Works out the printable area of a sheet and how a table's columns share its width, in
 * millimetres and with no state kept between calls. pageGeometry gives the width that PrintReport
 * passes to fitAutomatic or fitManual. Both start from panelsOf, and a result of 0 panels makes
 * PrintReport try landscape before it gives up.
 */
#include "reports/ReportLayout.h"

#include "reports/ReportError.h"

#include <cmath>

namespace kv {

QVector<PrintColumn> NominalPrintColumns(const QStringList &fields,
                                         const std::function<bool(const QString &)> &rightAligned)
{
    // 1440 twips make an inch, so this is about 3.53 mm.
    constexpr float nominalWidth = 200 * 25.4f / 1440;
    QVector<PrintColumn> columns;
    for (const QString &field : fields) {
        PrintColumn c;
        c.DataField = field;
        c.Width = nominalWidth;
        c.Alignment = rightAligned(field) ? 1 : 0;
        columns << c;
    }
    return columns;
}

PageGeometry pageGeometry(QSizeF paper, bool landscape, const ReportMargins &m)
{
    const double *b = m.border;
    PageGeometry g;
    if (!landscape) {
        g.L = b[2];
        g.W = paper.width() - b[2] - b[3];
        g.H = paper.height() - b[0] - b[1];
        g.T = b[0];
    } else {
        g.L = b[0];
        g.W = paper.width() - b[0] - b[1];
        g.H = paper.height() - b[2] - b[3];
        g.T = b[2];
    }
    g.F = g.H + g.T - 6;
    return g;
}

long long roundHalfEven(double value)
{
    const double r = std::round(value);
    // std::round takes halves away from zero, so they go through value / 2: 2.5 gives 2 *
    // round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
    if (std::abs(value - std::trunc(value)) == 0.5)
        return static_cast<long long>(2 * std::round(value / 2));
    return static_cast<long long>(r);
}

namespace {

int panelsOf(double W, double S)
{
    // A width stored by another tool may be endless, no number or beyond any paper: no panel holds
    // it, and it is never turned into a whole number it cannot be.
    if (!std::isfinite(S) || std::abs(S) > 1e12)
        return 0;
    const long long s = roundHalfEven(S);
    if (s == 0)
        throw ReportError(ReportErr::DivisionByZero, QStringLiteral("除数为零"));
    // Both widths are rounded before the division: 180 over 85.4 is 180 / 85, two panels.
    return int(roundHalfEven(W) / s);
}

} // namespace

ColumnFit fitAutomatic(const QVector<double> &textWidths, double W, int wrapWidth)
{
    ColumnFit fit;
    const int count = int(textWidths.size());
    int k = 0;
    double S = 0;
    for (double w : textWidths) {
        w += 2;
        bool wraps = false;
        if (w > wrapWidth) {
            w = wrapWidth;
            wraps = true;
            ++k;
        }
        fit.widths.append(w);
        fit.wraps.append(wraps);
        S += w;
    }
    // With no columns, or a wrapWidth of 0, the total is 0, which panelsOf would reject as a
    // division by zero.
    if (S == 0)
        S = 1000;
    int n = panelsOf(W, S);
    fit.mode = ColumnFit::Mode::Spread;
    if (n < 1) {
        // The wrapping columns alone absorb the excess: with W 180, S 220 and two columns at a
        // wrapWidth of 80, each drops to 60.
        if (k > 0 && (W - S) / k + wrapWidth >= 20) {
            fit.mode = ColumnFit::Mode::Shrink;
            n = 1;
        } else {
            n = 0;
        }
    }
    if (n < 1 && count > 0 && W / count >= 20) {
        fit.mode = ColumnFit::Mode::Equal;
        n = 1;
    }
    if (n < 1)
        return fit;   // panels 0: the caller turns the paper or gives up

    if (fit.mode == ColumnFit::Mode::Equal) {
        for (double &w : fit.widths)
            w = W / count;
    } else if (k > 0) {
        // Spread over n panels, this makes each panel exactly W / n wide; it is negative when
        // shrinking.
        const double extra = (W - S * n) / (n * k);
        for (int i = 0; i < count; ++i)
            if (fit.wraps[i])
                fit.widths[i] += extra;
    } else if (count > 0) {
        const double extra = (W - S * n) / (n * count);
        for (double &w : fit.widths)
            w += extra;
    }
    fit.panels = n;
    fit.panelWidth = W / n;
    return fit;
}

ColumnFit fitManual(const QVector<double> &widths, double W)
{
    ColumnFit fit;
    fit.mode = ColumnFit::Mode::Manual;
    double S = 0;
    for (double w : widths)
        S += w;
    fit.widths = widths;
    fit.wraps.fill(false, widths.size());
    fit.panels = std::max(0, panelsOf(W, S));
    // Given widths are not stretched, so panels stand S apart and leftover paper stays at the
    // right.
    fit.panelWidth = S;
    return fit;
}

} // namespace kv
