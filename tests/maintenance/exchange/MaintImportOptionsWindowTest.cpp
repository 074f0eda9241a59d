// The import options chosen in their window and used by the import window they were chosen from:
// 略过错误继续, 更新其它字段 and no zero filter together, applied in the options window, decide the next
// import of a list of stock positions as the hand-worked figures say; a new import window opens with
// them; the window's error list shows the rows left out.
#include "ImportFixture.h"
#include "mainwin/ProgramFixture.h"

#include "maintenance/frmErrors.h"
#include "maintenance/frmImpOptions.h"
#include "maintenance/frmImports.h"
#include "maintenance/ui/ExchangeWindows.h"
#include "core/RegistrySettings.h"
#include "platform/Database.h"
#include "support/Rows.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/RowClicks.h"
#include "support/ui/WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

namespace kv::test {
namespace {

class MaintImportOptionsWindow : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> set = makeAccountSet();
        ASSERT_TRUE(set);
        set->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES "
                                 "('A01', '电器', '电视机', 'T-1', '台'), ('B02', '家具', '红木椅子', 'Y-2', '把')"));
        const char *positions[][3] = {{"A01", "一号库", "5"}, {"A01", "二号库", "2"}, {"B02", "一号库", "9"}};
        for (const auto &p : positions)
            set->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, ?, ? FROM 货品信息表 WHERE 货品编码 = ?"),
                      {QString::fromUtf8(p[1]), QString::fromUtf8(p[2]), QString::fromUtf8(p[0])});
        set.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerExchangeWindows(ws); }));
    }
    Database &db() { return workspace->core.CurrentDB.get(); }
    static QPushButton *button(QWidget &w, const char *name) { return w.findChild<QPushButton *>(QString::fromLatin1(name)); }
    std::string stock()
    {
        QSqlQuery q = db().exec(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g "
                                               "ON g.ID = s.ID ORDER BY s.rowid"));
        return rowTexts(q, Amounts::AsCurrency).join(QLatin1Char(';')).toStdString();
    }
    // In the open import window: each named target field clicked, then its namesake among the source
    // fields ticked with Space.
    static void mapByClicks(frmImports &w, const QStringList &names)
    {
        auto *targets = w.findChild<QListWidget *>(QStringLiteral("lstTarget"));
        auto *sources = w.findChild<QListWidget *>(QStringLiteral("lstSource"));
        for (const QString &name : names) {
            const QList<QListWidgetItem *> found = targets->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            clickRow(targets, targets->row(found.first()));
            ASSERT_EQ(sources->currentItem()->text(), name);
            QTest::keyClick(sources, Qt::Key_Space);
            ASSERT_EQ(found.first()->text(), name + QStringLiteral(" [1]"));
        }
    }
};

