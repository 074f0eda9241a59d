/*
 * Pins down the rules the database layer puts on columns, tables and views, mostly through one
 * goods table built anew for each test. Writes go in as plain SQL through execAffected or exec, or
 * in the old dialect through execLegacy. A refused call must throw a DbError, which errorOf turns
 * into its number, with 0 standing for success. After a refusal the tests read the table again,
 * because the number alone does not prove that nothing changed. Later tests change the schema and
 * check that rows, rules, numbering and views come through it.
 */
#include "DatabaseTestSupport.h"
#include "../support/LocalTimeZone.h"
#include "platform/Currency.h"

using namespace kv;
using namespace kv::test;

namespace {

class PlatformDatabaseSchema : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // Null and empty text are both forbidden here, and each has its own error number, so the
        // two flags can be told apart in the tests.
        FieldDef code = FieldDef::text(QStringLiteral("货品编码"), 10);
        code.required = true;
        code.allowZeroLength = false;
        FieldDef price = FieldDef::of(QStringLiteral("单价"), FieldType::Currency);
        price.defaultValue = 0;
        db->createTable(QStringLiteral("货品信息表"),
                        {FieldDef::longAuto(QStringLiteral("ID")), code, FieldDef::text(QStringLiteral("名称"), 10),
                         price, FieldDef::of(QStringLiteral("Complex"), FieldType::Boolean),
                         FieldDef::of(QStringLiteral("访问时间"), FieldType::Date),
                         FieldDef::of(QStringLiteral("备注"), FieldType::Memo)});
        db->createIndex(QStringLiteral("货品信息表"), {QStringLiteral("PrimaryKey"), {QStringLiteral("ID")}, true, true});
        // Uniqueness on the code is what the duplicate cases run into. Since text compares without
        // regard to case, a01 clashes with A01.
        db->createIndex(QStringLiteral("货品信息表"), {QStringLiteral("货品编码"), {QStringLiteral("货品编码")}, true, false});
    }
    int rows() { return db->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(); }
};

} // namespace

// Each write the old engine refused is refused here with its number, whoever writes, and leaves
// nothing behind.
TEST_F(PlatformDatabaseSchema, ColumnRulesRefuseWritesWithTheirNumbers)
{
    // The only row gets ID 1 from the auto number, which the duplicate auto number case below
    // relies on.
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称) VALUES('A01', '螺丝')"));
    struct Case
    {
        const char *name;
        QString sql;
        QVariantList params;
        int expected;
    };
    // The size in Text(10) is counted in bytes, two for a Chinese character: six of them make 12
    // and are refused although they are only six characters, and eleven ASCII letters make 11.
    const std::vector<Case> cases = {
        {"six Chinese characters in Text(10)", "INSERT INTO 货品信息表(货品编码, 名称) VALUES('B01', ?)",
         {QStringLiteral("六个汉字六个")}, DbErr::ValueTooLong},
        {"eleven ASCII characters in Text(10)", "INSERT INTO 货品信息表(货品编码, 名称) VALUES(?, 'x')",
         {QStringLiteral("ABCDEFGHIJK")}, DbErr::ValueTooLong},
        {"update past the size", "UPDATE 货品信息表 SET 名称=? WHERE 货品编码='A01'",
         {QStringLiteral("一二三四五六")}, DbErr::ValueTooLong},
        {"required left out", "INSERT INTO 货品信息表(名称) VALUES('x')", {}, DbErr::RequiredIsNull},
        {"required set to null", "UPDATE 货品信息表 SET 货品编码=NULL", {}, DbErr::RequiredIsNull},
        {"empty text not allowed", "INSERT INTO 货品信息表(货品编码) VALUES('')", {}, DbErr::ZeroLengthNotAllowed},
        {"duplicate unique key", "INSERT INTO 货品信息表(货品编码) VALUES('A01')", {}, DbErr::DuplicateKey},
        {"duplicate differing in case only", "INSERT INTO 货品信息表(货品编码) VALUES('a01')", {},
         DbErr::DuplicateKey},
        {"duplicate auto number", "INSERT INTO 货品信息表(ID, 货品编码) VALUES(1, 'C01')", {}, DbErr::DuplicateKey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { db->execAffected(c.sql, c.params); }), c.expected);
        // The count shows that a refused INSERT added no row; the name read next shows that a
        // refused UPDATE did not touch the old one.
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT 名称 FROM 货品信息表")).toString(), QStringLiteral("螺丝"));
    }
}

