#pragma once
// The objects of the document-script engine: typed variables (cVariant, cVariants), procedure
// bodies (cScriptBody), registered window controls (cControl, CControls), the host-function
// catalogue (cFunction, Functions), the loaded procedures (cScript, Scripts), a queued call
// (cProcedure) and the host-function interface (iEXExcute). Collections keep insertion order,
// count positions from 1 and compare keys without regard to letter case; they raise ScriptError
// 5 (no such name), 9 (position out of range) and 457 (key already present).
#include "script/ScriptHost.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kv {

// The old run time's base of the errors that objects raise (vbObjectError); the engine's own
// failures are numbered from it.
inline constexpr int kObjectErrorBase = int(0x80040000u);

// A collection of owned items keyed by an upper-cased name.
template <class Item>
class KeyedCollection
{
public:
    int Count() const { return int(m_items.size()); }
    void Clear()
    {
        m_items.clear();
        m_index.clear();
    }
    // Position from 1.
    Item &Item_(int position) const
    {
        if (position < 1 || position > Count())
            throw ScriptError(ScriptError::OutOfRange, QStringLiteral("下标越界"));
        return *m_items[std::size_t(position - 1)];
    }
    Item &Item_(const QString &key) const
    {
        const int at = indexOf(key);
        if (at < 0)
            throw ScriptError(ScriptError::NotFound, QStringLiteral("无效的过程调用或参数"));
        return *m_items[std::size_t(at)];
    }
    Item *find(const QString &key) const
    {
        const int at = indexOf(key);
        return at < 0 ? nullptr : m_items[std::size_t(at)].get();
    }
    void Remove(int position)
    {
        Item_(position);
        m_items.erase(m_items.begin() + (position - 1));
        reindex();
    }
    void Remove(const QString &key)
    {
        const int at = indexOf(key);
        if (at < 0)
            throw ScriptError(ScriptError::NotFound, QStringLiteral("无效的过程调用或参数"));
        Remove(at + 1);
    }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    Item &insert(const QString &key, std::unique_ptr<Item> item)
    {
        const QString k = key.toUpper();
        if (m_index.contains(k))
            throw ScriptError(ScriptError::DuplicateKey, QStringLiteral("此键已经与该集合的一个元素相关联"));
        m_index.insert(k, int(m_items.size()));
        m_items.push_back(std::move(item));
        return *m_items.back();
    }
    int indexOf(const QString &key) const { return m_index.value(key.toUpper(), -1); }

private:
    void reindex()
    {
        m_index.clear();
        for (std::size_t i = 0; i < m_items.size(); ++i)
            m_index.insert(keyOf(*m_items[i]).toUpper(), int(i));
    }
    static QString keyOf(const Item &item) { return item.key(); }

    std::vector<std::unique_ptr<Item>> m_items;
    QHash<QString, int> m_index;
};

// One variable: sTyle 0 numeric (holds only numeric texts, anything else becomes "0"), 1 text.
class cVariant
{
public:
    cVariant(QString name, int style) : m_name(std::move(name)), m_style(style) {}
    int sTyle() const { return m_style; }
    void setValue(const QString &v);
    const QString &Value() const { return m_value; }
    const QString &Name() const { return m_name; }
    QString key() const { return m_name; }

private:
    QString m_name;
    int m_style;
    QString m_value;
};

class cVariants : public KeyedCollection<cVariant>
{
public:
    // Trims and upper-cases name (in place, as callers rely on), stores value through setValue.
    cVariant &Add(QString &name, const QString &value, int style);
    // A text key drops one leading "#"; it is always a name, even when it reads as a number.
    cVariant &Item(const QString &key) const;
    cVariant &Item(int position) const { return Item_(position); }
    cVariant *find(const QString &key) const;
};

// The lines of one procedure body. Cleaned: trimmed, comment (') and empty lines dropped.
class cScriptBody
{
public:
    void Import(const QString &script, bool shrink);
    int Lines() const { return int(m_lines.size()); }
    bool EOF_() const { return m_position >= Lines(); }
    // The next line, "" when none is left.
    QString GetLine();

private:
    QStringList m_lines;
    int m_position = 0;
    bool m_shrunk = false;
};

