// The import engine over .dbf, .xls and account-set sources: mapping, lookups, key collisions, the
// options, the zero filter and all-or-nothing runs.
#include "AccessFiles.h"
#include "ImportFixture.h"
#include "support/TextPrinting.h"
#include "support/Rows.h"

#include "core/PasswordHash.h"
#include "platform/Database.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtEndian>

#include <sqlite3.h>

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

// Goods of the set without a model, one stored as the empty text (as this program writes it) and
// one as null (as earlier builds and other tools left it): a row without a model meets either on
// the category, name and model, and is passed over instead of adding the goods a second time.
TEST_F(ImportEngineTest, ARowWithoutAModelMeetsGoodsWhoseModelIsEmptyOrNull)
{
    db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES "
                            "('C03', '电器', '收音机', '', '台'), ('D04', '家具', '凳子', NULL, '把')"));
    const QString file = dir.filePath(QStringLiteral("nomodel.dbf"));
    writeDbf(file,
             {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("类别"), 'C', 10}, {QStringLiteral("名称"), 'C', 10},
              {QStringLiteral("型号"), 'C', 10}},
             {{QStringLiteral("X1"), QStringLiteral("电器"), QStringLiteral("收音机"), QString()},
              {QStringLiteral("X2"), QStringLiteral("家具"), QStringLiteral("凳子"), QString()},
              {QStringLiteral("X3"), QStringLiteral("电器"), QStringLiteral("冰箱"), QString()}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{1, 1, true});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.added, 1);
    EXPECT_TRUE(s.errors.isEmpty()) << s.errors.join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 名称 = '收音机'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 名称 = '凳子'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码 = 'X3'")), 1);

    // reporting the collision instead names the key that was met
    shownErrors.clear();
    auto again = source->rows(0);
    const ImportSummary reported = run(map, *again, ImportOptions{1, 0, true});
    ASSERT_EQ(reported.errors.size(), 3) << reported.errors.join(u'\n').toStdString();
    EXPECT_TRUE(reported.errors[0].contains(QStringLiteral("[名称]='收音机'"))) << reported.errors[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), 5);
}

