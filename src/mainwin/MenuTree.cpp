/*
 * Holds the main window's menus and toolbar as plain lists of records and answers lookups in them
 * by name; no widget is made here. The top-level headings form one list and the entries below them
 * another, and an entry is tied to its parent by the parent's name alone. Each list is built at
 * the first call that needs it and then shared unchanged, so findMenuItem can hand out pointers
 * into them. Toolbar buttons carry the name of a menu command, so menu and toolbar meet in the
 * same name.
 */
#include "mainwin/MenuTree.h"

#include <QHash>

namespace kv {

namespace {

// Collects entries in the order of the calls, and that order is the only record of where an entry
// stands among those with the same parent. The other helpers all go through add, so an entry gets
// its name, caption and parent in one place.
struct Builder
{
    QList<MenuItemDef> items;

    // The returned reference points into the list and holds only until the next append, which may
    // move the elements. Callers therefore set their extra flags at once, before they add another
    // entry.
    MenuItemDef &add(const QString &name, const QString &caption, const QString &parent,
                     const QString &shortcut = {})
    {
        MenuItemDef d;
        d.name = name;
        d.caption = caption;
        d.parent = parent;
        d.shortcut = shortcut;
        items.append(d);
        return items.last();
    }
    // A separator is an ordinary entry whose caption is a single hyphen. It has a name of its own
    // and can be found by it like a command.
    void sep(const QString &name, const QString &parent) { add(name, QStringLiteral("-"), parent); }
    // The flag marks an entry that opens a further menu. Its children are not stored in it: they
    // are added separately and give this name as their parent.
    MenuItemDef &sub(const QString &name, const QString &caption, const QString &parent)
    {
        MenuItemDef &d = add(name, caption, parent);
        d.submenu = true;
        return d;
    }
    // The members of a control array, with one shortcut per member where given.
    void array(const QString &base, const QStringList &captions, const QString &parent,
               const QStringList &shortcuts = {}, bool checkable = false)
    {
        // The position in the caption list becomes the index in the name, so inserting a caption
        // in the middle renames the members after it, and code that refers to them by name or
        // number would then reach another command. New members belong at the end.
        for (int i = 0; i < captions.size(); ++i) {
            // The shortcut list may be shorter than the captions: members past its end get an
            // empty shortcut. To leave out a member in the middle, an empty string has to hold its
            // place.
            MenuItemDef &d = add(menuArrayName(base, i), captions.at(i), parent,
                                 i < shortcuts.size() ? shortcuts.at(i) : QString());
            d.checkable = checkable;
        }
    }
};

// The headings have an empty parent, which sets them apart from the entries in the other list.
// Their names are what the menu functions below pass as parent, so a heading renamed here must be
// renamed there too.
QList<MenuItemDef> buildBar()
{
    Builder b;
    b.sub(QStringLiteral("mnuFile"), QStringLiteral("文件(&F)"), {});
    b.sub(QStringLiteral("mnuView"), QStringLiteral("视图(&V)"), {});
    b.sub(QStringLiteral("mnuSearch"), QStringLiteral("查看(&S)"), {});
    // The spelling munOperate is the real key: operateMenu names its parent the same way, and
    // changing only one of the two would leave the whole menu without its heading.
    b.sub(QStringLiteral("munOperate"), QStringLiteral("操作(&O)"), {});
    b.sub(QStringLiteral("mnuTools"), QStringLiteral("工具(&T)"), {});
    b.sub(QStringLiteral("mnuHelp"), QStringLiteral("帮助(&H)"), {});
    return b.items;
}

void fileMenu(Builder &b)
{
    const QString f = QStringLiteral("mnuFile");
    b.add(QStringLiteral("mnuFileNew"), QStringLiteral("新建帐套(&N)"), f);
    b.add(QStringLiteral("mnuFileAOpen"), QStringLiteral("打开帐套(&O)"), f);
    b.add(QStringLiteral("mnuFileSplit"), QStringLiteral("拆分帐套(&D).."), f);
    b.add(QStringLiteral("mnuFileCombine"), QStringLiteral("合并帐套(&B).."), f);
    b.sep(QStringLiteral("mnuFileBar0"), f);
    b.add(QStringLiteral("mnuFileCustomize"), QStringLiteral("数据库定制(&C).."), f);
    b.sep(QStringLiteral("mnuFileBar1"), f);
    b.sub(QStringLiteral("mnuFileOpen"), QStringLiteral("数据清理(&A)"), f);
    // The array hangs under mnuFileOpen, added just before it. Parents are added ahead of their
    // children throughout, so a reader of the list can build the tree in one pass.
    b.array(QStringLiteral("mnuClear"),
            {QStringLiteral("清理过期数据(&C)"), QStringLiteral("彻底清空数据库(&E)"),
             QStringLiteral("清空用户登录记录(&L)")},
            QStringLiteral("mnuFileOpen"));
    b.sep(QStringLiteral("mnuFileBar2"), f);
    b.add(QStringLiteral("mnuQuery"), QStringLiteral("综合数据查询(&Q).."), f);
    b.add(QStringLiteral("mnuFileImport"), QStringLiteral("导入外部数据(&I).."), f);

    const QString ex = QStringLiteral("mnuExport");
    b.sub(ex, QStringLiteral("导出当前数据(&D)"), f);
    // The export formats go one level deeper than the other submenus: mnuFile holds mnuExport,
    // which holds this entry, which holds the versions. Formats without versions, such as HTML,
    // hang directly under mnuExport.
    b.sub(QStringLiteral("mnuDBNMDB"), QStringLiteral("Microsoft Access(&M)"), ex);
    b.add(QStringLiteral("mnuDBNMDB2x"), QStringLiteral("Access 2.0 MDB(&2).."), QStringLiteral("mnuDBNMDB"));
    b.add(QStringLiteral("mnuDBNMDB70"), QStringLiteral("Access 7.0 MDB(&7).."), QStringLiteral("mnuDBNMDB"));
    b.sub(QStringLiteral("mnuDBNdBASE"), QStringLiteral("Dbase(&D)"), ex);
    b.add(QStringLiteral("mnuDBNdBASE3"), QStringLiteral("Dbase III(&I).."), QStringLiteral("mnuDBNdBASE"));
    b.add(QStringLiteral("mnuDBNdBASE4"), QStringLiteral("Debase IV(&V).."), QStringLiteral("mnuDBNdBASE"));
    b.add(QStringLiteral("mnuDBNdBASE5"), QStringLiteral("Debase 5.0(&5).."), QStringLiteral("mnuDBNdBASE"));
    b.sub(QStringLiteral("mnuDBNFoxPro"), QStringLiteral("FoxPro(&F)"), ex);
    b.add(QStringLiteral("mnuDBNFox20"), QStringLiteral("FoxPro 2.0(&0).."), QStringLiteral("mnuDBNFoxPro"));
    b.add(QStringLiteral("mnuDBNFox25"), QStringLiteral("FoxPro 2.5(&5).."), QStringLiteral("mnuDBNFoxPro"));
    b.add(QStringLiteral("mnuDBNFox26"), QStringLiteral("FoxPro 2.6(&6).."), QStringLiteral("mnuDBNFoxPro"));
    b.add(QStringLiteral("mnuDBNFox30"), QStringLiteral("FoxPro 3.0(&3).."), QStringLiteral("mnuDBNFoxPro"));
    b.sub(QStringLiteral("mnuDBNExcel"), QStringLiteral("Excel(&E)"), ex);
    b.add(QStringLiteral("mnuDBNExcel3"), QStringLiteral("Excel 3.0(&3).."), QStringLiteral("mnuDBNExcel"));
    b.add(QStringLiteral("mnuDBNExcel4"), QStringLiteral("Excel 4.0(&4).."), QStringLiteral("mnuDBNExcel"));
    b.add(QStringLiteral("mnuDBNExcel5"), QStringLiteral("Excel 5.0(&5).."), QStringLiteral("mnuDBNExcel"));
    b.add(QStringLiteral("mnuDBNExcel7"), QStringLiteral("Excel 97 (&7).."), QStringLiteral("mnuDBNExcel"));
    b.add(QStringLiteral("mnuDBNHTML"), QStringLiteral("HTML Files(&H).."), ex);
    b.add(QStringLiteral("mnuDBNText"), QStringLiteral("Text Files(&T).."), ex);
    b.sep(QStringLiteral("mnuFileBar3"), f);

    const QString pr = QStringLiteral("mnuPrint");
    b.sub(pr, QStringLiteral("打印表单(&P)"), f);
    // The members run year, month, week, day, free period, the same order as mnuTimeRange in the
    // search menu, so index 2 means the week in both.
    b.array(QStringLiteral("mnuSubPrint"),
            {QStringLiteral("打印年报表(&Y).."), QStringLiteral("打印月报表(&M).."), QStringLiteral("打印周报表(&W).."),
             QStringLiteral("打印日报表(&D).."), QStringLiteral("打印时段报表(&U)..")},
            pr);
    b.sep(QStringLiteral("mnuSplitter13"), pr);
    b.add(QStringLiteral("mnuPrintStore"), QStringLiteral("打印库存报表(&S).."), pr);
    b.sep(QStringLiteral("mnuFileSplitter0"), f);
    // A print that asks nothing first would come out once for every repeat of its key held down.
    b.add(QStringLiteral("mnuSubPrnBills"), QStringLiteral("打印标准单据(&B)"), f, QStringLiteral("F2")).repeats = false;
    b.add(QStringLiteral("mnuSubPrnBill"), QStringLiteral("打印单据(&T)"), f);
    b.sep(QStringLiteral("mnuFileSplitter1"), f);
    // Repeats are switched off for the same reason as for F2 above: holding F6 down must not print
    // one receipt after another.
    b.add(QStringLiteral("mnuSubPrnTiny"), QStringLiteral("打印销售小票(&Q)"), f, QStringLiteral("F6")).repeats = false;
    b.add(QStringLiteral("mnuFilePageSetup"), QStringLiteral("打印设置(&S).."), f);
    b.sep(QStringLiteral("mnuFileBar4"), f);
    // This entry has no caption, so it starts hidden along with the separator after it. Shown as
    // they stand, they would put a blank line between two rules above the close command.
    b.add(QStringLiteral("mnuFileMRU_0"), QString(), f).hidden = true;
    // Added through add and not sep, because sep returns nothing and the hidden flag still has to
    // be set.
    MenuItemDef &bar5 = b.add(QStringLiteral("mnuFileBar5"), QStringLiteral("-"), f);
    bar5.hidden = true;
    b.add(QStringLiteral("mnuFileClose"), QStringLiteral("关闭(&C)"), f);
}

void viewMenu(Builder &b)
{
    const QString v = QStringLiteral("mnuView");
    MenuItemDef &tb = b.add(QStringLiteral("mnuViewToolbar"), QStringLiteral("工具栏(&T)"), v);
    // Both bars start ticked, in step with MainLayoutInput, where toolbarShown and statusBarShown
    // are true by default.
    tb.checkable = tb.checked = true;
    MenuItemDef &sb = b.add(QStringLiteral("mnuViewStatusBar"), QStringLiteral("状态栏(&B)"), v);
    sb.checkable = sb.checked = true;
    b.sep(QStringLiteral("mnuViewBar0"), v);
    // The empty braces stand for the shortcut list and are needed only to reach the last argument,
    // which makes the members checkable. No member is ticked here, so the list itself does not say
    // which template is current.
    b.array(QStringLiteral("mnuMap"),
            {QStringLiteral("普通视图(&N)"), QStringLiteral("货名视图(&G)"), QStringLiteral("货位/时标视图(&P)")}, v, {},
            true);
    b.sep(QStringLiteral("mnuViewBar1"), v);
    // The indexes agree with the ViewTab values of the layout: 0 the left grid alone, 1 the right
    // grid alone, 2 both. Changing the order would break that match.
    b.array(QStringLiteral("mnuViewTab"),
            {QStringLiteral("显示左表(&L)"), QStringLiteral("显示右表(&R)"), QStringLiteral("显示双表(&D)")}, v, {}, true);
    b.sep(QStringLiteral("mnuViewBar2"), v);
    b.add(QStringLiteral("mnuViewWidth"), QStringLiteral("最佳列宽(&W)"), v);
    b.sep(QStringLiteral("mnuViewBar3"), v);
    b.add(QStringLiteral("mnuViewRefresh"), QStringLiteral("数据刷新(&R)"), v, QStringLiteral("F5"));
}

void searchMenu(Builder &b)
{
    const QString s = QStringLiteral("mnuSearch");
    // The first four toolbar commands are these members, mnuSubSearch_0 to mnuSubSearch_3, so
    // their order also decides what the Back, Forward, Quick and Current buttons name.
    b.array(QStringLiteral("mnuSubSearch"),
            {QStringLiteral("前一天(&L)"), QStringLiteral("下一天(&N)"), QStringLiteral("快速检索(&Q)"),
             QStringLiteral("返回当天(&T)")},
            s,
            {QStringLiteral("Shift+F1"), QStringLiteral("Shift+F2"), QStringLiteral("Shift+F3"),
             QStringLiteral("Shift+F4")});
    b.sep(QStringLiteral("mnuBar3"), s);
    b.sub(QStringLiteral("mnuTimePeriod"), QStringLiteral("检索区段(&P)"), s);
    b.array(QStringLiteral("mnuTimeRange"),
            {QStringLiteral("按年检索(&Y)"), QStringLiteral("按月检索(&M)"), QStringLiteral("按周检索(&W)"),
             QStringLiteral("按天检索(&D)"), QStringLiteral("用户定义(&U)")},
            QStringLiteral("mnuTimePeriod"), {}, true);
    b.sep(QStringLiteral("mnuViewSplitter0"), s);
    b.add(QStringLiteral("mnuViewAll"), QStringLiteral("显示全部(&A)"), s).checkable = true;
    b.sep(QStringLiteral("mnuSplitter6"), s);
    // The order follows the record-view kinds used by ReferPartyField: 0 receipts with the
    // supplier field, 1 issues, 3 dispositions, while 2 and 4 have no partner field.
    b.array(QStringLiteral("mnuDir"),
            {QStringLiteral("入库记录(&I)"), QStringLiteral("出库记录(&O)"), QStringLiteral("调拨记录(&A)"),
             QStringLiteral("处理记录(&P)"), QStringLiteral("利润核算(&G)")},
            s, {}, true);
    b.sep(QStringLiteral("mnuSeperator10"), s);
    b.array(QStringLiteral("mnuCheck"),
            {QStringLiteral("库存数量记录(&R)"), QStringLiteral("入库序列记录(&E)"), QStringLiteral("当前盘库记录(&C)"),
             QStringLiteral("盘库盈亏记录(&B)")},
            s, {}, true);
    b.sep(QStringLiteral("mnusplitter16"), s);
    // The index is written by hand here and for mnuFilter_1, because array makes plain entries one
    // after another, while these two are submenus, each with children of its own.
    b.sub(QStringLiteral("mnuFilter_0"), QStringLiteral("数据过滤(&F)"), s);
    b.array(QStringLiteral("mnuSubFilter"), {QStringLiteral("过滤入库登记(&R)"), QStringLiteral("过滤库存记录(&S)")},
            QStringLiteral("mnuFilter_0"));
    b.sub(QStringLiteral("mnuFilter_1"), QStringLiteral("撤消过滤(&R)"), s);
    b.array(QStringLiteral("mnuRecover"),
            {QStringLiteral("撤消登记过滤(&R)"), QStringLiteral("撤消库存过滤(&S)"), QStringLiteral("撤消所有过滤(&A)")},
            QStringLiteral("mnuFilter_1"));
    b.sep(QStringLiteral("mnuSeperator13"), s);
    const QString sum = QStringLiteral("mnuViewSum");
    b.sub(sum, QStringLiteral("分类汇总方式(&K)"), s);
    // The index is one less than the summary level, as level 0 means no summary: mnuSubSum_0
    // stands for level 1. Level 0 has the separate entry mnuNoneSum, which starts ticked.
    b.array(QStringLiteral("mnuSubSum"),
            {QStringLiteral("按类别汇总(&K)"), QStringLiteral("按名称汇总(&N)"), QStringLiteral("按型号汇总(&M)")}, sum,
            {}, true);
    b.sep(QStringLiteral("mnuSumSplitter"), sum);
    MenuItemDef &none = b.add(QStringLiteral("mnuNoneSum"), QStringLiteral("非汇总方式(&C)"), sum);
    none.checkable = none.checked = true;
    const QString sort = QStringLiteral("mnuPreSort");
    b.sub(sort, QStringLiteral("增强排序方式(&S)"), s);
    // The enhanced sorts are numbered 1 to 3 in MainViews, so index 0 here is sort 1. Sort 0, by a
    // single column, is the separate entry mnuComSort and starts ticked.
    b.array(QStringLiteral("mnuSubSort"),
            {QStringLiteral("类别(&K)"), QStringLiteral("类别/名称(&N)"), QStringLiteral("类别/名称/型号(&T)")}, sort, {},
            true);
    b.sep(QStringLiteral("mnuSortBar0"), sort);
    MenuItemDef &com = b.add(QStringLiteral("mnuComSort"), QStringLiteral("普通单列排序(&S)"), sort);
    com.checkable = com.checked = true;
    b.sep(QStringLiteral("mnuViewSpliter"), s);
    b.sub(QStringLiteral("mnuBatchShow"), QStringLiteral("套件显示方式(&G)"), s);
    b.array(QStringLiteral("mnuBatchMode"), {QStringLiteral("显示套件细目(&D)"), QStringLiteral("显示套件名称(&G)")},
            QStringLiteral("mnuBatchShow"), {}, true);
}

void operateMenu(Builder &b)
{
    const QString o = QStringLiteral("munOperate");
    b.array(QStringLiteral("mnuSubOperate"),
            {QStringLiteral("入库登记(&I).."), QStringLiteral("出库登记(&O).."), QStringLiteral("调拨登记(&M).."),
             QStringLiteral("处理登记(&D).."), QStringLiteral("货品登记(&N)..")},
            o,
            {QStringLiteral("Ctrl+I"), QStringLiteral("Ctrl+O"), QStringLiteral("Ctrl+M"), QStringLiteral("Ctrl+D"),
             QStringLiteral("Ctrl+N")});
    // This must directly follow the array call, while mnuSubOperate_4 is still the last entry;
    // with another entry added in between, that one would be hidden instead.
    b.items.last().hidden = true;   // 货品登记: reached from the toolbar and the entry window
    b.sep(QStringLiteral("mnuOperBar0"), o);
    // Two shortcuts for three captions: the third member, which deletes the record, gets none.
    b.array(QStringLiteral("mnuCancel"),
            {QStringLiteral("撤消当前登记(&Z)"), QStringLiteral("修改当前登记(&U)"), QStringLiteral("删除当前记录(&D)")}, o,
            {QStringLiteral("Ctrl+Z"), QStringLiteral("Ctrl+U")});
    b.add(QStringLiteral("mnuRateModi"), QStringLiteral("修改记录税率(&G)"), o);
    b.add(QStringLiteral("mnuRateOffset"), QStringLiteral("税率批量替代(&T)"), o);
    b.sep(QStringLiteral("mnuOperBar1"), o);
    // The empty string holds the place of index 4, so that F8 falls on index 5 and F9 on index 6;
    // without it both would move up by one. Members 7 to 9 lie past the end of the shortcuts and
    // have none. The reposition decisions address members 5, 6 and 7 by number, so their places
    // are fixed.
    b.array(QStringLiteral("mnuSubModify"),
            {QStringLiteral("删除库存记录(&E)"), QStringLiteral("修改库存记录(&S)"), QStringLiteral("新建盘库登记(&L)"),
             QStringLiteral("填充实际数量(单项)(&F)"), QStringLiteral("填充实际数量(全部)(&B)"),
             QStringLiteral("标记为已处理(&D)"), QStringLiteral("自动盈亏匹配(单项)(&M)"),
             QStringLiteral("自动盈亏匹配(全部)(&A)"), QStringLiteral("初始单项货品(&I)"),
             QStringLiteral("货品数据统调(&V)")},
            o,
            {QStringLiteral("Ctrl+E"), QStringLiteral("Ctrl+S"), QStringLiteral("Ctrl+L"), QStringLiteral("F7"), QString(),
             QStringLiteral("F8"), QStringLiteral("F9")});
    b.sep(QStringLiteral("mnuOperBar2"), o);
    b.array(QStringLiteral("mnuOperCombine"),
            {QStringLiteral("合并货品编码(&B).."), QStringLiteral("合并客户信息(&E).."), QStringLiteral("合并雇员信息(&O)..")}, o);
    b.sep(QStringLiteral("mnuOperBar3"), o);
    b.add(QStringLiteral("mnuChangeUser"), QStringLiteral("更换当前用户(&W).."), o);
    b.add(QStringLiteral("mnuChangePass"), QStringLiteral("更改用户密码(&K).."), o);
    b.add(QStringLiteral("mnuPrvMan"), QStringLiteral("用户权限管理(&P).."), o);
    b.add(QStringLiteral("mnuShowLogons"), QStringLiteral("用户登录记录(&L).."), o);
}

void toolsMenu(Builder &b)
{
    const QString t = QStringLiteral("mnuTools");
    b.add(QStringLiteral("mnuCalculator"), QStringLiteral("计算器(&C).."), t, QStringLiteral("F12"));
    b.sep(QStringLiteral("mnuSplitter14"), t);
    b.add(QStringLiteral("mnuToolAddIn_0"), QStringLiteral("InsIn"), t).hidden = true;
    b.sep(QStringLiteral("mnuToolsBar0"), t);
    b.array(QStringLiteral("mnuSubTotal"),
            {QStringLiteral("供货单位汇总(&P).."), QStringLiteral("领料单位汇总(&T).."), QStringLiteral("经办业绩汇总(&M).."),
             QStringLiteral("单据数值汇总(&D)..")},
            t, {QStringLiteral("Ctrl+P"), QStringLiteral("Ctrl+T")});
    b.sep(QStringLiteral("mnuSpliter7"), t);
    b.add(QStringLiteral("mnuSubQuery"), QStringLiteral("快速库存查询(&Q).."), t, QStringLiteral("Ctrl+Q"));
    b.add(QStringLiteral("mnuToolRefers"), QStringLiteral("综合信息查询(&R)"), t, QStringLiteral("Ctrl+R"));
    b.add(QStringLiteral("mnuToolWarns"), QStringLiteral("库存警戒查询(&A).."), t);
    b.add(QStringLiteral("mnuToolZeros"), QStringLiteral("零库存量查询(&Z).."), t);
    b.sep(QStringLiteral("mnusplitter15"), t);
    b.sub(QStringLiteral("mnuToolManage"), QStringLiteral("系统信息管理(&I)"), t);
    // Seven members, of which only the first two have shortcuts. CommandsAwaitingWindows names
    // them by index, so a changed order here would disable the wrong commands.
    b.array(QStringLiteral("mnuInfoMan"),
            {QStringLiteral("货品信息管理(&W).."), QStringLiteral("盘库记录管理(&B).."), QStringLiteral("客户信息管理(&C).."),
             QStringLiteral("雇员信息管理(&E).."), QStringLiteral("用户扩展信息(&X).."), QStringLiteral("套件配置管理(&G).."),
             QStringLiteral("购置计划管理(&P)..")},
            QStringLiteral("mnuToolManage"), {QStringLiteral("Ctrl+W"), QStringLiteral("Ctrl+B")});
    b.sep(QStringLiteral("mnuToolsSplitter0"), t);
    b.array(QStringLiteral("mnuToolVerify"),
            {QStringLiteral("库存序列数量校验(&V).."), QStringLiteral("入库累计金额校验(&C).."),
             QStringLiteral("货品平均单价校验(&A)..")},
            t);
    b.sep(QStringLiteral("mnusplitter9"), t);
    // The three mnuCompact entries share a base name but differ in kind: index 0 is a command, 1
    // and 2 are submenus. For that reason they are added one by one and not through array.
    b.add(QStringLiteral("mnuCompact_0"), QStringLiteral("整理压缩数据库(&H)"), t, QStringLiteral("Ctrl+H"));
    b.sub(QStringLiteral("mnuCompact_1"), QStringLiteral("备份系统数据库(&B)"), t);
    b.array(QStringLiteral("mnuBackup"), {QStringLiteral("内部备份数据库(&I)"), QStringLiteral("外部备份数据库(&O)..")},
            QStringLiteral("mnuCompact_1"));
    b.sub(QStringLiteral("mnuCompact_2"), QStringLiteral("由备份恢复数据(&R)"), t);
    b.array(QStringLiteral("mnuRestore"), {QStringLiteral("由内部备份恢复(&I)"), QStringLiteral("由外部备份恢复(&O)..")},
            QStringLiteral("mnuCompact_2"));
    b.sep(QStringLiteral("mnuSplitter25"), t);
    b.add(QStringLiteral("mnuTotal"), QStringLiteral("税费及利润统计(&G)"), t, QStringLiteral("Ctrl+G"));
    b.add(QStringLiteral("mnuToolTabSum"), QStringLiteral("单据统计数简报(&K)"), t, QStringLiteral("F4"));
    b.add(QStringLiteral("mnuToolColTotal"), QStringLiteral("当前列数理统计(&C)"), t);
    b.sep(QStringLiteral("mnuToolSplit"), t);
    // The shortcuts follow the captions, not the usual key order: index 1, the previous match, has
    // Ctrl+F3 and index 2, the next match, has F3.
    b.array(QStringLiteral("mnuToolFind"),
            {QStringLiteral("当前列数据查找(&F)"), QStringLiteral("查找上一条记录(&L)"), QStringLiteral("查找下一条记录(&N)")}, t,
            {QStringLiteral("Ctrl+F"), QStringLiteral("Ctrl+F3"), QStringLiteral("F3")});
    // The name differs from mnuSplitter13 in the file menu by one letter. Spelling them alike
    // would make two entries share a key, and findMenuItem would then find only the later one.
    b.sep(QStringLiteral("mnuSpliter13"), t);
    b.add(QStringLiteral("mnuOption"), QStringLiteral("系统选项(&O).."), t);
}

void helpMenu(Builder &b)
{
    const QString h = QStringLiteral("mnuHelp");
    b.add(QStringLiteral("mnuHelpContents"), QStringLiteral("目录(&C).."), h);
    b.add(QStringLiteral("mnuHelpSearch"), QStringLiteral("搜索主题(&S).."), h);
    b.sep(QStringLiteral("mnuHelpBar1"), h);
    b.add(QStringLiteral("mnuHelpTip"), QStringLiteral("日积月累(&T).."), h);
    b.sep(QStringLiteral("mnuHelpBar2"), h);
    b.add(QStringLiteral("mnuHelpHomePage"), QStringLiteral("访问我们的网站(&V).."), h);
    // The numbers in separator names say nothing about position: mnuHelpBar4 comes before
    // mnuHelpBar3 because it is added first. The names only have to differ.
    b.sep(QStringLiteral("mnuHelpBar4"), h);
    b.add(QStringLiteral("mnuHelpUnion"), QStringLiteral("联盟软件(&U).."), h);
    b.sep(QStringLiteral("mnuHelpBar3"), h);
    b.add(QStringLiteral("mnuHelpAbout"), QStringLiteral("关于Varnolt(&A) .."), h);
}

// Joins the six menus into one flat list. The headings themselves are not in it: an entry whose
// parent is mnuFile refers to the list from buildBar, so a reader needs both lists to resolve the
// parents.
QList<MenuItemDef> buildItems()
{
    Builder b;
    fileMenu(b);
    viewMenu(b);
    searchMenu(b);
    operateMenu(b);
    toolsMenu(b);
    helpMenu(b);
    return b.items;
}

} // namespace

const QList<MenuItemDef> &MainMenuBar()
{
    // Built once, at the first call, and kept until the program ends. Callers get a reference to
    // this one list, not a copy.
    static const QList<MenuItemDef> bar = buildBar();
    return bar;
}

const QList<MenuItemDef> &MainMenuItems()
{
    static const QList<MenuItemDef> items = buildItems();
    return items;
}

// Looks a name up in an index over both lists, made at the first call. The name must match
// exactly, case included; an unknown name gives a null pointer, which the caller has to check.
const MenuItemDef *findMenuItem(const QString &name)
{
    static const QHash<QString, const MenuItemDef *> index = [] {
        QHash<QString, const MenuItemDef *> h;
        // The index stores addresses of the elements, not copies. That holds because the lists are
        // const static objects that are not changed after they are built.
        for (const MenuItemDef &d : MainMenuBar())
            h.insert(d.name, &d);
        // Inserted after the headings, so if a name stood in both lists, the entry and not the
        // heading would be found.
        for (const MenuItemDef &d : MainMenuItems())
            h.insert(d.name, &d);
        return h;
    }();
    return index.value(name, nullptr);
}

// Gives mnuDir_3 for mnuDir and 3. splitMenuName relies on this form, so the two have to change
// together.
QString menuArrayName(const QString &base, int index)
{
    return base + QLatin1Char('_') + QString::number(index);
}

// Undoes menuArrayName: mnuFilter_1 gives mnuFilter and 1. A name that is not an array member
// comes back whole with index -1, so mnuFile gives mnuFile and -1; the caller can tell the two
// cases apart by the sign.
void splitMenuName(const QString &name, QString &base, int &index)
{
    const int at = name.lastIndexOf(QLatin1Char('_'));
    bool ok = false;
    // The underscore must have something before it, so _3 is not split. What follows must be a
    // number: mnuX_a fails in toInt and counts as a plain name, as does mnuX_-1 through the test
    // for a negative index below.
    const int n = at > 0 ? name.mid(at + 1).toInt(&ok) : -1;
    if (ok && n >= 0) {
        base = name.left(at);
        index = n;
    } else {
        base = name;
        index = -1;
    }
}

// The buttons in display order, numbered from 1 with the separators counted in, so a new button in
// the middle shifts the numbers after it. The last field is the name of a menu entry; Creat leads
// to mnuSubOperate_4, which is hidden in the menu itself.
const QList<ToolButtonDef> &MainToolbarButtons()
{
    static const QList<ToolButtonDef> buttons = [] {
        auto b = [](int i, const char16_t *key, const char16_t *tip, const char16_t *image, const char16_t *command) {
            return ToolButtonDef{i, QString::fromUtf16(key), QString::fromUtf16(tip), QString::fromUtf16(image),
                                 QString::fromUtf16(command)};
        };
        // A separator keeps only its number; key, tip, image and command stay empty, and the
        // functions below pass over it.
        auto sep = [](int i) { return ToolButtonDef{i, {}, {}, {}, {}}; };
        return QList<ToolButtonDef>{
            sep(1),
            b(2, u"Back", u"", u"Last", u"mnuSubSearch_0"),
            b(3, u"Forward", u"", u"Next", u"mnuSubSearch_1"),
            b(4, u"Quick", u"快速检索", u"Quick", u"mnuSubSearch_2"),
            b(5, u"Current", u"", u"Current", u"mnuSubSearch_3"),
            sep(6),
            b(7, u"In", u"入库登记", u"Import", u"mnuSubOperate_0"),
            b(8, u"Out", u"出库登记", u"Export", u"mnuSubOperate_1"),
            b(9, u"Move", u"调拨登记", u"Move", u"mnuSubOperate_2"),
            b(10, u"Dump", u"处理登记", u"Dump", u"mnuSubOperate_3"),
            b(11, u"Creat", u"货品登记", u"Registe", u"mnuSubOperate_4"),
            sep(12),
            b(13, u"Find", u"查询库存", u"Find", u"mnuSubQuery"),
            sep(14),
            b(15, u"Refresh", u"刷新数据", u"Refresh", u"mnuViewRefresh"),
        };
    }();
    return buttons;
}

// Lists the image keys in button order without the separators, eleven for fifteen places. A
// position in this list is therefore not the button's number: Import is at position 4 counted from
// 0, while its button has number 7.
QStringList MainToolbarImageKeys()
{
    QStringList keys;
    for (const ToolButtonDef &b : MainToolbarButtons())
        if (!b.separator())
            keys.append(b.imageKey);
    return keys;
}

// Finds the command by the button's key, not by its image key: In gives mnuSubOperate_0, while
// Import gives nothing. The match is exact, so odd spellings such as Creat must be used as they
// stand; an unknown key gives an empty string.
QString toolbarCommand(const QString &key)
{
    for (const ToolButtonDef &b : MainToolbarButtons())
        if (!b.separator() && b.key == key)
            return b.command;
    return {};
}

} // namespace kv
