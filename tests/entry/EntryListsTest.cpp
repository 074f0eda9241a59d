/*
 * Checks what the drop-down lists of the entry window offer and how a list is put into its combo
 * box. One group of tests goes straight from EntryListQuery to ReadEntryList and compares texts or
 * record IDs with the database. Another goes through FillEntryCombo, which also has to respect the
 * text and selection the combo already has. Both share the goods and stock rows stored before each
 * test, where a single goods is in stock. A cascading list is narrowed by the texts of the lists
 * before it, so those must be set first.
 */
#include "EntryFixture.h"

#include "entry/EntryLists.h"
#include "entry/ui/EntryCombo.h"

#include <QAbstractItemView>
#include <QSignalSpy>

namespace kv::test {
namespace {

// The combos stand for the entry window's lists, in index order: 0 category, 1 name, 2 model, 3
// location, 4 unit, 5 handler, 6 party, 7 processing mode.
class EntryLists : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        // Only the bolt gets stock, and in two locations, so a list drawn from stock shows whether
        // goods without stock are left out and whether repeated texts are merged.
        const long bolt = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺栓"), QStringLiteral("M8"));
        addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M8"), QStringLiteral("只"));
        addGoods(QStringLiteral("B01"), QStringLiteral("TOOLS"), QStringLiteral("HAMMER"), QStringLiteral("H1"));
        addGoods(QStringLiteral("C01"), QStringLiteral("杂项"), QString(), QStringLiteral("X"));
        addStock(bolt, QStringLiteral("一库"));
        addStock(bolt, QStringLiteral("二库"));
        for (int i = 0; i < 8; ++i) {
            auto *c = new QComboBox(&owner);
            c->setEditable(i < 7);
            combos << c;
        }
    }
    // Reads a list without any combo. mode picks the kind of document and index the field;
    // narrowing holds the texts of the fields before index. Sorting makes the result independent
    // of the query's order, so expected lists are written in code-point order, such as "TOOLS"
    // before "五金".
    QStringList list(int mode, int index, bool cascade = false, const QStringList &narrowing = {})
    {
        QStringList texts;
        for (const EntryListItem &item : ReadEntryList(data(), EntryListQuery(mode, index, cascade, narrowing)))
            texts << item.text;
        texts.sort();
        return texts;
    }
    void fill(int mode, int index, bool cascade = false)
    {
        posting.EntryMode = mode;
        FillEntryCombo(context(), combos, index, cascade);
    }

    // Parent of the combos, which it deletes with itself; the list below holds plain pointers and
    // owns nothing.
    QWidget owner;
    QList<QComboBox *> combos;
};

TEST_F(EntryLists, StockInOffersEveryRegisteredGoodsStockOutOnlyGoodsWithStock)
{
    EXPECT_EQ(list(0, 0), (QStringList{"TOOLS", "五金", "杂项"}));
    EXPECT_EQ(list(5, 4), (QStringList{"个", "只"}));
    // The bolt has two stock rows, yet each text comes once. 螺母, TOOLS and the unit 只 are
    // registered without stock and stay out.
    for (int mode : {1, 2, 3, 6}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(list(mode, 0), QStringList{"五金"});
        EXPECT_EQ(list(mode, 1), QStringList{"螺栓"});
        EXPECT_EQ(list(mode, 4), QStringList{"个"});
    }
}

TEST_F(EntryLists, CascadeNarrowsByEqualTextsWithoutRegardToLetterCase)
{
    EXPECT_EQ(list(0, 1, true, {"tools"}), QStringList{"HAMMER"});
    EXPECT_EQ(list(0, 2, true, {"tools", "hammer"}), QStringList{"H1"});
    EXPECT_EQ(list(0, 1, true, {"五金"}), (QStringList{"螺栓", "螺母"}));
    // A name missing from a goods row gives an empty item.
    EXPECT_EQ(list(0, 1, true, {"杂项"}), QStringList{""});
    // Apostrophes are data.
    EXPECT_TRUE(list(0, 1, true, {"五金' OR '1'='1"}).isEmpty());
}

