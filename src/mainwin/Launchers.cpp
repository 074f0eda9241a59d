/*
 * Answers two questions about main-window commands from fixed text, with no state and no look at
 * the menus themselves.
 */
#include "mainwin/Launchers.h"

namespace kv {

QString ReferPartyField(int goodDir, const QString &operModeWord)
{
    // Kinds 2 and 4 fall into the default along with any unknown number, so an empty result means
    // there is no partner field and must not be used as a column name.
    switch (goodDir) {
    case 0: return QStringLiteral("供货单位");
    case 1: return operModeWord + QStringLiteral("单位");
    case 3: return QStringLiteral("相关单位");
    default: return {};
    }
}

QStringList CommandsAwaitingWindows()
{
    // Array members are listed singly with their index, as menuArrayName spells them; a bare base
    // name would match no menu entry.
    return {
        // master data
        QStringLiteral("mnuInfoMan_0"), QStringLiteral("mnuInfoMan_2"), QStringLiteral("mnuInfoMan_3"),
        QStringLiteral("mnuInfoMan_5"),
        // stock checks and corrections
        QStringLiteral("mnuInfoMan_1"), QStringLiteral("mnuOperCombine_0"), QStringLiteral("mnuOperCombine_1"),
        QStringLiteral("mnuOperCombine_2"), QStringLiteral("mnuToolVerify_0"), QStringLiteral("mnuToolVerify_1"),
        QStringLiteral("mnuToolVerify_2"),
        // queries and statistics
        QStringLiteral("mnuQuery"), QStringLiteral("mnuTotal"), QStringLiteral("mnuSubFilter_0"),
        QStringLiteral("mnuSubFilter_1"),
        // options and customization
        QStringLiteral("mnuOption"), QStringLiteral("mnuInfoMan_4"),
        // plans, shortage and reference information
        QStringLiteral("mnuInfoMan_6"), QStringLiteral("mnuToolRefers"),
    };
}

} // namespace kv
