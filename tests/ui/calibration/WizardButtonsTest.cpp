/*
 * Checks the button layout of four setup and calibration wizards, each opened on a simulated
 * instrument. The three calibration wizards open modally from the panel, so a driver callback
 * inspects them and then closes them. The level wizard is built and shown directly.
 */
#include "CalibrationFixture.h"

#include "controls/CBitmapButtonEx.h"
#include "ui/calibration/CDlgWizFrame_CalConductivity.h"
#include "ui/calibration/CDlgWizFrame_CalOlvar.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"

namespace {

// Every shown button of the window lies whole inside it, and no two of them overlap.
void ExpectButtonsWholeAndApart(QWidget& window)
{
    QList<CBitmapButtonEx*> shown;
    // Direct children only: their geometry is in the window's own coordinates, so it can be
    // compared with the window's rect.
    for (CBitmapButtonEx* button :
         window.findChildren<CBitmapButtonEx*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->isVisible()) {
            shown.append(button);
        }
    }
    // A failure here returns from this helper only, so the caller still goes on to reject its
    // wizard.
    ASSERT_GE(shown.size(), 3);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QRect button = shown[i]->geometry();
        EXPECT_TRUE(window.rect().contains(button))
            << window.windowTitle().toStdString() << ": " << button.x() << "," << button.y() << " "
            << button.width() << "x" << button.height() << " in " << window.width() << "x" << window.height();
        // Starting at i + 1 tests each pair once: three buttons give three comparisons.
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(button.intersects(shown[j]->geometry())) << window.windowTitle().toStdString();
        }
    }
}

class WizardButtonsTest : public CalibrationTest
{
protected:
    // Opens the wizard of the row's sensor from the panel and looks at its buttons.
    template <class Wizard> void ExpectOnWizard(uint16_t deviceType, int row)
    {
        ConnectTo(velsim::InstrumentDescription::Defaults(deviceType));
        ASSERT_TRUE(SelectRow(row));
        // Set up before the panel call below, which blocks while the wizard is open.
        ModalDialogDriver<Wizard> driver([&](Wizard& wizard) {
            WaitForEngine();
            ExpectButtonsWholeAndApart(wizard);
            wizard.reject();
        });
        EXPECT_TRUE(panel->CalibrateSelectedSensor());
        // Without this, a wizard that never opened would leave its buttons unchecked unnoticed.
        EXPECT_TRUE(driver.Acted());
    }
};

TEST_F(WizardButtonsTest, TheConductivityWizardShowsItsButtonsWhole)
{
    ExpectOnWizard<CDlgWizFrame_CalConductivity>(10, 0);
}

TEST_F(WizardButtonsTest, ThePHORPWizardShowsItsButtonsWhole)
{
    ExpectOnWizard<CDlgWizFrame_CalPHORP>(18, 3);
}

TEST_F(WizardButtonsTest, TheOpticalDOWizardShowsItsButtonsWhole)
{
    ExpectOnWizard<CDlgWizFrame_CalOlvar>(12, 0);
}

TEST_F(WizardButtonsTest, TheLevelWizardShowsItsButtonsWhole)
{
    ConnectTo(velsim::InstrumentDescription::Defaults(1));
    CDlgWizardLevelSetupBase wizard(facade);
    // Before this the buttons are not visible and none would be collected.
    wizard.show();
    ExpectButtonsWholeAndApart(wizard);
}

} // namespace
