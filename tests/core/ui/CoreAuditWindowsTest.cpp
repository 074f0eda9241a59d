// Checks of the small shared windows, each one a fault that once slipped through: polluted stored
// widths, a tip read as markup and the picker's first caption.
#include "CoreSettingsFixture.h"
#include "PickerFixture.h"

#include "core/RegistrySettings.h"
#include "core/TrackQuery.h"
#include "core/WindowState.h"
#include "core/frmDayTip.h"
#include "core/frmTrack.h"
#include "core/ui/FormState.h"
#include "platform/Recordset.h"
#include "platform/TextUtil.h"
#include "support/TempAccountSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// --- list layouts ---

class CoreAuditListLayouts : public CoreSettingsFixture {};

TEST_F(CoreAuditListLayouts, AFreshListStoresOnlyTheCaptionsOfItsLayouts)
{
    QTreeWidget list;   // a new list carries the numbered header "1"
    // The twip figures below count on 15 twips to the pixel, which holds at 96 dots per inch only,
    // so the test stops at once on any other screen.
    ASSERT_EQ(list.logicalDpiX(), 96);
    ASSERT_EQ(SetupListColumns(&list, QStringLiteral("货品编码;类别"), QStringLiteral("RefGrid"), QStringLiteral("Goods"),
                               settings.get()),
              1);
    // Setting up a layout first stores the widths of the columns being replaced. The placeholder
    // header "1" is no real column and must leave nothing behind.
    EXPECT_TRUE(reopened()->setting(QStringLiteral("RefGrid")).isEmpty());

    list.header()->resizeSection(0, 100);   // 1500 twips
    // The change to the customer layout is what stores the goods widths. Both layouts share the
    // key RefGrid.
    SetupListColumns(&list, QStringLiteral("客户名称;地址"), QStringLiteral("RefGrid"), QStringLiteral("Customers"),
                     settings.get());
    // A column never resized keeps the pixels of its default width, 1100 twips.
    const QString untouched = QString::number(pixelsToTwips(twipsToPixels(1100, 96), 96));
    // 100 pixels at 15 twips give 1500. The default 1100 twips are 73.3 pixels, so the way through
    // pixels need not return 1100, and the expected text is computed by the same two conversions.
    EXPECT_EQ(reopened()->setting(QStringLiteral("RefGrid")), QStringLiteral("货品编码=1500;类别=") + untouched);

    // Back to the first layout: its widths return.
    SetupListColumns(&list, QStringLiteral("货品编码;类别"), QStringLiteral("RefGrid"), QStringLiteral("Goods"),
                     settings.get());
    // The stored 1500 twips come back as 100 pixels.
    EXPECT_EQ(list.header()->sectionSize(0), 100);
    const QString stored = reopened()->setting(QStringLiteral("RefGrid"));
    // One text holds the columns of both layouts, the older entries first and the customer columns
    // appended. Leaving one layout must not remove the widths of the other.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("货品编码=1500;类别=") + untouched + QStringLiteral(";客户名称=")))
        << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral(";1="))) << stored.toStdString();
}

TEST_F(CoreAuditListLayouts, ADesignedListKeepsTheWidthsOfItsOwnColumns)
{
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("项目"), QStringLiteral("状态")});
    // Unlike the placeholder of a fresh list, headers set by the program are real columns. Their
    // widths have to be stored before the first layout replaces them: 60 pixels times 15 are 900
    // twips.
    list.header()->resizeSection(0, 60);   // 900 twips
    SetupListColumns(&list, QStringLiteral("货品编码"), QStringLiteral("VeriGrid"), QStringLiteral("Goods"),
                     settings.get());
    EXPECT_TRUE(reopened()->setting(QStringLiteral("VeriGrid")).startsWith(QStringLiteral("项目=900;状态=")));
}

// --- the tip window ---

class CoreAuditDayTip : public CoreSettingsFixture
{
protected:
    // A directory of its own for each test, deleted with its contents when the fixture goes.
    QTemporaryDir tipDir;
};

