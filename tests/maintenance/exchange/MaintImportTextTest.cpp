// Text as people type and paste it, imported: letters in another case, full-width forms, blanks,
// tabs and line breaks around a value, quotes, LIKE's wildcards and characters beyond the basic
// plane. Each value arrives as it stands (blanks at its ends aside), meets the records it names the
// way the set compares text, and never changes what a search does.
#include "ImportFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace kv::test {
namespace {

class MaintImportText : public ImportFixture
{
protected:
    QStringList rowsOf(const QString &sql)
    {
        QStringList all;
        QSqlQuery q = db->exec(sql);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 4 && q.value(i).isValid(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            all << row.join(QLatin1Char('|'));
        }
        return all;
    }
};

TEST_F(MaintImportText, GoodsOfAnyTextArriveAsTheyStandAndMeetTheirTwinsAsTheSetComparesText)
{
    const QStringList fields{QStringLiteral("货品编码"), QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("型号")};
    struct Case
    {
        QVariantList row;
        const char *arrives;   // the goods row with that code afterwards, or "" when the row is refused
    };
    const Case cases[] = {
        // the code of A01 in small letters: the same code, the row is refused
        {{QStringLiteral("a01"), QStringLiteral("电器"), QStringLiteral("电视机2"), QStringLiteral("T-9")}, ""},
        // blanks, a tab and line breaks pasted around the values go
        {{QStringLiteral(" C03\t"), QStringLiteral("\r\n文具 "), QStringLiteral("　钢笔　"), QStringLiteral("P-1\n")},
         "C03|文具|钢笔|P-1"},
        {{QStringLiteral("𠮷01"), QStringLiteral("食品🍎"), QStringLiteral("𡘙苹果"), QVariant()}, "𠮷01|食品🍎|𡘙苹果|<null>"},
        {{QStringLiteral("E05"), QStringLiteral("书"), QStringLiteral("说\"明'书‘’“”"), QStringLiteral("a\\b")},
         "E05|书|说\"明'书‘’“”|a\\b"},
        {{QStringLiteral("F%_"), QStringLiteral("5%"), QStringLiteral("a_b"), QStringLiteral("[x]*?#")},
         "F%_|5%|a_b|[x]*?#"},
        {{QStringLiteral("G,;|"), QStringLiteral("x,y"), QStringLiteral("a;b|c"), QStringLiteral("(1)")},
         "G,;||x,y|a;b|c|(1)"},
    };
    QList<QVariantList> rows;
    for (const Case &c : cases)
        rows << c.row;
    ListedRows source(rows);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), fields);
    const ImportSummary s = run(map, source, ImportOptions{2, 0, true});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.added, 5);
    ASSERT_EQ(s.errors.size(), 1) << s.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(s.errors[0].startsWith(QStringLiteral("1\t单个排它性关键字已经存在\ta01;排它条件:[货品编码]='a01';冲突行号:1")))
        << s.errors[0].toStdString();
    for (const Case &c : cases) {
        const QString code = c.row[0].toString().trimmed();
        SCOPED_TRACE(code.toStdString());
        if (*c.arrives) {
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT 货品编码, 类别, 名称, 型号 FROM 货品信息表 WHERE 货品编码 = '%1'")
                                 .arg(QString(code).replace(QLatin1Char('\''), QStringLiteral("''")))),
                      QStringList{QString::fromUtf8(c.arrives)});
        }
    }
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 WHERE 货品编码 LIKE 'A*'")),
              QStringList{QStringLiteral("A01|电视机")});
}

// Records name their goods, handler and customer as people type them: the code in another case,
// a name with a full-width blank or a line break after it. Each meets its record; a name that only
// looks like another (a wildcard, a quote) meets none and is named in the error.
TEST_F(MaintImportText, RecordsMeetTheirGoodsHandlerAndCustomerHoweverTheNamesAreTyped)
{
    db->exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('𠮷田')"));
    const QStringList fields{QStringLiteral("出库单号"), QStringLiteral("货品编码"), QStringLiteral("数量"),
                             QStringLiteral("经办人"), QStringLiteral("提货单位"), QStringLiteral("时间")};
    const QString day = QStringLiteral("2024-01-05");
    const QList<QVariantList> rows{
        {1, QStringLiteral("a01"), 2, QStringLiteral("张三　"), QStringLiteral("某公司\r\n"), day},
        {2, QStringLiteral(" b02"), 1, QStringLiteral("𠮷田"), QStringLiteral("o'brien"), day},
        {3, QStringLiteral("A0_"), 1, QStringLiteral("张三"), QStringLiteral("某公司"), day},
        {4, QStringLiteral("A01"), 1, QStringLiteral("张*"), QStringLiteral("某%"), day},
    };
    ListedRows source(rows);
    ImportTableMap map = mapByName(QStringLiteral("出库记录表"), fields);
    const ImportSummary s = run(map, source, ImportOptions{2, 0, true});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(s.errors, (QStringList{QStringLiteral("3\t字段[货品编码]在相关表[货品信息表]中无记录.\t[A0_]"),
                                     QStringLiteral("4\t字段[经办人]在相关表[雇员信息表]中无记录.\t[张*]"),
                                     QStringLiteral("4\t字段[提货单位]在相关表[客户信息表]中无记录.\t[某%]")}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT r.出库单号, g.货品编码, e.姓名, c.客户名称 FROM 出库记录表 r "
                                    "JOIN 货品信息表 g ON g.ID = r.ID JOIN 雇员信息表 e ON e.Emp_ID = r.经办人ID "
                                    "JOIN 客户信息表 c ON c.Cus_ID = r.Cus_ID ORDER BY r.出库单号")),
              (QStringList{QStringLiteral("1|A01|张三|某公司"), QStringLiteral("2|B02|𠮷田|O'Brien")}));
}