// Goods listed without a code are told apart by their category, name and model: a missing code is
// no code two rows share. The second row without one was refused for meeting the first on the goods
// code (or, with collisions passed over, left out); a row that is the twin of goods the set holds
// without a code still meets them. A stock list that names goods without a code then cannot say
// which of them it means, and is refused row by row instead of going to the first.
TEST_F(ImportEngineTest, GoodsWithoutACodeAreToldApartByTheirDescription)
{
    db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES (NULL, '杂货', '扫帚', NULL, '把')"));
    const QString file = dir.filePath(QStringLiteral("nocode.dbf"));
    writeDbf(file,
             {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("类别"), 'C', 10}, {QStringLiteral("名称"), 'C', 10},
              {QStringLiteral("型号"), 'C', 10}},
             {{QString(), QStringLiteral("杂货"), QStringLiteral("拖把"), QString()},
              {QString(), QStringLiteral("杂货"), QStringLiteral("水桶"), QString()},
              {QString(), QStringLiteral("杂货"), QStringLiteral("扫帚"), QString()}});
    for (const int conflict : {0, 1}) {
        SCOPED_TRACE(conflict);
        db->exec(QStringLiteral("DELETE FROM 货品信息表 WHERE 名称 IN ('拖把', '水桶')"));
        auto source = OpenExternalSource(file);
        ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
        auto rows = source->rows(0);
        const ImportSummary s = run(map, *rows, ImportOptions{2, conflict, true});
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(s.added, 2);
        EXPECT_EQ(s.errors.size(), conflict == 0 ? 1 : 0) << s.errors.join(u'\n').toStdString();
        EXPECT_TRUE(s.errors.value(0).contains(QStringLiteral("[名称]='扫帚'")) || conflict == 1) << s.errors.value(0).toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码 IS NULL")), 3);
    }

    QDir(dir.path()).mkdir(QStringLiteral("stock"));
    const QString stock = dir.filePath(QStringLiteral("stock/nocode.dbf"));
    writeDbf(stock, {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("货位"), 'C', 10}, {QStringLiteral("数量"), 'N', 8}},
             {{QString(), QStringLiteral("一号库"), QStringLiteral("5")}});
    auto source = OpenExternalSource(stock);
    ImportTableMap map = mapByName(QStringLiteral("当前库存表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{1, 0, true});
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.errors, QStringList{QStringLiteral("1\t字段[货品编码]无值,相关表[货品信息表]中无值的记录不止一条.\t[]")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 当前库存表")), 0);
}

// Goods meeting the goods of the set on one key or on both: the goods code, and the category, name
// and model together. A row that meets a record on one key only names that key and the row it met;
// a row that meets on several keys names each; a row whose every key meets one record names them
// all with that record, one the run itself added too.
TEST_F(ImportEngineTest, EachKeyARowMeetsIsNamedWithTheRowItMet)
{
    const QString file = dir.filePath(QStringLiteral("goods.dbf"));
    writeDbf(file,
             {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("类别"), 'C', 10}, {QStringLiteral("名称"), 'C', 20},
              {QStringLiteral("型号"), 'C', 10}, {QStringLiteral("单位"), 'C', 4}},
             {{QStringLiteral("A01"), QStringLiteral("电器"), QStringLiteral("新电视"), QStringLiteral("N-1"), QStringLiteral("台")},
              {QStringLiteral("C03"), QStringLiteral("家具"), QStringLiteral("红木椅子"), QStringLiteral("Y-2"), QStringLiteral("把")},
              {QStringLiteral("A01"), QStringLiteral("家具"), QStringLiteral("红木椅子"), QStringLiteral("Y-2"), QStringLiteral("把")},
              {QStringLiteral("B02"), QStringLiteral("家具"), QStringLiteral("红木椅子"), QStringLiteral("Y-2"), QStringLiteral("把")},
              {QStringLiteral("D04"), QStringLiteral("家具"), QStringLiteral("方凳"), QStringLiteral("F-1"), QStringLiteral("个")},
              {QStringLiteral("D04"), QStringLiteral("家具"), QStringLiteral("方凳"), QStringLiteral("F-1"), QStringLiteral("个")}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{1, 0, true});
    EXPECT_EQ(s.result, 0);
    const QString chair = QStringLiteral("[类别]='家具' And [名称]='红木椅子' And [型号]='Y-2'");
    EXPECT_EQ(s.errors,
              (QStringList{QStringLiteral("1\t单个排它性关键字已经存在\tA01;排它条件:[货品编码]='A01';冲突行号:1"),
                           QStringLiteral("2\t单个排它性关键字已经存在\tC03;排它条件:") + chair + QStringLiteral(";冲突行号:2"),
                           QStringLiteral("3\t单个排它性关键字已经存在\tA01;排它条件:[货品编码]='A01';冲突行号:1;排它条件:") + chair
                               + QStringLiteral(";冲突行号:2"),
                           QStringLiteral("4\t具有相同关键字的记录已经存在.\tB02;排它条件:[货品编码]='B02' And ") + chair
                               + QStringLiteral(";冲突行号:2"),
                           QStringLiteral("6\t具有相同关键字的记录已经存在.\tD04;排它条件:[货品编码]='D04' And [类别]='家具' And "
                                          "[名称]='方凳' And [型号]='F-1';冲突行号:3")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), 2) << "the run is taken back whole";

    // Passed over, they leave no error and add only the goods that met none.
    auto again = source->rows(0);
    const ImportSummary skipped = run(map, *again, ImportOptions{1, 1, true});
    EXPECT_EQ(skipped.result, 1);
    EXPECT_TRUE(skipped.errors.isEmpty()) << skipped.errors.join(u'|').toStdString();
    EXPECT_EQ(skipped.added, 1);
}

// A goods list imported a second time: every row meets its twin and is an error naming the row it
// met. Naming it costs the same for every row however long the list is: twice the rows twice the
// work, counted in the database's own steps, give or take the fixed work of a run, not four times.
TEST_F(ImportEngineTest, RowsMetAgainAreNamedAtTheSameCostHoweverManyThereAre)
{
    const auto stepsToImport = [this](int rows) -> qint64 {
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        QList<QStringList> lines;
        {
            Transaction filling(*db);
            for (int i = 0; i < rows; ++i) {
                const QString code = QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0'));
                db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (?, 'K', ?, '个')"),
                         {code, QStringLiteral("货品%1").arg(i)});
                lines << QStringList{code, QStringLiteral("K"), QStringLiteral("货品%1").arg(i), QStringLiteral("个")};
            }
            filling.commit();
        }
        // A table of its own folder: the folder of a .dbf file is its database.
        QDir(dir.path()).mkpath(QStringLiteral("list%1").arg(rows));
        const QString file = dir.filePath(QStringLiteral("list%1/goods.dbf").arg(rows));
        writeDbf(file,
                 {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("类别"), 'C', 10}, {QStringLiteral("名称"), 'C', 20},
                  {QStringLiteral("单位"), 'C', 4}},
                 lines);
        auto source = OpenExternalSource(file);
        ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
        auto rowsOf = source->rows(0);
        qint64 steps = 0;
        sqlite3_trace_v2(
            db->handle(), SQLITE_TRACE_PROFILE,
            [](unsigned, void *counter, void *statement, void *) {
                *static_cast<qint64 *>(counter) += sqlite3_stmt_status(static_cast<sqlite3_stmt *>(statement),
                                                                       SQLITE_STMTSTATUS_VM_STEP, 1);
                return 0;
            },
            &steps);
        const ImportSummary s = run(map, *rowsOf, ImportOptions{1, 0, true});
        sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
        EXPECT_EQ(s.errors.size(), rows);
        EXPECT_EQ(s.errors.value(rows - 1),
                  QStringLiteral("%1\t具有相同关键字的记录已经存在.\t%2;排它条件:[货品编码]='%2' And [类别]='K' And [名称]='货品%3' "
                                 "And [型号]='';冲突行号:%1")
                      .arg(rows).arg(lines.value(rows - 1).value(0)).arg(rows - 1));
        return steps;
    };
    const qint64 small = stepsToImport(100), middle = stepsToImport(200), large = stepsToImport(400);
    const double growth = double(large - middle) / double(middle - small);
    EXPECT_LT(growth, 3.0) << small << " " << middle << " " << large;
}

// The memo field of a dBASE IV table reads its texts from the memo file beside it, where each text
// has a block header with its length and the blocks are 64 bytes; a blank block number is no text.
TEST_F(ImportEngineTest, MemoTextsOfADbaseIvTable)
{
    const QString file = dir.filePath(QStringLiteral("notes.dbf"));
    writeDbf(file, {{QStringLiteral("CODE"), 'C', 10}, {QStringLiteral("NOTE"), 'M', 10}},
             {{QStringLiteral("A"), QStringLiteral("         1")}, {QStringLiteral("B"), QStringLiteral("         3")},
              {QStringLiteral("C"), QString()}});
    {
        QFile table(file);
        ASSERT_TRUE(table.open(QIODevice::ReadWrite));
        table.write("\x8B", 1);   // dBASE IV with memo
    }
    const QStringList texts{QStringLiteral("第一行\r\n第二行，内容超过一个块的长度：") + QStringLiteral("甲乙丙").repeated(12),
                            QStringLiteral("短 \x1A 含结束符")};
    QByteArray memo(64, '\0');
    memo[20] = 64;   // block size, little-endian
    for (const QString &text : texts) {
        const QByteArray bytes = toGbk(text);
        QByteArray block("\xFF\xFF\x08\x00", 4);
        block.append(4, char(0));
        qToLittleEndian<quint32>(quint32(bytes.size() + 8), block.data() + 4);
        block += bytes;
        block.append(QByteArray((64 - block.size() % 64) % 64, '\0'));
        memo += block;
    }
    ASSERT_EQ(memo.size(), 64 * 4);   // blocks 1 and 2 for the first text, 3 for the second
    writeFile(dir.filePath(QStringLiteral("NOTES.DBT")), memo);
    auto source = OpenExternalSource(file);
    auto rows = source->rows(0);
    QVector<QVariant> values;
    QStringList read;
    while (rows->next(values))
        read << values.value(0).toString() + QLatin1Char('|') + (values.value(1).isNull() ? QStringLiteral("<null>") : values.value(1).toString());
    EXPECT_EQ(read.join(QLatin1Char('\n')).toStdString(),
              (QStringList{QStringLiteral("A|") + texts[0], QStringLiteral("B|") + texts[1], QStringLiteral("C|<null>")})
                  .join(QLatin1Char('\n'))
                  .toStdString());
}

// Other programs cut a text to its character field's width by bytes (as shapelib's writer does), so a
// field may end in the first byte of a two-byte character. That half is lost with the cut, and the
// next field reads as it was written rather than starting with a character made of it.
TEST_F(ImportEngineTest, ATextCutInsideACharacterLeavesTheNextFieldWhole)
{
    const QString file = dir.filePath(QStringLiteral("cut.dbf"));
    writeDbf(file, {{QStringLiteral("NAME"), 'C', 5}, {QStringLiteral("CODE"), 'C', 4}, {QStringLiteral("NOTE"), 'C', 3}},
             {{QStringLiteral("王五六"), QStringLiteral("A001"), QStringLiteral("甲乙")},
              {QStringLiteral("甲乙"), QStringLiteral("B002"), QStringLiteral("x")},
              {QStringLiteral("丙丁戊"), QStringLiteral("C003"), QStringLiteral("ab")}});
    auto source = OpenExternalSource(file);
    auto rows = source->rows(0);
    QVector<QVariant> values;
    QStringList read;
    while (rows->next(values))
        read << values.value(0).toString() + QLatin1Char('|') + values.value(1).toString() + QLatin1Char('|')
                    + values.value(2).toString();
    EXPECT_EQ(read.join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("王五|A001|甲\n甲乙|B002|x\n丙丁|C003|ab").toStdString());
}

// A FoxPro table keeps its memos in an .fpt file (big-endian block headers); a table whose memo file
// is missing is refused at the first memo it refers to instead of importing its rows without them.
TEST_F(ImportEngineTest, MemoTextsOfAFoxProTableAndAMissingMemoFile)
{
    const QString file = dir.filePath(QStringLiteral("fox.dbf"));
    writeDbf(file, {{QStringLiteral("CODE"), 'C', 10}, {QStringLiteral("NOTE"), 'M', 10}},
             {{QStringLiteral("A"), QStringLiteral("         8")}, {QStringLiteral("B"), QStringLiteral("        10")},
              {QStringLiteral("C"), QString()}});
    {
        QFile table(file);
        ASSERT_TRUE(table.open(QIODevice::ReadWrite));
        table.write("\xF5", 1);   // FoxPro with memo
    }
    const QStringList texts{QStringLiteral("第一行\r\n第二行，内容超过一个块的长度：") + QStringLiteral("甲乙丙").repeated(8),
                            QStringLiteral("短备注")};
    QByteArray memo(512, '\0');
    qToBigEndian<quint16>(64, memo.data() + 6);   // block size
    for (const QString &text : texts) {
        const QByteArray bytes = toGbk(text);
        QByteArray block(8, '\0');
        qToBigEndian<quint32>(1, block.data());
        qToBigEndian<quint32>(quint32(bytes.size()), block.data() + 4);
        block += bytes;
        block.append(QByteArray((64 - block.size() % 64) % 64, '\0'));
        memo += block;
    }
    ASSERT_EQ(memo.size(), 64 * 11);   // blocks 8 and 9 for the first text, 10 for the second
    writeFile(dir.filePath(QStringLiteral("FOX.FPT")), memo);
    const auto readAllRows = [&] {
        auto source = OpenExternalSource(file);
        auto rows = source->rows(0);
        QVector<QVariant> values;
        QStringList read;
        while (rows->next(values))
            read << values.value(0).toString() + QLatin1Char('|')
                        + (values.value(1).isNull() ? QStringLiteral("<null>") : values.value(1).toString());
        return read;
    };
    EXPECT_EQ(readAllRows().join(QLatin1Char('\n')).toStdString(),
              (QStringList{QStringLiteral("A|") + texts[0], QStringLiteral("B|") + texts[1], QStringLiteral("C|<null>")})
                  .join(QLatin1Char('\n'))
                  .toStdString());

    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("FOX.FPT"))));
    try {
        readAllRows();
        ADD_FAILURE() << "the rows were read without their memos";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("备注文件"))) << e.message().toStdString();
    }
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

