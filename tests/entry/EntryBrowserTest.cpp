// The related-processing search: the open records of the related mode in a period, narrowed to the
// line's goods, sorted by header clicks, and the chosen record with its amounts handed back.
#include "EntryFixture.h"

#include "core/RegistrySettings.h"
#include "core/frmSearch.h"
#include "entry/EntryNumbers.h"
#include "entry/frmBrowser.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/InterfaceFont.h"
#include "support/ClippedTexts.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/ShownText.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"
#include "posting/PostingServices.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace kv::test {
namespace {

class EntryBrowser : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        // Stores of this process alone: the test programs run side by side, and a filter one test
        // chooses must not reach another's window.
        const QString own = QString::number(QCoreApplication::applicationPid());
        appStore = std::make_unique<RegistrySettings>(QStringLiteral("EntryBrowserTestApp") + own);
        folderStore = std::make_unique<RegistrySettings>(QStringLiteral("EntryBrowserTestFolder") + own);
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
    // A nut issued in the middle of last month, and the search stepping by months; gives the first
    // day of the current month.
    QDate monthStepsWithARecordLastMonth()
    {
        const QDate today = QDate::currentDate();
        const QDate thisMonth(today.year(), today.month(), 1);
        addRecord(nut, 3, 1, 1, issue, QDateTime(thisMonth.addMonths(-1).addDays(14), QTime(10, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        folderStore->setSetting(QStringLiteral("SearchStep"), QStringLiteral("1"));
        return thisMonth;
    }
    EntryContext browserContext()
    {
        EntryContext ctx = context();
        ctx.appSettings = appStore.get();
        ctx.folderSettings = folderStore.get();
        return ctx;
    }
    // Loaded and shown for a line of 2 × A01 (五金) with the related unit 车间, as the entry window hands it.
    static void openForScrewLine(frmBrowser &b)
    {
        b.Load();
        b.sGoodCode = QStringLiteral("A01");
        b.sKinds = QStringLiteral("五金");
        b.sRalUnit = QStringLiteral("车间");
        b.txtAmount[0]->setText(QStringLiteral("2"));
        b.show();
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

    // The window shown with every unit's records listed, as the user opens it and picks 全部.
    static void showAllUnits(frmBrowser &b)
    {
        b.Load();
        b.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        b.cboDistrict[1]->setCurrentIndex(0);
    }

    // Clicks a cell of the record's row, as the user picks it; gives the point clicked.
    static QPoint clickRecord(frmBrowser &b, qlonglong id)
    {
        const QModelIndex cell = b.DBGrid->model()->index(int(ids(b).indexOf(id)), 4);
        b.DBGrid->scrollTo(cell);
        const QPoint at = b.DBGrid->visualRect(cell).center();
        QTest::mouseClick(b.DBGrid->viewport(), Qt::LeftButton, {}, at);
        return at;
    }

    void TearDown() override
    {
        for (std::unique_ptr<RegistrySettings> *store : {&appStore, &folderStore}) {
            const QString file = (*store)->fileName();
            store->reset();
            QFile::remove(file);
        }
        EntryFixture::TearDown();
    }
    std::unique_ptr<RegistrySettings> appStore, folderStore;
    long issue = 0, giveBack = 0, screw = 0, nut = 0, wood = 0;
    qlonglong employee = 0, unit = 0;
};

TEST_F(EntryBrowser, ListsOpenRecordsOfTheRelatedModeFiltersSortsAndHandsTheChoiceBack)
{
    frmBrowser b(browserContext());
    openForScrewLine(b);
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

// A line of goods whose category was left Null, as other tools store it, shows that category
// empty: 同种类别 lists the records of goods without a category, and none of the others.
TEST_F(EntryBrowser, SameCategoryOfAnEmptyCategoryListsGoodsWhoseCategoryIsNull)
{
    data().exec(QStringLiteral("UPDATE 货品信息表 SET 类别 = NULL WHERE ID = ?"), {qlonglong(wood)});
    frmBrowser b(browserContext());
    b.Load();
    b.sGoodCode = QStringLiteral("B01");
    b.sKinds = QString();
    b.sRalUnit = QStringLiteral("车间");
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    b.cboDistrict[0]->setCurrentIndex(0);
    b.cboDistrict[1]->setCurrentIndex(0);
    EXPECT_EQ(ids(b), (QList<qlonglong>{1, 2, 3}));
    b.cboDistrict[1]->setCurrentIndex(1);
    EXPECT_EQ(ids(b), QList<qlonglong>{3});
    b.sKinds = QStringLiteral("");
    b.cboDistrict[1]->setCurrentIndex(0);
    b.cboDistrict[1]->setCurrentIndex(1);
    EXPECT_EQ(ids(b), QList<qlonglong>{3});
    b.Unload();
}

// The filter line names the line's category, code and related unit as stored, also where they look
// like markup.
TEST_F(EntryBrowser, TheFilterLineShowsTextsThatLookLikeMarkupAsStored)
{
    frmBrowser b(browserContext());
    openForScrewLine(b);
    b.sKinds = QStringLiteral("<B>五金");
    b.sGoodCode = QStringLiteral("<i>A01");
    b.sRalUnit = QStringLiteral("车间<a OR 车间>z");
    const auto shown = [&b] { return shownText(*b.lblInfo[4]); };
    b.cboDistrict[1]->setCurrentIndex(1);
    EXPECT_EQ(shown(), QStringLiteral("类别:<B>五金 相关单位:车间<a OR 车间>z"));
    b.cboDistrict[1]->setCurrentIndex(2);
    EXPECT_EQ(shown(), QStringLiteral("货品编码:<i>A01 相关单位:车间<a OR 车间>z"));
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
    QTest::mouseClick(w.cmdCommand[0], Qt::LeftButton);
    // No goods code: never "同种型号".
    EXPECT_EQ(filter, 1);
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 1);
    EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("已经指定,ID:1"));
    EXPECT_EQ(w.lblInfo[1]->toolTip(), QStringLiteral("消抵数量:1.00 消抵金额:￥0.00"));
}

TEST_F(EntryBrowser, TheChoicesAreShownWholeInTheInterfaceFont)
{
    const QFont before = QApplication::font();
    QApplication::setFont(InterfaceFont());
    {
        frmBrowser b(browserContext());
        b.Load();
        b.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        for (QComboBox *combo : b.cboDistrict)
            for (int i = 0; i < combo->count(); ++i) {
                combo->setCurrentIndex(i);
                QCoreApplication::processEvents();
                for (const QString &cut : clippedTexts(&b))
                    EXPECT_FALSE(cut.startsWith(QStringLiteral("cboDistrict"))) << cut.toStdString();
            }
        const QString folder = qEnvironmentVariable("KV_SCREENSHOTS");
        if (!folder.isEmpty())
            b.grab().save(QDir(folder).filePath(QStringLiteral("related-search.png")));
    }
    QApplication::setFont(before);
}

TEST_F(EntryBrowser, TheDesignedWindowShowsTheRecordsInTheirFormats)
{
    frmBrowser b(browserContext());
    b.Load();
    EXPECT_EQ(b.windowTitle(), QStringLiteral("相关处理快速检索"));
    EXPECT_EQ(b.txtDistrict[0]->text(), QStringLiteral("检索区间:"));
    EXPECT_EQ(b.txtDistrict[1]->text(), QStringLiteral("货品限定:"));
    EXPECT_TRUE(b.txtDistrict[0]->isReadOnly());
    EXPECT_EQ(b.chkRalState->text(), QStringLiteral("禁用相关"));
    EXPECT_EQ(b.lblTitle->text(), QStringLiteral("本年可能相关的记录:"));
    EXPECT_EQ(b.lblInfo[4]->text(), QStringLiteral("类别:"));
    EXPECT_EQ(b.lblInfo[0]->text(), QStringLiteral("相关索引:"));
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("1000000"));
    EXPECT_EQ(b.lblInfo[2]->text(), QStringLiteral("数量:"));
    EXPECT_EQ(b.lblInfo[3]->text(), QStringLiteral("金额:"));
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("0"));
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("0"));
    EXPECT_EQ(b.OKButton->text(), QStringLiteral("确定(&Y)"));
    EXPECT_EQ(b.CancelButton->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(items(b.cboDistrict[0]), (QStringList{"按年检索", "按月检索", "按周检索", "按日检索"}));
    EXPECT_EQ(items(b.cboDistrict[1]), (QStringList{"所有货品", "同种类别", "同种型号"}));

    b.sKinds = QStringLiteral("五金");
    b.show();
    b.cboDistrict[1]->setCurrentIndex(1);
    QueryTableModel *m = b.dtaDistrict->model();
    QStringList captions;
    for (int c = 0; c < m->columnCount(); ++c)
        captions << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(captions, (QStringList{"索引", "处理单号", "货品编码", "类别", "名称", "型号", "单价", "数量", "待抵/消抵数量",
                                     "单位", "货位", "价值", "待抵/消抵价值", "经办人", "相关单位", "处理方式", "时间"}));
    auto cell = [m](int column) { return m->data(m->index(0, column), Qt::DisplayRole).toString(); };
    EXPECT_EQ(cell(0), QStringLiteral("1"));
    EXPECT_EQ(cell(1), QStringLiteral("0000001"));
    EXPECT_EQ(cell(2), QStringLiteral("A01"));
    EXPECT_EQ(cell(6), QStringLiteral("￥2.00"));
    EXPECT_EQ(cell(7), QStringLiteral("5.00"));
    EXPECT_EQ(cell(8), QStringLiteral("3.00"));
    EXPECT_EQ(cell(12), QStringLiteral("￥6.00"));
    EXPECT_EQ(cell(15), QStringLiteral("领用"));
    const QDateTime time = QDateTime::fromString(m->value(0, QStringLiteral("时间")).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(cell(16), time.toString(QStringLiteral("yy-MM-dd HH:mm")));
    b.Unload();
}

// The heartbeat as the search switches it.
class HeartbeatViews : public PostingViews
{
public:
    Recordset *recordView() override { return nullptr; }
    int goodDir() const override { return 3; }
    int summaryMode() const override { return 0; }
    void requeryRecordView() override {}
    void requeryStockView() override {}
    void showViewTotals(int) override {}
    void setHeartbeat(bool enabled) override { switches << enabled; }
    QList<bool> switches;
};

// Opens the search from a processing line of the mode 退回 and hands the open search window to act,
// which must close it.
class EntryBrowserFromLine : public EntryBrowser
{
protected:
    std::unique_ptr<frmInOut> processingLine()
    {
        posting.EntryMode = 3;
        auto w = std::make_unique<frmInOut>(browserContext());
        w->Load();
        w->cmbGoodInf[7]->setCurrentIndex(w->cmbGoodInf[7]->findText(QStringLiteral("退回")));
        EXPECT_TRUE(w->cmdCommand[0]->isEnabled());
        return w;
    }
    // Opens the search from the line (by a click on its button unless `open` is given), acts in it
    // once it is shown and cancels it if it is still open.
    void search(frmInOut &w, std::function<void(frmBrowser &)> act, std::function<void()> open = {})
    {
        bool acted = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *b = qobject_cast<frmBrowser *>(QApplication::activeModalWidget());
            if (!b || !b->isVisible() || acted)
                return;
            acted = true;
            act(*b);
            if (b->isVisible())
                b->CancelButton_Click();
        });
        poll.start();
        if (open)
            open();
        else
            QTest::mouseClick(w.cmdCommand[0], Qt::LeftButton);
        EXPECT_TRUE(acted);
    }
};

