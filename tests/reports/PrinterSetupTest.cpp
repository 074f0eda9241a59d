// The printer choice: page-range rules of the print dialog, the setup window driven as a user does,
// and the settings that bring the choice back at the next start.
#include "core/RegistrySettings.h"
#include "platform/ScriptedUserService.h"
#include "platform/print/PaperSizes.h"
#include "platform/print/PrintDevice.h"
#include "platform/print/PrinterState.h"
#include "reports/PrinterSettings.h"
#include "reports/ReportError.h"
#include "reports/ui/PageSetup.h"
#include "reports/ui/clsPrintDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace kv {
namespace {

// Runs scripted calls of the four range setters and checks that Min, FromPage, ToPage and Max stay
// in ascending order. A setter that would break the order pulls its neighbours along:
// setFromPage(20) over 0, 0, 0, 10 gives 0, 20, 20, 20, and setMax(7) then gives 0, 7, 7, 7. A
// negative value ends up as 0.
TEST(PrintDialogRange, WritersKeepTheOrder)
{
    // The letter picks the setter and value is its argument; min, from, to and max are the state
    // expected after that call, not further input.
    struct Step { char which; short value; short min, from, to, max; };
    const std::vector<std::vector<Step>> scripts = {
        {{'m', -5, 0, 0, 0, 0}},
        {{'m', 1, 1, 1, 1, 1}, {'f', 3, 1, 3, 3, 3}, {'t', 5, 1, 3, 5, 5}, {'x', 100, 1, 3, 5, 100},
         {'t', 2, 1, 2, 2, 100}, {'m', 50, 50, 50, 50, 100}},
        {{'x', 10, 0, 0, 0, 10}, {'f', 20, 0, 20, 20, 20}, {'x', 7, 0, 7, 7, 7}},
        {{'t', 9, 0, 0, 9, 9}, {'m', 4, 4, 4, 9, 9}, {'f', 2, 2, 2, 9, 9}, {'t', -1, 0, 0, 0, 9}},
    };
    // A script starts from a new dialog and its steps build on one another, so moving or dropping
    // a step changes what the later ones must expect.
    for (const auto &script : scripts) {
        clsPrintDialog d;
        for (const Step &s : script) {
            switch (s.which) {
            case 'm': d.setMin(s.value); break;
            case 'f': d.setFromPage(s.value); break;
            case 't': d.setToPage(s.value); break;
            case 'x': d.setMax(s.value); break;
            }
            // The four values are compared together, so a setter that moves its own bound rightly
            // but leaves a neighbour behind still fails.
            EXPECT_EQ((std::vector<short>{d.Min(), d.FromPage(), d.ToPage(), d.Max()}),
                      (std::vector<short>{s.min, s.from, s.to, s.max}))
                << s.which << " " << s.value;
        }
    }
}

// Checks the mapping between paper codes and Qt page sizes in both directions, including codes
// that give no size.
TEST(PaperSizes, OldCodesAndQtSizes)
{
    EXPECT_EQ(pageSizeForCode(9).id(), QPageSize::A4);
    EXPECT_EQ(pageSizeForCode(11).id(), QPageSize::A5);
    EXPECT_EQ(pageSizeForCode(8).id(), QPageSize::A3);
    EXPECT_EQ(pageSizeForCode(1).id(), QPageSize::Letter);
    EXPECT_FALSE(pageSizeForCode(9999).isValid());
    // The user-defined code says nothing about dimensions by itself; without a size passed along
    // the result is invalid, just as for an unknown code.
    EXPECT_FALSE(pageSizeForCode(kPaperUser).isValid());
    // With a size in millimetres the same code gives a usable page. The tolerance below leaves
    // room for rounding: 100 mm is 283.46 points, and a whole 283 points is still 99.8 mm.
    const QPageSize receipt = pageSizeForCode(kPaperUser, QSizeF(100, 60));
    EXPECT_NEAR(receipt.size(QPageSize::Millimeter).width(), 100, 0.5);
    EXPECT_EQ(paperCodeFor(receipt), kPaperUser);
    // The round trip also keeps the table unambiguous: if two listed codes gave the same page
    // size, paperCodeFor could return just one of them and the other would fail here.
    for (int code : knownPaperCodes())
        EXPECT_EQ(paperCodeFor(pageSizeForCode(code)), code) << code;
}

// The code stored for a size is its Windows paper code, which a template may name as well.
TEST(PaperSizes, ASizeIsStoredUnderItsWindowsCode)
{
    // A0 stands for sizes without a code of their own: these fall back to kPaperUser instead of
    // borrowing the code of a similar size.
    const std::pair<QPageSize::PageSizeId, int> cases[] = {
        {QPageSize::Prc16K, 93},  {QPageSize::Prc32K, 94},         {QPageSize::Prc32KBig, 95},
        {QPageSize::EnvelopePrc1, 96}, {QPageSize::EnvelopePrc10, 105}, {QPageSize::A3Extra, 63},
        {QPageSize::A4Extra, 53}, {QPageSize::DoublePostcard, 69}, {QPageSize::Tabloid, 3},
        {QPageSize::Folio, 14},   {QPageSize::A0, kPaperUser},
    };
    for (const auto &[id, code] : cases)
        EXPECT_EQ(paperCodeFor(QPageSize(id)), code) << QPageSize::name(id).toStdString();
    EXPECT_TRUE(knownPaperCodes().contains(93));
    EXPECT_FALSE(knownPaperCodes().contains(118));   // the 10th PRC envelope rotated: a size of its own
}

// Fixture for the setup window and its settings. It replaces the printer list with a fixed one and
// keeps the settings in a temporary folder, so the results depend neither on the machine's
// printers nor on the user's own choice. Tests pass pageSetup a callback that acts on the open
// window through child and choose, then check the printer state and the stored values.
class PrinterSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        // The path has to be set before the store is created, because QSettings::setPath has no
        // effect on QSettings objects that already exist. It holds for the whole process, so
        // stores that a test creates later look in the same folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        settings = std::make_unique<RegistrySettings>();
        printers.listPrinters = [] { return QStringList{QStringLiteral("Office-Laser"), QStringLiteral("Hall")}; };
        // The starting state the tests count on: Office-Laser is current, so a choice of Hall is a
        // visible change and a cancelled one must leave Office-Laser in place.
        printers.selectPrinter(QStringLiteral("Office-Laser"));
    }

    // Runs the command and, once its window is up, acts on it as the user.
    void pageSetup(const std::function<void(QDialog &)> &user)
    {
        // Stays false if no dialog came up, so a command that returns without showing its window
        // fails instead of passing with the callback's checks skipped.
        bool seen = false;
        // The timer is queued before the command blocks in its modal loop and fires inside that
        // loop. The callback must therefore end by closing the window, or mnuFilePageSetup does
        // not return.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印设置"));
            user(*dialog);
        });
        mnuFilePageSetup(printers, *settings);
        EXPECT_TRUE(seen);
    }

    // Finds a control by its object name, at any depth in the dialog. The check is an EXPECT
    // because gtest's ASSERT macros need a function returning void; after a failure the caller
    // receives null.
    template <class T> static T *child(QDialog &d, const char *name)
    {
        T *w = d.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Selects an entry by key presses, so the box emits the same signals as for a user, among them
    // activated, which setCurrentIndex does not emit.
    static void choose(QComboBox *box, const QString &text)
    {
        box->setFocus();
        const int index = box->findText(text);
        // findText gives -1 for a missing entry. The ASSERT leaves this helper alone; the calling
        // test goes on with the box unchanged.
        ASSERT_GE(index, 0) << qPrintable(text);
        // Walk the list with the keyboard, as the user would.
        QTest::keyClick(box, Qt::Key_Home);
        // Home has put the box on entry 0, so the index is the number of Down presses: the entry
        // at index 1 takes one.
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }

    // Declared before settings and thus destroyed after it, so the folder still exists when the
    // store is closed.
    QTemporaryDir settingsDir;
    // Held by pointer because gtest constructs the fixture's members before SetUp runs, and the
    // store may not exist until the settings path is set.
    std::unique_ptr<RegistrySettings> settings;
    PrinterState printers;
    ScriptedUserService ui;
};

