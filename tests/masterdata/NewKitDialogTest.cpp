// The new-kit dialog driven by the keyboard and the mouse: its cascading lists, the checks before
// the kit is written, the record written and its announcement, and keys that never confirm it.
#include "PartnersFixture.h"

#include "support/ui/DialogsDriver.h"
#include "masterdata/frmNewGroups.h"

#include <QComboBox>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace kv;
using namespace kv::test;

namespace {

class NewKitDialog : public PartnersFixture
{
protected:
    void TearDown() override
    {
        dialog.reset();
        PartnersFixture::TearDown();
    }
    frmNewGroups &open()
    {
        dialog = std::make_unique<frmNewGroups>(context());
        dialog->Load();
        activate(dialog.get());
        spy = std::make_unique<QSignalSpy>(dialog.get(), &frmNewGroups::NewGroup);
        return *dialog;
    }
    QStringList items(int list)
    {
        QStringList out;
        for (int i = 0; i < dialog->cmbCInfo[list]->count(); ++i)
            out << dialog->cmbCInfo[list]->itemText(i);
        return out;
    }
    // The dialog opened and filled for kit K1, all but its alert stock.
    void openWithKitK1()
    {
        open();
        typeInto(dialog->txtCInfo[0], QStringLiteral("K1"));
        typeInto(dialog->cmbCInfo[0], QStringLiteral("礼品"));
        typeInto(dialog->cmbCInfo[1], QStringLiteral("盒"));
        typeInto(dialog->cmbCInfo[2], QStringLiteral("大"));
        typeInto(dialog->cmbCInfo[3], QStringLiteral("套"));
    }
    void typeInto(QWidget *field, const QString &text)
    {
        if (auto *combo = qobject_cast<QComboBox *>(field)) {
            combo->lineEdit()->selectAll();
            typeText(combo, text);
        } else if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            edit->selectAll();
            typeText(edit, text);
        }
    }
    int kitsCalled(const QString &code)
    {
        return data().scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码=?"), {code}).toInt();
    }

