#include "options/BillNoStyle.h"

#include "core/SchemaHelpers.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "options/Options.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "platform/Values.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSet>

#include <limits>

namespace kv {

namespace {

const QString kTemp = QStringLiteral("tmp_Field");
const char *const kKinds[] = {"入库", "出库", "调拨", "处理"};

QString quoted(const QString &name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"'); }

struct KeptView
{
    QString name, sql, base;
};

// A failure that has been shown already, or whose text is to be shown once the transaction is over.
struct Refused
{
    QString text;
};

// Checks that every number of the table converts to a distinct whole number; adds the numbers that
// do not to refused, as "table: text". Texts that differ only in the case of their letters are one
// document already (every reader compares them so), and become one number without loss.
void checkNumbers(Database &db, const QString &table, const QString &field, QStringList &refused)
{
    QMap<qint64, QMap<QString, QString>> byNumber;   // number: case-folded text, a text as stored
    QSet<QString> listed;
    QSqlQuery rows = db.exec(QStringLiteral("SELECT %1 FROM %2").arg(quoted(field), quoted(table)));
    while (rows.next()) {
        const QVariant v = rows.value(0);
        const QString text = v.isNull() ? QString() : v.toString();
        const auto n = DigitsOfNumber(text);
        if (text.trimmed().isEmpty() || !n) {
            const QString entry = table + QStringLiteral(": ") + (v.isNull() ? QStringLiteral("(空)") : text);
            if (!listed.contains(entry)) {
                listed.insert(entry);
                refused << entry;
            }
            continue;
        }
        // One document whatever the letter case or width its number was typed in, as the account
        // set compares texts.
        byNumber[*n].insert(halfWidthForms(text).toCaseFolded(), text);
    }
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
        if (it->size() < 2)
            continue;
        QStringList texts = it->values();
        texts.sort();
        refused << table + QStringLiteral(": ") + texts.join(QStringLiteral(", ")) + QStringLiteral(" → ")
                       + QString::number(it.key());
    }
}

// Gives field of table the type target, keeping its name, position, values (converted by convert
// over the rows), indexes and the saved queries over the table.
template <typename Convert>
void retype(Database &db, const QString &table, const QString &field, const FieldDef &target, Convert convert)
{
    const QList<FieldDef> fields = db.fields(table);
    int ordinal = -1;
    for (const FieldDef &f : fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            ordinal = f.ordinal;
    if (ordinal < 0)
        throw DbError(DbErr::General, QStringLiteral("Item not found in this collection: ") + field);

    // The saved queries and indexes over the table, made again once the field has its new type.
    QList<KeptView> views;
    for (const QString &view : db.views()) {
        const QString sql = db.viewSql(view);
        if (sql.contains(table, Qt::CaseInsensitive) || db.viewBaseTable(view).compare(table, Qt::CaseInsensitive) == 0)
            views.append({view, sql, db.viewBaseTable(view)});
    }
    for (const KeptView &v : views)
        db.dropView(v.name);
    QList<QPair<QString, QString>> indexes;   // name, statement
    {
        QSqlQuery rows = db.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND "
                                                "tbl_name=? COLLATE NOCASE AND sql IS NOT NULL"), {table});
        while (rows.next())
            indexes.append({rows.value(0).toString(), rows.value(1).toString()});
    }

    FieldDef temp = target;
    temp.name = kTemp;
    temp.ordinal = ordinal;
    db.addField(table, temp);
    convert(kTemp, field);
    db.dropField(table, field);
    FieldDef renamed = target;
    renamed.name = field;
    renamed.ordinal = ordinal;
    db.addField(table, renamed);
    db.exec(QStringLiteral("UPDATE %1 SET %2=%3").arg(quoted(table), quoted(field), quoted(kTemp)));
    db.dropField(table, kTemp);

