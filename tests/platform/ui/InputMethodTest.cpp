// Switching input-method entry per field: an editable combo is switched through its line edit, a
// field already in the wished state is left alone, and a missing field is passed over.
#include "platform/ui/InputMethod.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

namespace kv::test {
namespace {

TEST(InputMethod, SwitchesABoxAndTheLineEditOfAnEditableCombo)
{
    QLineEdit box;
    QComboBox combo;
    combo.setEditable(true);
    for (QWidget *field : {static_cast<QWidget *>(&box), static_cast<QWidget *>(&combo)}) {
        SCOPED_TRACE(field->metaObject()->className());
        SetIMEState(field, 0);
        EXPECT_EQ(InputMethodState(field), 0);
        SetIMEState(field, 1);
        EXPECT_EQ(InputMethodState(field), 1);
        // Any nonzero wish means on.
        SetIMEState(field, 0);
        SetIMEState(field, -1);
        EXPECT_EQ(InputMethodState(field), 1);
    }
    SetIMEState(&combo, 0);
    EXPECT_FALSE(combo.lineEdit()->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(InputMethod, NoFieldIsPassedOver)
{
    SetIMEState(nullptr, 1);
    EXPECT_EQ(InputMethodState(nullptr), 0);
}

} // namespace
} // namespace kv::test
