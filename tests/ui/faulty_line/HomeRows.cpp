// The Home panel's readings and the dashboard's commands, as rows of the table of dialogs on a faulty
// line.
#include "faulty_line/DialogRow.h"

#include "services/FakeHomePollClock.h"

#include "controls/CListCtrlEx.h"
#include "device/Catalogue.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/home/CDlgMainHomeListView.h"
#include "ui/home/CDlgMainHomeMeterView.h"
#include "ui/home/HomeValueText.h"

#include "app/CDlgDashboard.h"
#include "controls/CBitmapButtonEx.h"
#include "services/ILocationMaster.h"
#include "sitedb/CLocation.h"
#include "ui/mydata/CDlgPopUpSiteList.h"

#include <QComboBox>
#include <QDate>

#include <QCoreApplication>

namespace dialogs_on_faulty_line {

// The Home panel's instrument: one sensor on port 1 with Temp (parameter 1) and Pres (parameter 2).
constexpr uint16_t kHomeTempValue = 43000 + 37;
constexpr uint16_t kHomePresValue = 43000 + 37 + 8;
// Each reading of the panel's run finds the instrument's values moved on by this much, so that a
// reading shown again, or the answer to an earlier request, shows.
constexpr float kHomeStep = 1.0f;
constexpr int kHomeCycles = 2;

struct HomeParameter
{
    const char* name;
    uint16_t id;
    uint16_t valueRegister;
};
constexpr HomeParameter kHomeParameters[] = {{"Temp", 1, kHomeTempValue}, {"Pres", 2, kHomePresValue}};

// The readings of the panel's run, in order: the read when Home is shown, then each polling cycle.
std::string HomeReadingName(int reading)
{
    return reading == 0 ? "shown" : "cycle " + std::to_string(reading);
}

// What the meter of the parameter shows: its value, nothing for a value marked as not read, or a text
// that no instrument holds when no meter shows the parameter.
std::string MeterText(const CDlgMainHomeMeterView& meter, uint16_t parameterId)
{
    const QString caption = ToQString(GetParameterName(parameterId)) + QStringLiteral(" - ");
    const QStringList& lines = meter.GetTextLines();
    for (int i = 0; i + 2 < lines.size(); i += 3) {
        if (lines[i + 1].startsWith(caption)) {
            return lines[i] == QString::fromUtf16(kFailedReadingText) ? std::string() : Utf8(lines[i]);
        }
    }
    return "no meter";
}

// What the list's newest row shows of the parameter, as the meter's text does.
std::string ListText(const CDlgMainHomeListView& list, uint16_t parameterId)
{
    const CListCtrlEx& rows = list.List();
    const QString title = ToQString(GetParameterName(parameterId));
    for (int column = CDlgMainHomeListView::kFirstParameterColumn; column < rows.GetColumnCount(); ++column) {
        QString shown;
        if (rows.GetColumnTitle(column, shown) && shown.startsWith(title) && rows.GetItemCount() > 0) {
            const QString text = rows.GetItemText(0, column);
            return text == QString::fromUtf16(kFailedReadingText) ? std::string() : Utf8(text);
        }
    }
    return "no column";
}

void SetHomeValues(velsim::Instrument& i, float step)
{
    for (const HomeParameter& p : kHomeParameters) {
        i.Bank().SetF32(p.valueRegister, i.Bank().GetF32(p.valueRegister) + step);
    }
}

// Home as the main view shows it after a connection: the sensors listed, one read when it is shown,
// then polling for two cycles. The instrument's values move on before each cycle. A polled reading that
// could not be taken is marked in its meter; a lost line is told by the notice to the main view, which
// then disconnects and stops the polling: what the panel shows after it is not looked at.
DialogRow HomeReadingsRow()
{
    return {
        "HomeReadings",
        8,
        [](velsim::Instrument& i) {
            i.Bank().SetF32(kHomeTempValue, 21.25f);
            i.Bank().SetF32(kHomePresValue, 14.75f);
        },
        [](velsim::Instrument& i) {
            Values held;
            for (int reading = 0; reading <= kHomeCycles; ++reading) {
                for (const HomeParameter& p : kHomeParameters) {
                    const float value = i.Bank().GetF32(p.valueRegister) + kHomeStep * reading;
                    held[HomeReadingName(reading) + " " + p.name] = FloatText(value, "%.2f");
                    if (reading == kHomeCycles) {
                        held[std::string("list ") + p.name] = FloatText(value, "%.2f");
                    }
                }
            }
            return held;
        },
        {},
        [](DialogRun& run) {
            ISettings& settings = run.fixture.Settings();
            settings.SetDisplayParameters(u"1,1,2,1,");
            settings.SetDefaultPollUpdateRate(1);
            ParameterSettingArray<CParameterDigitSetting_st> digits;
            for (const HomeParameter& p : kHomeParameters) {
                digits.push_back(
                    std::make_unique<CParameterDigitSetting_st>(CParameterDigitSetting_st{p.id, 2}));
            }
            settings.SetParameterConfigs(digits);
            FakeHomePollClock clock(1709294400);
            CDlgMainHome home(run.fixture.facade, settings, nullptr, &clock);
            home.resize(800, 600);
            const int noticesBefore = run.fixture.notifier.DeviceDisconnects();
            auto lineLost = [&] { return run.fixture.notifier.DeviceDisconnects() > noticesBefore; };
            auto meters = [&](int reading) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents();
                Values fields;
                for (const HomeParameter& p : kHomeParameters) {
                    fields[HomeReadingName(reading) + " " + p.name] = MeterText(home.MeterView(), p.id);
                }
                return fields;
            };
            int moved = 0;
            home.ReloadParameterSettings();
            home.RefreshSensorParameters();
            home.ResetReadings();
            home.ReadSensorsOnce();
            run.Opened(meters(0));
            if (!lineLost()) {
                run.fixture.host.With([](velsim::Instrument& i) { SetHomeValues(i, kHomeStep); });
                ++moved;
                if (home.StartPolling() == 0) {
                    for (int cycle = 1; cycle <= kHomeCycles; ++cycle) {
                        EXPECT_TRUE(clock.WaitForWaits(static_cast<size_t>(cycle)));
                        if (lineLost()) {
                            break;
                        }
                        Values fields = meters(cycle);
                        if (cycle == kHomeCycles) {
                            for (const HomeParameter& p : kHomeParameters) {
                                fields[std::string("list ") + p.name] = ListText(home.ListView(), p.id);
                            }
                        } else {
                            run.fixture.host.With([](velsim::Instrument& i) { SetHomeValues(i, kHomeStep); });
                            ++moved;
                            clock.ReleaseWait();
                        }
                        run.Opened(fields);
                    }
                    home.StopPolling();
                }
            }
            // The instrument holds its first values again, as the row's registers say.
            run.fixture.host.With([moved](velsim::Instrument& i) { SetHomeValues(i, -kHomeStep * moved); });
        },
        {},
        {},
        [](velsim::InstrumentDescription& desc) {
            desc.sensors.resize(1);
            // A sensor that measures at once: a read that gets no answer waits the line's time-out.
            desc.sensors[0].warmupMs = 0;
            desc.sensors[0].fastestMs = 50;
            desc.sensors[0].parameters = {{1, 1, 21.25f}, {2, 17, 14.75f}};
            desc.logs.clear();
        },
        true};
}

