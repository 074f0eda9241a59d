// The main window's menu tree and toolbar: every entry with its caption and shortcut in menu order,
// the menus built from it with their names, shortcuts and design state, and the toolbar's commands.
#include "mainwin/MenuTree.h"
#include "mainwin/ui/MainMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// name|caption|shortcut, in menu order, as the window's design lists them.
const char16_t kExpectedMenu[] = uR"(
mnuFileNew|新建帐套(&N)|
mnuFileAOpen|打开帐套(&O)|
mnuFileSplit|拆分帐套(&D)..|
mnuFileCombine|合并帐套(&B)..|
mnuFileBar0|-|
mnuFileCustomize|数据库定制(&C)..|
mnuFileBar1|-|
mnuFileOpen|数据清理(&A)|
mnuClear_0|清理过期数据(&C)|
mnuClear_1|彻底清空数据库(&E)|
mnuClear_2|清空用户登录记录(&L)|
mnuFileBar2|-|
mnuQuery|综合数据查询(&Q)..|
mnuFileImport|导入外部数据(&I)..|
mnuExport|导出当前数据(&D)|
mnuDBNMDB|Microsoft Access(&M)|
mnuDBNMDB2x|Access 2.0 MDB(&2)..|
mnuDBNMDB70|Access 7.0 MDB(&7)..|
mnuDBNdBASE|Dbase(&D)|
mnuDBNdBASE3|Dbase III(&I)..|
mnuDBNdBASE4|Debase IV(&V)..|
mnuDBNdBASE5|Debase 5.0(&5)..|
mnuDBNFoxPro|FoxPro(&F)|
mnuDBNFox20|FoxPro 2.0(&0)..|
mnuDBNFox25|FoxPro 2.5(&5)..|
mnuDBNFox26|FoxPro 2.6(&6)..|
mnuDBNFox30|FoxPro 3.0(&3)..|
mnuDBNExcel|Excel(&E)|
mnuDBNExcel3|Excel 3.0(&3)..|
mnuDBNExcel4|Excel 4.0(&4)..|
mnuDBNExcel5|Excel 5.0(&5)..|
mnuDBNExcel7|Excel 97 (&7)..|
mnuDBNHTML|HTML Files(&H)..|
mnuDBNText|Text Files(&T)..|
mnuFileBar3|-|
mnuPrint|打印表单(&P)|
mnuSubPrint_0|打印年报表(&Y)..|
mnuSubPrint_1|打印月报表(&M)..|
mnuSubPrint_2|打印周报表(&W)..|
mnuSubPrint_3|打印日报表(&D)..|
mnuSubPrint_4|打印时段报表(&U)..|
mnuSplitter13|-|
mnuPrintStore|打印库存报表(&S)..|
mnuFileSplitter0|-|
mnuSubPrnBills|打印标准单据(&B)|F2
mnuSubPrnBill|打印单据(&T)|
mnuFileSplitter1|-|
mnuSubPrnTiny|打印销售小票(&Q)|F6
mnuFilePageSetup|打印设置(&S)..|
mnuFileBar4|-|
mnuFileMRU_0||
mnuFileBar5|-|
mnuFileClose|关闭(&C)|
mnuViewToolbar|工具栏(&T)|
mnuViewStatusBar|状态栏(&B)|
mnuViewBar0|-|
mnuMap_0|普通视图(&N)|
mnuMap_1|货名视图(&G)|
mnuMap_2|货位/时标视图(&P)|
mnuViewBar1|-|
mnuViewTab_0|显示左表(&L)|
mnuViewTab_1|显示右表(&R)|
mnuViewTab_2|显示双表(&D)|
mnuViewBar2|-|
mnuViewWidth|最佳列宽(&W)|
mnuViewBar3|-|
mnuViewRefresh|数据刷新(&R)|F5
mnuSubSearch_0|前一天(&L)|Shift+F1
mnuSubSearch_1|下一天(&N)|Shift+F2
mnuSubSearch_2|快速检索(&Q)|Shift+F3
mnuSubSearch_3|返回当天(&T)|Shift+F4
mnuBar3|-|
mnuTimePeriod|检索区段(&P)|
mnuTimeRange_0|按年检索(&Y)|
mnuTimeRange_1|按月检索(&M)|
mnuTimeRange_2|按周检索(&W)|
mnuTimeRange_3|按天检索(&D)|
mnuTimeRange_4|用户定义(&U)|
mnuViewSplitter0|-|
mnuViewAll|显示全部(&A)|
mnuSplitter6|-|
mnuDir_0|入库记录(&I)|
mnuDir_1|出库记录(&O)|
mnuDir_2|调拨记录(&A)|
mnuDir_3|处理记录(&P)|
mnuDir_4|利润核算(&G)|
mnuSeperator10|-|
mnuCheck_0|库存数量记录(&R)|
mnuCheck_1|入库序列记录(&E)|
mnuCheck_2|当前盘库记录(&C)|
mnuCheck_3|盘库盈亏记录(&B)|
mnusplitter16|-|
mnuFilter_0|数据过滤(&F)|
mnuSubFilter_0|过滤入库登记(&R)|
mnuSubFilter_1|过滤库存记录(&S)|
mnuFilter_1|撤消过滤(&R)|
mnuRecover_0|撤消登记过滤(&R)|
mnuRecover_1|撤消库存过滤(&S)|
mnuRecover_2|撤消所有过滤(&A)|
mnuSeperator13|-|
mnuViewSum|分类汇总方式(&K)|
mnuSubSum_0|按类别汇总(&K)|
mnuSubSum_1|按名称汇总(&N)|
mnuSubSum_2|按型号汇总(&M)|
mnuSumSplitter|-|
mnuNoneSum|非汇总方式(&C)|
mnuPreSort|增强排序方式(&S)|
mnuSubSort_0|类别(&K)|
mnuSubSort_1|类别/名称(&N)|
mnuSubSort_2|类别/名称/型号(&T)|
mnuSortBar0|-|
mnuComSort|普通单列排序(&S)|
mnuViewSpliter|-|
mnuBatchShow|套件显示方式(&G)|
mnuBatchMode_0|显示套件细目(&D)|
mnuBatchMode_1|显示套件名称(&G)|
mnuSubOperate_0|入库登记(&I)..|Ctrl+I
mnuSubOperate_1|出库登记(&O)..|Ctrl+O
mnuSubOperate_2|调拨登记(&M)..|Ctrl+M
mnuSubOperate_3|处理登记(&D)..|Ctrl+D
mnuSubOperate_4|货品登记(&N)..|Ctrl+N
mnuOperBar0|-|
mnuCancel_0|撤消当前登记(&Z)|Ctrl+Z
mnuCancel_1|修改当前登记(&U)|Ctrl+U
mnuCancel_2|删除当前记录(&D)|
mnuRateModi|修改记录税率(&G)|
mnuRateOffset|税率批量替代(&T)|
mnuOperBar1|-|
mnuSubModify_0|删除库存记录(&E)|Ctrl+E
mnuSubModify_1|修改库存记录(&S)|Ctrl+S
mnuSubModify_2|新建盘库登记(&L)|Ctrl+L
mnuSubModify_3|填充实际数量(单项)(&F)|F7
mnuSubModify_4|填充实际数量(全部)(&B)|
mnuSubModify_5|标记为已处理(&D)|F8
mnuSubModify_6|自动盈亏匹配(单项)(&M)|F9
mnuSubModify_7|自动盈亏匹配(全部)(&A)|
mnuSubModify_8|初始单项货品(&I)|
mnuSubModify_9|货品数据统调(&V)|
mnuOperBar2|-|
mnuOperCombine_0|合并货品编码(&B)..|
mnuOperCombine_1|合并客户信息(&E)..|
mnuOperCombine_2|合并雇员信息(&O)..|
mnuOperBar3|-|
mnuChangeUser|更换当前用户(&W)..|
mnuChangePass|更改用户密码(&K)..|
mnuPrvMan|用户权限管理(&P)..|
mnuShowLogons|用户登录记录(&L)..|
mnuCalculator|计算器(&C)..|F12
mnuSplitter14|-|
mnuToolAddIn_0|InsIn|
mnuToolsBar0|-|
mnuSubTotal_0|供货单位汇总(&P)..|Ctrl+P
mnuSubTotal_1|领料单位汇总(&T)..|Ctrl+T
mnuSubTotal_2|经办业绩汇总(&M)..|
mnuSubTotal_3|单据数值汇总(&D)..|
mnuSpliter7|-|
mnuSubQuery|快速库存查询(&Q)..|Ctrl+Q
mnuToolRefers|综合信息查询(&R)|Ctrl+R
mnuToolWarns|库存警戒查询(&A)..|
mnuToolZeros|零库存量查询(&Z)..|
mnusplitter15|-|
mnuToolManage|系统信息管理(&I)|
mnuInfoMan_0|货品信息管理(&W)..|Ctrl+W
mnuInfoMan_1|盘库记录管理(&B)..|Ctrl+B
mnuInfoMan_2|客户信息管理(&C)..|
mnuInfoMan_3|雇员信息管理(&E)..|
mnuInfoMan_4|用户扩展信息(&X)..|
mnuInfoMan_5|套件配置管理(&G)..|
mnuInfoMan_6|购置计划管理(&P)..|
mnuToolsSplitter0|-|
mnuToolVerify_0|库存序列数量校验(&V)..|
mnuToolVerify_1|入库累计金额校验(&C)..|
mnuToolVerify_2|货品平均单价校验(&A)..|
mnusplitter9|-|
mnuCompact_0|整理压缩数据库(&H)|Ctrl+H
mnuCompact_1|备份系统数据库(&B)|
mnuBackup_0|内部备份数据库(&I)|
mnuBackup_1|外部备份数据库(&O)..|
mnuCompact_2|由备份恢复数据(&R)|
mnuRestore_0|由内部备份恢复(&I)|
mnuRestore_1|由外部备份恢复(&O)..|
mnuSplitter25|-|
mnuTotal|税费及利润统计(&G)|Ctrl+G
mnuToolTabSum|单据统计数简报(&K)|F4
mnuToolColTotal|当前列数理统计(&C)|
mnuToolSplit|-|
mnuToolFind_0|当前列数据查找(&F)|Ctrl+F
mnuToolFind_1|查找上一条记录(&L)|Ctrl+F3
mnuToolFind_2|查找下一条记录(&N)|F3
mnuSpliter13|-|
mnuOption|系统选项(&O)..|
mnuHelpContents|目录(&C)..|
mnuHelpSearch|搜索主题(&S)..|
mnuHelpBar1|-|
mnuHelpTip|日积月累(&T)..|
mnuHelpBar2|-|
mnuHelpHomePage|访问我们的网站(&V)..|
mnuHelpBar4|-|
mnuHelpUnion|联盟软件(&U)..|
mnuHelpBar3|-|
mnuHelpAbout|关于Varnolt(&A) ..|
)";

