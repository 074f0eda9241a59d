/*
 * Reads and rewrites the stored choice of columns for a main view, on screen or in print. A set is
 * one row of 系统信息表, found by key and layout name, and its ID ties together the rows of 项目信息表, one
 * for each column title. Loading takes the visible titles from those rows and compares them with
 * the column names the view's query yields; saving matches the edited list against the same rows
 * again and updates, hides or adds them. The report switch only picks another pair of fields in
 * the same rows, so display and print choices do not overwrite each other.
 */
#include "options/ColumnTitles.h"

#include "core/ViewSql.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "workspace/MainViewState.h"

#include <QSet>
#include <QSqlRecord>

namespace kv {

namespace {

QString visibleField(bool report) { return report ? QStringLiteral("PrnVisible") : QStringLiteral("显示"); }
QString orderField(bool report) { return report ? QStringLiteral("PrnOrder") : QStringLiteral("序号"); }

// The lowest rowid wins when a key and layout occur twice, so loading and saving settle on the
// same set. A missing row and a NULL ID both give 0.
qint64 findSet(Database &db, const QString &key, const QString &layout)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM \"系统信息表\" WHERE Type='Item' AND Value=? AND Demo=? "
                                                 "ORDER BY rowid LIMIT 1"),
                                  {key, layout});
    return id.isValid() && !id.isNull() ? id.toLongLong() : 0;
}

} // namespace

QString ColumnSetKey(int tab)
{
    // The place in this list is the tab number: 2 gives "MoveItem". A position outside the list
    // gives an empty key.
    static const QStringList words = QStringLiteral("In;Out;Move;Dump;Gain;Store;Series;Check;Compare").split(';');
    return tab >= 0 && tab < words.size() ? words.at(tab) + QStringLiteral("Item") : QString();
}

QString ColumnLayoutName(int view, bool gather)
{
    static const QStringList plain = {"Normal", "Good", "Position"};
    static const QStringList summary = {"KindGroup", "NameGroup", "TypeGroup"};
    if (view < 0 || view > 2)
        return {};
    return gather ? summary.at(view) : plain.at(view);
}

void LoadTitleLists(Database &db, int tab, int view, bool gather, bool report, const MainViewState &state,
                    TitleLists &lists)
{
    lists = TitleLists();
    lists.setNumber = findSet(db, ColumnSetKey(tab), ColumnLayoutName(view, gather));
    {
        // The shown flag is read as the views read it: older sets hold the words True/False as well
        // as numbers, and a column whose flag reads False is one the views do not show.
        QSqlQuery rows = db.exec(QStringLiteral("SELECT \"主题\", \"%1\" FROM \"项目信息表\" WHERE ID=? ORDER BY \"%2\"")
                                     .arg(visibleField(report), orderField(report)),
                                 {lists.setNumber});
        while (rows.next())
            if (toBool(rows.value(1)))
                lists.selected << rows.value(0).toString();
    }
    // The query builders take 0 for a plain view and 1 to 3 for a summary, so view 1 with gather
    // set becomes 2.
    const int summary = gather ? view + 1 : 0;
    QString order;
    QString sql;
    // Positions 0 to 4 are document views. The stock views follow and are counted from 0 again, so
    // tab 7 is passed on as 2.
    if (tab <= 4) {
        ViewDates dates = state.ViewDates;
        sql = BuildDocumentViewSQL(db, tab, state.TimeStep, dates, summary, 0, QString(), order, QString(), false, false);
    } else {
        sql = BuildStockViewSQL(tab - 5, summary, 0, QString(), order, QString());
    }
    // Only the column names are wanted: the statement is opened without rows.
    while (sql.trimmed().endsWith(QLatin1Char(';')))
        sql = sql.trimmed().chopped(1);
    // The statement is wrapped as a subquery, where a closing semicolon would be a syntax error;
    // hence the trimming before it.
    QSqlQuery columns = db.exec(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(sql));
    const QSqlRecord record = columns.record();
    const QSet<QString> shown(lists.selected.cbegin(), lists.selected.cend());
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        if (name.contains(QStringLiteral("ID"), Qt::CaseInsensitive) || shown.contains(name) || name == QStringLiteral("_RowKey"))
            continue;
        lists.available << name;
    }
}

