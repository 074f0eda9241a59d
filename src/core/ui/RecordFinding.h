#pragma once
// What FindRecord and IsKeyDown need of the windows: the rows of a grid's data control, and the
// state of the keyboard as the windowing system reports it.
#include "core/RecordLookups.h"

namespace kv {

class DataSource;

// FindRecord over the rows a grid's data control shows.
class DataSourceFindTarget : public FindRecordTarget
{
public:
    explicit DataSourceFindTarget(DataSource &source) : m_source(source) {}
    bool isEmpty() const override;
    int absolutePosition() const override;
    QVariant value(const QString &field) const override;
    FieldType fieldType(const QString &field) const override;
    bool find(Find which, const QString &criterion) override;

private:
    DataSource &m_source;
};

// The keyboard as the application sees it: the modifier keys (Shift, Ctrl, Alt, each with its left
// and right code) and the mouse buttons; other keys read as up.
class QtKeyboardState : public KeyboardState
{
public:
    std::optional<std::array<std::uint8_t, 256>> read() const override;
};

} // namespace kv
