// Random sequences posted through the dispatcher: stock-ins, stock-outs and returns, transfers,
// kit lines, processing in and out (with a lending and its returns as a related pair), cancels and
// changes in place of earlier records, under both cost methods, both controls of cancels and both
// pricing modes. Each run is named by the number that drives its choices. After every step the
// engine's positions, cost layers in their reading order, the goods' stock value and average price,
// and the record rows with their costs, CostDetail texts and pending offsets are checked against a
// small model of the stock, all to the ten-thousandth; so are the result code, the shortage message
// and the stock query. The model keeps its own amounts (ten-thousandths, products rounded half to
// even) and its own layer rules, so a difference points at one of the two and says at which step.
#include "DispatcherFixture.h"

#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "posting/VerifyGoods.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace kv::test {
namespace {

// Amounts of the model: ten-thousandths.
using Money = long long;
constexpr Money kUnit = 10000;

// A product rounded to four decimals, a tie going to the even digit.
Money mul(Money a, Money b)
{
    const __int128 p = __int128(a) * b;
    __int128 q = p / kUnit;
    __int128 r = p % kUnit;
    if (r < 0) {
        r += kUnit;
        q -= 1;
    }
    if (2 * r > kUnit || (2 * r == kUnit && (q % 2 != 0)))
        q += 1;
    return Money(q);
}

// A quotient worked out in double precision and kept to four decimals: the double is taken as the
// shortest decimal that reads back as it, and a tie at the fifth decimal goes to the even digit.
Money quot(Money a, Money b)
{
    const double x = (double(a) / kUnit) / (double(b) / kUnit);
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed).ptr;
    std::string text(buffer, end);
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    std::string kept = frac.substr(0, std::min<size_t>(4, frac.size()));
    kept.resize(4, '0');
    const std::string rest = frac.size() > 4 ? frac.substr(4) : std::string();
    Money units = std::stoll(whole) * kUnit + std::stoll(kept);
    if (!rest.empty()) {
        const bool above = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
        const bool tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
        if (above || (tie && units % 2 != 0))
            ++units;
    }
    return negative ? -units : units;
}

// Plain decimal: at most four decimals, no trailing zeros.
QString fmt(Money m)
{
    const bool negative = m < 0;
    const unsigned long long a = negative ? 0ULL - (unsigned long long)m : (unsigned long long)m;
    QString out = QString::number(a / kUnit);
    unsigned long long frac = a % kUnit;
    if (frac != 0) {
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        out += QLatin1Char('.') + f;
    }
    return negative ? QStringLiteral("-") + out : out;
}

Money parseMoney(const QString &text)
{
    bool negative = text.startsWith(QLatin1Char('-'));
    const QString body = negative ? text.mid(1) : text;
    const QStringList parts = body.split(QLatin1Char('.'));
    Money m = parts.value(0).toLongLong() * kUnit;
    if (parts.size() > 1)
        m += parts[1].leftJustified(4, QLatin1Char('0')).left(4).toLongLong();
    return negative ? -m : m;
}

const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

struct Layer
{
    Money qty, price, total;
    QDateTime stamp;
    long seq;   // order of adding: same-stamp layers keep it
};

struct Goods
{
    long id = 0;
    QString name;
    long tax = 0;
    Money value = 0;
    Money average = 0;
    std::vector<Layer> layers;
    bool kit = false;
    Money inPrice = 0, outPrice = 0, internal = 0;   // 入库单价, 出库单价, 内部单价
};

struct Record
{
    int kind = 0;   // 0 in, 1 out, 2 transfer, 3 processing
    long number = 0;
    int goods = 0;
    QString position, destination;
    Money qty = 0, price = 0, total = 0, cost = 0;
    QString detail;
    QDateTime time;
    bool goodsIn = true;   // processing: the mode's direction
    // Processing in a related pair: 0 main side (pending amounts to offset), 1 secondary side
    // (what it offset, negative, and the number of the main record), -1 neither.
    int role = -1;
    Money pendingQty = 0, pendingValue = 0;
    long related = 0;
    bool kit = false;   // a row of a kit line: never cancelled on its own
};

// Positions are one position whatever the letter case they are typed in.
const QStringList kPositions = {QStringLiteral("一号库"), QStringLiteral("A库"), QStringLiteral("b库")};

