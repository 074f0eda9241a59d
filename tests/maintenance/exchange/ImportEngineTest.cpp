// The import engine over .dbf, .xls and account-set sources: mapping, lookups, key collisions, the
// options, the zero filter and all-or-nothing runs.
#include "ImportFixture.h"

#include "platform/Database.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtEndian>

namespace kv::test {
namespace {

class ImportEngineTest : public ImportFixture
{
};

TEST_F(ImportEngineTest, EmployeesFromADbfTableInGbk)
{
    const QString file = dir.filePath(QStringLiteral("emp.dbf"));
    writeDbf(file, {{QStringLiteral("姓名"), 'C', 20}, {QStringLiteral("经办进货"), 'L', 1}},
             {{QStringLiteral("王五"), QStringLiteral("T")}, {QStringLiteral("赵六"), QStringLiteral("F")},
              {QStringLiteral("张三"), QStringLiteral("T")}});
    auto source = OpenExternalSource(file);
    EXPECT_EQ(source->tables(), QStringList{QStringLiteral("emp")});
    EXPECT_EQ(source->fields(0), (QStringList{QStringLiteral("姓名"), QStringLiteral("经办进货")}));
    ImportTableMap map = mapByName(QStringLiteral("雇员信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{2, 0, true});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.added, 2);
    ASSERT_EQ(s.errors.size(), 1);
    EXPECT_TRUE(s.errors[0].startsWith(QStringLiteral("3\t具有相同关键字的记录已经存在.\t张三;排它条件:[姓名]='张三';冲突行号:1")))
        << s.errors[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE 姓名='王五' AND ITrans<>0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE 姓名='赵六' AND ITrans=0")), 1);
    EXPECT_TRUE(ui.messages.value(0).text.startsWith(QStringLiteral("数据未能全部导入!\r\n新增记录:\t2")));
}

// Goods rows: a full collision with A01, a collision with B02 on 类别;名称;型号 only, and a new one.
struct OptionCase
{
    int errAction, expAction;
    int result, rows, added, updated, errors;
    qint64 goodsAfter;
    const char *unitOfA01;
};

class ImportOptionsTest : public ImportFixture, public ::testing::WithParamInterface<OptionCase>
{
protected:
    void SetUp() override { ImportFixture::SetUp(); }
};

TEST_P(ImportOptionsTest, DecidesEachRowByTheOptions)
{
    const OptionCase c = GetParam();
    const QString file = dir.filePath(QStringLiteral("goods.dbf"));
    writeDbf(file,
             {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("类别"), 'C', 10}, {QStringLiteral("名称"), 'C', 20},
              {QStringLiteral("型号"), 'C', 10}, {QStringLiteral("单位"), 'C', 4}},
             {{QStringLiteral("A01"), QStringLiteral("电器"), QStringLiteral("电视机"), QStringLiteral("T-1"), QStringLiteral("部")},
              {QStringLiteral("Z09"), QStringLiteral("家具"), QStringLiteral("红木椅子"), QStringLiteral("Y-2"), QStringLiteral("把")},
              {QStringLiteral("C03"), QStringLiteral("文具"), QStringLiteral("钢笔"), QStringLiteral("P-1"), QStringLiteral("支")}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{c.errAction, c.expAction, true});
    EXPECT_EQ(s.result, c.result);
    EXPECT_EQ(s.rows, c.rows);
    EXPECT_EQ(s.added, c.added);
    EXPECT_EQ(s.updated, c.updated);
    EXPECT_EQ(s.errors.size(), c.errors);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), c.goodsAfter);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 单位 FROM 货品信息表 WHERE 货品编码='A01'")).toString(),
              QString::fromUtf8(c.unitOfA01));
    if (c.result == 0 && c.errors > 0) {
        EXPECT_TRUE(ui.messages.last().text.startsWith(QStringLiteral("对不起!数据导入失败!数据处理过程发生错误.")));
    }
}

INSTANTIATE_TEST_SUITE_P(AllCombinations, ImportOptionsTest,
                         ::testing::Values(
                             // errAction 0: the first error ends the reading, the run is rolled back.
                             OptionCase{0, 0, 0, 1, 0, 0, 1, 2, "台"}, OptionCase{0, 1, 1, 3, 1, 0, 0, 3, "台"},
                             OptionCase{0, 2, 0, 2, 0, 1, 1, 2, "台"},
                             // errAction 1: every error collected, nothing stays when there is one.
                             OptionCase{1, 0, 0, 3, 1, 0, 2, 2, "台"}, OptionCase{1, 1, 1, 3, 1, 0, 0, 3, "台"},
                             OptionCase{1, 2, 0, 3, 1, 1, 1, 2, "台"},
                             // errAction 2: rows with errors are left out, the others committed.
                             OptionCase{2, 0, 1, 3, 1, 0, 2, 3, "台"}, OptionCase{2, 1, 1, 3, 1, 0, 0, 3, "台"},
                             OptionCase{2, 2, 1, 3, 1, 1, 1, 3, "部"}));

TEST_F(ImportEngineTest, RecordsLookUpTheirGoodsEmployeeAndCustomerAndFilterZeroQuantities)
{
    const QString file = dir.filePath(QStringLiteral("out.dbf"));
    writeDbf(file,
             {{QStringLiteral("出库单号"), 'N', 8}, {QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("数量"), 'N', 10, 2},
              {QStringLiteral("单价"), 'N', 10, 2}, {QStringLiteral("经办人"), 'C', 10}, {QStringLiteral("提货单位"), 'C', 20},
              {QStringLiteral("时间"), 'D', 8}},
             {{QStringLiteral("1"), QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("1999.5"), QStringLiteral("张三"),
               QStringLiteral("O'Brien"), QStringLiteral("20240105")},
              {QStringLiteral("2"), QStringLiteral("B02"), QStringLiteral("0"), QStringLiteral("350"), QStringLiteral("张三"),
               QStringLiteral("某公司"), QStringLiteral("20240106")},
              {QStringLiteral("3"), QStringLiteral("B02"), QStringLiteral("1"), QStringLiteral("350"), QStringLiteral("李四"),
               QStringLiteral("某公司' OR '1'='1"), QStringLiteral("20240107")}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("出库记录表"), source->fields(0));
    QStringList names;
    for (const ImportField &f : map.fields)
        names << f.Name;
    EXPECT_TRUE(names.contains(QStringLiteral("经办人")));
    EXPECT_FALSE(names.contains(QStringLiteral("M_ID"))) << "alias columns are not listed";
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{2, 0, true});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.zeroRows, 1);
    ASSERT_EQ(s.errors.size(), 2) << s.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.errors[0], QStringLiteral("3\t字段[经办人]在相关表[雇员信息表]中无记录.\t[李四]"));
    EXPECT_EQ(s.errors[1], QStringLiteral("3\t字段[提货单位]在相关表[客户信息表]中无记录.\t[某公司' OR '1'='1]"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 出库记录表 r JOIN 客户信息表 c ON r.Cus_ID = c.Cus_ID "
                                   "JOIN 雇员信息表 e ON r.经办人ID = e.Emp_ID JOIN 货品信息表 g ON r.ID = g.ID "
                                   "WHERE c.客户名称 = 'O''Brien' AND e.姓名 = '张三' AND g.货品编码 = 'A01' "
                                   "AND r.数量 = 2 AND r.时间 = '2024-01-05 00:00:00'")),
              1);
    EXPECT_TRUE(ui.messages.value(0).text.contains(QStringLiteral("非法零值记录:\t1")));
}

