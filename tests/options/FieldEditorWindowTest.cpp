// The field editor of 数据库定制 driven as a user does, on a window opened over a fresh account set:
// what each kind of table lists and protects, the type and width editors, and the in-memory add,
// delete and rename with their refusals.
#include "core/NewAccountSet.h"
#include "core/SysValues.h"
#include "core/SystemPasswords.h"
#include "core/WorkingSettings.h"
#include "options/CustomizeWindowFixture.h"
#include "platform/ScriptedUserService.h"
#include "workspace/Workspace.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

class FieldEditor : public CustomizeWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CustomizeWindowFixture::SetUp());
        Database &db = this->db();
        db.addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("颜色"), 8));
        SetSysValue(QStringLiteral("ActionEX0"), QStringLiteral("颜色,旧列,1"), db, ui);
        LoadAccountSettings(db, ui, ws->settings);
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(openWindow());
    }
    bool enabled(const QString &name) { return c<QWidget>(name)->isEnabled(); }
};

TEST_F(FieldEditor, StockCheckRecordsShowTheirTextFieldsAllProtected)
{
    chooseTable(QStringLiteral("盘库登记表"));
    EXPECT_FALSE(fields().isEmpty());
    for (const QString &f : fields()) {
        selectField(f);
        EXPECT_EQ(c<QComboBox>(QStringLiteral("cboStyle"))->currentText(), QStringLiteral("文本型"));
        EXPECT_FALSE(enabled(QStringLiteral("cboStyle")));
        EXPECT_TRUE(enabled(QStringLiteral("txtValue")));       // its width stays editable
        EXPECT_TRUE(enabled(QStringLiteral("chkOption_0")));
    }
    for (const char *b : {"cmdAdd", "cmdDelete", "cmdRename", "cmdDrop"})
        EXPECT_FALSE(enabled(QString::fromLatin1(b))) << b;
    EXPECT_FALSE(c<QWidget>(QStringLiteral("cboDefault"))->isVisible());
}

TEST_F(FieldEditor, TypeAndWidthEditors)
{
    chooseTable(QStringLiteral("维修登记"));
    EXPECT_EQ(fields(), (QStringList{"ID", "内容", "金额"}));
    EXPECT_TRUE(enabled(QStringLiteral("cmdDrop")));
    selectField(QStringLiteral("ID"));
    EXPECT_FALSE(enabled(QStringLiteral("cmdDelete")));
    EXPECT_FALSE(enabled(QStringLiteral("cboStyle")));
    selectField(QStringLiteral("金额"));
    EXPECT_EQ(c<QLineEdit>(QStringLiteral("txtValue"))->text(), QStringLiteral("8"));
    EXPECT_FALSE(enabled(QStringLiteral("txtValue")));
    ui.answerInput(QStringLiteral("备注"));
    QTest::mouseClick(c<QAbstractButton>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    EXPECT_EQ(c<QListWidget>(QStringLiteral("lstField"))->currentItem()->text(), QStringLiteral("备注"));
    auto *style = c<QComboBox>(QStringLiteral("cboStyle"));
    auto *width = c<QLineEdit>(QStringLiteral("txtValue"));
    EXPECT_EQ(style->currentText(), QStringLiteral("文本型"));
    EXPECT_EQ(width->text(), QStringLiteral("10"));
    EXPECT_TRUE(c<QCheckBox>(QStringLiteral("chkOption_1"))->isChecked());
    EXPECT_FALSE(c<QCheckBox>(QStringLiteral("chkOption_0"))->isChecked());
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("2x"));   // not a number: the width stays 2
    style->setCurrentIndex(style->findText(QStringLiteral("是/否型")));
    EXPECT_EQ(width->text(), QStringLiteral("1bit"));
    EXPECT_FALSE(width->isEnabled());
    style->setCurrentIndex(style->findText(QStringLiteral("文本型")));
    EXPECT_EQ(width->text(), QStringLiteral("2"));
    EXPECT_TRUE(width->isEnabled());
}

