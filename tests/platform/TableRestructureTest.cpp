// Making a table again with other columns: the conversion of stored values to a column type, and the
// remake that carries rows, row ids, counter, renamed indexes, rules and views over.
#include "DatabaseTestSupport.h"

#include <QSqlQuery>

namespace kv::test {
namespace {

class TableRestructure : public DatabaseFixture {};

// One conversion to try. The literal goes into the SQL as it stands, so text carries its own
// single quotes.
struct ConvertCase
{
    const char *value;    // an SQL literal
    FieldType type;
    int size;
    const char *expected; // the result as text, "<null>" for Null
};

// DatabaseFixture already is a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ConvertFunction : public DatabaseFixture, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertFunction, KeepsWhatTheNewTypeCanHold)
{
    const ConvertCase &c = GetParam();
    // Each chained arg() call also sees the text put in before it, so a value holding something
    // like %2 would be rewritten. No case here has one.
    const QVariant v = db->scalar(QStringLiteral("SELECT kvconvert(%1, %2, %3)").arg(QString::fromUtf8(c.value)).arg(int(c.type)).arg(c.size));
    EXPECT_EQ(v.isNull() ? QStringLiteral("<null>") : v.toString(), QString::fromUtf8(c.expected)) << c.value;
}

// Text is cut by code page bytes: at size 5, two Chinese characters take 4 and a third would need
// 6. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A number out of range
// becomes Null instead of wrapping: 40000 is above 32767, 3000000000 above 2147483647. Text that
// cannot be read as the type is Null too. Currency keeps four decimals.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertFunction,
    ::testing::Values(ConvertCase{"NULL", FieldType::Long, 4, "<null>"}, ConvertCase{"345", FieldType::Text, 2, "34"},
                      ConvertCase{"345", FieldType::Text, 50, "345"}, ConvertCase{"'很长的值'", FieldType::Text, 5, "很长"},
                      ConvertCase{"'12'", FieldType::Long, 4, "12"}, ConvertCase{"'abc'", FieldType::Long, 4, "<null>"},
                      ConvertCase{"2.5", FieldType::Long, 4, "2"}, ConvertCase{"3.5", FieldType::Integer, 2, "4"},
                      ConvertCase{"40000", FieldType::Integer, 2, "<null>"}, ConvertCase{"256", FieldType::Byte, 1, "<null>"},
                      ConvertCase{"-1", FieldType::Byte, 1, "<null>"}, ConvertCase{"3000000000", FieldType::Long, 4, "<null>"},
                      ConvertCase{"'1,234.5'", FieldType::Double, 8, "1234.5"}, ConvertCase{"'2024-1-2'", FieldType::Date, 8, "2024-01-02 00:00:00"},
                      ConvertCase{"'x'", FieldType::Date, 8, "<null>"}, ConvertCase{"12.34567", FieldType::Currency, 8, "12.3457"}));

TEST_F(TableRestructure, RenamesRetypesDropsAndKeepsRowIdsIndexesAndViews)
{
    db->createTable(QStringLiteral("t"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("a"), 10),
                                          FieldDef::of(QStringLiteral("n"), FieldType::Long), FieldDef::text(QStringLiteral("gone"), 5)});
    db->createIndex(QStringLiteral("t"), {QStringLiteral("ia"), {QStringLiteral("a")}, true, false});
    db->exec(QStringLiteral("INSERT INTO t(a, n, gone) VALUES('x', 1, 'g'), ('y', 22, 'h')"));
    // Leaves a gap in the IDs: the next insert gets 3, so a copy that numbered the rows afresh
    // would show 1 and 2.
    db->exec(QStringLiteral("DELETE FROM t WHERE ID=2"));
    db->exec(QStringLiteral("INSERT INTO t(a, n, gone) VALUES('z', 333, 'i')"));
    db->createView(QStringLiteral("v"), QStringLiteral("SELECT ID FROM t"), QStringLiteral("t"));
    FieldDef b = FieldDef::text(QStringLiteral("b"), 10);
    FieldDef m = FieldDef::text(QStringLiteral("m"), 2);
    m.allowZeroLength = false;
    // Each source is an SQL expression for the field at the same position, so both lists must keep
    // the same order. b is read from a, and m from n converted to size 2, which cuts 333 to 33.
    // new is given no expression and ends up Null; gone is in neither list and is dropped.
    db->restructureTable(QStringLiteral("t"), {FieldDef::longAuto(QStringLiteral("ID")), b, m, FieldDef::text(QStringLiteral("new"), 4)},
                         {QStringLiteral("\"ID\""), QStringLiteral("\"a\""), QStringLiteral("kvconvert(\"n\", 10, 2)"), QString()});
    QSqlQuery q = db->exec(QStringLiteral("SELECT ID, b, m, new FROM t ORDER BY ID"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                 q.value(3).isNull() ? QStringLiteral("<null>") : q.value(3).toString());
    EXPECT_EQ(rows, (QStringList{"1|x|1|<null>", "3|z|33|<null>"}));
    // The unique index followed the rename; the counter never gives 2 or 3 again; rules hold.
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t(b) VALUES('x')")), DbError);
    // The refused insert used up no ID, so this row gets 4. Its m stays Null, which the ban on
    // empty text does not forbid.
    db->exec(QStringLiteral("INSERT INTO t(b) VALUES('w')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT max(ID) FROM t")).toInt(), 4);
    // Row 1 must exist for this and the next check: an update that matches no row would raise
    // nothing.
    EXPECT_THROW(db->exec(QStringLiteral("UPDATE t SET m='' WHERE ID=1")), DbError);
    EXPECT_THROW(db->exec(QStringLiteral("UPDATE t SET m='toolong' WHERE ID=1")), DbError);
    EXPECT_EQ(db->field(QStringLiteral("t"), QStringLiteral("m"))->size, 2);
    EXPECT_TRUE(db->viewExists(QStringLiteral("v")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM v")).toInt(), 3);
}

TEST_F(TableRestructure, AFailureLeavesTheFileAsItWas)
{
    db->createTable(QStringLiteral("t"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("a"), 10)});
    db->exec(QStringLiteral("INSERT INTO t(a) VALUES('x')"));
    db->createView(QStringLiteral("v"), QStringLiteral("SELECT a FROM t"));
    // Taken after the last setup statement, since a later write could change the bytes. Comparing
    // them covers rows, schema and view at once.
    const QByteArray before = fileBytes();
    // A source that names no column fails the copy: the table, its rows and views stay.
    EXPECT_THROW(db->restructureTable(QStringLiteral("t"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("b"), 5)},
                                      {QStringLiteral("\"ID\""), QStringLiteral("\"nosuch\"")}),
                 DbError);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(db->fields(QStringLiteral("t")).size(), 2);
}

} // namespace
} // namespace kv::test
