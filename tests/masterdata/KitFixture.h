#pragma once
// The kit window over the kit K1 套装 and two goods that may become its components, A 甲 (inner price
// 10) and B 乙 (inner price 5).
#include "PartnersFixture.h"

#include "masterdata/frmGGroups.h"
#include "support/ui/DialogsDriver.h"

#include <memory>

namespace kv::test {

class KitFixture : public PartnersFixture
{
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        kit = addGoods(QStringLiteral("K1"), QStringLiteral("套装"), true);
        a = addGoods(QStringLiteral("A"), QStringLiteral("甲"), false, 10);
        b = addGoods(QStringLiteral("B"), QStringLiteral("乙"), false, 5);
    }
    void TearDown() override
    {
        window.reset();
        PartnersFixture::TearDown();
    }
    // Shows the window made with ctx on the kit of that code, as the active window.
    frmGGroups &show(const PartnerKitContext &ctx, const QString &code)
    {
        window = std::make_unique<frmGGroups>(ctx);
        window->setGroupCode(code);
        activate(window.get());
        return *window;
    }

    qint64 kit = 0, a = 0, b = 0;
    std::unique_ptr<frmGGroups> window;
};

} // namespace kv::test
