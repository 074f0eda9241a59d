#include "reports/ColumnSettings.h"

#include "core/SchemaHelpers.h"
#include "platform/Database.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"

namespace kv {

namespace {
const QString kItems = QStringLiteral("项目信息表");
const QString kWrap = QStringLiteral("PrnWrap");
// A column is named by its field, and fields are told apart exactly: the account set compares texts
// without regard to case and width, which would take 单价２ for 单价2 and ＡＢ for AB, two columns
// a set may well hold, and delete or set the one with the other.
const QString kThisColumn = QStringLiteral("\"ID\" = ? AND \"主题\" = ? COLLATE BINARY");
} // namespace

bool EnsurePrintWrapField(Database &db, UserService &ui)
{
    if (FieldExists(&db, kItems, kWrap))
        return true;
    return AddTableField(db, ui, kItems, kWrap, FieldType::Boolean) == 1;
}

std::unique_ptr<cColumns> LoadColumnSettings(Database &db, qint64 itemId, bool report)
{
    const QString sql = report
        ? QStringLiteral("SELECT \"主题\", \"PrnVisible\", \"对齐\", \"PrnWidth\", \"格式\", \"PrnWrap\" FROM \"项目信息表\" "
                         "WHERE \"ID\" = ? ORDER BY \"PrnOrder\", rowid")
        : QStringLiteral("SELECT \"主题\", \"显示\", \"对齐\", \"宽度\", \"格式\", \"PrnWrap\" FROM \"项目信息表\" "
                         "WHERE \"ID\" = ? ORDER BY \"序号\", rowid");
    QSqlQuery q = db.exec(sql, {itemId});
    auto columns = std::make_unique<cColumns>();
    while (q.next()) {
        cColumn &c = columns->Add(q.value(0).toString());
        const QString format = q.value(4).toString();
        c.setDataFormat(format == QLatin1String("Null") ? QString() : format);
        c.setAlignment(q.value(2).toInt());
        // A width is a plain number, not an amount: one beyond the largest amount still loads.
        c.setWidth(q.value(3).isNull() ? 0 : leadingNumber(q.value(3).toString()));
        c.setWordWrap(toBool(q.value(5)));
        c.Tag = toBool(q.value(1)) ? QStringLiteral("-1") : QStringLiteral("0");
    }
    return columns;
}

void TakeCallerSettings(cColumns &own, const cColumns &caller)
{
    for (int i = 1; i <= caller.Count(); ++i) {
        const cColumn &from = caller.Item(i);
        for (int j = 1; j <= own.Count(); ++j) {
            cColumn &to = own.Item(j);
            if (to.Caption() != from.Caption())
                continue;
            to.setAlignment(from.Alignment());
            to.setDataFormat(from.DataFormat());
            to.setWidth(from.Width());
            to.setWordWrap(from.WordWrap());
            break;
        }
    }
}

void DeleteColumnDefinition(Database &db, qint64 itemId, const QString &caption)
{
    db.exec(QStringLiteral("DELETE FROM \"项目信息表\" WHERE ") + kThisColumn, {itemId, caption});
}

void SaveColumnSettings(Database &db, qint64 itemId, bool report, const cColumns &columns)
{
    Transaction t(db);
    for (int i = 1; i <= columns.Count(); ++i) {
        const cColumn &c = columns.Item(i);
        const QVariant format = c.DataFormat().isEmpty() ? QVariant() : QVariant(c.DataFormat());
        if (report)
            db.exec(QStringLiteral("UPDATE \"项目信息表\" SET \"对齐\" = ?, \"格式\" = ?, \"PrnWidth\" = ?, \"PrnWrap\" = ? "
                                   "WHERE ") + kThisColumn,
                    {c.Alignment(), format, c.Width(), c.WordWrap() ? 1 : 0, itemId, c.Caption()});
        else
            db.exec(QStringLiteral("UPDATE \"项目信息表\" SET \"对齐\" = ?, \"格式\" = ?, \"宽度\" = ? "
                                   "WHERE ") + kThisColumn,
                    {c.Alignment(), format, c.Width(), itemId, c.Caption()});
    }
    t.commit();
}

} // namespace kv
