#include "posting/clsDumpMode.h"
#include "posting/PostDocument.h"

#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/UserService.h"
#include "posting/PostResult.h"
#include "posting/PostingValues.h"

#include <QSqlQuery>

namespace kv {

namespace {

const QString kType = QStringLiteral("DumpMode");

bool modeInUse(Database &db, long id)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 处理记录表 WHERE DumpMode_ID=?"), {qlonglong(id)})
               .toLongLong() > 0;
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
        QSqlQuery q = bReferID
            ? db.exec(QStringLiteral("SELECT ID, No, Value, Demo FROM 系统信息表 WHERE ID=? AND Type=?"),
                      {qlonglong(DumpID), kType})
            : db.exec(QStringLiteral("SELECT ID, No, Value, Demo FROM 系统信息表 WHERE Type=? AND Value=? "
                                     "ORDER BY ID LIMIT 1"),
                      {kType, textValue(Describe)});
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
    try {
        const QString code = DumpModeCode();
        const QVariant found = blnReferID
            ? db.scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE ID=? AND Type=?"), {qlonglong(DumpID), kType})
            : db.scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type=? AND Value=? ORDER BY ID LIMIT 1"),
                        {kType, textValue(Describe)});
        if (found.isNull()) {
            if (m_state == DumpModeState::Loaded) {
                m_state = DumpModeState::NotFound;
                return;
            }
            db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES (?, ?, ?, ?)"),
                    {kType, qlonglong(m_ralDumpID), textValue(Describe), code});
            DumpID = long(db.scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE rowid=?"),
                                    {db.lastInsertRowId()})
                              .toLongLong());
            m_code = code;
            m_state = DumpModeState::Loaded;
            return;
        }
        if (m_state == DumpModeState::New) {
            m_state = DumpModeState::Duplicate;
            return;
        }
        const long id = long(found.toLongLong());
        db.exec(QStringLiteral("UPDATE 系统信息表 SET No=?, Demo=?, Value=? WHERE ID=?"),
                {qlonglong(m_ralDumpID), code, textValue(Describe), qlonglong(id)});
        DumpID = id;
        m_code = code;
    } catch (...) {
        ui.message(currentExceptionText(), MsgIcon::Warning);
    }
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
    try {
        // The questions come before the transaction, so no workstation waits on an open dialog.
        if (modeInUse(db, DumpID)) {
            ui.message(inUse, MsgIcon::Information);
            return;
        }
        const qint64 relating = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Type=? AND No=?"),
                                          {kType, qlonglong(DumpID)})
                                    .toLongLong();
        if (relating >= 1) {
            const QString ask = QStringLiteral("存在相关处理方式,需将其置为\"无相关\",继续吗?\n(共计")
                                + QString::number(relating) + QStringLiteral("项)");
            if (ui.message(ask, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
                return;
        }

        Transaction trans(db);
        if (!LockSysRecord(db, ui))
            return;   // already told; the transaction rolls back
        // Another workstation may have posted under the mode since the question.
        if (modeInUse(db, DumpID)) {
            trans.rollback();
            ui.message(inUse, MsgIcon::Information);
            return;
        }
        db.exec(QStringLiteral("UPDATE 系统信息表 SET No=0 WHERE Type=? AND No=?"), {kType, qlonglong(DumpID)});
        if (db.execAffected(QStringLiteral("DELETE FROM 系统信息表 WHERE ID=? AND Type=?"),
                            {qlonglong(DumpID), kType}) != 1)
            throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
        trans.commit();
        m_state = DumpModeState::Deleted;
    } catch (...) {
        // The transaction has rolled back: the mode is still there and still loaded.
        ui.message(currentExceptionText(), MsgIcon::Warning);
    }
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