TEST_F(EntryBrowserFromLine, TheLineIsHandedOverAndCancelKeepsTheEarlierChoice)
{
    auto w = processingLine();
    w->show();
    // A place where the search, put where the entry window puts it, fits on the screen whole.
    w->move(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(w->frameGeometry().width() / 5, 10));
    w->cmbGoodInf[0]->setEditText(QStringLiteral("五金"));
    w->txtGoodInf[4]->setText(QStringLiteral("A01"));
    w->txtGoodInf[1]->setText(QStringLiteral("3"));
    w->cmbGoodInf[6]->setCurrentIndex(w->cmbGoodInf[6]->findText(QStringLiteral("车间")));
    clsDumpMode &d = posting.CurrentDumpMode;
    d.RalRecID = 7;
    d.AmountOffSet = Currency::fromInt(1);
    d.MoneyOffSet = Currency::fromInt(5);
    d.RalPrice = Currency::fromInt(2);

    const QRect entry = w->frameGeometry();
    QPoint placed;
    QString code, kinds, unitText, quantity, filterLabel;
    qlonglong unitSeen = -1;
    search(*w, [&](frmBrowser &b) {
        placed = b.pos();
        code = b.sGoodCode;
        kinds = b.sKinds;
        unitText = b.sRalUnit;
        quantity = b.txtAmount[0]->text();
        filterLabel = b.lblInfo[4]->text();
        unitSeen = posting.CurrentDumpMode.RalUnitID;
        b.CancelButton_Click();
    });
    EXPECT_EQ(placed, QPoint(qRound(entry.left() - 0.15 * entry.width()), qRound(entry.top() + 0.15 * entry.height())));
    EXPECT_EQ(code, QStringLiteral("A01"));
    EXPECT_EQ(kinds, QStringLiteral("五金"));
    EXPECT_EQ(unitText, QStringLiteral("车间"));
    EXPECT_EQ(unitSeen, unit);
    EXPECT_EQ(quantity, QStringLiteral("3.00"));
    // Filter 0 names no goods; the related unit follows with its leading blank.
    EXPECT_EQ(filterLabel, QStringLiteral(" 相关单位:车间"));

    // Cancelled: the earlier record stays chosen; the unit and the line's quantity were taken anyway.
    EXPECT_EQ(d.RalRecID, 7);
    EXPECT_EQ(d.MoneyOffSet, Currency::fromInt(5));
    EXPECT_EQ(d.RalPrice, Currency::fromInt(2));
    EXPECT_EQ(d.AmountOffSet, Currency::fromInt(3));
    EXPECT_EQ(d.RalUnitID, unit);
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("已经指定,ID:7"));
    EXPECT_EQ(w->lblInfo[1]->toolTip(), QStringLiteral("消抵数量:3.00 消抵金额:￥5.00"));
}

