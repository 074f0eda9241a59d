// 系统选项 worked in orders nobody planned: boxes ticked, lists chosen, numbers, texts and times
// typed (some that do not convert), then 应用, 确定, 取消 or Esc, and the dialog opened again. After
// every step the stored forms of the settings and the program's working copies are compared with a
// model the test keeps itself: a save stores every edit shown, a refused save stores nothing and
// keeps the dialog with its edits, a cancelled dialog stores nothing, and an opening of the account
// set reads back what was saved. A run is named by its starting number.
#include "options/OptionsFixture.h"

#include <QCheckBox>
#include <QRandomGenerator>
#include <iostream>
#include <map>
#include <set>

namespace kv::test {

namespace {

struct Box
{
    const char *control;
    int tab;
    const char *key;
    bool word;    // stored as True/False rather than -1/0
    bool fixed;   // shown but never changed: a click leaves it as it is
};
const Box kBoxes[] = {{"chkBackUp_0", 0, "AutoBackup", false, false},  {"chkBackUp_1", 0, "AutoCompress", false, false},
                      {"chkBackUp_2", 0, "AffirmNeeded", false, false}, {"chkCheck_0", 1, "AutoUpdate0", false, false},
                      {"chkCheck_1", 1, "AutoUpdate1", false, false},   {"chkIME_0", 1, "AutoIME", false, false},
                      {"chkIME_1", 1, "AutoCapital", false, false},     {"chkIME_3", 1, "AutoFeed", false, false},
                      {"chkIME_4", 1, "AutoFormat", false, false},      {"chkIME_5", 1, "AutoSize", false, false},
                      {"chkSchedule", 4, "NoneSchedule", true, false},  {"chkAutoReport", 4, "AutoReport", true, false},
                      {"chkAutoRoll", 4, "AutoRoll", true, true}};

// A text typed into a box and the form it is stored in; an empty form is a text the save refuses.
struct Typed
{
    const char *text;
    const char *stored;
};
struct TextBox
{
    const char *control;
    int tab;
    const char *key;
    std::vector<Typed> texts;
};
const TextBox kTexts[] = {
    {"txtTimeLimit_0", 0, "ManTimeLimit", {{"45", "45"}, {"0", "0"}, {"x", ""}, {"", ""}}},
    {"txtTimeLimit_1", 0, "OperTimeLimit", {{"7", "7"}, {"120", "120"}, {"七", ""}}},
    {"txtWrapWidth", 4, "WrapWidth", {{"25", "25"}, {"5", "10"}, {"", "10"}, {"12.5", "12"}, {"x", "10"}}},
    {"txtBorder_0", 4, "Border0", {{" 7 ", "7"}, {"15", "15"}}},
    {"txtBorder_3", 4, "Border3", {{"20", "20"}, {"", ""}}},
    {"txtRange", 4, "TDivider", {{"8:30", "08:30"}, {"23:59", "23:59"}, {"0:00", "00:00"}, {"25:00", ""}, {"x", ""}}},
};

// A list, its number of entries and the stored form of an entry.
struct List
{
    const char *control;
    int tab;
    const char *key;
    int entries;
    int (*stored)(int index);
};
const List kLists[] = {
    {"cboCost", 0, "CostMode", 2, [](int i) { return i; }},
    {"cboRange_0", 4, "MDivider", 12, [](int i) { return i + 1; }},
    {"cboRange_1", 4, "WDivider", 7, [](int i) { return (i + 1) % 7 + 1; }},
    {"cboRange_2", 4, "DDivider", 28, [](int i) { return i + 1; }},
};

// Readable in a failure's report.
std::map<std::string, std::string> readable(const std::map<QString, QString> &m)
{
    std::map<std::string, std::string> r;
    for (const auto &[k, v] : m)
        r[k.toStdString()] = v.toStdString();
    return r;
}

class OptionsRandomOrder : public OptionsFixture, public ::testing::WithParamInterface<quint32>
{
protected:
    std::map<QString, QString> storedNow()
    {
        std::map<QString, QString> now;
        for (const auto &[key, form] : saved)
            now[key] = stored(key);
        return now;
    }
    // The working copies the program holds, in the stored forms.
    static std::map<QString, QString> working(const WorkingSettings &s)
    {
        const auto flag = [](bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); };
        const auto word = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
        return {{"AutoBackup", flag(s.AutoBackup)},
                {"AutoCompress", flag(s.AutoCompress)},
                {"AffirmNeeded", flag(s.AffirmNeeded)},
                {"AutoUpdate0", flag(s.AutoUpdate[0])},
                {"AutoUpdate1", flag(s.AutoUpdate[1])},
                {"AutoIME", flag(s.AutoIME)},
                {"AutoCapital", flag(s.AutoCapital)},
                {"AutoFeed", flag(s.AutoFeed)},
                {"AutoFormat", flag(s.AutoFormat)},
                {"AutoSize", flag(s.AutoSize)},
                {"NoneSchedule", word(s.NoneSchedule)},
                {"AutoReport", word(s.AutoReport)},
                {"AutoRoll", word(s.AutoRoll)},
                {"ManTimeLimit", QString::number(s.ManTimeLimit)},
                {"OperTimeLimit", QString::number(s.OperTimeLimit)},
                {"WrapWidth", QString::number(s.WrapWidth)},
                {"TDivider", s.TDivider.toString(QStringLiteral("HH:mm"))},
                {"CostMode", QString::number(s.CostMode)},
                {"MDivider", QString::number(s.MDivider)},
                {"WDivider", QString::number(s.WDivider)},
                {"DDivider", QString::number(s.DDivider)}};
    }
    std::map<QString, QString> workingExpected(bool withBorders) const
    {
        std::map<QString, QString> w = saved;
        if (!withBorders) {
            w.erase(QStringLiteral("Border0"));
            w.erase(QStringLiteral("Border3"));
        }
        return w;
    }

