#include "core/StatusLine.h"

#include "core/TableRows.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/Format.h"
#include "platform/Recordset.h"
#include "platform/SqlDialect.h"
#include "platform/Values.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kv {

QString statusLineText(const QString &sStatus, bool bBusy)
{
    if (sStatus.isEmpty())
        return QStringLiteral("待命..");
    return bBusy ? sStatus + QStringLiteral("请稍候...") : sStatus;
}

void ShowStatus(UserService &ui, const QString &sStatus, bool bBusy)
{
    if (sStatus.isEmpty())
        ui.setWaitCursor(false);
    ui.setStatusText(statusLineText(sStatus, bBusy));
}

QRect zoomStartRect(const QRect &from)
{
    const double w = from.width();
    const double h = from.height();
    const int left = qRound(w / 2 + from.left() - w / 10);
    const int top = qRound(h / 2 + from.top() - h / 10);
    const int right = qRound(2 * w / 10 + left);
    const int bottom = qRound(2 * h / 10 + top);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QList<QRect> explodeRects(const QRect &dialog, int nSteps)
{
    QList<QRect> rects;
    if (nSteps <= 0)
        return rects;
    const double w = dialog.width();
    const double h = dialog.height();
    rects.reserve(nSteps);
    for (int i = 1; i <= nSteps; ++i) {
        const int cw = qRound(double(i) / nSteps * w);
        const int ch = qRound(double(i) / nSteps * h);
        const int x = qRound((w - cw) / 2 + dialog.left());
        const int y = qRound((h - ch) / 2 + dialog.top());
        rects.append(QRect(x, y, cw, ch));
    }
    return rects;
}

bool isNumericFieldType(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
        return true;
    default:
        return false;
    }
}

namespace {

Currency numericValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Currency();
    if (v.userType() == QMetaType::Bool)
        return Currency::fromInt(v.toBool() ? -1 : 0);
    return Currency::fromVariant(v);
}

bool isNumber(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

ColumnStats computeColumnStats(const QVariantList &values, bool numeric)
{
    ColumnStats s;
    s.numeric = numeric;
    s.count = int(values.size());
    if (numeric) {
        QList<Currency> sorted;
        sorted.reserve(values.size());
        for (const QVariant &v : values)
            sorted.append(numericValue(v));
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < sorted.size(); ++i) {
            if (i == 0 || sorted[i] != sorted[i - 1])
                ++s.distinct;
            s.sum += sorted[i];
        }
        if (!sorted.isEmpty()) {
            s.minimum = sorted.first();
            s.maximum = sorted.last();
            s.average = s.sum / Currency::fromInt(s.count);
        }
    } else {
        QStringList sorted;
        sorted.reserve(values.size());
        for (const QVariant &v : values)
            sorted.append(v.isNull() ? QString() : v.toString());
        // Compared as the account set compares them, so that the rows the view sorts together, and
        // the query window's statistics count as one value, count as one value here as well: a name
        // typed once with full-width letters or a full-width blank is the same name.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return compareStoredText(a, b) < 0;
        });
        for (int i = 0; i < sorted.size(); ++i)
            if (i == 0 || compareStoredText(sorted[i], sorted[i - 1]) != 0)
                ++s.distinct;
    }
    return s;
}

QString columnStatsText(const ColumnStats &s)
{
    if (!s.numeric)
        return QStringLiteral("记录数: %1 非重复记录数: %2").arg(s.count).arg(s.distinct);
    const QString fmt = QStringLiteral("#,##0.0000");
    // Formatted from the amount itself: a sum past fifteen digits has no double that holds its cents.
    const auto money = [&](Currency c) { return FormatValue(QVariant::fromValue(c), fmt); };
    return QStringLiteral("统计信息\n\n")
           + QStringLiteral("记录数: \t%1\n").arg(s.count)
           + QStringLiteral("非重复记录数: \t%1\n").arg(s.distinct)
           + QStringLiteral("最小值: \t%1\n").arg(money(s.minimum))
           + QStringLiteral("平均值: \t%1\n").arg(money(s.average))
           + QStringLiteral("最大值: \t%1\n").arg(money(s.maximum))
           + QStringLiteral("合计值: \t%1").arg(money(s.sum));
}

