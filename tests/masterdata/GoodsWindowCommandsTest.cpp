// The goods window's commands at their edges: keys between fields, the grid's Enter, a pending new
// row, the last row, a list of a single row, kits and their components, a failure after a replace
// was stored, the launcher.
#include "GoodsWindowFixture.h"
#include "masterdata/GoodsRules.h"
#include "support/LocalTimeZone.h"
#include "support/ui/ShownText.h"
#include "support/ui/WhenModal.h"

#include <QMenu>

namespace kv::test {
namespace {

class GoodsWindowCommands : public GoodsWindowFixture
{
protected:
    // Types into a cell of the first row as the user does: a click on it, the first key opens its
    // editor, the rest goes into the editor. The editor, still holding the value, is returned.
    QWidget *typeIntoCell(const QString &caption, const QString &text)
    {
        clickCell(0, caption);
        EXPECT_TRUE(grid()->allowUpdate());
        QTest::keyClicks(grid(), text.left(1));
        QWidget *cellEditor = QApplication::focusWidget();
        EXPECT_NE(cellEditor, nullptr);
        EXPECT_NE(cellEditor, grid());
        if (!cellEditor || cellEditor == grid())
            return grid();
        QTest::keyClicks(cellEditor, text.mid(1));
        return cellEditor;
    }
};

TEST_F(GoodsWindowCommands, EnterMovesBetweenEditorsAndFromTheGridToTheColumnsEditor)
{
    addSampleGoods();
    frmGoodMan &w = open();
    QLineEdit *code = w.txtNewInf[0];
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.txtNewInf[1]);
    EXPECT_EQ(w.txtNewInf[1]->selectedText(), w.txtNewInf[1]->text());   // a field is entered selected
    EXPECT_EQ(code->text(), QStringLiteral("A01"));
    // An empty field beeps and keeps the focus.
    QLineEdit *price = editor(QStringLiteral("内部单价"));
    retype(price, QString());
    const int beeps = ui.beeps;
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), price);
    EXPECT_EQ(ui.beeps, beeps + 1);

    clickCell(0, QStringLiteral("名称"));
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editor(QStringLiteral("名称")));
    clickCell(0, QStringLiteral("ID"));
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), grid());
}

TEST_F(GoodsWindowCommands, AddInNewRecordModeSavesThePendingRowFirst)
{
    addSampleGoods();
    frmGoodMan &w = open();
    click(button(QStringLiteral("cmdAdd")));
    retype(editor(QStringLiteral("货品编码")), QStringLiteral("N1"));
    retype(editor(QStringLiteral("型号")), QStringLiteral("N1"));
    click(button(QStringLiteral("cmdAdd")));
    EXPECT_GT(goodsId(QStringLiteral("N1")), 0);
    EXPECT_TRUE(w.bNewRecord);
    EXPECT_EQ(editor(QStringLiteral("货品编码"))->text(), QStringLiteral("N1"));
    EXPECT_EQ(editor(QStringLiteral("型号"))->text(), QStringLiteral("N1"));
    // Another row chosen leaves new-record mode and drops the unsaved texts.
    QTest::keyClick(grid(), Qt::Key_Up);
    EXPECT_FALSE(w.bNewRecord);
    EXPECT_EQ(editor(QStringLiteral("货品编码"))->text(), QStringLiteral("B01"));
    EXPECT_EQ(goodsCount(), 5);
}

TEST_F(GoodsWindowCommands, DeletingTheOnlyRowLeavesEmptyDisabledEditors)
{
    addGoods(QStringLiteral("A01"), QStringLiteral("类"), QStringLiteral("名"), QStringLiteral("型"));
    frmGoodMan &w = open();
    click(button(QStringLiteral("cmdDelete")));
    EXPECT_EQ(goodsCount(), 0);
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("0/0"));
    EXPECT_FALSE(button(QStringLiteral("cmdDelete"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("cmdChange"))->isEnabled());
    for (QLineEdit *e : w.txtNewInf) {
        EXPECT_FALSE(e->isEnabled());
        EXPECT_TRUE(e->text().isEmpty());
    }
}

