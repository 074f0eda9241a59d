#include "core/WindowState.h"

#include "core/FileHelpers.h"
#include "platform/TextUtil.h"

#include <QtMath>
#include <cmath>

namespace kv {

double twipsPerPixel(double logicalDpi)
{
    return 1440.0 / (logicalDpi > 0 ? logicalDpi : 96.0);
}

int pixelsToTwips(int pixels, double logicalDpi)
{
    return qRound(pixels * twipsPerPixel(logicalDpi));
}

int twipsToPixels(int twips, double logicalDpi)
{
    return qRound(twips / twipsPerPixel(logicalDpi));
}

QString placementNumber(double value)
{
    // Single precision, as the stored values always were; whole numbers without a decimal point.
    const float f = float(value);
    if (std::nearbyint(f) == f && std::fabs(f) < 1e9f)
        return QString::number(qint64(f));
    return QString::number(double(f), 'g', 7);
}

namespace {

QStringList fiveParts(const QString &value)
{
    QStringList parts = value.isEmpty() ? QStringList() : value.split(QLatin1Char(';'));
    while (parts.size() < 5)
        parts.append(QString());
    return parts;
}

int roundedPart(const QString &text)
{
    const double v = leadingNumber(text);
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        return 0;
    return int(std::nearbyint(v));   // half to even, as the old run time rounded
}

} // namespace

PlacementTarget restorePlacement(const QString &stored, const QRect &current, const QSize &screen,
                                 const QString &sDefPlace, const QString &sDefState, bool bKeepSize)
{
    QString value = stored;
    if (value.isEmpty()) {
        if (!sDefPlace.isEmpty()) {
            value = sDefPlace;
        } else {
            value = QStringList{placementNumber((screen.width() - current.width()) / 2.0),
                                placementNumber((screen.height() - current.height()) / 2.0),
                                placementNumber(current.width()), placementNumber(current.height())}
                        .join(QLatin1Char(';'));
        }
    }
    // The default state stands in only for a value that has no state part of its own.
    const bool withoutState = value.split(QLatin1Char(';')).size() < 5;
    QStringList parts = fiveParts(value);
    if (withoutState && !sDefState.isEmpty())
        parts[4] = sDefState;

    int left = roundedPart(parts[0]);
    int top = roundedPart(parts[1]);
    const int w = roundedPart(parts[2]);
    const int h = roundedPart(parts[3]);
    int width = bKeepSize ? current.width() : (w > 0 ? w : 0);
    int height = bKeepSize ? current.height() : (h > 0 ? h : 0);
    if (left == 0)
        left = current.left();
    if (top == 0)
        top = current.top();
    if (width == 0)
        width = current.width();
    if (height == 0)
        height = current.height();

    PlacementTarget t;
    t.geometry = QRect(left, top, width, height);
    const QString state = parts[4].trimmed();
    if (state.compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0)
        t.state = PlacementTarget::State::Normal;
    else if (state.compare(QLatin1String("Max"), Qt::CaseInsensitive) == 0)
        t.state = PlacementTarget::State::Max;
    return t;
}

QString savePlacement(const QString &stored, const QRect &normalGeometry, WindowShowState state)
{
    QStringList parts = fiveParts(stored);
    switch (state) {
    case WindowShowState::Maximized:
        parts[4] = QStringLiteral("Max");
        break;
    case WindowShowState::Minimized:
        break;
    case WindowShowState::Normal:
        parts[0] = placementNumber(normalGeometry.left());
        parts[1] = placementNumber(normalGeometry.top());
        parts[2] = placementNumber(normalGeometry.width());
        parts[3] = placementNumber(normalGeometry.height());
        parts[4] = QStringLiteral("Normal");
        break;
    }
    return parts.join(QLatin1Char(';'));
}

ColumnWidthList ColumnWidthList::parse(const QString &stored)
{
    ColumnWidthList list;
    if (stored.isEmpty())
        return list;
    for (const QString &item : stored.split(QLatin1Char(';'))) {
        ColumnWidthEntry e;
        // The width follows the last "=": a caption may hold "=" itself (a query column named by
        // its expression, 数量>=10), and is written back whole before the width. Cut at its first
        // "=", such a column never found its entry again: its width was lost at every opening and
        // the value grew by one entry at every closing.
        const int eq = int(item.lastIndexOf(QLatin1Char('=')));
        if (eq < 0) {
            e.caption = item;
        } else {
            e.caption = item.left(eq);
            e.width = roundedPart(item.mid(eq + 1));
        }
        list.entries.append(e);
    }
    return list;
}

QString ColumnWidthList::entryCaption(const QString &caption)
{
    // ";" separates the entries: a caption holding one (a query column named by its expression,
    // 名称 & ';' & 型号) was read back as two entries, never found again, and added anew at every
    // closing. Its entry keeps the full-width "；" in its place.
    QString stored = caption;
    stored.replace(u';', QChar(0xFF1B));
    return stored;
}

QString ColumnWidthList::toString() const
{
    QStringList items;
    items.reserve(entries.size());
    for (const ColumnWidthEntry &e : entries)
        items.append(e.caption + QLatin1Char('=') + QString::number(qMax(e.width, 50)));
    return items.join(QLatin1Char(';'));
}

QList<int> ColumnWidthList::match(const QStringList &captions, int defWidth)
{
    QList<int> result;
    int pos = -1;
    for (const QString &shown : captions) {
        const QString caption = entryCaption(shown);
        const int n = int(entries.size());
        int found = -1;
        for (int tries = 0; tries < n; ++tries) {
            pos = (pos + 1) % n;
            if (entries[pos].caption.compare(caption, Qt::CaseInsensitive) == 0) {
                found = pos;
                break;
            }
        }
        if (found < 0) {
            entries.append({caption, defWidth});
            found = int(entries.size()) - 1;
        }
        result.append(found);
    }
    return result;
}

QString CompactPath(const QString &sPath, int &lMaxLen)
{
    if (lMaxLen < 0)
        lMaxLen = 36;
    if (sPath.size() <= lMaxLen)
        return sPath;
    const QString name = SplitPath(sPath, false, false);
    QString folder = SplitPath(sPath, true, true);
    const int budget = lMaxLen - int(name.size());
    const auto isSep = [](QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); };
    const auto nextSep = [&](int from) {
        for (int i = from; i < folder.size(); ++i)
            if (isSep(folder[i]))
                return i;
        return -1;
    };
    // 0-based index of the separator after which ".." goes.
    int p = nextSep(1);
    while (p >= 0 && folder.size() > budget) {
        const int q = nextSep(p + 1);
        // The separator closing the last folder name: that name always stays.
        if (q < 0 || q == folder.size() - 1)
            break;
        folder = folder.left(p + 1) + QStringLiteral("..") + folder.mid(q);
        p += 3;
    }
    return folder + name;
}

} // namespace kv
