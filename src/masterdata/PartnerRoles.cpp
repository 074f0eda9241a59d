/*
 * Serves one table of parties, customers or employees, through a PartnerMode that names the table,
 * its role columns and its texts, so the functions below build their SQL from it. Tabs count from
 * 1: one for each role, then the rows without a role, then all rows. partnerTabKind turns a tab
 * number into one of these kinds, and listing, adding and deleting branch on it. On a role tab,
 * adding a known name or deleting changes a flag and keeps the row. deletePartner judges by the
 * flags in the row it is handed, so that row should be read just before the call.
 */
#include "masterdata/PartnerRoles.h"

#include "core/SchemaHelpers.h"
#include "masterdata/GoodsRules.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"

#include <QSqlQuery>
#include <cmath>

namespace kv {

namespace {

// Table and column names cannot be bound as parameters, so they enter the SQL as quoted
// identifiers. An inner quote is doubled: a"b becomes "a""b".
QString q(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// A flag column read as the program reads Yes/No values: only True counts, Null and the word False
// are No.
QString flagIsSet(const QString &flag)
{
    return YesSql(q(flag));
}

// NOT goes straight in front, so the YesSql text must hold together as one operand and must give
// false, not Null, for a Null flag: NOT Null is Null, and WHERE drops such a row.
QString flagIsClear(const QString &flag)
{
    return QStringLiteral("NOT ") + YesSql(q(flag));
}

// The column order is a contract with readRow, which reads by position: ID, name, then the flags
// in the order of mode.roles. Where several rows match, the one with the lowest ID is taken.
QString selectRowSql(const PartnerMode &mode, const QString &where)
{
    QStringList columns{q(mode.idField), q(mode.nameField)};
    for (const QString &r : mode.roles)
        columns << q(r);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
        .arg(columns.join(QLatin1Char(',')), q(mode.table), where, q(mode.idField));
}

std::optional<PartnerRow> readRow(Database &db, const PartnerMode &mode, const QString &where,
                                  const QVariant &value)
{
    QSqlQuery row = db.exec(selectRowSql(mode, where), {value});
    if (!row.next())
        return std::nullopt;
    PartnerRow r;
    r.id = row.value(0).toLongLong();
    r.name = row.value(1).toString();
    // Keeps flags parallel to mode.roles, so flags.at(tab - 1) belongs to roles.at(tab - 1). For
    // customers, Customer is role 1 and is read from result column 3.
    for (int i = 0; i < mode.roles.size(); ++i)
        r.flags << toBool(row.value(2 + i));
    return r;
}

// Gives all the listed flags the same value in one UPDATE and leaves the other columns alone. The
// list must not be empty, or SET would have nothing after it and the statement would not parse.
void setFlags(Database &db, const PartnerMode &mode, qint64 id, const QStringList &flags, bool value)
{
    QStringList sets;
    for (const QString &f : flags)
        sets << QStringLiteral("%1=%2").arg(q(f)).arg(value ? 1 : 0);
    db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(q(mode.table), sets.join(QLatin1Char(',')), q(mode.idField)),
            {id});
}

} // namespace

// Only the exact text "Customers" selects the customer table; anything else, including an empty
// text or another letter case, selects the employees. roles pairs with roleCaptions by index, and
// referTables with referColumns.
PartnerMode partnerMode(const QString &sCommentSign)
{
    PartnerMode m;
    if (sCommentSign == QLatin1String("Customers")) {
        m.customers = true;
        m.caption = QStringLiteral("客户信息管理");
        m.table = QStringLiteral("客户信息表");
        m.idField = QStringLiteral("Cus_ID");
        m.nameField = QStringLiteral("客户名称");
        m.roles = {QStringLiteral("Supplier"), QStringLiteral("Customer"), QStringLiteral("Relative")};
        // The %1 stays in the caption until partnerTabCaptions puts the caller's word in its
        // place.
        m.roleCaptions = {QStringLiteral("供货单位"), QStringLiteral("%1单位"), QStringLiteral("相关单位")};
        m.othersCaption = QStringLiteral("其他单位");
        m.allCaption = QStringLiteral("所有单位");
        m.colsKey = QStringLiteral("CusCols");
        // In the form applyColumnLayout parses: items separated by ";", each a caption, an
        // alignment and a new caption. Here Cus_ID gets alignment 1 and the heading ID, while 客户名称
        // is left as it is.
        m.colsDefault = QStringLiteral("Cus_ID,1,ID;客户名称");
        m.maintainRight = 11;
        m.referTables = {QStringLiteral("入库记录表"), QStringLiteral("出库记录表"), QStringLiteral("处理记录表")};
        m.referColumns = {QStringLiteral("Sup_ID"), QStringLiteral("Cus_ID"), QStringLiteral("RalUnit_ID")};
        m.addPrompt = QStringLiteral("请输入新的客户名称:");
        m.existsMessage = QStringLiteral("对不起!您指定的客户已经存在!");
        m.deleteQuestion = QStringLiteral("您确实要删除指定的客户信息吗?");
    } else {
        m.customers = false;
        m.caption = QStringLiteral("雇员信息管理");
        m.table = QStringLiteral("雇员信息表");
        m.idField = QStringLiteral("Emp_ID");
        m.nameField = QStringLiteral("姓名");
        m.roles = {QStringLiteral("ITrans"), QStringLiteral("OTrans"), QStringLiteral("MTrans"), QStringLiteral("DTrans")};
        m.roleCaptions = {QStringLiteral("供货经办"), QStringLiteral("%1经办"), QStringLiteral("调拨经办"),
                          QStringLiteral("处理经办")};
        m.othersCaption = QStringLiteral("其他雇员");
        m.allCaption = QStringLiteral("所有雇员");
        m.colsKey = QStringLiteral("EmpCols");
        m.colsDefault = QStringLiteral("Emp_ID,1,ID;家庭地址");
        m.maintainRight = 12;
        m.referTables = {QStringLiteral("入库记录表"), QStringLiteral("出库记录表"), QStringLiteral("调拨记录表"),
                         QStringLiteral("处理记录表")};
        // The same column in all four tables, repeated because firstReferringTable takes one
        // column for each table.
        m.referColumns = QStringList(4, QStringLiteral("经办人ID"));
        m.addPrompt = QStringLiteral("请输入新的雇员名称:");
        m.existsMessage = QStringLiteral("对不起!您指定的雇员已经存在!");
        m.deleteQuestion = QStringLiteral("您确实要删除指定的雇员信息吗?");
    }
    return m;
}

// The roles plus the Others and All tabs: 5 for customers, 6 for employees.
int partnerTabCount(const PartnerMode &mode)
{
    return int(mode.roles.size()) + 2;
}

QStringList partnerTabCaptions(const PartnerMode &mode, const QString &operModeWord)
{
    QStringList captions;
    // Only captions with a placeholder go through arg, since Qt prints a warning when there is
    // none to replace.
    for (const QString &c : mode.roleCaptions)
        captions << (c.contains(QLatin1String("%1")) ? c.arg(operModeWord) : c);
    captions << mode.othersCaption << mode.allCaption;
    return captions;
}

// Any number outside the role and Others tabs counts as All. For customers 1 to 3 are roles, 4 is
// Others, and 5, but also 0 or 9, is All.
PartnerTab partnerTabKind(const PartnerMode &mode, int tab)
{
    if (tab >= 1 && tab <= mode.roles.size())
        return PartnerTab::Role;
    return tab == mode.roles.size() + 1 ? PartnerTab::Others : PartnerTab::All;
}

// 0 asks for the last tab, All; any other number out of range falls back to the first role tab.
// For customers 0 gives 5, while 7 and -1 give 1.
int resolvePartnerTab(const PartnerMode &mode, int requested)
{
    const int count = partnerTabCount(mode);
    if (requested == 0)
        return count;
    return requested >= 1 && requested <= count ? requested : 1;
}

// Gives the bare condition without WHERE, empty for All. A row is on the Others tab only when
// every role flag is clear, hence the AND.
QString partnerTabCondition(const PartnerMode &mode, int tab)
{
    switch (partnerTabKind(mode, tab)) {
    case PartnerTab::Role:
        return flagIsSet(mode.roles.at(tab - 1));
    case PartnerTab::Others: {
        QStringList parts;
        for (const QString &r : mode.roles)
            parts << flagIsClear(r);
        return parts.join(QStringLiteral(" AND "));
    }
    case PartnerTab::All:
        break;
    }
    return {};
}

QString partnerTabStatement(const PartnerMode &mode, int tab)
{
    QString sql = QStringLiteral("SELECT rowid AS \"_RowKey\", * FROM ") + q(mode.table);
    const QString condition = partnerTabCondition(mode, tab);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    // Table order, spelt out: without it SQLite may read a narrower query over the same rows (the
    // finds of the grid) through the name index, in another order than the grid shows.
    return sql + QStringLiteral(" ORDER BY ") + q(mode.idField);
}

// Leaves out the role fields, compared with exact case. The caption starts as the field name,
// which is what a layout text is matched against.
QList<PartnerColumn> partnerColumns(const PartnerMode &mode, const QStringList &fieldNames)
{
    QList<PartnerColumn> columns;
    for (const QString &f : fieldNames)
        if (!mode.roles.contains(f, Qt::CaseSensitive))
            columns.append({f, f, 0});
    return columns;
}

// Items are applied in turn and matched against the current caption, so after "Cus_ID,1,ID" a
// later item must say ID to reach that column. Missing or empty parts change nothing, an item that
// matches no column is skipped, and only the first matching column is changed.
void applyColumnLayout(QList<PartnerColumn> &columns, const QString &layout)
{
    for (const QString &item : layout.split(QLatin1Char(';'))) {
        const QStringList parts = item.split(QLatin1Char(','));
        const QString caption = parts.value(0);
        const QString alignment = parts.value(1);
        const QString newCaption = parts.value(2);
        for (PartnerColumn &c : columns) {
            if (c.caption.compare(caption, Qt::CaseInsensitive) != 0)
                continue;
            // Read as the number it is: another version may have stored "1.0" or "2e0" for 1 and
            // 2. A text of no number gives 0.
            if (!alignment.isEmpty()) {
                const double a = std::nearbyint(leadingNumber(alignment));
                // The range is tested before the cast because converting a double that int cannot
                // hold is undefined. NaN fails the comparison too and gives 0.
                c.alignment = std::fabs(a) <= 1e9 ? int(a) : 0;
            }
            if (!newCaption.isEmpty())
                c.caption = newCaption;
            break;
        }
    }
}

QString partnerRowGoneText()
{
    return QStringLiteral("指定记录不存在!可能已经被其他用户删除!");
}

std::optional<PartnerRow> findPartnerByName(Database &db, const PartnerMode &mode, const QString &name)
{
    return readRow(db, mode, q(mode.nameField) + QStringLiteral("=?"), name);
}

std::optional<PartnerRow> findPartnerById(Database &db, const PartnerMode &mode, qint64 id)
{
    return readRow(db, mode, q(mode.idField) + QStringLiteral("=?"), id);
}

// Leaves out the row exceptId, so a party does not clash with its own name. %1 stands twice in the
// text and both places receive the ID column.
qint64 otherPartnerWithName(Database &db, const PartnerMode &mode, const QString &name, qint64 exceptId)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %1<>? LIMIT 1")
                         .arg(q(mode.idField), q(mode.table), q(mode.nameField)),
                     {name, exceptId})
        .toLongLong();
}