TEST_F(GoodsWindowCommands, AKitUsedAsAComponentIsKeptAndADeletedKitTakesItsComponents)
{
    addSampleGoods();
    const qint64 kit = goodsId(QStringLiteral("K01"));
    const qint64 part = goodsId(QStringLiteral("A01"));
    db->exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty) VALUES (?, ?, 2)"), {kit, part});
    open();
    click(button(QStringLiteral("cmdDelete")));   // A01 is a component of K01
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("不能删除指定货品信息.原因是下列数据表尚与之关联:\r\n[套件配置表]"));
    EXPECT_GT(goodsId(QStringLiteral("A01")), 0);

    clickNode(tree()->topLevelItem(1));
    click(button(QStringLiteral("cmdDelete")));
    EXPECT_EQ(goodsId(QStringLiteral("K01")), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 套件配置表")).toInt(), 0);
}

// A window whose list cannot be read again once a replacement was stored.
class RequeryFailingWindow : public frmGoodMan
{
public:
    using frmGoodMan::frmGoodMan;
    bool failNext = false;

protected:
    void requeryList() override
    {
        if (failNext)
            throw DbError(DbErr::General, QStringLiteral("磁盘错误"));
        frmGoodMan::requeryList();
    }
};

TEST_F(GoodsWindowCommands, AFailureAfterTheReplaceWasStoredIsReportedAsStored)
{
    addSampleGoods();
    auto &w = open<RequeryFailingWindow>();
    clickCell(0, QStringLiteral("单位"));
    w.failNext = true;
    ui.answerInput(QStringLiteral("盒"));
    QTest::keyClick(grid(), Qt::Key_F6);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("替代已完成并已保存, 但重新读取列表时出错:\r\n磁盘错误"));
    EXPECT_EQ(goodsValue(goodsId("B01"), QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_FALSE(ui.waitCursor);
}

TEST_F(GoodsWindowCommands, ReferenceCommandsFollowTheirRights)
{
    addSampleGoods();
    refused.insert({2, 10});
    refused.insert({0, 9});
    frmGoodMan &w = open();
    EXPECT_FALSE(w.mnuNormal->isEnabled());
    EXPECT_FALSE(w.mnuComplex->isEnabled());
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                       grid()->visualRect(grid()->model()->index(0, 1)).center());
    EXPECT_TRUE(refersShown.isEmpty());
}

TEST_F(GoodsWindowCommands, ShowGoodManOpensModallyOnTheGivenGoods)
{
    addSampleGoods();
    const qint64 b01 = goodsId(QStringLiteral("B01"));
    QString shownCode;
    QString shownTitle;
    whenModal<frmGoodMan>([&](frmGoodMan &w) {
        shownCode = w.txtNewInf[0]->text();
        shownTitle = w.windowTitle();
        QTest::keyClick(&w, Qt::Key_Escape);
    }, 10);
    EXPECT_EQ(frmGoodMan::ShowModal(context(), b01, nullptr), 1);
    EXPECT_EQ(shownCode, QStringLiteral("B01"));
    EXPECT_EQ(shownTitle, QStringLiteral("货品信息管理 -> [全部货品]"));
    EXPECT_FALSE(settings->setting(QStringLiteral("FormGood")).isEmpty());
}

TEST_F(GoodsWindowCommands, ArrowKeysInTheTreeListEachNodeWithoutFoldingIt)
{
    addSampleGoods();
    open();
    QTreeWidget *t = tree();
    t->setFocus();
    QTest::keyClick(t, Qt::Key_Down);   // 全部套件: read, listed, left collapsed
    EXPECT_EQ(t->currentItem()->text(0), QStringLiteral("全部套件"));
    EXPECT_EQ(listedCodes(), QStringList{"K01"});
    EXPECT_FALSE(t->currentItem()->isExpanded());
    QTest::keyClick(t, Qt::Key_Up);
    EXPECT_EQ(listedCodes(), (QStringList{"A01", "A02", "B01"}));
    EXPECT_FALSE(t->topLevelItem(0)->isExpanded());
}