// The table is the reference and the loop walks both lists by index, so an entry that is added,
// dropped or moved fails the size check or shifts the rows after it. A change to the menu needs
// the same change to kExpectedMenu, at the same place.
TEST(MainwinMenuTree, EveryEntryWithCaptionAndShortcutInOrder)
{
    // The raw string begins and ends with a line break, so its first and last parts are empty.
    // SkipEmptyParts drops them; otherwise there would be two lines too many and the first row
    // would be off by one.
    const QStringList lines = QString::fromUtf16(kExpectedMenu).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QList<MenuItemDef> &items = MainMenuItems();
    // This has to be an ASSERT: the loop runs over the lines but also indexes items, so a shorter
    // item list must stop the test here.
    ASSERT_EQ(items.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        // Empty parts are kept here. "mnuFileMRU_0||" gives the name and two empty strings, so
        // at(1) and at(2) exist for rows without caption or shortcut. No caption may contain '|'
        // itself.
        const QStringList parts = lines.at(i).split(QLatin1Char('|'));
        // Adds the table row to the message of a failing check in this pass, which would otherwise
        // show only the two differing strings.
        SCOPED_TRACE(lines.at(i).toStdString());
        EXPECT_EQ(items.at(i).name, parts.at(0));
        EXPECT_EQ(items.at(i).caption, parts.at(1));
        EXPECT_EQ(items.at(i).shortcut, parts.at(2));
    }
}

