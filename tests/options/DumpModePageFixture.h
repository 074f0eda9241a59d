#pragma once
// The dialog 系统选项 opened on its page 特殊处理, with the processing modes' lists and the modes as
// the account set stores them.
#include "OptionsFixture.h"

#include "posting/clsDumpMode.h"

#include <QComboBox>

namespace kv::test {

class DumpModePageFixture : public OptionsFixture
{
public:
    using OptionsFixture::click;

    // Opens the dialog on its page 特殊处理.
    void openPage()
    {
        open();
        tab(3);
    }
    QComboBox *list(int i) { return control<QComboBox>(QStringLiteral("cmbDumpMode_%1").arg(i)); }
    void pick(int listIndex, const QString &text) { pickEntry(QStringLiteral("cmbDumpMode_%1").arg(listIndex), text); }
    clsDumpMode storedMode(const QString &name)
    {
        clsDumpMode m;
        m.Describe = name;
        m.Load(db(), ui, false);
        return m;
    }
    // Adds a mode of that name with 增加, answering its name box.
    void addMode(const QString &name)
    {
        ui.answerInput(name);
        click("cmdAdd");
    }
};

} // namespace kv::test