TEST_F(CoreAuditDayTip, ATipThatLooksLikeMarkupIsShownAsWritten)
{
    // The text has paired tags, a bare "<" and an "&". Read as markup, the tags would vanish from
    // what the user sees.
    const QString tip = QStringLiteral("<b>数量</b><0 时,出库会被拒绝 & 提示.");
    const QString path = tipDir.filePath(frmDayTip::tipFileName());
    {
        // The file object lives in its own block so that it is closed, and its buffer written out,
        // before the dialog reads the file. The tip is stored in GBK with a Windows line end,
        // which must not appear in tips().
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toGbk(tip + QStringLiteral("\r\n")));
    }
    frmDayTip dialog(nullptr, path, settings.get());
    ASSERT_EQ(dialog.tips(), QStringList{tip});
    // This check carries the test. A QLabel guesses the format by default, and text() returns the
    // string as set even when it is drawn as markup, so the next check alone would not notice.
    EXPECT_EQ(dialog.lblTipText->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.lblTipText->text(), tip);
}

// --- the record picker ---

using CoreAuditRecordPicker = PickerFixture;

TEST_F(CoreAuditRecordPicker, CaptionIsTheGoodsPickersUntilConfiguredThenTheTitleOrTheGeneralOne)
{
    frmTrack picker(TrackServices{database(), ui, settings.get(), false, {}});
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("辅助货品选择"));
    // The fifth argument is the title. An empty one gives the general caption, not the goods
    // caption the window started with, and the same window can be configured again with another
    // title.
    ASSERT_EQ(picker.ShowInfo(QStringLiteral("雇员信息表"), QStringLiteral("姓名"), QString(), QStringLiteral("Emp_ID"),
                              QString(), QStringLiteral("Emp_ID;*Trans")),
              1);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("辅助资料检索"));
    ASSERT_EQ(picker.ShowInfo(QStringLiteral("雇员信息表"), QStringLiteral("姓名"), QString(), QStringLiteral("Emp_ID"),
                              QStringLiteral("辅助雇员选择"), QStringLiteral("Emp_ID;*Trans")),
              1);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("辅助雇员选择"));
}

TEST_F(CoreAuditRecordPicker, OnlyARealChangeOfTheSearchTextQueriesAgain)
{
    for (const char *code : {"A1", "a10", "B2"})
        database().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES(?, '配件', ?, ?)"),
                        {QString::fromLatin1(code), QStringLiteral("螺丝"), QString::fromLatin1(code)});
    frmTrack picker(TrackServices{database(), ui, settings.get(), false, {}});
    EXPECT_TRUE(picker.chkTrack->isChecked());   // 自动跟踪 is on when nothing is stored
    const TrackKind k = trackKind(0, {}, {});
    // The search text is set before ShowInfo and TrackData, which carry it into the box and run
    // the first query.
    picker.sTrack = QStringLiteral("a1");
    picker.ShowInfo(k.table, k.keyField, k.colCaps, k.idName, k.title, k.hids);
    picker.TrackData();
    EXPECT_EQ(picker.txtTrack->text(), QStringLiteral("a1"));   // the search text is put into the box
    EXPECT_EQ(picker.cboMatchMode->currentIndex(), 2);
    // Match mode 2 is the one in force with nothing stored. Letter case does not count, so "a1"
    // finds both A1 and a10 but not B2.
    ASSERT_EQ(picker.dbgTrack->model()->rowCount(), 2);

    int resets = 0;   // every query replaces the rows of the grid
    QObject::connect(picker.dbgTrack->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Setting the text runs the change handler at once, so the counter can be read without
    // waiting. Only case and blanks differ, so there is no query and sTrack keeps its earlier
    // spelling.
    picker.txtTrack->setText(QStringLiteral(" A1 "));   // case and blanks only
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(picker.sTrack, QStringLiteral("a1"));
    picker.txtTrack->setText(QStringLiteral("a10"));
    // Only some reset is required, not exactly one, since a single search may replace the rows
    // more than once.
    EXPECT_GT(resets, 0);
    EXPECT_EQ(picker.sTrack, QStringLiteral("a10"));
    EXPECT_EQ(picker.dbgTrack->model()->rowCount(), 1);
    EXPECT_EQ(picker.lblInfo[2]->text(), QStringLiteral("1/1"));
}

} // namespace