// The name decides between a new row and a changed one. A new row gets the flags that put it on
// the current tab; a known one has its flags adjusted to belong there, or is reported as Existing
// when it already does.
PartnerAddResult addPartner(Database &db, const PartnerMode &mode, int tab, const QString &name)
{
    const PartnerTab kind = partnerTabKind(mode, tab);
    const std::optional<PartnerRow> found = findPartnerByName(db, mode, name);
    if (!found) {
        QStringList columns{q(mode.nameField)};
        QStringList values{QStringLiteral("?")};
        // Only this role's flag is written; the other role columns take their table defaults.
        if (kind == PartnerTab::Role) {
            columns << q(mode.roles.at(tab - 1));
            values << QStringLiteral("1");
        } else {
            for (const QString &r : mode.roles) {
                columns << q(r);
                values << (kind == PartnerTab::All ? QStringLiteral("1") : QStringLiteral("0"));
            }
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(q(mode.table), columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
                {name});
        // The ID is read back through the rowid of the insert, so this also holds where the ID
        // column is not an alias of rowid. It must follow the INSERT directly, before another
        // insert moves the last rowid.
        const qint64 id = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(q(mode.idField), q(mode.table)),
                                    {db.lastInsertRowId()})
                              .toLongLong();
        return {PartnerAddResult::Kind::Created, id};
    }

    PartnerAddResult result{PartnerAddResult::Kind::Changed, found->id};
    switch (kind) {
    case PartnerTab::Role:
        if (found->flags.at(tab - 1))
            result.kind = PartnerAddResult::Kind::Existing;
        else
            setFlags(db, mode, found->id, {mode.roles.at(tab - 1)}, true);
        break;
    // Adding a known name here takes it out of all its roles: an employee with ITrans and OTrans
    // set ends with every flag 0.
    case PartnerTab::Others:
        if (!found->flags.contains(true))
            result.kind = PartnerAddResult::Kind::Existing;
        else
            setFlags(db, mode, found->id, mode.roles, false);
        break;
    case PartnerTab::All:
        if (!found->flags.contains(false))
            result.kind = PartnerAddResult::Kind::Existing;
        else
            setFlags(db, mode, found->id, mode.roles, true);
        break;
    }
    return result;
}

