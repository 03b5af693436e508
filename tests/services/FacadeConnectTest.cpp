// Connecting through the facade: the failure box with its code line, the quiet rule for time-outs,
// the boot-code connection that is connected but not ready, and the readiness test of the wrappers.

#include "FacadeTestSupport.h"

#include "FaultPlan.h"
#include "device/DeviceResultCodes.h"
#include "support/ScopedLanguage.h"
#include "transport/TransportResultCodes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class FacadeConnect : public FacadeTest
{
};

TEST_F(FacadeConnect, ASilentInstrumentShowsTheTimeOutWhenConnecting)
{
    // Both values are set before Connect, to keep the wait for an instrument that does not answer
    // short.
    SetModbusCommValue(u"SlaveIdDiscovery TO", 60);
    SetModbusCommValue(u"SlaveIdDiscoveryRetry", 1);
    ServeOnPty(Instrument());
    velsim::FaultRule silence;
    silence.kind = velsim::FaultKind::Silence;
    host.Faults().Add(silence);
    sink.SetAnswer(kMessageBoxIdNo); // no fall-back over the common settings

    EXPECT_EQ(facade.Connect(SerialConnection()), TWTools::kSerialReadTimeout);
    EXPECT_FALSE(facade.IsConnected());
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    // The question about the fall-back may have left a box of its own, so the number of boxes
    // stays open and the last one is compared.
    EXPECT_EQ(boxes.back(),
              "Unable to connect to device.\nOriginal Error: [81000006] SerialComm - read timeout");
    EXPECT_EQ(sink.Requests().back().style, kMessageBoxIconError);
}

// A TCP/IP connection that frames its requests as on a serial line, to an instrument that speaks
// Modbus-IP: the failure box says the instrument may expect Modbus-IP framing. A Modbus-IP connection
// that gets no answer, and a port where nothing listens, say nothing of the framing.
TEST_F(FacadeConnect, ASerialFramingOverTcpIpSaysInItsFailureBoxThatTheInstrumentMayExpectModbusIp)
{
    SetModbusCommValue(u"SlaveIdDiscovery TO", 60);
    SetModbusCommValue(u"SlaveIdDiscoveryRetry", 1);
    const std::string hint = "\n\nThe instrument may expect Modbus-IP framing: this connection sends %s over "
                             "TCP/IP. Choose the mode \"Modbus-IP\" in its communication settings.";
    struct Case
    {
        // Index of the transmission mode: 0 and 1 are the serial framings listed in names below, 2
        // is Modbus-IP.
        uint32_t mode;
        bool silent;
        bool listening;
        const char* expected; // the box; %s: the mode's name where it gives the hint
    };
    const Case cases[] = {
        {0, false, true, "Unable to connect to device.\nOriginal Error: [810A0005] IPCOMM - read timeout."},
        {1, false, true, "Unable to connect to device.\nOriginal Error: [810A0005] IPCOMM - read timeout."},
        {2, true, true, "Unable to connect to device.\nOriginal Error: [810A0005] IPCOMM - read timeout."},
        {0, false, false, "Unable to connect to device.\nOriginal Error: [810A000A] "},
    };
    // Indexed by mode and holding entries for 0 and 1 alone; the test for mode 2 further down
    // keeps the index in range.
    const char* names[] = {"Modbus-RTU", "Modbus-ASCII"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.silent ? " silent" : "") + (c.listening ? "" : " closed"));
        Serve(Instrument());
        CConnectionParams connection = TcpConnection();
        connection.transmissionModeIndex = c.mode;
        if (c.silent) {
            velsim::FaultRule silence;
            silence.kind = velsim::FaultKind::Silence;
            host.Faults().Add(silence);
        }
        if (!c.listening) {
            // The connection was built while the server ran; stopping it now leaves that
            // connection pointing at a port where nothing listens.
            server.Stop();
        }
        // The sink keeps its requests from case to case, so each case is measured against the
        // count at its start and must add exactly one box.
        const size_t before = sink.Requests().size();
        EXPECT_NE(facade.Connect(connection), 0u);
        EXPECT_FALSE(facade.IsConnected());
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), before + 1);
        std::string expected = c.expected;
        // Where the hint is due, the whole box must match: for mode 1 the two characters of "%s"
        // become "Modbus-ASCII" and the line is appended to the expected text. In the other cases
        // the box must begin with the expected text and must not mention the framing; what follows
        // the code, as after [810A000A], is left open.
        if (c.mode != 2 && c.listening) {
            std::string line = hint;
            line.replace(line.find("%s"), 2, names[c.mode]);
            expected += line;
            EXPECT_EQ(boxes.back(), expected);
        } else {
            EXPECT_EQ(boxes.back().rfind(expected, 0), 0u) << boxes.back();
            EXPECT_EQ(boxes.back().find("Modbus-IP framing"), std::string::npos) << boxes.back();
        }
        // Without this the silence rule would carry over into the next case, and the next Serve
        // would meet a server still running.
        host.Faults().Clear();
        server.Stop();
    }
}

