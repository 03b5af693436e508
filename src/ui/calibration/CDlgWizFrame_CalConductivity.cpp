/*
 * Joins the conductivity engine, its pages and their background to the shared wizard frame.
 */
#include "ui/calibration/CDlgWizFrame_CalConductivity.h"

// The pages are built before m_engine, so their constructors may keep the reference but not use
// the engine.
CDlgWizFrame_CalConductivity::CDlgWizFrame_CalConductivity(CMVesk& vesk, QWidget* parent,
                                                           IHomePollClock* clock)
    : CDlgWizFrame_Cal(vesk, parent), m_summary(*this, m_engine, kBackgroundBitmap), m_step1(*this, m_engine),
      m_step2(*this, m_engine, m_summary), m_engine(clock)
{
    SetEngine(m_engine);
    SetBackgroundBitmap(kBackgroundBitmap);
}

CDlgWizFrame_CalConductivity::~CDlgWizFrame_CalConductivity() = default;