TEST_F(ImportEngineTest, GoodsFromAnXlsWorkbook)
{
    const QString file = dir.filePath(QStringLiteral("goods.xls"));
    ASSERT_FALSE(writeXls(file, QStringLiteral("货品"),
                          {QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("类别"), QStringLiteral("入库单价")},
                          {{QStringLiteral("X01"), QStringLiteral("打印机"), QStringLiteral("办公"), 1280.5},
                           {QStringLiteral("X02"), QStringLiteral("复印纸"), QStringLiteral("办公"), 25}})
                     .startsWith('!'));
    auto source = OpenExternalSource(file);
    EXPECT_EQ(source->tables(), QStringList{QStringLiteral("货品")});
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    EXPECT_EQ(rows->count(), 2);
    const ImportSummary s = run(map, *rows);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='X01'")).toDouble(), 1280.5);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 货品编码='X02'")).toString(), QStringLiteral("复印纸"));
}

TEST_F(ImportEngineTest, CustomersFromAnotherAccountSet)
{
    const QString otherPath = dir.filePath(QStringLiteral("other.dat"));
    {
        auto other = CreateAccountSet(otherPath, kTestPassword, {});
        other->exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier) VALUES ('新供应商', 1), ('某公司', 0)"));
    }
    const QByteArray before = [&] {
        QFile f(otherPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto source = OpenExternalSource(otherPath, kTestPassword);
    const int table = source->tables().indexOf(QStringLiteral("客户信息表"));
    ASSERT_GE(table, 0);
    ImportTableMap map = mapByName(QStringLiteral("客户信息表"), source->fields(table));
    ImportField &supplier = map.fields[FieldIndexByName(map.fields, QStringLiteral("供货客户"))];
    supplier.SourceFields = QString::number(source->fields(table).indexOf(QStringLiteral("Supplier")));
    supplier.Selected = true;
    auto rows = source->rows(table);
    const ImportSummary s = run(map, *rows, ImportOptions{2, 1, true});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 客户信息表 WHERE 客户名称='新供应商' AND Supplier<>0")), 1);
    rows.reset();
    source.reset();
    QFile f(otherPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the source is opened read-only";
}

TEST_F(ImportEngineTest, AThousandRowsWithOneRefusedRowImportAllOrNothing)
{
    const QString file = dir.filePath(QStringLiteral("many.dbf"));
    QList<QStringList> data;
    for (int i = 0; i < 1000; ++i)
        data << QStringList{QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("名称%1").arg(i),
                            i == 617 ? QStringLiteral("abc") : QString::number(i)};
    writeDbf(file, {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("名称"), 'C', 20}, {QStringLiteral("警戒库存"), 'C', 8}},
             data);
    auto source = OpenExternalSource(file);
    for (int errAction : {0, 1}) {
        ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
        auto rows = source->rows(0);
        ui.answer(MsgAnswer::Yes);   // show the error list
        const ImportSummary s = run(map, *rows, ImportOptions{errAction, 0, true});
        EXPECT_EQ(s.result, 0);
        ASSERT_EQ(s.errors.size(), 1);
        EXPECT_TRUE(s.errors[0].startsWith(QStringLiteral("618\t字段[警戒库存]的值[abc]不是有效的数值.")));
        EXPECT_EQ(shownErrors, s.errors);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), 2) << "nothing half-imported";
    }
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{2, 0, true});
    EXPECT_EQ(s.added, 999);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), 1001);
}

