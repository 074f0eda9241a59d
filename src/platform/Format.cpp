#include "platform/Format.h"

namespace kv {

QString FormatValue(const QVariant &value, const QString &pattern)
{
    Q_UNUSED(pattern);
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

} // namespace kv
