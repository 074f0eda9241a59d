#include "reports/ViewReports.h"

#include "core/SchemaHelpers.h"
#include "core/SysInfoTable.h"
#include "core/WorkingSettings.h"
#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/FieldDef.h"
#include "platform/Format.h"
#include "platform/Recordset.h"
#include "platform/Values.h"
#include "query/QueryEngine.h"

#include <charconv>
#include <stdexcept>

namespace kv {

namespace {

const QString kItems = QStringLiteral("项目信息表");

QString str(const char16_t *text) { return QString::fromUtf16(text); }

QString bracketed(const QString &name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

// The number of a document as a literal of its stored type, for statements of the query road.
QString numberLiteral(const QVariant &number, bool alphaNo)
{
    if (number.isNull())
        return QStringLiteral("Null");
    if (alphaNo)
        return FilterLiteral(FieldType::Text, number.toString(), nullptr);
    return QString::number(number.toLongLong());
}

// A sum the database added up; one beyond the largest amount is an overflow, not that largest amount.
Currency summedAmount(const QVariant &sum)
{
    if (sum.userType() == QMetaType::Double && !Currency::holds(sum.toDouble()))
        throw std::overflow_error("溢出");
    return Currency::fromVariant(sum);
}

const DocumentKind kKinds[] = {
    {0, u"入库单据", u"ITabItem", u"入库单号", u"入库记录表", u"入库登记表", u"采办合同号", u"总额"},
    {1, u"出库单据", u"OTabItem", u"出库单号", u"出库记录表", u"出库登记表", u"要料单号", u"总额"},
    {2, u"调拨单据", u"MTabItem", u"调拨单号", u"调拨记录表", u"调拨登记表", u"", u""},
    {3, u"处理单据", u"DTabItem", u"处理单号", u"处理记录表", u"处理登记表", u"", u"价值"},
};

// A width of single precision as the decimal it stands for: 33.3 read into a single and written
// back as a double would come back 33.29999923706055, and so every print of a kept width would
// change it and the column settings would show the change.
double widthAsWritten(float width)
{
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, width);
    double value = width;
    if (written.ec == std::errc())
        std::from_chars(digits, written.ptr, value);
    return value;
}

} // namespace

PrintColumnSet LoadPrintColumns(Database &db, const QString &layout, const QString &item)
{
    const int id = ColumnSetID(db, layout, item);
    const bool hasWrap = FieldExists(&db, kItems, QStringLiteral("PrnWrap"));
    // PrnVisible is tested here rather than in SQL: old sets hold the words True/False as well.
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, \"主题\", \"对齐\", \"格式\", \"PrnWidth\", \"PrnVisible\"%1 "
                                         "FROM \"项目信息表\" WHERE \"ID\" = ? ORDER BY \"PrnOrder\", rowid")
                              .arg(hasWrap ? QStringLiteral(", \"PrnWrap\"") : QString()),
                          {id});
    PrintColumnSet set;
    set.id = id;
    while (q.next()) {
        if (!toBool(q.value(5)))
            continue;
        PrintColumn c;
        c.DataField = q.value(1).toString();
        c.Alignment = short(q.value(2).toInt());
        const QString format = q.value(3).toString();
        c.DataFormat = format == QLatin1String("Null") ? QString() : format;
        c.Width = float(q.value(4).toDouble());
        c.WordWrap = hasWrap && toBool(q.value(6));
        set.columns.append(c);
        set.rows.append(q.value(0).toLongLong());
    }
    if (set.columns.isEmpty())
        throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
    return set;
}

void StorePrintWidths(Database &db, const PrintColumnSet &set)
{
    Transaction t(db);
    // A row deleted meanwhile (by another workstation, while the report printed) may have handed
    // its number to a column added since, of this set or another: only the column that was printed
    // takes its width.
    for (int i = 0; i < set.rows.size() && i < set.columns.size(); ++i)
        db.exec(QStringLiteral("UPDATE \"项目信息表\" SET \"PrnWidth\" = ? WHERE rowid = ? AND \"ID\" = ? AND \"主题\" = ?"),
                {widthAsWritten(set.columns[i].Width), set.rows[i], set.id, set.columns[i].DataField});
    t.commit();
}