TEST_F(FacadeConnect, AnOrdinaryWrapperKeepsTheTimeOutQuietButShowsOtherFailures)
{
    SetModbusCommValue(u"SlaveIdDiscovery TO", 60);
    ServeOnPty(Instrument());
    ASSERT_EQ(facade.Connect(SerialConnection()), 0u);
    // With polling off, no heartbeat reading meets the faults set below or disturbs the count of
    // boxes.
    facade.EnableHeartbeatPolling(false);
    const size_t boxesAfterConnect = sink.Requests().size();

    velsim::FaultRule silence;
    silence.kind = velsim::FaultKind::Silence;
    host.Faults().Add(silence);
    // The time-out still reaches the caller as a nonzero result; it is just not shown to the user.
    EXPECT_NE(facade.ClearDeviceStatus(), 0u);
    EXPECT_EQ(sink.Requests().size(), boxesAfterConnect);

    // The silence goes first, so that the exception is the only rule in force for the second call.
    host.Faults().Clear();
    velsim::FaultRule exception;
    exception.kind = velsim::FaultKind::Exception;
    // Exception code 2 comes back as result 0x81010002, the code the box must show. The text after
    // the code is not compared.
    exception.value = 2;
    host.Faults().Add(exception);
    EXPECT_NE(facade.ClearDeviceStatus(), 0u);
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), boxesAfterConnect + 1);
    EXPECT_EQ(boxes.back().rfind("Unable to reset device status.\nOriginal Error: [81010002] ", 0), 0u)
        << boxes.back();
}

// A translated program shows its boxes in its language: a message row its table keeps in English in the
// program's own form, and the text of the result code too.
TEST_F(FacadeConnect, AFailureBoxOfATranslatedProgramIsInItsLanguage)
{
    ServeOnPty(Instrument());
    ASSERT_EQ(facade.Connect(SerialConnection()), 0u);
    facade.EnableHeartbeatPolling(false);
    struct Case
    {
        TestLanguage language;
        const char* expected;
    };
    const Case cases[] = {
        {kTestLanguages[3],
         "Не удалось задать название участка.\nИсходная ошибка: [81010002] Исключение Modbus - "
         "Недопустимый адрес данных."},
        {kTestLanguages[2], "Der Standortname kann nicht gesetzt werden.\nUrsprünglicher Fehler: [81010002] "
                            "Modbus-Ausnahme - Unzulässige Datenadresse."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.name);
        // The language must be in force while the box text is put together inside SetSiteInfo. It
        // is scoped to one pass of the loop, so the next case starts from the earlier language.
        const ScopedLanguage scoped(c.language);
        velsim::FaultRule refused;
        refused.kind = velsim::FaultKind::Exception;
        refused.value = 2;
        host.Faults().Add(refused);
        EXPECT_NE(facade.SetSiteInfo(u"Well 4", 0.0, 0.0, 0.0), 0u);
        host.Faults().Clear();
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), c.expected);
    }
}