    // The index over the field went with the old column. It is made from its one statement: what
    // another tool stored after it is never run.
    for (const auto &[name, sql] : indexes) {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?"), {name}).toInt() == 0)
            db.remakeFromDefinition(sql);
    }
    for (const KeptView &v : views)
        db.createView(v.name, v.sql, v.base);
}

// The kind's last document number in the new form, as its records were converted: the next number
// the entry window proposes then follows them. Left as it is when there is none or it has no such form.
QString convertedLastCode(const QString &last, bool toText)
{
    if (last.trimmed().isEmpty())
        return last;
    if (!toText) {
        const auto n = DigitsOfNumber(last);
        return n ? QString::number(*n) : last;
    }
    bool ok = false;
    const qint64 n = last.trimmed().toLongLong(&ok);
    if (!ok)
        return last;
    const QString digits = QStringLiteral("%1").arg(n < 0 ? -n : n, 7, 10, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

// Whether the number field of the kind's table is stored in the form wanted (text or whole numbers).
bool inForm(Database &db, const QString &kind, bool text)
{
    const std::optional<FieldDef> f = db.field(kind + QStringLiteral("记录表"), kind + QStringLiteral("单号"));
    return f && (f->type == FieldType::Text) == text;
}

bool allInForm(Database &db, bool text)
{
    for (const char *kind : kKinds)
        if (!inForm(db, QString::fromUtf8(kind), text))
            return false;
    return true;
}

} // namespace

std::optional<qint64> DigitsOfNumber(const QString &text)
{
    // A digit typed in the input method's full-width mode (００１２) is a digit like any other: the
    // document keeps its number instead of becoming number 0.
    QString digits;
    for (const QChar c : halfWidthForms(text))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

bool ConvertBillNoStyle(const OptionsContext &ctx, bool wanted)
{
    WorkingSettings &s = ctx.settings;
    if (wanted == s.AlphaNo)
        return true;
    Database &db = ctx.db;
    // Another workstation may have converted the numbers since this one read the style: numbers in
    // the wanted form already are taken as they are, for converting text numbers into text once more
    // would lose their letters. Only the style is stored.
    if (allInForm(db, wanted)) {
        if (!SetSysValue(QStringLiteral("AlphaNo"), wanted ? QStringLiteral("True") : QStringLiteral("False"), db, ctx.ui))
            return false;
        s.AlphaNo = wanted;
        return true;
    }
    ctx.ui.setWaitCursor(false);
    if (ctx.ui.message(kAskConvertNumbers, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
        return true;
    QCoreApplication::processEvents();
    ctx.ui.setWaitCursor(true);

    bool done = false;
    try {
        Transaction transaction(db);
        if (!wanted) {
            // Numbers that would become one, or that have nothing to become, are not converted.
            QStringList refused;
            for (const char *kind : kKinds) {
                const QString k = QString::fromUtf8(kind);
                if (!inForm(db, k, false))
                    checkNumbers(db, k + QStringLiteral("记录表"), k + QStringLiteral("单号"), refused);
            }
            // Said once the transaction is given back: another workstation must not wait on the
            // writer lock while the user reads the list.
            if (!refused.isEmpty())
                throw Refused{QStringLiteral("下列单号无法转换为数字型(空单号,或转换后与其它单号相同):\n")
                              + refused.join(QLatin1Char('\n'))};
        }
        for (const char *kind : kKinds) {
            const QString k = QString::fromUtf8(kind);
            const QString table = k + QStringLiteral("记录表");
            const QString field = k + QStringLiteral("单号");
            if (inForm(db, k, wanted))
                continue;
            ctx.ui.setStatusText(QStringLiteral("请稍候...正在更新") + table + QStringLiteral(","));
            FieldDef target;
            if (wanted) {
                target.type = FieldType::Text;
                target.size = 12;
                target.allowZeroLength = true;
                retype(db, table, field, target, [&](const QString &to, const QString &from) {
                    // A number column may hold text that other tools or typed statements put there;
                    // it is a document number already and is kept as it is, not read as 0.
                    db.exec(QStringLiteral("UPDATE %1 SET %2=CASE WHEN %3 IS NULL THEN NULL WHEN typeof(%3)='text' THEN %3 "
                                           "WHEN %3<0 THEN '-'||printf('%07d',-%3) ELSE printf('%07d',%3) END")
                                .arg(quoted(table), quoted(to), quoted(from)));
                });
            } else {
                target.type = FieldType::Long;
                retype(db, table, field, target, [&](const QString &to, const QString &from) {
                    QList<QPair<qint64, qint64>> values;
                    {
                        QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid, %1 FROM %2").arg(quoted(from), quoted(table)));
                        while (rows.next())
                            values.append({rows.value(0).toLongLong(), *DigitsOfNumber(rows.value(1).toString())});
                    }
                    for (const auto &[row, n] : values)
                        db.exec(QStringLiteral("UPDATE %1 SET %2=? WHERE rowid=?").arg(quoted(table), quoted(to)),
                                {n, row});
                });
            }
        }
        // A last number left in the old form would make the next proposal start again below the
        // converted numbers ("A-0012" proposes 1), and a new document join an old one of that number.
        for (int kind = 0; kind < 4; ++kind) {
            const QString key = QStringLiteral("LastCode") + QString::number(kind);
            const QString last = GetSysValue(key, QString(), db, ctx.ui);
            const QString converted = convertedLastCode(last, wanted);
            if (converted != last && !SetSysValue(key, converted, db, ctx.ui))
                throw Refused{};
        }
        if (!SetSysValue(QStringLiteral("AlphaNo"), wanted ? QStringLiteral("True") : QStringLiteral("False"), db, ctx.ui))
            throw Refused{};
        transaction.commit();
        s.AlphaNo = wanted;
        done = true;
    } catch (const Refused &refusal) {
        if (!refusal.text.isEmpty()) {
            ctx.ui.setWaitCursor(false);
            ctx.ui.message(refusal.text, MsgIcon::Warning);
        }
    } catch (const DbError &e) {
        ctx.ui.setWaitCursor(false);
        ctx.ui.message(e.message(), MsgIcon::Warning);
    }
    QCoreApplication::processEvents();
    // The grids read the tables whose columns were rebuilt: reload them either way.
    if (ctx.reloadViews)
        ctx.reloadViews();
    return done;
}

} // namespace kv
