#pragma once
// The conditions the database layer raises. Each carries the error number of the old database engine,
// so messages that show "错误:" and a number, and code that tests a number, keep working.
#include <QString>
#include <stdexcept>

namespace kv {

namespace DbErr {
constexpr int General = 3000;              // anything without a number of its own
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int WrongPassword = 3031;        // not a valid password
constexpr int TableExists = 3010;          // a table or query of that name exists already
constexpr int ObjectNotFound = 3011;       // table or query not found
constexpr int NoEditInProgress = 3020;     // Update without AddNew or Edit
constexpr int ReadOnly = 3027;             // database or object is read-only
constexpr int InUse = 3045;                // file already in use (exclusive)
constexpr int CannotOpen = 3050;           // could not lock file
constexpr int CannotOpenFile = 3051;       // cannot open file (missing, no rights)
constexpr int Damaged = 3049;              // database is damaged
constexpr int TooFewParameters = 3061;     // a name in the statement is no column of its sources
constexpr int AggregateInCriteria = 3096;  // an aggregate function (Sum, Count) in the row criteria
constexpr int SyntaxError = 3075;          // syntax error in query expression
constexpr int InputNotFound = 3078;        // a statement names a table or query that does not exist
constexpr int RecordDeleted = 3167;         // the record was deleted (by another user)
constexpr int WriteConflict = 3197;        // another user changed the same data meanwhile
constexpr int ValueTooLong = 3163;         // field too small for the value
constexpr int FieldNotUpdatable = 3164;    // the column cannot be written (computed or of another table)
constexpr int FieldExists = 3191;          // field already defined
constexpr int RecordLocked = 3260;         // locked by another user (writer lock bound passed)
constexpr int ItemNotFound = 3265;         // item not found in this collection (no such field)
constexpr int RequiredIsNull = 3314;       // a Required field holds no value
constexpr int ZeroLengthNotAllowed = 3315; // empty text in a field that does not allow it
constexpr int NotADatabase = 3343;         // unrecognized database format
constexpr int InUseShared = 3356;          // opened exclusively by another user
constexpr int TypeMismatch = 3464;         // data type mismatch in criteria expression
constexpr int OperationCanceled = 3059;
constexpr int NoPermission = 3033;         // no permission to use the object (user SQL context)
} // namespace DbErr

class DbError : public std::runtime_error
{
public:
    DbError(int number, const QString &message)
        : std::runtime_error(message.toStdString()), m_number(number), m_message(message) {}
    int number() const { return m_number; }
    const QString &message() const { return m_message; }

private:
    int m_number;
    QString m_message;
};

} // namespace kv
