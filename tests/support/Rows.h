#pragma once
// Reading rows back in tests: every row of a query as one text, its values joined by "|".
#include "platform/Currency.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace kv::test {

// How numbers stored as floating point are written: as the database gives them, or as amounts in
// plain decimals (4.5 rather than 4.50000001).
enum class Amounts { AsStored, AsCurrency };

// Null is written "<null>"; the view's row key column (_RowKey) is left out.
inline QStringList rowTexts(QSqlQuery &q, Amounts amounts = Amounts::AsStored)
{
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            if (q.record().fieldName(i).compare(QLatin1String("_RowKey"), Qt::CaseInsensitive) == 0)
                continue;
            const QVariant v = q.value(i);
            if (v.isNull())
                cells << QStringLiteral("<null>");
            else if (amounts == Amounts::AsCurrency && v.typeId() == QMetaType::Double)
                cells << Currency::fromVariant(v).toString();
            else
                cells << v.toString();
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace kv::test
