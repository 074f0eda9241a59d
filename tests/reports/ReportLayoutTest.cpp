// Page geometry and the fitting of report columns, worked out by hand.
#include "reports/ReportError.h"
#include "reports/ReportLayout.h"

#include <gtest/gtest.h>
#include <limits>

namespace kv {
namespace {

TEST(ReportGeometry, MarginsByOrientation)
{
    ReportMargins m;
    m.border[0] = 10; m.border[1] = 20; m.border[2] = 30; m.border[3] = 40;
    const PageGeometry p = pageGeometry({210, 297}, false, m);
    EXPECT_DOUBLE_EQ(p.L, 30);
    EXPECT_DOUBLE_EQ(p.W, 210 - 30 - 40);
    EXPECT_DOUBLE_EQ(p.H, 297 - 10 - 20);
    EXPECT_DOUBLE_EQ(p.T, 10);
    EXPECT_DOUBLE_EQ(p.F, 267 + 10 - 6);
    const PageGeometry l = pageGeometry({297, 210}, true, m);
    EXPECT_DOUBLE_EQ(l.L, 10);
    EXPECT_DOUBLE_EQ(l.W, 297 - 10 - 20);
    EXPECT_DOUBLE_EQ(l.H, 210 - 30 - 40);
    EXPECT_DOUBLE_EQ(l.T, 30);
    EXPECT_DOUBLE_EQ(l.F, 140 + 30 - 6);
}

TEST(ReportGeometry, RoundingHalvesToEven)
{
    struct { double v; long long r; } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {2.4, 2}, {2.6, 3}, {179.5, 180}, {180.5, 180}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.v), c.r) << c.v;
}

TEST(ReportFitting, ManualPanels)
{
    struct { QVector<double> widths; int panels; double panelWidth; } cases[] = {
        {{40, 40, 40}, 1, 120}, {{20, 20, 20}, 3, 60}, {{100, 100}, 0, 200}, {{90, 90}, 1, 180},
    };
    for (const auto &c : cases) {
        const ColumnFit fit = fitManual(c.widths, 180);
        EXPECT_EQ(fit.panels, c.panels);
        EXPECT_DOUBLE_EQ(fit.panelWidth, c.panelWidth);
        EXPECT_EQ(fit.widths, c.widths);
    }
    EXPECT_THROW(fitManual({0.2, 0.2}, 180), ReportError);
    // Kept widths another tool stored beyond any paper: no page holds them.
    const double stored[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 1e300};
    for (double w : stored)
        EXPECT_EQ(fitManual({40, w}, 180).panels, 0) << w;
}

TEST(ReportFitting, AutomaticSpreadsOverPanels)
{
    // Texts 18 + 33 + 13 mm: 20 + 35 + 15 = 70 mm, two panels of 90 mm on 180 mm.
    const ColumnFit fit = fitAutomatic({18, 33, 13}, 180, 60);
    EXPECT_EQ(fit.mode, ColumnFit::Mode::Spread);
    EXPECT_EQ(fit.panels, 2);
    EXPECT_DOUBLE_EQ(fit.panelWidth, 90);
    const double extra = (180.0 - 140) / (2 * 3);
    EXPECT_EQ(fit.widths, (QVector<double>{20 + extra, 35 + extra, 15 + extra}));
    EXPECT_EQ(fit.wraps, (QVector<bool>{false, false, false}));
}

TEST(ReportFitting, WrappingColumnsTakeTheSpareWidth)
{
    // 30 mm wrap width: the 98 mm text is limited and marked; it alone takes the spare 180 − 70.
    const ColumnFit fit = fitAutomatic({18, 98, 18}, 180, 30);
    EXPECT_EQ(fit.panels, 2);
    EXPECT_EQ(fit.wraps, (QVector<bool>{false, true, false}));
    EXPECT_DOUBLE_EQ(fit.widths[0], 20);
    EXPECT_DOUBLE_EQ(fit.widths[1], 30 + (180.0 - 140) / 2);
    EXPECT_DOUBLE_EQ(fit.widths[0] + fit.widths[1] + fit.widths[2], fit.panelWidth);
}

TEST(ReportFitting, ShrinkEqualAndRefusal)
{
    // Four wrapping columns of 60 mm on 180: too wide; (180 − 240) / 4 + 60 = 45 ≥ 20 → shrink.
    ColumnFit fit = fitAutomatic({100, 100, 100, 100}, 180, 60);
    EXPECT_EQ(fit.mode, ColumnFit::Mode::Shrink);
    EXPECT_EQ(fit.panels, 1);
    EXPECT_EQ(fit.widths, (QVector<double>{45, 45, 45, 45}));

    // No wrapping column, too wide, but 180 / 5 = 36 ≥ 20 → equal widths.
    fit = fitAutomatic({48, 48, 48, 48, 48}, 180, 60);
    EXPECT_EQ(fit.mode, ColumnFit::Mode::Equal);
    EXPECT_EQ(fit.panels, 1);
    EXPECT_EQ(fit.widths, QVector<double>(5, 36));

    // Ten columns of 28 mm: neither shrinkable nor 20 mm each when equal.
    fit = fitAutomatic(QVector<double>(10, 28), 180, 60);
    EXPECT_EQ(fit.panels, 0);

    // Nothing to measure: S counts as 1000 mm.
    fit = fitAutomatic({-2, -2}, 180, 60);
    EXPECT_EQ(fit.mode, ColumnFit::Mode::Equal);
}

} // namespace
} // namespace kv