int positionIndex(const QString &pos)
{
    for (int i = 0; i < kPositions.size(); ++i)
        if (kPositions[i].compare(pos, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A row of 当前库存表: the position as first typed, and its quantity.
struct StockRow
{
    QString text;
    Money qty = 0;
};

// The stock as the posting rules describe it.
class StockModel
{
public:
    int costMode = 0;      // 0 first in first out, 1 last in first out
    int cancelStrict = 0;
    int operMode = 0;
    std::vector<Goods> goods;
    std::map<std::pair<int, QString>, StockRow> stock;   // by goods and position in lower case
    std::vector<Record> records;
    long nextSeq = 1;
    Money shortOf = 0;   // what the position held when a quantity was refused as short

    bool lifo() const { return costMode == 1; }

    std::optional<Money> heldAt(int g, const QString &pos) const
    {
        const auto it = stock.find({g, pos.toLower()});
        return it == stock.end() ? std::nullopt : std::optional<Money>(it->second.qty);
    }

    Money stockSum(int g) const
    {
        Money s = 0;
        for (const auto &[key, row] : stock)
            if (key.first == g)
                s += row.qty;
        return s;
    }

    // Indexes of the goods' layers in reading order.
    std::vector<size_t> order(int g) const
    {
        const auto &ls = goods[g].layers;
        std::vector<size_t> idx(ls.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = i;
        std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            const auto ka = std::make_pair(ls[a].stamp, ls[a].seq);
            const auto kb = std::make_pair(ls[b].stamp, ls[b].seq);
            return lifo() ? kb < ka : ka < kb;
        });
        return idx;
    }

    void eraseLayers(int g, std::vector<size_t> gone)
    {
        std::sort(gone.rbegin(), gone.rend());
        for (size_t i : gone)
            goods[g].layers.erase(goods[g].layers.begin() + long(i));
    }

    static QString item(Money price, Money qty, Money value) { return fmt(price) + u',' + fmt(qty) + u',' + fmt(value); }

    int consume(int g, Money qty, Money &cost, QString &detail)
    {
        Money remaining = qty;
        cost = 0;
        detail.clear();
        std::vector<size_t> gone;
        for (size_t i : order(g)) {
            Layer &l = goods[g].layers[i];
            if (l.qty > remaining) {
                const Money taken = mul(remaining, l.price);
                cost += taken;
                detail += item(l.price, remaining, taken);
                l.qty -= remaining;
                l.total -= taken;
                remaining = 0;
                break;
            }
            remaining -= l.qty;
            cost += l.total;
            detail += item(l.price, l.qty, l.total) + u';';
            gone.push_back(i);
            if (remaining == 0)
                break;
        }
        eraseLayers(g, gone);
        return remaining > 0 ? 16 : 0;
    }

    struct Item
    {
        Money price, qty, value;
    };
    static std::optional<std::vector<Item>> parse(QString text)
    {
        if (text.endsWith(u';'))
            text.chop(1);
        std::vector<Item> items;
        for (const QString &part : text.split(u';')) {
            const QStringList n = part.split(u',');
            if (n.size() < 2)
                return std::nullopt;
            Item it{parseMoney(n[0]), parseMoney(n[1]), 0};
            it.value = n.size() >= 3 ? parseMoney(n[2]) : mul(it.qty, it.price);
            items.push_back(it);
        }
        return items;
    }

    int putBack(int g, Money qty, Money &cost, QString detail, const QDateTime &now)
    {
        if (detail.isEmpty()) {
            if (qty == 0)
                return 1;
            detail = fmt(quot(cost, qty)) + u',' + fmt(qty);
        }
        const auto items = parse(detail);
        if (!items)
            return 1;
        cost = 0;
        for (auto it = items->rbegin(); it != items->rend(); ++it) {
            QDateTime stamp = now;
            const auto ord = order(g);
            if (!ord.empty())
                stamp = goods[g].layers[ord.front()].stamp.addSecs(lifo() ? 86 : -86);
            goods[g].layers.push_back({it->qty, it->price, it->value, stamp, nextSeq++});
            cost += it->value;
        }
        return 0;
    }

    // The piece of a layer that the stock-out used in part, put back right in front of the rest of
    // that layer, joins it again.
    void rejoin(int g, const QString &detail)
    {
        if (detail.isEmpty() || detail.endsWith(u';'))
            return;
        const auto items = parse(detail);
        if (!items || items->empty())
            return;
        const size_t n = items->size();
        const auto ord = order(g);
        if (ord.size() < n + 1)
            return;
        Layer &piece = goods[g].layers[ord[n - 1]];
        Layer &rest = goods[g].layers[ord[n]];
        if (piece.price != items->back().price || piece.qty != items->back().qty || rest.price != piece.price)
            return;
        rest.qty += piece.qty;
        rest.total += piece.total;
        eraseLayers(g, {ord[n - 1]});
    }

    int removeStockIn(int g, Money price, Money qty, const QDateTime &recordTime, Money &cost, bool strict)
    {
        cost = 0;
        auto &ls = goods[g].layers;
        std::optional<size_t> found;
        for (size_t i = 0; i < ls.size(); ++i) {
            const Layer &l = ls[i];
            if (l.price != price || l.qty < qty)
                continue;
            if (lifo() ? l.stamp < recordTime : l.stamp > recordTime.addSecs(180))
                continue;
            const auto key = std::make_pair(l.stamp, l.seq);
            if (!found)
                found = i;
            else {
                const auto best = std::make_pair(ls[*found].stamp, ls[*found].seq);
                if (lifo() ? key < best : best < key)
                    found = i;
            }
        }
        if (found) {
            Layer &l = ls[*found];
            if (l.qty == qty) {
                cost = l.total;
                eraseLayers(g, {*found});
            } else {
                cost = mul(qty, l.price);
                l.qty -= qty;
                l.total -= cost;
            }
            return 0;
        }
        if (strict)
            return 11;
        Money remaining = qty;
        std::vector<size_t> samePrice;
        for (size_t i = 0; i < ls.size(); ++i)
            if (ls[i].price == price)
                samePrice.push_back(i);
        std::sort(samePrice.begin(), samePrice.end(), [&](size_t a, size_t b) {
            return std::make_pair(ls[b].stamp, ls[b].seq) < std::make_pair(ls[a].stamp, ls[a].seq);
        });
        std::vector<size_t> gone;
        for (size_t i : samePrice) {
            if (remaining == 0)
                break;
            Layer &l = ls[i];
            if (l.qty > remaining) {
                const Money v = mul(remaining, l.price);
                l.qty -= remaining;
                l.total -= v;
                cost += v;
                remaining = 0;
            } else {
                gone.push_back(i);
                cost += l.total;
                remaining -= l.qty;
            }
        }
        eraseLayers(g, gone);
        return remaining > 0 ? 11 : 0;
    }

    void addAt(int g, const QString &pos, Money qty)
    {
        auto it = stock.find({g, pos.toLower()});
        if (it == stock.end())
            stock[{g, pos.toLower()}] = {pos, qty};
        else
            it->second.qty += qty;
    }
    // 5 no row, 3 short, else taken (a row left at 0 goes).
    int takeFrom(int g, const QString &pos, Money qty)
    {
        auto it = stock.find({g, pos.toLower()});
        if (it == stock.end())
            return 5;
        const Money left = it->second.qty - qty;
        if (left < 0) {
            shortOf = it->second.qty;
            return 3;
        }
        if (left == 0)
            stock.erase(it);
        else
            it->second.qty = left;
        return 0;
    }

    int stockIn(int g, const QString &pos, Money qty, Money price, Money total, long number, const QDateTime &now)
    {
        const Money sum = stockSum(g);
        const Money newValue = goods[g].value + total;
        const Money newQty = sum + qty;
        if (newQty == 0)
            return 1;
        goods[g].average = quot(newValue, newQty);
        goods[g].value = newValue;
        addAt(g, pos, qty);
        goods[g].layers.push_back({qty, price, total, now, nextSeq++});
        goods[g].inPrice = price;
        records.push_back({0, number, g, pos, QString(), qty, price, total, 0, QString(), now});
        return 0;
    }

    // Opening stock of a registered goods at a position where it has none yet.
    int registerAt(int g, const QString &pos, Money qty, Money price, Money total, const QDateTime &now)
    {
        if (heldAt(g, pos))
            return 4;
        const Money sum = stockSum(g);
        Goods &gd = goods[g];
        gd.value += total;
        gd.inPrice = price;
        gd.outPrice = price;
        if (sum + qty == 0)
            return 5;
        gd.average = quot(gd.value, sum + qty);
        addAt(g, pos, qty);
        gd.layers.push_back({qty, price, total, now, nextSeq++});
        return 0;
    }

    int stockOut(int g, const QString &pos, Money qty, Money price, Money total, long number, const QDateTime &now)
    {
        if (const int r = takeFrom(g, pos, qty))
            return r;
        Money cost = 0;
        QString detail;
        if (const int r = consume(g, qty, cost, detail))
            return r;
        goods[g].outPrice = price;   // the price the line came with, before it is priced at cost
        if (operMode == 0) {
            if (qty == 0)
                return 1;
            price = quot(cost, qty);
            total = cost;
        }
        const Money sum = stockSum(g);
        goods[g].value -= cost;
        if (sum != 0)
            goods[g].average = quot(goods[g].value, sum);
        records.push_back({1, number, g, pos, QString(), qty, price, total, cost, detail, now});
        return 0;
    }

    int transfer(int g, const QString &from, const QString &to, Money qty, long number, const QDateTime &now)
    {
        if (from.compare(to, Qt::CaseInsensitive) == 0)
            return 10;
        if (const int r = takeFrom(g, from, qty))
            return r;
        addAt(g, to, qty);
        records.push_back({2, number, g, from, to, qty, 0, 0, 0, QString(), now});
        return 0;
    }

    // The kit and its configuration rows: component goods, quantity per kit, price.
    struct Component
    {
        int goods;
        Money qty, price;
    };
    int kitGoods = -1;
    std::vector<Component> components;
    struct ProductLine
    {
        int goods;
        Money qty, price, total;
    };
    // Component quantities and totals rounded to four decimals; the last one takes what the
    // rounding left of the line total.
    std::vector<ProductLine> expand(Money qty, Money total) const
    {
        std::vector<ProductLine> lines;
        Money sum = 0;
        for (const Component &c : components) {
            const Money q = mul(qty, c.qty);
            const Money t = mul(c.price, q);
            lines.push_back({c.goods, q, c.price, t});
            sum += t;
        }
        if (sum != total)
            lines.back().total = total - sum + lines.back().total;
        return lines;
    }

    int kitIn(const QString &pos, Money qty, Money price, Money total, long number, const QDateTime &now)
    {
        for (const ProductLine &l : expand(qty, total)) {
            const Money sum = stockSum(l.goods);
            if (sum + l.qty == 0)
                return 1;
            goods[l.goods].value += l.total;
            goods[l.goods].average = quot(goods[l.goods].value, sum + l.qty);
            addAt(l.goods, pos, l.qty);
            goods[l.goods].layers.push_back({l.qty, l.price, l.total, now, nextSeq++});
            goods[l.goods].inPrice = l.price;
            Record rec{0, number, l.goods, pos, QString(), l.qty, l.price, l.total, 0, QString(), now};
            rec.kit = true;
            records.push_back(rec);
        }
        goods[kitGoods].inPrice = price;
        Record rec{0, number, kitGoods, pos, QString(), qty, price, total, 0, QString(), now};
        rec.kit = true;
        records.push_back(rec);
        return 0;
    }

    int kitOut(const QString &pos, Money qty, Money price, Money total, long number, const QDateTime &now)
    {
        Money lineCost = 0;
        for (ProductLine l : expand(qty, total)) {
            if (const int r = takeFrom(l.goods, pos, l.qty))
                return r;
            Money cost = 0;
            QString detail;
            if (const int r = consume(l.goods, l.qty, cost, detail))
                return r;
            goods[l.goods].outPrice = l.price;
            if (operMode == 0) {
                if (l.qty == 0)
                    return 1;
                l.price = quot(cost, l.qty);
                l.total = cost;
            }
            lineCost += cost;
            const Money sum = stockSum(l.goods);
            goods[l.goods].value -= cost;
            if (sum != 0)
                goods[l.goods].average = quot(goods[l.goods].value, sum);
            Record rec{1, number, l.goods, pos, QString(), l.qty, l.price, l.total, cost, detail, now};
            rec.kit = true;
            records.push_back(rec);
        }
        if (operMode == 0) {
            if (qty == 0)
                return 1;
            price = quot(lineCost, qty);
            total = lineCost;
        }
        goods[kitGoods].outPrice = price;
        Record rec{1, number, kitGoods, pos, QString(), qty, price, total, lineCost, QString(), now};
        rec.kit = true;
        records.push_back(rec);
        return 0;
    }

    int kitTransfer(const QString &from, const QString &to, Money qty, long number, const QDateTime &now)
    {
        if (from.compare(to, Qt::CaseInsensitive) == 0)
            return 10;
        for (const ProductLine &l : expand(qty, 0)) {
            if (const int r = takeFrom(l.goods, from, l.qty))
                return r;
            addAt(l.goods, to, l.qty);
            Record rec{2, number, l.goods, from, to, l.qty, 0, 0, 0, QString(), now};
            rec.kit = true;
            records.push_back(rec);
        }
        Record rec{2, number, kitGoods, from, to, qty, 0, 0, 0, QString(), now};
        rec.kit = true;
        records.push_back(rec);
        return 0;
    }

    Record *recordNumbered(long number)
    {
        for (Record &r : records)
            if (r.kind == 3 && r.number == number)
                return &r;
        return nullptr;
    }

    // Processing into stock at the price and value typed on the line; on the secondary side of a
    // pair it offsets the amounts still pending on the main record it was chosen against.
    int processIn(int g, const QString &pos, Money qty, Money price, Money value, long number, const QDateTime &now,
                  long related = 0, Money offQty = 0, Money offValue = 0)
    {
        const Money sum = stockSum(g);
        const Money newValue = goods[g].value + value;
        if (sum + qty == 0)
            return 1;
        goods[g].average = quot(newValue, sum + qty);
        goods[g].value = newValue;
        addAt(g, pos, qty);
        goods[g].layers.push_back({qty, price, value, now, nextSeq++});
        Record rec{3, number, g, pos, QString(), qty, price, value, 0, QString(), now, true};
        if (related != 0) {
            Record *main = recordNumbered(related);
            if (!main)
                return 13;
            if (main->pendingQty < qty)
                return 14;
            if (main->pendingValue < value)
                return 15;
            main->pendingQty -= offQty;
            main->pendingValue -= offValue;
            rec.role = 1;
            rec.pendingQty = -offQty;
            rec.pendingValue = -offValue;
            rec.related = related;
        }
        records.push_back(rec);
        return 0;
    }

    // Processing out of stock, priced by the layers consumed (rule 3) or the average price (rule 4);
    // the stock value always falls by the layers' cost.
    int processOut(int g, const QString &pos, Money qty, int rule, long number, const QDateTime &now,
                   bool mainSide = false)
    {
        if (!stock.count({g, pos.toLower()}))
            return 5;
        const Money sum = stockSum(g);
        Money price = 0, value = 0;
        if (rule == 4) {
            price = goods[g].average;
            value = mul(price, qty);
        }
        if (const int r = takeFrom(g, pos, qty))
            return r;
        Money cost = 0;
        QString detail;
        if (const int r = consume(g, qty, cost, detail))
            return r;
        if (rule == 3) {
            if (qty == 0)
                return 1;
            value = cost;
            price = quot(cost, qty);
        }
        goods[g].value -= cost;
        if (sum - qty != 0)
            goods[g].average = quot(goods[g].value, sum - qty);
        Record rec{3, number, g, pos, QString(), qty, price, value, cost, detail, now, false};
        if (mainSide) {
            rec.role = 0;
            rec.pendingQty = qty;
            rec.pendingValue = value;
        }
        records.push_back(rec);
        return 0;
    }

    // Takes back what a record brought into stock (a stock-in, processing into stock): its quantity
    // from its position, its layer piece, and its cost from the goods' value.
    int undoGoodsIn(const Record &rec)
    {
        const int g = rec.goods;
        if (const int r = takeFrom(g, rec.position, rec.qty))
            return r;
        Money cost = 0;
        // Strict control holds a stock-in (or goods processed in) to its own layer only while a
        // stock-out or another processing line of the goods dated at or after it (or up to the
        // clock check's 432 s before it) stands: with none, the layers of its price hold its
        // quantity, whatever stamps cancels put back on them.
        bool strict = cancelStrict == 0;
        if (strict) {
            strict = std::any_of(records.begin(), records.end(), [&](const Record &other) {
                const bool itself = other.kind == rec.kind && other.number == rec.number && other.goods == g
                                    && other.time == rec.time;
                return other.goods == g && (other.kind == 1 || other.kind == 3) && !itself
                       && other.time >= rec.time.addSecs(-432);
            });
        }
        if (const int r = removeStockIn(g, rec.price, rec.qty, rec.time, cost, strict))
            return r;
        const Money sum = stockSum(g);
        goods[g].value -= cost;
        if (sum != 0)
            goods[g].average = quot(goods[g].value, sum);
        return 0;
    }

    int cancel(size_t index, const QDateTime &now)
    {
        const Record rec = records[index];
        const int g = rec.goods;
        int r = 0;
        // A main record part of which was offset since cannot go.
        if (rec.kind == 3 && rec.role == 0
            && (std::abs(rec.pendingQty) != rec.qty || std::abs(rec.pendingValue) != rec.total))
            return 17;
        if (rec.kind == 0) {
            if ((r = undoGoodsIn(rec)))
                return r;
        } else if (rec.kind == 1) {
            addAt(g, rec.position, rec.qty);
            Money cost = rec.cost;
            if ((r = putBack(g, rec.qty, cost, rec.detail, now)))
                return r;
            rejoin(g, rec.detail);
            const Money sum = stockSum(g);
            if (sum == 0)
                return 1;
            goods[g].value += cost;
            goods[g].average = quot(goods[g].value, sum);
        } else if (rec.kind == 2) {
            if ((r = takeFrom(g, rec.destination, rec.qty)))
                return r;
            addAt(g, rec.position, rec.qty);
        } else if (rec.goodsIn) {
            if ((r = undoGoodsIn(rec)))
                return r;
        } else {
            addAt(g, rec.position, rec.qty);
            Money cost = 0;
            if ((r = putBack(g, rec.qty, cost, rec.detail, now)))
                return r;
            rejoin(g, rec.detail);
            const Money sum = stockSum(g);
            goods[g].value += cost;
            if (sum != 0)
                goods[g].average = quot(goods[g].value, sum);
        }
        if (rec.kind == 3 && rec.role == 1) {
            if (Record *main = recordNumbered(rec.related)) {
                main->pendingQty += std::abs(rec.pendingQty);
                main->pendingValue += std::abs(rec.pendingValue);
            } else if (cancelStrict == 0) {
                return 13;
            }
        }
        records.erase(records.begin() + long(index));
        return 0;
    }

    // The tables as the engine's queries below write them, each list sorted.
    QStringList tables() const
    {
        QStringList out;
        for (const Goods &gd : goods)
            out << QStringLiteral("goods|%1|%2|%3|%4|%5")
                       .arg(gd.id)
                       .arg(fmt(gd.value), fmt(gd.average), fmt(gd.inPrice), fmt(gd.outPrice));
        QStringList s;
        for (const auto &[key, row] : stock)
            s << QStringLiteral("stock|%1|%2|%3").arg(goods[key.first].id).arg(row.text, fmt(row.qty));
        s.sort();
        out += s;
        for (int g = 0; g < int(goods.size()); ++g) {
            // The engine lists them by time stamp and order of adding, whatever the method.
            std::vector<size_t> idx(goods[g].layers.size());
            for (size_t i = 0; i < idx.size(); ++i)
                idx[i] = i;
            const auto &ls = goods[g].layers;
            std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
                return std::make_pair(ls[a].stamp, ls[a].seq) < std::make_pair(ls[b].stamp, ls[b].seq);
            });
            for (size_t i : idx)
                out << QStringLiteral("layer|%1|%2|%3|%4|%5")
                           .arg(goods[g].id)
                           .arg(fmt(ls[i].qty), fmt(ls[i].price), fmt(ls[i].total), ls[i].stamp.toString(kStamp));
        }
        QStringList r;
        for (const Record &rec : records) {
            const long id = goods[rec.goods].id;
            if (rec.kind == 0)
                r << QStringLiteral("in|%1|%2|%3|%4|%5|%6")
                         .arg(rec.number)
                         .arg(id)
                         .arg(fmt(rec.qty), fmt(rec.price), fmt(rec.total), rec.position);
            else if (rec.kind == 1)
                r << QStringLiteral("out|%1|%2|%3|%4|%5|%6|%7|%8|%9")
                         .arg(rec.number)
                         .arg(id)
                         .arg(fmt(rec.qty), fmt(rec.price), fmt(rec.total), fmt(rec.cost))
                         .arg(goods[rec.goods].tax)
                         .arg(rec.detail.isEmpty() ? QStringLiteral("<null>") : rec.detail, rec.position);
            else if (rec.kind == 3)
                r << QStringList{QStringLiteral("dump"), QString::number(rec.number), QString::number(id),
                                 fmt(rec.qty), fmt(rec.price), fmt(rec.total),
                                 rec.detail.isEmpty() ? QStringLiteral("<null>") : rec.detail, rec.position,
                                 fmt(rec.pendingQty), fmt(rec.pendingValue),
                                 rec.related ? QString::number(rec.related) : QStringLiteral("<null>")}
                         .join(u'|');
            else
                r << QStringLiteral("move|%1|%2|%3|%4|%5")
                         .arg(rec.number)
                         .arg(id)
                         .arg(fmt(rec.qty), rec.position, rec.destination);
        }
        r.sort();
        out += r;
        return out;
    }
};

