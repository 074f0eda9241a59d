/*
 * Exercises Recordset on a small stock database: moving, finding, editing, requerying and
 * refusing. Every test starts from the rows SetUp puts in, and the keys, positions and sums
 * expected below follow from them. Writes go in through a recordset and are then checked with
 * stored(), which asks the base table itself, so a change that only reached the edit buffer does
 * not pass. Refusals are compared by the DbErr code that errorOf gives back. The last two tests
 * change the data behind an open recordset, also over a second connection to the same file.
 */
#include "DatabaseTestSupport.h"
#include "platform/Recordset.h"

using namespace kv;
using namespace kv::test;

namespace {

// Goods, and a record table whose register view joins them, as the record views do.
class PlatformRecordset : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        // Runs first, because everything below works on the db the base fixture provides.
        DatabaseFixture::SetUp();
        db->createTable(QStringLiteral("货品信息表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                  FieldDef::text(QStringLiteral("货品编码"), 10),
                                                  FieldDef::text(QStringLiteral("名称"), 20)});
        FieldDef place = FieldDef::text(QStringLiteral("货位"), 10);
        // Has to be set before createTable takes the definition; the refused-write test relies on
        // it for ZeroLengthNotAllowed.
        place.allowZeroLength = false;
        db->createTable(QStringLiteral("处理记录表"),
                        {FieldDef::longAuto(QStringLiteral("M_ID")), FieldDef::of(QStringLiteral("ID"), FieldType::Long),
                         place, FieldDef::of(QStringLiteral("数量"), FieldType::Currency),
                         FieldDef::of(QStringLiteral("相关数量"), FieldType::Currency)});
        // The automatic IDs follow the order of insertion: A01 gets 1 and B02 gets 2, the numbers
        // the rows below refer to.
        db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称) VALUES('A01', '螺丝'), ('B02', '螺母')"));
        // Goods ID, place and quantity; M_ID becomes 1 to 4 in this order. The places add up to 10
        // + 20 = 30 and 30 + 40 = 70, which the summary tests use.
        const char *rows[][3] = {{"1", "一号库", "10"}, {"2", "一号库", "20"}, {"1", "二号库", "30"}, {"2", "二号库", "40"}};
        for (const auto &r : rows)
            db->execAffected(QStringLiteral("INSERT INTO 处理记录表(ID, 货位, 数量, 相关数量) VALUES(?, ?, ?, 0)"),
                             {QString::fromUtf8(r[0]).toInt(), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]).toDouble()});
        // The last argument names the one table that writes through the view go to. The order by
        // M_ID puts M_ID 1 to 4 at positions 0 to 3.
        db->createView(QStringLiteral("处理登记表"),
                       QStringLiteral("SELECT 处理记录表.M_ID, 处理记录表.ID, 货品编码, 名称, 货位, 数量, "
                                      "相关数量 AS [待抵/消抵数量] FROM 处理记录表 INNER JOIN 货品信息表 "
                                      "ON 处理记录表.ID = 货品信息表.ID ORDER BY 处理记录表.M_ID"),
                       QStringLiteral("处理记录表"));
    }
    // Counts base table rows past any recordset. The condition goes into the statement as it is,
    // so it is written in SQLite's own syntax; the default "1" is true for every row.
    int stored(const QString &where = QStringLiteral("1"))
    {
        return db->scalar(QStringLiteral("SELECT count(*) FROM 处理记录表 WHERE ") + where).toInt();
    }
};

} // namespace

TEST_F(PlatformRecordset, MovesAndEnds)
{
    Recordset rs(*db, QStringLiteral("SELECT * FROM 处理登记表"));
    EXPECT_EQ(rs.count(), 4);
    EXPECT_EQ(rs.position(), 0);
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs.fieldNames(), (QStringList{"M_ID", "ID", "货品编码", "名称", "货位", "数量", "待抵/消抵数量"}));
    rs.moveLast();
    // Field names are found without regard to letter case.
    EXPECT_EQ(rs.integer(QStringLiteral("m_id")), 4);
    // One step past the last row is allowed and leaves no current row; a second step from there is
    // an error.
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.value(QStringLiteral("货位")); }), DbErr::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), DbErr::NoCurrentRecord);
    // Moving to the first row also works from past the end, and one step back from it reaches bof.
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    // Positions count from 0, so this is the third row, M_ID 3.
    rs.moveTo(2);
    EXPECT_EQ(rs.text(QStringLiteral("货位")), QStringLiteral("二号库"));
    EXPECT_EQ(rs.currency(QStringLiteral("数量")), Currency::fromInt(30));
    EXPECT_EQ(errorOf([&] { rs.value(QStringLiteral("无此字段")); }), DbErr::ItemNotFound);

    // An empty result is at both ends at once, and even moveFirst is refused.
    Recordset empty(*db, QStringLiteral("SELECT * FROM 处理记录表 WHERE M_ID=0"));
    EXPECT_TRUE(empty.bof() && empty.eof());
    EXPECT_EQ(empty.position(), -1);
    EXPECT_EQ(errorOf([&] { empty.moveFirst(); }), DbErr::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty.value(QStringLiteral("货位")); }), DbErr::NoCurrentRecord);
}

