// Every command of the main window that opens a window or starts work, started twice the way an
// impatient user starts it: a double click on its toolbar button, its key pressed twice before the
// program has taken the first press, or its menu entry clicked again while the first click is
// still at work. The second start waits among the program's pending events and arrives whenever the
// first one lets them run; once a modal window is up, the window system drops it. Each command must
// come up once and do its work once: one window of its kind, no question asked twice.
#include "ScenarioFixture.h"
#include "masterdata/ui/GoodsWindows.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "maintenance/ui/MergeWindows.h"
#include "maintenance/ui/SplitWindows.h"
#include "options/ui/CustomizeWindows.h"
#include "options/ui/OptionsWindows.h"
#include "planning/ui/PlanningWindows.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"

#include <QDialog>
#include <QKeySequence>
#include <QMap>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>
#include <iostream>

namespace kv::test {
namespace {

enum class Way { Toolbar, Keys, Menu };

// State the command needs before it is started.
enum class Before {
    Nothing,
    Stocked,       // a stock-in of A01 posted, its record the current one
    CheckView,     // as Stocked, the stock grid showing the current stock-check records
};

struct Row
{
    const char *label;
    Way way;
    const char *command;    // the menu entry (Menu, Keys) or the toolbar button's key (Toolbar)
    const char *keys;       // the shortcut pressed twice (Keys)
    Before before;
    const char *window;     // the class of the window the command shows once; empty: none
};

std::ostream &operator<<(std::ostream &os, const Row &r)
{
    return os << r.label;
}

// Counts the windows that come up, by class, each window once however often it is shown.
class ShownWindows : public QObject
{
public:
    explicit ShownWindows(QWidget *main) : m_main(main) { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }

    QMap<QString, int> byClass;
    QStringList order;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->isWindow() || w == m_main || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
            || qobject_cast<QMenu *>(w) || w->property("twiceSeen").toBool())
            return false;
        w->setProperty("twiceSeen", true);
        const QString kind = QString::fromLatin1(w->metaObject()->className());
        ++byClass[kind];
        order << kind + QLatin1Char(' ') + w->windowTitle();
        return false;
    }

private:
    QWidget *m_main;
};

class MainwinEveryCommandTwice : public ScenarioFixture, public ::testing::WithParamInterface<Row>
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerGoodsWindows(ws);
        registerPartnerKitWindows(ws);
        registerReportsWindows(ws);
        registerTemplateServices(ws);
        registerPlanningWindows(ws);
        registerOptionsWindows(ws);
        registerCustomizeWindows(ws);
        registerSplitWindows(ws);
        registerMergeWindows(ws);
    }

    // The second press of a key pressed twice: it waits among the pending events and lands when the
    // first press lets them run. A press the program only meets after the first press is done is a
    // fresh use, not part of the doubled start, and one meeting a modal window is dropped as the
    // window system drops it.
    void pressAgainQueued(const QKeySequence &keys)
    {
        QWidget *main = window();
        const QKeyCombination k = keys[0];
        QMetaObject::invokeMethod(
            main,
            [this, main, k] {
                QWidget *modal = QApplication::activeModalWidget();
                if (!firstAtWork || (modal && modal != main))
                    return;
                secondStarted = true;
                QTest::keyClick(main, k.key(), k.keyboardModifiers());
            },
            Qt::QueuedConnection);
    }

    // The second half of a double click on a toolbar button (the double click and its release),
    // waiting among the pending events as the window system queues it; dropped, as above, when the
    // first click is done or a modal window is up.
    class SecondClickGate : public QObject
    {
    public:
        SecondClickGate(QWidget *button, MainwinEveryCommandTwice &test) : QObject(button), m_test(test)
        {
            button->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() != QEvent::MouseButtonDblClick && event->type() != QEvent::MouseButtonRelease)
                return false;
            if (!m_test.firstAtWork)
                return true;
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal != static_cast<QWidget *>(watched)->window())
                return true;
            m_test.secondStarted = true;
            return false;
        }

    private:
        MainwinEveryCommandTwice &m_test;
    };
    void doubleClickSecondHalfQueued(QWidget *button)
    {
        const QPointF at = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    }

    bool firstAtWork = false;
    bool secondStarted = false;

    // The menu entry clicked through its menus as clickMenuEntry does; beforeEntry runs just before
    // the click on the entry itself.
    bool clickThroughMenus(QAction *entry, const std::function<void()> &beforeEntry)
    {
        QMenu *holder = openMenusTo(window(), entry);
        if (!holder)
            return false;
        if (beforeEntry)
            beforeEntry();
        const bool first = !firstAtWork;
        firstAtWork = true;
        QTest::mouseClick(holder, Qt::LeftButton, {}, holder->actionGeometry(entry).center());
        if (first)
            firstAtWork = false;
        QCoreApplication::processEvents();
        closeMenus();
        return true;
    }

    // The same entry clicked again through its menus as soon as the program lets events run after
    // the first click (and its menus have closed); dropped, as a key press above, once the first
    // click is done or a modal window is up.
    void clickAgainQueued(QAction *entry)
    {
        frmMain *main = window();
        QMetaObject::invokeMethod(
            main,
            [this, main, entry] {
                if (QApplication::activePopupWidget()) {
                    clickAgainQueued(entry);
                    return;
                }
                QWidget *modal = QApplication::activeModalWidget();
                if (!firstAtWork || (modal && modal != main))
                    return;
                secondStarted = true;
                clickThroughMenus(entry, {});
            },
            Qt::QueuedConnection);
    }
};