TEST_F(EntryLists, StockViewCascadeIgnoresLetterCaseAsWell)
{
    const long hammer = long(data().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='B01'")).toLongLong());
    // Mode 1 lists only stocked goods, so the hammer needs a stock row first. The same row
    // supplies the location that mode 0 finds below.
    addStock(hammer, QStringLiteral("Shelf"));
    EXPECT_EQ(list(1, 1, true, {"tools"}), QStringList{"HAMMER"});
    EXPECT_EQ(list(1, 2, true, {"tools", "hammer"}), QStringList{"H1"});
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(list(mode, 3, true, {"tools", "hammer", "h1"}), QStringList{"Shelf"});
    }
}

// Goods stored by other tools with a category or model left Null: the empty item those fields give
// narrows the next list to them, in stock-in mode from the goods and in stock-out mode from the
// stock view, down to their locations.
TEST_F(EntryLists, CascadeByAnEmptyItemReachesGoodsWhoseFieldIsNull)
{
    const long washer = addGoods(QStringLiteral("D01"), QStringLiteral("垫片"), QStringLiteral("平垫"), QVariant());
    addStock(washer, QStringLiteral("三库"));
    const long pin = addGoods(QStringLiteral("E01"), QStringLiteral("销"), QStringLiteral("销钉"), QStringLiteral("P2"));
    data().exec(QStringLiteral("UPDATE 货品信息表 SET 类别 = NULL WHERE ID = ?"), {qlonglong(pin)});
    addStock(pin, QStringLiteral("四库"));
    // Makes sure the model is really NULL; if it were stored as an empty text, the cases below
    // would pass without testing NULL.
    ASSERT_TRUE(data().scalar(QStringLiteral("SELECT 型号 FROM 货品信息表 WHERE ID = ?"), {qlonglong(washer)}).isNull());
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(list(mode, 2, true, {"垫片", "平垫"}), QStringList{""});
        EXPECT_EQ(list(mode, 3, true, {"垫片", "平垫", ""}), QStringList{"三库"});
        EXPECT_EQ(list(mode, 1, true, {""}), QStringList{"销钉"});
        EXPECT_EQ(list(mode, 2, true, {"", "销钉"}), QStringList{"P2"});
        EXPECT_EQ(list(mode, 3, true, {QString(), "销钉", "P2"}), QStringList{"四库"});
        // An empty text names no goods whose field holds a text.
        EXPECT_TRUE(list(mode, 3, true, {"垫片", "平垫", "M8"}).isEmpty());
    }
}

TEST_F(EntryLists, LocationsPlainFromStockRowsCascadeFromTheStockViewInEveryMode)
{
    EXPECT_EQ(list(0, 3), (QStringList{"一库", "二库"}));
    EXPECT_EQ(list(0, 3, true, {"五金", "螺栓", "M8"}), (QStringList{"一库", "二库"}));
    // Registered but never stocked: no location, even in stock-in mode.
    EXPECT_TRUE(list(0, 3, true, {"五金", "螺母", "M8"}).isEmpty());
}

