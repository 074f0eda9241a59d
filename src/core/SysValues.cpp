#include "core/SysValues.h"

#include "core/CurrentDB.h"
#include "core/Schema.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "core/SysInfoTable.h"

#include <QCoreApplication>
#include <QThread>

namespace kv {

namespace {

const QString kCheckDateKey = QStringLiteral("CheckDate");
const QString kTooSmallMessage = QStringLiteral("系统信息表不足以容纳设置值,请增加系统信息表中[Value]字段的宽度。");

// A write that finds the rows locked starts again this many times in all; the transaction begin
// itself already waits the account set's bounded lock time before it reports the lock.
constexpr int kLockedAttempts = 3;
constexpr unsigned long kLockedPauseMs = 200;

// The size of one piece: the declared size of 系统信息表.Value, read when it is needed.
int valueFieldSize(Database &db)
{
    const auto field = db.field(kSysTable, QStringLiteral("Value"));
    if (!field)
        throw DbError(DbErr::ItemNotFound, QStringLiteral("系统信息表中没有[Value]字段."));
    return field->size > 0 ? field->size : 255;
}

QString checkDateText(const QString &value, const WorkingSettings *working)
{
    if (working)
        return toDbDate(working->CheckDate);
    const QDateTime date = fromDbDate(value);
    if (!date.isValid())
        throw DbError(DbErr::TypeMismatch, QStringLiteral("对不起!您输入的字符不合法!"));
    return toDbDate(date);
}

// One attempt of the write, inside its own (possibly nested) transaction. Returns false after a
// failure it has shown.
bool writeOnce(const QString &key, const QString &value, Database &db, UserService &ui)
{
    Transaction trans(db);
    const TableRows rows = sysInfoRows(db);
    QList<qint64> ids;
    {
        QSqlQuery q = rows.select({QStringLiteral("ID")}, {{QStringLiteral("Type"), key}}, {QStringLiteral("ID")});
        while (q.next())
            ids.append(q.value(0).toLongLong());
    }

    int lastSaved = 0;   // index in ids of the row saved last
    try {
        if (ids.isEmpty()) {
            ids.append(rows.insert({{QStringLiteral("Type"), key}, {QStringLiteral("Value"), value}}).toLongLong());
        } else {
            rows.update({{QStringLiteral("Value"), value}}, {{QStringLiteral("ID"), ids.first()}});
        }
    } catch (const DbError &e) {
        if (e.number() != DbErr::ValueTooLong)
            throw;
        // Too long for one row: spread the value over rows No 0, 1, 2, … reusing the existing rows
        // in their stored order.
        const QStringList pieces = SplitByBytes(value, valueFieldSize(db), ui);
        if (pieces.isEmpty())
            return false;
        try {
            for (int i = 0; i < pieces.size(); ++i) {
                if (i < ids.size()) {
                    rows.update({{QStringLiteral("Value"), pieces.at(i)}, {QStringLiteral("No"), i}},
                                {{QStringLiteral("ID"), ids.at(i)}});
                } else {
                    ids.append(rows.insert({{QStringLiteral("Type"), key},
                                            {QStringLiteral("Value"), pieces.at(i)},
                                            {QStringLiteral("No"), i}})
                                   .toLongLong());
                }
                lastSaved = i;
            }
        } catch (const DbError &again) {
            if (again.number() != DbErr::ValueTooLong)
                throw;
            // Told once the write is undone: a message read while the transaction holds the
            // account set keeps every other workstation waiting.
            trans.rollback();
            ui.message(kTooSmallMessage);
            return false;
        }
    }

    // No older piece of the same key survives.
    for (int i = lastSaved + 1; i < ids.size(); ++i)
        rows.remove({{QStringLiteral("ID"), ids.at(i)}});
    trans.commit();
    return true;
}

bool allowEmptyValues(Database &db, UserService &ui)
{
    try {
        auto field = db.field(kSysTable, QStringLiteral("Value"));
        if (!field)
            return false;
        field->allowZeroLength = true;
        db.alterField(kSysTable, *field);
        return true;
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        return false;
    }
}

int charWidth(QStringView ch)
{
    return gbkByteLength(ch.toString()) >= 2 ? 2 : 1;
}

} // namespace

QString GetSysValue(const QString &key, const QString &def, Database &db, UserService &ui)
{
    QString result;
    bool found = false;
    try {
        QSqlQuery q = sysInfoRows(db).select({QStringLiteral("Value")}, {{QStringLiteral("Type"), key}},
                                             {QStringLiteral("No"), QStringLiteral("ID")});
        while (q.next()) {
            found = true;
            result += q.value(0).toString();
        }
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        QCoreApplication::processEvents();
        return result;
    }
    return found ? result : def;
}

bool SetSysValue(const QString &key, const QString &value, Database &db, UserService &ui,
                 const WorkingSettings *working)
{
    bool emptyAllowed = false;
    for (int attempt = 1;; ++attempt) {
        try {
            const QString stored = key.compare(kCheckDateKey, Qt::CaseInsensitive) == 0
                                       ? checkDateText(value, working)
                                       : value;
            return writeOnce(key, stored, db, ui);
        } catch (const DbError &e) {
            if (e.number() == DbErr::RecordLocked) {
                if (attempt < kLockedAttempts) {
                    QThread::msleep(kLockedPauseMs);
                    continue;
                }
                throw;
            }
            if (e.number() == DbErr::ZeroLengthNotAllowed && !emptyAllowed) {
                // An account set whose Value column refuses empty texts is changed to accept them.
                emptyAllowed = true;
                if (allowEmptyValues(db, ui))
                    continue;
                return false;
            }
            if (e.number() == DbErr::TypeMismatch)
                ui.message(QStringLiteral("对不起!您输入的字符不合法!"), MsgIcon::Information);
            else
                ui.message(e.message(), MsgIcon::Warning);
            return false;
        } catch (const std::exception &e) {
            ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
            return false;
        }
    }
}

QString GetSysValue(const QString &key, const QString &def, const CurrentDB &current, UserService &ui)
{
    if (!current.isOpen()) {
        try {
            current.get();
        } catch (const DbError &e) {
            ui.message(e.message(), MsgIcon::Warning);
        }
        return {};
    }
    return GetSysValue(key, def, current.get(), ui);
}

bool SetSysValue(const QString &key, const QString &value, const CurrentDB &current, UserService &ui,
                 const WorkingSettings *working)
{
    if (!current.isOpen())
        return false;
    return SetSysValue(key, value, current.get(), ui, working);
}

QStringList SplitByBytes(const QString &text, int size, UserService &ui)
{
    if (size <= 0) {
        ui.message(QStringLiteral("Ilegal Size!"), MsgIcon::Warning);
        return {};
    }
    if (text.isEmpty())
        return {QString()};
    QStringList pieces;
    QString piece;
    int count = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane is two UTF-16 units and stays whole.
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView ch = QStringView(text).mid(i, len);
        const int width = charWidth(ch);
        if (count + width > size && !piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
            count = 0;
        }
        piece += ch;
        count += width;
        i += len;
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

} // namespace kv