// On a machine whose clocks skip a midnight for daylight saving (São Paulo, 2016-10-16), a date of
// that day typed in SQL is stored like any other, not dropped.
TEST_F(PlatformDatabaseSchema, ADateOnADaylightSavingMidnightIsStored)
{
    // It is a named variable so that it lasts to the end of the test; a temporary would be gone
    // before the first statement runs.
    const kv::test::LocalTimeZone zone("America/Sao_Paulo");
    // Without a time the date means 00:00, which does not exist on that day in this zone. The
    // 00:30 of the next statement lies in the same skipped hour.
    db->execLegacy(QStringLiteral("INSERT INTO 货品信息表(货品编码, 访问时间) VALUES('B1', '2016-10-16')"));
    db->execLegacy(QStringLiteral("INSERT INTO 货品信息表(货品编码, 访问时间) VALUES('B2', #2016-10-16 00:30#)"));
    // group_concat leaves out nulls, so a dropped date would show up as a shorter text.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(访问时间, '|') FROM 货品信息表 WHERE 货品编码 IN ('B1', 'B2')"))
                  .toString(),
              QStringLiteral("2016-10-16 00:00:00|2016-10-16 00:30:00"));
}

// A date written as text in the user's SQL is stored as a date, in the stored form every period
// and comparison reads; a text that names no day is refused as the old engine refused it, whoever
// writes it, and changes nothing.
TEST_F(PlatformDatabaseSchema, ADateTypedAsTextIsStoredAsADateOrRefused)
{
    // Reads the column as it is kept, so the tests compare the stored text itself and not a date
    // parsed from it.
    const auto stored = [this](const char *code) {
        return db->scalar(QStringLiteral("SELECT 访问时间 FROM 货品信息表 WHERE 货品编码=?"), {QString::fromLatin1(code)});
    };
    struct Case { const char *code, *typed, *stored; };
    // Each spelling ends up as year, month, day and time with leading zeros, so comparing texts
    // also compares times. A missing time becomes midnight, and the form with slashes and the year
    // last is read month first.
    const Case cases[] = {
        {"A1", "'2024-3-1'", "2024-03-01 00:00:00"},
        {"A2", "'2024/2/29 23:30'", "2024-02-29 23:30:00"},
        {"A3", "'12/31/2024 8:05:09'", "2024-12-31 08:05:09"},
        {"A4", "'2024-12-31 23:59:59'", "2024-12-31 23:59:59"},
        {"A5", "#2025-1-1#", "2025-01-01 00:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The value is put into the SQL text with its own quotes or hash signs, not bound, because
        // the test is about literals as a user types them.
        db->execLegacy(QStringLiteral("INSERT INTO 货品信息表(货品编码, 访问时间) VALUES('%1', %2)")
                           .arg(QString::fromLatin1(c.code), QString::fromLatin1(c.typed)));
        EXPECT_EQ(stored(c.code).toString(), QString::fromLatin1(c.stored));
    }
    // Found by a period of February and March as the record views bound it.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(货品编码) FROM 货品信息表 WHERE 访问时间 >= "
                                        "'2024-02-01 00:00:00' AND 访问时间 < '2024-04-01 00:00:00'")).toString(),
              QStringLiteral("A1,A2"));

    // An UPDATE must convert the text just as an INSERT does.
    db->execLegacy(QStringLiteral("UPDATE 货品信息表 SET 访问时间 = '2024-3-2' WHERE 货品编码 = 'A1'"));
    EXPECT_EQ(stored("A1").toString(), QStringLiteral("2024-03-02 00:00:00"));
    // Writing another column must leave a date that is already stored as it is.
    db->execLegacy(QStringLiteral("UPDATE 货品信息表 SET 名称 = '螺丝' WHERE 货品编码 = 'A1'"));
    EXPECT_EQ(stored("A1").toString(), QStringLiteral("2024-03-02 00:00:00"));

    // Each text fails for its own reason: February 30, February 29 outside a leap year (2024-2-29
    // was accepted above), month 13, a word instead of a date, and hour 25.
    for (const char *typed : {"'2024-2-30'", "'2023-2-29'", "'2024-13-1'", "'明天'", "'2024-3-1 25:00'"}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(errorOf([&] {
                      db->execLegacy(QStringLiteral("INSERT INTO 货品信息表(货品编码, 访问时间) VALUES('B1', %1)")
                                         .arg(QString::fromLatin1(typed)));
                  }),
                  DbErr::TypeMismatch);
        // The same text is tried on an existing row, where a failure must also keep the old date.
        EXPECT_EQ(errorOf([&] {
                      db->execLegacy(QStringLiteral("UPDATE 货品信息表 SET 访问时间 = %1 WHERE 货品编码 = 'A1'")
                                         .arg(QString::fromLatin1(typed)));
                  }),
                  DbErr::TypeMismatch);
        // The five rows are those of the cases above; B1 must never have been added.
        EXPECT_EQ(rows(), 5);
        EXPECT_EQ(stored("A1").toString(), QStringLiteral("2024-03-02 00:00:00"));
    }
}