// The tables are asked in list order and the search stops at the first hit, so the result names
// one table even if several refer to the ID. columns must be at least as long as tables.
QString firstReferringTable(Database &db, const QStringList &tables, const QStringList &columns, qint64 id)
{
    for (int i = 0; i < tables.size(); ++i) {
        QSqlQuery row = db.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2=? LIMIT 1").arg(q(tables.at(i)), q(columns.at(i))),
                                {id});
        if (row.next())
            return tables.at(i);
    }
    return {};
}

void checkPartnerReferences(Database &db, const PartnerMode &mode, qint64 id)
{
    const QString table = firstReferringTable(db, mode.referTables, mode.referColumns, id);
    if (!table.isEmpty())
        throw PartnerError(PartnerError::StillReferred,
                           QStringLiteral("禁止删除.指定信息尚与与下列数据表关联:") + QStringLiteral("\r\n[") + table
                               + QLatin1Char(']'));
}

// Returns true when the row itself was deleted and false when only the tab's role was taken away.
// A row whose flags no longer fit the tab is reported as gone, since it has left the list the user
// was looking at.
bool deletePartner(Database &db, const PartnerMode &mode, int tab, const PartnerRow &fresh)
{
    switch (partnerTabKind(mode, tab)) {
    case PartnerTab::Role:
        if (!fresh.flags.at(tab - 1))
            throw PartnerError(PartnerError::RowGone, partnerRowGoneText());
        setFlags(db, mode, fresh.id, {mode.roles.at(tab - 1)}, false);
        return false;
    case PartnerTab::Others:
        if (fresh.flags.contains(true))
            throw PartnerError(PartnerError::RowGone, partnerRowGoneText());
        break;
    case PartnerTab::All:
        break;
    }
    // Reached from the Others and All tabs only. It throws when a record still names the party, so
    // the DELETE below is not run.
    checkPartnerReferences(db, mode, fresh.id);
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(q(mode.table), q(mode.idField)), {fresh.id});
    return true;
}

QSize cusEmpMinimumOuter(const QSize &outer)
{
    return QSize(qMax(outer.width(), 6270), qMax(outer.height(), 5100));
}

// Worked out from the bottom edge up: buttons, then tabs, then grid, whose position is in client
// coordinates and not relative to the tabs. A client area of 6000 by 5000 puts the buttons at
// 4500, makes the tabs 5760 by 4280 at (120, 120) and the grid 5520 by 3790 at (240, 510). Nothing
// is clamped here, so a small client area gives negative sizes.
CusEmpLayout cusEmpLayout(int clientWidth, int clientHeight, int buttonHeight, int labelHeight)
{
    constexpr int tabLeft = 120, tabTop = 120, gridLeft = 120, gridTop = 390;
    CusEmpLayout l;
    l.buttonsTop = clientHeight - 500;
    l.labelTop = l.buttonsTop + (buttonHeight - labelHeight) / 2;
    l.tabs = QRect(tabLeft, tabTop, clientWidth - 2 * tabLeft, l.buttonsTop - 100 - tabTop);
    l.grid = QRect(tabLeft + gridLeft, tabTop + gridTop, l.tabs.width() - 2 * gridLeft, l.tabs.height() - gridTop - 100);
    return l;
}

} // namespace kv
