/*
 * Carries window placements and column widths between live widgets, measured in pixels, and the
 * settings store, which holds twips, and adds small helpers for buttons, combos and top-level
 * windows. FormPlacement and ColumnWidths each work in both directions, chosen by bRestore, and
 * when saving keep a stored twip value that still gives the current pixels. SetupListColumns
 * builds on ColumnWidths: it saves the widths of the old layout, rebuilds the header and restores
 * the widths for the new one. The layout in force is remembered as a dynamic property on the list
 * itself, so no state is held here between calls.
 */
#include "core/ui/FormState.h"

#include "core/RegistrySettings.h"
#include "core/WindowState.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>

namespace kv {

namespace {

const char *const kLayoutTagProperty = "kvLayoutTag";

// The settings store given, or the program's own for the time of one call.
class StoreRef
{
public:
    // A store passed in is only borrowed and must outlive this object; one created here is owned
    // and goes away with it.
    explicit StoreRef(RegistrySettings *given)
    {
        if (given) {
            m_store = given;
        } else {
            m_own = std::make_unique<RegistrySettings>();
            m_store = m_own.get();
        }
    }
    RegistrySettings *operator->() const { return m_store; }

private:
    RegistrySettings *m_store = nullptr;
    std::unique_ptr<RegistrySettings> m_own;
};

double dpiOf(const QWidget *w)
{
    // Without a widget 96 dpi is assumed, at which one pixel is 15 twips.
    return w ? w->logicalDpiX() : 96.0;
}

QSize screenSize(const QWidget *w)
{
    QScreen *screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// The whole desktop the window's screen belongs to (every screen side by side).
QSize desktopSize(const QWidget *w)
{
    QScreen *screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize(1024, 768);
}

QRect toTwips(const QRect &px, double dpi)
{
    return QRect(pixelsToTwips(px.left(), dpi), pixelsToTwips(px.top(), dpi), pixelsToTwips(px.width(), dpi),
                 pixelsToTwips(px.height(), dpi));
}

QHeaderView *headerOf(QAbstractItemView *view)
{
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    return nullptr;
}

} // namespace

void FormPlacement(QWidget *frmForm, const QString &sKey, bool bRestore, const QString &sDefPlace,
                   const QString &sDefState, bool bShowAfter, bool bKeepSize, RegistrySettings *settings)
{
    if (!frmForm)
        return;
    StoreRef store(settings);
    const double dpi = dpiOf(frmForm);
    // The position of the frame's corner and the size inside the frame, both when restoring and when
    // saving: the frame is not known before a window is first shown, so a size taken as the outer one
    // at close and given back as the inner one at start would grow the window by its frame each time.
    const QRect frame(frmForm->frameGeometry().topLeft(), frmForm->geometry().size());

    if (bRestore) {
        const QRect currentTwips = toTwips(frame, dpi);
        const QSize screen = screenSize(frmForm);
        const QSize screenTwips(pixelsToTwips(screen.width(), dpi), pixelsToTwips(screen.height(), dpi));
        // The restore works wholly in twips, the screen size included, and the result is turned
        // back into pixels only below.
        const PlacementTarget t = restorePlacement(store->setting(sKey), currentTwips, screenTwips, sDefPlace,
                                                   sDefState, bKeepSize);
        const QRect g = t.geometry;
        // A window may reach past the desktop (a place stored on a larger one) but not to millions of
        // pixels: a damaged or hand-edited value made a window whose every paint asked for gigabytes.
        const QSize size = QSize(qMax(1, twipsToPixels(g.width(), dpi)), qMax(1, twipsToPixels(g.height(), dpi)))
                               .boundedTo(2 * desktopSize(frmForm));
        frmForm->move(twipsToPixels(g.left(), dpi), twipsToPixels(g.top(), dpi));
        frmForm->resize(size);
        // With any other target state the window keeps the state it has.
        if (t.state == PlacementTarget::State::Normal)
            frmForm->setWindowState(frmForm->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        else if (t.state == PlacementTarget::State::Max)
            frmForm->setWindowState((frmForm->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        // Lets the move, resize and state change take effect before the window is shown or the
        // caller goes on.
        QCoreApplication::processEvents();
        if (bShowAfter) {
            frmForm->show();
            QCoreApplication::processEvents();
        }
        return;
    }

    WindowShowState state = WindowShowState::Normal;
    // Qt can report a window as minimized and maximized at once, so the minimized flag is tested
    // first and wins.
    if (frmForm->windowState() & Qt::WindowMinimized)
        state = WindowShowState::Minimized;
    else if (frmForm->windowState() & Qt::WindowMaximized)
        state = WindowShowState::Maximized;
    const QString stored = store->setting(sKey);
    // A measure that still has the pixels its stored twips give keeps those twips, so placements do
    // not drift by rounding at each save.
    const QStringList parts = stored.split(QLatin1Char(';'));
    const int pixels[4] = {frame.left(), frame.top(), frame.width(), frame.height()};
    int twips[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int old = parts.value(i).toInt(&ok);
        // At 96 dpi a stored left of 1207 twips gives 80 pixels; if the frame is still at 80, 1207
        // is written back and not 1200. A part that is missing or not a number is computed afresh
        // from the pixels.
        twips[i] = ok && twipsToPixels(old, dpi) == pixels[i] ? old : pixelsToTwips(pixels[i], dpi);
    }
    store->setSetting(sKey, savePlacement(stored, QRect(twips[0], twips[1], twips[2], twips[3]), state));
}

int ColumnWidths(QAbstractItemView *ctlGrid, const QString &sKey, bool bRestore, int &lDefWidth,
                 RegistrySettings *settings)
{
    if (lDefWidth == 0)
        lDefWidth = 800;
    // Only table and tree views have a header to work on; any other view, or one without a model,
    // returns 0 with the store untouched.
    QHeaderView *header = headerOf(ctlGrid);
    if (!header || !ctlGrid->model())
        return 0;
    StoreRef store(settings);
    const double dpi = dpiOf(ctlGrid);
    const bool isGrid = qobject_cast<QTableView *>(ctlGrid) != nullptr;
    QAbstractItemModel *model = ctlGrid->model();
    const int columns = model->columnCount(ctlGrid->rootIndex());
    QStringList captions;
    for (int i = 0; i < columns; ++i)
        captions.append(model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());

    const QString stored = store->setting(sKey);
    ColumnWidthList list = ColumnWidthList::parse(stored);
    // With nothing stored yet, a grid's columns start at lDefWidth while a list view's start at
    // the widths they have now. SetupListColumns depends on this when it sets widths before
    // restoring.
    if (stored.isEmpty()) {
        for (int i = 0; i < columns; ++i)
            list.entries.append({ColumnWidthList::entryCaption(captions[i]),
                                 isGrid ? lDefWidth : pixelsToTwips(header->sectionSize(i), dpi)});
    }
    // Leaving here keeps a view without columns from writing to the store.
    if (columns == 0)
        return 1;
    // For each column, matched holds the index of its entry in list.entries. Entries of columns
    // not in the view now stay in the list and are saved with it, which is how several layouts can
    // share one key.
    const QList<int> matched = list.match(captions, lDefWidth);
    for (int i = 0; i < columns; ++i) {
        ColumnWidthEntry &e = list.entries[matched[i]];
        if (bRestore)
            header->resizeSection(i, qMax(0, twipsToPixels(e.width, dpi)));
        else if (twipsToPixels(e.width, dpi) != header->sectionSize(i))   // unchanged widths keep their twips
            e.width = pixelsToTwips(header->sectionSize(i), dpi);
    }
    if (!bRestore)
        store->setSetting(sKey, list.toString());
    return 1;
}

QString listLayoutTag(const QTreeWidget *lvwList)
{
    return lvwList ? lvwList->property(kLayoutTagProperty).toString() : QString();
}

int SetupListColumns(QTreeWidget *lvwList, const QString &sLayout, const QString &sKey,
                     const QString &sLayoutTag, RegistrySettings *settings)
{
    if (!lvwList)
        return 0;
    // A list that was never laid out also reads as an empty tag, so the property must exist as
    // well; otherwise a first call with an empty sLayoutTag would return without setting any
    // columns.
    if (listLayoutTag(lvwList).compare(sLayoutTag, Qt::CaseInsensitive) == 0
        && lvwList->property(kLayoutTagProperty).isValid())
        return 1;
    StoreRef store(settings);
    RegistrySettings *s = store.operator->();
    int def = 0;
    // A list that was never given columns carries only the numbered header a new list starts with;
    // it has no widths worth keeping.
    const bool onlyStartingHeader = lvwList->columnCount() == 1
                                    && (lvwList->headerItem()->text(0).isEmpty()
                                        || lvwList->headerItem()->text(0) == QLatin1String("1"))
                                    && !lvwList->property(kLayoutTagProperty).isValid();
    // This has to come before the header is rewritten, because widths are matched by caption and
    // the old captions are gone afterwards. Passing s makes both ColumnWidths calls use the same
    // store.
    if (lvwList->columnCount() > 0 && !onlyStartingHeader)
        ColumnWidths(lvwList, sKey, false, def, s);

    const QStringList entries = sLayout.split(QLatin1Char(';'));
    lvwList->setColumnCount(int(entries.size()));
    QTreeWidgetItem *headerItem = lvwList->headerItem();
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList parts = entries[i].split(QLatin1Char(','));
        headerItem->setText(i, parts.value(0));
        Qt::Alignment align = Qt::AlignLeft;
        // A missing or non-numeric alignment gives 0 and so left: "Name" and "Name,x" are
        // left-aligned, "Price,1" is right-aligned.
        const int a = parts.size() > 1 ? parts[1].trimmed().toInt() : 0;
        if (a == 1)
            align = Qt::AlignRight;
        else if (a == 2)
            align = Qt::AlignHCenter;
        headerItem->setTextAlignment(i, align | Qt::AlignVCenter);
    }
    lvwList->setProperty(kLayoutTagProperty, sLayoutTag);
    int restoreDefault = 1100;
    // A caption never seen before gets the default width, not the width its column had before.
    if (store->setting(sKey).isEmpty()) {
        const double dpi = dpiOf(lvwList);
        for (int i = 0; i < lvwList->columnCount(); ++i)
            lvwList->header()->resizeSection(i, twipsToPixels(restoreDefault, dpi));
    }
    ColumnWidths(lvwList, sKey, true, restoreDefault, s);
    return 1;
}

int ArrangeButtons(QWidget *frmForm, const QString &sButtons, int lRight, int lTop)
{
    if (!frmForm)
        return 0;
    const QStringList names = sButtons.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const int n = int(names.size());
    const double dpi = dpiOf(frmForm);
    const int innerWidth = pixelsToTwips(frmForm->width(), dpi);
    for (QPushButton *button : frmForm->findChildren<QPushButton *>()) {
        // findChildren also reaches into child dialogs, whose buttons belong to another window and
        // must stay where they are.
        if (button->window() != frmForm)
            continue;
        // A button that is not named keeps i = n, which makes its offset from the right edge zero.
        int i = n;
        for (int k = 0; k < n; ++k)
            if (names[k].trimmed().compare(button->objectName(), Qt::CaseInsensitive) == 0) {
                i = k;
                break;
            }
        const int width = pixelsToTwips(button->width(), dpi);
        // With an inner width of 6000, two named buttons 1200 wide and lRight 100, the first goes
        // to 6000 - 2 * 1250 - 100 = 3400 and the second to 4650, leaving a gap of 50; an unnamed
        // one gets 5900. Each button counts with its own width, so the even spacing relies on
        // equal widths.
        const int left = innerWidth - (n - i) * (width + 50) - lRight;
        const QPoint inWindow(twipsToPixels(left, dpi), twipsToPixels(lTop, dpi));
        QWidget *parent = button->parentWidget();
        // move works in the parent's coordinates, so a button inside a frame or group box needs
        // the window position mapped into that parent.
        button->move(parent == frmForm ? inWindow : parent->mapFrom(frmForm, inWindow));
    }
    return 1;
}

void FlatHeader(QTreeView *lvwList)
{
    if (!lvwList)
        return;
    QHeaderView *header = lvwList->header();
    // The header itself holds the current style, so a second call undoes the first.
    header->setSectionsClickable(!header->sectionsClickable());
    header->viewport()->update();
}

void TrimSysMenu(QWidget *frmForm, bool bPos0, bool bPos1, bool bPos2, bool bPos3, bool bPos4, bool bPos5,
                 bool bPos6)
{
    if (!frmForm)
        return;
    Q_UNUSED(bPos0) Q_UNUSED(bPos1) Q_UNUSED(bPos5)   // restore, move and the separator have no hint
    Qt::WindowFlags flags = frmForm->windowFlags();
    if (bPos3)
        flags &= ~Qt::WindowMinimizeButtonHint;
    if (bPos4)
        flags &= ~Qt::WindowMaximizeButtonHint;
    // Qt honours the removal of a single title bar button such as close only along with
    // CustomizeWindowHint.
    if (bPos6)
        flags = (flags | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint;
    if (flags != frmForm->windowFlags()) {
        // setWindowFlags hides the window, so one that was visible has to be shown again; when the
        // flags do not change, the call is skipped and nothing flickers.
        const bool visible = frmForm->isVisible();
        frmForm->setWindowFlags(flags);
        if (visible)
            frmForm->show();
    }
    // No window flag stands for the size item, so the window is fixed at its current size instead.
    if (bPos2)
        frmForm->setFixedSize(frmForm->size());
}

int FitComboDropWidth(QComboBox *cboList)
{
    if (!cboList || cboList->count() == 0)
        return 0;
    const QFontMetrics metrics(cboList->font());
    int widest = 0;
    for (int i = 0; i < cboList->count(); ++i)
        widest = qMax(widest, metrics.boundingRect(cboList->itemText(i)).width());
    // If the widest item measures 180 pixels, 200 are wanted: a combo 150 wide gets a list of 200,
    // while one 220 wide returns 1 unchanged.
    int wanted = widest + 20;
    QAbstractItemView *view = cboList->view();
    if (qMax(view->minimumWidth(), cboList->width()) >= wanted)
        return 1;
    const int limit = screenSize(cboList).width() - 20;
    wanted = qMin(wanted, limit);
    view->setMinimumWidth(wanted);
    return wanted;
}

int FindComboItem(QComboBox *cboList, const QString &sText)
{
    if (!cboList)
        return -1;
    return cboList->findText(sText, Qt::MatchStartsWith);
}

QWidget *FindTopWindow(const QString &sCaption)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const QString caption = w->windowTitle();
        // Windows without a caption are passed over, so an empty sCaption finds nothing.
        if (!caption.isEmpty() && caption.compare(sCaption, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

void ActivateWindow(QWidget *hWindow)
{
    if (!hWindow)
        return;
    // showNormal also drops a maximized state, so a minimized window comes back at its normal
    // size.
    if (hWindow->isMinimized())
        hWindow->showNormal();
    hWindow->show();
    hWindow->raise();
    hWindow->activateWindow();
}

} // namespace kv
