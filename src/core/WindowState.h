#pragma once
// The stored forms of window placement ("left;top;width;height;Normal|Max", twips) and column widths
// ("caption=width;..." in twips), and the pure computations behind FormPlacement and ColumnWidths,
// so that the windows only move, size and read their controls.
#include <QRect>
#include <QString>
#include <QStringList>

namespace kv {

class RegistrySettings;

// Twips per pixel on a screen of the given logical dpi (15 at 96 dpi).
double twipsPerPixel(double logicalDpi);
int pixelsToTwips(int pixels, double logicalDpi);
int twipsToPixels(int twips, double logicalDpi);

// A number as the old run time wrote a single-precision value: "1200", "-2000", "12.5".
QString placementNumber(double value);

enum class WindowShowState { Normal, Maximized, Minimized };

// What restoring a placement value does to a window (all in twips).
struct PlacementTarget
{
    QRect geometry;          // left, top, width, height to apply
    enum class State { Keep, Normal, Max } state = State::Keep;
};

// Restore: stored is the value under the key (may be empty); current the window's geometry;
// screen the screen's size; sDefPlace / sDefState / bKeepSize as FormPlacement takes them
// (sDefState is the state only when the value in use has fewer than five parts).
PlacementTarget restorePlacement(const QString &stored, const QRect &current, const QSize &screen,
                                 const QString &sDefPlace, const QString &sDefState, bool bKeepSize);
// Save: the value to store. Normal: the normal geometry and "Normal"; maximized: "Max" with the stored
// geometry kept; minimized: the stored parts unchanged. Always at least five parts.
QString savePlacement(const QString &stored, const QRect &normalGeometry, WindowShowState state);

// One entry of a column-widths value.
struct ColumnWidthEntry
{
    QString caption;
    int width = 0;
};

// The column widths of one grid or list, matched to its columns by caption.
class ColumnWidthList
{
public:
    // Parses a stored value ("" gives an empty list); each entry's width follows its last "=".
    static ColumnWidthList parse(const QString &stored);
    // A column's caption as its entry holds it: a ";" in it is kept as "；".
    static QString entryCaption(const QString &caption);
    QString toString() const;    // every entry, widths below 50 written as 50

    // Matches the columns' captions to the entries in turn (case-insensitive, a caption found twice
    // matching its entries in order), appending an entry of defWidth for a caption not found.
    // Returns, per column, the index of its entry.
    QList<int> match(const QStringList &captions, int defWidth);

    QList<ColumnWidthEntry> entries;
};

// Shortens a path to at most lMaxLen characters by replacing leading folder names with "..";
// the file name and the last folder are always kept. A negative lMaxLen becomes 36.
QString CompactPath(const QString &sPath, int &lMaxLen);

} // namespace kv