TEST_F(ImportEngineTest, SourcesAreRecognisedByWhatTheFilesHold)
{
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text\n");
    text.close();
    try {
        OpenExternalSource(text.fileName());
        ADD_FAILURE();
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 1000);
        EXPECT_EQ(e.message(), QStringLiteral("系统无法识别指定文件格式!请转换文件格式或获取软件升级版."));
    }
    writeDbf(dir.filePath(QStringLiteral("stock.dbf")), {{QStringLiteral("A"), 'C', 4}}, {{QStringLiteral("x")}});
    QFile::copy(dir.filePath(QStringLiteral("stock.dbf")), dir.filePath(QStringLiteral("stock.2003.dbf")));
    EXPECT_THROW(OpenExternalSource(dir.filePath(QStringLiteral("stock.2003.dbf"))), DbError);
    writeDbf(dir.filePath(QStringLiteral("more.dbf")), {{QStringLiteral("B"), 'N', 4}}, {{QStringLiteral("7")}});
    auto folder = OpenExternalSource(dir.filePath(QStringLiteral("stock.dbf")));
    EXPECT_EQ(folder->tables(), (QStringList{QStringLiteral("more"), QStringLiteral("stock.2003"), QStringLiteral("stock")}));
}

// Damaged files end in a refusal, never in a crash.
TEST_F(ImportEngineTest, FuzzedDbfAndXlsFilesAreReadOrRefused)
{
    const QString dbf = dir.filePath(QStringLiteral("sample.dbf"));
    writeDbf(dbf, {{QStringLiteral("编码"), 'C', 10}, {QStringLiteral("数量"), 'N', 10, 2}, {QStringLiteral("日期"), 'D', 8}},
             {{QStringLiteral("甲"), QStringLiteral("1.5"), QStringLiteral("20240101")},
              {QStringLiteral("乙"), QStringLiteral("-3"), QStringLiteral("20240202")}});
    const QString xls = dir.filePath(QStringLiteral("sample.xls"));
    ASSERT_FALSE(writeXls(xls, QStringLiteral("S"), {QStringLiteral("a"), QStringLiteral("b")},
                          {{QStringLiteral("文字"), 1.5}, {2, QStringLiteral("x")}})
                     .startsWith('!'));
    QRandomGenerator random(20240301);
    for (const QString &sample : {dbf, xls}) {
        QFile f(sample);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        for (int round = 0; round < 150; ++round) {
            QByteArray bytes = original;
            const int changes = 1 + random.bounded(8);
            for (int i = 0; i < changes; ++i)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            if (round % 10 == 0)
                bytes.truncate(random.bounded(int(bytes.size())));
            const QString path = dir.filePath(QStringLiteral("fuzz%1.%2").arg(round).arg(sample.endsWith(u"dbf") ? u"dbf" : u"xls"));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            out.close();
            try {
                QStringList fields;
                auto rows = sample.endsWith(u"dbf") ? OpenDbfRows(path, &fields) : OpenXlsRows(path, 0, &fields);
                QVector<QVariant> values;
                int n = 0;
                while (rows->next(values) && n < 100000)
                    ++n;
            } catch (const DbError &) {
            }
            QFile::remove(path);
        }
    }
}

} // namespace
} // namespace kv::test

