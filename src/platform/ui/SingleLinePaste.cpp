#include "platform/ui/SingleLinePaste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace kv {

QString FirstPastedLine(const QString &text)
{
    qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (end < 0)
        return text;
    if (end > 0 && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    return text.left(end);
}

QAction *PasteAction(const QMenu *menu)
{
    // The box's menu names its entries by their (translated) words alone.
    const QString words = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction *action : menu->actions())
        if (action->text() == words || action->text().startsWith(words + QLatin1Char('\t')))
            return action;
    return nullptr;
}

namespace {

// Whether the clipboard holds a text a one-line box would take otherwise than whole.
bool clipboardHasLines()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && clipboard->text().contains(QLatin1Char('\n'));
}

void pasteFirstLine(QLineEdit *box)
{
    if (!box || box->isReadOnly())
        return;
    // insert() replaces the selection and keeps the box's validator and length limit.
    box->insert(FirstPastedLine(QGuiApplication::clipboard()->text()));
}

class FirstLinePaste : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QLineEdit *>(watched);
        // An editable combo has the focus for its box and hands it the keys and its menu itself.
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (combo && combo->isEditable())
            box = combo->lineEdit();
        if (!box)
            return false;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->matches(QKeySequence::Paste) || !clipboardHasLines())
                return false;
            key->accept();
            if (event->type() == QEvent::KeyPress)
                pasteFirstLine(box);
            return true;
        }
        const QWidget *menuOwner = combo ? static_cast<QWidget *>(combo) : box;
        if (event->type() == QEvent::ContextMenu && menuOwner->contextMenuPolicy() == Qt::DefaultContextMenu
            && clipboardHasLines()) {
            // The box's own menu, whose 粘贴 takes the first line as the keys do.
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            QMenu *menu = box->createStandardContextMenu();
            if (!menu)
                return false;
            menu->setAttribute(Qt::WA_DeleteOnClose);
            if (QAction *paste = PasteAction(menu)) {
                QObject::disconnect(paste, &QAction::triggered, nullptr, nullptr);
                const QPointer<QLineEdit> target(box);
                QObject::connect(paste, &QAction::triggered, box, [target] {
                    if (!target)
                        return;
                    if (clipboardHasLines())
                        pasteFirstLine(target);
                    else
                        target->paste();
                });
            }
            menu->popup(menuEvent->globalPos());
            return true;
        }
        return false;
    }
};

} // namespace

void PasteFirstLineInLineEdits(QApplication &app)
{
    static QPointer<FirstLinePaste> installed;
    if (installed)
        return;
    installed = new FirstLinePaste(&app);
    app.installEventFilter(installed);
}

} // namespace kv