TEST_F(GoodsWindowCommands, StoredPlacementAndWidthsAreRestoredAtOpening)
{
    addSampleGoods();
    settings->setSetting(QStringLiteral("FormGood"), QStringLiteral("1500;1200;9000;7200;Normal"));
    settings->setSetting(QStringLiteral("GoodGrid"), QStringLiteral("货品编码=2000;名称=1500"));
    frmGoodMan &w = open();
    const double dpi = w.logicalDpiX();
    EXPECT_NEAR(w.width(), DataGrid::twipsToPixels(9000, dpi), 2);
    EXPECT_NEAR(grid()->columnWidthTwips(1), 2000, 20);
    int nameColumn = -1;
    for (int c = 0; c < grid()->columnCount(); ++c)
        if (grid()->columnCaption(c) == QStringLiteral("名称"))
            nameColumn = c;
    EXPECT_NEAR(grid()->columnWidthTwips(nameColumn), 1500, 20);
    EXPECT_NEAR(grid()->columnWidthTwips(0), 800, 20);   // a caption not stored: the default width
}

TEST_F(GoodsWindowCommands, ACellOfAnOrdinaryColumnIsEditedInTheGrid)
{
    addSampleGoods();
    frmGoodMan &w = open();
    // Typing into the current cell opens its editor with the first key; Enter writes the cell.
    QWidget *cellEditor = typeIntoCell(QStringLiteral("单位"), QStringLiteral("KG"));
    QTest::keyClick(cellEditor, Qt::Key_Return);
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("单位")).toString(), QStringLiteral("KG"));
    EXPECT_FALSE(w.bNewRecord);
}

// F5 pressed while a value is still being typed into a cell: the value is written before the tree
// and the list are read again.
TEST_F(GoodsWindowCommands, F5KeepsAValueStillInItsCell)
{
    addSampleGoods();
    open();
    QWidget *cellEditor = typeIntoCell(QStringLiteral("单位"), QStringLiteral("KG"));
    QTest::keyClick(cellEditor, Qt::Key_F5);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("单位")).toString(), QStringLiteral("KG"));
}

// F2 pressed while a location is still being typed into a cell, after the unit was changed in its
// editor: both are stored.
TEST_F(GoodsWindowCommands, F2KeepsAValueStillInItsCell)
{
    addSampleGoods();
    open();
    retype(editor(QStringLiteral("单位")), QStringLiteral("盒"));
    QWidget *cellEditor = typeIntoCell(QStringLiteral("默认货位"), QStringLiteral("X9"));
    QTest::keyClick(cellEditor, Qt::Key_F2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("默认货位")).toString(), QStringLiteral("X9"));
}

TEST_F(GoodsWindowCommands, ShiftF3SearchesBackward)
{
    addSampleGoods();
    frmGoodMan &w = open();
    grid()->setFocus();
    ui.answerInput(QStringLiteral("A*"));
    QTest::keyClick(grid(), Qt::Key_F3);
    QTest::keyClick(grid(), Qt::Key_F3);
    EXPECT_EQ(w.datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A02"));
    QTest::keyClick(grid(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(w.datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));
}

// Under a locale whose decimal sign is a comma, the stored numbers of a row are shown in that form
// and a save that changes another field leaves them as they were.
TEST_F(GoodsWindowCommands, StoredNumbersSurviveASaveUnderADecimalCommaLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("重量"), FieldType::Double));
    const qint64 id = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 内部单价 = 12.3456, 警戒库存 = 1234.5, 重量 = 0.125 WHERE ID = ?"), {id});
    open();
    EXPECT_EQ(editor(QStringLiteral("重量"))->text(), QStringLiteral("0,125"));
    EXPECT_EQ(editor(QStringLiteral("警戒库存"))->text(), QStringLiteral("1234,5"));
    // A text typed and typed back leaves nothing to save: the numbers are compared as shown.
    retype(editor(QStringLiteral("单位")), QStringLiteral("盒"));
    EXPECT_TRUE(button(QStringLiteral("cmdChange"))->isEnabled());
    retype(editor(QStringLiteral("单位")), QStringLiteral("个"));
    EXPECT_FALSE(button(QStringLiteral("cmdChange"))->isEnabled());
    retype(editor(QStringLiteral("单位")), QStringLiteral("盒"));
    click(button(QStringLiteral("cmdChange")));
    QLocale::setDefault(before);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(id, QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("重量")).toDouble(), 0.125);
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("内部单价")).toDouble(), 12.3456);
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("警戒库存")).toDouble(), 1234.5);
}

