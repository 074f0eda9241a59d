/*
 * Edits a private copy of the import options in a dialog with two groups of three radio buttons
 * and a check box. The constructor shows the values passed in; only the apply button copies the
 * controls back, saves them, sets bApplied and accepts. Every other way out leaves the stored
 * options as they were.
 */
#include "maintenance/frmImpOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

frmImpOptions::frmImpOptions(const ImportOptions &options, QWidget *parent) : QDialog(parent), m_options(options)
{
    setObjectName(QStringLiteral("frmImpOptions"));
    setWindowTitle(QStringLiteral("导入选项"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Captions 0 to 2 belong to errAction and 3 to 5 to expAction, whose values are the positions
    // within their group.
    const char *captions[6] = {"立即退出", "检测后续错误", "略过错误继续", "报错", "略过继续", "更新其它字段"};
    auto *frames = new QHBoxLayout;
    for (int group = 0; group < 2; ++group) {
        auto *frame = new QGroupBox(group == 0 ? QStringLiteral("导入遇错") : QStringLiteral("唯一性冲突"), this);
        frame->setObjectName(QStringLiteral("fmeImport_%1").arg(group));
        auto *box = new QVBoxLayout(frame);
        // One button group per frame, so that a choice in one leaves the other's alone.
        auto *buttons = new QButtonGroup(frame);
        for (int i = group * 3; i < group * 3 + 3; ++i) {
            optImport[i] = new QRadioButton(QString::fromUtf8(captions[i]), frame);
            optImport[i]->setObjectName(QStringLiteral("optImport_%1").arg(i));
            buttons->addButton(optImport[i], i);
            box->addWidget(optImport[i]);
        }
        frames->addWidget(frame);
    }
    // A value out of range is pulled to the nearest choice, 7 to 2 and -1 to 0, so the index stays
    // valid and each group starts with one button checked.
    optImport[std::clamp(options.errAction, 0, 2)]->setChecked(true);
    optImport[std::clamp(options.expAction, 0, 2) + 3]->setChecked(true);
    chkNoneZero = new QCheckBox(QStringLiteral("自动过滤数值应非零的记录"), this);
    chkNoneZero->setObjectName(QStringLiteral("chkNoneZero"));
    chkNoneZero->setChecked(options.noneZero);
    auto *cmdApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    auto *cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // No default button: Enter stores nothing, only 应用 does.
    cmdApply->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cmdApply);
    bottom->addStretch(1);
    bottom->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addWidget(chkNoneZero);
    layout->addLayout(bottom);
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });   // Esc presses it too
}

void frmImpOptions::cmdApply_Click()
{
    // Reverses the constructor's mapping: button 4 checked is found at i = 1 and gives expAction
    // 1.
    for (int i = 0; i < 3; ++i) {
        if (optImport[i]->isChecked())
            m_options.errAction = i;
        if (optImport[i + 3]->isChecked())
            m_options.expAction = i;
    }
    m_options.noneZero = chkNoneZero->isChecked();
    SaveImportOptions(m_options);
    // Set after the save, so the caller sees it only once the options have been handed over for
    // storing.
    bApplied = true;
    accept();
}

} // namespace kv
