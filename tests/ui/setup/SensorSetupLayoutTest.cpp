// The sensor set-up windows drawn whole: the level wizard's buttons in one row, names and units beside
// their values, against the test instrument.
#include "ProbeSetupFixture.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"
#include "controls/CImageExt.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupDynamicSpGravity.h"
#include "ui/logging/GravityCoordinateFields.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgPopup_SensorSetup_Zephal.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"
#include "ui/setup/CDlgWizardLevelSetupConversionType.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionComboBox>

namespace {

// Shows the set-up windows against the test instrument and measures their widgets, so that a cut
// bitmap, a clipped name or a misplaced unit fails as a number. Windows that read the instrument
// are built after Serve() has connected the facade, whereas the gravity popups take their values
// from a configuration object. Geometry is read only once a window is shown. The gravity popups
// run modally, so their checks sit in a driver's callback.
class SensorSetupLayoutTest : public ProbeSetupTest
{
protected:
    void Serve(uint16_t typeId)
    {
        ServeOnPtyWith(Instrument(typeId));
        // Keeps background readings off the line while a window is being measured.
        facade.EnableHeartbeatPolling(false);
    }
    // Where a bitmap button shows its bitmap: from its top left corner, cut by the button.
    static QRect DrawnBitmap(const QWidget& window, int id, int bitmap)
    {
        const auto* button = FindControl<QAbstractButton>(&window, id);
        // A missing or hidden button gives an empty rectangle, which the callers' isEmpty() checks
        // turn into a failure.
        if (!button || !button->isVisible()) {
            return {};
        }
        const QSize size = CDpiTools().ScaleSize(LoadBitmapResource(bitmap).size());
        // The intersection keeps the part that can be seen: a bitmap 100 wide on a button 80 wide
        // counts as 80.
        return QRect(button->geometry().topLeft(), size) & button->geometry();
    }
};

TEST_F(SensorSetupLayoutTest, TheLevelWizardsLastStepShowsOkAndCancelLevelWithBack)
{
    Serve(1);
    CDlgWizardLevelSetupBase wizard(facade);
    wizard.show();
    // Two clicks on Next lead from the first page to the third and last, the gravity page.
    for (int step = 0; step < 2; ++step) {
        FindControl<QAbstractButton>(&wizard, CDlgWizardLevelSetupBase::kNextButton)->click();
    }
    ASSERT_TRUE(wizard.GravityPage().isVisible());
    // Next gives its place to OK on the last step.
    const QRect back = DrawnBitmap(wizard, CDlgWizardLevelSetupBase::kBackButton, 261);
    ASSERT_FALSE(back.isEmpty());
    for (const auto& [id, bitmap] : {std::pair{CDlgWizardLevelSetupBase::kFinishButton, 396},
                                     std::pair{CDlgWizardLevelSetupBase::kLastStepCancelButton, 274}}) {
        SCOPED_TRACE(id);
        const QRect drawn = DrawnBitmap(wizard, id, bitmap);
        ASSERT_FALSE(drawn.isEmpty());
        // QRect::center() rounds to whole pixels, so bitmaps whose heights differ by one may be a
        // pixel apart and still share the row.
        EXPECT_LE(std::abs(drawn.center().y() - back.center().y()), 1);
    }
}

TEST_F(SensorSetupLayoutTest, TheLevelWizardsModePageShowsTheWholeDiagramOfTheMode)
{
    Serve(1);
    CDlgWizardLevelSetupBase wizard(facade);
    wizard.show();
    CDlgWizardLevelSetupMeasurementMode& page = wizard.ModePage();
    ASSERT_TRUE(page.isVisible());
    const auto* diagram = FindControl<CImageExt>(&page, CDlgWizardLevelSetupMeasurementMode::kDiagram);
    ASSERT_NE(diagram, nullptr);
    EXPECT_TRUE(diagram->isVisible());
    // Size and containment are both needed: a shrunken label would cut the bitmap, and a
    // full-sized one reaching past the page would be cut by the page. isVisible() notices neither.
    EXPECT_EQ(diagram->size(), CDpiTools().ScaleSize(LoadBitmapResource(463).size()));
    EXPECT_TRUE(page.rect().contains(diagram->geometry()));
}

TEST_F(SensorSetupLayoutTest, TheOpticalProbesParameterListShowsItsNameWhole)
{
    Serve(12);
    CDlgPopupSensorSetup dialog(facade);
    // The port is chosen before the dialog is shown, so that the list is that of the sensor on
    // port 1.
    dialog.SetPortNumber(1);
    dialog.show();
    // Lets pending show and layout events run, so that the sizes measured below are the final
    // ones.
    QCoreApplication::processEvents();
    auto* list = FindControl<QComboBox>(&dialog, CDlgPopupSensorSetup::kParameterCombo);
    ASSERT_GT(list->count(), 0);
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.rect = list->rect();
    // The style is asked for the text area alone, since the frame and the arrow button take part
    // of the combo box's width.
    const QRect room = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    // Every entry is measured, not just the current one, because any of them may be selected.
    for (int item = 0; item < list->count(); ++item) {
        EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(item)), room.width())
            << list->itemText(item).toStdString();
    }
}

