#pragma once
// The import options: what an error and a unique-key collision do, and the zero filter.
#include "maintenance/ImportEngine.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace kv {

class frmImpOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmImpOptions(const ImportOptions &options, QWidget *parent = nullptr);
    ImportOptions options() const { return m_options; }
    bool bApplied = false;

private:
    void cmdApply_Click();
    ImportOptions m_options;
    QRadioButton *optImport[6] = {};
    QCheckBox *chkNoneZero = nullptr;
};

} // namespace kv
