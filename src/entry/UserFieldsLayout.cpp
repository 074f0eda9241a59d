/*
 * Computes positions only and touches no control. The loop carries a running top and tab index
 * from field to field, and the frame, button and window values then follow from the last row's
 * top.
 */
#include "entry/UserFieldsLayout.h"

#include <cmath>

namespace kv {

UserFieldsLayout LayoutUserFields(const UserFieldsInput &in)
{
    UserFieldsLayout out;
    if (in.names.isEmpty())
        return out;

    int t = in.lowestTop;
    int n = in.highestTabIndex;
    int column = 0;
    const double captionDrop = (in.box0.height() - in.caption0.height()) / 2.0;
    for (int j = 0; j < in.names.size(); ++j) {
        // Only column 0 moves down: from lowestTop 1000, fields 0 and 1 sit at 1384, fields 2 and
        // 3 at 1768.
        if (column == 0)
            t += kUserFieldRowStep;
        UserFieldPlace place;
        const int width = j < in.captionWidths.size() ? in.captionWidths.at(j) : 0;
        const QRect &reference = column == 0 ? in.caption0 : in.caption4;
        // Uses left plus width because QRect::right() is one less than that sum.
        const int left = reference.left() + reference.width() - width;
        const int top = int(std::lround(t + captionDrop));
        place.caption = QRect(left, top, width, in.caption0.height());
        place.captionTabIndex = n + 1;
        n += 2;
        place.boxTabIndex = n;
        place.box = QRect(column == 0 ? in.box0.left() : in.box4Left, t, in.box0.width(), in.box0.height());
        out.fields.append(place);
        column = (column + 1) % 2;
    }

    out.frameHeight = t + kUserFieldFrameMargin;
    out.buttonTop = in.frameTop + out.frameHeight + kFrameButtonGap;
    out.infoLabelTop1 = int(std::lround(out.buttonTop + (in.buttonHeight - in.infoLabelHeight1) / 2.0));
    out.infoLabelTop2 = int(std::lround(out.buttonTop + (in.buttonHeight - in.infoLabelHeight2) / 2.0));
    out.innerHeight = out.buttonTop + in.buttonHeight + kButtonStatusGap + in.statusBarHeight;
    return out;
}

} // namespace kv
