// The scenarios of a set whose documents run the user's scripts and whose bills are printed: the
// windows they need, and lines typed as a user types them under the scripts' mode, where the entry
// window works out no total.
#pragma once

#include "ScenarioFixture.h"

#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "script/ui/ScriptWidgets.h"
#include "users/clsPrivate.h"

namespace kv::test {

class ScriptEntryFixture : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        useProgramScripts(ws);
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }

    // A line as typed under the scripts' mode, where the window works out no total; a transfer's
    // destination in `to`.
    struct Typed
    {
        QString code, quantity, price, total, to = {};
    };
    void typeLine(frmInOut &w, const Typed &t)
    {
        typeGoodsLine(w, t.code, t.quantity, t.price, t.total);
        if (!t.to.isEmpty()) {
            w.cmbGoodInf[6]->setFocus();
            w.cmbGoodInf[6]->lineEdit()->selectAll();
            typeText(w.cmbGoodInf[6]->lineEdit(), t.to);
            QTest::keyClick(w.cmbGoodInf[6], Qt::Key_Tab);
        }
    }
    // One document of the kind: 下一项 after each line but the last, 确定 after the last.
    void enter(int kind, const QList<Typed> &typed)
    {
        entryAction = [&](frmInOut &w) {
            for (int i = 0; i < typed.size(); ++i) {
                typeLine(w, typed.at(i));
                const bool last = i == typed.size() - 1;
                const int before = int(ui.messages.size());
                QTest::mouseClick(w.cmdCommand[last ? 2 : 1], Qt::LeftButton);
                if (last ? w.isVisible() : int(ui.messages.size()) > before) {
                    ADD_FAILURE() << "line " << i << " was not posted: " << ui.lastMessage().toStdString();
                    return;
                }
            }
        };
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_%1").arg(kind)));
        entryAction = {};
    }
};

} // namespace kv::test
