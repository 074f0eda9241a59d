#pragma once
// The view state moved to the workspace, which owns it for every window; this name stays for the
// files that include it from here.
#include "workspace/MainViewState.h"
