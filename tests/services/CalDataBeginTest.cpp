/*
 * Runs one test over a table of calibration engines whose Begin the instrument refuses. Each case
 * connects its instrument, starts a fresh engine and lets it reach its first wait on the clock
 * before the faults go in, so that Start does not meet them. The refusal must reach the caller as
 * a nonzero code and the user as one message box, and leave the engine idle.
 */
#include "CalEngineFixture.h"

#include "support/SimFaults.h"

#include "services/CCalDataConductivity.h"
#include "services/CCalDataOlvar.h"
#include "services/CCalDataPHORP.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A Begin the instrument refuses: which engine on which instrument, the faults that refuse it and the
// box that says so.
struct RefusedBegin
{
    const char* name;
    uint16_t typeId;
    uint32_t port;
    std::function<std::unique_ptr<CCalData>(IHomePollClock*)> make;
    std::vector<std::string> faults;
    const char16_t* format;
    const char16_t* caption;
};

// GoogleTest finds this through the argument's namespace; without it a failing case would be
// printed as raw bytes.
void PrintTo(const RefusedBegin& c, std::ostream* os)
{
    *os << c.name;
}

std::unique_ptr<CCalData> Conductivity(IHomePollClock* clock)
{
    return std::make_unique<CCalDataConductivity>(clock);
}

std::unique_ptr<CCalData> Olvar(IHomePollClock* clock)
{
    return std::make_unique<CCalDataOlvar>(clock);
}

std::unique_ptr<CCalData> PHORP(IHomePollClock* clock)
{
    auto engine = std::make_unique<CCalDataPHORP>(clock);
    engine->SetMode(CCalDataPHORP::kModePH);
    return engine;
}

// A fault without a function number refuses reads too, so the first conductivity case fails while
// saving the old values. The second refuses only the Modbus writes, functions 6 and 16: the old
// values are read, and the failure comes at the change of mode.
const RefusedBegin kRefusedBegins[] = {
    {"ConductivityCannotReadItsCalibration", 5, 1, Conductivity, {"exception:4"},
     u"Failed to save old calibration values: %08X", u"Conductivity Calibration Error"},
    {"ConductivityCannotEnterCalibrationMode", 5, 1, Conductivity, {"exception:4,fn=6", "exception:4,fn=16"},
     u"Failed to set device to calibration mode: %08X", u"Conductivity Calibration Error"},
    {"OlvarCannotEnterCalibrationMode", 19, 1, Olvar, {"exception:4"},
     u"Failed to set device to calibration mode: %08X", u"Olvar Calibration Error"},
    {"PHORPCannotEnterCalibrationMode", 18, 4, PHORP, {"exception:4"},
     u"Failed to set device to calibration mode: %08X", u"pHORP Calibration Error"},
};

class CalDataBeginTest : public CalEngineTest, public testing::WithParamInterface<RefusedBegin>
{
};

TEST_P(CalDataBeginTest, ARefusedBeginShowsItsBoxReturnsTheCodeAndCollectsNothing)
{
    const RefusedBegin& c = GetParam();
    Connect(Instrument(c.typeId));
    std::unique_ptr<CCalData> engine = c.make(&clock);
    ASSERT_EQ(engine->Start(device, SensorAt(c.port), &owner), 0u);
    ASSERT_TRUE(clock.WaitForWaits(1));
    for (const std::string& fault : c.faults) {
        AddFaultFromNow(host, fault);
    }

    const uint32_t result = engine->Begin();
    // Cleared so that the cycle below is not refused: with readings coming in again, the silence
    // shows that nothing is being collected.
    host.Faults().Clear();

    EXPECT_NE(result, 0u);
    const std::vector<MessageBoxRequest> shown = boxes.Requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, CWideString(c.format, result));
    EXPECT_EQ(shown[0].caption, CWideString(c.caption));
    EXPECT_EQ(engine->GetState(), kCalStateIdle);
    // The next cycle reads on without counting anything.
    NextCycle();
    EXPECT_EQ(owner.Count(WM_CALDATA_ENOUGHREADINGS), 0u);
    EXPECT_EQ(owner.Count(WM_CALDATA_ERROR), 0u);
}

// GoogleTest accepts only letters, digits and underscores in these names, so the names in the
// table have no spaces.
INSTANTIATE_TEST_SUITE_P(Engines, CalDataBeginTest, testing::ValuesIn(kRefusedBegins),
                         [](const testing::TestParamInfo<RefusedBegin>& info) { return std::string(info.param.name); });

} // namespace
