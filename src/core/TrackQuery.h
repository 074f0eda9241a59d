#pragma once
// The query behind the record picker: the four kinds of lookup, the five match modes, and the
// statement that finds the rows whose key matches the search text.
#include "platform/FieldDef.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

// What TrackLookup searches for one kind: 0 goods, 1 customers, 2 employees, other: sTable/sField.
struct TrackKind
{
    QString table;
    QString keyField;
    QString colCaps;   // "field[,caption];..." or empty for every field not hidden
    QString hids;      // hidden fields ("*" patterns allowed), ";"-separated
    QString idName;
    QString title;
};
TrackKind trackKind(int nKind, const QString &sTable, const QString &sField);

// The entries of the match-mode list, in order: the index is the mode.
QStringList trackMatchModes();
// The LIKE pattern (old wildcards) of the search text for a mode; "" means no search condition.
QString trackPattern(int mode, const QString &sTrack);

// The fields of a table that no entry of sHids matches, in table order.
QStringList visibleTrackFields(const QList<FieldDef> &fields, const QString &sHids);
// The SELECT list: the field names, with idName in front when it is not one of them.
QStringList trackColumnList(const QStringList &fieldNames, const QString &idName);

struct TrackStatement
{
    QString sql;
    QVariantList params;
};
// SELECT the columns FROM the table WHERE key LIKE pattern AND (filter) ORDER BY key. The pattern is
// bound; the filter (old dialect, from the calling code) is adapted; names come from the caller's
// schema and are quoted.
TrackStatement buildTrackStatement(const QStringList &columns, const QString &table, const QString &keyField,
                                   const QString &pattern, const QString &filter);
// SELECT the key FROM the table WHERE the ID field holds id AND (filter): the key of a chosen row as it
// is now, found only while the row still fits the caller's filter.
TrackStatement trackKeyStatement(const QString &table, const QString &keyField, const QString &idField,
                                 const QVariant &id, const QString &filter = {});

} // namespace kv
