/*
 * Builds the marker text and its bound values in one loop, so their counts agree.
 */
#include "platform/KeyMarkers.h"

#include <QtGlobal>

namespace kv {

KeyMarkers keyMarkers(const QVector<qint64> &keys, qsizetype from, qsizetype count)
{
    Q_ASSERT(count > 0 && from >= 0 && from + count <= keys.size());
    qsizetype markerCount = 1;
    // Five keys give 1, 2, 4, 8: eight markers, the fifth key filling places five to eight.
    while (markerCount < count)
        markerCount *= 2;
    KeyMarkers bound;
    bound.markers.reserve(markerCount * 3);
    bound.values.reserve(markerCount);
    for (qsizetype i = 0; i < markerCount; ++i) {
        if (i > 0)
            bound.markers += QLatin1String(", ");
        bound.markers += QLatin1Char('?');
        bound.values.append(keys.at(from + qMin(i, count - 1)));
    }
    return bound;
}

} // namespace kv
