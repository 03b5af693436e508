// The diagnostics of the instrument families and the Device Setup page's commands, as rows of the
// table of dialogs on a faulty line. Each diagnostics dialog opens from the page's Diagnostics command.
#include "faulty_line/DialogRow.h"

#include "controls/ControlIds.h"
#include "families/CBlueToothSkellet.h"
#include "families/CZephalSensorView.h"
#include "ui/setup/CCtrlPage_DiagsCond.h"
#include "ui/setup/CCtrlPage_DiagsLevel.h"
#include "ui/setup/CCtrlPage_DiagsOlvar.h"
#include "ui/setup/CCtrlPage_DiagsPHORP.h"
#include "ui/setup/CDlgPopUpDiagnostics.h"
#include "ui/setup/CDlgPopUpDiagnostics_OVR2.h"
#include "ui/setup/CDlgPopUpDiagnostics_Quenby.h"
#include "ui/setup/CDlgPopUpDiagnostics_Zephal.h"
#include "ui/setup/CDlgPopupDiagnostics_BTSK.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QPlainTextEdit>

#include <bit>

namespace dialogs_on_faulty_line {

namespace {

constexpr uint16_t kCacheTimeoutRegister = 49463;

std::string CacheTimeoutText(velsim::Instrument& i)
{
    return std::to_string(i.Bank().Get(kCacheTimeoutRegister));
}

// Opens the page's diagnostics of the connected instrument; act runs once the dialog is up, and a
// dialog still up after it is cancelled.
template <class Dialog> void RunDiagnosticsFromPage(DialogRun& run, const std::function<void(Dialog&)>& act)
{
    ModalDialogDriver<Dialog> driver([&](Dialog& d) {
        act(d);
        if (d.isVisible()) {
            d.reject();
        }
    });
    run.fixture.panel->OpenDiagnosticsForDevice();
}

// Enters the text in the dialog's edit and presses the Set beside it.
void EnterAndSet(DialogRun& run, QWidget& d, int editId, int setId, const std::string& field)
{
    Item<QLineEdit>(d, editId)->setText(run.Typed(field));
    run.Press(Item<QAbstractButton>(d, setId));
}

} // namespace

// The conductivity sonde's diagnostics: its cell and TDS set-up; Set writes the cache time-out.
DialogRow SondeDiagnosticsRow()
{
    using Sonde = CDlgPopUpDiagnostics_OVR2;
    constexpr uint16_t kCellOffset = 40128;
    constexpr uint16_t kCellConstant = 40130;
    constexpr uint16_t kTdsFactor = 40152;
    return {"SondeDiagnostics",
            10,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(kCellOffset, 0.75f);
                i.Bank().SetF32(kCellConstant, 1.25f);
                i.Bank().SetF32(kTdsFactor, 0.68f);
                i.Bank().Set(kCacheTimeoutRegister, 1500);
            },
            [](velsim::Instrument& i) {
                return Values{{"cell offset", NumberText(i.Bank().GetF32(kCellOffset))},
                              {"cell constant", NumberText(i.Bank().GetF32(kCellConstant))},
                              {"TDS factor", NumberText(i.Bank().GetF32(kTdsFactor))},
                              {"cache time-out", CacheTimeoutText(i)}};
            },
            {{"cache time-out", "900"}},
            [](DialogRun& run) {
                RunDiagnosticsFromPage<Sonde>(run, [&](Sonde& d) {
                    run.Opened(
                        {{"cell offset", Utf8(EditText(d, Sonde::kCellOffsetEdit))},
                         {"cell constant", Utf8(EditText(d, Sonde::kCellConstantEdit))},
                         {"TDS factor", Utf8(EditText(d, Sonde::kTdsFactorEdit))},
                         {"cache time-out", Utf8(EditText(d, diagnostics_rows::kCacheTimeout.editId))}});
                    EnterAndSet(run, d, diagnostics_rows::kCacheTimeout.editId, kDiagnosticsSetButton,
                                "cache time-out");
                });
            }};
}

