// Customers and employees added and deleted on every kind of tab in an order nobody planned, from a
// fixed starting number, with records naming some of them posted in between and rows changed by another
// workstation after they were listed. The test keeps its own model of each party's row and role
// flags; after every step the tables must agree with it, no name may stand twice as the database
// compares text, a party a record names is never deleted, and a refused step leaves no trace.
#include "PartnersFixture.h"

#include "masterdata/PartnerRoles.h"
#include "support/RandomStart.h"

#include <iostream>
#include <map>
#include <random>

namespace kv::test {
namespace {

// What the test expects one row to hold; the model maps the lower-cased name to it.
struct Party
{
    // Spelling of the first add. Adding the party again in other letter case leaves it alone, and
    // departures() compares it exactly.
    QString name;
    // In the order of mode.roles, so the flag at index i belongs to role tab i + 1.
    QList<bool> flags;
    // Once a record names the party this stays true until its entry is erased, and deleting the
    // row is then expected to fail.
    bool referred = false;
};

class MasterPartnerRandomSteps : public PartnersFixture
{
public:
    QStringList rowsOf(const QString &sql)
    {
        QSqlQuery q = data().exec(sql);
        return rowTexts(q, Amounts::AsCurrency);
    }
    // Whole rows in rowid order, so two dumps differ when any column changed, including columns
    // the model does not track.
    QStringList dump(const PartnerMode &mode)
    {
        return rowsOf(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(mode.table));
    }
    // Acme and ACME both become acme, so the second one added meets the entry of the first instead
    // of making a new one.
    static QString key(const QString &name) { return name.toLower(); }