TEST_F(PlatformRecordset, FindsEvaluateOldDialectCriteriaInTheDatabase)
{
    Recordset rs(*db, QStringLiteral("SELECT * FROM 处理登记表"));
    struct Step
    {
        const char *name;
        std::function<bool(Recordset &)> find;
        bool found;
        int mId;   // current row's M_ID afterwards
    };
    // The steps build on each other, since each search starts at the row the one before left
    // current. From M_ID 2 findNext skips that row itself and reaches 4; from 4 findPrevious
    // passes 3, whose quantity is 30, and stops at 2. A failed search returns false and does not
    // move.
    const std::vector<Step> steps = {
        {"first by code, case-insensitive", [](Recordset &r) { return r.findFirst(QStringLiteral("货品编码='b02'")); }, true, 2},
        {"next of the same", [](Recordset &r) { return r.findNext(QStringLiteral("货品编码='B02'")); }, true, 4},
        {"no further match stays", [](Recordset &r) { return r.findNext(QStringLiteral("货品编码='B02'")); }, false, 4},
        {"previous by number", [](Recordset &r) { return r.findPrevious(QStringLiteral("数量<=20")); }, true, 2},
        {"last by bracketed alias", [](Recordset &r) { return r.findLast(QStringLiteral("[待抵/消抵数量]=0")); }, true, 4},
        {"first with a wildcard", [](Recordset &r) { return r.findFirst(QStringLiteral("货位 LIKE '二*'")); }, true, 3},
        {"first without a match stays", [](Recordset &r) { return r.findFirst(QStringLiteral("ID=99")); }, false, 3},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.find(rs), s.found);
        EXPECT_EQ(rs.integer(QStringLiteral("M_ID")), s.mId);
    }
}

TEST_F(PlatformRecordset, EditsAddsAndDeletesGoThroughTheViewsBaseTable)
{
    Recordset rs(*db, QStringLiteral("SELECT * FROM 处理登记表"));
    ASSERT_TRUE(rs.findFirst(QStringLiteral("M_ID=3")));
    rs.edit();
    // The field goes by its name in the view, but the value must arrive in 相关数量, the column behind
    // that alias.
    rs.setValue(QStringLiteral("待抵/消抵数量"), 12.5);
    rs.setValue(QStringLiteral("货位"), QStringLiteral("三号库"));
    EXPECT_EQ(rs.text(QStringLiteral("货位")), QStringLiteral("三号库"));   // the edit buffer
    rs.update();
    EXPECT_EQ(stored(QStringLiteral("M_ID=3 AND 货位='三号库' AND 相关数量=12.5")), 1);
    // The joined name is still readable after the update, and still that of goods ID 1.
    EXPECT_EQ(rs.text(QStringLiteral("名称")), QStringLiteral("螺丝"));

    // A joined column belongs to another table and cannot be written through this view.
    rs.edit();
    EXPECT_EQ(errorOf([&] { rs.setValue(QStringLiteral("名称"), QStringLiteral("x")); }), DbErr::FieldNotUpdatable);
    rs.cancelUpdate();

    rs.addNew();
    rs.setValue(QStringLiteral("ID"), 2);
    rs.setValue(QStringLiteral("货位"), QStringLiteral("四号库"));
    rs.setValue(QStringLiteral("数量"), QVariant::fromValue(Currency::fromUnits(12345)));
    rs.update();
    EXPECT_EQ(rs.integer(QStringLiteral("M_ID")), 3);   // the row current before stays current
    EXPECT_EQ(rs.count(), 5);
    EXPECT_EQ(db->lastInsertRowId(), 5);
    rs.moveLast();
    // Only the ID was set in the new row; the code B02 can come only from the join.
    EXPECT_EQ(rs.text(QStringLiteral("货品编码")), QStringLiteral("B02"));   // read back through the join
    EXPECT_EQ(rs.currency(QStringLiteral("数量")), Currency::fromUnits(12345));

    // Position 1 is M_ID 2. After the deletion no row is current, but the place is kept, so
    // moveNext goes to M_ID 3 and does not skip it.
    rs.moveTo(1);
    rs.deleteCurrent();
    EXPECT_EQ(errorOf([&] { rs.value(QStringLiteral("M_ID")); }), DbErr::NoCurrentRecord);
    rs.moveNext();
    EXPECT_EQ(rs.integer(QStringLiteral("M_ID")), 3);
    EXPECT_EQ(stored(), 4);
    EXPECT_EQ(stored(QStringLiteral("M_ID=2")), 0);
}