TEST_F(EntryBrowserFromLine, AnUnlistedUnitAndAnEmptyQuantityGiveNoUnitAndZero)
{
    auto w = processingLine();
    w->cmbGoodInf[0]->setEditText(QStringLiteral("五金"));
    // The list is searched for the exact text: another letter case or spacing is no unit.
    w->cmbGoodInf[6]->setEditText(QStringLiteral("车间 "));
    posting.CurrentDumpMode.AmountOffSet = Currency::fromInt(9);
    QString quantity;
    search(*w, [&](frmBrowser &b) {
        quantity = b.txtAmount[0]->text();
        b.chkRalState->setChecked(true);
        b.OKButton_Click();
    });
    EXPECT_EQ(quantity, QStringLiteral("0.00"));
    const clsDumpMode &d = posting.CurrentDumpMode;
    EXPECT_EQ(d.RalUnitID, 0);
    EXPECT_EQ(d.RalRecID, 0);
    EXPECT_EQ(d.AmountOffSet, Currency());
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("尚未指定"));
    EXPECT_EQ(w->lblInfo[1]->toolTip(), QStringLiteral("尚未指定"));
    EXPECT_EQ(appStore->setting(QStringLiteral("LockRal")), QStringLiteral("1"));
}

TEST_F(EntryBrowserFromLine, AStoredLockOpensDisabledAndUncheckingGivesTheLineBack)
{
    appStore->setSetting(QStringLiteral("LockRal"), QStringLiteral("1"));
    auto w = processingLine();
    w->cmbGoodInf[0]->setEditText(QStringLiteral("五金"));
    w->txtGoodInf[1]->setText(QStringLiteral("3"));
    search(*w, [&](frmBrowser &b) {
        EXPECT_TRUE(b.chkRalState->isChecked());
        EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("0"));
        EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("0.00"));
        EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥0.00"));
        for (int i = 0; i <= 3; ++i)
            EXPECT_FALSE(b.lblInfo[i]->isEnabled()) << i;
        EXPECT_FALSE(b.txtAmount[0]->isEnabled());
        EXPECT_FALSE(b.txtAmount[1]->isEnabled());

        b.chkRalState->setChecked(false);
        EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("3.00"));
        EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("1"));
        EXPECT_TRUE(b.txtAmount[0]->isEnabled());
        EXPECT_TRUE(b.lblInfo[2]->isEnabled());
        b.OKButton_Click();
    });
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 1);
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("已经指定,ID:1"));
    EXPECT_EQ(appStore->setting(QStringLiteral("LockRal")), QStringLiteral("0"));
}

// The stored goods filter is narrowed to what the line holds, and the choice is written back.
TEST_F(EntryBrowserFromLine, TheStartingFilterFitsTheLine)
{
    struct Case
    {
        const char *stored;
        const char *code;
        const char *category;
        int filter;
    };
    for (const Case &c : {Case{"2", "A01", "五金", 2}, Case{"2", "", "五金", 1}, Case{"2", "", "", 0},
                          Case{"1", "A01", "", 0}, Case{"9", "A01", "五金", 2}, Case{"1", "A01", "五金", 1},
                          Case{"-1", "A01", "五金", 0}}) {
        SCOPED_TRACE(std::string(c.stored) + "/" + c.code + "/" + c.category);
        folderStore->setSetting(QStringLiteral("KindsFilt"), QString::fromLatin1(c.stored));
        auto w = processingLine();
        w->txtGoodInf[4]->setText(QString::fromUtf8(c.code));
        w->cmbGoodInf[0]->setEditText(QString::fromUtf8(c.category));
        int filter = -1;
        search(*w, [&](frmBrowser &b) { filter = b.cboDistrict[1]->currentIndex(); });
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(folderStore->setting(QStringLiteral("KindsFilt")), QString::number(c.filter));
    }
}

TEST_F(EntryBrowser, StoredStepAndDateComeBackSnappedAndAreKept)
{
    folderStore->setSetting(QStringLiteral("SearchStep"), QStringLiteral("7"));
    appStore->setSetting(QStringLiteral("RalCurDate"), QStringLiteral("2025-03-05 14:30:00"));
    frmBrowser b(browserContext());
    b.Load();
    EXPECT_EQ(b.cboDistrict[0]->currentIndex(), 3);
    EXPECT_EQ(b.cboDistrict[0]->currentText(), QStringLiteral("按日检索"));
    EXPECT_EQ(b.cboDistrict[0]->count(), 4);
    EXPECT_EQ(b.cboDistrict[1]->currentIndex(), -1);
    EXPECT_EQ(b.cboDistrict[1]->itemText(2), QStringLiteral("同种型号"));
    EXPECT_EQ(b.Buttons[QStringLiteral("Back")]->toolTip(), QStringLiteral("上一天"));
    EXPECT_EQ(b.Buttons[QStringLiteral("Forward")]->toolTip(), QStringLiteral("下一天"));
    EXPECT_EQ(b.Buttons[QStringLiteral("Quick")]->toolTip(), QStringLiteral("快速检索"));
    EXPECT_EQ(b.Buttons[QStringLiteral("Today")]->toolTip(), QStringLiteral("返回本天"));
    EXPECT_EQ(folderStore->setting(QStringLiteral("SearchStep")), QStringLiteral("3"));
    EXPECT_EQ(b.SearchDate, QDateTime(QDate(2025, 3, 5), QTime(0, 0)));

    b.cboDistrict[0]->setCurrentIndex(1);
    EXPECT_EQ(b.Buttons[QStringLiteral("Back")]->toolTip(), QStringLiteral("上一月"));
    EXPECT_EQ(b.Buttons[QStringLiteral("Today")]->toolTip(), QStringLiteral("返回本月"));
    EXPECT_EQ(b.SearchDate, QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    EXPECT_EQ(folderStore->setting(QStringLiteral("SearchStep")), QStringLiteral("1"));
    b.Unload();
    EXPECT_EQ(appStore->setting(QStringLiteral("RalCurDate")), QStringLiteral("2025-03-01 00:00:00"));
}

TEST_F(EntryBrowser, MonthStepsBackAndReturnsToTheCurrentMonth)
{
    const QDate thisMonth = monthStepsWithARecordLastMonth();
    frmBrowser b(browserContext());
    b.Load();
    b.show();
    b.cboDistrict[1]->setCurrentIndex(0);
    EXPECT_EQ(b.SearchDate, QDateTime(thisMonth, QTime(0, 0)));
    EXPECT_EQ(ids(b), (QList<qlonglong>{1, 2, 3}));

    b.Buttons[QStringLiteral("Back")]->trigger();
    EXPECT_EQ(b.SearchDate, QDateTime(thisMonth.addMonths(-1), QTime(0, 0)));
    EXPECT_EQ(ids(b), QList<qlonglong>{7});
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("7"));

    b.Buttons[QStringLiteral("Today")]->trigger();
    EXPECT_EQ(b.SearchDate, QDateTime(thisMonth, QTime(0, 0)));
    EXPECT_EQ(ids(b), (QList<qlonglong>{1, 2, 3}));
}

