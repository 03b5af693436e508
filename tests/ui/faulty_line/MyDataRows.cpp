// The My Data forms that write to the connected instrument, as rows of the table of dialogs on a faulty
// line: the site form of the instrument's own site, whose Save writes the site into the instrument.
#include "faulty_line/DialogRow.h"

#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "support/qt/NullMainView.h"
#include "ui/mydata/CDlgPanelMyDataViewSite.h"
#include "ui/mydata/SiteFormControls.h"

#include <QCheckBox>

namespace dialogs_on_faulty_line {

namespace {

constexpr uint16_t kFormSiteNameRegister = 49051;
constexpr uint16_t kFormLatitudeRegister = 49083;
constexpr uint16_t kFormLongitudeRegister = 49087;
constexpr uint16_t kFormElevationRegister = 49091;
constexpr double kFormLatitude = 47.25;
constexpr double kFormLongitude = 5.25;
constexpr double kFormElevation = 30.5;

std::string FormCoordinateText(double value)
{
    return QString::number(value, 'g', 6).toStdString();
}

// The main view whose facade the form asks for the connected instrument.
class FormMainView : public NullMainView
{
public:
    explicit FormMainView(CMVesk& vesk) : m_vesk(vesk) {}
    CMVesk* GetVesk() override { return &m_vesk; }

private:
    CMVesk& m_vesk;
};

} // namespace

// The site form of the site the instrument holds: the user gives it another latitude and presses Save,
// which stores the site and writes it into the instrument. The form shows the site database's values,
// none of the instrument's.
DialogRow MyDataSiteRow()
{
    return {"MyDataSite",
            1,
            [](velsim::Instrument& i) {
                i.Bank().SetText(kFormSiteNameRegister, u"Well Field", 32);
                i.Bank().SetF64(kFormLatitudeRegister, kFormLatitude);
                i.Bank().SetF64(kFormLongitudeRegister, kFormLongitude);
                i.Bank().SetF64(kFormElevationRegister, kFormElevation);
            },
            [](velsim::Instrument& i) {
                return Values{
                    {"site",
                     QString::fromStdU16String(i.Bank().GetText(kFormSiteNameRegister, 32)).toStdString()},
                    {"latitude", FormCoordinateText(i.Bank().GetF64(kFormLatitudeRegister))},
                    {"longitude", FormCoordinateText(i.Bank().GetF64(kFormLongitudeRegister))},
                    {"elevation", FormCoordinateText(i.Bank().GetF64(kFormElevationRegister))}};
            },
            {{"latitude", "45.5"}},
            [](DialogRun& run) {
                // The site database holds the site as the instrument does (an earlier run's Save stays).
                CLocation site;
                site.name = u"Well Field";
                site.latitude = kFormLatitude;
                site.longitude = kFormLongitude;
                site.elevation = kFormElevation;
                site.elevationUnit = 35; // metres
                ILocationMaster& sites = *GetLocationMasterInterface();
                CLocation stored;
                if (sites.GetSite(site.name, stored) == 0) {
                    ASSERT_EQ(sites.ReplaceSite(site.name, site), 0);
                } else {
                    ASSERT_EQ(sites.AddSiteRecord(site), 0);
                }
                FormMainView view(run.fixture.facade);
                CDlgPanelMyDataViewSite form(nullptr, CDlgPanelMyDataViewSite::kModeExisting,
                                             QStringLiteral("Well Field"));
                form.LoadForm();
                form.show();
                run.Opened({});
                SiteFormControls& controls = form.Controls();
                controls.CoordinatesCheck()->setChecked(true);
                controls.EnableCoordinateControls(true);
                controls.LatitudeEdit()->setText(run.Typed("latitude"));
                run.Act([&] { form.ApplySiteForm(); });
            },
            // The box names each coordinate after its word.
            [](const std::string& field, const std::string& value) { return field + " " + value; }};
}

} // namespace dialogs_on_faulty_line