TEST_F(PlatformRecordset, RefusedWritesLeaveRowsAndBufferAsTheyWere)
{
    Recordset rs(*db, QStringLiteral("SELECT * FROM 处理记录表 ORDER BY M_ID"));
    rs.edit();
    // Eight characters are already too long for this field of 10, so the limit is not counted in
    // characters.
    rs.setValue(QStringLiteral("货位"), QStringLiteral("十一个字节的货位"));
    // A refused update keeps the edit open: the next setValue works without another edit().
    EXPECT_EQ(errorOf([&] { rs.update(); }), DbErr::ValueTooLong);
    rs.setValue(QStringLiteral("货位"), QString(QLatin1String("")));
    EXPECT_EQ(errorOf([&] { rs.update(); }), DbErr::ZeroLengthNotAllowed);
    rs.cancelUpdate();
    EXPECT_EQ(rs.text(QStringLiteral("货位")), QStringLiteral("一号库"));
    EXPECT_EQ(stored(QStringLiteral("货位='一号库'")), 2);
    // After cancelUpdate there is no edit left, so both update and setValue are refused.
    EXPECT_EQ(errorOf([&] { rs.update(); }), DbErr::NoEditInProgress);
    EXPECT_EQ(errorOf([&] { rs.setValue(QStringLiteral("货位"), 1); }), DbErr::NoEditInProgress);
}

TEST_F(PlatformRecordset, ReadOnlyResultsRefuseWritesButStillFind)
{
    // A group stands for several stored rows, so there is no single row to write to. Searching
    // still works, even by the computed 合计.
    Recordset grouped(*db, QStringLiteral("SELECT 货位, sum(数量) AS 合计 FROM 处理记录表 GROUP BY 货位 ORDER BY 货位"));
    EXPECT_EQ(errorOf([&] { grouped.edit(); }), DbErr::ReadOnly);
    EXPECT_EQ(errorOf([&] { grouped.addNew(); }), DbErr::ReadOnly);
    ASSERT_TRUE(grouped.findFirst(QStringLiteral("合计=70")));
    EXPECT_EQ(grouped.text(QStringLiteral("货位")), QStringLiteral("二号库"));
}

TEST_F(PlatformRecordset, RequeryKeepsTheCurrentRowByItsKey)
{
    // By falling quantity M_ID 2, with 20, starts at position 2. Raised to 100 it comes first, so
    // after requery the same key must be found at position 0.
    Recordset rs(*db, QStringLiteral("SELECT * FROM 处理记录表 ORDER BY 数量 DESC"));
    ASSERT_TRUE(rs.findFirst(QStringLiteral("M_ID=2")));
    const QVariant key = rs.rowKey();
    db->execAffected(QStringLiteral("UPDATE 处理记录表 SET 数量=100 WHERE M_ID=2"));
    rs.requery();
    EXPECT_EQ(rs.rowKey(), key);
    EXPECT_EQ(rs.position(), 0);
    EXPECT_EQ(rs.currency(QStringLiteral("数量")), Currency::fromInt(100));

    // The clone has the same rows but a position of its own.
    Recordset copy = rs.clone();
    EXPECT_EQ(copy.count(), rs.count());
    copy.moveLast();
    EXPECT_EQ(rs.position(), 0);
}