// The optical DO probe's diagnostics: its defaults and cache time-out; Set writes the default
// barometric pressure.
DialogRow OxygenProbeDiagnosticsRow()
{
    using Probe = CDlgPopUpDiagnostics_Zephal;
    constexpr uint16_t kDefaultSalinity = 40120;
    constexpr uint16_t kDefaultBarometric = 40124;
    return {"OxygenProbeDiagnostics",
            12,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(kDefaultSalinity, 11.0f);
                i.Bank().SetF32(kDefaultBarometric, 990.0f);
                i.Bank().Set(kCacheTimeoutRegister, 1500);
            },
            [](velsim::Instrument& i) {
                return Values{{"salinity", NumberText(i.Bank().GetF32(kDefaultSalinity))},
                              {"barometric", NumberText(i.Bank().GetF32(kDefaultBarometric))},
                              {"cache time-out", CacheTimeoutText(i)}};
            },
            {{"barometric", "980"}},
            [](DialogRun& run) {
                RunDiagnosticsFromPage<Probe>(run, [&](Probe& d) {
                    run.Opened(
                        {{"salinity", Utf8(EditText(d, Probe::kDefaultSalinityEdit))},
                         {"barometric", Utf8(EditText(d, Probe::kDefaultBaroEdit))},
                         {"cache time-out", Utf8(EditText(d, diagnostics_rows::kCacheTimeout.editId))}});
                    EnterAndSet(run, d, Probe::kDefaultBaroEdit, Probe::kSetDefaultBaroButton, "barometric");
                });
            }};
}

// The control unit's diagnostics: its external voltage and cache time-out; Set writes the cache
// time-out.
DialogRow ControlUnitDiagnosticsRow()
{
    using Unit = CDlgPopUpDiagnostics_Quenby;
    constexpr uint16_t kExternalVoltage = 47001;
    return {"ControlUnitDiagnostics",
            0x8000,
            [](velsim::Instrument& i) {
                i.Bank().Set(kExternalVoltage, 12150);
                i.Bank().Set(kCacheTimeoutRegister, 1500);
            },
            [](velsim::Instrument& i) {
                return Values{{"external voltage", std::to_string(i.Bank().Get(kExternalVoltage))},
                              {"cache time-out", CacheTimeoutText(i)}};
            },
            {{"cache time-out", "900"}},
            [](DialogRun& run) {
                RunDiagnosticsFromPage<Unit>(run, [&](Unit& d) {
                    run.Opened(
                        {{"external voltage", Utf8(EditText(d, diagnostics_rows::kExternalVoltage.editId))},
                         {"cache time-out", Utf8(EditText(d, diagnostics_rows::kCacheTimeout.editId))}});
                    EnterAndSet(run, d, diagnostics_rows::kCacheTimeout.editId, kDiagnosticsSetButton,
                                "cache time-out");
                });
            }};
}

// The paged diagnostics, here of a level logger, which has the page of fewest reads (the multi-sensor
// sonde's first page has three times as many): the cache time-out and external voltage, and the level
// page's gravity and reference.
DialogRow PagedDiagnosticsRow()
{
    using Paged = CDlgPopUpDiagnostics;
    using LevelPage = CCtrlPage_DiagsLevel;
    constexpr uint16_t kExternalVoltage = 47001;
    constexpr uint16_t kGravity = 40100;
    constexpr uint16_t kReference = 40104;
    return {"PagedDiagnostics",
            6,
            [](velsim::Instrument& i) {
                i.Bank().Set(kExternalVoltage, 12150);
                i.Bank().Set(kCacheTimeoutRegister, 1500);
                i.Bank().SetF32(kGravity, 1.012f);
                i.Bank().SetF32(kReference, 1.5f);
            },
            [](velsim::Instrument& i) {
                return Values{{"external voltage", std::to_string(i.Bank().Get(kExternalVoltage))},
                              {"cache time-out", CacheTimeoutText(i)},
                              {"gravity", NumberText(i.Bank().GetF32(kGravity))},
                              {"reference", NumberText(i.Bank().GetF32(kReference))}};
            },
            {},
            [](DialogRun& run) {
                Paged dialog(run.fixture.panel.get());
                ASSERT_EQ(dialog.AttachDevice(run.fixture.facade.GetDevice()), 0u);
                RunModal<Paged>(dialog, [&](Paged& d) {
                    LevelPage& page = *d.LevelPage();
                    run.Opened({{"external voltage", Utf8(EditText(d, Paged::kExternalVoltageEdit))},
                                {"cache time-out", Utf8(EditText(d, Paged::kCacheTimeoutEdit))},
                                {"gravity", Utf8(EditText(page, LevelPage::kSpecificGravityEdit))},
                                {"reference", Utf8(EditText(page, LevelPage::kLevelReferenceEdit))}});
                });
            }};
}

