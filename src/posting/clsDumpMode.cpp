#include "posting/clsDumpMode.h"

#include "posting/PostDocument.h"

#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/HeldNotices.h"
#include "platform/UserService.h"
#include "posting/PostResult.h"
#include "posting/PostingValues.h"
#include "core/SysInfoTable.h"

#include <QSqlQuery>

namespace kv {

namespace {

const QString kType = QStringLiteral("DumpMode");

// Conditions on the mode rows of 系统信息表: one mode by ID, by name, and the modes related to one.
ColumnMatches byId(long id) { return {{QStringLiteral("ID"), qlonglong(id)}, {QStringLiteral("Type"), kType}}; }
ColumnMatches byName(const QString &name)
{
    return {{QStringLiteral("Type"), kType}, {QStringLiteral("Value"), boundText(name)}};
}
ColumnMatches relatedTo(long id) { return {{QStringLiteral("Type"), kType}, {QStringLiteral("No"), qlonglong(id)}}; }

bool modeInUse(Database &db, long id)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 处理记录表 WHERE DumpMode_ID=?"), {qlonglong(id)})
               .toLongLong() > 0;
}

// What the cancel of a processing record reads from its mode rather than from the record: the
// direction its goods moved, and its side of a relation (none, main or secondary), which decides
// whether the offsets it took or keeps are given back or looked for.
struct RecordSide
{
    long direction = 0;
    long relation = -1;   // -1: no related mode; else the RelationRole

    bool operator==(const RecordSide &) const = default;
};

// A digit of a stored code; an empty code holds the defaults (goods in, main side).
long codeDigit(const QString &code, int position)
{
    return position < code.size() && code.at(position).isDigit() ? code.at(position).digitValue() : 0;
}

RecordSide storedSide(const QString &code, long relatedMode)
{
    return {codeDigit(code, 3), relatedMode == 0 ? -1 : codeDigit(code, 2)};
}

// The side a mode as held in memory gives the records posted under it.
RecordSide heldSide(long direction, long relatedMode, long roles)
{
    return {direction, relatedMode == 0 ? -1 : roles};
}

} // namespace

void clsDumpMode::setDefaults()
{
    m_amountRalatived = 1;
    m_unitRalatived = 1;
    RalRoles = 0;
    m_operDirection = 0;
    m_joinAverage = 1;
    m_checkNeeded = 1;
    m_deelPrice = 4;
    m_sysRemained = false;
}

void clsDumpMode::Create(const QString &name)
{
    m_state = DumpModeState::New;
    DumpID = 0;
    Describe = name;
    setDefaults();
    m_ralDumpID = 0;
    m_code.clear();
}

QString clsDumpMode::DumpModeCode() const
{
    QString code;
    for (long v : {m_amountRalatived, m_unitRalatived, RalRoles, m_operDirection, m_joinAverage,
                   m_checkNeeded, m_deelPrice})
        code += QString::number(v);
    code += m_sysRemained ? QLatin1Char('1') : QLatin1Char('0');
    return code;
}

void clsDumpMode::parseCode(const QString &code)
{
    if (code.isEmpty()) {
        setDefaults();
        return;
    }
    long *targets[] = {&m_amountRalatived, &m_unitRalatived, &RalRoles, &m_operDirection,
                       &m_joinAverage, &m_checkNeeded, &m_deelPrice};
    for (int i = 0; i < 7; ++i) {
        if (i >= code.size() || !code.at(i).isDigit() || code.at(i).digitValue() < 0)
            throw EngineError(13, QStringLiteral("clsDumpMode"), QStringLiteral("类型不匹配"));
        *targets[i] = code.at(i).digitValue();
    }
    if (code.size() < 8)
        throw EngineError(13, QStringLiteral("clsDumpMode"), QStringLiteral("类型不匹配"));
    m_sysRemained = code.at(7) == QLatin1Char('1');
}

