/*
 * Frames a single sensor page as a dialog, with a picture band below it that carries the two
 * buttons. The constructor builds the page and the band, reads the factor into the page and
 * connects the buttons last. Finish runs through OnFinish, which lets the page check its entry
 * before the factor is written and the dialog accepted; cancel goes straight to reject and writes
 * nothing.
 */
#include "ui/setup/CDlgWizardTdsSetupBase.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CImageExt.h"
#include "controls/ControlIds.h"
#include "controls/LostLineDialogs.h"
#include "controls/WidgetTexts.h"
#include "ui/setup/CDlgPopupSensorSetup_TDS.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kTdsOkToolTipText = 41;
constexpr uint32_t kTdsCancelToolTipText = 42;
constexpr int kTdsBandBitmap = 239;
constexpr uint32_t kTotalDissolvedSolidsText = 10311;

} // namespace

CDlgWizardTdsSetupBase::CDlgWizardTdsSetupBase(CMVesk& vesk, QWidget* parent) : QDialog(parent)
{
    CloseWithLostLine(*this);
    // The parameter's name from the system table in the program's own "%1 Setup".
    setWindowTitle(ProgramTextString(u"%1 Setup").arg(MessageText(kTotalDissolvedSolidsText)));
    // The title has to be set by now, since the least width is worked out from it.
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The band adjoins the page: no strip of the bare window between them.
    layout->setSpacing(0);
    m_page = new CDlgPopupSensorSetup_TDS(vesk, this);
    // The stretch of 1 gives spare height to the page, while the band below has none.
    layout->addWidget(m_page, 1);

    auto* band = new CImageExt(this);
    SetControlId(band, kBandImage);
    band->SetBitmapResource(kTdsBandBitmap);
    // This layout belongs to the band, so the buttons lie on its picture; the leading stretch
    // pushes them to the far end.
    auto* buttons = new QHBoxLayout(band);
    buttons->addStretch(1);
    auto* finish = new CBitmapButtonEx(band);
    SetControlId(finish, kFinishButton);
    finish->LoadBitmaps(396, 396, 397, 395, 0);
    finish->SetToolTipText(MessageText(kTdsOkToolTipText), true);
    buttons->addWidget(finish);
    auto* cancel = new CBitmapButtonEx(band);
    SetControlId(cancel, kIdCancel);
    cancel->LoadBitmaps(274, 274, 275, 272, 0);
    cancel->SetToolTipText(MessageText(kTdsCancelToolTipText), true);
    buttons->addWidget(cancel);
    layout->addWidget(band);

    // Called within the constructor, so the reading is over before the dialog can be shown.
    m_page->ReadTdsFactor();
    connect(finish, &QAbstractButton::clicked, this, &CDlgWizardTdsSetupBase::OnFinish);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void CDlgWizardTdsSetupBase::OnFinish()
{
    // A false result leaves the dialog open for another try, with nothing written.
    if (!m_page->UpdatePage(1)) {
        return;
    }
    m_page->WriteTdsFactor();
    accept();
}
