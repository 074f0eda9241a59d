#pragma once
// The maintenance rules of 货品信息表 behind the goods window: the list of a tree node (its
// condition, caption and child values), the editors' layout, how a typed text becomes a stored value,
// adding, saving, replacing a column and deleting goods rows, and what still refers to a goods item.
// Engine code: values always go to the database as bound parameters; failures are raised as DbError
// (or GoodsRefusal for a rule the user broke) for the window to show.
#include "platform/DbError.h"
#include "platform/FieldDef.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {

class Database;
class UserService;

namespace goods {
inline const QString kTable = QStringLiteral("货品信息表");
inline const QString kLeadFields =
    QStringLiteral("ID;货品编码;类别;名称;型号;单位;内部单价;平均单价;库存总额;警戒库存;增值税率");
inline const QString kExcludedFields = QStringLiteral("*_ID;访问时间;Complex");
inline const QString kRootGoods = QStringLiteral("全部货品");
inline const QString kRootKits = QStringLiteral("全部套件");
} // namespace goods

// A rule of the goods window that the user broke; its text is what the user is shown.
struct GoodsRefusal
{
    QString text;
};

// --- the list and the tree ---

// A node of the goods tree: a root (goods or kits), a category below it, a name below that.
struct GoodsNode
{
    bool kits = false;
    QStringList texts;   // category, then name; empty for a root
};

struct SqlCondition
{
    QString text;         // " WHERE ..." ready to follow the table name
    QVariantList params;
};

// The rows of 货品信息表 a node lists: kits or goods, then the category and name of the path.
SqlCondition GoodsNodeCondition(const GoodsNode &node);
// "[root]-[category]-[name]" for the node's path.
QString GoodsNodeCaption(const GoodsNode &node);
// The field list of the goods list (qualified with the table's name); empty after BuildSelectSQL
// showed its failure.
QString GoodsListFields(Database &db, UserService &ui);
// The statement of the list of a node: the field list and the row key, in order of 货品编码.
QString GoodsListSql(const QString &fields, const SqlCondition &condition);
// The distinct values (null as an empty text) of the field of the level below the node, among its
// rows, in ascending order. A name node has no level below it: an empty list. Raises DbError.
QStringList GoodsChildTexts(Database &db, const GoodsNode &node);

// --- the editors' layout (twips) ---

struct GoodsEditorPlace
{
    int row = 0;
    int column = 0;
    int left = 0;
    int top = 0;
    int width = 0;
};

struct GoodsEditorLayout
{
    int columns = 1;        // C
    int columnWidth = 0;    // CW
    QList<GoodsEditorPlace> editors;
    int frameHeight = 0;    // below the last editor
};

// Lays count editors of height editorHeight out in a frame frameWidth wide: columns 2800 wide at
// least, the last row full and the first filled from the right.
GoodsEditorLayout LayoutGoodsEditors(int frameWidth, int count, int editorHeight);
// Left of the label of an editor, so that the label ends 50 twips before its editor.
int GoodsLabelLeft(const GoodsEditorPlace &place, int columnWidth, int labelWidth);

// --- typed texts ---

// A character typed into a goods editor as it is kept: "。" becomes ".", and with autoCapital the
// letters a to z become capitals.
QString RewriteTypedText(const QString &text, bool autoCapital);

// A stored value as plain text, "." the decimal point: empty for Null, an amount with all its
// decimals, anything else as its text. Reads back as the same value.
QString GoodsValueText(const QVariant &value);

// The text an editor shows for a stored value: empty for Null, a number in the user's own number
// form (the form the save reads typed numbers in), anything else as its text.
QString GoodsShownText(const QVariant &value);

// A number typed as the user's locale writes it ("1.000" a thousand in German, "2,5" two and a half,
// "1 234,5" in French) in the plain form the database reads ("1000", "2.5", "1234.5"); any other
// text, and any text under a locale that writes numbers as the plain form does, as it was typed.
QString PlainLocaleNumber(const QString &typed, const QLocale &locale = QLocale());

// How the trimmed text of an editor is stored in a field: keep leaves the field as it is.
struct TypedValue
{
    bool keep = false;
    QVariant value;
};
// Raises GoodsRefusal ("字段[name]不允许为空白!") or DbError (a text that is no date).
TypedValue ConvertTypedText(const FieldDef &field, const QString &text, const QLocale &locale = QLocale());

// The key text CheckGoodsUnique takes: "code;category,name,model".
QString GoodsKeyText(const QString &code, const QString &category, const QString &name, const QString &model);

// --- writes ---

// Adds a goods row from the editors' texts (fields: the list's fields after ID, texts in the same
// order) in one transaction; a kit gets Complex True in it. Returns the new ID.
qint64 InsertGoods(Database &db, const QStringList &fields, const QStringList &texts, bool kit,
                   const QLocale &locale = QLocale());
// Writes the editors' texts into the goods row id (one statement).
void UpdateGoods(Database &db, qint64 id, const QStringList &fields, const QStringList &texts,
                 const QLocale &locale = QLocale());

// The first table that still names goods id, in the order checked (the record tables, stock,
// cost layers, kit components, plan items, stock-check lines); empty when none does. A lookup that
// fails raises DbError: the caller must not delete then.
QString GoodsReferencingTable(Database &db, qint64 id);
// The refusal of a deletion while table still names the goods item.
QString GoodsInUseText(const QString &table);
// Deletes goods id and its own kit components in one transaction. The references are looked up
// again inside it, so a record another workstation posted after the caller's check still refuses
// (GoodsRefusal with GoodsInUseText).
void DeleteGoods(Database &db, qint64 id);

// Writes text into field of every row that listSql (with params) lists, in one transaction. For
// 类别, 名称 and 型号 each row's keys are checked first (CheckGoodsUnique shows a clash), and a clash
// raises GoodsRefusal naming the row's ID; a text the field cannot take raises DbError. Nothing is
// kept on failure.
void ReplaceGoodsColumn(Database &db, UserService &ui, const QString &listSql, const QVariantList &params,
                        const QString &field, const QString &text);
// The same for the goods of the given IDs: the rows a list holds, whatever its statement would list
// now. An ID whose row is gone is passed over.
void ReplaceGoodsColumn(Database &db, UserService &ui, const QList<qint64> &ids, const QString &field,
                        const QString &text);

} // namespace kv
