// A field change applied in the customization window on a disk that fills up while the table is
// rebuilt: the user is told, the table keeps its fields and every value, no journal is left beside
// the set, and the same Apply goes through once there is room again.
#include "CustomizeWindowFixture.h"

#include "core/WorkingSettings.h"
#include "support/FileSizeLimit.h"
#include "support/ui/ComboClicks.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace kv::test {
namespace {

class OptionsFullDiskApply : public CustomizeWindowFixture
{
protected:
    // 金额 of line i is i + 0.25; 内容 names the line.
    void fillLines(int count)
    {
        Transaction t(db());
        for (int i = 1; i <= count; ++i)
            db().exec(QStringLiteral("INSERT INTO 维修记录 (内容, 金额) VALUES (?, ?)"),
                      {QStringLiteral("第%1次维修").arg(i), double(i) + 0.25});
        t.commit();
    }
    // Lines whose values are not those fillLines wrote, read as the given type of 金额.
    int wrongLines(bool asText)
    {
        return db().scalar(asText ? QStringLiteral("SELECT COUNT(*) FROM 维修记录 WHERE 金额 IS NOT CAST(ID AS TEXT) || '.25' "
                                                   "OR 内容 IS NOT '第' || ID || '次维修'")
                                  : QStringLiteral("SELECT COUNT(*) FROM 维修记录 WHERE 金额 IS NOT ID + 0.25 "
                                                   "OR 内容 IS NOT '第' || ID || '次维修'"))
            .toInt();
    }
};

TEST_F(OptionsFullDiskApply, AFieldChangeTheDiskCannotHoldChangesNothingAndGoesThroughLater)
{
    constexpr int kLines = 4000;
    fillLines(kLines);
    LoadAccountSettings(db(), ui, ws->settings);
    ui.clear();
    const QString file = db().path();
    openWindow();
    clickComboEntry(c<QComboBox>(QStringLiteral("cboTables")), QStringLiteral("维修登记"));
    selectField(QStringLiteral("金额"));
    clickComboEntry(c<QComboBox>(QStringLiteral("cboStyle")), QStringLiteral("文本型"));
    auto *width = c<QLineEdit>(QStringLiteral("txtValue"));
    ASSERT_TRUE(width->isEnabled());
    QTest::mouseDClick(width, Qt::LeftButton);
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, QStringLiteral("20"));
    ASSERT_EQ(width->text(), QStringLiteral("20"));
    ui.answer(MsgAnswer::Yes);   // apply the changes
    {
        // Room for a few more pages of the set, not for a second copy of the table.
        FileSizeLimit full(QFileInfo(file).size() + 8192);
        ASSERT_TRUE(full.ok());
        QTest::mouseClick(c<QPushButton>(QStringLiteral("cmdExcute")), Qt::LeftButton);
    }
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning) << ui.lastMessage().toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(db().field(QStringLiteral("维修记录"), QStringLiteral("金额"))->type, FieldType::Currency);
    EXPECT_EQ(wrongLines(false), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 维修记录")).toInt(), kLines);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    QString report;
    EXPECT_TRUE(db().integrityCheck(&report)) << report.toStdString();

    // With room again the same change, still shown in the window, goes through.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(c<QPushButton>(QStringLiteral("cmdExcute")), Qt::LeftButton);
    EXPECT_EQ(db().field(QStringLiteral("维修记录"), QStringLiteral("金额"))->type, FieldType::Text)
        << ui.lastMessage().toStdString();
    EXPECT_EQ(wrongLines(true), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 维修记录")).toInt(), kLines);
}

} // namespace
} // namespace kv::test