TEST_F(ImportEngineTest, AnotherAccountSetGivesNoPasswordsOfItsUsers)
{
    // Any table of another account set (a colleague's set, an older backup) may be a source; the
    // users' passwords in its settings table, of today's form or left in clear by an older program,
    // must not reach a table of this set, where any window or export would show them.
    const QString otherPath = dir.filePath(QStringLiteral("other.dat"));
    {
        auto other = CreateAccountSet(otherPath, kTestPassword, {});
        other->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, '张三', ?), "
                                   "('Operator', 0, '李四', 'clear-pw-4')"),
                    {ProtectPassword(QStringLiteral("secret-3"), PasswordCost::Minimal)});
    }
    QStringList secrets;
    {
        OpenOptions options;
        options.password = kTestPassword;
        auto other = Database::open(otherPath, options);
        for (QSqlQuery q = other->exec(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type='Operator' AND Demo<>''"));
             q.next();)
            secrets << q.value(0).toString();
    }
    ASSERT_GE(secrets.size(), 2);

    auto source = OpenExternalSource(otherPath, kTestPassword);
    const int table = source->tables().indexOf(QStringLiteral("系统信息表"));
    ASSERT_GE(table, 0);
    const QStringList fields = source->fields(table);
    const int name = fields.indexOf(QStringLiteral("Value"));
    ASSERT_GE(name, 0);
    auto rows = source->rows(table);
    QStringList names, read;
    for (QVector<QVariant> values; rows->next(values);) {
        names << values.value(name).toString();
        for (const QVariant &v : values)
            read << v.toString();
    }
    EXPECT_TRUE(names.contains(QStringLiteral("张三")));
    EXPECT_TRUE(names.contains(QStringLiteral("李四")));
    for (const QString &secret : secrets)
        EXPECT_FALSE(read.contains(secret)) << "read: " << secret.toStdString();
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

// An amount no amount column can hold is one of the row's errors, named with its value; it is not
// stored as the largest amount. The largest amount itself is imported as it is.
TEST_F(ImportEngineTest, AnAmountBeyondTheRangeIsAnErrorOfItsRow)
{
    const QString file = dir.filePath(QStringLiteral("amounts.dbf"));
    writeDbf(file,
             {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("名称"), 'C', 10}, {QStringLiteral("警戒库存"), 'C', 24}},
             {{QStringLiteral("G1"), QStringLiteral("甲"), QStringLiteral("1e20")},
              {QStringLiteral("G2"), QStringLiteral("乙"), QStringLiteral("-922337203685478")},
              {QStringLiteral("G3"), QStringLiteral("丙"), QStringLiteral("922337203685477")},
              {QStringLiteral("G4"), QStringLiteral("丁"), QStringLiteral("12.34565")}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{2, 0, true});
    ASSERT_EQ(s.errors.size(), 2) << s.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(s.errors[0].startsWith(QStringLiteral("1\t字段[警戒库存]的值[100000000000000000000]超出了数值范围.")))
        << s.errors[0].toStdString();
    EXPECT_TRUE(s.errors[1].startsWith(QStringLiteral("2\t字段[警戒库存]的值[-922337203685478]超出了数值范围.")))
        << s.errors[1].toStdString();
    EXPECT_EQ(s.added, 2);
    QSqlQuery q = db->exec(QStringLiteral("SELECT 货品编码, 警戒库存 FROM 货品信息表 WHERE 货品编码 IN ('G1', 'G2', 'G3', 'G4') ORDER BY 货品编码"));
    EXPECT_EQ(rowTexts(q, Amounts::AsCurrency), (QStringList{"G3|922337203685477", "G4|12.3456"}));
}

// An error item is three fields on one line (row, description, reference), as the error list shows
// them and the log keeps them: a tab or a line break inside the value it names (a cell of a sheet
// written on two lines) is shown as a blank. The tab moved the rest of the description into the
// reference column and the reference out of the list, and the line break cut the item in the log.
TEST_F(ImportEngineTest, AnErrorItemKeepsItsThreeFieldsWhateverTheValueHolds)
{
    const QString file = dir.filePath(QStringLiteral("breaks.dbf"));
    writeDbf(file,
             {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("名称"), 'C', 10}, {QStringLiteral("警戒库存"), 'C', 24}},
             {{QStringLiteral("H1"), QStringLiteral("甲"), QStringLiteral("1\t2")},
              {QStringLiteral("H2"), QStringLiteral("乙"), QStringLiteral("3\r\n4")},
              {QStringLiteral("H3"), QStringLiteral("丙"), QStringLiteral("5\n6")}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{1, 0, true});
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.errors, (QStringList{QStringLiteral("1\t字段[警戒库存]的值[1 2]不是有效的数值.\t[1 2]"),
                                     QStringLiteral("2\t字段[警戒库存]的值[3 4]不是有效的数值.\t[3 4]"),
                                     QStringLiteral("3\t字段[警戒库存]的值[5 6]不是有效的数值.\t[5 6]")}));
    EXPECT_EQ(shownErrors, s.errors);
}

