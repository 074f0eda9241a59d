#pragma once
// One processing mode (a 'DumpMode' row of 系统信息表): its eight-digit attribute code, the rules
// between its attributes, and creating, loading, saving and deleting it. Beside the mode it carries
// the related record chosen for a processing line from entry to the processing poster and the cancel.
#include "platform/Currency.h"

#include <QString>

namespace kv {

class Database;
class UserService;

enum class DumpModeState : int { New = 0, Loaded = 1, NotFound = 8, Duplicate = 16, Deleted = 32 };
enum class GoodsDirection : int { In = 0, Out = 1 };
enum class RelationRole : int { Main = 0, Secondary = 1 };
enum class PriceRule : int {
    Custom = 0, Internal = 1, Zero = 2, Fifo = 3, Average = 4, Related = 5, LastIn = 6, LastOut = 7,
};

class clsDumpMode
{
public:
    // Public variables of the mode and the carrier fields of a processing line.
    long RalRoles = 0;
    QString Describe;
    long DumpID = 0;
    long RalRecID = 0;
    Currency AmountOffSet;
    Currency MoneyOffSet;
    long RalUnitID = 0;
    Currency RalPrice;

    // No related record chosen, and so no related price (RalPrice is the chosen record's 单价).
    void forgetRelatedRecord()
    {
        RalRecID = 0;
        RalPrice = Currency();
    }

    DumpModeState CurrentState() const { return m_state; }

    // A new mode with the default attributes; nothing is written.
    void Create(const QString &name);
    // Reads the mode row by DumpID (bReferID) or by Describe. No row: state NotFound, nothing else
    // changes. Failures (a damaged code included) are shown with the warning icon; the state stays.
    void Load(Database &db, UserService &ui, bool bReferID);
    // Writes the mode (only in state New or Loaded): a new row, a duplicate refusal, or an overwrite.
    // A mode that processing records use keeps its direction and its side of a relation: a change of
    // either is refused with a message and nothing is written (the state stays Loaded).
    void Save(Database &db, UserService &ui, bool blnReferID);
    // Deletes a loaded user mode after the user's confirmation, unlinking the modes that relate to it,
    // in one transaction under the writer lock. State Deleted only when the row is gone.
    void Kill(Database &db, UserService &ui);
    // Whether the row this mode was loaded from is still stored with the goods direction and the
    // side of a relation held here. A line picked under a mode that another workstation has since
    // deleted or turned must not be posted under it: its record would be cancelled by what the mode
    // is then.
    bool StoredAsLoaded(Database &db) const;

    long DeelPrice() const { return m_deelPrice; }
    void setDeelPrice(long v);
    long CheckNeeded() const { return m_checkNeeded; }
    void setCheckNeeded(long v);
    long JoinAverage() const { return m_joinAverage; }
    void setJoinAverage(long v);
    long UnitRalatived() const { return m_unitRalatived; }
    void setUnitRalatived(long v);
    long AmountRalatived() const { return m_amountRalatived; }
    void setAmountRalatived(long v);
    long RalDumpID() const { return m_ralDumpID; }
    void setRalDumpID(long v);
    long OperDirection() const { return m_operDirection; }
    void setOperDirection(long v);
    bool SysRemained() const { return m_sysRemained; }

    // The eight-digit code of the current attributes (position 8 "1" for a built-in mode).
    QString DumpModeCode() const;
    // Parses a stored code into the attributes; an empty code gives the defaults. Positions 1 to 7
    // are set in order; a code shorter than eight characters or with a non-digit raises EngineError
    // (type mismatch) after the positions read so far were set.
    void parseCode(const QString &code);

private:
    void setDefaults();

    long m_amountRalatived = 0;
    long m_unitRalatived = 0;
    long m_operDirection = 0;
    long m_joinAverage = 0;
    long m_checkNeeded = 0;
    long m_deelPrice = 0;
    long m_ralDumpID = 0;
    bool m_sysRemained = false;
    DumpModeState m_state = DumpModeState::New;
    QString m_code;
};

} // namespace kv
