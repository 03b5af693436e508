/*
 * Keeps the restore box, the engine's restore request and the wizard buttons in step. The engine
 * is reached only through the three callbacks in RestoreEngine, so this class does not depend on
 * its type.
 */
#include "ui/calibration/CDlgWizPage_CalRestoreBase.h"

#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"

#include <QBoxLayout>
#include <QCheckBox>

CDlgWizPage_CalRestoreBase::CDlgWizPage_CalRestoreBase(CDlgWizFrame_Cal& frame, const QString& title,
                                                       int backgroundBitmap, RestoreEngine engine,
                                                       const QString& sensorName)
    : CDlgWizPage_CalBase(frame, title, backgroundBitmap), m_restoreEngine(std::move(engine)),
      m_sensorName(sensorName)
{
}

// Must run before the other methods that read the box, as m_restore is null until then.
void CDlgWizPage_CalRestoreBase::AddRestoreBox(QBoxLayout* layout)
{
    m_restore = new QCheckBox(ProgramTextString(u"Restore factory calibration"), this);
    SetControlId(m_restore, kRestoreBox);
    layout->addWidget(m_restore);
    connect(m_restore, &QCheckBox::clicked, this, &CDlgWizPage_CalRestoreBase::OnRestoreClicked);
}

bool CDlgWizPage_CalRestoreBase::IsRestoreTicked() const
{
    return m_restore->isChecked();
}

void CDlgWizPage_CalRestoreBase::OnRestoreClicked()
{
    if (m_restore->isChecked()) {
        m_restoreEngine.request(true);
        DisableBackButton();
        DisableNextButton();
        EnableFinishButton();
    } else {
        m_restoreEngine.request(false);
        DisableFinishButton();
        // Unticking does not simply turn Next on: UpdateNext decides it from the state of the
        // page.
        UpdateNext();
    }
}

void CDlgWizPage_CalRestoreBase::ShowRestoreChoice()
{
    m_restoreEngine.request(m_restore->isChecked());
    if (m_restore->isChecked()) {
        DisableBackButton();
        EnableFinishButton();
    }
}

bool CDlgWizPage_CalRestoreBase::QueryFinish()
{
    // A finish from another page needs no question here.
    if (!IsActivePage()) {
        return true;
    }
    // The engine's request decides, not the box, so the two must be kept in step by the methods
    // above.
    if (!m_restoreEngine.requested()) {
        return false;
    }
    return ConfirmRestoreDefaults(m_sensorName, m_restoreEngine.restore);
}
