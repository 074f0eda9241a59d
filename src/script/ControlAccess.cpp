/*
 * Reads and writes QObject properties by name, with every value passed as text. Both directions
 * first resolve the given name through aliases, declared properties and dynamic properties, and
 * raise error 438 when nothing fits or the control is null. Reading then turns the stored value
 * into text. Writing converts the text to the type the property declares, so most types refuse a
 * text they cannot represent with error 13.
 */
#include "script/ControlAccess.h"

#include "script/EvalExpression.h"
#include "script/ScriptHost.h"

#include <QMetaProperty>
#include <QObject>

namespace kv {

namespace {

// Old property names whose Qt name differs by more than letter case.
struct Alias
{
    const char *old;
    const char *qt;
};
constexpr Alias kAliases[] = {
    {"Locked", "readOnly"},
    {"ToolTipText", "toolTip"},
    {"SelStart", "cursorPosition"},
    {"SelText", "selectedText"},
    {"Caption", "text"},
    {"Value", "checked"},
};

ScriptError unknownProperty()
{
    return ScriptError(438, QStringLiteral("对象不支持该属性或方法"));
}

QString valueText(const QVariant &v)
{
    // Handled before the general conversion, because QVariant would write a bool in lower case as
    // true or false.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

} // namespace

QString ControlAccess::qtPropertyName(const QObject *control, const QString &name)
{
    // An alias counts only if this control declares the Qt property; otherwise the search goes on
    // with the name as given. Value thus means checked on a check box, while a spin box, which has
    // no checked, is found by its own value property.
    const QMetaObject *meta = control->metaObject();
    for (const Alias &a : kAliases)
        if (name.compare(QLatin1String(a.old), Qt::CaseInsensitive) == 0 && meta->indexOfProperty(a.qt) >= 0)
            return QString::fromLatin1(a.qt);
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QString qt = QString::fromLatin1(meta->property(i).name());
        if (qt.compare(name, Qt::CaseInsensitive) == 0)
            return qt;
    }
    // Dynamic properties are not part of the meta-object, so the loop above cannot find them.
    for (const QByteArray &dynamic : control->dynamicPropertyNames())
        if (QString::fromUtf8(dynamic).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(dynamic);
    // Tag is the free text every old control had.
    if (name.compare(QLatin1String("Tag"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Tag");
    return QString();
}

QString ControlAccess::property(QObject *control, const QString &name) const
{
    const QString qt = control ? qtPropertyName(control, name) : QString();
    if (qt.isEmpty())
        throw unknownProperty();
    // A Tag that was never written has no stored value and reads as empty text.
    return valueText(control->property(qt.toUtf8().constData()));
}

void ControlAccess::setProperty(QObject *control, const QString &name, const QString &value) const
{
    const QString qt = control ? qtPropertyName(control, name) : QString();
    if (qt.isEmpty())
        throw unknownProperty();
    const QByteArray key = qt.toUtf8();
    const QMetaObject *meta = control->metaObject();
    const int index = meta->indexOfProperty(key.constData());
    // A dynamic property, or a Tag still to be created, has no declared type: the text is stored
    // unconverted, and the first write creates the property.
    if (index < 0) {
        control->setProperty(key.constData(), value);
        return;
    }
    const QMetaProperty p = meta->property(index);
    // For example SelText on a QLineEdit, whose selectedText can only be read.
    if (!p.isWritable())
        throw ScriptError(383, QStringLiteral("属性是只读的"));
    QVariant v;
    const int type = p.metaType().id();
    if (type == QMetaType::Bool) {
        // The old run time: True is -1, any number other than 0 is true, and the words count.
        const QString t = value.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            v = true;
        else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            v = false;
        else if (isNumericText(t))
            v = textValue(t) != 0;
        else
            throw ScriptError(13, QStringLiteral("类型不匹配"));
    } else if (type == QMetaType::QString) {
        v = value;
    } else if (type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::LongLong
               || type == QMetaType::UInt) {
        if (!isNumericText(value))
            throw ScriptError(13, QStringLiteral("类型不匹配"));
        v = QVariant(textValue(value));
        v.convert(p.metaType());
    } else {
        // Other types, such as dates, depend on the conversion QVariant offers from text.
        v = value;
        if (!v.convert(p.metaType()))
            throw ScriptError(13, QStringLiteral("类型不匹配"));
    }
    if (!p.write(control, v))
        throw ScriptError(13, QStringLiteral("类型不匹配"));
}

} // namespace kv