// The top menus come from MainMenuBar(), apart from the entries of MainMenuItems(), yet
// findMenuItem() has to find both kinds: "mnuHelpAbout" names "mnuHelp" as its parent, and that
// parent is looked up in turn.
TEST(MainwinMenuTree, TopMenusAndSubmenus)
{
    QStringList top;
    for (const MenuItemDef &d : MainMenuBar())
        top << d.name + QLatin1Char('=') + d.caption;
    // Comparing one joined list checks names, captions, order and number at once. The key
    // "munOperate" is spelled this way in the tree, and its children refer to it by the same
    // spelling.
    EXPECT_EQ(top, QStringList({QStringLiteral("mnuFile=文件(&F)"), QStringLiteral("mnuView=视图(&V)"),
                                QStringLiteral("mnuSearch=查看(&S)"), QStringLiteral("munOperate=操作(&O)"),
                                QStringLiteral("mnuTools=工具(&T)"), QStringLiteral("mnuHelp=帮助(&H)")}));

    // The samples favour entries near the end of a submenu, where a wrong nesting level shows. For
    // example, mnuDBNText follows the Excel entries in menu order but belongs to mnuExport, one
    // level above them.
    const struct { const char *item; const char *parent; } cases[] = {
        {"mnuClear_2", "mnuFileOpen"},       {"mnuDBNMDB70", "mnuDBNMDB"},   {"mnuDBNExcel7", "mnuDBNExcel"},
        {"mnuDBNText", "mnuExport"},         {"mnuSubPrint_4", "mnuPrint"},  {"mnuTimeRange_4", "mnuTimePeriod"},
        {"mnuSubFilter_1", "mnuFilter_0"},   {"mnuRecover_2", "mnuFilter_1"}, {"mnuNoneSum", "mnuViewSum"},
        {"mnuComSort", "mnuPreSort"},        {"mnuBatchMode_1", "mnuBatchShow"}, {"mnuInfoMan_6", "mnuToolManage"},
        {"mnuBackup_1", "mnuCompact_1"},     {"mnuRestore_0", "mnuCompact_2"}, {"mnuChangePass", "munOperate"},
        {"mnuHelpAbout", "mnuHelp"},         {"mnuFileClose", "mnuFile"},
    };
    for (const auto &c : cases) {
        const MenuItemDef *d = findMenuItem(QString::fromLatin1(c.item));
        // Both lookups are asserted before use because the pointers are dereferenced right after;
        // a misspelt name in the table ends the test with that name in the message.
        ASSERT_NE(d, nullptr) << c.item;
        EXPECT_EQ(d->parent, QString::fromLatin1(c.parent)) << c.item;
        const MenuItemDef *p = findMenuItem(d->parent);
        ASSERT_NE(p, nullptr) << c.parent;
        // A parent must be marked as a submenu. The menu tests below rely on this flag to tell
        // containers from commands that can be run.
        EXPECT_TRUE(p->submenu) << c.parent;
    }
}

