#pragma once
// A list of row keys bound to a statement as "IN (?, ?, ...)" instead of written into its text, so the
// connection can keep the statement prepared: the count of markers is rounded up to a power of two
// (the last key repeated, which matches nothing more), so lists of like length share one statement.
#include <QString>
#include <QVariantList>
#include <QVector>

namespace kv {

struct KeyMarkers
{
    QString markers;        // "?, ?, ?, ?"
    QVariantList values;    // the keys, the last one repeated up to the markers' count
};

// The keys from `from` on, `count` of them (at least one).
KeyMarkers keyMarkers(const QVector<qint64> &keys, qsizetype from, qsizetype count);
inline KeyMarkers keyMarkers(const QVector<qint64> &keys)
{
    return keyMarkers(keys, 0, keys.size());
}

} // namespace kv