void clsDumpMode::Load(Database &db, UserService &ui, bool bReferID)
{
    try {
        const QStringList columns{QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("Value"),
                                  QStringLiteral("Demo")};
        QSqlQuery q = bReferID ? sysInfoRows(db).select(columns, byId(DumpID))
                               : sysInfoRows(db).select(columns, byName(Describe), {QStringLiteral("ID")}, 1);
        if (!q.next()) {
            m_state = DumpModeState::NotFound;
            return;
        }
        const long id = long(q.value(0).toLongLong());
        const long related = long(q.value(1).toLongLong());
        const QString name = q.value(2).toString();
        const QString code = q.value(3).toString();
        q.finish();
        DumpID = id;
        Describe = name;
        m_ralDumpID = related;
        m_code = code;
        parseCode(code);
        m_state = DumpModeState::Loaded;
    } catch (...) {
        ui.message(currentExceptionText(), MsgIcon::Warning);
    }
}

void clsDumpMode::Save(Database &db, UserService &ui, bool blnReferID)
{
    if (m_state != DumpModeState::New && m_state != DumpModeState::Loaded)
        return;
    bool refused = false;
    // Why the lock was not obtained waits until the transaction has ended.
    HeldNotices held(ui);
    held.hold();
    try {
        const QString code = DumpModeCode();
        // Looked up, checked and written in one step under the writer lock: a line that another
        // workstation posts under the mode between the check and the write would otherwise be
        // cancelled by a direction it was not posted under.
        Transaction trans(db);
        if (!LockSysRecord(db, held)) {
            trans.rollback();
            return;   // told once the transaction has ended; nothing written
        }
        const QVariant found = blnReferID
            ? sysInfoRows(db).first(QStringLiteral("ID"), byId(DumpID))
            : sysInfoRows(db).first(QStringLiteral("ID"), byName(Describe), {QStringLiteral("ID")});
        if (found.isNull()) {
            if (m_state == DumpModeState::Loaded) {
                m_state = DumpModeState::NotFound;
                return;
            }
            const long id = long(sysInfoRows(db)
                                     .insert({{QStringLiteral("Type"), kType},
                                              {QStringLiteral("No"), qlonglong(m_ralDumpID)},
                                              {QStringLiteral("Value"), boundText(Describe)},
                                              {QStringLiteral("Demo"), code}})
                                     .toLongLong());
            trans.commit();
            DumpID = id;
            m_code = code;
            m_state = DumpModeState::Loaded;
            return;
        }
        if (m_state == DumpModeState::New) {
            m_state = DumpModeState::Duplicate;
            return;
        }
        const long id = long(found.toLongLong());
        // The records of a mode are cancelled by the direction and relation their mode has then: a
        // mode in use keeps them, or its records would be undone the other way round.
        if (const auto stored = sysInfoRows(db).firstRow({QStringLiteral("No"), QStringLiteral("Demo")},
                                                         {{QStringLiteral("ID"), qlonglong(id)}})) {
            const RecordSide before = storedSide(stored->at(1).toString(), long(stored->at(0).toLongLong()));
            const RecordSide after = heldSide(m_operDirection, m_ralDumpID, RalRoles);
            refused = before != after && modeInUse(db, id);
        }
        if (!refused) {
            sysInfoRows(db).update({{QStringLiteral("No"), qlonglong(m_ralDumpID)},
                                    {QStringLiteral("Demo"), code},
                                    {QStringLiteral("Value"), boundText(Describe)}},
                                   {{QStringLiteral("ID"), qlonglong(id)}});
            trans.commit();
            DumpID = id;
            m_code = code;
        }
    } catch (...) {
        ui.message(currentExceptionText(), MsgIcon::Warning);
        return;
    }
    // Told once the lock is given back, so no workstation waits on the message.
    if (refused)
        ui.message(QStringLiteral("对不起!不能改变指定处理方式的货品方向或相关处理,尚有记录采用该种方式."),
                   MsgIcon::Information);
}

