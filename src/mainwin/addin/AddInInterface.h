#pragma once
// The add-in interface lives with the add-in registry; this name stays for the files that include it here.
#include "addins/AddInInterface.h"