// The dashboard's site: the user picks a site of the site database, whose name and coordinates go to
// the instrument.
constexpr uint16_t kSiteNameRegister = 49051;
constexpr uint16_t kLatitudeRegister = 49083;
constexpr uint16_t kLongitudeRegister = 49087;
constexpr uint16_t kElevationRegister = 49091;

std::string CoordinateText(double value)
{
    return QString::number(value, 'g', 6).toStdString();
}

void AddDashboardSite(const char16_t* name, double latitude, double longitude, double elevation)
{
    CLocation site;
    if (GetLocationMasterInterface()->GetSite(name, site) == 0) {
        return; // an earlier run of the row put it there
    }
    site.name = name;
    site.latitude = latitude;
    site.longitude = longitude;
    site.elevation = elevation;
    site.elevationUnit = 35; // metres
    EXPECT_EQ(GetLocationMasterInterface()->AddSiteRecord(site), 0);
}

// The instrument's site: its name and coordinates.
Values HeldSite(velsim::Instrument& i)
{
    return Values{{"site", QString::fromStdU16String(i.Bank().GetText(kSiteNameRegister, 32)).toStdString()},
                  {"latitude", CoordinateText(i.Bank().GetF64(kLatitudeRegister))},
                  {"longitude", CoordinateText(i.Bank().GetF64(kLongitudeRegister))},
                  {"elevation", CoordinateText(i.Bank().GetF64(kElevationRegister))}};
}