TEST_F(FieldEditor, AddDeleteRenameInMemoryWithTheirRefusals)
{
    chooseTable(QStringLiteral("维修登记"));
    // Adding an existing name in another case is refused with the warning icon.
    ui.answerInput(QStringLiteral("内容"));
    QTest::mouseClick(c<QAbstractButton>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!同名的字段已经存在!"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    // A name that would break the definition string is refused.
    ui.answerInput(QStringLiteral("a;b"));
    QTest::mouseClick(c<QAbstractButton>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    EXPECT_EQ(fields(), (QStringList{"ID", "内容", "金额"}));
    // Renaming to a hidden or other entry's name: the information icon.
    selectField(QStringLiteral("金额"));
    ui.answerInput(QStringLiteral("id"));
    QTest::mouseClick(c<QAbstractButton>(QStringLiteral("cmdRename")), Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!指定的字段已经存在!"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
    ui.answerInput(QStringLiteral("价钱"));
    QTest::mouseClick(c<QAbstractButton>(QStringLiteral("cmdRename")), Qt::LeftButton);
    EXPECT_EQ(fields(), (QStringList{"ID", "内容", "价钱"}));
    // Deleting the last line selects the one before it; nothing is asked.
    const int shown = int(ui.messages.size());
    QTest::mouseClick(c<QAbstractButton>(QStringLiteral("cmdDelete")), Qt::LeftButton);
    EXPECT_EQ(fields(), (QStringList{"ID", "内容"}));
    EXPECT_EQ(c<QListWidget>(QStringLiteral("lstField"))->currentItem()->text(), QStringLiteral("内容"));
    EXPECT_EQ(ui.messages.size(), shown);
    // Adding its old name brings the deleted field back with its edits.
    ui.answerInput(QStringLiteral("价钱"));
    QTest::mouseClick(c<QAbstractButton>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    EXPECT_EQ(fields(), (QStringList{"ID", "内容", "价钱"}));
    EXPECT_EQ(c<QComboBox>(QStringLiteral("cboStyle"))->currentText(), QStringLiteral("货币型"));
}

TEST_F(FieldEditor, RecordTableDefaultColumnsAndProtectedFields)
{
    chooseTable(QStringLiteral("入库记录表"));
    EXPECT_TRUE(c<QWidget>(QStringLiteral("cboDefault"))->isVisible());
    EXPECT_TRUE(c<QWidget>(QStringLiteral("chkOption_2"))->isVisible());
    EXPECT_FALSE(fields().contains(QStringLiteral("Sup_ID")));
    selectField(QStringLiteral("数量"));
    EXPECT_FALSE(enabled(QStringLiteral("cboDefault")));
    EXPECT_FALSE(enabled(QStringLiteral("cmdDelete")));
    // A default column 货品信息表 no longer has shows as (无); the save flag comes from the definition.
    selectField(QStringLiteral("颜色"));
    EXPECT_EQ(c<QComboBox>(QStringLiteral("cboDefault"))->currentText(), QStringLiteral("(无)"));
    EXPECT_TRUE(c<QCheckBox>(QStringLiteral("chkOption_2"))->isChecked());
    EXPECT_TRUE(enabled(QStringLiteral("cmdRename")));
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// The line picked stays picked: a Ctrl+click on it or a click below the last line leaves it marked,
// and 删除字段 then takes exactly the line the user sees picked, the next line taking its place.
TEST_F(FieldEditor, ThePickedFieldStaysPickedUntilAnotherIsPicked)
{
    ASSERT_NO_FATAL_FAILURE(chooseTable(QStringLiteral("维修登记")));
    ASSERT_NO_FATAL_FAILURE(selectField(QStringLiteral("内容")));
    auto *list = c<QListWidget>(QStringLiteral("lstField"));
    const auto picked = [list] {
        QStringList names;
        for (const QListWidgetItem *item : list->selectedItems())
            names << item->text();
        return names;
    };
    const QRect line = list->visualItemRect(list->currentItem());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, line.center());
    EXPECT_EQ(picked(), QStringList{QStringLiteral("内容")});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(line.center().x(), list->viewport()->height() - 2));
    EXPECT_EQ(picked(), QStringList{QStringLiteral("内容")});
    EXPECT_TRUE(enabled(QStringLiteral("cmdDelete")));

    QTest::mouseClick(c<QAbstractButton>(QStringLiteral("cmdDelete")), Qt::LeftButton);
    EXPECT_EQ(fields(), (QStringList{QStringLiteral("ID"), QStringLiteral("金额")}));
    EXPECT_EQ(picked(), QStringList{QStringLiteral("金额")});
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("金额"));
}

} // namespace
} // namespace kv::test
