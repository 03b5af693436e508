/*
 * Sets up the pH and ORP wizard, in which all pages are added at the start and skip flags decide
 * which pair is walked through.
 */
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"

namespace {

constexpr int kStepBackground = 574;

} // namespace

CDlgWizFrame_CalPHORP::CDlgWizFrame_CalPHORP(CMVesk& vesk, QWidget* parent, IHomePollClock* clock)
    : CDlgWizFrame_Cal(vesk, parent), m_summary(*this, m_engine, kStepBackground), m_select(*this, m_engine),
      m_orpStep1(*this, m_engine), m_orpStep2(*this, m_engine, m_summary), m_phStep1(*this, m_engine),
      m_phStep2(*this, m_engine, m_summary), m_engine(clock)
{
    SetEngine(m_engine);
}

CDlgWizFrame_CalPHORP::~CDlgWizFrame_CalPHORP() = default;

// The three buttons go off after the base's set-up, so that it cannot leave them on; Cancel, which
// the base enabled, stays.
bool CDlgWizFrame_CalPHORP::OnInitDialog()
{
    CDlgWizFrame_Cal::OnInitDialog();
    DisableBackButton();
    DisableNextButton();
    DisableFinishButton();
    // The first page has set the focus; true lets the window come up.
    return true;
}

// Sets all four flags, so a changed choice of channel also undoes the earlier one.
void CDlgWizFrame_CalPHORP::ShowORPPages()
{
    m_phStep1.SetSkip(true);
    m_phStep2.SetSkip(true);
    m_orpStep1.SetSkip(false);
    m_orpStep2.SetSkip(false);
}

void CDlgWizFrame_CalPHORP::ShowPHPages()
{
    m_phStep1.SetSkip(false);
    m_phStep2.SetSkip(false);
    m_orpStep1.SetSkip(true);
    m_orpStep2.SetSkip(true);
}
