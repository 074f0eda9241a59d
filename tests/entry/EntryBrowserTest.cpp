// The related-processing search: the open records of the related mode in a period, narrowed to the
// line's goods, sorted by header clicks, and the chosen record with its amounts handed back.
#include "EntryFixture.h"

#include "core/RegistrySettings.h"
#include "entry/frmBrowser.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace kv::test {
namespace {

class EntryBrowser : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        appStore = std::make_unique<RegistrySettings>(QStringLiteral("EntryBrowserTestApp"));
        folderStore = std::make_unique<RegistrySettings>(QStringLiteral("EntryBrowserTestFolder"));
        for (RegistrySettings *s : {appStore.get(), folderStore.get()})
            for (const QString &k : s->keys(RegistrySettings::settingsSection()))
                s->remove(RegistrySettings::settingsSection(), k);
        data().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='DumpMode'"));
        issue = addMode(QStringLiteral("领用"), 0, QStringLiteral("11000000"));
        giveBack = addMode(QStringLiteral("退回"), issue, QStringLiteral("00100000"));
        addEmployee(QStringLiteral("赵六"), QStringLiteral("DTrans"));
        addPartner(QStringLiteral("车间"), QStringLiteral("Relative"));
        employee = data().scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表")).toLongLong();
        unit = data().scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表")).toLongLong();
        screw = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M3"));
        nut = addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("N3"));
        wood = addGoods(QStringLiteral("B01"), QStringLiteral("木料"), QStringLiteral("板"), QStringLiteral("P1"));
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        addRecord(screw, 2, 5, 3, issue, now);
        addRecord(nut, 4, 2, 2, issue, now);
        addRecord(wood, 1, 9, 9, issue, now);
        addRecord(screw, 3, 7, 0, issue, now);   // nothing left open
        addRecord(screw, 6, 1, 1, giveBack, now); // another mode
        addRecord(screw, 8, 4, 4, issue, QStringLiteral("2001-01-01 00:00:00"));   // another period
        posting.CurrentDumpMode.DumpID = giveBack;
        posting.CurrentDumpMode.Load(data(), ui, true);
    }
    long addMode(const QString &name, long related, const QString &code)
    {
        data().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('DumpMode', ?, ?, ?)"),
                    {qlonglong(related), name, code});
        return long(data().lastInsertRowId());
    }
    void addRecord(long goods, double price, double quantity, double open, long mode, const QString &time)
    {
        data().exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 相关数量, 相关价值, 时间, "
                                   "经办人ID, RalUnit_ID, DumpMode_ID) VALUES (?, 1, 'A区', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {qlonglong(goods), price, quantity, price * quantity, open, price * open, time, employee, unit,
                     qlonglong(mode)});
    }
    EntryContext browserContext()
    {
        EntryContext ctx = context();
        ctx.appSettings = appStore.get();
        ctx.folderSettings = folderStore.get();
        return ctx;
    }
    static QList<qlonglong> ids(frmBrowser &b)
    {
        QList<qlonglong> list;
        QueryTableModel *m = b.dtaDistrict->model();
        m->fetchAll();
        for (int r = 0; r < m->rowCount(); ++r)
            list << m->value(r, QStringLiteral("M_ID")).toLongLong();
        return list;
    }

    std::unique_ptr<RegistrySettings> appStore, folderStore;
    long issue = 0, giveBack = 0, screw = 0, nut = 0, wood = 0;
    qlonglong employee = 0, unit = 0;
};