TEST_F(PlatformDatabaseSchema, TextSizeCountsCodePageBytes)
{
    // Five Chinese characters are ten bytes: they fit exactly; so do ten ASCII letters.
    EXPECT_EQ(errorOf([&] {
                  // Five characters at two bytes each fill the ten bytes exactly.
                  db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称) VALUES('A', ?)"),
                                   {QStringLiteral("五个汉字五")});
              }),
              0);
    EXPECT_EQ(errorOf([&] {
                  // Mixed text is added up by character: 4 letters, 2 Chinese characters and 2
                  // letters give 4 + 4 + 2 = 10 bytes.
                  db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称) VALUES('B', ?)"),
                                   {QStringLiteral("abcd汉字ef")});
              }),
              0);
    EXPECT_EQ(errorOf([&] {
                  // One byte too many: 6 + 4 + 1 = 11, although the text has only nine characters.
                  db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称) VALUES('C', ?)"),
                                   {QStringLiteral("abcdef汉字f")});
              }),
              DbErr::ValueTooLong);
    // errorOf keeps only the number, so the error itself is caught here to get at its message.
    const DbError error = [&] {
        try {
            db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称) VALUES('D', ?)"),
                             {QStringLiteral("一二三四五六")});
        } catch (const DbError &e) {
            return e;
        }
        // Reached only when the insert raised nothing; it gives the check below an error object to
        // look at.
        return DbError(0, {});
    }();
    // The message has to name the column, so that the user can tell which value was too long.
    EXPECT_TRUE(error.message().contains(QStringLiteral("名称"))) << error.message().toStdString();
}

TEST_F(PlatformDatabaseSchema, ColumnsGetTheirDeclaredTypesAndAmountsStayExact)
{
    struct Expect
    {
        const char *column;
        const char *declared;
    };
    QHash<QString, QString> declared;
    QSqlQuery info = db->exec(QStringLiteral("PRAGMA table_info(货品信息表)"));
    // In the rows of table_info, column 1 is the name and column 2 the declared type.
    while (info.next())
        declared.insert(info.value(1).toString(), info.value(2).toString());
    EXPECT_EQ(declared.value(QStringLiteral("单价")), QStringLiteral("REAL"));
    EXPECT_EQ(declared.value(QStringLiteral("Complex")), QStringLiteral("INTEGER"));
    EXPECT_EQ(declared.value(QStringLiteral("访问时间")), QStringLiteral("TEXT"));

    // An integer amount keeps REAL arithmetic: 7 / 2 is 3.5, not 3.
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 单价) VALUES('A', 7)"));
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT 单价 / 2 FROM 货品信息表")).toDouble(), 3.5);
    // Amounts computed in SQL are rounded half-to-even at four decimals.
    db->execAffected(QStringLiteral("UPDATE 货品信息表 SET 单价 = 0.00005"));
    // 0.00005 lies halfway between 0 and 0.0001; the even neighbour is 0.
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT 单价 FROM 货品信息表")).toDouble(), 0.0);
    db->execAffected(QStringLiteral("UPDATE 货品信息表 SET 单价 = 1.23455"));
    // 1.23455 lies between 1.2345 and 1.2346, and the even last digit is the 6.
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT 单价 FROM 货品信息表")).toDouble(), 1.2346);
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 单价) VALUES('B', 0.1 + 0.2)"));
    // In doubles 0.1 + 0.2 gives 0.30000000000000004. The exact comparison with 0.3 holds only
    // because the amount was rounded to four decimals when written.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 单价 FROM 货品信息表 WHERE 货品编码='B'")).toDouble(), 0.3);
    // A column left out gets its default.
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码) VALUES('C')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 单价 FROM 货品信息表 WHERE 货品编码='C'")).toDouble(), 0.0);
}