TEST_P(MainwinEveryCommandTwice, ComesUpOnceAndWorksOnce)
{
    const Row &row = GetParam();
    activate(window());
    if (row.before != Before::Nothing) {
        ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    }
    if (row.before == Before::CheckView) {
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_2")));
    }
    activate(window());
    entryWindows.clear();
    // An entry window stays up a while, as one the user looks at, then is cancelled.
    entryAction = [](frmInOut &) { QTest::qWait(300); };
    ui.clear();

    // Every window that comes up is left up a while, then closed with Esc, or by its title bar's
    // close button when Esc does not close it.
    ShownWindows shown(window());
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == window() || !w->isVisible())
            return;
        const int ticks = w->property("twiceTicks").toInt() + 1;
        w->setProperty("twiceTicks", ticks);
        if (ticks == 15) {
            QTest::keyClick(w, Qt::Key_Escape);
        } else if (ticks > 30) {
            w->close();
        }
    });
    closer.start();

    const QString command = QString::fromLatin1(row.command);
    switch (row.way) {
    case Way::Toolbar: {
        QAction *button = program->menus()->toolButton(command);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << "the button is disabled";
        auto *tool = qobject_cast<QToolButton *>(program->menus()->toolBar()->widgetForAction(button));
        ASSERT_NE(tool, nullptr);
        new SecondClickGate(tool, *this);
        doubleClickSecondHalfQueued(tool);
        firstAtWork = true;
        QTest::mouseClick(tool, Qt::LeftButton);
        firstAtWork = false;
        break;
    }
    case Way::Keys: {
        QAction *entry = action(command);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled()) << "the command is disabled";
        const QKeySequence keys(QString::fromLatin1(row.keys), QKeySequence::PortableText);
        ASSERT_EQ(entry->shortcut(), keys);
        pressAgainQueued(keys);
        firstAtWork = true;
        QTest::keyClick(window(), keys[0].key(), keys[0].keyboardModifiers());
        firstAtWork = false;
        break;
    }
    case Way::Menu: {
        QAction *entry = action(command);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled()) << "the command is disabled";
        ASSERT_TRUE(clickThroughMenus(entry, [&] { clickAgainQueued(entry); }));
        break;
    }
    }
    // Until the program is back to the main window alone for a while.
    QTest::qWait(600);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 20000));
    QTest::qWait(400);
    closer.stop();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != window() && w->isVisible() && !qobject_cast<QMenu *>(w))
            w->close();
    }

    const QString expected = QString::fromLatin1(row.window);
    if (!expected.isEmpty()) {
        EXPECT_EQ(shown.byClass.value(expected), 1) << shown.order.join(u'\n').toStdString();
    }
    for (auto it = shown.byClass.cbegin(); it != shown.byClass.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "came up " << it.value() << " times: " << it.key().toStdString() << "\n"
                                 << shown.order.join(u'\n').toStdString();
    EXPECT_LE(entryWindows.size(), 1) << entryWindows.join(u'\n').toStdString();
    QMap<QString, int> asked;
    for (const auto &m : ui.messages)
        ++asked[m.text];
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "asked or told " << it.value() << " times: " << it.key().toStdString();
    std::cout << "[" << row.label << "] " << shown.order.join(QStringLiteral(" / ")).toStdString() << " | "
              << entryWindows.join(u',').toStdString() << " | " << asked.keys().join(QStringLiteral(" / ")).toStdString()
              << (secondStarted ? " | second start landed" : "") << std::endl;
}