struct RandomRun
{
    unsigned number;   // drives the choices
    int costMode;
    int operMode;
    int steps;
    // Seconds the clock may be put back now and then (a clock corrected by a few minutes, well
    // inside what the posting's clock check lets through): later lines are then stamped before
    // earlier ones, and layers, cancels and changes in place must still follow the stamps.
    int clockBack = 0;
};

void PrintTo(const RandomRun &run, std::ostream *os)
{
    *os << "run " << run.number << (run.costMode == 0 ? ", first in first out" : ", last in first out")
        << (run.operMode == 0 ? ", consumption" : ", sales") << ", " << run.steps << " steps";
    if (run.clockBack > 0)
        *os << ", clock put back by up to " << run.clockBack << " s";
}

class PostingRandomModel : public DispatcherFixture
{
protected:
    QStringList engineTables()
    {
        QStringList out;
        auto tagged = [&](const char *tag, const QString &sql, bool sorted) {
            QStringList r = rows(sql);
            for (QString &line : r)
                line = QString::fromLatin1(tag) + u'|' + line;
            if (sorted)
                r.sort();
            out += r;
        };
        tagged("goods", QStringLiteral("SELECT ID, 库存总额, 平均单价, 入库单价, 出库单价 FROM 货品信息表 ORDER BY ID"), false);
        tagged("stock", QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表"), true);
        tagged("layer", QStringLiteral("SELECT ID, 数量, 单价, 总额, 时标 FROM 库存序列表 ORDER BY ID, 时标, rowid"), false);
        QStringList r;
        auto recordRows = [&](const char *tag, const QString &sql) {
            QStringList rs = rows(sql);
            for (QString &line : rs)
                line = QString::fromLatin1(tag) + u'|' + line;
            r += rs;
        };
        recordRows("in", QStringLiteral("SELECT 入库单号, ID, 数量, 单价, 总额, 货位 FROM 入库记录表"));
        recordRows("out", QStringLiteral("SELECT 出库单号, ID, 数量, 单价, 总额, 进货价, \"增值税率(‰)\", 备注, 货位 "
                                         "FROM 出库记录表"));
        recordRows("move", QStringLiteral("SELECT 调拨单号, ID, 数量, 当前货位, 目的货位 FROM 调拨记录表"));
        recordRows("dump", QStringLiteral("SELECT d.处理单号, d.ID, d.数量, d.单价, d.价值, d.备注, d.货位, d.相关数量, d.相关价值, "
                                          "(SELECT m.处理单号 FROM 处理记录表 m WHERE m.M_ID=d.RalRecs_ID) "
                                          "FROM 处理记录表 d"));
        r.sort();
        out += r;
        return out;
    }

    void runSequence(const RandomRun &run)
    {
        std::mt19937 rng(run.number);
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        auto chance = [&](int percent) { return pick(100) < percent; };

        settings.CostMode = run.costMode;
        settings.OperMode = run.operMode;
        settings.OperModeWord = OperModeWordFor(run.operMode);
        RebuildRegisterQueries(1, *db, settings);   // the stock-out register names its columns by the mode
        settings.CancelStrict = pick(2);

        StockModel model;
        model.costMode = run.costMode;
        model.operMode = run.operMode;
        model.cancelStrict = settings.CancelStrict;
        const struct
        {
            const char *code, *name;
            long tax;
        } goodsDefs[] = {{"G1", "轴承", 170}, {"G2", "垫圈", 130}, {"G3", "齿轮", 0}};
        for (const auto &d : goodsDefs) {
            Goods gd;
            gd.name = QString::fromUtf8(d.name);
            gd.tax = d.tax;
            gd.id = addGoods(QString::fromLatin1(d.code), gd.name, false, money("0"), d.tax);
            gd.internal = Money(55000 + 12345 * int(model.goods.size()));
            db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=0, 入库单价=0, 出库单价=0, 内部单价=? WHERE ID=?"),
                     {QString(fmt(gd.internal)), qlonglong(gd.id)});
            model.goods.push_back(gd);
        }
        // A kit of two bearings at 1.5 and one and a quarter washers at 3.3333.
        {
            Goods kit;
            kit.name = QStringLiteral("工具包");
            kit.kit = true;
            kit.id = addGoods(QStringLiteral("K1"), kit.name, true, money("0"), 0);
            db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=0, 入库单价=0, 出库单价=0 WHERE ID=?"), {qlonglong(kit.id)});
            addComponent(kit.id, model.goods[0].id, "2", "1.5");
            addComponent(kit.id, model.goods[1].id, "1.25", "3.3333");
            model.kitGoods = int(model.goods.size());
            model.goods.push_back(kit);
            model.components = {{0, 2 * kUnit, 15000}, {1, 12500, 33333}};
        }

        // Processing modes without related records: into stock at the typed price, out of stock
        // at the layers' cost or at the average price.
        const QString modeIn = QStringLiteral("加工入库"), modeCost = QStringLiteral("报废出库"),
                      modeAverage = QStringLiteral("领用出库");
        addMode(modeIn, 0, 0);
        addMode(modeCost, 1, 3);
        addMode(modeAverage, 1, 4);
        // Into stock at the goods' internal price, its last stock-in price or its last stock-out price.
        const QString modeInternal = QStringLiteral("内价入库"), modeLastIn = QStringLiteral("进价入库"),
                      modeLastOut = QStringLiteral("出价入库");
        addMode(modeInternal, 0, 1);
        addMode(modeLastIn, 0, 6);
        addMode(modeLastOut, 0, 7);
        // A related pair: goods lent out at the average price stay pending until returns offset them.
        const QString modeReturn = QStringLiteral("归还入库"), modeLend = QStringLiteral("借出出库");
        addMode(modeLend, 1, 4, 0, addMode(modeReturn, 0, 0, 1));

        auto quantity = [&]() -> Money {
            const int c = pick(100);
            return c < 25 ? Money(1 + pick(20)) * kUnit : c < 35 ? Money(1 + pick(200000)) : Money(1 + pick(2000)) * 100;
        };
        auto price = [&]() -> Money { return chance(30) ? Money(1 + pick(500000)) : Money(1 + pick(5000)) * 100; };
        // A typed total near quantity × price, in whole cents, at times a cent or two off.
        auto totalFor = [&](Money q, Money p) -> Money {
            Money cents = (mul(q, p) + 50) / 100;
            cents += pick(5) - 2;
            return std::max<Money>(cents, 0) * 100;
        };
        // A stock-out's typed price and total: none under the mode that takes the cost, else a
        // random price and its total, with their texts.
        struct OutPrice { Money price = 0, total = 0; QString priceText, totalText; };
        auto outPrice = [&](Money q) {
            OutPrice o;
            if (run.operMode != 0) {
                o.price = Money(1 + pick(8000)) * 100;
                o.total = totalFor(q, o.price);
                o.priceText = fmt(o.price);
                o.totalText = fmt(o.total);
            }
            return o;
        };
        // A position as the user types it: letters in either case.
        auto spell = [&](const QString &pos) { return chance(50) ? pos.toLower() : pos.toUpper(); };
        // A position row of the goods to take from, or any position.
        auto source = [&](int &g, QString &pos) {
            std::vector<std::pair<int, QString>> held;
            for (const auto &[key, row] : model.stock)
                if (row.qty > 0)
                    held.push_back({key.first, row.text});
            if (!held.empty() && chance(85)) {
                const auto &k = held[size_t(pick(int(held.size())))];
                g = k.first;
                pos = spell(k.second);
            } else {
                g = pick(3);
                pos = spell(kPositions[pick(3)]);
            }
        };
        auto takenQuantity = [&](Money held) -> Money {
            const int c = pick(100);
            if (held <= 0 || c < 15)
                return held > 0 ? held : quantity();
            if (c < 30)
                return held + Money(1 + pick(500)) * 100;
            const Money cents = std::max<Money>(held / 100, 1);
            return std::min<Money>(held, Money(1 + pick(int(std::min<Money>(cents, 1000000)))) * 100);
        };

        long number = 10000;
        for (int step = 0; step < run.steps; ++step) {
            // The clock: mostly minutes or hours on, now and then within the same second or the
            // few minutes a cancel looks past the record time.
            const int lap = pick(100);
            clock = clock.addSecs(lap < 8 ? 0 : lap < 30 ? 1 + pick(240) : 60 + pick(3 * 3600));
            if (run.clockBack > 0 && chance(15))
                clock = clock.addSecs(-(1 + pick(run.clockBack)));
            if (chance(4)) {
                settings.CancelStrict = 1 - settings.CancelStrict;
                model.cancelStrict = settings.CancelStrict;
            }
            // The cost method may be changed in the options while layers stand.
            if (chance(2)) {
                settings.CostMode = 1 - settings.CostMode;
                model.costMode = settings.CostMode;
            }
            ui.clear();

            StockModel next = model;
            QString what;
            int expected = 0;
            int actual = 0;
            const int op = pick(100);
            std::vector<size_t> cancellable;
            for (size_t i = 0; i < model.records.size(); ++i)
                if (!model.records[i].kit)
                    cancellable.push_back(i);
            if (op < 3) {
                // Goods registered at a further position with opening stock.
                const int g = pick(3);
                QString pos = spell(kPositions[pick(3)]);
                for (int i = 0; i < 3 && model.heldAt(g, pos) && chance(80); ++i)
                    pos = spell(kPositions[(positionIndex(pos) + 1) % 3]);
                const Money q = chance(5) ? 0 : quantity();
                const Money p = price();
                const Money t = totalFor(q, p);
                what = QStringLiteral("registered %1 at %2 with %3 at %4 for %5").arg(model.goods[g].name, pos, fmt(q), fmt(p), fmt(t));
                expected = next.registerAt(g, pos, q, p, t, clock);
                GoodInfLine reg = GoodInfLine::empty(5);
                const GoodInfLine plain = line(model.goods[g].name, pos, fmt(q), fmt(p), fmt(t));
                reg.sTexts = plain.sTexts;
                reg.sValues = {QString::number(model.goods[g].tax), fmt(q), fmt(p), fmt(t), QString(), QString(), QString()};
                actual = post(5, reg);
            } else if (op < 7) {
                // Kit lines: in, out or moved, as one transaction over their components.
                const QString kitName = model.goods[model.kitGoods].name;
                const int which = pick(3);
                ++number;
                const Money q = chance(50) ? Money(1 + pick(5)) * kUnit : Money(1 + pick(500)) * 100;
                if (which == 0) {
                    const QString pos = spell(kPositions[pick(3)]);
                    const Money p = price();
                    const Money t = totalFor(q, p);
                    what = QStringLiteral("kit in %1 %2 at %3 for %4 (%5)").arg(pos, fmt(q), fmt(p), fmt(t)).arg(number);
                    expected = next.kitIn(pos, q, p, t, number, clock);
                    views->show(0);
                    actual = post(0, line(kitName, pos, fmt(q), fmt(p), fmt(t), QStringLiteral("五金厂"), QString::number(number)));
                } else if (which == 1) {
                    const QString pos = spell(kPositions[pick(3)]);
                    const auto [p, t, pText, tText] = outPrice(q);
                    what = QStringLiteral("kit out %1 %2 (%3)").arg(pos, fmt(q)).arg(number);
                    expected = next.kitOut(pos, q, p, t, number, clock);
                    views->show(1);
                    actual = post(1, line(kitName, pos, fmt(q), pText, tText, QStringLiteral("车间"), QString::number(number)));
                } else {
                    const QString from = spell(kPositions[pick(3)]);
                    const QString to = spell(kPositions[(positionIndex(from) + 1 + pick(2)) % 3]);
                    what = QStringLiteral("kit move %1 -> %2 %3 (%4)").arg(from, to, fmt(q)).arg(number);
                    expected = next.kitTransfer(from, to, q, number, clock);
                    views->show(2);
                    actual = post(2, line(kitName, from, fmt(q), {}, {}, to, QString::number(number)));
                }
            } else if (op < 26 || (op >= 74 && cancellable.empty())) {
                const int g = pick(3);
                const QString pos = spell(kPositions[pick(3)]);
                const Money q = chance(3) ? 0 : quantity();
                const Money p = price();
                const Money t = totalFor(q, p);
                ++number;
                what = QStringLiteral("in %1 %2 %3 at %4 for %5 (%6)")
                           .arg(model.goods[g].name, pos, fmt(q), fmt(p), fmt(t))
                           .arg(number);
                expected = next.stockIn(g, pos, q, p, t, number, clock);
                views->show(0);
                actual = post(0, line(model.goods[g].name, pos, fmt(q), fmt(p), fmt(t), QStringLiteral("五金厂"),
                                      QString::number(number)));
            } else if (op < 50) {
                int g = 0;
                QString pos;
                source(g, pos);
                const auto held = model.heldAt(g, pos);
                Money q = takenQuantity(held.value_or(0));
                // Returns: goods sent back come in as a negative stock-out onto the first layer.
                if (chance(5) && !model.goods[g].layers.empty() && held)
                    q = -Money(1 + pick(300)) * 100;
                if (run.operMode == 0 && chance(3))
                    q = 0;
                const auto [p, t, pText, tText] = outPrice(q);
                ++number;
                what = QStringLiteral("out %1 %2 %3 (%4)").arg(model.goods[g].name, pos, fmt(q)).arg(number);
                expected = next.stockOut(g, pos, q, p, t, number, clock);
                views->show(1);
                actual = post(1, line(model.goods[g].name, pos, fmt(q), pText, tText, QStringLiteral("车间"),
                                      QString::number(number)));
            } else if (op < 62) {
                int g = 0;
                QString from;
                source(g, from);
                QString to = spell(kPositions[pick(3)]);
                if (positionIndex(to) == positionIndex(from) && chance(70))
                    to = spell(kPositions[(positionIndex(from) + 1) % 3]);
                const Money q = takenQuantity(model.heldAt(g, from).value_or(0));
                ++number;
                what = QStringLiteral("move %1 %2 -> %3 %4 (%5)").arg(model.goods[g].name, from, to, fmt(q)).arg(number);
                expected = next.transfer(g, from, to, q, number, clock);
                views->show(2);
                actual = post(2, line(model.goods[g].name, from, fmt(q), {}, {}, to, QString::number(number)));
            } else if (op < 74) {
                ++number;
                views->show(3);
                std::vector<const Record *> lent;
                for (const Record &r : model.records)
                    if (r.kind == 3 && r.role == 0 && r.pendingQty > 0)
                        lent.push_back(&r);
                if (!lent.empty() && chance(30)) {
                    // A return chosen against a lending, offsetting its own quantity and value; now
                    // and then more than is still pending.
                    const Record &main = *lent[size_t(pick(int(lent.size())))];
                    const Money q = chance(80) ? std::min(main.pendingQty, quantity()) : main.pendingQty + 100;
                    const Money t = chance(80) ? std::min(main.pendingValue, Money(pick(int(main.pendingValue / 100) + 1)) * 100)
                                               : main.pendingValue + 100;
                    const Money p = price();
                    const QString pos = spell(main.position);
                    const long mId = value(QStringLiteral("SELECT M_ID FROM 处理记录表 WHERE 处理单号=?"),
                                           {qlonglong(main.number)}).toLong();
                    what = QStringLiteral("returned %1 %2 at %3 for %4 against %5 (%6)")
                               .arg(model.goods[main.goods].name, fmt(q), fmt(p), fmt(t))
                               .arg(main.number)
                               .arg(number);
                    expected = next.processIn(main.goods, pos, q, p, t, number, clock, main.number, q, t);
                    useMode(modeReturn, mId, fmt(q).toLatin1().constData(), fmt(t).toLatin1().constData());
                    actual = post(3, processingLine(model.goods[main.goods].name, pos, fmt(q), modeReturn, fmt(p),
                                                    fmt(t), QString::number(number)));
                } else if (chance(50)) {
                    const int g = pick(3);
                    const QString pos = spell(kPositions[pick(3)]);
                    const Money q = quantity();
                    Money p = price();
                    Money t = totalFor(q, p);
                    // Typed, or the goods' own prices times the quantity; what is typed then is not read.
                    const int rule = std::array{0, 0, 1, 6, 7}[size_t(pick(5))];
                    const QString mode = rule == 0 ? modeIn : rule == 1 ? modeInternal : rule == 6 ? modeLastIn : modeLastOut;
                    const QString pText = fmt(p), tText = fmt(t);
                    if (rule != 0) {
                        const Goods &gd = model.goods[g];
                        p = rule == 1 ? gd.internal : rule == 6 ? gd.inPrice : gd.outPrice;
                        t = mul(p, q);
                    }
                    what = QStringLiteral("processed in %1 %2 %3 by %4 at %5 for %6 (%7)")
                               .arg(model.goods[g].name, pos, fmt(q), mode, fmt(p), fmt(t))
                               .arg(number);
                    expected = next.processIn(g, pos, q, p, t, number, clock);
                    useMode(mode);
                    actual = post(3, processingLine(model.goods[g].name, pos, fmt(q), mode, pText, tText,
                                                    QString::number(number)));
                } else {
                    int g = 0;
                    QString pos;
                    source(g, pos);
                    const Money q = takenQuantity(model.heldAt(g, pos).value_or(0));
                    const int kindOfOut = pick(3);
                    const int rule = kindOfOut == 0 ? 3 : 4;
                    const QString mode = kindOfOut == 0 ? modeCost : kindOfOut == 1 ? modeAverage : modeLend;
                    what = QStringLiteral("processed out %1 %2 %3 by %4 (%5)").arg(model.goods[g].name, pos, fmt(q), mode).arg(number);
                    expected = next.processOut(g, pos, q, rule, number, clock, kindOfOut == 2);
                    useMode(mode);
                    actual = post(3, processingLine(model.goods[g].name, pos, fmt(q), mode, QStringLiteral("0"),
                                                    QStringLiteral("0"), QString::number(number)));
                }
            } else {
                // Earlier documents, the older ones as often as the recent ones.
                const size_t index = cancellable[size_t(pick(int(cancellable.size())))];
                const Record &rec = model.records[index];
                static const char *const numberColumn[] = {"入库单号", "出库单号", "调拨单号", "处理单号"};
                what = QStringLiteral("cancel %1 %2").arg(QString::fromUtf8(numberColumn[rec.kind])).arg(rec.number);
                const int kind = rec.kind;
                const QString criterion = QStringLiteral("%1=%2").arg(QString::fromUtf8(numberColumn[kind])).arg(rec.number);
                if (kind == 3 || chance(70)) {
                    expected = next.cancel(index, clock);
                    actual = cancel(kind, criterion);
                } else {
                    // Changed in place: the record is cancelled and the edited line posted under its
                    // number in the same transaction.
                    const Record old = rec;
                    const QString name = model.goods[old.goods].name;
                    const QString number = QString::number(old.number);
                    GoodInfLine edited;
                    expected = next.cancel(index, clock);
                    if (kind == 0) {
                        const QString pos = chance(70) ? old.position : spell(kPositions[pick(3)]);
                        const Money q = quantity();
                        const Money p = chance(50) ? old.price : price();
                        const Money t = totalFor(q, p);
                        what += QStringLiteral(", in again %1 %2 at %3 for %4").arg(pos, fmt(q), fmt(p), fmt(t));
                        if (expected == 0)
                            expected = next.stockIn(old.goods, pos, q, p, t, old.number, clock);
                        edited = line(name, pos, fmt(q), fmt(p), fmt(t), QStringLiteral("五金厂"), number);
                    } else if (kind == 1) {
                        const Money q = takenQuantity(model.heldAt(old.goods, old.position).value_or(0) + old.qty);
                        const auto [p, t, pText, tText] = outPrice(q);
                        what += QStringLiteral(", out again %1").arg(fmt(q));
                        if (expected == 0)
                            expected = next.stockOut(old.goods, old.position, q, p, t, old.number, clock);
                        edited = line(name, old.position, fmt(q), pText, tText, QStringLiteral("车间"), number);
                    } else {
                        const Money q = quantity();
                        what += QStringLiteral(", moved again %1").arg(fmt(q));
                        if (expected == 0)
                            expected = next.transfer(old.goods, old.position, old.destination, q, old.number, clock);
                        edited = line(name, old.position, fmt(q), {}, {}, old.destination, number);
                    }
                    state.ModifyMode = 1;
                    views->show(kind);
                    if (!views->recordView()->findFirst(criterion))
                        actual = -100;
                    else
                        actual = post(kind, edited, number);
                    state.ModifyMode = 0;
                }
            }
            const std::string trace = QStringLiteral("run %1, step %2: %3").arg(run.number).arg(step).arg(what).toStdString();
            SCOPED_TRACE(trace);
            ASSERT_EQ(actual, expected) << ui.lastMessage().toStdString();
            if (expected == 3) {
                EXPECT_EQ(ui.lastMessage(),
                          QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:%1 个.").arg(fmt(next.shortOf)));
            }
            if (expected == 0)
                model = next;
            const QStringList engine = engineTables();
            const QStringList modelled = model.tables();
            ASSERT_EQ(engine, modelled) << "engine:\n" << engine.join(u'\n').toStdString() << "\nmodel:\n"
                                        << modelled.join(u'\n').toStdString();
            ++outcomes[expected];

            // The stock query of document entry answers what the position holds.
            const int g = pick(3);
            const QString pos = spell(kPositions[pick(3)]);
            GoodInfLine query = line(model.goods[g].name, pos, QString());
            ui.clear();
            const int queried = post(6, query);
            const auto held = model.heldAt(g, pos);
            EXPECT_EQ(queried, held ? 0 : 5) << model.goods[g].name.toStdString() << " at " << pos.toStdString();
            if (held) {
                EXPECT_EQ(lastLine.sValues.value(1), fmt(*held));
            }
        }

        // Every goods item gets a last stock-in so it ends with stock, and then the goods check
        // finds nothing to correct.
        for (int g = 0; g < 3; ++g) {
            clock = clock.addSecs(60);
            ++number;
            StockModel next = model;
            ASSERT_EQ(next.stockIn(g, kPositions[0], 50 * kUnit, 3 * kUnit, 150 * kUnit, number, clock), 0);
            views->show(0);
            ASSERT_EQ(post(0, line(model.goods[g].name, kPositions[0], QStringLiteral("50"), QStringLiteral("3"),
                                   QStringLiteral("150"), QStringLiteral("五金厂"), QString::number(number))),
                      0);
            model = next;
        }
        ASSERT_EQ(engineTables(), model.tables());
        for (const Goods &gd : model.goods) {
            if (gd.kit)
                continue;
            Money layerQty = 0, layerValue = 0;
            for (const Layer &l : gd.layers) {
                layerQty += l.qty;
                layerValue += l.total;
            }
            const int g = int(&gd - model.goods.data());
            EXPECT_EQ(layerQty, model.stockSum(g)) << gd.name.toStdString();
            EXPECT_EQ(layerValue, gd.value) << gd.name.toStdString();
            ui.clear();
            ui.answer(MsgAnswer::Yes);
            QString code = QStringLiteral("G%1").arg(g + 1);
            EXPECT_EQ(VerifyGoods(*ctx, code, false), 1);
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("校验过程没有发现问题,不需要进行纠正.")) << gd.name.toStdString();
        }
    }

