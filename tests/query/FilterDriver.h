#pragma once
// The data filter window filled in as a user does: a field chosen in its list, a value typed, 确定
// clicked (and the window closed should it stay open).
#include "query/frmFilter.h"
#include "QueryListPicks.h"
#include "QueryRetyping.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kv::test {

// False when the window lists no such field (nothing is typed then, and the window is closed).
inline bool filterBy(frmFilter &w, const QString &field, const QString &value)
{
    auto *fields = w.findChild<QComboBox *>(QStringLiteral("cboField"));
    const int i = fields->findText(field);
    if (i >= 0) {
        pickInList(fields, field);
        auto *values = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
        retypeLine(values->lineEdit(), value);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    }
    if (w.isVisible())
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    return i >= 0;
}

} // namespace kv::test