const Row rows[] = {
    // | label                 | way            | command             | keys         | before              | window |
    {"Toolbar_Quick", Way::Toolbar, "Quick", "", Before::Stocked, ""},
    {"Toolbar_In", Way::Toolbar, "In", "", Before::Nothing, ""},
    {"Toolbar_Out", Way::Toolbar, "Out", "", Before::Stocked, ""},
    {"Toolbar_Move", Way::Toolbar, "Move", "", Before::Stocked, ""},
    {"Toolbar_Dump", Way::Toolbar, "Dump", "", Before::Stocked, ""},
    {"Toolbar_Creat", Way::Toolbar, "Creat", "", Before::Nothing, ""},
    {"Toolbar_Find", Way::Toolbar, "Find", "", Before::Stocked, ""},
    {"Keys_QuickSearch", Way::Keys, "mnuSubSearch_2", "Shift+F3", Before::Stocked, ""},
    {"Keys_StockIn", Way::Keys, "mnuSubOperate_0", "Ctrl+I", Before::Nothing, ""},
    {"Keys_StockOut", Way::Keys, "mnuSubOperate_1", "Ctrl+O", Before::Stocked, ""},
    {"Keys_Transfer", Way::Keys, "mnuSubOperate_2", "Ctrl+M", Before::Stocked, ""},
    {"Keys_Processing", Way::Keys, "mnuSubOperate_3", "Ctrl+D", Before::Stocked, ""},
    {"Keys_CancelRecord", Way::Keys, "mnuCancel_0", "Ctrl+Z", Before::Stocked, ""},
    {"Keys_NewCheck", Way::Keys, "mnuSubModify_2", "Ctrl+L", Before::Stocked, ""},
    {"Menu_NewSet", Way::Menu, "mnuFileNew", "", Before::Nothing, ""},
    {"Menu_OpenSet", Way::Menu, "mnuFileAOpen", "", Before::Nothing, ""},
    {"Menu_SplitSet", Way::Menu, "mnuFileSplit", "", Before::Stocked, ""},
    {"Menu_CombineSets", Way::Menu, "mnuFileCombine", "", Before::Stocked, ""},
    {"Menu_Customize", Way::Menu, "mnuFileCustomize", "", Before::Nothing, ""},
    {"Menu_Import", Way::Menu, "mnuFileImport", "", Before::Nothing, ""},
    {"Menu_ExportText", Way::Menu, "mnuDBNText", "", Before::Stocked, ""},
    {"Menu_ExportHtml", Way::Menu, "mnuDBNHTML", "", Before::Stocked, ""},
    {"Menu_PrintStock", Way::Menu, "mnuPrintStore", "", Before::Stocked, ""},
    {"Menu_PrintBill", Way::Menu, "mnuSubPrnBill", "", Before::Stocked, ""},
    {"Menu_PageSetup", Way::Menu, "mnuFilePageSetup", "", Before::Nothing, ""},
    {"Menu_InitialGoods", Way::Menu, "mnuSubModify_8", "", Before::Stocked, ""},
    {"Menu_GoodsAdjust", Way::Menu, "mnuSubModify_9", "", Before::Stocked, ""},
    {"Menu_MergeGoods", Way::Menu, "mnuOperCombine_0", "", Before::Stocked, ""},
    {"Menu_MergePartners", Way::Menu, "mnuOperCombine_1", "", Before::Stocked, ""},
    {"Menu_MergeEmployees", Way::Menu, "mnuOperCombine_2", "", Before::Stocked, ""},
    {"Menu_ChangeUser", Way::Menu, "mnuChangeUser", "", Before::Nothing, ""},
    {"Menu_ChangePassword", Way::Menu, "mnuChangePass", "", Before::Nothing, ""},
    {"Menu_Rights", Way::Menu, "mnuPrvMan", "", Before::Nothing, ""},
    {"Menu_Plans", Way::Menu, "mnuInfoMan_6", "", Before::Nothing, "kv::frmPlans"},
    {"Keys_StockQuery", Way::Keys, "mnuSubQuery", "Ctrl+Q", Before::Stocked, ""},
    {"Keys_References", Way::Keys, "mnuToolRefers", "Ctrl+R", Before::Stocked, ""},
    {"Keys_GoodsManagement", Way::Keys, "mnuInfoMan_0", "Ctrl+W", Before::Stocked, ""},
    {"Keys_CheckManagement", Way::Keys, "mnuInfoMan_1", "Ctrl+B", Before::Stocked, ""},
    {"Keys_TaxAndProfit", Way::Keys, "mnuTotal", "Ctrl+G", Before::Stocked, "kv::frmTotalMan"},
    {"Keys_BriefCounts", Way::Keys, "mnuToolTabSum", "F4", Before::Stocked, ""},
    {"Menu_ClearOld", Way::Menu, "mnuClear_0", "", Before::Stocked, ""},
    {"Menu_ClearLogons", Way::Menu, "mnuClear_2", "", Before::Stocked, ""},
    {"Menu_Partners", Way::Menu, "mnuInfoMan_2", "", Before::Nothing, "kv::frmCusEmp"},
    {"Menu_Employees", Way::Menu, "mnuInfoMan_3", "", Before::Nothing, "kv::frmCusEmp"},
    {"Menu_UserFields", Way::Menu, "mnuInfoMan_4", "", Before::Nothing, ""},
    {"Menu_Kits", Way::Menu, "mnuInfoMan_5", "", Before::Nothing, "kv::frmGGroups"},
    {"Menu_VerifySequence", Way::Menu, "mnuToolVerify_0", "", Before::Stocked, ""},
    {"Menu_VerifyAmounts", Way::Menu, "mnuToolVerify_1", "", Before::Stocked, ""},
    {"Menu_VerifyPrices", Way::Menu, "mnuToolVerify_2", "", Before::Stocked, ""},
    {"Menu_BackupOutside", Way::Menu, "mnuBackup_1", "", Before::Stocked, ""},
    {"Keys_Compact", Way::Keys, "mnuCompact_0", "Ctrl+H", Before::Stocked, ""},
    {"Menu_BackupInside", Way::Menu, "mnuBackup_0", "", Before::Stocked, ""},
    {"Menu_RestoreInside", Way::Menu, "mnuRestore_0", "", Before::Stocked, ""},
    {"Menu_RestoreOutside", Way::Menu, "mnuRestore_1", "", Before::Stocked, ""},
    {"Menu_ColumnStatistics", Way::Menu, "mnuToolColTotal", "", Before::Stocked, ""},
    {"Menu_Options", Way::Menu, "mnuOption", "", Before::Nothing, ""},
    {"Menu_FilterRecords", Way::Menu, "mnuSubFilter_0", "", Before::Stocked, ""},
    {"Menu_FilterStock", Way::Menu, "mnuSubFilter_1", "", Before::Stocked, ""},
    {"Menu_HelpContents", Way::Menu, "mnuHelpContents", "", Before::Nothing, ""},
    {"Menu_HelpSearch", Way::Menu, "mnuHelpSearch", "", Before::Nothing, ""},
    {"Menu_DayTip", Way::Menu, "mnuHelpTip", "", Before::Nothing, "kv::frmDayTip"},
    {"Menu_About", Way::Menu, "mnuHelpAbout", "", Before::Nothing, ""},
};

INSTANTIATE_TEST_SUITE_P(Commands, MainwinEveryCommandTwice, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.label); });

} // namespace
} // namespace kv::test