ColumnStats columnStatsOf(Database &db, const QString &sql, const QVariantList &params, const QString &field,
                          std::optional<FieldType> type)
{
    const QString source = QStringLiteral("(%1)").arg(detail::trimStatement(sql));
    const QString column = quotedName(field);
    ColumnStats s;
    // One pass for the figures of a numeric column and the check whether it is one. Null counts as
    // 0: the figures of the stored values are corrected for the Nulls afterwards, which costs less
    // per row than replacing each. Amounts are stored rounded to four decimals, so the nearest whole
    // ten-thousandth recovers each exactly and the sum is exact (in SQLite's own arithmetic: the
    // program's round() would be called row by row).
    const QString value = type == FieldType::Boolean
                              ? QStringLiteral("(CASE WHEN %1 IS NULL THEN NULL WHEN iif(%1, 1, 0) = 0 THEN 0 ELSE -1 END)").arg(column)
                              : column;
    // Each value as the whole ten-thousandths of the amount it becomes. A value with more decimals
    // (a quotient or an average in a query) is rounded through CCur, half to even on its written
    // decimals, so 0.00015 counts 2 and 0.00025 counts 2 as well: rounded half up row by row, such
    // values summed to more than the figures shown, and values equal to four decimals counted as
    // different ones.
    const QString scaled = QStringLiteral("(%1 * 10000)").arg(value);
    const QString nearest = QStringLiteral("CAST(%1 + (CASE WHEN %2 < 0 THEN -0.5 ELSE 0.5 END) AS INTEGER)").arg(scaled, value);
    const QString rounded = QStringLiteral("CAST(CCur(%1) * 10000 + (CASE WHEN %1 < 0 THEN -0.5 ELSE 0.5 END) AS INTEGER)").arg(value);
    const QString units = QStringLiteral("(CASE WHEN abs(%1 - %2) < 0.001 THEN %2 ELSE %3 END)").arg(scaled, nearest, rounded);
    QSqlQuery numbers = db.exec(
        QStringLiteral("SELECT count(*), count(%1), sum(typeof(%1) IN ('text', 'blob')), count(DISTINCT %4), "
                       "min(%2), max(%2), sum(%4 = 0), sum(%4) "
                       "FROM %3")
            .arg(column, value, source, units),
        params);
    if (!numbers.next())
        return s;
    s.count = numbers.value(0).toInt();
    const int stored = numbers.value(1).toInt();
    const bool numeric = type ? isNumericFieldType(*type) : stored > 0 && numbers.value(2).toInt() == 0;
    s.numeric = numeric;
    if (numeric) {
        const bool nulls = stored < s.count;
        const bool zeros = numbers.value(6).toInt() > 0;
        s.distinct = numbers.value(3).toInt() + (nulls && !zeros ? 1 : 0);
        if (s.count > 0) {
            s.minimum = stored > 0 ? Currency::fromVariant(numbers.value(4)) : Currency();
            s.maximum = stored > 0 ? Currency::fromVariant(numbers.value(5)) : Currency();
            if (nulls) {
                s.minimum = std::min(s.minimum, Currency());
                s.maximum = std::max(s.maximum, Currency());
            }
            s.sum = Currency::fromUnits(numbers.value(7).toLongLong());
            s.average = s.sum / Currency::fromInt(s.count);
        }
        return s;
    }
    // Texts: Null is the empty text, and values equal but for case are one value (the set's own
    // text collation).
    s.distinct = db.scalar(QStringLiteral("SELECT count(DISTINCT coalesce(CAST(%1 AS TEXT), '') COLLATE KVTEXT) FROM %2")
                               .arg(column, source),
                           params)
                     .toInt();
    return s;
}

void ShowColumnStats(UserService &ui, const QString &sTitle, const QString &sField, const ColumnStats &stats)
{
    if (stats.numeric && stats.count == 0) {
        ui.message(QStringLiteral("对不起!没有可供统计的数据.记录数为0.\n[") + sTitle + QLatin1Char(']'),
                   MsgIcon::Information);
        return;
    }
    const QString heading = sTitle.isEmpty()
                                ? sField
                                : QLatin1Char('[') + sTitle + QStringLiteral("]-\"") + sField + QLatin1Char('"');
    ui.message(heading + QStringLiteral("\n\n") + columnStatsText(stats), MsgIcon::Information);
}

void ShowColTotal(UserService &ui, const QString &sTitle, QString &sField, const Recordset &rsData,
                  std::optional<FieldType> type)
{
    const QString name = sField;
    sField = QLatin1Char('[') + sField + QLatin1Char(']');
    ui.setWaitCursor(true);
    try {
        QVariantList values;
        Recordset copy = rsData.clone();
        values.reserve(copy.count());
        if (!copy.isEmpty()) {
            copy.moveFirst();
            while (!copy.eof()) {
                values.append(copy.value(name));
                copy.moveNext();
            }
        }
        bool numeric = false;
        if (type) {
            numeric = isNumericFieldType(*type);
            // A yes/no column is stored as 1 (or -1, or a word); yes counts as -1 all the same.
            if (*type == FieldType::Boolean)
                for (QVariant &v : values)
                    if (!v.isNull())
                        v = QVariant(toBool(v));
        } else {
            bool any = false;
            numeric = true;
            for (const QVariant &v : values) {
                if (v.isNull())
                    continue;
                any = true;
                if (!isNumber(v)) {
                    numeric = false;
                    break;
                }
            }
            numeric = numeric && any;
        }
        ui.setWaitCursor(false);
        ShowColumnStats(ui, sTitle, sField, computeColumnStats(values, numeric));
    } catch (const DbError &e) {
        ui.setWaitCursor(false);
        ui.message(e.message(), MsgIcon::Warning);
    } catch (const std::overflow_error &) {
        // A sum (or a value) beyond the largest amount: the user is told in the words the old run
        // time used for it, not in the amount type's own.
        ui.setWaitCursor(false);
        ui.message(QStringLiteral("溢出"), MsgIcon::Warning);
    } catch (const std::exception &e) {
        ui.setWaitCursor(false);
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

} // namespace kv