// Dates typed in the long form of the Chinese locale, with or without a time, land as those moments;
// a day the calendar does not have is its row's error.
TEST_F(ImportEngineTest, DatesInTheChineseLongFormAreRead)
{
    const QString file = dir.filePath(QStringLiteral("dates.dbf"));
    writeDbf(file,
             {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("名称"), 'C', 10}, {QStringLiteral("访问时间"), 'C', 24}},
             {{QStringLiteral("D1"), QStringLiteral("甲"), QStringLiteral("2024年1月5日")},
              {QStringLiteral("D2"), QStringLiteral("乙"), QStringLiteral("2024年12月31日 18:30")},
              {QStringLiteral("D3"), QStringLiteral("丙"), QStringLiteral("2024年02月29日23:59:59")},
              {QStringLiteral("D4"), QStringLiteral("丁"), QStringLiteral("2023年2月29日")}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{2, 0, true});
    ASSERT_EQ(s.errors.size(), 1) << s.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(s.errors[0].startsWith(QStringLiteral("4\t字段[访问时间]的值[2023年2月29日]不是有效的日期."))) << s.errors[0].toStdString();
    EXPECT_EQ(s.added, 3);
    QSqlQuery q = db->exec(QStringLiteral("SELECT 货品编码, 访问时间 FROM 货品信息表 WHERE 货品编码 IN ('D1', 'D2', 'D3', 'D4') ORDER BY 货品编码"));
    EXPECT_EQ(rowTexts(q), (QStringList{"D1|2024-01-05 00:00:00", "D2|2024-12-31 18:30:00", "D3|2024-02-29 23:59:59"}));
}