extern "C" {   // the library's header declares no C linkage of its own
#include <paradox.h>
}

namespace kv::test {
namespace {

// A Paradox table as pxlib writes it: employees by name with their counts.
void writeParadox(const QString &path, const QList<QPair<QString, int>> &rows)
{
    pxdoc_t *doc = PX_new();
    pxfield_t *fields = static_cast<pxfield_t *>(doc->malloc(doc, 2 * sizeof(pxfield_t), "test"));
    fields[0].px_fname = PX_strdup(doc, "NAME");
    fields[0].px_ftype = pxfAlpha;
    fields[0].px_flen = 20;
    fields[0].px_fdc = 0;
    fields[1].px_fname = PX_strdup(doc, "COUNT");
    fields[1].px_ftype = pxfLong;
    fields[1].px_flen = 4;
    fields[1].px_fdc = 0;
    ASSERT_EQ(PX_create_file(doc, fields, 2, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB), 0);
    PX_set_parameter(doc, "codepage", "936");
    PX_set_inputencoding(doc, "UTF-8");
    QByteArray record(24, '\0');
    for (const auto &row : rows) {
        record.fill('\0');
        QByteArray name = row.first.toUtf8();
        PX_put_data_alpha(doc, record.data(), 20, name.data());
        PX_put_data_long(doc, record.data() + 20, 4, row.second);
        PX_put_record(doc, record.data());
    }
    PX_close(doc);
    PX_delete(doc);
}

TEST_F(ImportEngineTest, EmployeesFromAParadoxTable)
{
    const QString file = dir.filePath(QStringLiteral("staff.db"));
    writeParadox(file, {{QStringLiteral("Li Lei"), 3}, {QStringLiteral("Han Meimei"), 0}});
    auto source = OpenExternalSource(file);
    EXPECT_EQ(source->tables(), QStringList{QStringLiteral("staff")});
    EXPECT_EQ(source->fields(0), (QStringList{QStringLiteral("NAME"), QStringLiteral("COUNT")}));
    ImportTableMap map = mapByName(QStringLiteral("雇员信息表"), source->fields(0));
    map.fields[FieldIndexByName(map.fields, QStringLiteral("姓名"))].SourceFields = QStringLiteral("0");
    auto rows = source->rows(0);
    EXPECT_EQ(rows->count(), 2);
    const ImportSummary s = run(map, *rows);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE 姓名 IN ('Li Lei', 'Han Meimei')")), 2);
}

// The first bytes of an Access file: its signature, the format version at 0x14 and, in files of
// Access 2.0 and before, their own version at 0x40A; the pages after it as given.
// The header area from 0x18 is stored scrambled with a fixed RC4 key; writing the key stream there
// makes it read as zeros, so the pages are not scrambled (their key is 0).
QByteArray accessFile(const char *signature, int version, int pageSize, int pages, int oldVersion = 0)
{
    QByteArray bytes(pageSize * pages, '\0');
    if (bytes.size() >= 0x18 + 128) {
        const quint8 key[4] = {0xc7, 0xda, 0x39, 0x6b};
        quint8 state[256];
        for (int i = 0; i < 256; ++i)
            state[i] = quint8(i);
        for (int i = 0, j = 0; i < 256; ++i) {
            j = (j + state[i] + key[i % 4]) & 0xff;
            std::swap(state[i], state[j]);
        }
        for (int n = 0, i = 0, j = 0; n < 128; ++n) {
            i = (i + 1) & 0xff;
            j = (j + state[i]) & 0xff;
            std::swap(state[i], state[j]);
            bytes[0x18 + n] = char(state[(state[i] + state[j]) & 0xff]);
        }
    }
    bytes.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    bytes.replace(4, 15, QByteArray(signature, 15));
    bytes[0x14] = char(version);
    if (bytes.size() > 0x40A)
        bytes[0x40A] = char(oldVersion);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A small Access 2000 (Jet 4) database of one table, laid out page by page as the format is
// documented: page 0 the header, page 1 the tables' page maps, pages 2 and 3 the catalog's definition
// and row, pages 4 and 5 the table's definition and rows. Texts are stored as UTF-16.
struct JetColumn
{
    QString name;
    quint8 type;   // 1 Boolean, 4 Long, 5 Currency, 7 Double, 8 Date, 10 Text, 11 OLE, 12 Memo
};

int jetFixedSize(quint8 type)
{
    switch (type) {
    case 1: return 0;
    case 4: return 4;
    case 3: return 2;
    case 5: case 7: case 8: return 8;
    default: return -1;   // stored in the variable part of a row
    }
}

void put16(QByteArray &b, int at, int v) { qToLittleEndian<quint16>(quint16(v), b.data() + at); }
void put32(QByteArray &b, int at, qint64 v) { qToLittleEndian<quint32>(quint32(v), b.data() + at); }

QByteArray utf16(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QByteArray jetDefinition(const QList<JetColumn> &columns, int rows, int mapRow)
{
    QByteArray page(4096, '\0');
    page[0] = 0x02;
    page[1] = 0x01;
    put32(page, 16, rows);
    int vars = 0;
    for (const JetColumn &c : columns)
        vars += jetFixedSize(c.type) < 0;
    put16(page, 43, vars);
    put16(page, 45, int(columns.size()));
    put32(page, 55, (1 << 8) | mapRow);          // usage map: page 1, that row
    put32(page, 59, (1 << 8) | (mapRow + 1));    // free-space map: the next row
    int at = 63, fixedOffset = 0, var = 0;
    for (int i = 0; i < columns.size(); ++i, at += 25) {
        const int size = jetFixedSize(columns[i].type);
        page[at] = char(columns[i].type);
        page[at + 5] = char(i);
        put16(page, at + 7, size < 0 ? var++ : 0);
        put16(page, at + 9, i);
        page[at + 15] = char(size >= 0 ? 0x01 : 0x02);
        put16(page, at + 21, size >= 0 ? fixedOffset : 0);
        put16(page, at + 23, size >= 0 ? size : columns[i].type == 10 ? 510 : 0);
        if (size > 0)
            fixedOffset += size;
    }
    for (const JetColumn &c : columns) {
        const QByteArray name = utf16(c.name);
        put16(page, at, int(name.size()));
        page.replace(at + 2, name.size(), name);
        at += 2 + int(name.size());
    }
    return page;
}

QByteArray jetRow(const QList<JetColumn> &columns, const QVariantList &values)
{
    int fixedSize = 0;
    for (const JetColumn &c : columns)
        fixedSize += std::max(0, jetFixedSize(c.type));
    QByteArray row(2 + fixedSize, '\0');
    put16(row, 0, int(columns.size()));
    QByteArray mask((columns.size() + 7) / 8, '\0');
    QList<int> offsets;
    int fixedOffset = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant v = values.value(i);
        const quint8 type = columns[i].type;
        const int size = jetFixedSize(type);
        const bool present = type == 1 ? v.toBool() : !v.isNull();
        if (present)
            mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
        if (size >= 0) {
            char *at = row.data() + 2 + fixedOffset;
            if (present && type == 3)
                qToLittleEndian<qint16>(qint16(v.toInt()), at);
            else if (present && type == 4)
                qToLittleEndian<qint32>(v.toInt(), at);
            else if (present && type == 5)
                qToLittleEndian<qint64>(qRound64(v.toDouble() * 10000), at);
            else if (present && type == 7)
                qToLittleEndian<double>(v.toDouble(), at);
            else if (present && type == 8)
                qToLittleEndian<double>(QDate(1899, 12, 30).daysTo(v.toDateTime().date())
                                            + v.toDateTime().time().msecsSinceStartOfDay() / 86400000.0,
                                        at);
            fixedOffset += size;
        } else {
            offsets << int(row.size());
            if (present && type == 10) {
                row += utf16(v.toString());
            } else if (present && type == 12) {   // a memo kept inside the row
                const QByteArray text = utf16(v.toString());
                QByteArray head(12, '\0');
                put32(head, 0, 0x80000000u | quint32(text.size()));
                row += head + text;
            }
        }
    }
    const int eod = int(row.size());
    QByteArray tail(2, '\0');
    put16(tail, 0, eod);
    for (int k = int(offsets.size()) - 1; k >= 0; --k) {
        QByteArray o(2, '\0');
        put16(o, 0, offsets[k]);
        tail += o;
    }
    QByteArray count(2, '\0');
    put16(count, 0, int(offsets.size()));
    return row + tail + count + mask;
}

QByteArray jetDataPage(int owner, const QList<QByteArray> &rows)
{
    QByteArray page(4096, '\0');
    page[0] = 0x01;
    page[1] = 0x01;
    put32(page, 4, owner);
    put16(page, 12, int(rows.size()));
    int end = 4096;
    for (int r = 0; r < rows.size(); ++r) {
        const int start = end - int(rows[r].size());
        page.replace(start, rows[r].size(), rows[r]);
        put16(page, 14 + 2 * r, start);
        end = start;
    }
    put16(page, 2, end - (14 + 2 * int(rows.size())));
    return page;
}

QByteArray jet4Database(const QString &table, const QList<JetColumn> &columns, const QList<QVariantList> &rows)
{
    // Page maps: one bit per page from page 0; the catalog's rows on page 3, the table's on page 5.
    const QByteArray catalogMap("\x00\x00\x00\x00\x00\x08", 6), tableMap("\x00\x00\x00\x00\x00\x20", 6),
        emptyMap("\x00\x00\x00\x00\x00\x00", 6);
    const QList<JetColumn> catalog{{QStringLiteral("Id"), 4}, {QStringLiteral("Type"), 3}, {QStringLiteral("Flags"), 4},
                                   {QStringLiteral("Name"), 10}, {QStringLiteral("LvProp"), 11}};
    QList<QByteArray> tableRows;
    for (const QVariantList &r : rows)
        tableRows << jetRow(columns, r);
    return accessFile("Standard Jet DB", 1, 4096, 1) + jetDataPage(0, {catalogMap, emptyMap, tableMap, emptyMap})
        + jetDefinition(catalog, 1, 0) + jetDataPage(2, {jetRow(catalog, {4, 1, 0, table, QVariant()})})
        + jetDefinition(columns, int(rows.size()), 2) + jetDataPage(4, tableRows);
}

TEST_F(ImportEngineTest, GoodsFromAnAccessDatabase)
{
    const QList<JetColumn> columns{{QStringLiteral("货品编码"), 10}, {QStringLiteral("名称"), 10},
                                   {QStringLiteral("入库单价"), 7},  {QStringLiteral("数量"), 4},
                                   {QStringLiteral("金额"), 5},      {QStringLiteral("日期"), 8},
                                   {QStringLiteral("停用"), 1},      {QStringLiteral("说明"), 12}};
    const QString file = dir.filePath(QStringLiteral("goods.mdb"));
    writeFile(file, jet4Database(QStringLiteral("货品清单"), columns,
                                 {{QStringLiteral("C03"), QStringLiteral("景德镇瓷碗"), 12.5, 40, 500.25,
                                   QDateTime(QDate(2024, 3, 1), QTime(8, 30)), true, QStringLiteral("易碎,轻放")},
                                  {QStringLiteral("D04"), QStringLiteral("不锈钢汤勺"), QVariant(), 7, 0.5,
                                   QDateTime(QDate(1998, 12, 31), QTime(0, 0)), false, QVariant()}}));
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    auto source = OpenExternalSource(file);
    EXPECT_EQ(source->tables(), QStringList{QStringLiteral("货品清单")});
    const QStringList fields = source->fields(0);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("入库单价"),
                                   QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("日期"),
                                   QStringLiteral("停用"), QStringLiteral("说明")}));
    auto rows = source->rows(0);
    EXPECT_EQ(rows->count(), 2);
    QVector<QVariant> v;
    ASSERT_TRUE(rows->next(v));
    EXPECT_EQ(v.value(0).toString(), QStringLiteral("C03"));
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("景德镇瓷碗"));
    EXPECT_DOUBLE_EQ(v.value(2).toDouble(), 12.5);
    EXPECT_EQ(v.value(3).toLongLong(), 40);
    EXPECT_DOUBLE_EQ(v.value(4).toDouble(), 500.25);
    EXPECT_EQ(v.value(5).toString(), QStringLiteral("2024-03-01 08:30:00"));
    EXPECT_EQ(v.value(6).toString(), QStringLiteral("True"));
    EXPECT_EQ(v.value(7).toString(), QStringLiteral("易碎,轻放"));
    ASSERT_TRUE(rows->next(v));
    EXPECT_TRUE(v.value(2).isNull()) << "an empty number stays empty";
    EXPECT_EQ(v.value(5).toString(), QStringLiteral("1998-12-31 00:00:00"));
    EXPECT_EQ(v.value(6).toString(), QStringLiteral("False"));
    EXPECT_TRUE(v.value(7).isNull());
    EXPECT_FALSE(rows->next(v));

    // Into 货品信息表 by the field names; the file is only read.
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), fields);
    auto importRows = source->rows(0);
    const ImportSummary s = run(map, *importRows);
    EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 名称 = '景德镇瓷碗' AND 入库单价 = 12.5")), 1);
    source.reset();
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