namespace {

// A value of a page of the multi-sensor sonde's diagnostics: its field and where the port's sensor block
// keeps it (a float, or a word where `word`).
struct SondeValue
{
    std::string name;
    int editId;
    uint16_t offset;
    bool word = false;
};
struct SondePage
{
    const char* name;
    CDlgPopUpDiagnostics::Page page;
    uint16_t port;
    std::vector<SondeValue> values;
    // The DO page's cap status, from the quality of the sensor's oxygen reading.
    bool capStatus = false;
};

// The quality word of the port's first parameter; a worn cap is its status 5.
uint16_t QualityRegister(velsim::Instrument& i, uint16_t port)
{
    return static_cast<uint16_t>(i.Sensors().BaseOf(port) + velsim::SensorBank::kHeaderSize + 4);
}
constexpr uint16_t kWornCapQuality = 5;
std::string CapStatusOf(velsim::Instrument& i, uint16_t port)
{
    const uint32_t state = TWSystem::CZephalSensorView::StateOfStatus(i.Bank().Get(QualityRegister(i, port)));
    return Utf8(CapStatusText(state).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

uint16_t SondeRegister(velsim::Instrument& i, const SondePage& page, const SondeValue& value)
{
    return static_cast<uint16_t>(i.Sensors().BaseOf(page.port) + value.offset);
}

// The sensor-block offset of the DO sensor's stored value.
uint16_t OlvarOffset(TWSystem::ISensor_Zephal::Value value)
{
    return static_cast<uint16_t>(TWSystem::CZephalSensorView::ValueRegister(value) - 40001);
}

// The sonde's pages: the DO page opens first; the others are read at their button. The pH/ORP sensor
// holds one pH point, so its page reads one point and one segment.
const SondePage& OlvarPage()
{
    using Value = TWSystem::ISensor_Zephal::Value;
    static const SondePage page{
        "SondeOlvarDiagnostics",
        CDlgPopUpDiagnostics::kOlvarPage,
        1,
        {{"default barometric", 2182, OlvarOffset(Value::DefaultBarometricPressure)},
         {"live barometric", 2151, OlvarOffset(Value::LiveBarometricPressure)},
         {"default salinity", 2183, OlvarOffset(Value::DefaultSalinity)},
         {"live salinity", 2184, OlvarOffset(Value::LiveSalinity)},
         {"slope", 2185, OlvarOffset(Value::CalSlope)},
         {"offset", 2186, OlvarOffset(Value::CalOffset)},
         {"DO 100%", 2187, OlvarOffset(Value::CalReadingDO100)},
         {"temperature 100%", 2188, OlvarOffset(Value::CalReadingTemperature100)},
         {"salinity 100%", 2189, OlvarOffset(Value::CalReadingSalinity100)},
         {"barometric 100%", 2190, OlvarOffset(Value::CalReadingBarometricPressure100)},
         {"DO 0%", 2191, OlvarOffset(Value::CalReadingDO0)},
         {"temperature 0%", 2192, OlvarOffset(Value::CalReadingTemperature0)}},
        true};
    return page;
}
const SondePage& ConductivityPage()
{
    using Page = CCtrlPage_DiagsCond;
    static const SondePage page = [] {
        SondePage p{"SondeConductivityDiagnostics",
                    CDlgPopUpDiagnostics::kConductivityPage,
                    2,
                    {{"cell offset", Page::kCellOffsetEdit, 127},
                     {"cell constant", Page::kCellConstantEdit, 129},
                     {"TDS factor", Page::kTdsFactorEdit, 151},
                     {"reference temperature", Page::kReferenceTemperatureEdit, 131},
                     {"alpha", Page::kAlphaEdit, 133}}};
        for (int b = 0; b < Page::kBetaCount; ++b) {
            p.values.push_back(
                {"beta " + std::to_string(b), Page::kFirstBetaEdit + b, static_cast<uint16_t>(135 + 2 * b)});
        }
        return p;
    }();
    return page;
}
const SondePage& PhOrpPage()
{
    using Page = CCtrlPage_DiagsPHORP;
    static const SondePage page{"SondePHORPDiagnostics",
                                CDlgPopUpDiagnostics::kPhOrpPage,
                                4,
                                {{"pH points", Page::kPointCountEdit, 117, true},
                                 {"pH 1", Page::kPointEdits[0][0], 118},
                                 {"pH 1 mV", Page::kPointEdits[0][1], 120},
                                 {"pH 1 temperature", Page::kPointEdits[0][2], 122},
                                 {"pH slope", Page::kSegmentEdits[0][0], 136},
                                 {"pH offset", Page::kSegmentEdits[0][1], 138},
                                 {"ORP solution", Page::kOrpSolutionEdit, 144, true},
                                 {"ORP", Page::kOrpPointEdits[0], 145},
                                 {"ORP mV", Page::kOrpPointEdits[1], 147},
                                 {"ORP temperature", Page::kOrpPointEdits[2], 149},
                                 {"ORP slope", Page::kOrpSlopeEdit, 151},
                                 {"ORP offset", Page::kOrpOffsetEdit, 153}}};
    return page;
}

QWidget& PageOf(CDlgPopUpDiagnostics& d, CDlgPopUpDiagnostics::Page page)
{
    switch (page) {
    case CDlgPopUpDiagnostics::kOlvarPage:
        return *d.OlvarPage();
    case CDlgPopUpDiagnostics::kConductivityPage:
        return *d.ConductivityPage();
    case CDlgPopUpDiagnostics::kLevelPage:
        return *d.LevelPage();
    default:
        return *d.PhOrpPage();
    }
}

// A page of the sonde's diagnostics: its values distinct in the instrument, the dialog opened and, for a
// page other than the first, its button pressed (a line that failed the opening has had its box: the
// page is read on a line that answered it). The page's fields as it shows them.
DialogRow SondePageRow(const SondePage& page)
{
    using Paged = CDlgPopUpDiagnostics;
    return {page.name,
            18,
            [&page](velsim::Instrument& i) {
                float value = 1.25f;
                for (const SondeValue& v : page.values) {
                    if (v.word) {
                        i.Bank().Set(SondeRegister(i, page, v), 1);
                    } else {
                        i.Bank().SetF32(SondeRegister(i, page, v), value += 0.5f);
                    }
                }
                if (page.capStatus) {
                    i.Bank().Set(QualityRegister(i, page.port), kWornCapQuality);
                }
            },
            [&page](velsim::Instrument& i) {
                Values held;
                for (const SondeValue& v : page.values) {
                    held[v.name] = v.word ? std::to_string(i.Bank().Get(SondeRegister(i, page, v)))
                                          : FloatText(i.Bank().GetF32(SondeRegister(i, page, v)), "%.4f");
                }
                if (page.capStatus) {
                    held["cap status"] = CapStatusOf(i, page.port);
                }
                return held;
            },
            {},
            [&page](DialogRun& run) {
                Paged dialog(run.fixture.panel.get());
                ASSERT_EQ(dialog.AttachDevice(run.fixture.facade.GetDevice()), 0u);
                RunModal<Paged>(dialog, [&](Paged& d) {
                    if (page.page != Paged::kOlvarPage) {
                        if (!run.fixture.boxes->Requests().empty()) {
                            run.Opened({});
                            return;
                        }
                        Item<QAbstractButton>(d, Paged::kPageButtons[page.page])->click();
                    }
                    QWidget& shown = PageOf(d, page.page);
                    Values fields;
                    for (const SondeValue& v : page.values) {
                        fields[v.name] = Utf8(EditText(shown, v.editId));
                    }
                    if (page.capStatus) {
                        fields["cap status"] = Utf8(
                            Item<QPlainTextEdit>(shown, CCtrlPage_DiagsOlvar::kCapStatusEdit)->toPlainText());
                    }
                    run.Opened(fields);
                });
            }};
}

} // namespace

// The multi-sensor sonde's diagnostics pages: DO (read as the dialog opens), conductivity and pH/ORP.
DialogRow SondeOlvarDiagnosticsRow()
{
    return SondePageRow(OlvarPage());
}
DialogRow SondeConductivityDiagnosticsRow()
{
    return SondePageRow(ConductivityPage());
}
DialogRow SondePHORPDiagnosticsRow()
{
    return SondePageRow(PhOrpPage());
}

// The Bluetooth cable's settings: its battery voltage and pass key; OK writes a new pass key. Its wake
// schedule is not changed and so must not be written.
DialogRow BluetoothCableRow()
{
    using Cable = CDlgPopupDiagnostics_BTSK;
    constexpr uint16_t kBattery = TWSystem::CBlueToothSkellet::kBatteryVoltageRegister;
    constexpr uint16_t kPasskey = TWSystem::CBlueToothSkellet::kPasskeyRegister;
    constexpr uint16_t kSchedule = TWSystem::CBlueToothSkellet::kScanScheduleRegister;
    constexpr uint16_t kScheduleWords = 9;
    return {"BluetoothCable",
            13,
            [](velsim::Instrument& i) {
                i.Bank().Set(kBattery, 3650);
                i.Bank().Set(kPasskey, 1234);
                for (uint16_t w = 0; w < kScheduleWords; ++w) {
                    i.Bank().Set(static_cast<uint16_t>(kSchedule + w), w % 3 == 0 ? 0x00F0 : 0);
                }
            },
            [](velsim::Instrument& i) {
                std::string schedule;
                for (uint16_t w = 0; w < kScheduleWords; ++w) {
                    schedule += std::to_string(i.Bank().Get(static_cast<uint16_t>(kSchedule + w))) + " ";
                }
                return Values{{"battery", std::to_string(i.Bank().Get(kBattery))},
                              {"pass key", std::to_string(i.Bank().Get(kPasskey))},
                              {"schedule", schedule}};
            },
            {{"pass key", "4321"}},
            [](DialogRun& run) {
                RunDiagnosticsFromPage<Cable>(run, [&](Cable& d) {
                    run.Opened({{"battery", Utf8(EditText(d, Cable::kBatteryEdit))},
                                {"pass key", Utf8(EditText(d, Cable::kPasskeyEdit))}});
                    Item<QLineEdit>(d, Cable::kPasskeyEdit)->setText(run.Typed("pass key"));
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                });
            },
            {},
            [] { return std::string("Skellet updated successfully"); }};
}

// Clear Status of the Device Setup page: the instrument's status word loses its warnings.
DialogRow ClearStatusRow()
{
    using Panel = CDlgMain_ProbeSetup;
    constexpr uint16_t kStatusRegister = 49100;
    return {"ClearStatus",
            1,
            // A calibration warning: the Sensor Calibration lamp is lit.
            [](velsim::Instrument& i) { i.Bank().SetU32(kStatusRegister, 0x0010); },
            [](velsim::Instrument& i) {
                return Values{{"status", std::to_string(i.Bank().GetU32(kStatusRegister))}};
            },
            {{"status", "0"}},
            [](DialogRun& run) {
                run.Opened({});
                run.Press(Item<QAbstractButton>(*run.fixture.panel, Panel::kClearStatusButton));
            },
            // A box names the lamps the status lights.
            [](const std::string&, const std::string& value) {
                constexpr uint32_t kSensorCalibrationText = 941;
                return value == "16" ? LoadMessageText(kSensorCalibrationText).ToUtf8() : value;
            },
            [] { return LoadMessageText(139).ToUtf8(); }};
}

// Go Offline of the Device Setup page, for a logger of the register map that has it.
DialogRow GoOfflineRow()
{
    using Panel = CDlgMain_ProbeSetup;
    constexpr uint16_t kStatusRegister = 49100;
    constexpr uint32_t kOfflineBit = 0x200;
    return {"GoOffline",
            1,
            {},
            [](velsim::Instrument& i) {
                return Values{
                    {"state", (i.Bank().GetU32(kStatusRegister) & kOfflineBit) != 0 ? "offline" : "online"}};
            },
            {{"state", "offline"}},
            [](DialogRun& run) {
                run.Opened({});
                run.Press(Item<QAbstractButton>(*run.fixture.panel, Panel::kGoOfflineButton));
            },
            // A box names the state as the page shows it.
            [](const std::string&, const std::string& value) {
                constexpr uint32_t kOfflineText = 124;
                constexpr uint32_t kOnlineText = 125;
                return LoadMessageText(value == "offline" ? kOfflineText : kOnlineText).ToUtf8().substr(1);
            },
            {},
            [](velsim::InstrumentDescription& desc) { desc.device.registerMap = 2; }};
}

} // namespace dialogs_on_faulty_line
