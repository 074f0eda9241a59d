#pragma once
// A per-user settings store of its own for each test: QSettings' user folder points into a fresh
// temporary folder, so tests never touch the user's real settings nor each other's.
#include "core/RegistrySettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kv::test {

class CoreSettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        settings = std::make_unique<RegistrySettings>();
    }
    void TearDown() override { settings.reset(); }

    // A second store on the same file, as the next window or the next run would open it.
    std::unique_ptr<RegistrySettings> reopened()
    {
        settings->sync();
        return std::make_unique<RegistrySettings>();
    }

    QTemporaryDir settingsDir;
    std::unique_ptr<RegistrySettings> settings;
};

} // namespace kv::test