// A record's 处理方式 names a processing mode. A plan, a user or a group of the same name is another
// kind of row of the same table and never stands for the mode, whichever of them was made first;
// a name that only such a row holds is no mode.
TEST_F(MaintImportText, AProcessingModeIsMetAmongTheModesOnly)
{
    const auto sysRow = [this](const char *type, const char *value, const char *demo) {
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES (?, 0, ?, ?)"),
                 {QString::fromLatin1(type), QString::fromUtf8(value), demo ? QVariant(QString::fromLatin1(demo)) : QVariant()});
        return db->lastInsertRowId();
    };
    sysRow("Plans", "报损", nullptr);
    sysRow("Operator", "报废", nullptr);
    sysRow("Group", "赠送", nullptr);
    sysRow("Plans", "三月计划", nullptr);
    const qint64 loss = sysRow("DumpMode", "报损", "11011031");
    const qint64 scrap = sysRow("DumpMode", "报废", "11011031");
    const qint64 gift = sysRow("DumpMode", "赠送", "11011031");
    const QStringList fields{QStringLiteral("处理单号"), QStringLiteral("货品编码"), QStringLiteral("货位"), QStringLiteral("数量"),
                             QStringLiteral("价值"), QStringLiteral("经办人"), QStringLiteral("相关单位"),
                             QStringLiteral("处理方式"), QStringLiteral("时间")};
    const QString day = QStringLiteral("2024-01-05");
    const QList<QVariantList> rows{
        {1, QStringLiteral("A01"), QStringLiteral("L"), 1, 10, QStringLiteral("张三"), QStringLiteral("某公司"), QStringLiteral("报损"), day},
        {2, QStringLiteral("A01"), QStringLiteral("L"), 1, 10, QStringLiteral("张三"), QStringLiteral("某公司"), QStringLiteral("报废"), day},
        {3, QStringLiteral("A01"), QStringLiteral("L"), 1, 10, QStringLiteral("张三"), QStringLiteral("某公司"), QStringLiteral("赠送 "), day},
        {4, QStringLiteral("A01"), QStringLiteral("L"), 1, 10, QStringLiteral("张三"), QStringLiteral("某公司"), QStringLiteral("三月计划"), day},
    };
    ListedRows source(rows);
    ImportTableMap map = mapByName(QStringLiteral("处理记录表"), fields);
    const ImportSummary s = run(map, source, ImportOptions{2, 0, true});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.added, 3);
    EXPECT_EQ(s.errors, QStringList{QStringLiteral("4\t字段[处理方式]在相关表[系统信息表]中无记录.\t[三月计划]")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT 处理单号, DumpMode_ID FROM 处理记录表 ORDER BY 处理单号")),
              (QStringList{QStringLiteral("1|%1").arg(loss), QStringLiteral("2|%1").arg(scrap), QStringLiteral("3|%1").arg(gift)}));
}

// A table of another program's SQLite database is read in the order its rows were written, even when
// one index holds every column of it (a list of names kept unique): the first of two equal names is
// the one written first, the error names the row where the file has it, and the names arrive in the
// file's order.
TEST_F(MaintImportText, ATableOfAnSqliteFileIsReadInTheOrderItsRowsWereWritten)
{
    const QString file = dir.filePath(QStringLiteral("names.sqlite"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maint_names"));
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE 员工 (姓名 TEXT UNIQUE)")));
        for (const char *name : {"王五", "张三", "李四", "赵六"})
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO 员工 VALUES ('%1')").arg(QString::fromUtf8(name))));
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maint_names"));
    auto source = OpenExternalSource(file);
    ASSERT_EQ(source->tables(), QStringList{QStringLiteral("员工")});
    ImportTableMap map = mapByName(QStringLiteral("雇员信息表"), {QStringLiteral("姓名")});
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{2, 0, true});
    EXPECT_EQ(s.added, 3);
    ASSERT_EQ(s.errors.size(), 1);
    EXPECT_TRUE(s.errors[0].startsWith(QStringLiteral("2\t具有相同关键字的记录已经存在.\t张三"))) << s.errors[0].toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT 姓名 FROM 雇员信息表 WHERE 姓名 <> '张三' ORDER BY Emp_ID")),
              (QStringList{QStringLiteral("王五"), QStringLiteral("李四"), QStringLiteral("赵六")}));
}

} // namespace
} // namespace kv::test
