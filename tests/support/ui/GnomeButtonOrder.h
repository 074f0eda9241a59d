#pragma once
// The GNOME desktop's button order (否 before 是, 取消 before 确定), for tests that must not depend on
// the order the offscreen platform happens to use.
#include <QDialogButtonBox>
#include <QProxyStyle>

namespace kv::test {

class GnomeButtonOrder : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *data) const override
    {
        if (hint == QStyle::SH_DialogButtonLayout)
            return QDialogButtonBox::GnomeLayout;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace kv::test
