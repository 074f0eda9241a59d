#pragma once
// One kind of write on one table refused for the time of a scope, as a full disk or a file locked by
// another program refuses it on a user's machine: a trigger that aborts the statement, so the program
// meets the failure at exactly that step of its work. The trigger lives in the file, so every
// connection the program opens meets it; the scope must end while the set is still open.
#include "platform/Database.h"

#include <QString>

namespace kv::test {

class RefusedWrite
{
public:
    enum class Write { Insert, Update, Delete };

    // when: an optional condition on NEW/OLD that narrows the refusal to some rows.
    RefusedWrite(Database &db, const QString &table, Write write, const QString &when = {},
                 const QString &message = QStringLiteral("disk full"))
        : m_db(db), m_name(QStringLiteral("refused_write_%1").arg(++counter()))
    {
        const QString verb = write == Write::Insert ? QStringLiteral("INSERT")
                             : write == Write::Update ? QStringLiteral("UPDATE")
                                                      : QStringLiteral("DELETE");
        const QString condition = when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when;
        QString quotedMessage = message;
        quotedMessage.replace(QLatin1Char('\''), QStringLiteral("''"));
        m_db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON \"%3\"%4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                      .arg(m_name, verb, table, condition, quotedMessage));
    }
    ~RefusedWrite() { lift(); }
    RefusedWrite(const RefusedWrite &) = delete;
    RefusedWrite &operator=(const RefusedWrite &) = delete;

    // Lets the writes through again before the scope ends (to do the same work once more).
    void lift()
    {
        if (m_lifted)
            return;
        m_lifted = true;
        m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(m_name));
    }

private:
    static int &counter()
    {
        static int n = 0;
        return n;
    }
    Database &m_db;
    QString m_name;
    bool m_lifted = false;
};

} // namespace kv::test
