/*
 * Turns the measured widths of a column's values into a content width, and that into a padded
 * column width.
 */
#include "mainwin/BestWidths.h"

#include <cmath>

namespace kv {

int TextContentWidth(const QList<int> &valueWidths)
{
    if (valueWidths.isEmpty())
        return 0;
    qint64 sum = 0;
    int widest = 0;
    for (const int w : valueWidths) {
        sum += w;
        widest = std::max(widest, w);
    }
    const qint64 average = sum / valueWidths.size() + 1;
    // Widths 100, 200 and 600 average 301; 0.6 of the remaining 299 adds 179, giving 480.
    return int(average + std::nearbyint(0.6 * double(widest - average)));
}

int BestColumnWidth(int contentWidth, int titleWidth)
{
    if (contentWidth < titleWidth - 180)
        contentWidth = titleWidth - 120;
    if (contentWidth < 360)
        contentWidth = 360;
    return contentWidth + 100;
}

} // namespace kv