TEST_F(PlatformRecordset, ParametersAndAliasesOfThePlainTable)
{
    // Both the table and the column have an alias here, and the write must still find 货位. The
    // parameter 2 selects M_ID 2 and 4, so the edit falls on M_ID 2.
    Recordset rs(*db, QStringLiteral("SELECT r.货位 AS 位置, r.数量 FROM 处理记录表 AS r WHERE r.ID=? ORDER BY r.M_ID"),
                 {2});
    EXPECT_EQ(rs.count(), 2);
    rs.edit();
    rs.setValue(QStringLiteral("位置"), QStringLiteral("新库"));
    rs.update();
    EXPECT_EQ(stored(QStringLiteral("M_ID=2 AND 货位='新库'")), 1);
}

// A result without row keys (a summary) matches a find by the rows it shows: when another
// workstation or this one changed the data since the rows were read, the find still lands on the
// row shown that matches, never on the row that now stands at the matching row's number.
TEST_F(PlatformRecordset, AFindInASummaryLandsOnAShownRowThatMatchesAfterTheDataChanged)
{
    struct Case
    {
        const char *name;
        bool otherConnection;
        const char *change;
    };
    const Case cases[] = {
        {"a row put in before it by another workstation", true,
         "INSERT INTO 处理记录表(ID, 货位, 数量, 相关数量) VALUES(1, '五号库', 100, 0)"},
        {"a row put in before it here", false,
         "INSERT INTO 处理记录表(ID, 货位, 数量, 相关数量) VALUES(1, '五号库', 100, 0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the row the previous case put in, so each case starts with two groups again.
        db->execAffected(QStringLiteral("DELETE FROM 处理记录表 WHERE 货位='五号库'"));
        // Shown are 二号库 with 70, then 一号库 with 30. The change adds 五号库 with 100, which would push
        // 二号库 to position 1 in a fresh result; taking that number over would land on 一号库.
        Recordset grouped(*db, QStringLiteral("SELECT 货位, sum(数量) AS 合计 FROM 处理记录表 GROUP BY 货位 ORDER BY sum(数量) DESC"));
        ASSERT_EQ(grouped.count(), 2);
        ASSERT_EQ(grouped.text(QStringLiteral("货位")), QStringLiteral("二号库"));
        std::unique_ptr<Database> other;
        if (c.otherConnection)
            other = Database::open(path, options());
        (other ? *other : *db).execAffected(QString::fromUtf8(c.change));
        // Closes the second connection, if there is one, before the search runs.
        other.reset();
        const bool found = grouped.findFirst(QStringLiteral("货位 LIKE '二*'"));
        EXPECT_TRUE(found);
        EXPECT_EQ(grouped.text(QStringLiteral("货位")), QStringLiteral("二号库"));
        EXPECT_FALSE(grouped.findNext(QStringLiteral("货位 LIKE '二*'")));
        EXPECT_EQ(grouped.position(), 0);
    }
}

// A row another workstation deleted after this recordset read it is not written or deleted again as
// if it were still there: the write is refused with 3167 and changes nothing, so a cancel made on
// both workstations does not give the stock back twice.
TEST_F(PlatformRecordset, AWriteToARowDeletedElsewhereIsRefused)
{
    struct Case
    {
        const char *name;
        std::function<void(Recordset &)> write;
    };
    const std::vector<Case> cases = {
        {"deleted through the register view", [](Recordset &r) { r.deleteCurrent(); }},
        {"edited through the register view", [](Recordset &r) {
             r.edit();
             r.setValue(QStringLiteral("数量"), 99);
             r.update();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recordset view(*db, QStringLiteral("SELECT * FROM 处理登记表"));
        ASSERT_TRUE(view.findFirst(QStringLiteral("M_ID=2")));
        const int rowsBefore = view.count();
        // The second connection is a temporary and is closed again at the end of this statement,
        // before the refused write is tried.
        Database::open(path, options())->execAffected(QStringLiteral("DELETE FROM 处理记录表 WHERE M_ID=2"));
        const int left = stored();
        EXPECT_EQ(errorOf([&] { c.write(view); }), DbErr::RecordDeleted);
        EXPECT_EQ(stored(), left);
        EXPECT_EQ(stored(QStringLiteral("数量=99")), 0);
        // The refusal does not drop the row from the recordset either; it still shows what it
        // read.
        EXPECT_EQ(view.count(), rowsBefore);
        // Puts the row back under its old key, so the next case finds M_ID 2 again.
        db->execAffected(QStringLiteral("INSERT INTO 处理记录表(M_ID, ID, 货位, 数量, 相关数量) VALUES(2, 2, '一号库', 20, 0)"));
    }
}