// An amount column holds what an amount holds: a number beyond it, whoever writes it (user SQL, a
// computed amount, a bound double from an import), is refused as a numeric field overflow and
// leaves the stored amount as it was, instead of the largest amount being stored in its place.
TEST_F(PlatformDatabaseSchema, AnAmountBeyondTheRangeIsRefusedAsANumericOverflow)
{
    // The row that each refused statement must leave at 7.
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 单价) VALUES('A', 7)"));
    struct Case
    {
        const char *name;
        QString sql;
        QVariantList params;
    };
    // The limit is 922337203685477.5807, so 922337203685478 is the first whole number beyond it.
    // In the computed case the factor 900000000000000 would still fit, but the product
    // 1800000000000000 does not, so the result has to be checked and not the literals.
    const std::vector<Case> cases = {
        {"exponent form", "UPDATE 货品信息表 SET 单价 = 1e20", {}},
        {"negative", "UPDATE 货品信息表 SET 单价 = -1e16", {}},
        {"computed", "UPDATE 货品信息表 SET 单价 = 900000000000000 * 2", {}},
        {"whole number", "UPDATE 货品信息表 SET 单价 = 922337203685478", {}},
        {"bound double", "UPDATE 货品信息表 SET 单价 = ?", {1e17}},
        {"inserted", "INSERT INTO 货品信息表(货品编码, 单价) VALUES('B', -922337203685478)", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { db->execAffected(c.sql, c.params); }), 3349);
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT 单价 FROM 货品信息表")).toDouble(), 7.0);
    }
    // The largest and the smallest amounts themselves are held.
    db->execAffected(QStringLiteral("UPDATE 货品信息表 SET 单价 = 922337203685477.5807"));
    // Near this size a double moves in steps of 0.125 and cannot hold .5807 itself. The value is
    // therefore read through Currency, which must give the exact largest amount again.
    EXPECT_EQ(Currency::fromVariant(db->scalar(QStringLiteral("SELECT 单价 FROM 货品信息表"))).toString(),
              QStringLiteral("922337203685477.5807"));
    // A whole number of this size fits a double exactly, so it can be compared as an integer.
    db->execAffected(QStringLiteral("UPDATE 货品信息表 SET 单价 = -922337203685477"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 单价 FROM 货品信息表")).toLongLong(), -922337203685477LL);
}

TEST_F(PlatformDatabaseSchema, MetadataKeepsTheOldAttributes)
{
    const QList<FieldDef> fields = db->fields(QStringLiteral("货品信息表"));
    // This is an ASSERT because the checks below index up to position 6 and would run past the end
    // of a shorter list.
    ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(fields.at(0).name, QStringLiteral("ID"));
    EXPECT_TRUE(fields.at(0).autoIncrement);
    EXPECT_EQ(fields.at(0).type, FieldType::Long);
    EXPECT_EQ(fields.at(1).size, 10);
    EXPECT_TRUE(fields.at(1).required);
    EXPECT_FALSE(fields.at(1).allowZeroLength);
    EXPECT_EQ(fields.at(3).type, FieldType::Currency);
    EXPECT_EQ(fields.at(6).type, FieldType::Memo);
    // The ordinal must equal the position in the list, counted from 0.
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields.at(i).ordinal, i);
    // Column names are found without regard to case: "complex" finds "Complex".
    EXPECT_EQ(db->field(QStringLiteral("货品信息表"), QStringLiteral("complex"))->type, FieldType::Boolean);
    // A missing column gives an empty optional, while a missing table, as in the next check, is an
    // error.
    EXPECT_FALSE(db->field(QStringLiteral("货品信息表"), QStringLiteral("无此列")).has_value());
    EXPECT_EQ(errorOf([&] { db->fields(QStringLiteral("无此表")); }), DbErr::ObjectNotFound);
}