// Dates and numbers typed into the editors as users of differently set up machines type them: the
// short date of their locale with a two- or four-digit year, a time their zone skips when summer time
// begins, a number grouped with the blank their keyboard types. Each is stored as the value meant.
TEST_F(GoodsWindowCommands, DatesAndNumbersTypedInTheUsersLocaleAreStoredAsMeant)
{
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("进货日期"), FieldType::Date));
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("重量"), FieldType::Double));
    const qint64 id = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    struct Case
    {
        const char *label;
        QLocale locale;
        const char *zone;
        QString field;
        QString typed;
        QVariant stored;
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString date = QStringLiteral("进货日期");
    const QString weight = QStringLiteral("重量");
    const Case cases[] = {
        // the German short form writes two digits of the year; 24 is 2024, as the old run time read it
        {"German two-digit year", german, "Asia/Shanghai", date, QStringLiteral("05.03.24"), QStringLiteral("2024-03-05 00:00:00")},
        {"German four-digit year", german, "Asia/Shanghai", date, QStringLiteral("05.03.2024"), QStringLiteral("2024-03-05 00:00:00")},
        {"German year of the last century", german, "UTC", date, QStringLiteral("31.12.99"), QStringLiteral("1999-12-31 00:00:00")},
        {"German with a time", german, "Europe/Berlin", date, QStringLiteral("05.03.2024 08:30"), QStringLiteral("2024-03-05 08:30:00")},
        {"German with seconds", german, "Europe/Berlin", date, QStringLiteral("05.03.2024 08:30:15"), QStringLiteral("2024-03-05 08:30:15")},
        // 02:30 does not exist in Berlin on the last Sunday of March; the time typed is kept
        {"German hour summer time skips", german, "Europe/Berlin", date, QStringLiteral("31.03.2024 02:30"), QStringLiteral("2024-03-31 02:30:00")},
        {"stored form in the skipped hour", german, "Europe/Berlin", date, QStringLiteral("2024-03-31 02:30:00"), QStringLiteral("2024-03-31 02:30:00")},
        {"American two-digit year", american, "America/New_York", date, QStringLiteral("3/5/24"), QStringLiteral("2024-03-05 00:00:00")},
        {"American with a time", american, "America/New_York", date, QStringLiteral("3/10/24 2:30 AM"), QStringLiteral("2024-03-10 02:30:00")},
        {"French day first", french, "Europe/Paris", date, QStringLiteral("05/03/2024"), QStringLiteral("2024-03-05 00:00:00")},
        // the French and British forms write four digits of the year; typed with two it is still day first
        {"French two-digit year", french, "Europe/Paris", date, QStringLiteral("05/03/24"), QStringLiteral("2024-03-05 00:00:00")},
        {"British two-digit year", QLocale(QLocale::English, QLocale::UnitedKingdom), "Europe/London", date,
         QStringLiteral("05/03/24 14:30"), QStringLiteral("2024-03-05 14:30:00")},
        {"Chinese two-digit year", chinese, "Asia/Shanghai", date, QStringLiteral("24/3/5"), QStringLiteral("2024-03-05 00:00:00")},
        {"Chinese form", chinese, "Asia/Shanghai", date, QStringLiteral("2024/3/5"), QStringLiteral("2024-03-05 00:00:00")},
        // any blank groups the digits where the locale groups with a blank: the one a keyboard types,
        // and the no-break spaces that numbers copied from other programs carry
        {"French grouped by a blank", french, "Europe/Paris", weight, QStringLiteral("1 234,5"), 1234.5},
        {"French grouped by a no-break space", french, "Europe/Paris", weight, QStringLiteral("1\u00A0234,5"), 1234.5},
        {"Russian grouped by a blank", russian, "Europe/Moscow", weight, QStringLiteral("12 345,25"), 12345.25},
        {"Russian grouped by a narrow no-break space", russian, "Europe/Moscow", weight, QStringLiteral("12\u202F345,25"), 12345.25},
        {"German decimal comma", german, "Europe/Berlin", weight, QStringLiteral("12,5"), 12.5},
        {"German point typed", german, "Europe/Berlin", weight, QStringLiteral("12.50"), 12.5},
        {"German grouped", german, "Europe/Berlin", weight, QStringLiteral("1.234,5"), 1234.5},
        // a first group of a lone 0 is no German grouping: the point was typed as a decimal point
        {"German point after a zero", german, "Europe/Berlin", weight, QStringLiteral("0.125"), 0.125},
        // the Swiss group with the typographic apostrophe; the keyboard types the plain one
        {"Swiss grouped by an apostrophe", QLocale(QLocale::German, QLocale::Switzerland), "Europe/Zurich", weight,
         QStringLiteral("1'234.5"), 1234.5},
        {"German currency sign", german, "Europe/Berlin", weight, QStringLiteral("￥1.234,50"), 1234.5},
    };
    const QLocale before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        LocalTimeZone zone(c.zone);
        QLocale::setDefault(c.locale);
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 进货日期 = NULL, 重量 = 0 WHERE ID = ?"), {id});
        open();
        retype(editor(c.field), c.typed);
        click(button(QStringLiteral("cmdChange")));
        QLocale::setDefault(before);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ui.messages.clear();
        if (c.stored.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(goodsValue(id, c.field).toDouble(), c.stored.toDouble());
        else
            EXPECT_EQ(goodsValue(id, c.field).toString(), c.stored.toString());
    }
}

