#pragma once
// The two party tables, 客户信息表 (suppliers, receiving and related units) and 雇员信息表 (employees),
// as the parties window sees them: one mode per table with its role flags, the tabs that filter rows
// by role, the column layout of the settings store, and the rules by which adding gives a
// role, deleting takes one away, and a row leaves its table only when no posted record names it.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace kv {

class Database;

struct PartnerMode
{
    bool customers = true;
    QString caption;            // "客户信息管理" / "雇员信息管理"
    QString table;
    QString idField;
    QString nameField;
    QStringList roles;          // role flags in tab order
    QStringList roleCaptions;   // the role tabs' captions; "%1" stands for the out-document word
    QString othersCaption;
    QString allCaption;
    QString colsKey;            // column layout in the settings store
    QString colsDefault;
    int maintainRight = 0;      // index in category 3 (维护权限)
    QStringList referTables;    // record columns that name a party, in the order they are tested
    QStringList referColumns;
    QString addPrompt;
    QString existsMessage;
    QString deleteQuestion;
};

// "Customers" selects the customers mode; any other text the employees mode.
PartnerMode partnerMode(const QString &sCommentSign);

// Tabs are numbered from 1: the role tabs in flag order, then the others tab, then the all tab.
int partnerTabCount(const PartnerMode &mode);
QStringList partnerTabCaptions(const PartnerMode &mode, const QString &operModeWord);
enum class PartnerTab { Role, Others, All };
PartnerTab partnerTabKind(const PartnerMode &mode, int tab);
// 0 gives the last tab, 1..count that tab, anything else tab 1.
int resolvePartnerTab(const PartnerMode &mode, int requested);
// The condition of a tab's rows (SQLite dialect; empty for the all tab). A flag holds only when it is
// True: a Null flag counts as No, so such a row shows on the others tab and never vanishes.
QString partnerTabCondition(const PartnerMode &mode, int tab);
// The statement of a tab's list, with the row key the grid writes through.
QString partnerTabStatement(const PartnerMode &mode, int tab);

// One column of the parties grid, before and after the column layout.
struct PartnerColumn
{
    QString caption;
    QString field;
    int alignment = 0;   // 0 left, 1 right, 2 centre, 3 general
};
// One column per field of the table that is not a role flag (names compared with case), in order.
QList<PartnerColumn> partnerColumns(const PartnerMode &mode, const QStringList &fieldNames);
// Applies "caption[,alignment[,new caption]];..." to the columns: each item adjusts the first column
// whose present caption equals its first field without regard to case; unmatched items are ignored.
void applyColumnLayout(QList<PartnerColumn> &columns, const QString &layout);

// The failures of adding and deleting, with the numbers the window shows.
class PartnerError : public std::runtime_error
{
public:
    static constexpr int StillReferred = 1000;
    static constexpr int RowGone = 1002;
    static constexpr int Declined = 1004;
    PartnerError(int number, const QString &message)
        : std::runtime_error(message.toStdString()), m_number(number), m_message(message) {}
    int number() const { return m_number; }
    const QString &message() const { return m_message; }

private:
    int m_number;
    QString m_message;
};
QString partnerRowGoneText();

// A party row as stored now.
struct PartnerRow
{
    qint64 id = 0;
    QString name;
    QList<bool> flags;   // in role order; Null reads as false
};
std::optional<PartnerRow> findPartnerByName(Database &db, const PartnerMode &mode, const QString &name);
std::optional<PartnerRow> findPartnerById(Database &db, const PartnerMode &mode, qint64 id);
// The ID of another row (not exceptId) whose name equals name as the database compares text; 0 none.
qint64 otherPartnerWithName(Database &db, const PartnerMode &mode, const QString &name, qint64 exceptId);

// Adding a name on a tab: a new row with the tab's flags, or the tab's rule applied to the row that
// has the name. The name is trimmed by the caller and passed as a value.
struct PartnerAddResult
{
    enum class Kind { Created, Changed, Existing } kind = Kind::Created;
    qint64 id = 0;
};
PartnerAddResult addPartner(Database &db, const PartnerMode &mode, int tab, const QString &name);

// Deleting on a tab, after the question: a role tab clears its flag, the others and all tabs delete
// the row once no record names it. fresh is the row as fetched just before the question; the tab's
// test is made on it. Raises PartnerError 1002 (role gone, or a role appeared on the others tab),
// 1000 (still referred to) or the database's DbError. Returns true when the row was deleted.
bool deletePartner(Database &db, const PartnerMode &mode, int tab, const PartnerRow &fresh);

// The first record table whose column holds the party's ID, in the mode's order; empty when none.
// A lookup that cannot run raises its DbError, so a deletion never goes on past an untested table.
QString firstReferringTable(Database &db, const QStringList &tables, const QStringList &columns, qint64 id);
// Returns normally when nothing names the party, else raises PartnerError 1000 naming the table.
void checkPartnerReferences(Database &db, const PartnerMode &mode, qint64 id);

// The parties window's layout, in twips: the outer size enlarged to its minimum of 6270 × 5100; and for
// a client area, the buttons' top (500 above the bottom), the counter's top (centred on the buttons,
// the difference halved with the fraction dropped), the tab strip (kept at 120,120, ending 100 above
// the buttons) and the grid inside it (kept at 120,390 within the strip, 100 above its bottom).
QSize cusEmpMinimumOuter(const QSize &outer);
struct CusEmpLayout
{
    int buttonsTop = 0;
    int labelTop = 0;
    QRect tabs;
    QRect grid;
};
CusEmpLayout cusEmpLayout(int clientWidth, int clientHeight, int buttonHeight, int labelHeight);

} // namespace kv