// The period buttons are reached by the keyboard too: Shift+Tab from the period step leads back to
// them and the space bar presses them.
TEST_F(EntryBrowser, ThePeriodButtonsArePressedFromTheKeyboard)
{
    const QDate thisMonth = monthStepsWithARecordLastMonth();
    frmBrowser b(browserContext());
    b.Load();
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QApplication::setActiveWindow(&b);
    b.cboDistrict[1]->setCurrentIndex(0);
    ASSERT_EQ(ids(b), (QList<qlonglong>{1, 2, 3}));
    auto button = [&b](const char *key) { return b.tbToolBar->widgetForAction(b.Buttons[QString::fromLatin1(key)]); };

    // The window comes up in the period step, not on a button that a space would press.
    EXPECT_EQ(QApplication::focusWidget(), b.cboDistrict[0]);
    const struct
    {
        const char *key;
        int shiftTabs;
        QDate date;
        QList<qlonglong> listed;
    } presses[] = {{"Back", 4, thisMonth.addMonths(-1), {7}},
                   {"Back", 0, thisMonth.addMonths(-2), {}},
                   {"Forward", -1, thisMonth.addMonths(-1), {7}},
                   {"Today", -2, thisMonth, {1, 2, 3}}};
    for (const auto &p : presses) {
        SCOPED_TRACE(p.key);
        for (int i = 0; i < qAbs(p.shiftTabs); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, p.shiftTabs > 0 ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), button(p.key));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(b.SearchDate, QDateTime(p.date, QTime(0, 0)));
        EXPECT_EQ(ids(b), p.listed);
    }
    b.Unload();
}

// 快速检索 asks for a date and lists the period it falls in; cancelled, nothing is searched.
TEST_F(EntryBrowser, QuickSearchJumpsToTheAskedPeriod)
{
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    addRecord(nut, 3, 1, 1, issue, QDateTime(QDate(lastMonth.year(), lastMonth.month(), 1).addDays(14), QTime(10, 0))
                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    folderStore->setSetting(QStringLiteral("SearchStep"), QStringLiteral("1"));
    frmBrowser b(browserContext());
    b.Load();
    b.show();
    b.cboDistrict[1]->setCurrentIndex(0);
    const QDateTime thisMonth = b.SearchDate;

    auto answer = [&](bool ok) {
        QString prompt;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *d = qobject_cast<frmSearch *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            poll.stop();
            prompt = d->famSearch->title();
            d->txtSearch[0]->setText(QString::number(lastMonth.year()));
            d->txtSearch[1]->setText(QString::number(lastMonth.month()));
            (ok ? d->cmdOK : d->cmdCancel)->click();
        });
        poll.start();
        b.Buttons[QStringLiteral("Quick")]->trigger();
        return prompt;
    };
    EXPECT_EQ(answer(true), QStringLiteral("请输入检索日期"));
    EXPECT_EQ(b.SearchDate, QDateTime(QDate(lastMonth.year(), lastMonth.month(), 1), QTime(0, 0)));
    EXPECT_EQ(ids(b), QList<qlonglong>{7});

    b.Buttons[QStringLiteral("Today")]->trigger();
    ASSERT_EQ(b.SearchDate, thisMonth);
    ui.clear();
    answer(false);
    EXPECT_EQ(b.SearchDate, thisMonth);
    EXPECT_TRUE(ui.statusHistory.isEmpty()) << ui.statusHistory.join('|').toStdString();
    EXPECT_EQ(ids(b), (QList<qlonglong>{1, 2, 3}));
}

// Open records on both sides of the end of February 2024 (a leap year) and of the year: each is
// listed in the one month, day or year that holds it, as the record view shows it, never in the
// period before as well.
TEST_F(EntryBrowser, ARecordAtAPeriodBoundaryIsListedInItsOwnPeriodOnly)
{
    addRecord(nut, 3, 1, 1, issue, QStringLiteral("2024-02-01 00:00:00"));    // 7
    addRecord(nut, 3, 1, 1, issue, QStringLiteral("2024-02-29 23:59:59"));    // 8
    addRecord(nut, 3, 1, 1, issue, QStringLiteral("2024-03-01 00:00:00"));    // 9
    addRecord(nut, 3, 1, 1, issue, QStringLiteral("2024-12-31 23:59:59"));    // 10
    addRecord(nut, 3, 1, 1, issue, QStringLiteral("2025-01-01 00:00:00"));    // 11
    struct Case { const char *step, *stored; QList<qlonglong> shown, next; };
    const Case cases[] = {
        {"1", "2024-02-10 10:00:00", {7, 8}, {9}},     // February, then March
        {"3", "2024-02-29 08:00:00", {8}, {9}},        // 29 February, then 1 March
        {"3", "2024-12-31 08:00:00", {10}, {11}},      // New Year's Eve, then New Year's Day
        {"0", "2024-06-01 00:00:00", {7, 8, 9, 10}, {11}},   // 2024, then 2025
    };
    for (const Case &c : cases) {
        folderStore->setSetting(QStringLiteral("SearchStep"), QString::fromLatin1(c.step));
        appStore->setSetting(QStringLiteral("RalCurDate"), QString::fromLatin1(c.stored));
        frmBrowser b(browserContext());
        b.Load();
        b.show();
        b.cboDistrict[1]->setCurrentIndex(0);
        EXPECT_EQ(ids(b), c.shown) << c.step << " " << c.stored;
        b.Buttons[QStringLiteral("Forward")]->trigger();
        EXPECT_EQ(ids(b), c.next) << c.step << " " << c.stored;
        b.Buttons[QStringLiteral("Back")]->trigger();
        EXPECT_EQ(ids(b), c.shown) << c.step << " " << c.stored;
        b.Unload();
    }
}

