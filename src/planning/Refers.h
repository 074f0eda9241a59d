#pragma once
// What the reference-information window shows: the list of each tab (with its total row), the record
// text of the detail tabs, how many kits the stock would make, and the brief text report of all tabs.
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace kv {

class Database;
class UserService;
struct WorkingSettings;

// The tabs of the two modes: "caption:key;...".
QString GoodsTabList();
QString CustomerTabList();

// The columns of a list tab ("caption[,1];...", 1 right-aligned); empty for a detail tab.
QString RefersColumnLayout(const QString &key);

// One list tab's rows, ready to show: one text per column (a null is ""), then the blank row and
// the total row. Quantities and amounts are summed; unit prices are not (their total cell is " ").
struct RefersList
{
    std::vector<QStringList> rows;   // the data rows
    QStringList blank;
    QStringList total;               // first cell "合计:"
};
// Runs the query of a list tab for the current goods code and customer name (passed as values).
RefersList LoadRefersList(Database &db, const QString &key, const QString &goods, const QString &customer);

// The record of a detail tab as text: per column a line end ("\r\n"), two blanks, the name and colon
// padded to 15, a tab and the value; with the code or name as stored, its ID and (goods) the kit
// flag. Looked up by value, or by id when value is empty. nullopt without a record.
struct RefersDetail
{
    QString text;
    QString code;       // 货品编码 or 客户名称 as stored
    qint32 id = 0;
    bool complex = false;
};
std::optional<RefersDetail> LoadRefersDetail(Database &db, const WorkingSettings &settings, UserService &ui,
                                             bool goods, const QString &value, qint32 id);

// --- kit availability ---

struct KitAvailability
{
    std::vector<std::pair<QString, Currency>> locations;   // locations whose count is not 0
    std::optional<Currency> all;                            // over all locations, when not 0
    bool zeroNeed = false;                                   // a component is needed 0 times per kit
};
// How many kits the stock of each location, and of all locations together, would make: the
// smallest ratio of stock to need over the kit's components (a component named twice needs both
// quantities), to four decimals. Raises the expansion's errors ("Product group is empty." ...).
KitAvailability ComputeKitAvailability(Database &db, bool multiPos, qint32 kitId);
// The rows of the list for it: locations, spacer, 全部, spacer, footnote (its first cell bold).
std::vector<QStringList> KitAvailabilityRows(const KitAvailability &kits);

// --- the brief report ---

struct BriefSection
{
    QString heading;          // code or name, "-", tab caption
    bool detail = false;
    QString detailText;
    QStringList headers;
    std::vector<QStringList> rows;
    QString countLabel;
};
struct BriefReport
{
    QString title;            // 货品信息简报 / 客户信息简报
    QDateTime written;
    std::vector<BriefSection> sections;
};
// Columns a text takes in the Simplified-Chinese code page: two for a double-byte character.
int DoubleByteWidth(const QString &text);
// The report as the bytes of its file (GB18030, every line ended by CR LF).
QByteArray BriefReportBytes(const BriefReport &report);

} // namespace kv
