#pragma once
// The add-in registry has a library of its own; this name stays for the files that include it here.
#include "addins/AddIns.h"