const QStringList &OutPartyTitles()
{
    static const QStringList titles{QStringLiteral("领料人"), QStringLiteral("提货人"), QStringLiteral("领料单位"),
                                    QStringLiteral("提货单位")};
    return titles;
}

QString OutPartyTitle(const QString &title, const QString &word)
{
    // Only the four known titles are rewritten, so 领料单位 with the word 提货 gives 提货单位, while another
    // title ending in 单位 comes back unchanged.
    if (!OutPartyTitles().contains(title))
        return title;
    return word + (title.endsWith(u"单位") ? QStringLiteral("单位") : QStringLiteral("人"));
}

void SaveTitleLayout(Database &db, int tab, int view, bool gather, bool report, qint64 &setNumber,
                     const QStringList &selected)
{
    Transaction transaction(db);
    qint64 set = setNumber;
    // With no number from the caller the set is looked up once more before one is made, so a set
    // added since loading is reused and not doubled.
    if (set == 0) {
        set = findSet(db, ColumnSetKey(tab), ColumnLayoutName(view, gather));
        if (set == 0) {
            db.exec(QStringLiteral("INSERT INTO \"系统信息表\" (Type, No, Value, Demo) VALUES ('Item', 0, ?, ?)"),
                    {ColumnSetKey(tab), ColumnLayoutName(view, gather)});
            // The insert leaves ID to the database, so the number is read back through the rowid
            // of the new row.
            set = db.scalar(QStringLiteral("SELECT ID FROM \"系统信息表\" WHERE rowid=?"), {db.lastInsertRowId()}).toLongLong();
        }
    }
    const QString visible = visibleField(report);
    const QString order = orderField(report);
    // The rows are collected first, and the block closes the reading query before the same table
    // is updated.
    QList<QPair<qint64, QString>> rows;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, \"主题\" FROM \"项目信息表\" WHERE ID=?"), {set});
        while (q.next())
            rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    }
    // marked[i] says that selected[i] has found its row; places[r] is the list position of row r,
    // or -1 when its column was not chosen.
    QList<bool> marked(selected.size(), false);
    QList<int> places(rows.size(), -1);
    for (int r = 0; r < rows.size(); ++r) {
        places[r] = selected.indexOf(rows.at(r).second);
        if (places[r] >= 0)
            marked[places[r]] = true;
    }
    // A party column that a change of the application mode made elsewhere renamed since the lists
    // were read is listed under its former name: that entry is the column.
    for (int r = 0; r < rows.size(); ++r) {
        // This pass runs after all exact matches are made, so a former name can only claim an
        // entry that no row bears literally.
        if (places[r] >= 0 || !OutPartyTitles().contains(rows.at(r).second))
            continue;
        // A row now titled 提货人 tries 领料人 first; if that stands unmarked in selected, the row takes
        // its place and keeps its present title.
        for (const QString &word : {QStringLiteral("领料"), QStringLiteral("提货")}) {
            const int at = selected.indexOf(OutPartyTitle(rows.at(r).second, word));
            if (at >= 0 && !marked[at]) {
                places[r] = at;
                marked[at] = true;
                break;
            }
        }
    }
    for (int r = 0; r < rows.size(); ++r) {
        // With A and B selected and rows B, C, A, the rows get visible/order 1/1, 0/2 and 1/0:
        // unchosen rows share the number just past the last chosen one.
        const int at = places[r];
        db.exec(QStringLiteral("UPDATE \"项目信息表\" SET \"%1\"=?, \"%2\"=? WHERE rowid=?").arg(visible, order),
                {at >= 0 ? 1 : 0, at >= 0 ? at : int(selected.size()), rows.at(r).first});
    }
    for (int i = 0; i < selected.size(); ++i)
        if (!marked[i])
            db.exec(QStringLiteral("INSERT INTO \"项目信息表\" (ID, \"主题\", \"%1\", \"%2\") VALUES (?, ?, 1, ?)").arg(visible, order),
                    {set, selected.at(i), i});
    transaction.commit();
    // Handed out only after the commit, so a failed save never leaves the caller with the number
    // of a set that was rolled back.
    setNumber = set;
}

} // namespace kv