// A time of day without a date, typed into a sheet's date column, arrives as the set keeps a bare
// time: on the zero date 1899-12-30, which the program shows as the time alone. It arrived on
// 1900-01-01, a date of its own that every view showed in front of the time.
TEST_F(ImportEngineTest, ATimeOfDayAloneArrivesOnTheZeroDate)
{
    const QString file = dir.filePath(QStringLiteral("times.dbf"));
    writeDbf(file,
             {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("名称"), 'C', 10}, {QStringLiteral("访问时间"), 'C', 24}},
             {{QStringLiteral("T1"), QStringLiteral("甲"), QStringLiteral("18:30")},
              {QStringLiteral("T2"), QStringLiteral("乙"), QStringLiteral("8:05:09")},
              {QStringLiteral("T3"), QStringLiteral("丙"), QStringLiteral("0:00")}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{1, 0, true});
    ASSERT_EQ(s.result, 1) << s.errors.join(QLatin1Char('|')).toStdString();
    QSqlQuery q = db->exec(QStringLiteral("SELECT 货品编码, 访问时间 FROM 货品信息表 WHERE 货品编码 LIKE 'T*' ORDER BY 货品编码"));
    EXPECT_EQ(rowTexts(q), (QStringList{"T1|1899-12-30 18:30:00", "T2|1899-12-30 08:05:09", "T3|1899-12-30 00:00:00"}));
}

