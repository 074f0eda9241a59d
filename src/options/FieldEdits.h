#pragma once
// The pending field edits of the table chosen in the customization window: read from the table,
// changed in memory (add, delete, rename, type, width, flags, default goods column), and carried into
// the account set only by ApplyFieldChanges. Also the user-field definition string of a record kind
// ("name,default goods column,0|1" items joined by ";") and the checks of new names.
#include "options/CustomTableInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class Database;
class UserService;
struct WorkingSettings;

struct FieldEdit
{
    QString oldName;             // the name in the table when loaded (a new field: its name)
    QString name;                // the name it is to have
    int position = -1;           // index in the table when loaded; -1 for a field added in the window
    int type = 10;               // the old engine's type code
    int size = 10;               // text: width in bytes
    QString defaultValue;        // the 默认值 box; kept while the window is open
    bool deleted = false;
    bool isProtected = false;    // core field, built-in field, or the table takes no new fields
    bool hidden = false;         // not listed; Apply leaves it alone
    bool required = false;
    bool allowEmpty = true;
    QString defaultGoodsColumn;  // record tables only
    bool saveNewValue = false;   // record tables only
};
using FieldEdits = QList<FieldEdit>;

// The field types offered, in list order, with their type codes.
struct FieldTypeChoice
{
    QString caption;
    int code;
};
const QList<FieldTypeChoice> &FieldTypeList();
bool IsListedFieldType(int code);

// The size text of a type: "1bit" for yes/no, the fixed byte count of the numeric and date types, the
// width for text, empty for any other type.
QString SizeTextOf(int type, int width);
// The size Apply uses: the number the size text begins with ("1bit" gives 1); 0 when none.
int SizeFromText(const QString &sizeText);

// The entries of every field of the table, in table order: hidden, protected and the record kind's
// definition (default goods column, save flag) as the descriptor and the settings say. Raises DbError.
FieldEdits LoadFieldEdits(Database &db, const CustomTableInfo &info, const WorkingSettings &settings);

// The columns of 货品信息表 a user field may take its default from, after "(无)".
QStringList DefaultGoodsColumns(Database &db, UserService &ui);

// Why a name may not be given to a new table or field (a message for the user), or empty when it may:
// not empty, no control characters, no ";" or "," (they would break the definition string), none of
// the characters the old engine refused in names (. ! ` [ ]), not one of our own or the engine's
// reserved names, at most 64 characters.
QString InvalidNameReason(const QString &name);
inline constexpr int kMaxNameLength = 64;

// The names a field of a record table may not take: the columns its register view (for the
// stock-outs the profit view too) shows from other tables or works out. A user column of such a name
// would stand in the view beside that column, and every reader of the view would take one for the
// other. Empty for any other table.
QStringList NamesShownBesideRecordTable(Database &db, const QString &table);

// Adds a field named name (trimmed) in memory: a new text field of width 10, or the deleted entry of
// that name brought back. Returns its index; -1 when an entry or a name of `taken` has the name
// (*message says so).
int AddFieldEdit(FieldEdits &edits, const QString &name, QString *message, const QStringList &taken = {});
// Renames entry index in memory; false with *message when another entry or a name of `taken` has the
// name or it is not allowed. The same name in another letter case changes nothing and returns true.
bool RenameFieldEdit(FieldEdits &edits, int index, const QString &name, QString *message,
                     const QStringList &taken = {});

// The definition string of the edits: one item per entry that is neither hidden, protected nor
// deleted, in entry order.
QString DefinitionString(const FieldEdits &edits);

} // namespace kv