// The search left open across midnight of a leap day: it opens on the day of the program's clock,
// and 返回本天 after midnight goes to the new day, whatever the computer's own date.
TEST_F(EntryBrowser, TheCurrentDayIsTheProgramClocksOnBothSidesOfMidnight)
{
    addRecord(nut, 3, 1, 1, issue, QStringLiteral("2024-02-29 23:59:59"));    // 7
    addRecord(nut, 3, 1, 1, issue, QStringLiteral("2024-03-01 00:00:00"));    // 8
    folderStore->setSetting(QStringLiteral("SearchStep"), QStringLiteral("3"));
    QDateTime clock(QDate(2024, 2, 29), QTime(23, 59, 30));
    EntryContext ctx = browserContext();
    ctx.clock = [&clock] { return clock; };
    frmBrowser b(ctx);
    b.Load();
    b.show();
    b.cboDistrict[1]->setCurrentIndex(0);
    EXPECT_EQ(b.SearchDate, QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(ids(b), QList<qlonglong>{7});

    clock = QDateTime(QDate(2024, 3, 1), QTime(0, 0, 10));
    b.Buttons[QStringLiteral("Today")]->trigger();
    EXPECT_EQ(b.SearchDate, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(ids(b), QList<qlonglong>{8});
    b.Unload();
}

TEST_F(EntryBrowser, RelatedAmountsFollowTheRowAndTheTypedQuantity)
{
    addRecord(screw, 0, 4, 4, issue, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    posting.CurrentDumpMode.setAmountRalatived(1);
    ASSERT_EQ(posting.CurrentDumpMode.AmountRalatived(), 1);
    frmBrowser b(browserContext());
    b.Load();
    b.show();
    b.cboDistrict[1]->setCurrentIndex(0);
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("1"));
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("3.00"));
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥6.00"));
    b.txtAmount[0]->setText(QStringLiteral("2"));
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥4.00"));

    // A row without a price leaves the value as typed.
    const QList<qlonglong> rows = ids(b);
    b.dtaDistrict->setCurrentRow(int(rows.indexOf(7)));
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("7"));
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("4.00"));
    b.txtAmount[1]->setText(QStringLiteral("￥7.00"));
    b.txtAmount[0]->setText(QStringLiteral("1"));
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥7.00"));
    b.OKButton_Click();
    const clsDumpMode &d = posting.CurrentDumpMode;
    EXPECT_EQ(d.RalRecID, 7);
    EXPECT_EQ(d.AmountOffSet, Currency::fromInt(1));
    EXPECT_EQ(d.MoneyOffSet, Currency::fromInt(7));
    EXPECT_EQ(d.RalPrice, Currency());
}

// A record partly offset at another price keeps an open value that is not its price times its open
// quantity: the row the user moves to shows both as they stand, and formatting the quantity does not
// work the value out again.
TEST_F(EntryBrowser, ARowPickedWhileShownShowsItsOwnOpenValue)
{
    data().exec(QStringLiteral("UPDATE 处理记录表 SET 相关价值 = 5 WHERE M_ID = 2"));
    posting.CurrentDumpMode.setAmountRalatived(1);
    frmBrowser b(browserContext());
    showAllUnits(b);
    ASSERT_EQ(b.lblInfo[1]->text(), QStringLiteral("1"));
    clickRecord(b, 2);
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("2.00"));
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥5.00"));
    QTest::mouseClick(b.OKButton, Qt::LeftButton);
    EXPECT_EQ(posting.CurrentDumpMode.MoneyOffSet, Currency::fromInt(5));

    b.Unload();

    // Under a mode that does not follow the row, a double click on it takes its open amounts alike.
    posting.CurrentDumpMode.setAmountRalatived(0);
    frmBrowser again(browserContext());
    showAllUnits(again);
    again.txtAmount[0]->setText(QStringLiteral("1"));
    const QPoint at = clickRecord(again, 2);
    QTest::mouseDClick(again.DBGrid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(again.lblInfo[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(again.txtAmount[0]->text(), QStringLiteral("2.00"));
    EXPECT_EQ(again.txtAmount[1]->text(), QStringLiteral("￥5.00"));
    again.Unload();
}

// A double click takes the row's open quantity and value; while 禁用相关 is checked they are kept
// for the moment it is unchecked.
TEST_F(EntryBrowser, DoubleClickTakesTheRowsOpenAmounts)
{
    frmBrowser b(browserContext());
    b.Load();
    b.show();
    b.txtAmount[0]->setText(QStringLiteral("1"));
    b.cboDistrict[1]->setCurrentIndex(0);
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("1.00"));
    b.DBGrid_DblClick();
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("3.00"));
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥6.00"));
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("1"));

    b.chkRalState->setChecked(true);
    b.dtaDistrict->setCurrentRow(1);
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("0"));
    b.DBGrid_DblClick();
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("0.00"));
    b.chkRalState->setChecked(false);
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("2.00"));
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥8.00"));
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("2"));
}

// Open amounts finer than the boxes show them (1.125 shown "1.13", 4.5005 shown "￥4.50") are
// handed back whole, also after 禁用相关 was checked and unchecked, so the chosen record can be
// offset to nothing; a quantity typed by the user counts as typed.
TEST_F(EntryBrowser, OpenAmountsFinerThanShownAreHandedBackWhole)
{
    data().exec(QStringLiteral("UPDATE 处理记录表 SET 相关数量 = 1.125, 相关价值 = 4.5005 WHERE M_ID = 2"));
    posting.CurrentDumpMode.setAmountRalatived(1);
    frmBrowser b(browserContext());
    showAllUnits(b);
    clickRecord(b, 2);
    ASSERT_EQ(b.lblInfo[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("1.13"));
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥4.50"));
    const QPoint box(6, b.chkRalState->height() / 2);
    QTest::mouseClick(b.chkRalState, Qt::LeftButton, {}, box);
    ASSERT_TRUE(b.chkRalState->isChecked());
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥0.00"));
    QTest::mouseClick(b.chkRalState, Qt::LeftButton, {}, box);
    ASSERT_FALSE(b.chkRalState->isChecked());
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("1.13"));
    EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥4.50"));
    // Leaving a box formats it again without losing what it stands for.
    b.txtAmount[0]->setFocus();
    b.txtAmount[1]->setFocus();
    QTest::mouseClick(b.OKButton, Qt::LeftButton);
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 2);
    EXPECT_EQ(posting.CurrentDumpMode.AmountOffSet, Currency::fromUnits(11250));
    EXPECT_EQ(posting.CurrentDumpMode.MoneyOffSet, Currency::fromUnits(45005));
    b.Unload();

    // The quantity typed over the shown one: the value follows at the row's price of 4.
    frmBrowser again(browserContext());
    showAllUnits(again);
    clickRecord(again, 2);
    again.txtAmount[0]->setFocus();
    again.txtAmount[0]->selectAll();
    QTest::keyClicks(again.txtAmount[0], QStringLiteral("1.1"));
    QTest::keyClick(again.txtAmount[0], Qt::Key_Tab);
    EXPECT_EQ(again.txtAmount[0]->text(), QStringLiteral("1.10"));
    EXPECT_EQ(again.txtAmount[1]->text(), QStringLiteral("￥4.40"));
    QTest::mouseClick(again.OKButton, Qt::LeftButton);
    EXPECT_EQ(posting.CurrentDumpMode.AmountOffSet, Currency::fromUnits(11000));
    EXPECT_EQ(posting.CurrentDumpMode.MoneyOffSet, Currency::fromUnits(44000));
    again.Unload();
}