    std::map<int, int> outcomes;
};

class PostingRandomRun : public PostingRandomModel, public ::testing::WithParamInterface<RandomRun>
{
};

TEST_P(PostingRandomRun, EngineAgreesWithTheModelAfterEveryStep)
{
    runSequence(GetParam());
    if (HasFatalFailure())
        return;
    // The run met refusals as well as postings.
    EXPECT_GT(outcomes[0], 0);
    EXPECT_GT(outcomes[3], 0);
}

// Consumption mode (prices from the layers) and sales mode (typed prices), under both methods.
INSTANTIATE_TEST_SUITE_P(Runs, PostingRandomRun,
                         ::testing::Values(RandomRun{11, 0, 0, 300}, RandomRun{12, 0, 0, 300}, RandomRun{13, 0, 1, 300},
                                           RandomRun{21, 1, 0, 300}, RandomRun{22, 1, 0, 300}, RandomRun{23, 1, 1, 300}),
                         [](const ::testing::TestParamInfo<RandomRun> &info) {
                             return std::string(info.param.costMode == 0 ? "Fifo" : "Lifo")
                                    + (info.param.operMode == 0 ? "Consumption" : "Sales") + "Run"
                                    + std::to_string(info.param.number);
                         });

// The same under a clock that is put back by up to seven minutes now and then.
INSTANTIATE_TEST_SUITE_P(ClockPutBack, PostingRandomRun,
                         ::testing::Values(RandomRun{31, 0, 0, 300, 420}, RandomRun{32, 0, 1, 300, 420},
                                           RandomRun{41, 1, 0, 300, 420}, RandomRun{42, 1, 1, 300, 420},
                                           RandomRun{33, 0, 0, 300, 200}, RandomRun{43, 1, 0, 300, 200}),
                         [](const ::testing::TestParamInfo<RandomRun> &info) {
                             return std::string(info.param.costMode == 0 ? "Fifo" : "Lifo")
                                    + (info.param.operMode == 0 ? "Consumption" : "Sales") + "ClockBackRun"
                                    + std::to_string(info.param.number);
                         });

} // namespace
} // namespace kv::test