TEST_F(EntryLists, HandlersAndPartiesByTheRoleOfTheMode)
{
    // One person or partner for each role, so a list that read the wrong flag would show another
    // name.
    addEmployee(QStringLiteral("张三"), QStringLiteral("ITrans"));
    addEmployee(QStringLiteral("李四"), QStringLiteral("OTrans"));
    addEmployee(QStringLiteral("王五"), QStringLiteral("MTrans"));
    addEmployee(QStringLiteral("赵六"), QStringLiteral("DTrans"));
    addPartner(QStringLiteral("甲厂"), QStringLiteral("Supplier"));
    addPartner(QStringLiteral("乙店"), QStringLiteral("Customer"));
    addPartner(QStringLiteral("丙司"), QStringLiteral("Relative"));
    EXPECT_EQ(list(0, 5), QStringList{"张三"});
    EXPECT_EQ(list(1, 5), QStringList{"李四"});
    EXPECT_EQ(list(2, 5), QStringList{"王五"});
    EXPECT_EQ(list(3, 5), QStringList{"赵六"});
    EXPECT_EQ(list(0, 6), QStringList{"甲厂"});
    EXPECT_EQ(list(1, 6), QStringList{"乙店"});
    // In mode 2 the party is a location, so no partner is listed.
    EXPECT_EQ(list(2, 6), (QStringList{"一库", "二库"}));
    EXPECT_EQ(list(3, 6), QStringList{"丙司"});
    // Items carry the record's ID.
    const QList<EntryListItem> handlers = ReadEntryList(data(), EntryListQuery(0, 5, false, {}));
    ASSERT_EQ(handlers.size(), 1);
    EXPECT_EQ(handlers[0].datum,
              data().scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名='张三'")).toInt());
    // Flags written as -1 by older data count as set, a cleared flag does not.
    data().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名, ITrans, OTrans) VALUES ('钱七', -1, 0)"));
    // 钱七 has ITrans -1 and OTrans 0: listed for stock-in, missing from stock-out.
    EXPECT_EQ(list(0, 5), (QStringList{"张三", "钱七"}));
    EXPECT_EQ(list(1, 5), QStringList{"李四"});
}

// Role flags as other tools store them: the word True in any case is set; the word False, an empty
// flag and another word are not, so such a person or partner is not offered for that role.
TEST_F(EntryLists, RoleFlagsStoredAsWordsOrLeftEmpty)
{
    // The same flag is stored for an employee and for a partner of the same name; listed says
    // whether both must be offered.
    struct Case { const char *name; QVariant flag; bool listed; };
    const Case cases[] = {
        {"甲", QStringLiteral("True"), true},   {"乙", QStringLiteral(" true "), true}, {"丙", 1, true},
        {"丁", QStringLiteral("False"), false}, {"戊", QStringLiteral("FALSE"), false}, {"己", QVariant(), false},
        {"庚", QStringLiteral("no"), false},
    };
    QStringList handlers, suppliers;
    for (const Case &c : cases) {
        data().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名, ITrans) VALUES (?, ?)"), {QString::fromUtf8(c.name), c.flag});
        data().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier) VALUES (?, ?)"),
                    {QString::fromUtf8(c.name), c.flag});
        if (c.listed) {
            handlers << QString::fromUtf8(c.name);
            suppliers << QString::fromUtf8(c.name);
        }
    }
    handlers.sort();
    suppliers.sort();
    EXPECT_EQ(list(0, 5), handlers);
    EXPECT_EQ(list(0, 6), suppliers);
}