TEST_F(FacadeConnect, ConnectingTwiceCallsTheServicesOnce)
{
    // The long interval allows at most one heartbeat reading during the test, which keeps the
    // comparison of frame counts below meaningful.
    SetDashboardInterval(60000);
    Serve(Instrument());
    ASSERT_EQ(facade.Connect(TcpConnection()), 0u);
    facade.EnableHeartbeatPolling(false);
    const uint64_t frames = host.Frames();
    // The second call asks for address 9 and gets 0 back, but its parameters are not used: the
    // stored connection keeps address 1 and the instrument sees no new slave id request.
    CConnectionParams other = TcpConnection();
    other.deviceAddress = 9;
    EXPECT_EQ(facade.Connect(other), 0u);
    EXPECT_EQ(facade.GetCurrentConnection().deviceAddress, 1);
    EXPECT_LE(host.Frames(), frames + 1); // at most the heartbeat's first reading
    EXPECT_EQ(facade.GetDeviceType(), 1);
    EXPECT_EQ(facade.GetSerialNumber(), 100001u);
    EXPECT_EQ(facade.GetFirmwareVersionNumber(), 210);
    EXPECT_EQ(facade.GetSlaveIdWord2(), 105);
    EXPECT_EQ(facade.GetSlaveIdWord3(), 3);
}

TEST_F(FacadeConnect, ASerialNumberAboveSixDigitsReadsAsZero)
{
    // The two sides of the limit: 999999 is the largest six-digit number and is returned as it is,
    // while 1000000 reads as 0. Connect succeeds for both.
    for (uint32_t serial : {999999u, 1000000u}) {
        velsim::InstrumentDescription desc = Instrument();
        desc.device.serial = serial;
        Serve(desc);
        ASSERT_EQ(facade.Connect(TcpConnection()), 0u);
        EXPECT_EQ(facade.GetSerialNumber(), serial == 999999u ? 999999u : 0u);
        // Needed between the rounds: a facade that is still connected would return 0 from the next
        // Connect without reading the second instrument's serial number.
        ASSERT_EQ(facade.Disconnect(), 0u);
        server.Stop();
    }
}

TEST_F(FacadeConnect, BootCodeConnectsAloneWithItsBoxAndNoReadiness)
{
    // An interval of 0 reads continuously, so a heartbeat started by mistake would soon show in
    // the frame count.
    SetDashboardInterval(0);
    velsim::InstrumentDescription desc = Instrument();
    desc.device.bootMode = true;
    Serve(desc);

    // The result is not 0 although the connection stands, so a caller cannot tell from a nonzero
    // result alone that it is disconnected.
    EXPECT_EQ(facade.Connect(TcpConnection()), kServiceBootCodeRunning);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Connected to device but no firmware found to be running."});
    EXPECT_TRUE(facade.IsConnected());
    EXPECT_FALSE(facade.IsDeviceReady());
    // Taken after the connection is made; the calls from here to the comparison below must not add
    // a single frame.
    const uint64_t frames = host.Frames();

    uint16_t u16 = 0;
    uint32_t u32 = 0;
    float f = 0;
    bool flag = false;
    std::vector<CSensor_s> sensors;
    std::vector<CSensorPortParameter_s> parameters;
    CDynArray<uint16_t> units;
    CDynArray<TWDirectoryRecord_s> directory;
    // The lambdas write to the variables above by reference, and those outputs are not looked at.
    // The table lets one loop demand the same refusal from wrappers with different signatures, and
    // the name tells which one failed.
    const std::vector<std::pair<const char*, std::function<uint32_t()>>> readyWrappers = {
        {"GetMaxLogs", [&] { return facade.GetMaxLogs(u16); }},
        {"GetDeviceStatus", [&] { return facade.GetDeviceStatus(flag); }},
        {"ClearDeviceStatus", [&] { return facade.ClearDeviceStatus(); }},
        {"SetDeviceTime", [&] { return facade.SetDeviceTime(COleDateTime(2030, 1, 1, 0, 0, 0)); }},
        {"SetDeviceAddress", [&] { return facade.SetDeviceAddress(2); }},
        {"GetEomTimeout", [&] { return facade.GetEomTimeout(u32); }},
        {"ReadLogDirectory", [&] { return facade.ReadLogDirectory(directory, false); }},
        {"CheckNewLogAllowed", [&] { return facade.CheckNewLogAllowed(u16); }},
        {"GetActiveLogFileNumber", [&] { return facade.GetActiveLogFileNumber(&u16); }},
        {"ReadPressureReading", [&] { return facade.ReadPressureReading(f, u16); }},
        {"GetSupportedUnits", [&] { return facade.GetSupportedUnits(1, 1, units); }},
        {"Calibrate", [&] { return facade.Calibrate(0, 0); }},
        {"GetSensorData", [&] { return facade.GetSensorData(sensors); }},
        {"ReadTdsFactor", [&] { return facade.ReadTdsFactor(&f); }},
        {"ReadLevel", [&] { return facade.ReadLevel(&f, &u16); }},
        {"RestoreFactoryDefaults", [&] { return facade.RestoreFactoryDefaults(); }},
        {"RefreshSensorList", [&] { return facade.RefreshSensorList(); }},
        {"RefreshSensorParameters", [&] { return facade.RefreshSensorParameters(parameters, false); }},
        {"StartHeartbeatThread", [&] { return facade.StartHeartbeatThread(); }},
    };
    for (const auto& [name, call] : readyWrappers) {
        EXPECT_EQ(call(), kServiceInvalidDeviceType) << name;
    }
    // Still the one box from Connect: the refused wrappers show none of their own.
    EXPECT_EQ(sink.Requests().size(), 1u);
    // This getter has no separate result, so the refusal code itself comes back as the value. It
    // is read as a signed 32-bit number first, so a code with bit 31 set appears as a negative
    // latitude.
    EXPECT_EQ(facade.GetLatitude(), static_cast<double>(static_cast<int32_t>(kServiceInvalidDeviceType)));
    EXPECT_TRUE(facade.GetSiteName().IsEmpty());
    EXPECT_FALSE(facade.GetManufactureDate().IsValid());
    // Neither a wrapper nor a heartbeat asked the instrument anything.
    EXPECT_EQ(host.Frames(), frames);
    EXPECT_EQ(notifier.LifelinePackets(), 0);
    // The slave id may still be read: that is how a firmware update sees the new firmware.
    EXPECT_EQ(facade.RefreshSlaveId(), 1);
}

