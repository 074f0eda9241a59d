#pragma once
// An engine over a scripted user service, with a fake window control (a QObject whose "Text"
// change queues "OnChange" as the entry window does) and a fake host-function catalogue.
#include "script/ActionScriptEngine.h"

#include "platform/ScriptedUserService.h"

#include <QEvent>
#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kv::test {

// Host functions that show what the engine hands them: Copy copies its input into its output,
// Twice doubles a number, Calls counts its calls.
class FakeFunctions : public iEXExcute
{
public:
    void GetFunctions(Functions &functions) override
    {
        functions.Add(QStringLiteral("Copy(In As String, Out As String)"));
        functions.Add(QStringLiteral("Twice(N As Numeric, R As Numeric)"));
        functions.Add(QStringLiteral("Seen(Value As String)"));
    }
    void Excute(cFunction &f) override
    {
        cVariants &p = f.Parametres();
        if (f.Name() == QLatin1String("Copy"))
            p.Item(2).setValue(p.Item(1).Value());
        else if (f.Name() == QLatin1String("Twice"))
            p.Item(2).setValue(QString::number(p.Item(1).Value().toDouble() * 2));
        else if (f.Name() == QLatin1String("Seen"))
            seen << p.Item(1).Value();
    }
    QStringList seen;
};

// A control whose "Text" changes run "OnChange" with the control, as a text box of the entry window.
class FakeBox : public QObject
{
public:
    ActionScript *engine = nullptr;
    int changes = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::DynamicPropertyChange) {
            ++changes;
            if (engine) {
                QVariantList args{QVariant::fromValue<QObject *>(this)};
                engine->Excute(QStringLiteral("OnChange"), args);
            }
        }
        return QObject::event(e);
    }
};

class ScriptFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptEngineSetup setup;
        setup.ui = &ui;
        setup.userName = [] { return QStringLiteral("张三"); };
        engine = std::make_unique<ActionScriptEngine>(setup);
        auto functions = std::make_unique<FakeFunctions>();
        fake = functions.get();
        engine->setHostFunctions(std::move(functions));
        box.setProperty("Text", QString());
        box.changes = 0;
        box.engine = engine.get();
        engine->addControl(QStringLiteral("数量"), &box);
    }

    // Imports procedures given as header and lines.
    void load(std::initializer_list<std::pair<QString, QStringList>> procedures)
    {
        QStringList entries;
        for (const auto &[header, lines] : procedures)
            entries << header + QStringLiteral(":=") + lines.join(QStringLiteral("\r\n"));
        engine->importScripts(entries.join(QChar(0)));
    }
    // Runs the procedure T(R) made of lines and returns R as the run leaves it.
    QString runT(const QStringList &lines)
    {
        load({{QStringLiteral("T(R)"), lines}});
        QVariantList none;
        engine->Excute(QStringLiteral("T"), none);
        return engine->parameterValue(QStringLiteral("R"));
    }
    QStringList shown() const
    {
        QStringList texts;
        for (const auto &m : ui.messages)
            texts << m.text;
        return texts;
    }
    static QString failure(const QString &text, const QString &line)
    {
        return text + QStringLiteral("\n\nIlegal scription:\n[") + line + QStringLiteral("]");
    }

    ScriptedUserService ui;
    std::unique_ptr<ActionScriptEngine> engine;
    FakeFunctions *fake = nullptr;
    FakeBox box;
};

} // namespace kv::test