bool StockReportTitleOf(int stockViewKind, int summaryMode, StockReportTitle &out)
{
    static const char *const layouts[] = {"Normal", "KindGroup", "NameGroup", "TypeGroup"};
    static const char16_t *const endings[] = {u"细目表", u"类别汇总表", u"名称汇总表", u"型号汇总表"};
    if (summaryMode < 0 || summaryMode > 3)
        return false;
    const char16_t *word = nullptr;
    switch (stockViewKind) {
    case 0:
        out.item = QStringLiteral("StoreItem");
        word = u"库存数量";
        out.datedByCheck = false;
        out.hasSubtitle = true;
        break;
    case 1:
        out.item = QStringLiteral("SeriesItem");
        word = u"入库序列";
        out.hasSubtitle = false;
        break;
    case 2:
    case 6:
        out.item = QStringLiteral("CheckItem");
        word = u"盘库记录";
        out.datedByCheck = true;
        out.hasSubtitle = true;
        break;
    case 3:
        out.item = QStringLiteral("CompareItem");
        word = u"盘库盈亏";
        out.datedByCheck = true;
        out.hasSubtitle = true;
        break;
    default:
        return false;
    }
    out.layout = QString::fromLatin1(layouts[summaryMode]);
    out.title = str(word) + str(endings[summaryMode]);
    return true;
}

QString StockReportDate(const QDateTime &date)
{
    return date.toString(QStringLiteral("yyyy年MM月dd日HH时mm分"));
}

QDateTime StockCheckDate(Database &db, int checkId)
{
    const QVariant date = db.scalar(QStringLiteral("SELECT \"盘库日期\" FROM \"盘库索引表\" WHERE \"ID\" = ?"), {checkId});
    // Read as every stored date is read: an hour the clocks of this desktop skip (a count entered
    // in a zone without summer time) is still the count's hour, not no date at all.
    return fromDbDate(date);
}

const DocumentKind *DocumentKindOf(int goodDir)
{
    for (const DocumentKind &k : kKinds)
        if (k.kind == goodDir)
            return &k;
    return nullptr;
}

bool DocumentNumbersAsText(Database &db, const DocumentKind &kind, bool alphaNo)
{
    const std::optional<FieldDef> column = db.field(str(kind.recordTable), str(kind.numberField));
    if (!column)
        return alphaNo;
    return column->type == FieldType::Text || column->type == FieldType::Memo;
}

QVariant StoredDocumentNumber(const QVariant &value, bool alphaNo)
{
    // A line imported without a number belongs to no document, and least of all to document 0.
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (alphaNo)
        return value.toString();
    bool ok = false;
    const qint64 whole = value.toLongLong(&ok);
    if (ok)
        return whole;
    return qint64(Currency::fromLeadingNumber(value.toString()).toDouble());
}

QString DocumentNumberText(const QVariant &number, bool alphaNo)
{
    if (alphaNo)
        return number.toString();
    return FormatValue(number, QStringLiteral("0000000"));
}

QString OutPartyWord(Database &db, const QString &operModeWord)
{
    const QStringList columns = Recordset(db, QStringLiteral("SELECT * FROM \"出库登记表\" WHERE 0")).fieldNames();
    const auto namesItsColumns = [&columns](const QString &word) {
        return columns.contains(word + QStringLiteral("人"), Qt::CaseInsensitive)
               && columns.contains(word + QStringLiteral("单位"), Qt::CaseInsensitive);
    };
    if (namesItsColumns(operModeWord))
        return operModeWord;
    for (const int mode : {0, 1}) {
        const QString word = OperModeWordFor(mode);
        if (namesItsColumns(word))
            return word;
    }
    return operModeWord;
}

BillTexts DocumentBillTexts(const DocumentKind &kind, Recordset &lines, const QVariant &number, bool alphaNo,
                            const QString &operModeWord, const QDate &today)
{
    BillTexts texts;
    lines.moveFirst();
    texts.subtitle = QStringLiteral("打印日期:") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  单号:")
                     + DocumentNumberText(number, alphaNo);
    const QString extra = str(kind.extraField);
    if (!extra.isEmpty() && lines.fieldNames().contains(extra))
        texts.subtitle = extra + QLatin1Char(':') + lines.text(extra) + QStringLiteral("     ") + texts.subtitle;

    const QString handling = kind.kind == 1 ? operModeWord + QStringLiteral("人") : QStringLiteral("经办人");
    QString partner;
    if (kind.kind == 0)
        partner = QStringLiteral("供货单位");
    else if (kind.kind == 1)
        partner = operModeWord + QStringLiteral("单位");
    else if (kind.kind == 3)
        partner = QStringLiteral("相关单位");
    QString handlingLine = handling + QLatin1Char(':') + lines.text(handling);
    if (!partner.isEmpty())
        handlingLine += QStringLiteral("  ") + partner + QLatin1Char(':') + lines.text(partner);

    QString totals = QStringLiteral("记录数:") + QString::number(lines.count());
    const QString summed = str(kind.summedField);
    if (!summed.isEmpty()) {
        // A line without an amount counts as 0 rather than stopping the bill.
        Currency sum;
        for (lines.moveFirst(); !lines.eof(); lines.moveNext())
            sum += lines.currency(summed);
        totals += QLatin1Char(' ') + summed + QStringLiteral("共计:") + FormatValue(sum.toVariant(), QStringLiteral("Currency"));
    }
    lines.moveFirst();
    texts.closing = totals + QStringLiteral("\r\n\r\n") + handlingLine;
    if (kind.kind == 0)
        texts.closing += QStringLiteral("      库房监督签字:");
    else if (kind.kind == 1)
        texts.closing += QStringLiteral("      库房监督签字:") + QString(18, QLatin1Char(' ')) + QStringLiteral("接收人签字:");
    return texts;
}

