#pragma once
// Puts the parties window and the kit window at the program's disposal: the window services
// ShowCusEmp and ShowGGroups, which the main window's 客户信息管理, 雇员信息管理 and 套件配置管理, the
// goods window and the reference information open.
#include "masterdata/PartnerKitContext.h"

namespace kv {

class Workspace;

// The context of these windows over the workspace's open account set, user and settings.
PartnerKitContext partnerKitContext(Workspace &ws);
void registerPartnerKitWindows(Workspace &ws);

} // namespace kv