TEST_F(EntryBrowser, AFailedSearchIsReportedAndLeavesTheAmountsAndTheTimerOn)
{
    HeartbeatViews views;
    EntryContext ctx = browserContext();
    ctx.views = &views;
    frmBrowser b(ctx);
    b.Load();
    b.show();
    b.txtAmount[0]->setText(QStringLiteral("2"));
    b.cboDistrict[1]->setCurrentIndex(0);
    EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("正在处理数据,请稍候..."))) << ui.statusHistory.join('|').toStdString();
    EXPECT_EQ(views.switches, (QList<bool>{false, true}));
    ASSERT_EQ(b.lblInfo[1]->text(), QStringLiteral("1"));

    ids(b);
    data().exec(QStringLiteral("DROP VIEW 处理登记表"));
    ui.clear();
    views.switches.clear();
    b.DBGrid_HeadClick(7);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("发生错误: "))) << ui.messages[0].text.toStdString();
    EXPECT_GT(ui.messages[0].text.size(), QStringLiteral("发生错误: ").size());
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(views.switches, (QList<bool>{false, true}));
    EXPECT_EQ(b.txtAmount[0]->text(), QStringLiteral("2.00"));
    EXPECT_EQ(b.LastSortCol, 0);
    // The earlier row is gone with its result: OK names no record.
    EXPECT_EQ(b.lblInfo[1]->text(), QStringLiteral("0"));
    posting.CurrentDumpMode.RalRecID = 5;
    posting.CurrentDumpMode.RalPrice = Currency::fromInt(9);
    b.OKButton_Click();
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 0);
    EXPECT_EQ(posting.CurrentDumpMode.RalPrice, Currency());
    EXPECT_EQ(posting.CurrentDumpMode.AmountOffSet, Currency::fromInt(2));
}