// A user field's name is shown as it is next to its editor, also where it looks like markup or holds
// an "&".
TEST_F(GoodsWindowCommands, FieldLabelsShowNamesThatLookLikeMarkupAsTheyAre)
{
    const QStringList names{QStringLiteral("<B>尺寸"), QStringLiteral("型号<a OR 型号>z"), QStringLiteral("R&D号")};
    for (const QString &name : names)
        db->addField(QStringLiteral("货品信息表"), FieldDef::text(name, 20));
    addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    frmGoodMan &w = open();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QLabel *label = nullptr;
        for (int k = 0; k < w.lblLabel.size() && !label; ++k)
            if (w.lblLabel[k]->property("Tag").toString() == name)
                label = w.lblLabel[k];
        ASSERT_TRUE(label);
        EXPECT_EQ(shownText(*label), name + QLatin1Char(':'));
    }
}

TEST_F(GoodsWindowCommands, EditingTheOnlyGoodsRowKeepsTheStoredValuesOfItsOtherFields)
{
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("生产日期"), FieldType::Date));
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("进口"), FieldType::Boolean));
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("重量"), FieldType::Double));
    const qint64 id = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 内部单价 = 12.3456, 警戒库存 = 2.5, 增值税率 = 17, "
                            "生产日期 = ?, 进口 = 1, 重量 = 0.125 WHERE ID = ?"),
             {QDateTime(QDate(2024, 3, 5), QTime(8, 30)), id});
    const QVariant date = goodsValue(id, QStringLiteral("生产日期"));
    open();
    QPushButton *change = button(QStringLiteral("cmdChange"));
    // The editors show the row as stored.
    EXPECT_EQ(editor(QStringLiteral("类别"))->text(), QStringLiteral("五金"));
    EXPECT_EQ(editor(QStringLiteral("内部单价"))->text(), QStringLiteral("12.3456"));
    EXPECT_EQ(editor(QStringLiteral("重量"))->text(), QStringLiteral("0.125"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("1/1"));
    EXPECT_FALSE(change->isEnabled());
    retype(editor(QStringLiteral("单位")), QStringLiteral("盒"));
    ASSERT_TRUE(change->isEnabled());
    click(change);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(id, QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("内部单价")).toDouble(), 12.3456);
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("警戒库存")).toDouble(), 2.5);
    EXPECT_EQ(goodsValue(id, QStringLiteral("增值税率")).toInt(), 17);
    EXPECT_EQ(goodsValue(id, QStringLiteral("生产日期")), date);
    EXPECT_NE(goodsValue(id, QStringLiteral("进口")).toInt(), 0);
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("重量")).toDouble(), 0.125);
    // After the save nothing differs from the stored row: 更改 is off again.
    EXPECT_FALSE(change->isEnabled());
}