class cControl
{
public:
    cControl(QString name, QObject *control, QString foreignName)
        : m_name(std::move(name)), m_control(control), m_foreign(std::move(foreignName)) {}
    const QString &Name() const { return m_name; }
    const QString &ForeignName() const { return m_foreign; }
    QObject *Control() const { return m_control; }
    QString key() const { return m_name; }

private:
    QString m_name;
    QPointer<QObject> m_control;
    QString m_foreign;
};

class CControls : public KeyedCollection<cControl>
{
public:
    cControl &Add(const QString &name, QObject *control, const QString &foreignName = {});
    cControl &Item(const QString &key) const { return Item_(key); }
    cControl &Item(int position) const { return Item_(position); }
};

class cFunction
{
public:
    cFunction(QString name, std::unique_ptr<cVariants> parameters)
        : m_name(std::move(name)), m_parameters(std::move(parameters)) {}
    const QString &Name() const { return m_name; }
    cVariants &Parametres() const { return *m_parameters; }
    QString key() const { return m_name; }

private:
    QString m_name;
    std::unique_ptr<cVariants> m_parameters;
};

class Functions : public KeyedCollection<cFunction>
{
public:
    // A signature "Name(p As Type, ...)", read as a procedure header is.
    cFunction &Add(const QString &funcInfo);
    cFunction &Item(const QString &key) const { return Item_(key); }
    cFunction &Item(int position) const { return Item_(position); }
};

class cScript
{
public:
    cScript(QString name, std::unique_ptr<cVariants> parameters, QString script)
        : m_name(std::move(name)), m_parameters(std::move(parameters)), m_script(std::move(script)) {}
    QString Name() const { return m_name.toUpper(); }
    const QString &Script() const { return m_script; }
    cVariants &Parametres() const { return *m_parameters; }
    QString key() const { return m_name; }

private:
    QString m_name;
    std::unique_ptr<cVariants> m_parameters;
    QString m_script;
};

class Scripts : public KeyedCollection<cScript>
{
public:
    // Replaces the procedures by the NUL-separated "header:=body" entries of a stored value. An
    // empty procedure name raises ScriptFailure (base + 1005); the entries read before it stay.
    void Import(const QString &stored, long options = 0);
    cScript &Add(const QString &name, std::unique_ptr<cVariants> parameters, const QString &script);
    cScript &Item(const QString &key) const { return Item_(key); }
    cScript &Item(int position) const { return Item_(position); }
};

// One queued call: the procedure name and the argument texts.
struct cProcedure
{
    QString Name;
    QStringList Params;
};

// The host functions: GetFunctions adds their signatures to the catalogue, Excute runs one whose
// parameter values the engine has filled and writes results into them. The base does nothing.
class iEXExcute
{
public:
    virtual ~iEXExcute() = default;
    virtual void Excute(cFunction &funcInfo) { (void)funcInfo; }
    virtual void GetFunctions(Functions &functions) { (void)functions; }
    // Whether the parameter at position (from 1) of the function is SQL text that the script writes:
    // a value joined into a quoted literal there stays one literal of it.
    virtual bool TakesSqlText(const cFunction &funcInfo, int position) const
    {
        (void)funcInfo;
        (void)position;
        return false;
    }
};

// A failure of the engine's own: error number, source and description, as raised and reported.
class ScriptFailure : public ScriptError
{
public:
    ScriptFailure(int number, QString source, const QString &description)
        : ScriptError(number, description), m_source(std::move(source)) {}
    const QString &source() const { return m_source; }

private:
    QString m_source;
};

// A procedure header or host-function signature: its name and its parameters in order.
struct Signature
{
    QString name;
    std::unique_ptr<cVariants> parameters;
};
Signature ParseSignature(const QString &header);

} // namespace kv
