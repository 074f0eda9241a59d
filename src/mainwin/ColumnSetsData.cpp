/*
 * Reads column sets from the database and writes grid widths back to them. Both directions find
 * the set by layout and item name, take its rows in 序号 order and pass over the rows not shown.
 * Writing pairs rows with grid columns by caption, through MatchColumnWidths, because the grid may
 * hold its columns in another order.
 */
#include "mainwin/ColumnSets.h"

#include "platform/Database.h"
#include "platform/Values.h"
#include "core/SysInfoTable.h"

#include <QSqlQuery>
#include <cmath>

namespace kv {

QString GoodItemStr(int GoodOper, int TabIndex)
{
    if (TabIndex == 0) {
        switch (GoodOper) {
        case 0: return QStringLiteral("InItem");
        case 1: return QStringLiteral("OutItem");
        case 2: return QStringLiteral("MoveItem");
        case 3: return QStringLiteral("DumpItem");
        case 4: return QStringLiteral("GainItem");
        default: return {};
        }
    }
    // The mask keeps the low two bits, so kind 6 gives 2 and shares "CheckItem" with kind 2.
    switch (GoodOper & 3) {
    case 0: return QStringLiteral("StoreItem");
    case 1: return QStringLiteral("SeriesItem");
    case 2: return QStringLiteral("CheckItem");
    default: return QStringLiteral("CompareItem");
    }
}

int ColumnWidthFromStored(const QVariant &stored)
{
    if (stored.isNull())
        return 500;
    // The leading number of the text, as the old run time's Val read it.
    const QString text = stored.toString().trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    bool point = false;
    while (end < text.size() && (text[end].isDigit() || (text[end] == u'.' && !point))) {
        point = point || text[end] == u'.';
        ++end;
    }
    QString number = text.left(end);
    // Val also reads an exponent, written with E or D.
    if (end < text.size() && QStringLiteral("eEdD").contains(text[end])) {
        qsizetype e = end + 1;
        if (e < text.size() && (text[e] == u'-' || text[e] == u'+'))
            ++e;
        const qsizetype digits = e;
        while (e < text.size() && text[e].isDigit())
            ++e;
        if (e > digits)
            number += u'e' + text.mid(end + 1, e - end - 1);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return 500;
    const double rounded = std::nearbyint(value);
    // The upper bound also keeps the value within the range of int for the conversion below.
    if (rounded < 1 || rounded > 1e8)
        return 500;
    return int(rounded);
}

QList<ViewColumn> ReadColumnSet(Database &db, const QString &layout, const QString &item)
{
    const int id = ColumnSetID(db, layout, item);
    // 显示 is tested here rather than in SQL: old sets hold the words True/False as well as numbers.
    QSqlQuery q = db.exec(QStringLiteral("SELECT 主题, 对齐, 格式, 宽度, 显示 FROM 项目信息表 WHERE ID = ? ORDER BY 序号"),
                          {id});
    QList<ViewColumn> columns;
    while (q.next()) {
        if (!toBool(q.value(4)))
            continue;
        ViewColumn c;
        c.caption = q.value(0).toString();
        c.field = c.caption;
        c.alignment = q.value(1).toInt();
        const QString format = q.value(2).isNull() ? QString() : q.value(2).toString();
        // Some rows hold the word Null as text; it means no format, like a real Null.
        if (format != QLatin1String("Null"))
            c.format = format;
        c.widthTwips = ColumnWidthFromStored(q.value(3));
        columns << c;
    }
    return columns;
}

// The cursor stays behind the last match so that equal captions go to different columns: rows A,
// A, B against a grid A, B, A give 0, 2, 1. A row without a match moves the cursor one full turn,
// back to where it was. With an empty grid the inner loop never runs, so the remainder by count is
// not reached.
QList<std::optional<int>> MatchColumnWidths(const QStringList &rowCaptions, const QStringList &gridCaptions)
{
    QList<std::optional<int>> matches;
    const int count = int(gridCaptions.size());
    int cursor = 0;
    for (const QString &caption : rowCaptions) {
        std::optional<int> match;
        for (int tries = 0; tries < count; ++tries) {
            const int column = cursor;
            cursor = (cursor + 1) % count;
            if (gridCaptions.at(column) == caption) {
                match = column;
                break;
            }
        }
        matches << match;
    }
    return matches;
}

void WriteColumnWidths(Database &db, const QString &layout, const QString &item,
                       const QList<ViewColumn> &gridColumns)
{
    const int id = ColumnSetID(db, layout, item);
    QStringList gridCaptions;
    for (const ViewColumn &c : gridColumns)
        gridCaptions << c.caption;

    // An exception from here on leaves before the commit, so the widths are committed together or
    // not at all.
    Transaction transaction(db);
    QList<qint64> rowIds;
    QStringList rowCaptions;
    {
        // The rows are copied out and this query object is gone before the updates start on the
        // same table.
        QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, 主题, 显示 FROM 项目信息表 WHERE ID = ? ORDER BY 序号"),
                              {id});
        while (q.next()) {
            if (!toBool(q.value(2)))
                continue;
            // The two lists grow together, so entry i of the matches belongs to rowIds entry i.
            rowIds << q.value(0).toLongLong();
            rowCaptions << q.value(1).toString();
        }
    }
    const QList<std::optional<int>> matches = MatchColumnWidths(rowCaptions, gridCaptions);
    for (qsizetype i = 0; i < matches.size(); ++i)
        if (matches.at(i))
            db.exec(QStringLiteral("UPDATE 项目信息表 SET 宽度 = ? WHERE rowid = ?"),
                    {gridColumns.at(*matches.at(i)).widthTwips, rowIds.at(i)});
    transaction.commit();
}

} // namespace kv