TEST_F(GoodsWindowCommands, TheFirstGoodsOfAnEmptyAccountSetIsTypedSavedAndEditedAgain)
{
    frmGoodMan &w = open();
    click(button(QStringLiteral("cmdAdd")));
    for (QLineEdit *e : w.txtNewInf)
        EXPECT_TRUE(e->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), editor(QStringLiteral("货品编码")));
    retype(editor(QStringLiteral("货品编码")), QStringLiteral("a01"));
    retype(editor(QStringLiteral("类别")), QStringLiteral("五金"));
    retype(editor(QStringLiteral("名称")), QStringLiteral("螺丝"));
    retype(editor(QStringLiteral("内部单价")), QStringLiteral("2.5"));
    QTest::keyClick(editor(QStringLiteral("内部单价")), Qt::Key_F2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const qint64 id = goodsId(QStringLiteral("A01"));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(goodsValue(id, QStringLiteral("型号")).isNull());
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("1/1"));
    EXPECT_EQ(editor(QStringLiteral("名称"))->text(), QStringLiteral("螺丝"));
    EXPECT_EQ(editor(QStringLiteral("内部单价"))->text(), QStringLiteral("2.5"));
    EXPECT_TRUE(button(QStringLiteral("cmdDelete"))->isEnabled());
    // The tree learns of the new category at the refresh.
    EXPECT_EQ(tree()->topLevelItem(0)->childCount(), 0);
    QTest::keyClick(grid(), Qt::Key_F5);
    EXPECT_NE(child(tree()->topLevelItem(0), QStringLiteral("五金")), nullptr);
    EXPECT_EQ(editor(QStringLiteral("内部单价"))->text(), QStringLiteral("2.5"));

    // Edited again, its other values stay.
    retype(editor(QStringLiteral("单位")), QStringLiteral("盒"));
    QTest::keyClick(editor(QStringLiteral("单位")), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(id, QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("内部单价")).toDouble(), 2.5);
    EXPECT_EQ(goodsValue(id, QStringLiteral("类别")).toString(), QStringLiteral("五金"));
}

