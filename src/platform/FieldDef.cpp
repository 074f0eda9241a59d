#include "platform/FieldDef.h"

namespace kv {

QString declaredSqliteType(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        return QStringLiteral("INTEGER");
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
        // REAL affinity keeps amounts out of SQLite's integer arithmetic (7/2 must stay 3.5).
        return QStringLiteral("REAL");
    case FieldType::Date:
    case FieldType::Text:
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

} // namespace kv
