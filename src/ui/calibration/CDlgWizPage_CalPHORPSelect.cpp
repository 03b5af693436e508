/*
 * Offers three radio buttons that decide how the pH and ORP wizard goes on. Each click stores a
 * mode in the engine and sets the Back, Next and Finish buttons to match: restoring ends the
 * wizard here through Finish, while pH or ORP has the frame show the pages for that choice and
 * turns Next on. QueryFinish reads the mode back from the engine, so the choice is held there and
 * not in the page.
 */
#include "ui/calibration/CDlgWizPage_CalPHORPSelect.h"

#include "controls/ControlIds.h"
#include "controls/LiteralTexts.h"
#include "controls/WidgetTexts.h"
#include "services/CCalDataPHORP.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"
#include "ui/calibration/CalPageControls.h"

#include <QRadioButton>
#include <QVBoxLayout>

CDlgWizPage_CalPHORPSelect::CDlgWizPage_CalPHORPSelect(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine)
    : CDlgWizPage_CalBase(frame, ProgramTextString(u"pH/ORP Calibration - Select"), 575), m_engine(engine)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewCalLabel(this, kHintLabel, QString()));
    layout->addWidget(NewCalLabel(this, 2152, ProgramTextString(u"Select Calibration Option:")));
    struct Row
    {
        int id;
        const char* text;
        void (CDlgWizPage_CalPHORPSelect::*handler)();
    };
    // The rows share one connect call through the member pointer. No button is checked here, so
    // this page sets no mode before the first click.
    for (const Row& row :
         {Row{kRestoreRadio, "Restore factory calibration", &CDlgWizPage_CalPHORPSelect::OnRestoreSelected},
          Row{kPHRadio, "Calibrate pH", &CDlgWizPage_CalPHORPSelect::OnPHSelected},
          Row{kORPRadio, "Calibrate ORP", &CDlgWizPage_CalPHORPSelect::OnORPSelected}}) {
        auto* radio = new QRadioButton(LiteralText(QString::fromUtf8(row.text)), this);
        SetControlId(radio, row.id);
        layout->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, row.handler);
    }
    layout->addStretch();
}

bool CDlgWizPage_CalPHORPSelect::OnSetActive(int /*direction*/)
{
    ShowFrameTitle();
    return true;
}

void CDlgWizPage_CalPHORPSelect::OnRestoreSelected()
{
    m_engine.SetMode(CCalDataPHORP::kModeRestoreDefaults);
    DisableBackButton();
    DisableNextButton();
    EnableFinishButton();
}

void CDlgWizPage_CalPHORPSelect::OnPHSelected()
{
    m_engine.SetMode(CCalDataPHORP::kModePH);
    // static_cast makes no run-time check: the frame given to the constructor must be a
    // CDlgWizFrame_CalPHORP.
    static_cast<CDlgWizFrame_CalPHORP&>(Frame()).ShowPHPages();
    DisableBackButton();
    EnableNextButton();
    DisableFinishButton();
}

void CDlgWizPage_CalPHORPSelect::OnORPSelected()
{
    m_engine.SetMode(CCalDataPHORP::kModeORP);
    static_cast<CDlgWizFrame_CalPHORP&>(Frame()).ShowORPPages();
    DisableBackButton();
    EnableNextButton();
    DisableFinishButton();
}

bool CDlgWizPage_CalPHORPSelect::QueryFinish()
{
    // In the other modes there is nothing to confirm. The restore itself is handed on as a
    // callback.
    if (m_engine.GetMode() != CCalDataPHORP::kModeRestoreDefaults) {
        return true;
    }
    return ConfirmRestoreDefaults(ProgramTextString(u"the pH and ORP sensors"),
                                  [this] { return m_engine.RestoreDefaults(); });
}