QString DocumentBrief(Database &db, const DocumentKind &kind, const QVariant &number, bool alphaNo)
{
    const QString table = str(kind.recordTable);
    const QString field = str(kind.numberField);
    // Every line is counted, the kit's own line too; but a kit's line carries the amount that its
    // component lines carry again, so the amounts are summed over the lines of plain goods only.
    // The kit mark may be the word False or True, as other tools wrote it, as well as a number.
    const QString plain = QStringLiteral("NOT EXISTS (SELECT 1 FROM \"货品信息表\" g WHERE g.\"ID\" = r.\"ID\" AND %1)")
                              .arg(YesSql(QStringLiteral("g.\"Complex\"")));
    const auto sumOf = [&plain](const char *column) {
        return QStringLiteral("SUM(CASE WHEN %1 THEN r.\"%2\" END)").arg(plain, QString::fromUtf8(column));
    };
    QString totals;
    if (kind.kind == 0 || kind.kind == 1)
        totals = QStringLiteral(", %1 AS TOTALS").arg(sumOf("总额"));
    else if (kind.kind == 3)
        totals = QStringLiteral(", %1 AS TOTALS, %2 AS WANES").arg(sumOf("价值"), sumOf("相关价值"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) AS COUNTS%1 FROM \"%2\" r WHERE r.\"%3\" = ? GROUP BY r.\"%3\"")
                              .arg(totals, table, field),
                          {StoredDocumentNumber(number, alphaNo)});
    // No line holds the number (one without a number, or a document deleted meanwhile): there is no
    // count to brief.
    if (!q.next())
        throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
    const qint64 count = q.value(0).toLongLong();
    Currency sum, wanes;
    if (kind.kind != 2)
        sum = summedAmount(q.value(1));
    if (kind.kind == 3)
        wanes = summedAmount(q.value(2));
    const QString crlf = QStringLiteral("\r\n");
    const auto money = [](const Currency &c) { return FormatValue(c.toVariant(), QStringLiteral("Currency")); };
    QString brief = field + QLatin1Char(':') + DocumentNumberText(number, alphaNo) + crlf + crlf
                    + QStringLiteral("记录数量:") + QString::number(count);
    switch (kind.kind) {
    case 0:
    case 1:
        brief += crlf + crlf + QStringLiteral("金额共计:") + money(sum);
        break;
    case 2:
        brief += crlf;
        break;
    case 3:
        brief += crlf + crlf + QStringLiteral("价值共计:") + money(sum) + crlf + crlf + QStringLiteral("待抵/消抵价值:")
                 + money(wanes);
        break;
    default:
        break;
    }
    return brief;
}

QString DocumentLinesStatement(const DocumentKind &kind, const QStringList &gridFields, const QVariant &number,
                               bool alphaNo)
{
    QStringList columns;
    for (const QString &f : gridFields)
        columns << bracketed(f);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
        .arg(columns.join(QLatin1Char(',')), bracketed(str(kind.registerQuery)), bracketed(str(kind.numberField)),
             numberLiteral(StoredDocumentNumber(number, alphaNo), alphaNo));
}

QString WarningListStatement()
{
    // The quantities are amounts of four decimals, while their floating sum can fall just short of
    // the level (0.7 + 0.1 is 0.7999…): the total is compared as the amount it is.
    return QStringLiteral(
        "SELECT 货品信息表.货品编码, 货品信息表.类别, 货品信息表.名称, 货品信息表.型号, 货品信息表.警戒库存, "
        "货品信息表.单位, Sum(当前库存表.数量) AS 库存数量 FROM 货品信息表 INNER JOIN 当前库存表 ON "
        "货品信息表.ID = 当前库存表.ID GROUP BY 货品信息表.货品编码, 货品信息表.类别, 货品信息表.名称, "
        "货品信息表.型号, 货品信息表.警戒库存, 货品信息表.单位 HAVING CCur(Sum(当前库存表.数量)) < 货品信息表.警戒库存 "
        "ORDER BY 货品信息表.货品编码");
}

QString ZeroStockStatement()
{
    return QStringLiteral("SELECT * FROM 零库存清单");
}

} // namespace kv
