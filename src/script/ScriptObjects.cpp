#include "script/ScriptObjects.h"

#include "script/EvalExpression.h"
#include "platform/Values.h"

#include <QRegularExpression>

namespace kv {

void cVariant::setValue(const QString &v)
{
    // A number typed in full-width forms is held in half-width ones: the number it shows, which a
    // statement or a control it is written to reads as that number.
    if (m_style == 0)
        m_value = isNumericText(v) ? halfWidthForms(v) : QStringLiteral("0");
    else
        m_value = v;
}

cVariant &cVariants::Add(QString &name, const QString &value, int style)
{
    name = name.trimmed().toUpper();
    auto item = std::make_unique<cVariant>(name, style);
    item->setValue(value);
    return insert(name, std::move(item));
}

cVariant &cVariants::Item(const QString &key) const
{
    return Item_(key.startsWith(u'#') ? key.mid(1) : key);
}

cVariant *cVariants::find(const QString &key) const
{
    return KeyedCollection::find(key.startsWith(u'#') ? key.mid(1) : key);
}

void cScriptBody::Import(const QString &script, bool shrink)
{
    m_shrunk = shrink;
    // The customization window ends lines with CR LF. A script stored by another tool may end them
    // with a line feed or a carriage return alone: read as one line, such a body ran its first
    // statement with the rest as arguments and silently did something else. No statement can hold a
    // line break, so each of them ends a line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = script.split(lineEnd);
    if (!shrink) {
        m_lines = lines;
        return;
    }
    m_lines.clear();
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u'\''))
            continue;
        m_lines << t;
    }
}

QString cScriptBody::GetLine()
{
    while (m_position < Lines()) {
        const QString line = m_lines.at(m_position++);
        if (m_shrunk)
            return line;
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(u'\''))
            return t;
    }
    return {};
}

cControl &CControls::Add(const QString &name, QObject *control, const QString &foreignName)
{
    return insert(name, std::make_unique<cControl>(name, control, foreignName.isEmpty() ? name : foreignName));
}

Signature ParseSignature(const QString &header)
{
    Signature s;
    s.parameters = std::make_unique<cVariants>();
    const QString text = header.trimmed();
    const qsizetype open = text.indexOf(u'(');
    if (open < 0) {
        s.name = text;
        return s;
    }
    s.name = text.left(open);
    // The last character is taken for ")", whatever it is.
    const QString list = text.mid(open + 1, text.size() - open - 2);
    if (list.isEmpty())
        return s;
    for (const QString &piece : list.split(u',')) {
        const qsizetype as = piece.indexOf(QLatin1String(" AS "), 0, Qt::CaseInsensitive);
        QString name = as < 0 ? piece.trimmed() : piece.left(as).trimmed();
        const QString type = as < 0 ? QString() : piece.mid(as + 4).trimmed();
        const int style = type.compare(QLatin1String("Numeric"), Qt::CaseInsensitive) == 0 ? 0 : 1;
        s.parameters->Add(name, QString(), style);
    }
    return s;
}

cFunction &Functions::Add(const QString &funcInfo)
{
    Signature s = ParseSignature(funcInfo);
    const QString name = s.name;
    return insert(name, std::make_unique<cFunction>(name, std::move(s.parameters)));
}

cScript &Scripts::Add(const QString &name, std::unique_ptr<cVariants> parameters, const QString &script)
{
    return insert(name, std::make_unique<cScript>(name, std::move(parameters), script));
}

void Scripts::Import(const QString &stored, long)
{
    Clear();
    for (const QString &piece : stored.split(QChar(0))) {
        const qsizetype at = piece.indexOf(QLatin1String(":="));
        if (at < 0)
            continue;
        Signature s = ParseSignature(piece.left(at));
        if (s.name.isEmpty())
            throw ScriptFailure(kObjectErrorBase + 1005, QStringLiteral("Script Parametre"),
                                QStringLiteral("Ilegal parametre name!"));
        Add(s.name, std::move(s.parameters), piece.mid(at + 2));
    }
}

} // namespace kv