TEST_F(FacadeConnect, WithoutInitializeEveryOperationIsRefused)
{
    // Built but not initialized. The instrument served below is reachable, so the refusals come
    // from the facade and not from the line.
    CMVesk bare(FastServices());
    Serve(Instrument());
    EXPECT_EQ(bare.Connect(TcpConnection()), kServiceInvalidDeviceType);
    EXPECT_EQ(bare.Disconnect(), kServiceInvalidDeviceType);
    uint16_t maxLogs = 0;
    EXPECT_EQ(bare.GetMaxLogs(maxLogs), kServiceInvalidDeviceType);
    EXPECT_EQ(bare.ReadSlaveId(), kServiceInvalidDeviceType);
    // A yes-or-no question cannot return the refusal code, so it answers false.
    EXPECT_FALSE(bare.HasAnalogOutputSupport());
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(FacadeConnect, InitializeTwiceKeepsTheFirstServices)
{
    Serve(Instrument());
    ASSERT_EQ(facade.Connect(TcpConnection()), 0u);
    // The second call reports success but must leave the services object alone; a new one would
    // have no connection and the readiness test below would fail.
    EXPECT_EQ(facade.Initialize(), 0u);
    EXPECT_TRUE(facade.IsDeviceReady());
}

TEST_F(FacadeConnect, ReportErrorShowsTheCodeLineAloneForAnEmptyText)
{
    // Four calls leave two boxes. An empty text leaves the code line alone, without a line break
    // before it, and the two codes that follow, the first being the serial read time-out, show
    // nothing.
    CMVesk::ReportError(u"", 0x83010065, kMessageBoxIconError, true);
    CMVesk::ReportError(u"Text", 0x81000006, kMessageBoxIconError, true);
    CMVesk::ReportError(u"Text", 0x81010133, kMessageBoxIconError, true);
    // The failure bit is clear in 0x030100A3, so the text appears without a code line.
    CMVesk::ReportError(u"Positive", 0x030100A3, kMessageBoxIconError, true);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Original Error: [83010065] Device not connected.", "Positive"}));
}

TEST_F(FacadeConnect, DisconnectEmptiesTheListsAndASecondOneIsRefused)
{
    Serve(Instrument());
    ASSERT_EQ(facade.Connect(TcpConnection()), 0u);
    std::vector<CSensor_s> sensors;
    facade.CopySensorList(sensors);
    EXPECT_FALSE(sensors.empty());

    EXPECT_EQ(facade.Disconnect(), 0u);
    EXPECT_FALSE(facade.IsConnected());
    // The vector still holds the sensors copied before, so finding it empty proves that the copy
    // replaces the old content and does not append to it.
    facade.CopySensorList(sensors);
    EXPECT_TRUE(sensors.empty());
    EXPECT_EQ(facade.Disconnect(), kServiceInvalidDeviceType);
}

// Calibration through services that answer as an instrument without an active log would; the rest of
// the services talk to the test instrument.
class CalibratingServices : public CMVeskServices
{
public:
    CalibratingServices(CSlaveIdDiscovery& discovery, uint32_t calibrateResult)
        : CMVeskServices(ModbusClock{{}, [](uint32_t) {}}, discovery), m_calibrateResult(calibrateResult)
    {
    }
    // Returns the configured result without a request to the instrument, so the outcome of a
    // calibration is set by the test case alone.
    uint32_t Calibrate(uint32_t, uint32_t, uint32_t) override { return m_calibrateResult; }
    // Counts the call and passes it on, so the facade still gets the real answer of the base
    // class.
    uint32_t CheckConnected(uint32_t unused) override
    {
        ++backOnlineChecks;
        return CMVeskServices::CheckConnected(unused);
    }
    // Static because the facade owns the services object its factory makes and the test holds no
    // pointer to it. The count therefore outlives the object and has to be reset for each case.
    static inline int backOnlineChecks = 0;

private:
    uint32_t m_calibrateResult;
};

struct CalibrateCase
{
    const char* name;
    // What the replaced Calibrate returns; expected is what the facade makes of it for its caller.
    uint32_t servicesResult;
    uint32_t expected;
    int backOnlineChecks;
    // Boxes added by the calibration itself, on top of those already shown.
    size_t boxes;
};

class FacadeCalibrate : public FacadeTest, public testing::WithParamInterface<CalibrateCase>
{
};

TEST_P(FacadeCalibrate, NoActiveLogCountsAsSuccess)
{
    const CalibrateCase& c = GetParam();
    CalibratingServices::backOnlineChecks = 0;
    // A facade of its own, as the fixture's one is built with other services. The factory holds
    // the case by reference, which is valid because the parameter lives for the whole test.
    CMVesk calibrating(
        [this, &c] { return std::make_unique<CalibratingServices>(discovery, c.servicesResult); });
    ASSERT_EQ(calibrating.Initialize(), 0u);
    Serve(Instrument());
    ASSERT_EQ(calibrating.Connect(TcpConnection()), 0u);
    calibrating.EnableHeartbeatPolling(false);
    const size_t boxes = sink.Requests().size();

    // A missing active log is turned into 0 and followed by the same connection check as a real
    // success. Any check made by Connect would be counted too, so the expected 0 of the failed
    // case also shows that Connect makes none.
    EXPECT_EQ(calibrating.Calibrate(1, 0), c.expected);
    EXPECT_EQ(CalibratingServices::backOnlineChecks, c.backOnlineChecks);
    EXPECT_EQ(sink.Requests().size(), boxes + c.boxes);
    if (c.boxes > 0) {
        EXPECT_EQ(BoxTexts().back().rfind("Could not calibrate!\nOriginal Error: [810101", 0), 0u);
    }
    calibrating.Disconnect();
}

// Traced for "Failed": the services return 0x81010165, the caller gets kServiceUnknownError, no
// connection check follows, and one box shows the original code, of which the test compares the
// leading digits 810101.
INSTANTIATE_TEST_SUITE_P(Cases, FacadeCalibrate,
                         testing::Values(CalibrateCase{"Done", 0, 0, 1, 0},
                                         CalibrateCase{"NoActiveLog", kDevNoActiveLog, 0, 1, 0},
                                         CalibrateCase{"Failed", 0x81010165, kServiceUnknownError, 0, 1}),
                         [](const testing::TestParamInfo<CalibrateCase>& info) { return info.param.name; });

} // namespace