// A .dbf table cut short in its fourth record, as a copy broken off half-way leaves it: the import
// fails at the missing record and keeps nothing, rather than taking the three rows before it for the
// whole table.
TEST_F(ImportEngineTest, ADbfTableCutShortIsNoTableOfFewerRows)
{
    const QString file = dir.filePath(QStringLiteral("short.dbf"));
    QList<QStringList> records;
    for (int i = 1; i <= 5; ++i)
        records << QStringList{QStringLiteral("S%1").arg(i), QStringLiteral("货品%1").arg(i)};
    writeDbf(file, {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("名称"), 'C', 10}}, records);
    QFile cut(file);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    const qint64 header = 32 + 2 * 32 + 1, record = 1 + 10 + 10;
    ASSERT_TRUE(cut.resize(header + 3 * record + 7));
    cut.close();
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表"));
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{2, 0, true});
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), before);
    ASSERT_GE(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[ui.messages.size() - 2].text.startsWith(QStringLiteral("dBASE 表的第 4 条记录无法读取.")))
        << ui.messages[ui.messages.size() - 2].text.toStdString();
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导入失败!"));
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

// The moments, times of day and packed decimal numbers of a Paradox table read as the library itself
// writes them out: a timestamp with its time, at the ends of a day, a month and a year, a time of day
// alone, and amounts with four decimals, negative and zero; an empty cell stays empty.
TEST_F(ImportEngineTest, MomentsTimesAndDecimalsOfAParadoxTable)
{
    const QString file = dir.filePath(QStringLiteral("seen.db"));
    pxdoc_t *doc = PX_new();
    pxfield_t *fields = static_cast<pxfield_t *>(doc->malloc(doc, 4 * sizeof(pxfield_t), "test"));
    const struct { const char *name; char type; int length, decimals; } layout[] = {
        {"CODE", pxfAlpha, 10, 0}, {"SEEN", pxfTimestamp, 8, 0}, {"AT", pxfTime, 4, 0}, {"AMOUNT", pxfBCD, 17, 4}};
    for (int i = 0; i < 4; ++i) {
        fields[i].px_fname = PX_strdup(doc, layout[i].name);
        fields[i].px_ftype = layout[i].type;
        fields[i].px_flen = layout[i].length;
        fields[i].px_fdc = layout[i].decimals;
    }
    ASSERT_EQ(PX_create_file(doc, fields, 4, QFile::encodeName(file).constData(), pxfFileTypNonIndexDB), 0);
    const struct
    {
        const char *code;
        QDateTime seen;   // invalid: an empty cell
        int atMs;         // -1: an empty cell
        const char *amount;   // nullptr: an empty cell
        const char *expected;
    } cases[] = {
        {"Y1", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), 86399000, "1234567.1234",
         "Y1|2026-12-31 23:59:59|23:59:59|1234567.1234"},
        {"M2", QDateTime(QDate(2024, 2, 29), QTime(12, 0, 1)), 0, "-0.0001", "M2|2024-02-29 12:00:01|00:00:00|-0.0001"},
        {"D3", QDateTime(QDate(2000, 1, 31), QTime(0, 0)), 45296000, "0", "D3|2000-01-31 00:00:00|12:34:56|0"},
        {"E4", QDateTime(), -1, nullptr, "E4|-|-|-"},
    };
    QByteArray record(39, '\0');
    for (const auto &c : cases) {
        record.fill('\0');
        QByteArray code(c.code);
        PX_put_data_alpha(doc, record.data(), 10, code.data());
        if (c.seen.isValid()) {
            const QDate d = c.seen.date();
            const double ms = double(PX_GregorianToSdn(d.year(), d.month(), d.day()) - 1721425) * 86400000.0
                              + c.seen.time().msecsSinceStartOfDay();
            // The value is the moment as the library reads it back.
            char *shown = PX_timestamp2string(doc, ms, "Y-m-d H:i:s");
            EXPECT_EQ(QString::fromLatin1(shown), c.seen.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            doc->free(doc, shown);
            PX_put_data_double(doc, record.data() + 10, 8, ms);
        }
        if (c.atMs >= 0)
            PX_put_data_long(doc, record.data() + 18, 4, c.atMs);
        if (c.amount) {
            QByteArray amount(c.amount);
            PX_put_data_bcd(doc, record.data() + 22, 4, amount.data());
        }
        PX_put_record(doc, record.data());
    }
    PX_close(doc);
    PX_delete(doc);

    auto source = OpenExternalSource(file);
    auto rows = source->rows(0);
    QStringList read;
    QVector<QVariant> values;
    while (rows->next(values)) {
        QStringList cells;
        for (const QVariant &v : values)
            cells << (v.isNull() ? QStringLiteral("-")
                                 : v.typeId() == QMetaType::Double ? Currency::fromVariant(v).toString() : v.toString());
        read << cells.join(QLatin1Char('|'));
    }
    QStringList expected;
    for (const auto &c : cases)
        expected << QString::fromLatin1(c.expected);
    EXPECT_EQ(read.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());

    // Imported into a date column, the moment keeps its time.
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), {});
    for (ImportField &f : map.fields)
        f.Selected = false;
    for (const auto &[name, source] : {std::pair{"货品编码", "0"}, std::pair{"名称", "0"}, std::pair{"访问时间", "1"},
                                       std::pair{"入库单价", "3"}}) {
        ImportField &f = map.fields[FieldIndexByName(map.fields, QString::fromUtf8(name))];
        f.SourceFields = QString::fromLatin1(source);
        f.Selected = true;
    }
    rows = source->rows(0);
    const ImportSummary s = run(map, *rows);
    EXPECT_EQ(s.added, 4) << s.errors.join(QLatin1Char('\n')).toStdString();
    QSqlQuery stored = db->exec(QStringLiteral("SELECT 货品编码, 访问时间, 入库单价 FROM 货品信息表 "
                                               "WHERE 货品编码 IN ('Y1', 'M2', 'D3', 'E4') ORDER BY 货品编码"));
    EXPECT_EQ(rowTexts(stored, Amounts::AsCurrency).join(QLatin1Char(' ')).toStdString(),
              "D3|2000-01-31 00:00:00|0 E4|<null>|0 M2|2024-02-29 12:00:01|-0.0001 Y1|2026-12-31 23:59:59|1234567.1234");
}

