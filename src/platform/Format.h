#pragma once
// The one formatter of the old run time's format patterns, shared by grids, reports, scripts and
// templates: "0000000", "0.00", "#,##0.0000", "Currency" (with "￥"), "General Number", "Fixed",
// "Standard", "Percent", "YYYY-MM-DD", "YY-MM-DD HH:MM", "m月d日 hh:mm", "Short Date", "Long Date",
// "hh:mm:ss", "@" texts, sections separated by ";" for positive;negative;zero;null.
#include <QString>
#include <QVariant>

namespace kv {

QString FormatValue(const QVariant &value, const QString &pattern);

} // namespace kv