    std::unique_ptr<frmNewGroups> dialog;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST_F(NewKitDialog, WithoutKitsTheListsAreEmpty)
{
    addGoods(QStringLiteral("P1"), QStringLiteral("零件"));
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("新建套件"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog->cmbCInfo[i]->count(), 0) << i;
    EXPECT_TRUE(dialog->txtCInfo[0]->text().isEmpty());
    EXPECT_EQ(dialog->txtCInfo[1]->text(), QStringLiteral("0"));
}

// The lists offer what kits use, whether the kit flag is stored as 1, -1 or the word True; goods
// flagged with the word False or Null are no kits and offer nothing.
TEST_F(NewKitDialog, TheListsFollowKitFlagsWrittenByOtherTools)
{
    const struct
    {
        const char *code;
        const char *category;
        QVariant flag;
    } rows[] = {
        {"K1", "一类", 1},
        {"K2", "二类", -1},
        {"K3", "三类", QStringLiteral("True")},
        {"P1", "配件", QStringLiteral("False")},
        {"P2", "零件", QVariant(QMetaType(QMetaType::Int))},
    };
    for (const auto &r : rows) {
        addGoods(QString::fromLatin1(r.code), QStringLiteral("套装"), false, 0, QVariant(), QString::fromUtf8(r.category));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET Complex = ? WHERE 货品编码 = ?"), {r.flag, QString::fromLatin1(r.code)});
    }
    open();
    QStringList categories = items(0);
    categories.sort();
    QStringList expected{QStringLiteral("一类"), QStringLiteral("二类"), QStringLiteral("三类")};
    expected.sort();
    EXPECT_EQ(categories, expected);
}

TEST_F(NewKitDialog, ChoosingACategoryRefillsNamesAndModels)
{
    addGoods(QStringLiteral("K1"), QStringLiteral("套装"), true, 0, QVariant(), QStringLiteral("五金"), QStringLiteral("M1"));
    addGoods(QStringLiteral("K2"), QStringLiteral("套装"), true, 0, QVariant(), QStringLiteral("五金"), QStringLiteral("M2"));
    addGoods(QStringLiteral("K3"), QStringLiteral("礼盒"), true, 0, QVariant(), QStringLiteral("礼品"), QStringLiteral("大"));
    open();
    const int gifts = items(0).indexOf(QStringLiteral("礼品"));
    ASSERT_GE(gifts, 0);
    EXPECT_EQ(dialog->cmbCInfo[1]->currentText(), items(1).value(0));
    EXPECT_EQ(dialog->cmbCInfo[3]->currentText(), QStringLiteral("个"));

    // Choosing by the keyboard in the category list.
    dialog->cmbCInfo[0]->setFocus();
    const int hardware = items(0).indexOf(QStringLiteral("五金"));
    QTest::keyClick(dialog->cmbCInfo[0], gifts > hardware ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(dialog->cmbCInfo[0]->currentText(), QStringLiteral("礼品"));
    EXPECT_EQ(items(1), QStringList{"礼盒"});
    EXPECT_EQ(items(2), QStringList{"大"});

    // Typing a new category leaves the other lists as they were.
    typeInto(dialog->cmbCInfo[0], QStringLiteral("新类"));
    EXPECT_EQ(items(1), QStringList{"礼盒"});
    EXPECT_EQ(dialog->cmbCInfo[1]->currentText(), QStringLiteral("礼盒"));
}

TEST_F(NewKitDialog, AnIncompleteFormIsRefused)
{
    open();
    typeInto(dialog->txtCInfo[0], QStringLiteral("K1"));
    typeInto(dialog->cmbCInfo[0], QStringLiteral("五金"));
    typeInto(dialog->cmbCInfo[1], QStringLiteral("套装"));
    typeInto(dialog->cmbCInfo[2], QStringLiteral("   "));
    typeInto(dialog->cmbCInfo[3], QStringLiteral("套"));
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("请完整填写所有信息！"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->cmbCInfo[2]->currentText(), QString());
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(kitsCalled(QStringLiteral("K1")), 0);
    // The user goes on in the field left empty, with what was typed elsewhere still there.
    EXPECT_TRUE(dialog->cmbCInfo[2]->hasFocus());
    EXPECT_EQ(dialog->txtCInfo[0]->text(), QStringLiteral("K1"));
    EXPECT_EQ(dialog->cmbCInfo[3]->currentText(), QStringLiteral("套"));

    // Typed there, the form is taken.
    typeInto(dialog->cmbCInfo[2], QStringLiteral("大"));
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(kitsCalled(QStringLiteral("K1")), 1);
}

TEST_F(NewKitDialog, ACodeOrATripleThatIsTakenIsRefused)
{
    addGoods(QStringLiteral("P1"), QStringLiteral("零件"), false, 0, QVariant(), QStringLiteral("配件"), QStringLiteral("小"));
    addGoods(QStringLiteral("K1"), QStringLiteral("套装"), true);
    open();
    // Only a new code: category, name and model are those of the existing kit.
    typeInto(dialog->txtCInfo[0], QStringLiteral("K2"));
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[类别,名称,型号]"));

    // The code of an ordinary goods record.
    ui.clear();
    typeInto(dialog->txtCInfo[0], QStringLiteral("P1"));
    typeInto(dialog->cmbCInfo[2], QStringLiteral("M2"));
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[货品编码]"));
    EXPECT_EQ(spy->count(), 0);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(NewKitDialog, ConfirmingWritesTheKitAndAnnouncesIt)
{
    settings.AutoCapital = true;
    open();
    typeInto(dialog->txtCInfo[0], QStringLiteral("k'9。1"));
    typeInto(dialog->cmbCInfo[0], QStringLiteral("礼品"));
    typeInto(dialog->cmbCInfo[1], QStringLiteral("O'盒"));
    typeInto(dialog->cmbCInfo[2], QStringLiteral("大"));
    typeInto(dialog->cmbCInfo[3], QStringLiteral("套"));
    typeInto(dialog->txtCInfo[1], QStringLiteral("5"));
    EXPECT_EQ(dialog->txtCInfo[0]->text(), QStringLiteral("K'9.1"));
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty());
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(spy->at(0).at(0).toLongLong(), 0);
    EXPECT_EQ(spy->at(0).at(1).toString(), QStringLiteral("K'9.1"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(rows(QStringLiteral("SELECT 类别, 名称, 型号, 单位, 警戒库存, Complex, 入库单价, 出库单价, 库存总额, 增值税率 "
                                  "FROM 货品信息表 WHERE 货品编码=?"),
                   {QStringLiteral("K'9.1")}),
              QStringList{"礼品|O'盒|大|套|5|1|0|0|0|0"});
}

TEST_F(NewKitDialog, AnAlertStockThatIsNotANumberWritesNothing)
{
    openWithKitK1();
    typeInto(dialog->txtCInfo[1], QStringLiteral("many"));
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(kitsCalled(QStringLiteral("K1")), 0);
}

// An alert stock no amount can hold is a number too large, not text: the refusal says so and names the
// field, as the goods window's does; a number written with group separators is taken.
TEST_F(NewKitDialog, AnAlertStockBeyondTheLargestAmountIsRefusedAsTooLarge)
{
    openWithKitK1();
    typeInto(dialog->txtCInfo[1], QStringLiteral("922337203685478"));
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("溢出"))) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("警戒库存"))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(kitsCalled(QStringLiteral("K1")), 0);

    ui.clear();
    dialog->txtCInfo[1]->clear();
    typeInto(dialog->txtCInfo[1], QStringLiteral("1,000.5"));
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(kitsCalled(QStringLiteral("K1")), 1);
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT 警戒库存 FROM 货品信息表 WHERE 货品编码='K1'")).toDouble(), 1000.5);
}

// An alert stock typed in the input method's full-width mode is the number it shows.
TEST_F(NewKitDialog, AnAlertStockTypedInFullWidthFormsIsThatNumber)
{
    const struct
    {
        const char *code, *typed;
        double stored;
    } cases[] = {{"K1", "１０", 10}, {"K2", "１，０００．５", 1000.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        open();
        typeInto(dialog->txtCInfo[0], QString::fromLatin1(c.code));
        typeInto(dialog->cmbCInfo[0], QStringLiteral("礼品"));
        typeInto(dialog->cmbCInfo[1], QStringLiteral("盒") + QString::fromLatin1(c.code));
        typeInto(dialog->cmbCInfo[2], QStringLiteral("大"));
        typeInto(dialog->cmbCInfo[3], QStringLiteral("套"));
        typeInto(dialog->txtCInfo[1], QString::fromUtf8(c.typed));
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(spy->count(), 1);
        EXPECT_EQ(data().scalar(QStringLiteral("SELECT 警戒库存 FROM 货品信息表 WHERE 货品编码=?"), {QString::fromLatin1(c.code)}).toDouble(),
                  c.stored);
    }
}

// An alert stock typed on a machine whose locale writes a decimal comma is the number that locale
// means: "1.000" in German is a thousand, never 1; "2,5" is two and a half, not refused as no number.
TEST_F(NewKitDialog, AnAlertStockTypedInTheUsersLocaleIsTheNumberItMeans)
{
    const struct
    {
        const char *code;
        QLocale locale;
        const char *typed;
        double stored;
    } cases[] = {
        {"K1", QLocale(QLocale::German, QLocale::Germany), "1.000", 1000},
        {"K2", QLocale(QLocale::German, QLocale::Germany), "2,5", 2.5},
        {"K3", QLocale(QLocale::German, QLocale::Germany), "1.000,5", 1000.5},
        {"K4", QLocale(QLocale::German, QLocale::Germany), "7.5", 7.5},   // a point the locale cannot read
        {"K5", QLocale(QLocale::French, QLocale::France), "1 000,5", 1000.5},
        {"K6", QLocale(QLocale::Chinese, QLocale::China), "1,000.5", 1000.5},
    };
    const QLocale before;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        QLocale::setDefault(c.locale);
        open();
        typeInto(dialog->txtCInfo[0], QString::fromLatin1(c.code));
        typeInto(dialog->cmbCInfo[0], QStringLiteral("礼品"));
        typeInto(dialog->cmbCInfo[1], QStringLiteral("盒") + QString::fromLatin1(c.code));
        typeInto(dialog->cmbCInfo[2], QStringLiteral("大"));
        typeInto(dialog->cmbCInfo[3], QStringLiteral("套"));
        typeInto(dialog->txtCInfo[1], QString::fromUtf8(c.typed));
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        QLocale::setDefault(before);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(spy->count(), 1);
        EXPECT_EQ(data().scalar(QStringLiteral("SELECT 警戒库存 FROM 货品信息表 WHERE 货品编码=?"), {QString::fromLatin1(c.code)}).toDouble(),
                  c.stored);
    }
}

TEST_F(NewKitDialog, EnterMovesOnButNeverConfirmsAndEscCancels)
{
    settings.AutoJump = true;
    open();
    dialog->txtCInfo[0]->setFocus();
    typeInto(dialog->txtCInfo[0], QStringLiteral("K1"));
    QTest::keyClick(dialog->txtCInfo[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog->cmbCInfo[0]);
    // An empty field beeps and keeps the focus.
    QTest::keyClick(dialog->cmbCInfo[0], Qt::Key_Return);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(QApplication::focusWidget(), dialog->cmbCInfo[0]);
    // A filled one moves on; Enter never confirms.
    typeInto(dialog->cmbCInfo[0], QStringLiteral("礼品"));
    QTest::keyClick(dialog->cmbCInfo[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog->cmbCInfo[1]);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty());

    QTest::keyClick(dialog->cmbCInfo[1], Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(kitsCalled(QStringLiteral("K1")), 0);
}

// What the input method commits is typed as the keys are: with capitals on, its letters a to z
// become capitals, and its full stop "。" becomes ".", in the text boxes and the lists alike.
TEST_F(NewKitDialog, TextCommittedByTheInputMethodIsRewrittenAsTypedKeysAre)
{
    settings.AutoCapital = true;
    open();
    for (QWidget *field : std::initializer_list<QWidget *>{dialog->txtCInfo[0], dialog->cmbCInfo[2]}) {
        QLineEdit *edit = qobject_cast<QLineEdit *>(field);
        if (auto *combo = qobject_cast<QComboBox *>(field))
            edit = combo->lineEdit();
        field->setFocus();
        edit->clear();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("kit礼盒a。1"));
        QCoreApplication::sendEvent(field, &commit);
        EXPECT_EQ(edit->text(), QStringLiteral("KIT礼盒A.1")) << field->objectName().toStdString();
    }
}

// Each list offers its values in the account set's order (Chinese by pinyin), whatever order the kits
// were registered in, and the first value of that order is the one chosen when the dialog opens: the
// dialog opens on the same choice for every account set holding the same kits.
TEST_F(NewKitDialog, TheListsComeInTheTextOrderAndOpenOnTheFirst)
{
    const struct
    {
        const char *code, *category, *name, *model, *unit;
    } kits[] = {
        // Registered in an order that is none of the lists' order: 一 yi, 三 san, 二 er.
        {"K1", "一类", "套装", "乙型", "套"},
        {"K2", "三类", "礼盒", "甲型", "件"},
        {"K3", "二类", "礼盒", "丙型", "个"},
        {"K4", "二类", "礼盒", "甲型", "套"},
        {"K5", "二类", "果篮", "丁型", "件"},
    };
    for (const auto &k : kits) {
        addGoods(QString::fromLatin1(k.code), QString::fromUtf8(k.name), true, 0, QVariant(), QString::fromUtf8(k.category),
                 QString::fromUtf8(k.model));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 单位 = ? WHERE 货品编码 = ?"),
                 {QString::fromUtf8(k.unit), QString::fromLatin1(k.code)});
    }
    open();
    // er < san < yi; guo (果) < li (礼); bing (丙) < jia (甲); ge (个) < jian (件) < tao (套).
    EXPECT_EQ(items(0), (QStringList{"二类", "三类", "一类"}));
    EXPECT_EQ(items(1), (QStringList{"果篮", "礼盒"}));
    EXPECT_EQ(items(2), QStringList{"丁型"});
    EXPECT_EQ(items(3), (QStringList{"个", "件", "套"}));
    EXPECT_EQ(dialog->cmbCInfo[0]->currentText(), QStringLiteral("二类"));
    EXPECT_EQ(dialog->cmbCInfo[1]->currentText(), QStringLiteral("果篮"));
    EXPECT_EQ(dialog->cmbCInfo[2]->currentText(), QStringLiteral("丁型"));
    EXPECT_EQ(dialog->cmbCInfo[3]->currentText(), QStringLiteral("个"));

    // Choosing the name 礼盒 with the keyboard lists its models in order too.
    dialog->cmbCInfo[1]->setFocus();
    QTest::keyClick(dialog->cmbCInfo[1], Qt::Key_Down);
    EXPECT_EQ(dialog->cmbCInfo[1]->currentText(), QStringLiteral("礼盒"));
    EXPECT_EQ(items(2), (QStringList{"丙型", "甲型"}));
    EXPECT_EQ(dialog->cmbCInfo[2]->currentText(), QStringLiteral("丙型"));
}
