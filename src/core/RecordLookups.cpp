#include "core/RecordLookups.h"

#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/DecimalText.h"
#include "platform/LegacySupport.h"
#include "platform/Recordset.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"
#include "platform/Values.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace kv {

namespace {

// A name taken as a name only: with double quotes refused as texts by the connection, a name that
// is no column of the table fails instead of matching something else.
QString quotedName(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    name.replace(u'"', QStringLiteral("\"\""));
    return u'"' + name + u'"';
}

// A value as the user reads it: an amount held as a double in plain digits, not "1e+05".
QString valueText(const QVariant &value)
{
    return plainValueText(value);
}

struct InfoTable
{
    QString table;
    QString idColumn;
    QString nameColumn;
};

InfoTable infoTable(int infoStyle)
{
    switch (infoStyle) {
    case 0: return {QStringLiteral("货品信息表"), QStringLiteral("ID"), QStringLiteral("货品编码")};
    case 1: return {QStringLiteral("客户信息表"), QStringLiteral("Cus_ID"), QStringLiteral("客户名称")};
    case 2: return {QStringLiteral("雇员信息表"), QStringLiteral("Emp_ID"), QStringLiteral("姓名")};
    default: throw DbError(1000, QStringLiteral("Unknown Infomation Style!"));
    }
}

// An ID key in its own type; a text that is no number cannot be compared with the ID column. A
// missing key (an empty grid cell) matches no row.
QVariant idKey(const QVariant &key)
{
    if (key.isNull())
        return QVariant();
    bool ok = false;
    const qint64 id = key.toLongLong(&ok);
    if (!ok)
        throw DbError(DbErr::TypeMismatch, QStringLiteral("标准表达式中数据类型不匹配。"));
    return id;
}

// The number a numeric search is for, or none when the text is no number. A number written as the
// grids show it, with thousands separators, decimals or the currency sign ("1,200.00", "0.00",
// "￥35"), is that number, as it is wherever an amount is typed: read by its leading number alone,
// "1,200.00" sought 1 and found the row holding 1, and "0.00" was refused as no number. Any other
// text counts by its leading number, as the old run time read it, and is no number when that is 0.
std::optional<double> searchNumber(const QString &text)
{
    if (const auto written = readDecimalText(text, {.separators = true, .currencySign = true})) {
        if (written->digits.empty())
            return 0.0;
        // The value is 0.<digits> × 10^point.
        const QString scientific = (written->negative ? QStringLiteral("-0.") : QStringLiteral("0."))
                                   + QString::fromStdString(written->digits) + u'e'
                                   + QString::number(written->point);
        bool ok = false;
        const double value = scientific.toDouble(&ok);
        if (ok)
            return value;
    }
    const double value = leadingNumber(text);
    if (value == 0 && text != QLatin1String("0"))
        return std::nullopt;
    return value;
}

QString quoteText(const QString &text)
{
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

} // namespace

// --- GetInfo ---

QVariant GetInfo(GetInfoRequest &request, Database &db, UserService &ui)
{
    try {
        const InfoTable t = infoTable(request.InfoStyle);
        const bool byId = request.ActStyle == 0 || request.ActStyle == 1;
        const bool columns = request.ActStyle == 1 || request.ActStyle == 3;
        if (request.ActStyle < 0 || request.ActStyle > 3)
            throw DbError(1003, QStringLiteral("Unknown ActStyle!"));

        QString select;
        if (columns) {
            if (request.FieldList.isEmpty())
                throw DbError(1002, QStringLiteral("Ilegal Field Names to GetInfo!"));
            request.FieldList.replace(u';', u',');
            QStringList names;
            for (const QString &f : request.FieldList.split(u','))
                names << quotedName(f);
            select = names.join(u',');
        } else {
            select = quotedName(byId ? t.nameColumn : t.idColumn);
        }
        const QString where = quotedName(byId ? t.idColumn : t.nameColumn);
        const QVariant key = byId                  ? idKey(request.Key)
                             : request.Key.isNull() ? QVariant()
                                                    : QVariant(request.Key.toString());
        QSqlQuery row = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3=? LIMIT 1")
                                    .arg(select, quotedName(t.table), where),
                                {key});
        if (!row.next())
            throw DbError(1004, QStringLiteral("None Record!"));
        if (!columns)
            return row.value(0);
        QString values;
        const int count = int(request.FieldList.split(u',').size());
        for (int i = 0; i < count; ++i)
            values += u';' + valueText(row.value(i));
        return values.mid(1);
    } catch (const DbError &e) {
        if (!request.Silent)
            ui.message(e.message(), MsgIcon::Warning);
        QCoreApplication::processEvents();
        return QString();
    }
}

// --- IsKeyDown ---

bool IsKeyDown(int virtualKey, const KeyboardState &keyboard)
{
    if (virtualKey < 0 || virtualKey > 255)
        return false;
    const auto state = keyboard.read();
    return state && ((*state)[std::size_t(virtualKey)] & 0x80) != 0;
}

// --- FindRecord ---

LastSearch &ProgramLastSearch()
{
    static LastSearch lastSearch;
    return lastSearch;
}

