#pragma once
// The purge of the open account set: posted records and usage records up to a day with the stock
// checks of that time (mode 0), everything but the settings and the column definitions (mode 1), or
// the usage log (mode 2); the running program's usage row is kept. It runs as one transaction under
// the writer lock: all of it or nothing.
#include <QDate>
#include <functional>
#include <optional>

namespace kv {

class Database;
class UserService;

struct PurgeContext
{
    Database &db;
    UserService &ui;
    // Asks for the last day to purge, proposing def; nullopt when cancelled (mode 0).
    std::function<std::optional<QDate>(const QDate &def)> askDate;
    QDate defaultDate;   // the last day of the main window's current period
    int keepLogID = 0;   // the usage row of the running program, kept by every mode
};

// The tables purged by date, each with its date field ("时间" when none is given).
inline const char kPurgeTables[] = "入库记录表;出库记录表;调拨记录表;处理记录表;使用记录表,结束时间";

// Mode 0, 1 or 2; silent skips the confirmation (mode 0 still asks for the day). True when the
// purge was carried out; failures are reported ("No:" number, tab, text) and change nothing.
bool ClearData(const PurgeContext &ctx, int mode, bool silent);

} // namespace kv
