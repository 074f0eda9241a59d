#include "script/ui/ScriptWidgets.h"

#include "core/WindowState.h"
#include "core/frmTrack.h"
#include "script/EvalExpression.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <cmath>

namespace kv {

namespace {

enum class Geometry { None, Left, Top, Width, Height };

Geometry geometryOf(const QString &name)
{
    if (name.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        return Geometry::Left;
    if (name.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0)
        return Geometry::Top;
    if (name.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0)
        return Geometry::Width;
    if (name.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0)
        return Geometry::Height;
    return Geometry::None;
}

// The old colour value: a number 0x00BBGGRR.
QString colourText(const QColor &c)
{
    return QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QColor colourOf(const QString &value)
{
    if (!isNumericText(value))
        throw ScriptError(13, QStringLiteral("类型不匹配"));
    const auto v = quint32(qint64(textValue(value)));
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

} // namespace

QString WidgetControlAccess::property(QObject *control, const QString &name) const
{
    auto *widget = qobject_cast<QWidget *>(control);
    if (widget) {
        // Twips as the windows place their controls: scaled by the screen's logical dpi, so that a
        // script's sizes and the window's own agree on every screen, not only at 96 dpi.
        switch (geometryOf(name)) {
        case Geometry::Left: return QString::number(pixelsToTwips(widget->x(), widget->logicalDpiX()));
        case Geometry::Top: return QString::number(pixelsToTwips(widget->y(), widget->logicalDpiY()));
        case Geometry::Width: return QString::number(pixelsToTwips(widget->width(), widget->logicalDpiX()));
        case Geometry::Height: return QString::number(pixelsToTwips(widget->height(), widget->logicalDpiY()));
        case Geometry::None: break;
        }
        if (name.compare(QLatin1String("BackColor"), Qt::CaseInsensitive) == 0)
            return colourText(widget->palette().color(widget->backgroundRole()));
        if (name.compare(QLatin1String("ForeColor"), Qt::CaseInsensitive) == 0)
            return colourText(widget->palette().color(widget->foregroundRole()));
        if (auto *combo = qobject_cast<QComboBox *>(widget); combo && name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
            return combo->currentText();
    }
    return ControlAccess::property(control, name);
}

void WidgetControlAccess::setProperty(QObject *control, const QString &name, const QString &value) const
{
    auto *widget = qobject_cast<QWidget *>(control);
    if (widget) {
        const Geometry g = geometryOf(name);
        if (g != Geometry::None) {
            if (!isNumericText(value))
                throw ScriptError(13, QStringLiteral("类型不匹配"));
            const bool across = g == Geometry::Left || g == Geometry::Width;
            const double pixels = textValue(value) / twipsPerPixel(across ? widget->logicalDpiX() : widget->logicalDpiY());
            if (!(std::fabs(pixels) < 1e7))
                throw ScriptError(6, QStringLiteral("溢出"));
            const int px = qRound(pixels);
            QRect r = widget->geometry();
            if (g == Geometry::Left) r.moveLeft(px);
            if (g == Geometry::Top) r.moveTop(px);
            if (g == Geometry::Width) r.setWidth(std::max(0, px));
            if (g == Geometry::Height) r.setHeight(std::max(0, px));
            widget->setGeometry(r);
            return;
        }
        const bool back = name.compare(QLatin1String("BackColor"), Qt::CaseInsensitive) == 0;
        if (back || name.compare(QLatin1String("ForeColor"), Qt::CaseInsensitive) == 0) {
            QPalette palette = widget->palette();
            palette.setColor(back ? widget->backgroundRole() : widget->foregroundRole(), colourOf(value));
            widget->setPalette(palette);
            return;
        }
        if (name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
            // Set as if typed: the box raises both its change signals, so the window reacts as to
            // the user's typing.
            if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
                if (edit->text() == value)
                    return;
                edit->setText(value);
                emit edit->textEdited(value);
                return;
            }
            if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->isEditable()) {
                combo->setEditText(value);
                if (combo->lineEdit())
                    emit combo->lineEdit()->textEdited(value);
                return;
            }
        }
    }
    ControlAccess::setProperty(control, name, value);
}

ScriptHost ProgramScriptHost(std::function<QString()> userName)
{
    return ScriptHost([userName = std::move(userName)] {
        ScriptEngineSetup setup;
        setup.userName = userName;
        setup.controls = std::make_shared<WidgetControlAccess>();
        setup.pickRecord = [](Database &db, UserService &ui, const QString &table, const QString &field,
                              const QString &search, qint32 id) {
            PickedRecord picked;
            picked.id = id;
            TrackServices services{db, ui, nullptr, false, {}};
            picked.key = TrackLookup(services, search, picked.id, 9, table, field, QString());
            return picked;
        };
        return NewScriptEngine(std::move(setup));
    });
}

} // namespace kv