void FindRecord(const QString &titlePrefix, FindRecordTarget &records, const QString &dataField,
                const QString &caption, bool findAgain, bool &backward, LastSearch &lastSearch,
                UserService &ui, const KeyboardState &keyboard)
{
    const QString searchColumn = u'[' + dataField + u']';
    const QString shownColumn = caption.isEmpty() ? searchColumn : u'[' + caption + u']';
    if (records.isEmpty()) {
        ui.message(QStringLiteral("对不起!数据表为空,无可供查找的记录."), MsgIcon::Information);
        return;
    }
    if (lastSearch.text.isEmpty() || lastSearch.column.compare(searchColumn, Qt::CaseInsensitive) != 0) {
        lastSearch.column = searchColumn;
        lastSearch.text.clear();
        findAgain = false;
    }
    try {
        // A bracket inside the name would end the column reference early.
        if (dataField.contains(u']') || dataField.contains(u'['))
            throw DbError(DbErr::ItemNotFound, QStringLiteral("在此集合中找不到项目 '%1'。").arg(dataField));
        QString text;
        if (findAgain) {
            text = lastSearch.text;
        } else {
            if (lastSearch.text.isEmpty())
                lastSearch.text = valueText(records.value(dataField));
            const QString title = (titlePrefix.isEmpty() ? QString() : titlePrefix + u'-')
                                  + QStringLiteral("搜索") + shownColumn;
            const auto answer = ui.inputBox(QStringLiteral("您可以通过单击某列改变您要搜索的列\n\n"
                                                           "现在请输入搜索内容(可以使用通配符):"),
                                            title, lastSearch.text);
            text = answer ? answer->trimmed() : QString();
            if (text.isEmpty())
                return;
        }

        while (true) {
            const bool back = backward || IsKeyDown(kVkControl, keyboard);
            const bool repeated = text.compare(lastSearch.text, Qt::CaseInsensitive) == 0
                                  && searchColumn.compare(lastSearch.column, Qt::CaseInsensitive) == 0;
            QString criterion;
            // A memo (备注 of the stock-out and processing records) holds text like a text column;
            // taken as a number, every note typed in was refused. A time is matched by its written
            // form (2024-03-01*): its leading number, the year, never matched any time.
            const FieldType type = records.fieldType(dataField);
            if (type == FieldType::Text || type == FieldType::Memo || type == FieldType::Date) {
                criterion = searchColumn + QStringLiteral(" LIKE ") + quoteText(text);
            } else {
                const std::optional<double> number = searchNumber(text);
                if (!number) {
                    ui.message(QStringLiteral("对不起!您输入的搜索关键字(数字)不合法!"), MsgIcon::Information);
                    return;
                }
                criterion = searchColumn + QStringLiteral(" LIKE ") + legacy::numberText(*number);
            }
            using Find = FindRecordTarget::Find;
            const Find which = repeated ? (back ? Find::Previous : Find::Next) : (back ? Find::Last : Find::First);
            if (records.find(which, criterion))
                break;
            // A search from the first (or, backward, the last) row that finds nothing has nothing to
            // start again from: asking would only run the same search again, as often as the user
            // agreed. A failed find leaves the current row where it was, whichever row that is.
            if (!repeated || records.absolutePosition() < 1) {
                ui.message(QStringLiteral("对不起!找不到匹配的记录!\n[") + text + u']', MsgIcon::Information);
                break;
            }
            if (ui.message(QStringLiteral("对不起!找不到匹配的记录!从开始处重新查找吗?"), MsgIcon::Question,
                           MsgButtons::YesNo, MsgAnswer::Yes)
                != MsgAnswer::Yes)
                break;
            lastSearch.text.clear();
        }
        lastSearch.column = searchColumn;
        lastSearch.text = text;
        QCoreApplication::processEvents();
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        QCoreApplication::processEvents();
    }
}

std::optional<FieldType> ResultFieldType(Database &db, const QString &selectSql, const QVariantList &params,
                                         const QString &field)
{
    detail::Statement statement(db.handle(), selectSql, params);
    for (int i = 0; i < statement.columnCount(); ++i) {
        if (statement.columnName(i).compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const QString table = statement.originTable(i);
        if (table.isEmpty())
            return std::nullopt;
        if (const auto def = db.field(table, statement.originColumn(i)))
            return def->type;
        return std::nullopt;
    }
    return std::nullopt;
}

RecordsetFindTarget::RecordsetFindTarget(Database &db, Recordset &records, QString selectSql, QVariantList params)
    : m_db(db), m_records(records), m_sql(std::move(selectSql)), m_params(std::move(params))
{
}

bool RecordsetFindTarget::isEmpty() const
{
    return m_records.bof() && m_records.eof();
}

int RecordsetFindTarget::absolutePosition() const
{
    return m_records.bof() || m_records.eof() ? -1 : m_records.position();
}

QVariant RecordsetFindTarget::value(const QString &field) const
{
    return m_records.bof() || m_records.eof() ? QVariant() : m_records.value(field);
}

FieldType RecordsetFindTarget::fieldType(const QString &field) const
{
    if (const auto type = ResultFieldType(m_db, m_sql, m_params, field))
        return *type;
    // A computed column: a text value searches as text.
    return value(field).typeId() == QMetaType::QString ? FieldType::Text : FieldType::Double;
}

bool RecordsetFindTarget::find(Find which, const QString &criterion)
{
    switch (which) {
    case Find::First: return m_records.findFirst(criterion);
    case Find::Next: return m_records.findNext(criterion);
    case Find::Previous: return m_records.findPrevious(criterion);
    case Find::Last: return m_records.findLast(criterion);
    }
    return false;
}

// --- RecordExists ---

int RecordExists(Database &db, UserService &ui, const QString &table, const QString &column, qint64 value)
{
    try {
        const QString c = quotedName(column);
        QSqlQuery row = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %1=? LIMIT 1").arg(c, quotedName(table)),
                                {value});
        return row.next() ? 1 : 0;
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        QCoreApplication::processEvents();
        return 0;
    }
}

} // namespace kv