TEST_F(PlatformDatabaseSchema, OurObjectsAreHiddenFromTheUserLists)
{
    db->createTable(QStringLiteral("客户信息表"), {FieldDef::longAuto(QStringLiteral("Cus_ID"))});
    // The list is compared in order as well: huò comes before kè.
    EXPECT_EQ(db->tables(), (QStringList{QStringLiteral("货品信息表"), QStringLiteral("客户信息表")}));
    // The layer's own table exists and can be asked for by name, yet it is absent from the list
    // above.
    EXPECT_TRUE(db->tableExists(QStringLiteral("MSysKV_Info")));
    EXPECT_TRUE(db->views().isEmpty());
}

TEST_F(PlatformDatabaseSchema, AddFieldAndDropFieldKeepRowsAndRaiseTheirNumbers)
{
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称) VALUES('A', '甲')"));
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称) VALUES('B', '乙')"));
    // B took ID 2 and is deleted on purpose: the last check of this test needs a used number that
    // is no longer in the table.
    db->execAffected(QStringLiteral("DELETE FROM 货品信息表 WHERE 货品编码='B'"));

    // Three different mistakes, three numbers: a name already taken, a column that is not there,
    // and a table that is not there.
    EXPECT_EQ(errorOf([&] { db->addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("名称"), 20)); }),
              DbErr::FieldExists);
    EXPECT_EQ(errorOf([&] { db->dropField(QStringLiteral("货品信息表"), QStringLiteral("无此列")); }),
              DbErr::ItemNotFound);
    EXPECT_EQ(errorOf([&] { db->addField(QStringLiteral("无此表"), FieldDef::text(QStringLiteral("X"), 2)); }),
              DbErr::ObjectNotFound);

    // Appended, and inserted at a position (which rebuilds the table).
    db->addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("型号"), 4));
    FieldDef unit = FieldDef::text(QStringLiteral("单位"), 4);
    // Ordinals count from 0, so 2 puts the column after ID and 货品编码 and moves 名称 and the rest back
    // by one.
    unit.ordinal = 2;
    db->addField(QStringLiteral("货品信息表"), unit);
    QStringList names;
    for (const FieldDef &f : db->fields(QStringLiteral("货品信息表")))
        names << f.name;
    EXPECT_EQ(names, (QStringList{"ID", "货品编码", "单位", "名称", "单价", "Complex", "访问时间", "备注", "型号"}));
    // The inserted column enforces its size at once: four Chinese characters are 8 bytes, and it
    // holds 4.
    EXPECT_EQ(errorOf([&] { db->execAffected(QStringLiteral("UPDATE 货品信息表 SET 单位='五个字符'")); }),
              DbErr::ValueTooLong);

    // The dropped column was required and had a unique index. Neither may remain, or the later
    // insert that gives only a name would fail.
    db->dropField(QStringLiteral("货品信息表"), QStringLiteral("货品编码"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE ID=1")).toString(), QStringLiteral("甲"));
    // The rules of the remaining columns and the auto number's memory survive the rebuild.
    EXPECT_EQ(errorOf([&] { db->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES('十一个字符十一个')")); }),
              DbErr::ValueTooLong);
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES('丙')"));
    // The new row gets 3, not 2: the number of the deleted row is not given out again, even after
    // the rebuilds.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT max(ID) FROM 货品信息表")).toInt(), 3);
}

TEST_F(PlatformDatabaseSchema, AlterFieldChangesTheRulesInPlace)
{
    // Starts from the current definition, because alterField takes a whole FieldDef and attributes
    // not meant to change have to be carried along.
    FieldDef code = *db->field(QStringLiteral("货品信息表"), QStringLiteral("货品编码"));
    code.allowZeroLength = true;
    code.size = 20;
    db->alterField(QStringLiteral("货品信息表"), code);
    // Empty text was refused under the definition made in SetUp, so success shows that the new
    // rule is in force.
    EXPECT_EQ(errorOf([&] { db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码) VALUES('')")); }), 0);
    EXPECT_EQ(errorOf([&] {
                  // Ten characters are 20 bytes, exactly the new size and twice the old one.
                  db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码) VALUES(?)"),
                                   {QStringLiteral("十个汉字十个汉字十个")});
              }),
              0);
    EXPECT_EQ(db->field(QStringLiteral("货品信息表"), QStringLiteral("货品编码"))->size, 20);
}

TEST_F(PlatformDatabaseSchema, AutoNumberSecondColumnIsFilledByTheLayer)
{
    // ID is a plain number here and not an auto number, so M_ID is the table's only counter.
    db->createTable(QStringLiteral("处理记录表"), {FieldDef::of(QStringLiteral("ID"), FieldType::Long),
                                                  FieldDef::text(QStringLiteral("货位"), 10)});
    db->execAffected(QStringLiteral("INSERT INTO 处理记录表(ID, 货位) VALUES(5, 'A')"));
    // The row already in the table must be numbered too: it gets 1 and the next insert gets 2. The
    // IDs 5 and 6 make it plain that M_ID is not copied from ID.
    db->addField(QStringLiteral("处理记录表"), FieldDef::longAuto(QStringLiteral("M_ID")));
    db->execAffected(QStringLiteral("INSERT INTO 处理记录表(ID, 货位) VALUES(6, 'B')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT M_ID FROM 处理记录表 WHERE ID=5")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT M_ID FROM 处理记录表 WHERE ID=6")).toInt(), 2);
}

TEST_F(PlatformDatabaseSchema, TablesAndViewsTakeNoSecondName)
{
    EXPECT_EQ(errorOf([&] { db->createTable(QStringLiteral("货品信息表"), {FieldDef::text("X", 2)}); }),
              DbErr::TableExists);
    // X and x count as the same name, so the second column is refused.
    EXPECT_EQ(errorOf([&] { db->createTable(QStringLiteral("新表"), {FieldDef::text("X", 2), FieldDef::text("x", 2)}); }),
              DbErr::FieldExists);
    db->createView(QStringLiteral("查询"), QStringLiteral("SELECT * FROM 货品信息表"));
    // A view name that is taken raises the same number as a table name that is taken.
    EXPECT_EQ(errorOf([&] { db->createView(QStringLiteral("查询"), QStringLiteral("SELECT 1")); }), DbErr::TableExists);
    EXPECT_EQ(errorOf([&] { db->dropView(QStringLiteral("无此查询")); }), DbErr::ObjectNotFound);
    EXPECT_EQ(errorOf([&] { db->dropTable(QStringLiteral("无此表")); }), DbErr::ObjectNotFound);
}

TEST_F(PlatformDatabaseSchema, ViewsHideTheirRowKeyAndAreMadeAgainWhenTheTableChanges)
{
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称) VALUES('A', '甲')"));
    // The semicolon at the end is dropped when the SQL is kept, as viewSql shows below. The star
    // is there so that the view's columns depend on the table's.
    const QString sql = QStringLiteral("SELECT g.货品编码, g.名称 AS 品名, * FROM 货品信息表 AS g ORDER BY g.货品编码;");
    db->createView(QStringLiteral("货品查询"), sql, QStringLiteral("货品信息表"));
    db->createView(QStringLiteral("汇总"), QStringLiteral("SELECT count(*) AS 数 FROM 货品信息表 GROUP BY 名称"),
                   QStringLiteral("货品信息表"));
    EXPECT_EQ(db->viewSql(QStringLiteral("货品查询")),
              QStringLiteral("SELECT g.货品编码, g.名称 AS 品名, * FROM 货品信息表 AS g ORDER BY g.货品编码"));
    EXPECT_EQ(db->viewBaseTable(QStringLiteral("货品查询")), QStringLiteral("货品信息表"));
    EXPECT_EQ(db->viewBaseTable(QStringLiteral("汇总")), QString());   // grouped: read-only
    EXPECT_EQ(db->views(), (QStringList{QStringLiteral("汇总"), QStringLiteral("货品查询")}));   // huì before huò
    EXPECT_FALSE(db->columnNames(QStringLiteral("货品查询")).contains(QStringLiteral("_RowKey")));
    // The key is missing from the column list but can still be selected by name; here it equals
    // the ID of the only row.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT _RowKey FROM 货品查询")).toInt(), 1);

    db->addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("产地"), 20));
    // The star now covers the new column, while the kept SQL stays as it was written.
    EXPECT_TRUE(db->columnNames(QStringLiteral("货品查询")).contains(QStringLiteral("产地")));
    EXPECT_EQ(db->viewSql(QStringLiteral("货品查询")),
              QStringLiteral("SELECT g.货品编码, g.名称 AS 品名, * FROM 货品信息表 AS g ORDER BY g.货品编码"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 品名 FROM 货品查询")).toString(), QStringLiteral("甲"));

    // Dropping a column must make the view again as well, or it would still list a column that the
    // table no longer has.
    db->dropField(QStringLiteral("货品信息表"), QStringLiteral("产地"));
    EXPECT_FALSE(db->columnNames(QStringLiteral("货品查询")).contains(QStringLiteral("产地")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT _RowKey FROM 货品查询")).toInt(), 1);
}

TEST_F(PlatformDatabaseSchema, FailedTableChangeKeepsTheViews)
{
    db->createView(QStringLiteral("货品查询"), QStringLiteral("SELECT * FROM 货品信息表"), QStringLiteral("货品信息表"));
    Transaction outer(*db);
    // The change succeeds inside the outer transaction, so undoing it has to bring back both the
    // old table and the view made on it.
    db->addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("产地"), 20));
    outer.rollback();
    EXPECT_TRUE(db->viewExists(QStringLiteral("货品查询")));
    EXPECT_FALSE(db->columnNames(QStringLiteral("货品查询")).contains(QStringLiteral("产地")));
    EXPECT_EQ(db->fields(QStringLiteral("货品信息表")).size(), 7);
}

TEST_F(PlatformDatabaseSchema, MappedErrorsForBadStatements)
{
    EXPECT_EQ(errorOf([&] { db->exec(QStringLiteral("SELECT * FROM 无此表")); }), DbErr::InputNotFound);
    // An unknown column has a different number from an unknown table: it is reported as too few
    // parameters.
    EXPECT_EQ(errorOf([&] { db->exec(QStringLiteral("SELECT 无此列 FROM 货品信息表")); }), DbErr::TooFewParameters);
    // A statement that cannot be parsed has no number of its own and falls under the general one.
    EXPECT_EQ(errorOf([&] { db->exec(QStringLiteral("SELEC 1")); }), DbErr::General);
    // The same conditions through the Qt query as through the other calls.
    db->exec(QStringLiteral("INSERT INTO 货品信息表(货品编码) VALUES('A01')"));
    // Here exec itself must throw; the caller is not left to look for an error in the returned
    // query.
    EXPECT_EQ(errorOf([&] { db->exec(QStringLiteral("INSERT INTO 货品信息表(货品编码) VALUES('a01')")); }),
              DbErr::DuplicateKey);
    EXPECT_EQ(errorOf([&] { db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称=?"), {QStringLiteral("六个汉字六个")}); }),
              DbErr::ValueTooLong);
    EXPECT_EQ(errorOf([&] { db->exec(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES('x')")); }),
              DbErr::RequiredIsNull);
}

TEST_F(PlatformDatabaseSchema, OldDialectStatementsAreAdaptedAndStillChecked)
{
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称) VALUES('A01', '螺丝'), ('B02', '螺母')"));
    // Three habits of the old dialect at once: names in brackets, text in double quotes, and * as
    // the wildcard. The pattern a* must find A01 despite the case, and must not find B02.
    QSqlQuery q = db->execLegacy(QStringLiteral("SELECT [名称] FROM 货品信息表 WHERE 货品编码 LIKE \"a*\""));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("螺丝"));
    EXPECT_FALSE(q.next());
    EXPECT_EQ(errorOf([&] {
                  // Adapting the statement must not get round the column rules: the text is 12
                  // bytes for a column of 10.
                  db->execLegacy(QStringLiteral("UPDATE 货品信息表 SET 名称 = \"六个汉字六个\" WHERE 货品编码=\"B02\""));
              }),
              DbErr::ValueTooLong);
    // DELETE with a star must still respect its WHERE and leave A01.
    db->execLegacy(QStringLiteral("DELETE * FROM 货品信息表 WHERE 货品编码=\"B02\""));
    EXPECT_EQ(rows(), 1);
}