TEST_F(EntryBrowser, ListsOpenRecordsOfTheRelatedModeFiltersSortsAndHandsTheChoiceBack)
{
    frmBrowser b(browserContext());
    b.Load();
    b.sGoodCode = QStringLiteral("A01");
    b.sKinds = QStringLiteral("五金");
    b.sRalUnit = QStringLiteral("车间");
    b.txtAmount[0]->setText(QStringLiteral("2"));
    b.show();
    b.cboDistrict[0]->setCurrentIndex(0);
    b.cboDistrict[1]->setCurrentIndex(0);
    EXPECT_EQ(ids(b), (QList<qlonglong>{1, 2, 3}));
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("1"));

    b.cboDistrict[1]->setCurrentIndex(1);
    EXPECT_EQ(ids(b), (QList<qlonglong>{1, 2}));
    EXPECT_EQ(b.lblInfo[4]->text(), QStringLiteral("类别:五金 相关单位:车间"));
    EXPECT_EQ(folderStore->setting(QStringLiteral("KindsFilt")), QStringLiteral("1"));

    // 数量 twice: ascending, then descending.
    b.DBGrid_HeadClick(7);
    EXPECT_EQ(ids(b), (QList<qlonglong>{2, 1}));
    b.DBGrid_HeadClick(7);
    EXPECT_EQ(ids(b), (QList<qlonglong>{1, 2}));

    b.cboDistrict[1]->setCurrentIndex(2);
    EXPECT_EQ(ids(b), (QList<qlonglong>{1}));

    // The related amount follows the typed quantity at the row's price.
    b.txtAmount[0]->setText(QStringLiteral("2"));
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥4.00"));
    b.OKButton_Click();
    const clsDumpMode &d = posting.CurrentDumpMode;
    EXPECT_EQ(d.RalRecID, 1);
    EXPECT_EQ(d.AmountOffSet, Currency::fromInt(2));
    EXPECT_EQ(d.MoneyOffSet, Currency::fromInt(4));
    EXPECT_EQ(d.RalPrice, Currency::fromInt(2));
    b.Unload();
    EXPECT_EQ(appStore->setting(QStringLiteral("LockRal")), QStringLiteral("0"));
}

TEST_F(EntryBrowser, DisabledRelationHandsBackNoRecordAndAnEmptyPeriodGivesZero)
{
    frmBrowser b(browserContext());
    b.Load();
    b.show();
    b.txtAmount[0]->setText(QStringLiteral("3"));
    b.cboDistrict[1]->setCurrentIndex(0);
    b.chkRalState->setChecked(true);
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("0"));
    EXPECT_FALSE(b.txtAmount[0]->isEnabled());
    b.chkRalState->setChecked(false);
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("3.00"));
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("1"));

    // A year without records.
    b.Buttons[QStringLiteral("Back")]->trigger();
    EXPECT_TRUE(ids(b).isEmpty());
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("0"));
    posting.CurrentDumpMode.RalPrice = Currency::fromInt(9);
    b.OKButton_Click();
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 0);
    EXPECT_EQ(posting.CurrentDumpMode.RalPrice, Currency());
}

TEST_F(EntryBrowser, EntryWindowOpensTheSearchAndShowsTheChosenRecord)
{
    folderStore->setSetting(QStringLiteral("KindsFilt"), QStringLiteral("2"));
    posting.EntryMode = 3;
    frmInOut w(browserContext());
    w.Load();
    w.cmbGoodInf[7]->setCurrentIndex(w.cmbGoodInf[7]->findText(QStringLiteral("退回")));
    ASSERT_TRUE(w.cmdCommand[0]->isEnabled());
    w.cmbGoodInf[0]->setEditText(QStringLiteral("五金"));
    w.txtGoodInf[1]->setText(QStringLiteral("1"));
    int filter = -1;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *b = qobject_cast<frmBrowser *>(QApplication::activeModalWidget());
        if (!b)
            return;
        poll.stop();
        filter = b->cboDistrict[1]->currentIndex();
        b->OKButton_Click();
    });
    poll.start();
    w.cmdCommand_Click(0);
    // No goods code: never "同种型号".
    EXPECT_EQ(filter, 1);
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 1);
    EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("已经指定,ID:1"));
    EXPECT_EQ(w.lblInfo[1]->toolTip(), QStringLiteral("消抵数量:1.00 消抵金额:￥0.00"));
}

// A picture of the search over this year's open records, for a look before the work is closed.
// Written to the folder named by KV_ENTRY_SCREENSHOTS when it is set.
TEST_F(EntryBrowser, ScreenshotOfTheSearch)
{
    EntryContext ctx = browserContext();
    ctx.processingTitle = [](int, const QDateTime &) { return QStringLiteral("本年处理登记记录"); };
    frmBrowser b(ctx);
    b.Load();
    b.sGoodCode = QStringLiteral("A01");
    b.sKinds = QStringLiteral("五金");
    b.sRalUnit = QStringLiteral("车间");
    b.txtAmount[0]->setText(QStringLiteral("2"));
    b.show();
    b.cboDistrict[1]->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(b.lblTitle->text(), QStringLiteral("本年处理登记记录"));
    const QPixmap picture = b.grab();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("KV_ENTRY_SCREENSHOTS");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("entry-related-search.png")));
    b.Unload();
}

} // namespace
} // namespace kv::test
