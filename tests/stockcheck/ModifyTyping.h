#pragma once
// Typing into the adjustment window as a user does.
#include "stockcheck/frmModify.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kv::test {

// Types over an amount box of the adjustment window and leaves it for the refresh button, so the
// box's leave check writes (or refuses) the amount.
inline void typeSummaryAmount(frmModify &w, int box, const QString &text)
{
    w.txtSummary[box]->setFocus();
    QApplication::processEvents();
    w.txtSummary[box]->selectAll();
    QTest::keyClicks(w.txtSummary[box], text);
    w.cmdRefresh->setFocus();
    QApplication::processEvents();
}

} // namespace kv::test
