#pragma once
// The program-wide values of the application core: where the per-user settings live, the open
// account set and what opening it found out. The application owns one; tests make their own.
#include "core/CurrentDB.h"
#include "core/RegistrySettings.h"

#include <QDateTime>
#include <QString>

namespace kv {

struct CoreState
{
    QString AppRegKey = kv::AppRegKey();   // application name of the per-user settings
    int AppMode = 0;                       // 1 when the account set lies on a network file system
    QString DataFolder;                    // folder of the account set, with a trailing separator
    bool IsCurrentVersion = true;          // the account set has the current format
    QDateTime LastUseTime;                 // end of the newest usage record when it was opened
    QString SystemFolder;                  // private folder for temporary files (GetSystemDir)
    kv::CurrentDB CurrentDB;               // the open account set
};

} // namespace kv