// Access files that cannot be read get a message that says why, never a crash or a half-open source.
TEST_F(ImportEngineTest, AccessFilesThatCannotBeReadAreRefusedWithAClearMessage)
{
    QByteArray random(3 * 4096, '\0');
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString says;
    } cases[] = {
        {"Jet 2 (Access 2.0)", accessFile("Standard Jet DB", 0, 2048, 8, 0x09), QStringLiteral("Jet 2")},
        {"Jet 2 (Access 1.1)", accessFile("Standard Jet DB", 0, 2048, 8, 0x08), QStringLiteral("Jet 2")},
        {"Access 2007", accessFile("Standard ACE DB", 2, 4096, 8), QStringLiteral("Access 2007")},
        {"Jet 4 cut after its first page", accessFile("Standard Jet DB", 1, 4096, 1) + QByteArray(100, 'x'),
         QStringLiteral("已损坏或不完整")},
        {"Jet 3 cut inside its header", accessFile("Standard Jet DB", 0, 2048, 1).left(600), QStringLiteral("已损坏或不完整")},
        {"Jet 4 without a table catalog", accessFile("Standard Jet DB", 1, 4096, 4), QStringLiteral("已损坏或不完整")},
        {"Jet 3 without a table catalog", accessFile("Standard Jet DB", 0, 2048, 6), QStringLiteral("已损坏或不完整")},
        {"random bytes named .mdb", random, QStringLiteral("系统无法识别指定文件格式")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("case.mdb"));
        writeFile(path, c.bytes);
        try {
            OpenExternalSource(path);
            ADD_FAILURE() << "opened";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
    }
}