    void openDialog()
    {
        open();
        shown = saved;
        refused.clear();
    }

    std::map<QString, QString> saved;    // what the account set holds, as the model has it
    std::map<QString, QString> shown;    // what the open dialog would save
    std::set<QString> refused;           // boxes holding a text the save refuses
};

TEST_P(OptionsRandomOrder, StoredAndWorkingSettingsAlwaysMatchWhatWasSaved)
{
    const quint32 startNumber = GetParam();
    std::cout << "random order run, starting number " << startNumber << std::endl;
    QRandomGenerator random(startNumber);

    // A first save writes every setting: the model starts from what it stored.
    open();
    click(QStringLiteral("cmdApply"));
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    for (const Box &b : kBoxes)
        saved[QString::fromLatin1(b.key)] = stored(QString::fromLatin1(b.key));
    for (const TextBox &t : kTexts)
        saved[QString::fromLatin1(t.key)] = stored(QString::fromLatin1(t.key));
    for (const List &l : kLists)
        saved[QString::fromLatin1(l.key)] = stored(QString::fromLatin1(l.key));
    shown = saved;
    bool isOpen = true;

    for (int step = 1; step <= 120; ++step) {
        QString done;
        ui.clear();
        {
            SCOPED_TRACE(::testing::Message() << "starting number " << startNumber << ", step " << step);
            if (!isOpen) {
                // Opened again: every control shows what was saved.
                openDialog();
                isOpen = true;
                done = QStringLiteral("open");
                for (const Box &b : kBoxes) {
                    const QString key = QString::fromLatin1(b.key);
                    EXPECT_EQ(control<QCheckBox>(QString::fromLatin1(b.control))->isChecked(),
                              saved[key] == (b.word ? u"True" : u"-1"))
                        << b.control;
                }
                for (const TextBox &t : kTexts)
                    EXPECT_EQ(control<QLineEdit>(QString::fromLatin1(t.control))->text(), saved[QString::fromLatin1(t.key)])
                        << t.control;
                for (const List &l : kLists) {
                    const int at = control<QComboBox>(QString::fromLatin1(l.control))->currentIndex();
                    EXPECT_EQ(QString::number(l.stored(at)), saved[QString::fromLatin1(l.key)]) << l.control;
                }
            } else {
                const int op = random.bounded(10);
                if (op < 3) {
                    const Box &b = kBoxes[random.bounded(int(std::size(kBoxes)))];
                    tab(b.tab);
                    click(QString::fromLatin1(b.control));
                    QString &form = shown[QString::fromLatin1(b.key)];
                    if (!b.fixed)
                        form = b.word ? (form == u"True" ? QStringLiteral("False") : QStringLiteral("True"))
                                  : (form == u"-1" ? QStringLiteral("0") : QStringLiteral("-1"));
                    done = QStringLiteral("tick ") + QString::fromLatin1(b.control);
                } else if (op < 5) {
                    const TextBox &t = kTexts[random.bounded(int(std::size(kTexts)))];
                    const Typed &typed = t.texts[random.bounded(int(t.texts.size()))];
                    tab(t.tab);
                    type(QString::fromLatin1(t.control), QString::fromUtf8(typed.text));
                    const QString key = QString::fromLatin1(t.key);
                    const QString form = QString::fromUtf8(typed.stored);
                    // A margin, a time limit or the divider time that reads as no number or time
                    // is refused; so is an empty margin, which the printer could not use.
                    if (form.isEmpty()) {
                        refused.insert(key);
                    } else {
                        refused.erase(key);
                        shown[key] = form;
                    }
                    done = QStringLiteral("type '%1' into %2").arg(QString::fromUtf8(typed.text), QString::fromLatin1(t.control));
                } else if (op < 6) {
                    const List &l = kLists[random.bounded(int(std::size(kLists)))];
                    const int at = random.bounded(l.entries);
                    tab(l.tab);
                    choose(QString::fromLatin1(l.control), at);
                    shown[QString::fromLatin1(l.key)] = QString::number(l.stored(at));
                    done = QStringLiteral("choose %1 of %2").arg(at).arg(QString::fromLatin1(l.control));
                } else {
                    const int button = random.bounded(4);
                    if (button == 3)
                        QTest::keyClick(dialog.get(), Qt::Key_Escape);
                    else
                        click(QString::fromLatin1(button == 0 ? "cmdApply" : button == 1 ? "cmdOK" : "cmdCancel"));
                    done = QString::fromLatin1(button == 0 ? "应用" : button == 1 ? "确定" : button == 2 ? "取消" : "Esc");
                    if (button >= 2) {
                        EXPECT_FALSE(dialog->isVisible());
                        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                        dialog.reset();
                        isOpen = false;
                    } else if (!refused.empty()) {
                        EXPECT_TRUE(dialog->isVisible());
                        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您输入的数值不合法!"));
                    } else {
                        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                        EXPECT_EQ(dialog->isVisible(), button == 0);
                        // The boxes now hold what was saved in its stored form.
                        saved = shown;
                        if (button == 1) {
                            dialog.reset();
                            isOpen = false;
                        }
                    }
                }
            }
        }
        SCOPED_TRACE(::testing::Message() << "starting number " << startNumber << ", step " << step << ": " << done.toStdString());
        ASSERT_EQ(readable(storedNow()), readable(saved));
        std::map<QString, QString> expectedWorking = workingExpected(false);
        ASSERT_EQ(readable(working(ws->settings)), readable(expectedWorking));
        WorkingSettings reread;
        LoadAccountSettings(db(), ui, reread);
        std::map<QString, QString> read = working(reread);
        // The two that an opening of the account set does not read back.
        read.erase(QStringLiteral("AutoReport"));
        read.erase(QStringLiteral("WrapWidth"));
        expectedWorking.erase(QStringLiteral("AutoReport"));
        expectedWorking.erase(QStringLiteral("WrapWidth"));
        ASSERT_EQ(readable(read), readable(expectedWorking));
    }
}

INSTANTIATE_TEST_SUITE_P(StartingNumbers, OptionsRandomOrder, ::testing::Values(20261218u, 11u));

} // namespace

} // namespace kv::test