TEST_F(SensorSetupLayoutTest, TheProbeSetupNamesTheUnitBesideEachValue)
{
    Serve(12);
    CDlgPopup_SensorSetup_Zephal dialog(facade);
    dialog.show();
    for (const auto& [id, unit] : {std::pair{CDlgPopup_SensorSetup_Zephal::kBarometricEdit, "mbar"},
                                   std::pair{CDlgPopup_SensorSetup_Zephal::kSalinityEdit, "PSU"}}) {
        SCOPED_TRACE(unit);
        const QRect edit = FindControl<QLineEdit>(&dialog, id)->geometry();
        const QLabel* label = nullptr;
        // The unit labels are found by their text; if several carry the same text, the last one
        // found is used.
        for (const QLabel* candidate : dialog.findChildren<QLabel*>()) {
            if (candidate->text() == QString::fromLatin1(unit)) {
                label = candidate;
            }
        }
        ASSERT_NE(label, nullptr);
        // QRect::right() is left + width - 1, the last column inside the edit, so a label that
        // directly adjoins it starts one pixel further.
        EXPECT_GE(label->geometry().left(), edit.right());
        // Passing the edit's own centre as x leaves only the height to be tested: the middle of
        // the label must lie between the edit's top and bottom.
        EXPECT_TRUE(edit.contains(edit.center().x(), label->geometry().center().y()));
    }
}

// The rows of the picture that hold dark (text) pixels, from the first to the last.
int InkHeight(const QImage& image)
{
    // -1 stands for "no dark row found yet", as 0 is a valid row.
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Alpha is tested as well because a fully transparent pixel may be stored as black and
            // would otherwise count as text.
            if (qAlpha(pixel) >= 128 && qGray(pixel) < 128) {
                top = top < 0 ? y : top;
                bottom = y;
                // One dark pixel is enough for a row, so the rest of it need not be read.
                break;
            }
        }
    }
    // Both ends count: rows 4 to 13 give 10. Blank rows in between are included, so text on two
    // lines measures more than one line's height.
    return top < 0 ? 0 : bottom - top + 1;
}

TEST_F(SensorSetupLayoutTest, TheGravityPopupsShowTheCoordinatesWithTheirDigitsAndTheDensityUnitUnbroken)
{
    Serve(1);
    CLogConfigurationData_s config;
    config.levelSetup.advancedLatitude = 52.0907;
    config.levelSetup.advancedElevation = 2.5;
    config.levelSetup.advancedElevationUnitId = 35;
    config.levelSetup.advancedDensity = 1.0f;
    {
        // Has its own block so that this popup and its driver are gone before the second popup is
        // opened on the same configuration.
        CDlgWizardLogSetupDynamicSpGravity popup;
        popup.SetWizardConfig(&config);
        ModalDialogDriver<CDlgWizardLogSetupDynamicSpGravity> driver([](CDlgWizardLogSetupDynamicSpGravity& shown) {
            // Twelve significant digits with the trailing zeros kept: 52.0907 gets ten decimals
            // and, below, 2.5 gets eleven.
            EXPECT_EQ(FindControl<QLineEdit>(&shown, GravityCoordinateFields::kLatitudeEdit)->text(), "52.0907000000");
            EXPECT_EQ(FindControl<QLineEdit>(&shown, GravityCoordinateFields::kElevationEdit)->text(), "2.50000000000");
            shown.reject();
        });
        popup.exec();
        EXPECT_TRUE(driver.Acted());
    }
    CDlgWizardLogSetupConversionAdvanced popup;
    popup.SetWizardConfig(&config);
    ModalDialogDriver<CDlgWizardLogSetupConversionAdvanced> driver([](CDlgWizardLogSetupConversionAdvanced& shown) {
        EXPECT_EQ(FindControl<QLineEdit>(&shown, GravityCoordinateFields::kLatitudeEdit)->text(), "52.0907000000");
        EXPECT_EQ(FindControl<QLineEdit>(&shown, GravityCoordinateFields::kElevationEdit)->text(), "2.50000000000");
        for (const int id : {CDlgWizardLogSetupConversionAdvanced::kDensityUnitLabel,
                             CDlgWizardLogSetupConversionAdvanced::kDensityNote}) {
            auto* label = FindControl<QLabel>(&shown, id);
            // The unit must be there as plain, unbroken text, without markup or a line break
            // inside it.
            EXPECT_TRUE(label->text().contains("g/cm3")) << label->text().toStdString();
            // Ink lower than one line spacing means a single line. Had the label wrapped, the ink
            // would run from the first line into the second and exceed it.
            EXPECT_LT(InkHeight(label->grab().toImage()), label->fontMetrics().lineSpacing())
                << label->text().toStdString();
        }
        shown.reject();
    });
    popup.exec();
    EXPECT_TRUE(driver.Acted());
}

} // namespace