// Access files with damaged pages behind a sound header are read as far as they go or refused: pages
// of random bytes, and a sound database with bytes of its pages changed.
TEST_F(ImportEngineTest, FuzzedAccessFilesAreReadOrRefused)
{
    const QList<JetColumn> columns{{QStringLiteral("编码"), 10}, {QStringLiteral("数量"), 4}, {QStringLiteral("单价"), 7},
                                   {QStringLiteral("日期"), 8},  {QStringLiteral("说明"), 12}};
    QList<QVariantList> rows;
    for (int i = 0; i < 30; ++i)
        rows << QVariantList{QStringLiteral("编码%1").arg(i), i, i * 1.5, QDateTime(QDate(2024, 1, 1 + i % 28), QTime(9, 0)),
                             QStringLiteral("说明文字%1").arg(i)};
    const QByteArray sound = jet4Database(QStringLiteral("清单"), columns, rows);
    QRandomGenerator random(20241214);
    for (int round = 0; round < 600; ++round) {
        const bool jet4 = round % 2 == 1;
        const int pageSize = jet4 ? 4096 : 2048;
        QByteArray bytes;
        if (round >= 300) {
            bytes = sound;
            const int changes = 1 + random.bounded(12);
            for (int i = 0; i < changes; ++i)
                bytes[4096 + random.bounded(int(bytes.size()) - 4096)] = char(random.bounded(256));
        } else {
            bytes = accessFile("Standard Jet DB", jet4 ? 1 : 0, pageSize, 4 + random.bounded(4));
            // The catalog page starts like a table definition, so the reader goes past its first check.
            for (int i = pageSize; i < bytes.size(); ++i)
                bytes[i] = char(random.bounded(round % 3 == 0 ? 256 : 8));
            bytes[2 * pageSize] = 0x02;
            bytes[2 * pageSize + 1] = 0x01;
        }
        const QString path = dir.filePath(QStringLiteral("fuzz%1.mdb").arg(round));
        writeFile(path, bytes);
        try {
            auto source = OpenExternalSource(path);
            for (int t = 0; t < source->tables().size(); ++t) {
                source->fields(t);
                auto rows = source->rows(t);
                QVector<QVariant> values;
                for (int n = 0; n < 100000 && rows->next(values); ++n) {
                }
            }
        } catch (const DbError &) {
        }
        QFile::remove(path);
    }
}

} // namespace
} // namespace kv::test
