// Options changed together in one save of 系统选项, set as the user sets them in the dialog, and
// what the account set holds afterwards, worked out by hand for each combination.
#include "options/OptionsFixture.h"
#include "options/BillNoStyle.h"
#include "options/Options.h"
#include "reports/frmAdvantage.h"
#include "core/SchemaHelpers.h"
#include "support/ui/WhenModal.h"

#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>

#include <functional>

namespace kv::test {

namespace {

class OptionsCombinations : public OptionsFixture
{
public:
    using OptionsFixture::click;
    using OptionsFixture::pickEntry;
    using OptionsFixture::tab;

protected:
    // A fresh account set of its own for each combination, opened as the program opens one.
    void freshSet(int number)
    {
        dialog.reset();
        OpenOptions options;
        options.password = QStringLiteral("MORDWIX");
        options.lockWait = std::chrono::milliseconds(300);
        ws->core.CurrentDB.replace(
            CreateAccountSet(dir.filePath(QStringLiteral("set%1.dat").arg(number)), options.password, options));
        ws->settings = WorkingSettings{};
        LoadAccountSettings(db(), ui, ws->settings);
        ui.clear();
    }
    qint64 outSet()
    {
        return db().scalar("SELECT ID FROM 系统信息表 WHERE Type='Item' AND Value='OutItem' AND Demo='Normal'").toLongLong();
    }
    // The titles of the normal stock-out column set that name the party, and its quantity's format.
    QStringList outTitles()
    {
        QStringList rows;
        QSqlQuery q = db().exec("SELECT 主题, COALESCE(格式, '<null>') FROM 项目信息表 WHERE ID=? AND (substr(主题, -1)='人' OR "
                                "substr(主题, -2)='单位' OR substr(主题, -2)='数量')",
                                {outSet()});
        while (q.next())
            rows << (q.value(0).toString().endsWith(u"数量") ? q.value(0).toString() + QLatin1Char('=') + q.value(1).toString()
                                                            : q.value(0).toString());
        rows.sort();
        return rows;
    }
};

struct Combination
{
    const char *name;
    std::function<void(OptionsCombinations &)> change;   // what the user changes before saving
    int answersYes;                                      // questions the save asks, each answered Yes
    bool titlePageSavedAfter;                            // 保存 of 显示/报表 pressed after the save
    const char *operMode;                                // stored afterwards (<none>: never written)
    const char *decimals;
    const char *alphaNo;
    bool positions;                                      // 套件配置表 has Position afterwards
    QStringList outTitles;                               // the stock-out set's titles and formats
    const char *outNumber;                               // 出库单号 of the stock-out record
    QStringList registerHas;                             // columns the out-register shows
};

TEST_F(OptionsCombinations, TwoOrThreeOptionsChangedInOneSave)
{
    // The normal stock-out set's party titles (and 单位, the goods' unit) and quantity format: 领料人, 领料单位 and 0.00 as the set is made.
    const auto titles = [](const char *word, const char *format) {
        QStringList rows{QString::fromUtf8(word) + QStringLiteral("人"), QString::fromUtf8(word) + QStringLiteral("单位"),
                         QStringLiteral("单位"), QStringLiteral("数量=") + QString::fromUtf8(format)};
        rows.sort();
        return rows;
    };
    const Combination cases[] = {
        {"mode 货品营销 with quantities 0.000, the title page saved after with a pending advanced setting",
         [](OptionsCombinations &t) {
             t.click("optAppliance_1");
             t.tab(4);
             t.pickEntry("cboDecimals", "0.000");
         },
         0, true, "1", "3", "<none>", false, titles("提货", "0.000"), "12", {"提货人", "提货单位"}},
        {"mode 货品营销 with letters in numbers",
         [](OptionsCombinations &t) {
             t.click("optAppliance_1");
             t.tab(4);
             t.click("chkTNStyle");
         },
         1, false, "1", "<none>", "True", false, titles("提货", "0.00"), "0000012", {"提货人", "提货单位"}},
        {"letters in numbers with whole quantities and kit positions",
         [](OptionsCombinations &t) {
             t.tab(4);
             t.click("chkTNStyle");
             t.pickEntry("cboDecimals", "0");
             t.click("chkMultiPos");
         },
         1, true, "<none>", "0", "True", true, titles("领料", "<null>"), "0000012", {"领料人", "领料单位"}},
        {"mode 用户脚本 with kit positions and quantities 0.0000",
         [](OptionsCombinations &t) {
             t.click("optAppliance_2");
             t.tab(4);
             t.click("chkMultiPos");
             t.pickEntry("cboDecimals", "0.0000");
         },
         0, true, "2", "4", "<none>", true, titles("提货", "0.0000"), "12", {"提货人", "提货单位"}},
    };
    int number = 0;
    for (const Combination &c : cases) {
        SCOPED_TRACE(c.name);
        freshSet(++number);
        db().exec("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID) "
                  "VALUES (1, 12, 1, 0, 0, '2026-03-05 10:00:00', '默认', 0, 0)");
        ASSERT_EQ(outTitles(), titles("领料", "0.00"));
        open();
        if (c.titlePageSavedAfter) {
            // A pending edit of the stock-out set on 显示/报表: its advanced settings opened and taken.
            tab(2);
            pickEntry("cmbTabs", QStringLiteral("出库记录"));
            bool seen = false;
            whenModal<frmAdvantage>([&](frmAdvantage &d) {
                seen = true;
                QTest::mouseClick(d.cmdOK, Qt::LeftButton);
            });
            click("cmdTitle_8");
            ASSERT_TRUE(seen);
        }
        tab(0);
        c.change(*this);
        ui.clear();
        for (int i = 0; i < c.answersYes; ++i)
            ui.answer(MsgAnswer::Yes);
        click("cmdApply");
        if (c.titlePageSavedAfter) {
            tab(2);
            click("cmdTitle_6");
        }
        int questions = 0;
        for (const auto &m : ui.messages) {
            EXPECT_EQ(m.icon, MsgIcon::Question) << m.text.toStdString();
            questions += m.icon == MsgIcon::Question;
        }
        EXPECT_EQ(questions, c.answersYes);
        EXPECT_EQ(stored("OperMode"), QString::fromUtf8(c.operMode));
        EXPECT_EQ(stored("Decimals"), QString::fromUtf8(c.decimals));
        EXPECT_EQ(stored("AlphaNo"), QString::fromUtf8(c.alphaNo));
        EXPECT_EQ(FieldExists(&db(), "套件配置表", "Position"), c.positions);
        EXPECT_EQ(outTitles(), c.outTitles);
        EXPECT_EQ(db().scalar("SELECT 出库单号 FROM 出库记录表").toString(), QString::fromUtf8(c.outNumber));
        const QStringList columns = db().columnNames("出库登记表");
        for (const QString &column : c.registerHas)
            EXPECT_TRUE(columns.contains(column)) << column.toStdString() << " in " << columns.join(',').toStdString();
        // What the program goes on with is what the set now holds.
        const auto orDefault = [](const char *storedValue, int byDefault) {
            bool number = false;
            const int value = QString::fromUtf8(storedValue).toInt(&number);
            return number ? value : byDefault;
        };
        EXPECT_EQ(ws->settings.OperMode, orDefault(c.operMode, 0));
        EXPECT_EQ(ws->settings.Decimals, orDefault(c.decimals, 2));
        EXPECT_EQ(ws->settings.AlphaNo, QString::fromUtf8(c.alphaNo) == u"True");
        EXPECT_EQ(ws->settings.MultiPos, c.positions);
        dialog.reset();
    }
}

} // namespace

} // namespace kv::test