void clsDumpMode::Kill(Database &db, UserService &ui)
{
    if (m_state != DumpModeState::Loaded)
        return;
    if (m_sysRemained) {
        ui.message(QStringLiteral("对不起!系统定义的特殊处理禁止删除!"), MsgIcon::Warning);
        return;
    }
    const QString confirm = QStringLiteral("您确实要尝试删除指定处理方式吗?\n处理方式标识—\"") + Describe
                            + QStringLiteral("\".");
    if (ui.message(confirm, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
        return;

    const QString inUse = QStringLiteral("对不起!不能删除指定处理方式,尚有记录采用该种方式.");
    // Why the lock was not obtained waits until the transaction has ended.
    HeldNotices held(ui);
    try {
        // The questions come before the transaction, so no workstation waits on an open dialog.
        if (modeInUse(db, DumpID)) {
            ui.message(inUse, MsgIcon::Information);
            return;
        }
        const qint64 relating = sysInfoRows(db).count(relatedTo(DumpID));
        if (relating >= 1) {
            const QString ask = QStringLiteral("存在相关处理方式,需将其置为\"无相关\",继续吗?\n(共计")
                                + QString::number(relating) + QStringLiteral("项)");
            if (ui.message(ask, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
                return;
        }

        held.hold();
        Transaction trans(db);
        if (!LockSysRecord(db, held)) {
            trans.rollback();
            return;   // told once the transaction has ended
        }
        // Another workstation may have posted under the mode since the question.
        if (modeInUse(db, DumpID)) {
            trans.rollback();
            ui.message(inUse, MsgIcon::Information);
            return;
        }
        sysInfoRows(db).update({{QStringLiteral("No"), 0}}, relatedTo(DumpID));
        if (sysInfoRows(db).remove(byId(DumpID)) != 1)
            throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
        trans.commit();
        m_state = DumpModeState::Deleted;
    } catch (...) {
        // The transaction has rolled back: the mode is still there and still loaded.
        ui.message(currentExceptionText(), MsgIcon::Warning);
    }
}

bool clsDumpMode::StoredAsLoaded(Database &db) const
{
    const auto stored = sysInfoRows(db).firstRow({QStringLiteral("No"), QStringLiteral("Demo")}, byId(DumpID));
    if (!stored)
        return false;
    return storedSide(stored->at(1).toString(), long(stored->at(0).toLongLong()))
           == heldSide(m_operDirection, m_ralDumpID, RalRoles);
}

void clsDumpMode::setDeelPrice(long v)
{
    if (v == 2) {
        m_joinAverage = 1;
        m_checkNeeded = 1;
        m_deelPrice = 2;
    } else if (m_operDirection == 1) {
        m_joinAverage = 1;
        m_deelPrice = v;
    } else if (v != 3) {
        m_deelPrice = v;
    }
}

void clsDumpMode::setCheckNeeded(long v)
{
    if (m_deelPrice != 2)
        m_checkNeeded = v;
}

void clsDumpMode::setJoinAverage(long v)
{
    m_joinAverage = (m_deelPrice == 2 || m_operDirection != 0) ? 1 : v;
}

void clsDumpMode::setUnitRalatived(long v)
{
    m_unitRalatived = m_ralDumpID != 0 ? v : 1;
}

void clsDumpMode::setAmountRalatived(long v)
{
    m_amountRalatived = m_ralDumpID != 0 ? v : 1;
}

void clsDumpMode::setRalDumpID(long v)
{
    m_ralDumpID = v;
    if (v == 0) {
        RalRoles = 0;
        m_amountRalatived = 1;
        m_unitRalatived = 1;
    }
}

void clsDumpMode::setOperDirection(long v)
{
    m_operDirection = v;
    if (v == 1 || m_deelPrice == 2)
        m_joinAverage = 1;
}

} // namespace kv