// The names are collected in menu order and compared as whole lists, so an entry that gains a
// state by mistake fails just as one that loses it.
TEST(MainwinMenuTree, DesignStateHiddenAndChecked)
{
    QStringList hidden, checked;
    for (const MenuItemDef &d : MainMenuItems()) {
        if (d.hidden)
            hidden << d.name;
        if (d.checked)
            checked << d.name;
    }
    EXPECT_EQ(hidden, QStringList({QStringLiteral("mnuFileMRU_0"), QStringLiteral("mnuFileBar5"),
                                   QStringLiteral("mnuSubOperate_4"), QStringLiteral("mnuToolAddIn_0")}));
    EXPECT_EQ(checked, QStringList({QStringLiteral("mnuViewToolbar"), QStringLiteral("mnuViewStatusBar"),
                                    QStringLiteral("mnuNoneSum"), QStringLiteral("mnuComSort")}));
}

// The columns are index, key, tooltip, image key and command. Rows 1, 6, 12 and 14 hold only their
// index and have no command; the other eleven name the menu entry they stand for.
TEST(MainwinMenuTree, ToolbarButtonsKeysTooltipsImagesCommands)
{
    // The index is kept as text so that all five columns share one type. It counts from 1, while
    // the loop position counts from 0: row i holds the button with index i + 1.
    const char16_t *expected[][5] = {
        {u"1", u"", u"", u"", u""},
        {u"2", u"Back", u"", u"Last", u"mnuSubSearch_0"},
        {u"3", u"Forward", u"", u"Next", u"mnuSubSearch_1"},
        {u"4", u"Quick", u"快速检索", u"Quick", u"mnuSubSearch_2"},
        {u"5", u"Current", u"", u"Current", u"mnuSubSearch_3"},
        {u"6", u"", u"", u"", u""},
        {u"7", u"In", u"入库登记", u"Import", u"mnuSubOperate_0"},
        {u"8", u"Out", u"出库登记", u"Export", u"mnuSubOperate_1"},
        {u"9", u"Move", u"调拨登记", u"Move", u"mnuSubOperate_2"},
        {u"10", u"Dump", u"处理登记", u"Dump", u"mnuSubOperate_3"},
        {u"11", u"Creat", u"货品登记", u"Registe", u"mnuSubOperate_4"},
        {u"12", u"", u"", u"", u""},
        {u"13", u"Find", u"查询库存", u"Find", u"mnuSubQuery"},
        {u"14", u"", u"", u"", u""},
        {u"15", u"Refresh", u"刷新数据", u"Refresh", u"mnuViewRefresh"},
    };
    const QList<ToolButtonDef> &buttons = MainToolbarButtons();
    // The loop bound is the literal 15, so the button list must have at least that many entries
    // before it is indexed.
    ASSERT_EQ(buttons.size(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(QString::number(buttons.at(i).index), QString::fromUtf16(expected[i][0]));
        EXPECT_EQ(buttons.at(i).key, QString::fromUtf16(expected[i][1]));
        EXPECT_EQ(buttons.at(i).tooltip, QString::fromUtf16(expected[i][2]));
        EXPECT_EQ(buttons.at(i).imageKey, QString::fromUtf16(expected[i][3]));
        EXPECT_EQ(buttons.at(i).command, QString::fromUtf16(expected[i][4]));
    }
    // The fifteen buttons less the four without an image key leave eleven, and no two of those
    // share an image.
    EXPECT_EQ(MainToolbarImageKeys().size(), 11);
    EXPECT_EQ(toolbarCommand(QStringLiteral("back")), QString());   // compared exactly
    // The four rows with an empty key also have an empty command, so looking up an empty key must
    // give an empty result. Qt compares null and empty strings as equal, so either one passes.
    EXPECT_EQ(toolbarCommand(QString()), QString());
}

// Members of a menu array are named base_index. splitMenuName() takes such a name apart and
// menuArrayName() puts one together, so the two have to agree on the format.
TEST(MainwinMenuTree, ArrayNames)
{
    QString base;
    int index = 0;
    splitMenuName(QStringLiteral("mnuSubSearch_3"), base, index);
    EXPECT_EQ(base, QStringLiteral("mnuSubSearch"));
    EXPECT_EQ(index, 3);
    // The variables still hold "mnuSubSearch" and 3 from the call before, so this also shows that
    // both outputs are written when there is no index: the whole name becomes the base and -1
    // marks a plain entry.
    splitMenuName(QStringLiteral("mnuViewToolbar"), base, index);
    EXPECT_EQ(base, QStringLiteral("mnuViewToolbar"));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(menuArrayName(QStringLiteral("mnuToolAddIn"), 2), QStringLiteral("mnuToolAddIn_2"));
}

// GoogleTest builds a new fixture object for each test, so handlers bound, entries disabled or
// members added in one test do not reach the next. A QApplication must exist before the window is
// constructed.
class MainwinMenus : public ::testing::Test
{
protected:
    // Must stay declared before menus: members are initialised in declaration order, and the
    // MainMenus constructor is given this window.
    QMainWindow window;
    MainMenus *menus = new MainMenus(&window);
};

// Two ways to an action are checked: as a child of the window by object name, and through
// menus->action(). The second must also work for submenus and separators.
TEST_F(MainwinMenus, EveryEntryIsANamedActionWithItsShortcut)
{
    QSet<QString> shortcuts;
    for (const MenuItemDef &d : MainMenuItems()) {
        QAction *a = window.findChild<QAction *>(d.name);
        // Submenus and separators are left out because only runnable commands are required to be
        // found by object name and to carry the caption as their text.
        if (!d.separator() && !d.submenu) {
            ASSERT_NE(a, nullptr) << d.name.toStdString();
            EXPECT_EQ(a->text(), d.caption);
        }
        a = menus->action(d.name);
        ASSERT_NE(a, nullptr) << d.name.toStdString();
        // isVisible() on an action reports the action's own flag, so the check works although this
        // test does not show the window.
        EXPECT_EQ(a->isVisible(), !d.hidden) << d.name.toStdString();
        EXPECT_EQ(a->isChecked(), d.checked) << d.name.toStdString();
        EXPECT_EQ(a->isSeparator(), d.separator()) << d.name.toStdString();
        if (!d.shortcut.isEmpty()) {
            // PortableText gives the same spelling on every platform and in every language, such
            // as "Ctrl+F3", which is the form used in the table.
            EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), d.shortcut) << d.name.toStdString();
            // Two entries with one key would leave the key dead.
            EXPECT_FALSE(shortcuts.contains(d.shortcut)) << d.shortcut.toStdString();
            // Inserted only after the check, so the first entry with a key passes and a second one
            // with the same key is reported.
            shortcuts.insert(d.shortcut);
        }
    }
    QToolBar *bar = window.findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    ASSERT_NE(bar, nullptr);
    // Separators are actions of the bar too, so the count is the full fifteen and not the eleven
    // buttons with a command.
    EXPECT_EQ(bar->actions().size(), 15);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(window.menuBar()->actions().size(), 6);
}

