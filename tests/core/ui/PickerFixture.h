#pragma once
// A fresh account set and a settings store of the test's own (the pickers keep their column widths
// and match mode there), for the record picker's tests.
#include "core/RegistrySettings.h"
#include "support/TempAccountSet.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace kv::test {

class PickerFixture : public TempAccountSet
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        settings = std::make_unique<RegistrySettings>();
        TempAccountSet::SetUp();
    }
    void TearDown() override
    {
        TempAccountSet::TearDown();
        settings.reset();
    }

    QTemporaryDir settingsDir;
    std::unique_ptr<RegistrySettings> settings;
};

} // namespace kv::test