    // Compares table and model in both directions and returns one text per difference; an empty
    // list means they agree.
    QStringList departures(const PartnerMode &mode, const std::map<QString, Party> &model)
    {
        QStringList out;
        std::map<QString, Party> stored;
        // The name is column 0 and the roles follow it, which is why role i is read from column i
        // + 1 below.
        QSqlQuery q = data().exec(QStringLiteral("SELECT %1, %2 FROM %3").arg(mode.nameField, mode.roles.join(u','), mode.table));
        while (q.next()) {
            Party p{q.value(0).toString(), {}, false};
            for (int i = 0; i < mode.roles.size(); ++i)
                p.flags << (q.value(i + 1).toInt() != 0);
            // Has to be asked before the assignment below, which would overwrite the earlier row
            // of the same key.
            if (stored.count(key(p.name)))
                out << QStringLiteral("%1 stands twice").arg(p.name);
            stored[key(p.name)] = p;
        }
        for (const auto &[k, p] : model) {
            if (!stored.count(k)) {
                out << QStringLiteral("%1 missing").arg(p.name);
                continue;
            }
            if (stored.at(k).name != p.name || stored.at(k).flags != p.flags)
                out << QStringLiteral("%1 stored with other flags or name").arg(p.name);
        }
        for (const auto &[k, p] : stored)
            if (!model.count(k))
                out << QStringLiteral("%1 should not be there").arg(p.name);
        return out;
    }
};

// Each step works out the expected outcome from the model, runs the real call, brings the model up
// to date and compares. ASSERT ends the run at the first difference, since later steps would build
// on a model that no longer matches.
TEST_F(MasterPartnerRandomSteps, AFewHundredStepsKeepTheRolesAndTheReferencesInStep)
{
    // A failure names its starting number; KV_PARTNER_STEPS_START runs another one.
    const unsigned startNumber = randomStart("KV_PARTNER_STEPS_START", 20261218u);
    std::mt19937 rnd(startNumber);
    // Gives 0 to n - 1 and needs n of at least 1, so the branches that pick a party leave early
    // when the model is empty.
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rnd)); };
    // Few names make repeats frequent. Two differ only in letter case, and one holds a quote that
    // would break SQL text if pasted in unescaped.
    const QStringList names{QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("Acme"), QStringLiteral("ACME"),
                            QStringLiteral("丙厂"), QStringLiteral("O'Neil"), QStringLiteral("张三")};
    // Index 0 is customers and 1 is employees; m selects the same side in both arrays.
    const PartnerMode modes[2] = {partnerMode(QStringLiteral("Customers")), partnerMode(QStringLiteral("Employees"))};
    std::map<QString, Party> models[2];
    QStringList log;

    // A step that finds no party to work on still counts towards the 300, but is neither logged
    // nor checked because it changed nothing.
    for (int step = 0; step < 300; ++step) {
        const int m = pick(2);
        const PartnerMode &mode = modes[m];
        std::map<QString, Party> &model = models[m];
        const int roles = int(mode.roles.size());
        const int tab = 1 + pick(partnerTabCount(mode));
        const PartnerTab kind = partnerTabKind(mode, tab);
        const QStringList before = dump(mode);
        bool refused = false;
        QString what;
        // Out of ten: four adds, two records naming a party, one role changed elsewhere, three
        // deletions.
        const int op = pick(10);
        if (op < 4) {
            const QString name = names.at(pick(names.size()));
            what = QStringLiteral("%1 add %2 on tab %3").arg(mode.table, name).arg(tab);
            QList<bool> wanted;
            // The All tab gives all roles, a role tab its own, any other tab none. With four
            // roles, role tab 2 gives false, true, false, false.
            for (int i = 0; i < roles; ++i)
                wanted << (kind == PartnerTab::All || (kind == PartnerTab::Role && i == tab - 1));
            const PartnerAddResult r = addPartner(data(), mode, tab, name);
            if (!model.count(key(name))) {
                ASSERT_EQ(r.kind, PartnerAddResult::Kind::Created) << what.toStdString();
                model[key(name)] = {name, wanted, false};
            } else {
                Party &p = model[key(name)];
                // A party already there gains the tab's role on a role tab and keeps the others:
                // 1,0,0,0 added on role tab 3 becomes 1,0,1,0. On the other tabs its flags are
                // replaced, so the Others tab clears them all.
                QList<bool> after = p.flags;
                if (kind == PartnerTab::Role)
                    after[tab - 1] = true;
                else
                    after = wanted;
                ASSERT_EQ(r.kind, after == p.flags ? PartnerAddResult::Kind::Existing : PartnerAddResult::Kind::Changed)
                    << what.toStdString();
                // Adding what is already so counts as refused and must leave the table as it was.
                // This comparison has to come before p.flags is overwritten.
                refused = after == p.flags;
                p.flags = after;
            }
        } else if (op < 6) {
            // A record names a party: a stock-out its customer, or a transfer its handler.
            if (model.empty())
                continue;
            auto it = model.begin();
            std::advance(it, pick(int(model.size())));
            const std::optional<PartnerRow> row = findPartnerByName(data(), mode, it->second.name);
            ASSERT_TRUE(row.has_value());
            what = QStringLiteral("%1 named by a record: %2").arg(mode.table, it->second.name);
            // Customers are referred to through Cus_ID, employees through the handler column; the
            // step number serves as the document number.
            if (m == 0)
                data().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, Cus_ID) VALUES (1, ?, 1, ?)"), {step, row->id});
            else
                data().exec(QStringLiteral("INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 经办人ID) VALUES (1, ?, 1, ?)"), {step, row->id});
            it->second.referred = true;
        } else if (op < 7) {
            // Another workstation gives or takes a role after the row was listed.
            if (model.empty())
                continue;
            auto it = model.begin();
            std::advance(it, pick(int(model.size())));
            const int flag = pick(roles);
            // The value may equal the present one; the step then changes nothing but is not
            // treated as refused.
            const bool set = pick(2) == 0;
            what = QStringLiteral("%1 elsewhere: %2 flag %3 = %4").arg(mode.table, it->second.name).arg(flag).arg(set);
            data().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(mode.table, mode.roles.at(flag), mode.nameField),
                        {set ? 1 : 0, it->second.name});
            it->second.flags[flag] = set;
        } else {
            // Deleting the row the user sees on the tab (as the window lists it), or one another
            // workstation has changed since.
            if (model.empty())
                continue;
            auto it = model.begin();
            std::advance(it, pick(int(model.size())));
            Party &p = it->second;
            what = QStringLiteral("%1 delete %2 on tab %3").arg(mode.table, p.name).arg(tab);
            // Read afresh, so it carries role changes made by earlier steps. The tab was picked
            // independently, so the party may not belong on it.
            const std::optional<PartnerRow> fresh = findPartnerByName(data(), mode, p.name);
            ASSERT_TRUE(fresh.has_value());
            // Stays 0 when deletePartner throws no PartnerError; the branches below then tell a
            // removed row from a kept one by its return value.
            int error = 0;
            bool deleted = false;
            try {
                deleted = deletePartner(data(), mode, tab, *fresh);
            } catch (const PartnerError &e) {
                error = e.number();
            }
            const bool anyFlag = p.flags.contains(true);
            // On a role tab deleting takes away just that role. The row stays even when it was the
            // last one, so false is expected, and a record naming the party does not prevent it.
            if (kind == PartnerTab::Role) {
                if (p.flags[tab - 1]) {
                    ASSERT_EQ(error, 0) << what.toStdString();
                    ASSERT_FALSE(deleted) << what.toStdString();
                    p.flags[tab - 1] = false;
                } else {
                    ASSERT_EQ(error, PartnerError::RowGone) << what.toStdString();
                    refused = true;
                }
            } else if (kind == PartnerTab::Others && anyFlag) {
                ASSERT_EQ(error, PartnerError::RowGone) << what.toStdString();
                refused = true;
            } else if (p.referred) {
                ASSERT_EQ(error, PartnerError::StillReferred) << what.toStdString();
                refused = true;
            } else {
                ASSERT_EQ(error, 0) << what.toStdString();
                ASSERT_TRUE(deleted) << what.toStdString();
                // This invalidates both it and p, so neither may be used afterwards. Adding the
                // name later starts a new entry with no reference.
                model.erase(it);
            }
        }
        // Logged ahead of the checks below so that their failure messages include the step that
        // caused them.
        log << QStringLiteral("%1 %2").arg(step).arg(what);
        if (refused) {
            ASSERT_EQ(dump(mode), before) << "a refused step left a trace: " << log.join(u'\n').toStdString();
        }
        // Both tables are checked although the step worked on one, so a write that strays into the
        // other is noticed at once.
        for (int k = 0; k < 2; ++k) {
            const QStringList off = departures(modes[k], models[k]);
            ASSERT_TRUE(off.isEmpty()) << "start " << startNumber << ", after\n"
                                       << log.join(u'\n').toStdString() << "\n:\n" << off.join(u'\n').toStdString();
        }
    }
}

} // namespace
} // namespace kv::test