// Three routes must end in the same handlers: a key press, a triggered tool button and a direct
// call of the click slot. Each handler appends a word to ran, so the final list also proves the
// order.
TEST_F(MainwinMenus, ShortcutsAndClicksReachTheirCommands)
{
    QStringList ran;
    // One handler serves the whole array and receives the member's index, so mnuSubSearch_1 yields
    // "search1".
    menus->bindArray(QStringLiteral("mnuSubSearch"), [&](int i) { ran << QStringLiteral("search%1").arg(i); });
    menus->bind(QStringLiteral("mnuViewRefresh"), [&] { ran << QStringLiteral("refresh"); });
    menus->bindArray(QStringLiteral("mnuSubOperate"), [&](int i) { ran << QStringLiteral("operate%1").arg(i); });
    window.show();
    // Shortcuts are matched against the active window, so the window must be on screen and
    // activated before the keys are sent. Without this the three key presses could go unnoticed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_F5);
    // Shift+F2 belongs to mnuSubSearch_1 and gives "search1"; Ctrl+O below belongs to
    // mnuSubOperate_1 and gives "operate1".
    QTest::keyClick(&window, Qt::Key_F2, Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    menus->toolButton(QStringLiteral("Quick"))->trigger();
    // Creat stands for mnuSubOperate_4, which is hidden in the menu by design. The button must run
    // the command all the same and give "operate4".
    menus->toolButton(QStringLiteral("Creat"))->trigger();
    menus->tbToolBar_ButtonClick(QStringLiteral("Refresh"));
    // A key that no button has must run nothing: seven actions are performed here, but only six
    // words are expected.
    menus->tbToolBar_ButtonClick(QStringLiteral("Nothing"));
    EXPECT_EQ(ran, QStringList({QStringLiteral("refresh"), QStringLiteral("search1"), QStringLiteral("operate1"),
                                QStringLiteral("search2"), QStringLiteral("operate4"), QStringLiteral("refresh")}));
}

// A handler counts by being bound, whatever it does, so empty lambdas are enough. All binding has
// to come before disableUnbound(), which works from the handlers known at that moment.
TEST_F(MainwinMenus, CommandsWithoutHandlerAreDisabled)
{
    menus->bind(QStringLiteral("mnuFileClose"), [] {});
    menus->bindArray(QStringLiteral("mnuViewTab"), [](int) {});
    const QStringList disabled = menus->disableUnbound();
    EXPECT_TRUE(menus->action(QStringLiteral("mnuFileClose"))->isEnabled());
    // One bindArray() call covers the members of the array, so mnuViewTab_1 stays enabled without
    // a binding of its own.
    EXPECT_TRUE(menus->action(QStringLiteral("mnuViewTab_1"))->isEnabled());
    EXPECT_FALSE(menus->action(QStringLiteral("mnuFileNew"))->isEnabled());
    EXPECT_TRUE(disabled.contains(QStringLiteral("mnuFileNew")));
    EXPECT_FALSE(disabled.contains(QStringLiteral("mnuFileClose")));
    EXPECT_FALSE(disabled.contains(QStringLiteral("mnuExport")));     // a submenu is no command
    EXPECT_FALSE(disabled.contains(QStringLiteral("mnuFileBar0")));   // nor a separator
    // Back stands for mnuSubSearch_0, which has no handler here, so the tool button is disabled
    // together with its command.
    EXPECT_FALSE(menus->toolButton(QStringLiteral("Back"))->isEnabled());
}

// mnuToolAddIn_0 is the hidden template. New members go straight behind it in index order and
// before the separator mnuToolsBar0.
TEST_F(MainwinMenus, AddInEntriesFollowTheTemplateInOrder)
{
    QAction *a1 = menus->addArrayMember(QStringLiteral("mnuToolAddIn"), 1, QStringLiteral("第一"));
    QAction *a2 = menus->addArrayMember(QStringLiteral("mnuToolAddIn"), 2, QStringLiteral("第二"));
    ASSERT_NE(a1, nullptr);
    ASSERT_NE(a2, nullptr);
    // New members start hidden; whoever adds one has to show it, as is done with a2 below.
    EXPECT_FALSE(a1->isVisible());
    // The list is taken after both calls so that it contains the new actions. With the template at
    // t, the members must be at t + 1 and t + 2, and the separator at t + 3.
    const QList<QAction *> list = menus->menu(QStringLiteral("mnuTools"))->actions();
    const int t = list.indexOf(menus->action(QStringLiteral("mnuToolAddIn_0")));
    EXPECT_EQ(list.indexOf(a1), t + 1);
    EXPECT_EQ(list.indexOf(a2), t + 2);
    EXPECT_EQ(list.at(t + 3)->objectName(), QStringLiteral("mnuToolsBar0"));
    // Starts at -1, which is no member's index, so a handler that never runs cannot pass for one
    // that ran.
    int ran = -1;
    // Bound after the members were added, so the binding has to reach members created at run time
    // as well as those from the design.
    menus->bindArray(QStringLiteral("mnuToolAddIn"), [&](int i) { ran = i; });
    a2->setVisible(true);
    a2->trigger();
    EXPECT_EQ(ran, 2);
}

} // namespace
