#pragma once
// Where the user fields of a document kind go in the entry window: one caption and one box per
// field below the fixed fields, two fields a row, and how far the frame, the buttons and the window
// grow to hold them. All in twips; the window measures its controls and applies the result.
#include <QList>
#include <QRect>
#include <QStringList>

namespace kv {

struct UserFieldsInput
{
    QStringList names;            // UserFieldNames, in definition order
    int lowestTop = 0;            // largest top of the window's text and combo boxes, hidden ones too
    int highestTabIndex = 0;      // largest tab index of those boxes
    QRect box0;                   // txtGoodInf(0) (its left and height are used)
    int box4Left = 0;             // txtGoodInf(4)
    QRect caption0;               // Label1(0): the column 0 captions right-align with it
    QRect caption4;               // Label1(4): the column 1 captions right-align with it
    QList<int> captionWidths;     // width of each new caption, sized to its text
    int frameTop = 0;
    int buttonHeight = 0;         // cmdCommand(0)
    int infoLabelHeight1 = 0;     // lblInfo(1)
    int infoLabelHeight2 = 0;     // lblInfo(2)
    int statusBarHeight = 0;      // stbTipInf
};

struct UserFieldPlace
{
    QRect caption;                // left and top; its size is the caption's own
    int captionTabIndex = 0;
    QRect box;                    // width and height of box 0
    int boxTabIndex = 0;
};

struct UserFieldsLayout
{
    QList<UserFieldPlace> fields;
    int frameHeight = 0;
    int buttonTop = 0;
    int infoLabelTop1 = 0;
    int infoLabelTop2 = 0;
    int innerHeight = 0;          // the window's client height, status bar included
};

// Row step, caption centring, frame margin and gaps between frame, buttons and status bar.
constexpr int kUserFieldRowStep = 384;
constexpr int kUserFieldFrameMargin = 414;
constexpr int kFrameButtonGap = 100;
constexpr int kButtonStatusGap = 50;

// The places of the fields of input.names; without names the result holds no fields and the frame,
// button and window values are not to be applied.
UserFieldsLayout LayoutUserFields(const UserFieldsInput &input);

} // namespace kv
