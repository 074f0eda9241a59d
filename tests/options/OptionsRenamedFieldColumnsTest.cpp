// A user field of a record table that the customization window renames or deletes, and the columns
// the main views keep for it: the column follows the field under its new name, with the width and
// place the user gave it, and goes with the field when it is deleted; other kinds' columns of the
// same name stay as they are.
#include "core/SysValues.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "options/frmCustomize.h"
#include "options/ui/CustomizeWindows.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/DialogsDriver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QSqlQuery>
#include <QTest>

namespace kv::test {
namespace {

class OptionsRenamedFieldColumns : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        ASSERT_TRUE(makeAccountSet());
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerCustomizeWindows(ws); }));
        ui.clear();
    }
    Database &db() { return workspace->core.CurrentDB.get(); }

    // Opens 数据库定制 from the file menu, works in it and closes it.
    void customize(const std::function<void(frmCustomize &)> &work)
    {
        bool shown = false;
        whenModal<frmCustomize>([&](frmCustomize &d) {
            shown = true;
            work(d);
            QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        click(QStringLiteral("mnuFileCustomize"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    }
    static void press(frmCustomize &d, const char *name)
    {
        auto *b = d.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void pickField(frmCustomize &d, const QString &name)
    {
        auto *list = d.findChild<QListWidget *>(QStringLiteral("lstField"));
        const auto lines = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(lines.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(lines.first()).center());
        ASSERT_EQ(list->currentItem()->text(), name);
    }
    // Adds a text field of that name to the record table and applies it.
    void addField(const QString &table, const QString &name)
    {
        customize([&](frmCustomize &d) {
            clickComboEntry(d.findChild<QComboBox *>(QStringLiteral("cboTables")), table);
            ui.answerInput(name);
            press(d, "cmdAdd");
            ui.answer(MsgAnswer::Yes);
            press(d, "cmdExcute");
        });
        ASSERT_TRUE(db().field(table, name).has_value()) << ui.lastMessage().toStdString();
    }
    qint64 set(const QString &key, const QString &layout)
    {
        return db()
            .scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='Item' AND Value=? AND Demo=? ORDER BY rowid LIMIT 1"),
                    {key, layout})
            .toLongLong();
    }
    // A column the user chose for the set: shown and printed last, with a width of its own.
    void showColumn(qint64 setId, const QString &caption, double width)
    {
        db().exec(QStringLiteral("INSERT INTO 项目信息表 (ID, 主题, 显示, 序号, 对齐, 宽度, PrnVisible, PrnOrder, PrnWidth) "
                                 "VALUES (?, ?, 1, 99, 0, ?, 1, 99, 1500)"),
                  {setId, caption, width});
    }
    // The set's columns as "主题 宽度" texts, in display order.
    QStringList columns(qint64 setId)
    {
        QStringList list;
        QSqlQuery q = db().exec(QStringLiteral("SELECT 主题, 宽度 FROM 项目信息表 WHERE ID = ? ORDER BY 序号, rowid"), {setId});
        while (q.next())
            list << q.value(0).toString() + u' ' + QString::number(q.value(1).toDouble());
        return list;
    }
    QStringList gridCaptions(int grid)
    {
        QStringList captions;
        QAbstractItemModel *model = program->mainWindow()->DBGrid(grid)->model();
        for (int c = 0; c < model->columnCount(); ++c)
            captions << model->headerData(c, Qt::Horizontal).toString();
        return captions;
    }
};

struct FieldChange
{
    const char *what;
    bool deleted;
};

class RenamedOrDeletedField : public OptionsRenamedFieldColumns, public ::testing::WithParamInterface<FieldChange>
{
};

TEST_P(RenamedOrDeletedField, TheColumnOfTheUserFieldFollowsItsField)
{
    const FieldChange c = GetParam();
    ASSERT_NO_FATAL_FAILURE(addField(QStringLiteral("入库记录表"), QStringLiteral("规格")));
    ASSERT_NO_FATAL_FAILURE(addField(QStringLiteral("出库记录表"), QStringLiteral("规格")));
    const qint64 in = set(QStringLiteral("InItem"), QStringLiteral("Normal"));
    const qint64 inByGoods = set(QStringLiteral("InItem"), QStringLiteral("Good"));
    const qint64 out = set(QStringLiteral("OutItem"), QStringLiteral("Normal"));
    const qint64 inBill = set(QStringLiteral("ITabItem"), QStringLiteral("Normal"));
    ASSERT_GT(in, 0);
    ASSERT_GT(inByGoods, 0);
    ASSERT_GT(inBill, 0);
    ASSERT_GT(out, 0);
    QStringList inExpected = columns(in);
    QStringList byGoodsExpected = columns(inByGoods);
    QStringList billExpected = columns(inBill);
    showColumn(in, QStringLiteral("规格"), 1234);
    showColumn(inByGoods, QStringLiteral("规格"), 900);
    showColumn(inBill, QStringLiteral("规格"), 600);
    showColumn(out, QStringLiteral("规格"), 777);
    const QStringList outBefore = columns(out);
    click(QStringLiteral("mnuViewRefresh"));
    ASSERT_TRUE(gridCaptions(0).contains(QStringLiteral("规格"))) << gridCaptions(0).join(u',').toStdString();

    customize([&](frmCustomize &d) {
        clickComboEntry(d.findChild<QComboBox *>(QStringLiteral("cboTables")), QStringLiteral("入库记录表"));
        ASSERT_NO_FATAL_FAILURE(pickField(d, QStringLiteral("规格")));
        if (c.deleted) {
            press(d, "cmdDelete");
        } else {
            ui.answerInput(QStringLiteral("型规"));
            press(d, "cmdRename");
        }
        ui.answer(MsgAnswer::Yes);
        press(d, "cmdExcute");
    });
    ASSERT_FALSE(db().field(QStringLiteral("入库记录表"), QStringLiteral("规格")).has_value()) << ui.lastMessage().toStdString();
    ASSERT_EQ(db().field(QStringLiteral("入库记录表"), QStringLiteral("型规")).has_value(), !c.deleted);

    if (!c.deleted) {
        inExpected << QStringLiteral("型规 1234");
        byGoodsExpected << QStringLiteral("型规 900");
        billExpected << QStringLiteral("型规 600");
    }
    EXPECT_EQ(columns(in), inExpected);
    EXPECT_EQ(columns(inByGoods), byGoodsExpected);
    EXPECT_EQ(columns(inBill), billExpected);
    // The stock-outs' own field of that name is another field: its column stays.
    EXPECT_EQ(columns(out), outBefore);

    // The main view of the stock-ins, built again, shows the column under the field's new name and
    // no column of a field that is gone.
    click(QStringLiteral("mnuViewRefresh"));
    const QStringList captions = gridCaptions(0);
    EXPECT_FALSE(captions.contains(QStringLiteral("规格"))) << captions.join(u',').toStdString();
    EXPECT_EQ(captions.contains(QStringLiteral("型规")), !c.deleted) << captions.join(u',').toStdString();
}

// A name that one field gives up and another takes in the same Apply: each column stays with its own
// field, under that field's new name.
TEST_F(OptionsRenamedFieldColumns, ANameGivenUpAndTakenInOneApplyLeavesEachColumnWithItsField)
{
    ASSERT_NO_FATAL_FAILURE(addField(QStringLiteral("入库记录表"), QStringLiteral("规格")));
    ASSERT_NO_FATAL_FAILURE(addField(QStringLiteral("入库记录表"), QStringLiteral("尺寸")));
    const qint64 in = set(QStringLiteral("InItem"), QStringLiteral("Normal"));
    ASSERT_GT(in, 0);
    QStringList expected = columns(in);
    showColumn(in, QStringLiteral("规格"), 1111);
    showColumn(in, QStringLiteral("尺寸"), 2222);
    db().exec(QStringLiteral("INSERT INTO 入库记录表 (入库单号, 数量, 规格, 尺寸) VALUES (1, 1, 'S-1', '30cm')"));

    customize([&](frmCustomize &d) {
        clickComboEntry(d.findChild<QComboBox *>(QStringLiteral("cboTables")), QStringLiteral("入库记录表"));
        ASSERT_NO_FATAL_FAILURE(pickField(d, QStringLiteral("规格")));
        ui.answerInput(QStringLiteral("型规"));
        press(d, "cmdRename");
        ASSERT_NO_FATAL_FAILURE(pickField(d, QStringLiteral("尺寸")));
        ui.answerInput(QStringLiteral("规格"));
        press(d, "cmdRename");
        ui.answer(MsgAnswer::Yes);
        press(d, "cmdExcute");
    });
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT 型规 || '/' || 规格 FROM 入库记录表")).toString(), QStringLiteral("S-1/30cm"))
        << ui.lastMessage().toStdString();
    expected << QStringLiteral("型规 1111") << QStringLiteral("规格 2222");
    EXPECT_EQ(columns(in), expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, RenamedOrDeletedField,
                         ::testing::Values(FieldChange{"renamed", false}, FieldChange{"deleted", true}));

} // namespace
} // namespace kv::test
