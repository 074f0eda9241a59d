#pragma once
// The goods picker a click of the kit window opens, answered as the user answers it.
#include "core/frmTrack.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/RowClicks.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace kv::test {

// Answers the next goods picker by clicking the row that shows that code and then 确定; 取消 when
// no row shows it (nothing is picked for an empty code).
inline void pickGoods(const QString &code)
{
    onModal<frmTrack>([code](frmTrack *d) {
        QAbstractItemModel *m = d->dbgTrack->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (!code.isEmpty() && m->index(r, c).data().toString() == code) {
                    clickRow(d->dbgTrack, r, c);
                    QTest::mouseClick(d->OKButton, Qt::LeftButton);
                    return;
                }
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    });
}

} // namespace kv::test