// A single-precision column of an Access table holds its numbers to seven digits: 0.1 is read as
// 0.1 and reaches a text column and a number column as 0.1, not as the 0.100000001490116 that the
// same bits make as a double.
TEST_F(ImportEngineTest, SinglePrecisionNumbersOfAnAccessTableArriveAsWritten)
{
    const QList<JetColumn> columns{{QStringLiteral("货品编码"), 10}, {QStringLiteral("型号"), 6}, {QStringLiteral("入库单价"), 6}};
    const QList<QVariantList> rows{{QStringLiteral("S01"), 0.1, 0.1}, {QStringLiteral("S02"), 2.675, 1234.567},
                                   {QStringLiteral("S03"), 16777216.0, -0.3}};
    const QString file = dir.filePath(QStringLiteral("single.mdb"));
    writeFile(file, JetFile(true).database(QStringLiteral("清单"), columns, rows));
    auto source = OpenExternalSource(file);
    ASSERT_TRUE(source);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto importRows = source->rows(0);
    const ImportSummary s = run(map, *importRows);
    EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
    QStringList got;
    QSqlQuery q = db->exec(QStringLiteral("SELECT 货品编码, 型号, 入库单价 FROM 货品信息表 WHERE 货品编码 IN ('S01', 'S02', 'S03') ORDER BY 货品编码"));
    while (q.next())
        got << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
    EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), "S01|0.1|0.1 S02|2.675|1234.567 S03|16777216|-0.3");
}

