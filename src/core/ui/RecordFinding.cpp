/*
 * Adapts a data source and Qt's input state to the interfaces that record lookup and key queries
 * work with. The find target keeps only a reference, so the source must outlive it; searches go to
 * the source, and position and values are then read from its current row. The keyboard reader
 * keeps no state and builds a new table of 256 key bytes on each call.
 */
#include "core/ui/RecordFinding.h"

#include "platform/Database.h"
#include "platform/ui/DataSource.h"

#include <QGuiApplication>

namespace kv {

bool DataSourceFindTarget::isEmpty() const
{
    return !m_source.isOpen() || m_source.isEmpty();
}

int DataSourceFindTarget::absolutePosition() const
{
    return m_source.currentRow();
}

QVariant DataSourceFindTarget::value(const QString &field) const
{
    return m_source.hasCurrentRow() ? m_source.value(field) : QVariant();
}

FieldType DataSourceFindTarget::fieldType(const QString &field) const
{
    if (Database *db = m_source.database())
        if (const auto type = ResultFieldType(*db, m_source.sql(), m_source.model()->params(), field))
            return *type;
    // Reached when there is no database or the result's type can't be told. Without a current row
    // value() is invalid, which is not a QString and so counts as Double.
    return value(field).typeId() == QMetaType::QString ? FieldType::Text : FieldType::Double;
}

bool DataSourceFindTarget::find(Find which, const QString &criterion)
{
    switch (which) {
    case Find::First: return m_source.findFirst(criterion);
    case Find::Next: return m_source.findNext(criterion);
    case Find::Previous: return m_source.findPrevious(criterion);
    case Find::Last: return m_source.findLast(criterion);
    }
    return false;
}

std::optional<std::array<std::uint8_t, 256>> QtKeyboardState::read() const
{
    // A program without a GUI application has no window system to ask; nullopt keeps that apart
    // from a table with every key up.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    std::array<std::uint8_t, 256> keys{};
    const auto set = [&keys](std::initializer_list<int> codes) {
        for (int c : codes)
            keys[std::size_t(c)] = 0x80;
    };
    // Asks the window system for the keys held now, while mouseButtons() below gives the state as
    // of the last mouse event Qt received.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    if (modifiers & Qt::ShiftModifier)
        set({kVkShift, 0xA0, 0xA1});
    if (modifiers & Qt::ControlModifier)
        set({kVkControl, 0xA2, 0xA3});
    if (modifiers & Qt::AltModifier)
        set({kVkMenu, 0xA4, 0xA5});
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    if (buttons & Qt::LeftButton)
        set({0x01});
    if (buttons & Qt::RightButton)
        set({0x02});
    if (buttons & Qt::MiddleButton)
        set({0x04});
    return keys;
}

} // namespace kv