// Follows a choice from the controls into the current printer state and on into the stored text,
// where A5 is \"11\" and landscape is \"2\".
TEST_F(PrinterSetup, ChoosingAPrinterAndPaperStoresTheChoice)
{
    pageSetup([&](QDialog &d) {
        choose(child<QComboBox>(d, "cmbPrinter"), QStringLiteral("Hall"));
        choose(child<QComboBox>(d, "cmbPaper"), QStringLiteral("A5"));
        QTest::mouseClick(child<QRadioButton>(d, "optLandscape"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_EQ(printers.current.deviceName, QStringLiteral("Hall"));
    EXPECT_EQ(printers.current.paperSize, 11);
    EXPECT_EQ(printers.current.orientation, kLandscape);
    // Reading through a second store object shows that the choice is not merely held in the
    // fixture's own one.
    auto again = std::make_unique<RegistrySettings>();
    EXPECT_EQ(again->setting(QStringLiteral("Printer")), QStringLiteral("Hall"));
    EXPECT_EQ(again->setting(QStringLiteral("PaperSize")), QStringLiteral("11"));
    EXPECT_EQ(again->setting(QStringLiteral("Orientation")), QStringLiteral("2"));
}

TEST_F(PrinterSetup, APdfFileCanBeChosenWithoutAnyPrinter)
{
    // With an empty list the PDF printer is the single entry left, which is why the box below must
    // count exactly 1.
    printers.listPrinters = [] { return QStringList(); };
    printers.selectPrinter(pdfPrinterName());
    const QString file = settingsDir.filePath(QStringLiteral("monthly.pdf"));
    pageSetup([&](QDialog &d) {
        auto *printer = child<QComboBox>(d, "cmbPrinter");
        EXPECT_EQ(printer->count(), 1);
        EXPECT_EQ(printer->currentText(), pdfPrinterName());
        auto *name = child<QLineEdit>(d, "txtFile");
        EXPECT_TRUE(name->isEnabled());
        EXPECT_TRUE(child<QPushButton>(d, "cmdBrowse")->isEnabled());
        // The box may already hold a file name; selecting it makes the typed path replace that
        // text instead of being added to it.
        name->selectAll();
        QTest::keyClicks(name, file);
        QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(printers.current.isPdf());
    EXPECT_EQ(printers.current.outputFile, file);
    EXPECT_EQ(settings->setting(QStringLiteral("Printer")), pdfPrinterName());
}

// The file box must follow the printer box at once, while the window is open, and not wait for OK;
// the window is cancelled after the check.
TEST_F(PrinterSetup, TheFileBoxIsOnlyForThePdfPrinter)
{
    pageSetup([&](QDialog &d) {
        EXPECT_FALSE(child<QLineEdit>(d, "txtFile")->isEnabled());
        choose(child<QComboBox>(d, "cmbPrinter"), pdfPrinterName());
        EXPECT_TRUE(child<QLineEdit>(d, "txtFile")->isEnabled());
        QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
    });
}

// Each underlined letter of the window takes the user to its box.
TEST_F(PrinterSetup, EveryAcceleratorReachesItsControl)
{
    // The PDF printer is needed here because the file box is disabled for other printers, and a
    // disabled box cannot take the focus on Alt+F.
    printers.selectPrinter(pdfPrinterName());
    pageSetup([&](QDialog &d) {
        // QApplication::focusWidget reports the focus of the active window, so the dialog has to
        // be active before the keys are sent.
        QApplication::setActiveWindow(&d);
        const struct
        {
            Qt::Key key;
            const char *control;
        } cases[] = {
            {Qt::Key_F, "txtFile"},   {Qt::Key_N, "cmbPrinter"}, {Qt::Key_Z, "cmbPaper"},  {Qt::Key_C, "spnCopies"},
            {Qt::Key_D, "cmbDuplex"}, {Qt::Key_L, "optLandscape"}, {Qt::Key_P, "optPortrait"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.control);
            QTest::keyClick(&d, c.key, Qt::AltModifier);
            const QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.control));
        }
        QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
    });
}

TEST_F(PrinterSetup, CancellingStillStoresTheCurrentPrinter)
{
    // Set in the state but not in the store: finding \"8\" stored afterwards proves that
    // cancelling wrote the current state, while the choice of Hall made in the window was dropped.
    printers.current.paperSize = 8;
    pageSetup([&](QDialog &d) {
        choose(child<QComboBox>(d, "cmbPrinter"), QStringLiteral("Hall"));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(printers.current.deviceName, QStringLiteral("Office-Laser"));
    EXPECT_EQ(settings->setting(QStringLiteral("Printer")), QStringLiteral("Office-Laser"));
    EXPECT_EQ(settings->setting(QStringLiteral("PaperSize")), QStringLiteral("8"));
    EXPECT_EQ(settings->setting(QStringLiteral("Orientation")), QStringLiteral("1"));
}

// With CancelError set, closing the dialog raises a ReportError carrying number, text and source,
// where a cancelled page setup simply returns.
TEST_F(PrinterSetup, CancelErrorReachesTheCaller)
{
    clsPrintDialog d;
    d.CancelError = true;
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    try {
        d.ShowPrinter(printers);
        // Reached if ShowPrinter returns normally; without it a dialog that raised nothing would
        // pass the test unnoticed.
        FAIL() << "no error";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.number(), 32755);
        EXPECT_EQ(e.description(), QStringLiteral("Cancel."));
        EXPECT_EQ(e.source(), QStringLiteral("clsPrintDialog"));
    }
}

// Runs RestorePrinterSettings over stored values that are good, missing or malformed, checking the
// resulting printer, paper and orientation and the message shown.
TEST_F(PrinterSetup, RestoringAtStart)
{
    // printer, paper and orientation are the stored texts, and the expect fields the state after
    // restoring. An empty message means that the user must be told nothing.
    struct Case
    {
        const char *name;
        QString printer, paper, orientation;
        QString expectPrinter;
        int expectPaper, expectOrientation;
        QString message;
    };
    // Paper 9 and orientation 1 are the printer's own values here. Restoring goes printer, paper,
    // orientation and stops at the first refusal, keeping what was done: a bad paper leaves Hall
    // with 9 and 1 though \"2\" is stored, while a bad orientation leaves paper 11 in place.
    // Halves round to even, so 8.5 gives 8, 10.5 gives 10 and 1.5 gives 2; 32768 is one past the
    // 16-bit limit.
    const Case cases[] = {
        {"nothing stored", {}, QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("Office-Laser"), 9, 1, {}},
        {"another printer, any case", QStringLiteral("hALL"), QStringLiteral("11"), QStringLiteral("2"), QStringLiteral("Hall"), 11, 2, {}},
        {"no longer installed", QStringLiteral("Gone"), QStringLiteral("11"), QStringLiteral("2"), QStringLiteral("Office-Laser"), 9, 1, {}},
        {"already current gets its paper", QStringLiteral("OFFICE-LASER"), QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("Office-Laser"), 8, 2, {}},
        {"empty values leave the printer's own", QStringLiteral("Hall"), {}, {}, QStringLiteral("Hall"), 9, 1, {}},
        {"paper not a number", QStringLiteral("Hall"), QStringLiteral("abc"), QStringLiteral("2"), QStringLiteral("Hall"), 9, 1, QStringLiteral("类型不匹配")},
        {"orientation refused", QStringLiteral("Hall"), QStringLiteral("11"), QStringLiteral("5"), QStringLiteral("Hall"), 11, 1, QStringLiteral("无效的属性值")},
        {"unknown paper code", QStringLiteral("Hall"), QStringLiteral("9999"), QStringLiteral("2"), QStringLiteral("Hall"), 9, 1, QStringLiteral("无效的属性值")},
        // Values typed into the settings store by hand.
        {"paper that reads as no number", QStringLiteral("Hall"), QStringLiteral("nan"), QStringLiteral("2"), QStringLiteral("Hall"), 9, 1, QStringLiteral("类型不匹配")},
        {"orientation that reads as no number", QStringLiteral("Hall"), QStringLiteral("11"), QStringLiteral("inf"), QStringLiteral("Hall"), 11, 1, QStringLiteral("类型不匹配")},
        {"beyond a whole number of 16 bits", QStringLiteral("Hall"), QStringLiteral("32768"), QStringLiteral("2"), QStringLiteral("Hall"), 9, 1, QStringLiteral("溢出")},
        {"halves go to the even number", QStringLiteral("Hall"), QStringLiteral(" 8.5 "), QStringLiteral("2.5"), QStringLiteral("Hall"), 8, 2, {}},
        {"and up to it", QStringLiteral("Hall"), QStringLiteral("10.5"), QStringLiteral("1.5"), QStringLiteral("Hall"), 10, 2, {}},
    };
    for (const Case &c : cases) {
        // Earlier cases leave their paper and orientation behind; selecting the printer again must
        // bring back its own values, or the cases expecting 9 and 1 would fail.
        printers.selectPrinter(QStringLiteral("Office-Laser"));
        ui.clear();
        settings->setSetting(QStringLiteral("Printer"), c.printer);
        settings->setSetting(QStringLiteral("PaperSize"), c.paper);
        settings->setSetting(QStringLiteral("Orientation"), c.orientation);
        RestorePrinterSettings(printers, *settings, ui);
        EXPECT_EQ(printers.current.deviceName, c.expectPrinter) << c.name;
        EXPECT_EQ(printers.current.paperSize, c.expectPaper) << c.name;
        EXPECT_EQ(printers.current.orientation, c.expectOrientation) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.messages.isEmpty()) << c.name;
        } else {
            // An ASSERT, since the next lines index the first message; it ends the whole test, not
            // just this case.
            ASSERT_EQ(ui.messages.size(), 1) << c.name;
            EXPECT_EQ(ui.messages[0].text, c.message) << c.name;
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information) << c.name;
        }
    }
}

TEST_F(PrinterSetup, SettingsRoundTrip)
{
    printers.selectPrinter(QStringLiteral("Hall"));
    printers.current.paperSize = 8;
    printers.current.orientation = kLandscape;
    SavePrinterSettings(printers, *settings);

    // A new state and a new store play the part of the next start. It begins on Office-Laser, so
    // that Hall, paper 8 and landscape can come from the stored settings alone.
    PrinterState nextRun;
    nextRun.listPrinters = printers.listPrinters;
    nextRun.selectPrinter(QStringLiteral("Office-Laser"));
    RegistrySettings stored;
    RestorePrinterSettings(nextRun, stored, ui);
    EXPECT_EQ(nextRun.current.deviceName, QStringLiteral("Hall"));
    EXPECT_EQ(nextRun.current.paperSize, 8);
    EXPECT_EQ(nextRun.current.orientation, kLandscape);
}

// A printer's name and the PDF file typed as users type them (Chinese through the input method, a
// character beyond the basic plane, the separators of the settings file and of lists, quotes, a
// backslash, wildcards) come back at the next start exactly as typed.
TEST_F(PrinterSetup, NamesAndFilesAsTypedComeBackAtTheNextStart)
{
    const QString hall = QStringLiteral("二楼, 财务室; \"HP\" 'M1' \\共享");
    // The name is captured by value because the function is kept in the fixture and copied into
    // nextRun, beyond the scope of the local variable.
    printers.listPrinters = [hall] { return QStringList{QStringLiteral("Office-Laser"), hall}; };
    const QStringList names{QStringLiteral("月报, 第1季; \"终\" 'a' %_#=[x].pdf"), QStringLiteral("𠮷野家 报表.pdf"),
                            QStringLiteral("a\\b=c.pdf")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        printers.selectPrinter(pdfPrinterName());
        const QString file = settingsDir.filePath(name);
        pageSetup([&](QDialog &d) {
            auto *box = child<QLineEdit>(d, "txtFile");
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            // ASCII from the keyboard, everything else committed by the input method, pairs whole.
            QString run;
            // Delivers the collected run as one input method event and empties it; an empty run
            // sends nothing, so it can be called before each ASCII key.
            const auto commit = [&] {
                if (run.isEmpty())
                    return;
                QInputMethodEvent e;
                e.setCommitString(run);
                QApplication::sendEvent(box, &e);
                run.clear();
            };
            // The loop goes over UTF-16 units. 𠮷 is two of them, D842 and DFB7, both above 0x80,
            // so they gather in the run and are committed together.
            for (const QChar c : file) {
                if (c.unicode() < 0x80) {
                    // Pending text has to go in before the key press, otherwise the characters
                    // would reach the box out of order.
                    commit();
                    QTest::keyClicks(box, QString(c));
                } else {
                    run += c;
                }
            }
            commit();
            // Checks the typing itself first, so that a failure further down points to storing or
            // restoring and not to the simulated input.
            ASSERT_EQ(box->text(), file);
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        });
        EXPECT_EQ(printers.current.outputFile, file);
        PrinterState nextRun;
        nextRun.listPrinters = printers.listPrinters;
        nextRun.selectPrinter(QStringLiteral("Office-Laser"));
        RegistrySettings stored;
        RestorePrinterSettings(nextRun, stored, ui);
        EXPECT_TRUE(nextRun.current.isPdf());
        EXPECT_EQ(nextRun.current.outputFile, file);
    }
    // The printer of that name, chosen in the list, is the one chosen at the next start.
    printers.selectPrinter(QStringLiteral("Office-Laser"));
    // The same separators and quotes now stand in the printer's name, which must survive both the
    // list selection and the settings file.
    pageSetup([&](QDialog &d) {
        choose(child<QComboBox>(d, "cmbPrinter"), hall);
        QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_EQ(printers.current.deviceName, hall);
    PrinterState nextRun;
    nextRun.listPrinters = printers.listPrinters;
    nextRun.selectPrinter(QStringLiteral("Office-Laser"));
    RegistrySettings stored;
    RestorePrinterSettings(nextRun, stored, ui);
    EXPECT_EQ(nextRun.current.deviceName, hall);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A file name typed without its folder is put where the default file goes, the documents folder,
// and a leading ~ is the user's home, as a file dialog reads them; taken as typed, the report would
// be written into whatever folder the program happened to be started from, where the user never
// looks. A name stored so by an older version is read the same way at the next start.
TEST_F(PrinterSetup, ANameTypedWithoutItsFolderGoesWhereTheDefaultFileGoes)
{
    // Taken from the default file, so the expected paths follow the documents folder of whichever
    // user runs the test.
    const QString documents = QFileInfo(PrinterState::defaultPdfFile()).absolutePath();
    const QString absolute = settingsDir.filePath(QStringLiteral("季报.pdf"));
    // Blanks around the name are dropped and a subfolder is kept below the documents folder. The
    // tilde means home when it stands alone or before a slash; in ~月报.pdf it is an ordinary
    // character. An absolute path stays as it is.
    const struct
    {
        QString typed;
        QString file;
    } cases[] = {
        {QStringLiteral("月报.pdf"), QDir(documents).filePath(QStringLiteral("月报.pdf"))},
        {QStringLiteral("  月报.pdf  "), QDir(documents).filePath(QStringLiteral("月报.pdf"))},
        {QStringLiteral("年报/三月.pdf"), QDir(documents).filePath(QStringLiteral("年报/三月.pdf"))},
        {QStringLiteral("~/月报.pdf"), QDir::home().filePath(QStringLiteral("月报.pdf"))},
        {QStringLiteral("~"), QDir::homePath()},
        {QStringLiteral("~月报.pdf"), QDir(documents).filePath(QStringLiteral("~月报.pdf"))},
        {absolute, absolute},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        printers.listPrinters = [] { return QStringList(); };
        printers.selectPrinter(pdfPrinterName());
        pageSetup([&](QDialog &d) {
            auto *box = child<QLineEdit>(d, "txtFile");
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QInputMethodEvent e;
            e.setCommitString(c.typed);
            QApplication::sendEvent(box, &e);
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        });
        EXPECT_EQ(printers.current.outputFile, c.file);
        // The same name stored by an older version comes back in the same place.
        settings->setSetting(QStringLiteral("PrinterFile"), c.typed);
        // The raw name has just replaced the value that OK stored, so the restore below has to
        // resolve it by itself; sync writes it out before the second store is opened.
        settings->sync();
        PrinterState nextRun;
        nextRun.listPrinters = [] { return QStringList(); };
        nextRun.selectPrinter(pdfPrinterName());
        RegistrySettings stored;
        RestorePrinterSettings(nextRun, stored, ui);
        EXPECT_EQ(nextRun.current.outputFile, c.file);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// Checks at which point bad printer values are refused, then measures on a valid PDF device
// without printing.
TEST(PrinterDevices, RefusedPrintersAndValues)
{
    PrinterState printers;
    printers.listPrinters = [] { return QStringList{QStringLiteral("Ghost")}; };
    // Selecting needs no more than a match in the list, in whatever case; that the printer cannot
    // be used shows when the device is opened, as error 482.
    ASSERT_TRUE(printers.selectPrinter(QStringLiteral("ghost")));
    try {
        printers.openDevice(QStringLiteral("报表"));
        FAIL() << "a printer CUPS does not know was opened";
    } catch (const PrintDeviceError &e) {
        EXPECT_EQ(e.number(), 482);
    }

    QTemporaryDir dir;
    printers.selectPrinter(pdfPrinterName());
    printers.current.outputFile = dir.filePath(QStringLiteral("a.pdf"));
    // The state takes the unknown code without complaint; openDevice is what refuses it.
    printers.current.paperSize = 9999;
    try {
        printers.openDevice(QStringLiteral("报表"));
        FAIL() << "an unknown paper was accepted";
    } catch (const PrintDeviceError &e) {
        EXPECT_EQ(e.number(), kInvalidPropertyValue);
    }
    printers.current.paperSize = kPaperA4;
    auto device = printers.openDevice(QStringLiteral("报表"));
    // The refused value must also leave the page as it was: the width is still the 210 mm of
    // upright A4, and landscape then swaps it to 297.
    EXPECT_THROW(device->setOrientation(5), PrintDeviceError);
    EXPECT_NEAR(device->paperSize().width(), 210, 0.5);
    device->setOrientation(kLandscape);
    EXPECT_NEAR(device->paperSize().width(), 297, 0.5);
    // Measuring starts no document: nothing is written until a page is drawn.
    device->setFont({QStringLiteral("宋体"), 12, false});
    EXPECT_GT(device->textWidth(QStringLiteral("甲乙")), device->textWidth(QStringLiteral("甲")));
    // Text widths are in millimetres: 12 points are 25.4 / 72 * 12 = 4.23 mm.
    EXPECT_NEAR(device->textWidth(QStringLiteral("甲")), 25.4 / 72 * 12, 0.5);   // a 12-point square
    // Ending a document on which nothing was drawn must not create the file either, so the folder
    // is still empty.
    device->endDoc();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace kv
