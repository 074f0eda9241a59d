#pragma once
// The column attributes of the old engine that SQLite does not keep: kept in our own metadata table
// and enforced by the data layer.
#include <QString>
#include <QVariant>

namespace kv {

// The old engine's type codes, which stored scripts and settings use.
enum class FieldType : int {
    Boolean = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5, Single = 6, Double = 7,
    Date = 8, Text = 10, Memo = 12,
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // Text: bytes of the Simplified-Chinese code page; 0 = default 255
    bool required = false;        // a value must be given (3314 otherwise)
    bool allowZeroLength = true;  // an empty text is a value (3315 otherwise)
    bool autoIncrement = false;   // Long, auto
    int ordinal = -1;             // position in the table; -1 = after the last column
    QVariant defaultValue;        // null = none

    // Shorthands for schema tables: FieldDef::text("货位", 10), FieldDef::longAuto("ID").
    static FieldDef of(const QString &name, FieldType type, int size = 0)
    { FieldDef f; f.name = name; f.type = type; f.size = size; return f; }
    static FieldDef text(const QString &name, int size) { return of(name, FieldType::Text, size); }
    static FieldDef longAuto(const QString &name)
    { FieldDef f = of(name, FieldType::Long); f.autoIncrement = true; return f; }
};

// The SQLite type a column is declared with: every amount gets REAL affinity, never integer.
QString declaredSqliteType(FieldType type);

struct IndexDef
{
    QString name;
    QStringList columns;
    bool unique = false;
    bool primary = false;
};

} // namespace kv