TEST_F(MaintImportOptionsWindow, OptionsAppliedInTheWindowDecideItsNextImport)
{
    // 1: quantity 0 on a position the set holds; 2: a new position; 3: a position the set holds;
    // 4: a goods code the set does not know; 5: a quantity that is no number.
    const QString file = folder.filePath(QStringLiteral("stock.dbf"));
    writeDbf(file, {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("货位"), 'C', 10}, {QStringLiteral("数量"), 'C', 8}},
             {{QStringLiteral("A01"), QStringLiteral("一号库"), QStringLiteral("0")},
              {QStringLiteral("B02"), QStringLiteral("二号库"), QStringLiteral("4")},
              {QStringLiteral("B02"), QStringLiteral("一号库"), QStringLiteral("3")},
              {QStringLiteral("X99"), QStringLiteral("一号库"), QStringLiteral("1")},
              {QStringLiteral("A01"), QStringLiteral("三号库"), QStringLiteral("五")}});
    QStringList listed;
    QString total;
    whenModal<frmImports>([&](frmImports &w) {
        whenModal<frmImpOptions>([](frmImpOptions &d) {
            QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optImport_2")), Qt::LeftButton);   // 略过错误继续
            QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optImport_5")), Qt::LeftButton);   // 更新其它字段
            QTest::mouseClick(d.findChild<QCheckBox *>(QStringLiteral("chkNoneZero")), Qt::LeftButton);
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdApply")), Qt::LeftButton);
        });
        QTest::mouseClick(button(w, "cmdCmd_4"), Qt::LeftButton);
        clickComboEntry(w.findChild<QComboBox *>(QStringLiteral("cboTarget")), QStringLiteral("库存数量表"));
        whenModal<QFileDialog>([file](QFileDialog &d) {
            chooseInDialog(d, file);
            QMetaObject::invokeMethod(&d, "accept");
        });
        QTest::mouseClick(button(w, "cmdCmd_0"), Qt::LeftButton);
        w.activateWindow();
        ASSERT_NO_FATAL_FAILURE(mapByClicks(w, {QStringLiteral("货品编码"), QStringLiteral("货位"), QStringLiteral("数量")}));
        whenModal<frmErrors>([&](frmErrors &e) {
            auto *list = e.findChild<QTreeWidget *>(QStringLiteral("lvwErrs"));
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                listed << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1);
            total = e.findChild<QLabel *>(QStringLiteral("lblInfo_1"))->text();
            QTest::mouseClick(e.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Ok);    // the summary
        ui.answer(MsgAnswer::Yes);   // show the errors
        QTest::mouseClick(button(w, "cmdCmd_3"), Qt::LeftButton);
        QTest::mouseClick(button(w, "cmdCmd_5"), Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileImport"));

    // Row 1 updates A01 一号库 to 0 (no zero filter), row 2 is added, row 3 updates B02 一号库, rows 4
    // and 5 are errors left out, and the rest is committed.
    ASSERT_GE(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text.toStdString(), "数据未能全部导入!\r\n新增记录:\t1\r\n更新记录:\t2");
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("数据处理过程发生错误.您是否想查看错误列表?"));
    EXPECT_EQ(total, QStringLiteral("2"));
    EXPECT_EQ(listed.join(QLatin1Char('\n')).toStdString(),
              "4|字段[货品编码]在相关表[货品信息表]中无记录.\n5|字段[数量]的值[五]不是有效的数值.");
    EXPECT_EQ(stock(), "A01|一号库|0;A01|二号库|2;B02|一号库|3;B02|二号库|4");

    // A new import window opens with the options applied in the first.
    bool errShown = false, expShown = false, zeroShown = true;
    whenModal<frmImports>([&](frmImports &w) {
        whenModal<frmImpOptions>([&](frmImpOptions &d) {
            errShown = d.findChild<QRadioButton *>(QStringLiteral("optImport_2"))->isChecked();
            expShown = d.findChild<QRadioButton *>(QStringLiteral("optImport_5"))->isChecked();
            zeroShown = d.findChild<QCheckBox *>(QStringLiteral("chkNoneZero"))->isChecked();
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QTest::mouseClick(button(w, "cmdCmd_4"), Qt::LeftButton);
        QTest::mouseClick(button(w, "cmdCmd_5"), Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileImport"));
    EXPECT_TRUE(errShown);
    EXPECT_TRUE(expShown);
    EXPECT_FALSE(zeroShown);
}

// Options changed and the window left without 应用 — by 取消, by Esc, or by the title bar's close box —
// store nothing, and the import window goes on with the options it had.
TEST_F(MaintImportOptionsWindow, OptionsLeftWithoutApplyingChangeNothing)
{
    const std::function<void(frmImpOptions &)> waysOut[] = {
        [](frmImpOptions &d) { QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton); },
        [](frmImpOptions &d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](frmImpOptions &d) { d.close(); },
    };
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        ImportOptions after;
        bool gone = false;
        whenModal<frmImports>([&](frmImports &w) {
            whenModal<frmImpOptions>([&](frmImpOptions &d) {
                QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optImport_0")), Qt::LeftButton);
                QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optImport_4")), Qt::LeftButton);
                QTest::mouseClick(d.findChild<QCheckBox *>(QStringLiteral("chkNoneZero")), Qt::LeftButton);
                waysOut[way](d);
                gone = !d.isVisible();
            });
            QTest::mouseClick(button(w, "cmdCmd_4"), Qt::LeftButton);
            after = w.options;
            QTest::mouseClick(button(w, "cmdCmd_5"), Qt::LeftButton);
        });
        click(QStringLiteral("mnuFileImport"));
        EXPECT_TRUE(gone);
        EXPECT_EQ(after.errAction, 1);
        EXPECT_EQ(after.expAction, 0);
        EXPECT_TRUE(after.noneZero);
        RegistrySettings store;
        for (const char *key : {"ErrAction", "ExpAction", "NoneZero"})
            EXPECT_FALSE(store.contains(RegistrySettings::settingsSection(), QString::fromLatin1(key))) << key;
    }
}

} // namespace
} // namespace kv::test