// Goods from a table of an Access 2000 file (texts in UTF-16) and of an Access 97 file (texts in
// the file's code page, GBK), the file only read.
TEST_F(ImportEngineTest, GoodsFromAccessDatabasesOfBothFormats)
{
    const QList<JetColumn> columns{{QStringLiteral("货品编码"), 10}, {QStringLiteral("名称"), 10},
                                   {QStringLiteral("入库单价"), 7},  {QStringLiteral("数量"), 4},
                                   {QStringLiteral("金额"), 5},      {QStringLiteral("日期"), 8},
                                   {QStringLiteral("停用"), 1},      {QStringLiteral("说明"), 12}};
    const QList<QVariantList> rows{{QStringLiteral("C03"), QStringLiteral("景德镇瓷碗"), 12.5, 40, 500.25,
                                    QDateTime(QDate(2024, 3, 1), QTime(8, 30)), true, QStringLiteral("易碎,轻放")},
                                   {QStringLiteral("D04"), QStringLiteral("不锈钢汤勺"), QVariant(), 7, 0.5,
                                    QDateTime(QDate(1998, 12, 31), QTime(0, 0)), false, QVariant()}};
    for (const bool jet4 : {true, false}) {
        SCOPED_TRACE(jet4 ? "Jet 4" : "Jet 3");
        const QString file = dir.filePath(jet4 ? QStringLiteral("goods2000.mdb") : QStringLiteral("goods97.mdb"));
        writeFile(file, JetFile(jet4).database(QStringLiteral("货品清单"), columns, rows));
        QFile original(file);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();

        auto source = OpenExternalSource(file);
        EXPECT_EQ(source->tables(), QStringList{QStringLiteral("货品清单")});
        const QStringList fields = source->fields(0);
        EXPECT_EQ(fields, (QStringList{QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("入库单价"),
                                       QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("日期"),
                                       QStringLiteral("停用"), QStringLiteral("说明")}));
        auto read = source->rows(0);
        EXPECT_EQ(read->count(), 2);
        QVector<QVariant> v;
        ASSERT_TRUE(read->next(v));
        EXPECT_EQ(v.value(0).toString(), QStringLiteral("C03"));
        EXPECT_EQ(v.value(1).toString(), QStringLiteral("景德镇瓷碗"));
        EXPECT_DOUBLE_EQ(v.value(2).toDouble(), 12.5);
        EXPECT_EQ(v.value(3).toLongLong(), 40);
        EXPECT_DOUBLE_EQ(v.value(4).toDouble(), 500.25);
        EXPECT_EQ(v.value(5).toString(), QStringLiteral("2024-03-01 08:30:00"));
        EXPECT_EQ(v.value(6).toString(), QStringLiteral("True"));
        EXPECT_EQ(v.value(7).toString(), QStringLiteral("易碎,轻放"));
        ASSERT_TRUE(read->next(v));
        EXPECT_TRUE(v.value(2).isNull()) << "an empty number stays empty";
        EXPECT_EQ(v.value(5).toString(), QStringLiteral("1998-12-31 00:00:00"));
        EXPECT_EQ(v.value(6).toString(), QStringLiteral("False"));
        EXPECT_TRUE(v.value(7).isNull());
        EXPECT_FALSE(read->next(v));

        // Into 货品信息表 by the field names.
        db->exec(QStringLiteral("DELETE FROM 货品信息表 WHERE 货品编码 IN ('C03', 'D04')"));
        ImportTableMap map = mapByName(QStringLiteral("货品信息表"), fields);
        auto importRows = source->rows(0);
        const ImportSummary s = run(map, *importRows);
        EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(s.added, 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 名称 = '景德镇瓷碗' AND 入库单价 = 12.5")), 1);
        source.reset();
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << "the file is only read";
    }
}

TEST_F(ImportEngineTest, AccessFilesAreRefusedWithAClearMessage)
{
    QFile mdb(dir.filePath(QStringLiteral("old.mdb")));
    ASSERT_TRUE(mdb.open(QIODevice::WriteOnly));
    mdb.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2048, '\0'));
    mdb.close();
    try {
        OpenExternalSource(mdb.fileName());
        ADD_FAILURE();
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 1000);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Microsoft Access")));
    }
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
    const QByteArray sound[] = {JetFile(true).database(QStringLiteral("清单"), columns, rows),
                                JetFile(false).database(QStringLiteral("清单"), columns, rows)};
    QRandomGenerator random(20241214);
    for (int round = 0; round < 600; ++round) {
        const bool jet4 = round % 2 == 1;
        const int pageSize = jet4 ? 4096 : 2048;
        QByteArray bytes;
        if (round >= 300) {
            bytes = sound[jet4 ? 0 : 1];
            const int changes = 1 + random.bounded(12);
            for (int i = 0; i < changes; ++i)
                bytes[pageSize + random.bounded(int(bytes.size()) - pageSize)] = char(random.bounded(256));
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

// A stock list imported over the stock it was taken from, with 更新其它字段: a row of a goods code and
// location that is stored updates that row's quantity (found by the goods' key, not its code text),
// a location the goods has no row at is added, and a row of an unknown code is an error.
TEST_F(ImportEngineTest, AStockListUpdatesTheRowsOfItsCodesAndLocations)
{
    db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '一号库', 5 FROM 货品信息表 WHERE 货品编码='A01'"));
    db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '二号库', 2 FROM 货品信息表 WHERE 货品编码='A01'"));
    db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '一号库', 9 FROM 货品信息表 WHERE 货品编码='B02'"));
    const QString file = dir.filePath(QStringLiteral("stock.dbf"));
    writeDbf(file, {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("货位"), 'C', 10}, {QStringLiteral("数量"), 'N', 12, 4}},
             {{QStringLiteral("A01"), QStringLiteral("一号库"), QStringLiteral("7.5")},
              {QStringLiteral("A01"), QStringLiteral("二号库"), QStringLiteral("2")},
              {QStringLiteral("B02"), QStringLiteral("三号库"), QStringLiteral("0.25")},
              {QStringLiteral("X99"), QStringLiteral("一号库"), QStringLiteral("1")}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("当前库存表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{2, 2, true});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.updated, 2);
    ASSERT_EQ(s.errors.size(), 1) << s.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(s.errors[0].startsWith(QStringLiteral("4\t字段[货品编码]在相关表[货品信息表]中无记录."))) << s.errors[0].toStdString();
    QSqlQuery q = db->exec(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID "
                                          "ORDER BY s.rowid"));
    EXPECT_EQ(rowTexts(q, Amounts::AsCurrency),
              (QStringList{"A01|一号库|7.5", "A01|二号库|2", "B02|一号库|9", "B02|三号库|0.25"}));
}

} // namespace
} // namespace kv::test