// The box names the site by its name in quotes and each coordinate after its word.
std::string SiteInBox(const std::string& field, const std::string& value)
{
    return field == "site" ? "\"" + value + "\"" : field + " " + value;
}

DialogRow DashboardSiteRow()
{
    return {
        "DashboardSite",
        1,
        [](velsim::Instrument& i) {
            i.Bank().SetText(kSiteNameRegister, u"Old Bore", 32);
            i.Bank().SetF64(kLatitudeRegister, 52.5);
            i.Bank().SetF64(kLongitudeRegister, 5.25);
            i.Bank().SetF64(kElevationRegister, 2.5);
        },
        HeldSite,
        {{"site", "River Gauge"}, {"latitude", "47.25"}, {"longitude", "-122.5"}, {"elevation", "30.5"}},
        [](DialogRun& run) {
            AddDashboardSite(u"Old Bore", 52.5, 5.25, 2.5);
            AddDashboardSite(u"River Gauge", 47.25, -122.5, 30.5);
            CDlgDashboard dashboard(run.fixture.facade, *GetLocationMasterInterface());
            dashboard.ShowDeviceInfo(true);
            dashboard.FillSiteCombo();
            dashboard.RefreshFromHeartbeat();
            auto* sites = Item<QComboBox>(dashboard, kSiteComboId);
            run.Opened({{"site", Utf8(sites->currentText())}});
            const int index = sites->findText(run.Typed("site"));
            ASSERT_GE(index, 0);
            run.Act([&] {
                sites->setCurrentIndex(index);
                emit sites->activated(index);
            });
        },
        SiteInBox};
}

// The dashboard's site list: it opens with the instrument's site selected, whose coordinates differ from
// the site database's; the user answers that the instrument takes the database's (No), and they are
// written to it.
DialogRow DashboardSiteListRow()
{
    constexpr uint32_t kChooseSideQuestion = 586;
    DialogRow row = {
        "DashboardSiteList",
        1,
        [](velsim::Instrument& i) {
            i.Bank().SetText(kSiteNameRegister, u"Lower Weir", 32);
            i.Bank().SetF64(kLatitudeRegister, 52.5);
            i.Bank().SetF64(kLongitudeRegister, 5.25);
            i.Bank().SetF64(kElevationRegister, 2.5);
        },
        HeldSite,
        {{"site", "Lower Weir"}, {"latitude", "47.25"}, {"longitude", "-122.5"}, {"elevation", "30.5"}},
        [](DialogRun& run) {
            AddDashboardSite(u"Lower Weir", 47.25, -122.5, 30.5);
            run.fixture.boxes->SetAnswer(kMessageBoxIdNo);
            CDlgDashboard dashboard(run.fixture.facade, *GetLocationMasterInterface());
            dashboard.ShowDeviceInfo(true);
            dashboard.FillSiteCombo();
            dashboard.RefreshFromHeartbeat();
            run.Opened({});
            ModalDialogDriver<CDlgPopUpSiteList> driver([&](CDlgPopUpSiteList& list) {
                const int selected = list.List()->GetFirstSelectedItem();
                EXPECT_EQ(selected < 0 ? std::string() : Utf8(list.List()->GetItemText(selected, 0)),
                          "Lower Weir")
                    << "the list opens with the instrument's site selected";
                list.reject();
            });
            run.Act([&] { Item<QAbstractButton>(dashboard, kSiteButtonId)->click(); });
        },
        SiteInBox};
    row.questions = {kChooseSideQuestion};
    return row;
}

// The dashboard's time sync: the instrument's clock, a few years behind, set to the PC's.
DialogRow DashboardTimeSyncRow()
{
    return {"DashboardTimeSync",
            1,
            {},
            [](velsim::Instrument& i) {
                const int year = CDeviceTime(i.DeviceNow().seconds, 0).ToSystemTime().wYear;
                return Values{{"year", std::to_string(year)}};
            },
            {{"year", std::to_string(QDate::currentDate().year())}},
            [](DialogRun& run) {
                CDlgDashboard dashboard(run.fixture.facade, *GetLocationMasterInterface());
                dashboard.ShowDeviceInfo(true);
                dashboard.RefreshFromHeartbeat();
                run.Opened({});
                run.Press(Item<QAbstractButton>(dashboard, kTimeSyncButtonId));
            },
            {},
            {},
            [](velsim::InstrumentDescription& desc) { desc.device.clockOffsetSeconds = -3 * 366 * 86400; }};
}

} // namespace dialogs_on_faulty_line
