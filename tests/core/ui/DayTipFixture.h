#pragma once
// The settings of a fresh account set and a tip file written in a folder of its own, for the tip
// window's tests.
#include "CoreSettingsFixture.h"

#include "core/frmDayTip.h"

#include <QFile>
#include <QTemporaryDir>

namespace kv::test {

class DayTipFixture : public CoreSettingsFixture
{
protected:
    // The tip file with these bytes (GBK text as the program's own file holds it); its path.
    QString tipFile(const QByteArray &content)
    {
        const QString path = tipDir.filePath(frmDayTip::tipFileName());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QTemporaryDir tipDir;
};

} // namespace kv::test
