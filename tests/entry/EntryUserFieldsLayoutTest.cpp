#include "entry/UserFieldsLayout.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The stock-in window as designed: the lowest fixed boxes at 2160, party combo at tab index 26.
UserFieldsInput designedWindow(int fields)
{
    UserFieldsInput in;
    for (int i = 0; i < fields; ++i) {
        in.names << QStringLiteral("字段%1").arg(i);
        in.captionWidths << 600 + 90 * i;
    }
    in.lowestTop = 2160;
    in.highestTabIndex = 26;
    in.box0 = QRect(1060, 240, 1800, 300);
    in.box4Left = 3960;
    in.caption0 = QRect(180, 300, 820, 180);
    in.caption4 = QRect(3090, 300, 810, 180);
    in.frameTop = 480;
    in.buttonHeight = 300;
    in.infoLabelHeight1 = 180;
    in.infoLabelHeight2 = 300;
    in.statusBarHeight = 285;
    return in;
}

TEST(EntryUserFieldsLayout, RowsFrameButtonsAndWindowGrowWithTheFields)
{
    struct Expect
    {
        int fields;
        int rows;
        int frameHeight;
    };
    // Rows at 2544, 2928, 3312: the frame ends 414 below the last row's top.
    for (const Expect &e : {Expect{1, 1, 2958}, Expect{2, 1, 2958}, Expect{3, 2, 3342}, Expect{4, 2, 3342},
                            Expect{5, 3, 3726}, Expect{6, 3, 3726}}) {
        SCOPED_TRACE(e.fields);
        const UserFieldsLayout l = LayoutUserFields(designedWindow(e.fields));
        ASSERT_EQ(l.fields.size(), e.fields);
        EXPECT_EQ(l.fields.last().box.top(), 2160 + 384 * e.rows);
        EXPECT_EQ(l.frameHeight, e.frameHeight);
        EXPECT_EQ(l.buttonTop, 480 + e.frameHeight + 100);
        EXPECT_EQ(l.innerHeight, l.buttonTop + 300 + 50 + 285);
        EXPECT_EQ(l.infoLabelTop1, l.buttonTop + 60);
        EXPECT_EQ(l.infoLabelTop2, l.buttonTop);
    }
}

TEST(EntryUserFieldsLayout, NoFieldsChangeNothing)
{
    const UserFieldsLayout l = LayoutUserFields(designedWindow(0));
    EXPECT_TRUE(l.fields.isEmpty());
    EXPECT_EQ(l.frameHeight, 0);
    EXPECT_EQ(l.innerHeight, 0);
}

TEST(EntryUserFieldsLayout, TwoFieldsARowRightAlignedWithTheirColumnCaption)
{
    const UserFieldsInput in = designedWindow(3);
    const UserFieldsLayout l = LayoutUserFields(in);
    // Left column under the number, right column under the goods code.
    EXPECT_EQ(l.fields[0].box, QRect(1060, 2544, 1800, 300));
    EXPECT_EQ(l.fields[1].box, QRect(3960, 2544, 1800, 300));
    EXPECT_EQ(l.fields[2].box, QRect(1060, 2928, 1800, 300));
    for (int j = 0; j < 3; ++j) {
        const QRect &reference = j == 1 ? in.caption4 : in.caption0;
        EXPECT_EQ(l.fields[j].caption.left() + l.fields[j].caption.width(), reference.left() + reference.width());
        EXPECT_EQ(l.fields[j].caption.width(), in.captionWidths[j]);
        // Centred on the box: (300 - 180) / 2 below the row's top.
        EXPECT_EQ(l.fields[j].caption.top(), l.fields[j].box.top() + 60);
    }
    // Caption, box, caption, box … after the last fixed field.
    EXPECT_EQ(l.fields[0].captionTabIndex, 27);
    EXPECT_EQ(l.fields[0].boxTabIndex, 28);
    EXPECT_EQ(l.fields[1].captionTabIndex, 29);
    EXPECT_EQ(l.fields[1].boxTabIndex, 30);
    EXPECT_EQ(l.fields[2].captionTabIndex, 31);
    EXPECT_EQ(l.fields[2].boxTabIndex, 32);
}

TEST(EntryUserFieldsLayout, TransferStartsBelowTheMovedRow)
{
    UserFieldsInput in = designedWindow(1);
    in.lowestTop = 1776;   // handler and destination moved up into the price row
    const UserFieldsLayout l = LayoutUserFields(in);
    EXPECT_EQ(l.fields[0].box.top(), 2160);
    EXPECT_EQ(l.frameHeight, 2574);
}

} // namespace
} // namespace kv