// Goods typed in the goods window with texts as users type them. A name longer than its column is
// refused with nothing stored and no row listed; an empty model is the missing model of another goods
// of the same category and name; a "," or ";" inside a value is part of that value.
TEST_F(GoodsWindowCommands, TypedKeyTextsAreStoredWholeOrRefused)
{
    addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝,M3"), QStringLiteral("X;1"));
    addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("垫圈"), QVariant());
    frmGoodMan &w = open();
    const auto addTyped = [&](const QString &code, const QString &name, const QString &model) {
        ui.clear();
        click(button(QStringLiteral("cmdAdd")));
        retype(editor(QStringLiteral("货品编码")), code);
        retype(editor(QStringLiteral("类别")), QStringLiteral("五金"));
        retype(editor(QStringLiteral("名称")), name);
        retype(editor(QStringLiteral("型号")), model);
        click(button(QStringLiteral("cmdChange")));
    };

    // 26 Chinese characters are 52 bytes of the code page, two more than the name column holds.
    const QString tooLong(26, QChar(0x87BA));   // 螺
    addTyped(QStringLiteral("A03"), tooLong, QStringLiteral("M8"));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("名称"))) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsId(QStringLiteral("A03")), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toInt(), 2);
    QTest::keyClick(grid(), Qt::Key_F5);
    EXPECT_EQ(listedCodes(), (QStringList{QStringLiteral("A01"), QStringLiteral("A02")}));

    // A model left empty clashes with the goods whose model is missing.
    QTest::keyClick(grid(), Qt::Key_F5);
    addTyped(QStringLiteral("A04"), QStringLiteral("垫圈"), QString());
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[类别,名称,型号]"));
    EXPECT_EQ(goodsId(QStringLiteral("A04")), 0);

    // The same characters split otherwise are another goods: 螺丝 / M3,X;1 beside 螺丝,M3 / X;1.
    QTest::keyClick(grid(), Qt::Key_F5);
    addTyped(QStringLiteral("A05"), QStringLiteral("螺丝"), QStringLiteral("M3,X;1"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const qint64 id = goodsId(QStringLiteral("A05"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(goodsValue(id, QStringLiteral("名称")).toString(), QStringLiteral("螺丝"));
    EXPECT_EQ(goodsValue(id, QStringLiteral("型号")).toString(), QStringLiteral("M3,X;1"));
    Q_UNUSED(w)
}

// A unit typed into the grid, then another field changed in the editors and saved: the editors show
// the unit the grid wrote, so the save keeps it instead of writing the old unit back.
TEST_F(GoodsWindowCommands, AValueWrittenInTheGridSurvivesTheNextSaveFromTheEditors)
{
    addSampleGoods();
    open();
    QWidget *cellEditor = typeIntoCell(QStringLiteral("单位"), QStringLiteral("KG"));
    QTest::keyClick(cellEditor, Qt::Key_Return);
    ASSERT_EQ(goodsValue(goodsId("A01"), QStringLiteral("单位")).toString(), QStringLiteral("KG"));
    EXPECT_EQ(editor(QStringLiteral("单位"))->text(), QStringLiteral("KG"));
    EXPECT_FALSE(button(QStringLiteral("cmdChange"))->isEnabled());

    retype(editor(QStringLiteral("默认货位")), QStringLiteral("X1"));
    ASSERT_TRUE(button(QStringLiteral("cmdChange"))->isEnabled());
    click(button(QStringLiteral("cmdChange")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("默认货位")).toString(), QStringLiteral("X1"));
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("单位")).toString(), QStringLiteral("KG"));
}

// The kit window opened from the reference menu sets the kit's prices from its totals, and the
// reference window may open the goods window again on the same goods: a save made afterwards in
// this window keeps what the other window stored.
TEST_F(GoodsWindowCommands, WhatAWindowOpenedFromHereStoredSurvivesTheNextSave)
{
    addSampleGoods();
    const qint64 kit = goodsId("K01");
    const qint64 a01 = goodsId("A01");
    GoodsWindowContext ctx = context();
    ctx.showGGroups = [this](qint64 id) {
        kitsShown << id;
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 35, 出库单价 = 35 WHERE ID = ?"), {id});
    };
    ctx.showRefers = [this](qint64 id) {
        refersShown << id;
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 内部单价 = 7.5 WHERE ID = ?"), {id});
    };
    open(ctx);

    QTest::keyClick(grid(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(refersShown, QList<qint64>{a01});
    retype(editor(QStringLiteral("单位")), QStringLiteral("盒"));
    click(button(QStringLiteral("cmdChange")));
    EXPECT_EQ(goodsValue(a01, QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_DOUBLE_EQ(goodsValue(a01, QStringLiteral("内部单价")).toDouble(), 7.5);

    clickNode(tree()->topLevelItem(1));
    click(button(QStringLiteral("cmdStock")));
    QMenu *menu = find<QMenu>(QStringLiteral("mnuReference"));
    ASSERT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_C);
    QApplication::processEvents();
    ASSERT_EQ(kitsShown, QList<qint64>{kit});
    retype(editor(QStringLiteral("单位")), QStringLiteral("套"));
    click(button(QStringLiteral("cmdChange")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(kit, QStringLiteral("单位")).toString(), QStringLiteral("套"));
    EXPECT_DOUBLE_EQ(goodsValue(kit, QStringLiteral("入库单价")).toDouble(), 35);
    EXPECT_DOUBLE_EQ(goodsValue(kit, QStringLiteral("出库单价")).toDouble(), 35);
}

// A change typed into the editors and not yet saved is still there when the reference window (or
// the kit window) opened from here closes: the list is read again for what that window stored, and
// the save then writes both, the typed text and what the other window stored.
TEST_F(GoodsWindowCommands, TextTypedBeforeAnotherWindowOpenedIsKeptWhenItCloses)
{
    addSampleGoods();
    const qint64 a01 = goodsId("A01");
    GoodsWindowContext ctx = context();
    ctx.showRefers = [this](qint64 id) {
        refersShown << id;
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 内部单价 = 7.5 WHERE ID = ?"), {id});
    };
    open(ctx);

    retype(editor(QStringLiteral("单位")), QStringLiteral("盒"));
    ASSERT_TRUE(button(QStringLiteral("cmdChange"))->isEnabled());
    QTest::keyClick(editor(QStringLiteral("单位")), Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(refersShown, QList<qint64>{a01});

    EXPECT_EQ(editor(QStringLiteral("单位"))->text(), QStringLiteral("盒"));
    EXPECT_EQ(editor(QStringLiteral("内部单价"))->text(), GoodsShownText(7.5));
    EXPECT_EQ(editor(QStringLiteral("货品编码"))->text(), QStringLiteral("A01"));
    ASSERT_TRUE(button(QStringLiteral("cmdChange"))->isEnabled());
    click(button(QStringLiteral("cmdChange")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(a01, QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_DOUBLE_EQ(goodsValue(a01, QStringLiteral("内部单价")).toDouble(), 7.5);
}

// A value still being typed into a cell when Ctrl+R opens the reference window, or the kit window
// from the reference menu, is the cell's value: it is written before the other window opens, and is
// neither dropped when the list is read again afterwards nor written over what that window stored.
TEST_F(GoodsWindowCommands, CellTypedIntoWhenAnotherWindowOpensIsWrittenFirst)
{
    addSampleGoods();
    const qint64 a01 = goodsId("A01");
    const qint64 kit = goodsId("K01");
    QStringList unitsSeen;
    GoodsWindowContext ctx = context();
    ctx.showRefers = [&](qint64 id) {
        refersShown << id;
        unitsSeen << goodsValue(id, QStringLiteral("单位")).toString();
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 内部单价 = 7.5 WHERE ID = ?"), {id});
    };
    ctx.showGGroups = [&](qint64 id) {
        kitsShown << id;
        unitsSeen << goodsValue(id, QStringLiteral("单位")).toString();
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 35 WHERE ID = ?"), {id});
    };
    open(ctx);

    QWidget *cellEditor = typeIntoCell(QStringLiteral("单位"), QStringLiteral("KG"));
    QTest::keyClick(cellEditor, Qt::Key_R, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(refersShown, QList<qint64>{a01});
    EXPECT_EQ(unitsSeen, QStringList{QStringLiteral("KG")});
    EXPECT_EQ(goodsValue(a01, QStringLiteral("单位")).toString(), QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(goodsValue(a01, QStringLiteral("内部单价")).toDouble(), 7.5);
    EXPECT_EQ(editor(QStringLiteral("单位"))->text(), QStringLiteral("KG"));

    clickNode(tree()->topLevelItem(1));
    ASSERT_EQ(listedCodes(), QStringList{QStringLiteral("K01")});
    cellEditor = typeIntoCell(QStringLiteral("单位"), QStringLiteral("SET"));
    QTest::keyClick(cellEditor, Qt::Key_R, Qt::ControlModifier);
    QMenu *menu = find<QMenu>(QStringLiteral("mnuReference"));
    ASSERT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_C);
    QApplication::processEvents();
    ASSERT_EQ(kitsShown, QList<qint64>{kit});
    EXPECT_EQ(unitsSeen.value(1), QStringLiteral("SET"));
    EXPECT_EQ(goodsValue(kit, QStringLiteral("单位")).toString(), QStringLiteral("SET"));
    EXPECT_DOUBLE_EQ(goodsValue(kit, QStringLiteral("入库单价")).toDouble(), 35);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

} // namespace
} // namespace kv::test