TEST_F(EntryLists, ProcessingModesCarryTheirRowID)
{
    const QList<EntryListItem> modes = ReadEntryList(data(), EntryListQuery(3, 7, false, {}));
    ASSERT_EQ(modes.size(), 2);
    for (const EntryListItem &m : modes)
        EXPECT_EQ(data().scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE ID=?"), {m.datum}).toString(), m.text);
}

TEST_F(EntryLists, RefillKeepsTheFirstItemBeginningWithTheText)
{
    data().exec(QStringLiteral("DELETE FROM 货品信息表"));
    addGoods(QStringLiteral("K1"), QStringLiteral("ab1"), QStringLiteral("n"), QStringLiteral("m"));
    addGoods(QStringLiteral("K2"), QStringLiteral("AB2"), QStringLiteral("n"), QStringLiteral("m"));
    combos[0]->setEditText(QStringLiteral("AB"));
    // Attached after the text is set, so that it counts only what the refill reports.
    QSignalSpy selected(combos[0], &QComboBox::currentIndexChanged);
    fill(0, 0);
    // The order matters, since the first match wins. AB2 matches the typed AB letter for letter,
    // but ab1 stands before it and the comparison ignores case.
    ASSERT_EQ(items(combos[0]), (QStringList{"ab1", "AB2"}));
    EXPECT_EQ(combos[0]->currentIndex(), 0);
    EXPECT_EQ(combos[0]->currentText(), QStringLiteral("ab1"));
    // The selection is reported once, as a user's choice would be.
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(EntryLists, RefillWithoutMatchKeepsTheTypedTextAndSelectsNothing)
{
    combos[0]->setEditText(QStringLiteral("新类别"));
    QSignalSpy selected(combos[0], &QComboBox::currentIndexChanged);
    fill(0, 0);
    EXPECT_EQ(combos[0]->count(), 3);
    EXPECT_EQ(combos[0]->currentIndex(), -1);
    EXPECT_EQ(combos[0]->currentText(), QStringLiteral("新类别"));
    EXPECT_EQ(selected.count(), 0);

    // Any text begins with the empty one, so a plain prefix search would choose the first item
    // here; an empty combo must stay unselected.
    combos[0]->setEditText(QString());
    fill(0, 0);
    EXPECT_EQ(combos[0]->currentIndex(), -1);
    EXPECT_EQ(combos[0]->currentText(), QString());
}

TEST_F(EntryLists, CascadeFillReadsTheCombosBeforeIt)
{
    combos[0]->setEditText(QStringLiteral("五金"));
    combos[1]->setEditText(QStringLiteral("螺栓"));
    combos[2]->setEditText(QStringLiteral("M8"));
    fill(1, 3, true);
    EXPECT_EQ(combos[3]->count(), 2);
    // Narrowed by 五金 alone, this gives 螺栓 and 螺母; the typed 螺栓 is found among them and stays.
    fill(0, 1, true);
    EXPECT_EQ(combos[1]->count(), 2);
    EXPECT_EQ(combos[1]->currentText(), QStringLiteral("螺栓"));
}

TEST_F(EntryLists, DropDownWidensToTheWidestItemOnlyUnderAutoSize)
{
    addGoods(QStringLiteral("L01"), QStringLiteral("特长类别名"), QStringLiteral("n"), QStringLiteral("m"));
    combos[0]->resize(20, 20);
    settings.AutoSize = false;
    fill(0, 0);
    EXPECT_EQ(combos[0]->view()->minimumWidth(), 0);
    settings.AutoSize = true;
    fill(0, 0);
    EXPECT_GT(combos[0]->view()->minimumWidth(), 40);
}

TEST_F(EntryLists, ListOnlyComboWithoutMatchStaysUnselected)
{
    fill(3, 7);
    EXPECT_EQ(combos[7]->count(), 2);
    // Qt by itself selects the first item added to an empty combo, so staying at -1 takes care on
    // the part of the refill.
    EXPECT_EQ(combos[7]->currentIndex(), -1);
}

TEST_F(EntryLists, FailureLeavesTheComboAsItWas)
{
    combos[0]->addItem(QStringLiteral("旧"));
    combos[0]->setEditText(QStringLiteral("旧"));
    // Stock-out mode reads its categories through this view, so the query now fails. The old item
    // and its text must both survive that.
    data().dropView(QStringLiteral("库存数量表"));
    fill(1, 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(items(combos[0]), QStringList{"旧"});
    EXPECT_EQ(combos[0]->currentText(), QStringLiteral("旧"));
}

TEST_F(EntryLists, SelectComboByDataChoosesTheItemItselfNotTheFirstOfItsName)
{
    QComboBox *party = combos[6];
    party->addItem(QStringLiteral("同名"), 11);
    party->addItem(QStringLiteral("同名"), 12);
    party->addItem(QStringLiteral("别家"), 0);
    // A search by name would stop at the first 同名, index 0; the ID 12 belongs to the second.
    SelectComboByData(party, 12);
    EXPECT_EQ(party->currentIndex(), 1);
    // An unknown ID leaves the selection alone. So does 0 below, although 别家 carries it: 0 does
    // not count as a record to choose.
    SelectComboByData(party, 99);
    EXPECT_EQ(party->currentIndex(), 1);
    SelectComboByData(party, 0);
    EXPECT_EQ(party->currentIndex(), 1);

    QComboBox *modes = combos[7];
    modes->addItem(QStringLiteral("甲"), 5);
    modes->addItem(QStringLiteral("乙"), 6);
    SelectComboByData(modes, 6);
    EXPECT_EQ(modes->currentText(), QStringLiteral("乙"));
}

} // namespace
} // namespace kv::test