// The user picks rows with the mouse, sorts by a header, types the quantity to offset and confirms:
// the amounts follow the row picked and the line shows the record chosen.
TEST_F(EntryBrowserFromLine, ARowPickedWithTheMouseAndATypedQuantityReachTheLine)
{
    // A mode that offsets the open amounts of the record it names.
    addMode(QStringLiteral("冲回"), issue, QStringLiteral("10100000"));
    posting.EntryMode = 3;
    frmInOut w(browserContext());
    w.Load();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.cmbGoodInf[7]->setCurrentIndex(w.cmbGoodInf[7]->findText(QStringLiteral("冲回")));
    ASSERT_EQ(posting.CurrentDumpMode.AmountRalatived(), 1);
    ASSERT_TRUE(w.cmdCommand[0]->isEnabled());
    w.txtGoodInf[4]->setFocus();
    QTest::keyClicks(w.txtGoodInf[4], QStringLiteral("A01"));
    QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
    ASSERT_EQ(w.cmbGoodInf[0]->currentText(), QStringLiteral("五金"));

    const auto cellCentre = [](DataGrid *grid, int row, int column) {
        const QModelIndex cell = grid->model()->index(row, column);
        grid->scrollTo(cell);
        return grid->visualRect(cell).center();
    };
    QStringList seen;
    search(w, [&](frmBrowser &b) {
        // Every goods of this year's open records of the related mode, by index.
        EXPECT_EQ(ids(b), (QList<qlonglong>{1, 2, 3}));
        seen << b.lblInfo[1]->text() + QLatin1Char('/') + b.txtAmount[0]->text() + QLatin1Char('/') + b.txtAmount[1]->text();

        // 单价 ascending: 板 (1), 螺丝 (2), 螺母 (4); the first row becomes current.
        QHeaderView *header = b.DBGrid->horizontalHeader();
        b.DBGrid->scrollTo(b.DBGrid->model()->index(0, 6));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(6) + header->sectionSize(6) / 2, header->height() / 2));
        EXPECT_EQ(ids(b), (QList<qlonglong>{3, 1, 2}));
        seen << b.lblInfo[1]->text() + QLatin1Char('/') + b.txtAmount[0]->text() + QLatin1Char('/') + b.txtAmount[1]->text();

        QTest::mouseClick(b.DBGrid->viewport(), Qt::LeftButton, {}, cellCentre(b.DBGrid, 2, 4));
        seen << b.lblInfo[1]->text() + QLatin1Char('/') + b.txtAmount[0]->text() + QLatin1Char('/') + b.txtAmount[1]->text();

        // Part of the open quantity: the value follows at the row's price.
        QLineEdit *quantity = b.txtAmount[0];
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("1.5"));
        EXPECT_EQ(b.txtAmount[1]->text(), QStringLiteral("￥6.00"));
        QTest::mouseClick(b.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(seen, (QStringList{"1/3.00/￥6.00", "3/9.00/￥9.00", "2/2.00/￥8.00"}));
    const clsDumpMode &d = posting.CurrentDumpMode;
    EXPECT_EQ(d.RalRecID, 2);
    EXPECT_EQ(d.AmountOffSet, *Currency::parse(u"1.5"));
    EXPECT_EQ(d.MoneyOffSet, Currency::fromInt(6));
    EXPECT_EQ(d.RalPrice, Currency::fromInt(4));
    EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("已经指定,ID:2"));
    EXPECT_EQ(w.lblInfo[1]->toolTip(), QStringLiteral("消抵数量:1.50 消抵金额:￥6.00"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Header clicks by mouse: the same column twice turns the order round, another column keeps the
// order the last click left.
TEST_F(EntryBrowser, HeaderClicksTurnTheOrderAndAnotherColumnKeepsIt)
{
    const int year = QDate::currentDate().year();
    addRecord(nut, 3, 4, 4, issue, QStringLiteral("%1-01-01 08:00:00").arg(year));   // 7
    addRecord(wood, 3, 6, 6, issue, QStringLiteral("%1-01-02 08:00:00").arg(year));  // 8
    frmBrowser b(browserContext());
    b.Load();
    b.show();
    b.cboDistrict[0]->setCurrentIndex(0);
    b.cboDistrict[1]->setCurrentIndex(0);
    ASSERT_EQ(ids(b), (QList<qlonglong>{1, 2, 3, 7, 8}));

    const auto clickHeader = [&](int column) {
        QHeaderView *header = b.DBGrid->horizontalHeader();
        b.DBGrid->scrollTo(b.DBGrid->model()->index(0, column));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    // 数量: 5, 2, 9, 4 and 6.
    clickHeader(7);
    EXPECT_EQ(ids(b), (QList<qlonglong>{2, 7, 1, 8, 3}));
    clickHeader(7);
    EXPECT_EQ(ids(b), (QList<qlonglong>{3, 8, 1, 7, 2}));
    // 时间, still descending: today's three records first, then 2 and 1 January.
    clickHeader(16);
    EXPECT_EQ(ids(b).mid(3), (QList<qlonglong>{8, 7}));
    EXPECT_EQ(b.SortOrder, QStringLiteral("DESC"));
    // A search of another period keeps column and order.
    b.Buttons[QStringLiteral("Back")]->trigger();
    b.Buttons[QStringLiteral("Forward")]->trigger();
    EXPECT_EQ(ids(b).mid(3), (QList<qlonglong>{8, 7}));
}

// Rows equal in the sorted column come in the order the records were entered (their index), in both
// directions and however the records happen to lie: the row that comes first is the record the
// window makes current and hands back, and the same sort must pick the same record every time.
TEST_F(EntryBrowser, RowsEqualInTheSortedColumnComeInTheOrderTheyWereEntered)
{
    const int year = QDate::currentDate().year();
    const auto at = [year](const char *monthDayTime) {
        return QStringLiteral("%1-%2").arg(year).arg(QLatin1String(monthDayTime));
    };
    // Entered late in the fixture but dated earlier, goods of the other category first: every tie
    // below would come out of the view in another order than the records' index.
    addRecord(wood, 2, 5, 5, issue, at("01-03 08:00:00"));   // 7
    addRecord(nut, 2, 5, 5, issue, at("01-02 08:00:00"));    // 8
    addRecord(screw, 9, 5, 5, issue, at("01-02 08:00:00"));  // 9
    frmBrowser b(browserContext());
    b.Load();
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    clickComboEntry(b.cboDistrict[0], QStringLiteral("按年检索"));
    clickComboEntry(b.cboDistrict[1], QStringLiteral("所有货品"));
    ASSERT_EQ(ids(b), (QList<qlonglong>{1, 2, 3, 7, 8, 9}));

    const auto clickHeader = [&](int column) {
        QHeaderView *header = b.DBGrid->horizontalHeader();
        b.DBGrid->scrollTo(b.DBGrid->model()->index(0, column));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    // Records: 1 screw 五金 price 2 quantity 5 today; 2 nut 五金 4 × 2 today; 3 wood 木料 1 × 9 today;
    // 7 wood 2 × 5 on 3 January; 8 nut 2 × 5 on 2 January; 9 screw 9 × 5 on 2 January.
    struct Case
    {
        int column;
        QList<qlonglong> ascending, descending;
    };
    const Case cases[] = {
        {3, {3, 7, 1, 2, 8, 9}, {1, 2, 8, 9, 3, 7}},   // 类别: 木料 (mu) sorts before 五金 (wu) by pinyin
        {6, {3, 1, 7, 8, 2, 9}, {9, 2, 1, 7, 8, 3}},   // 单价
        {7, {2, 1, 7, 8, 9, 3}, {3, 1, 7, 8, 9, 2}},   // 数量
        {13, {1, 2, 3, 7, 8, 9}, {1, 2, 3, 7, 8, 9}},  // 经办人: one handler for all
        {16, {8, 9, 7, 1, 2, 3}, {1, 2, 3, 7, 8, 9}},  // 时间: three today, two on 2 January
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        // Another column first, so that the click on this one sorts it ascending, a second descending.
        clickHeader(c.column == 0 ? 1 : 0);
        if (b.SortOrder != QStringLiteral("ASC"))
            clickHeader(c.column == 0 ? 1 : 0);
        ASSERT_EQ(b.SortOrder, QStringLiteral("ASC"));
        clickHeader(c.column);
        EXPECT_EQ(ids(b), c.ascending);
        EXPECT_EQ(b.lblInfo[1]->text(), QString::number(c.ascending.first()));
        // The same search again picks the same rows in the same order.
        for (const char *key : {"Back", "Forward"})
            QTest::mouseClick(b.tbToolBar->widgetForAction(b.Buttons[QString::fromLatin1(key)]), Qt::LeftButton);
        EXPECT_EQ(ids(b), c.ascending);
        clickHeader(c.column);
        ASSERT_EQ(b.SortOrder, QStringLiteral("DESC"));
        EXPECT_EQ(ids(b), c.descending);
        EXPECT_EQ(b.lblInfo[1]->text(), QString::number(c.descending.first()));
    }
    // OK hands back the record the tie put first: 数量 descending starts with wood of today.
    clickHeader(0);
    clickHeader(7);
    ASSERT_EQ(b.SortOrder, QStringLiteral("DESC"));
    QTest::mouseClick(b.OKButton, Qt::LeftButton);
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 3);
}

// A first search that fails finds no row: OK names no record, never the index label's design text.
TEST_F(EntryBrowser, AFailedFirstSearchHandsBackNoRecord)
{
    data().exec(QStringLiteral("DROP VIEW 处理登记表"));
    frmBrowser b(browserContext());
    b.Load();
    b.show();
    b.cboDistrict[1]->setCurrentIndex(0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("发生错误: ")));
    b.OKButton_Click();
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 0);
}

// A picture of the search over this year's open records, for a look before the work is closed.
// Written to the folder named by KV_ENTRY_SCREENSHOTS when it is set.
TEST_F(EntryBrowser, ScreenshotOfTheSearch)
{
    EntryContext ctx = browserContext();
    ctx.processingTitle = [](int, const QDateTime &) { return QStringLiteral("本年处理登记记录"); };
    frmBrowser b(ctx);
    openForScrewLine(b);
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

namespace kv::test {
namespace {

// An amount typed beyond the range of amounts is refused where it was typed, as the entry window
// refuses it: OK hands nothing back and the window stays open with the amount selected. It was
// handed back as 0, so the line offset nothing against the record the user had chosen.
TEST_F(EntryBrowser, AnAmountBeyondTheRangeIsRefusedAndHandsNothingBack)
{
    for (int box : {0, 1}) {
        SCOPED_TRACE(box);
        clsDumpMode &d = posting.CurrentDumpMode;
        d.RalRecID = 7;
        d.AmountOffSet = Currency::fromInt(1);
        d.MoneyOffSet = Currency::fromInt(5);
        d.RalPrice = Currency::fromInt(2);
        ui.clear();
        frmBrowser b(browserContext());
        openForScrewLine(b);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        b.cboDistrict[1]->setCurrentIndex(2);
        ASSERT_EQ(ids(b), (QList<qlonglong>{1}));
        QLineEdit *amount = b.txtAmount[box];
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("99999999999999999"));
        QTest::mouseClick(b.OKButton, Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.at(0).text, EntryAmountBeyondRangeText());
        EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
        EXPECT_TRUE(b.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), amount);
        EXPECT_EQ(d.RalRecID, 7);
        EXPECT_EQ(d.AmountOffSet, Currency::fromInt(1));
        EXPECT_EQ(d.MoneyOffSet, Currency::fromInt(5));
        EXPECT_EQ(d.RalPrice, Currency::fromInt(2));

        // Corrected, the choice goes back.
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("3"));
        ui.clear();
        QTest::mouseClick(b.OKButton, Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_FALSE(b.isVisible());
        EXPECT_EQ(d.RalRecID, 1);
        EXPECT_EQ(box == 0 ? d.AmountOffSet : d.MoneyOffSet, Currency::fromInt(3));
        b.Unload();
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// The related record's amounts are shown to the cent however large they are: read through a
// floating-point number, 900000000000000.05 showed as 900000000000000.00.
TEST_F(EntryBrowserFromLine, TheChosenRecordsAmountsAreShownToTheCent)
{
    auto w = processingLine();
    w->show();
    w->txtGoodInf[1]->setText(QStringLiteral("900000000000000.05"));
    clsDumpMode &d = posting.CurrentDumpMode;
    d.RalRecID = 1;
    d.MoneyOffSet = *Currency::parse(u"900000000000000.05");
    search(*w, [](frmBrowser &b) { QTest::mouseClick(b.CancelButton, Qt::LeftButton); });
    EXPECT_EQ(d.AmountOffSet, *Currency::parse(u"900000000000000.05"));
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("已经指定,ID:1"));
    EXPECT_EQ(w->lblInfo[1]->toolTip(),
              QStringLiteral("消抵数量:900000000000000.05 消抵金额:￥900,000,000,000,000.05"));
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Esc and the close box leave the search as 取消 does: the record chosen before stays chosen and
// shown, and the state of 禁用相关 is kept for the next search.
TEST_F(EntryBrowserFromLine, EscAndTheCloseBoxKeepTheEarlierChoice)
{
    const std::function<void(frmBrowser &)> ways[] = {[](frmBrowser &b) { QTest::keyClick(&b, Qt::Key_Escape); },
                                                      [](frmBrowser &b) { b.close(); }};
    for (const auto &leave : ways) {
        auto w = processingLine();
        w->show();
        w->txtGoodInf[1]->setText(QStringLiteral("3"));
        clsDumpMode &d = posting.CurrentDumpMode;
        d.RalRecID = 2;
        d.MoneyOffSet = Currency::fromInt(5);
        d.RalPrice = Currency::fromInt(2);
        search(*w, [&](frmBrowser &b) {
            b.chkRalState->setChecked(true);
            leave(b);
        });
        EXPECT_EQ(d.RalRecID, 2);
        EXPECT_EQ(d.MoneyOffSet, Currency::fromInt(5));
        EXPECT_EQ(d.RalPrice, Currency::fromInt(2));
        EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("已经指定,ID:2"));
        EXPECT_EQ(appStore->setting(QStringLiteral("LockRal")), QStringLiteral("1"));
        EXPECT_TRUE(w->isVisible());
        appStore->setSetting(QStringLiteral("LockRal"), QStringLiteral("0"));
    }
}

// Keyboard alone: Tab leads out of the list on to the amounts and the buttons, as it leads into it,
// so a record picked with the arrow keys is handed back with the quantity typed for it.
TEST_F(EntryBrowserFromLine, TheKeyboardAlonePicksARecordAndItsAmounts)
{
    auto w = processingLine();
    w->show();
    w->cmbGoodInf[0]->setEditText(QStringLiteral("五金"));
    w->cmbGoodInf[6]->setCurrentIndex(w->cmbGoodInf[6]->findText(QStringLiteral("车间")));
    QList<qlonglong> listed;
    QStringList walk;
    QString typedQuantity;
    const auto pickByKeys = [&](frmBrowser &browser) {
        frmBrowser *b = &browser;
        listed = ids(*b);
        auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            walk << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        };
        QApplication::setActiveWindow(b);
        b->chkRalState->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        press(Qt::Key_Down);
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Tab);
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Tab, Qt::ShiftModifier);
        // Back in the quantity, typed over, and on to 确定.
        press(Qt::Key_Tab);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::SelectAll);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1.5"));
        // An Alt+letter that no button takes types nothing into the amount.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        typedQuantity = b->txtAmount[0]->text();
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        if (b->isVisible())
            QTest::keyClick(b, Qt::Key_Escape);
    };
    search(*w, pickByKeys);
    EXPECT_EQ(walk, (QStringList{"DBGrid", "DBGrid", "txtAmount_0", "txtAmount_1", "OKButton", "CancelButton",
                                 "OKButton", "txtAmount_1", "txtAmount_0", "DBGrid", "txtAmount_0", "txtAmount_1",
                                 "OKButton"}));
    EXPECT_EQ(typedQuantity, QStringLiteral("1.5"));
    ASSERT_GE(listed.size(), 2);
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, listed.at(1));
    EXPECT_EQ(posting.CurrentDumpMode.AmountOffSet, *Currency::parse(u"1.5"));
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("已经指定,ID:") + QString::number(listed.at(1)));
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// The search window stands where the entry window puts it, 15 % of the entry's width to the left and
// 15 % of its height down; on a small screen, with the entry window at an edge, that place would put
// part of the search (its period buttons, or 确定 and 取消) off the screen, so it is moved only as far
// as needed to be seen whole.
TEST_F(EntryBrowserFromLine, TheSearchOpensWholeOnTheScreen)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char *where;
        std::function<QPoint(const QSize &entry)> entryAt;
    };
    const Case cases[] = {
        {"room all round", [&](const QSize &) { return avail.topLeft() + QPoint(avail.width() / 4, 20); }},
        {"left edge", [&](const QSize &) { return avail.topLeft() + QPoint(0, 20); }},
        {"bottom edge", [&](const QSize &e) { return QPoint(avail.left() + avail.width() / 4, avail.bottom() + 1 - e.height()); }},
        {"bottom left corner", [&](const QSize &e) { return QPoint(avail.left(), avail.bottom() + 1 - e.height()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        auto w = processingLine();
        w->show();
        w->move(c.entryAt(w->frameGeometry().size()));
        QCoreApplication::processEvents();
        const QRect entry = w->frameGeometry();
        const QPoint designed(qRound(entry.left() - 0.15 * entry.width()), qRound(entry.top() + 0.15 * entry.height()));
        QRect placed;
        search(*w, [&](frmBrowser &b) {
            placed = b.frameGeometry();
            QTest::mouseClick(b.CancelButton, Qt::LeftButton);
        });
        ASSERT_TRUE(placed.isValid());
        EXPECT_TRUE(avail.contains(placed)) << "search at " << placed.x() << "," << placed.y() << " size "
                                            << placed.width() << "x" << placed.height() << " on " << avail.width()
                                            << "x" << avail.height();
        // Where the designed place fits, it is kept; otherwise each edge moves no further than needed.
        const QRect fitting(designed, placed.size());
        if (avail.contains(fitting)) {
            EXPECT_EQ(placed.topLeft(), designed);
        } else {
            EXPECT_EQ(placed.left(), qBound(avail.left(), designed.x(), avail.right() + 1 - placed.width()));
            EXPECT_EQ(placed.top(), qBound(avail.top(), designed.y(), avail.bottom() + 1 - placed.height()));
        }
    }
}

} // namespace
} // namespace kv::test
