// The flow logger: the flow formula's coefficients, the head reference, the level mode it always has,
// and its own meta tags and notes.

#include "FamilyFixture.h"

#include "device/DeviceResultCodes.h"
#include "families/CKestivComm.h"
#include "families/FamilyMetaTagIds.h"
#include "families/FamilyResultCodes.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/CTWUserNotes.h"
#include "logfile/LogMetaTag.h"
#include "modbus/ModbusResultCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace TWSystem;
using Flow = ISensor_FlowHeadTemp::FlowCoefficients_s;

// Runs the flow logger's device class against the simulated instrument. A test describes an
// instrument with Kestiv, connects it as a CKestivComm, calls a few operations and compares the
// result codes with what the instrument saw: register writes, port and device command words, log
// notes or trace text. The coefficient round trip goes through the sensor view from ViewOf; the
// other tests call the device directly. A test that checks notes has to add the running log to the
// description before connecting.
class FlowLogger : public FamilyTest
{
protected:
    // Pressure, temperature, head (id 27, or another id), flow 1 and flow 2.
    static velsim::InstrumentDescription Kestiv(uint16_t headId = 27)
    {
        // Flow 1 and flow 2 sit in the fourth and fifth place, which the flow channel test below
        // relies on, so keep the order when adding parameters.
        return WithSensor(11, {Parameter(2, 17, 10.0f), Parameter(1, 1, 12.0f), Parameter(headId, 35, 7.0f),
                               Parameter(28, 209, 1.25f), Parameter(29, 226, 15230.0f)});
    }

    // A failed lookup is recorded by EXPECT, which does not stop the test, and ends in a null
    // return. The caller therefore has to assert the pointer before using it.
    ISensor_FlowHeadTemp* ViewOf(CKestivComm& device)
    {
        ISensor_Interface* view = nullptr;
        EXPECT_EQ(device.GetSensorInterface(1, 0, view), 0u);
        return view ? view->AsFlowHeadTemp() : nullptr;
    }
};

TEST_F(FlowLogger, CoefficientsGoOneFloatEachAndReadBack)
{
    auto kestiv = ConnectAs<CKestivComm>(Kestiv());
    ASSERT_TRUE(kestiv);
    ISensor_FlowHeadTemp* view = ViewOf(*kestiv);
    ASSERT_TRUE(view);

    ASSERT_EQ(view->SetFlowCoefficients(Flow{1, 2, 3, 4, 5, 6}), 0u);

    const std::vector<Write> writes = Writes();
    // A float travels as two words, high word first: 3.0f is 0x40400000 and goes out as {0x4040,
    // 0}.
    const std::vector<std::vector<uint16_t>> expected = {{0x3F80, 0}, {0x4000, 0}, {0x4040, 0},
                                                         {0x4080, 0}, {0x40A0, 0}, {0x40C0, 0}};
    ASSERT_EQ(writes.size(), expected.size());
    for (size_t i = 0; i < writes.size(); ++i) {
        // The step is two because a float fills a register pair: k0 goes to 40130 and n, the
        // sixth, to 40140.
        EXPECT_EQ(writes[i].reg, 40130 + 2 * i);
        EXPECT_EQ(writes[i].words, expected[i]);
    }
    Flow read;
    ASSERT_EQ(view->GetFlowCoefficients(read), 0u);
    EXPECT_EQ(std::vector<float>({read.k0, read.k1, read.k2, read.k3, read.k4, read.n}),
              std::vector<float>({1, 2, 3, 4, 5, 6}));
}

// The six writes are not undone as a group. Coefficients accepted before the refusal stay in the
// instrument, so a failed call can leave new and old values mixed.
TEST_F(FlowLogger, AFailedCoefficientStopsTheRest)
{
    auto kestiv = ConnectAs<CKestivComm>(Kestiv());
    ASSERT_TRUE(kestiv);
    TraceDevice(*kestiv);
    // The instrument refuses every write from the fourth on.
    host.Faults().Add(
        velsim::FaultRule{velsim::FaultKind::Exception, 4, host.Faults().Transactions() + 3, UINT64_MAX, 16});

    // K3 is the fourth write and the first to meet the fault. Its exception code 4 is added to the
    // base and comes back as 0x81010004, the same number the trace shows.
    EXPECT_EQ(kestiv->SetFlowCoefficients(Flow{1, 2, 3, 4, 5, 6}), kMbExceptionBase + 4);

    EXPECT_FLOAT_EQ(RegisterFloat(40134), 3.0f);
    EXPECT_EQ(RegisterFloat(40136), 0.0f);
    EXPECT_EQ(RegisterFloat(40140), 0.0f);
    // Writes() lists requests sent, not requests accepted, so the refused write to 40136 may
    // appear here. Those to 40138 and 40140 must never have been sent.
    for (const Write& w : Writes()) {
        EXPECT_LE(w.reg, 40136);
    }
    const std::string trace = TraceText();
    EXPECT_NE(trace.find("Kestiv Device: 1 - failed to set K3, EC: 81010004"), std::string::npos);
    EXPECT_EQ(trace.find("failed to set K4"), std::string::npos);
}

TEST_F(FlowLogger, LevelModeIsAlwaysSurfaceElevation)
{
    auto kestiv = ConnectAs<CKestivComm>(Kestiv());
    ASSERT_TRUE(kestiv);
    // The register is given a valid but different mode, so the 5 reported below cannot have come
    // from it.
    SetRegisterWord(40056, 4);
    uint32_t mode = 0;
    ASSERT_EQ(kestiv->GetLevelMode(mode), 0u);
    EXPECT_EQ(mode, 5u);
    EXPECT_EQ(kestiv->SetLevelMode(4), kSensorFeatureNotSupported);
    // Neither reading nor setting the mode may reach the instrument. The dynamic gravity calls
    // come after this check and are not covered by it.
    EXPECT_EQ(line->RequestCount(), 0u);
    float factor = 0;
    EXPECT_EQ(kestiv->SetDynamicSGLocation(45, 0), kSensorFeatureNotSupported);
    EXPECT_EQ(kestiv->GetDynamicSGFactor(factor), kSensorFeatureNotSupported);
    EXPECT_FALSE(kestiv->IsDynamicSGSupported());
}

TEST_F(FlowLogger, HeadReferenceNeedsAHeadParameter)
{
    // Id 3 takes the place of 27 while unit and value stay the same, so the refusal depends on the
    // parameter id alone.
    auto other = ConnectAs<CKestivComm>(Kestiv(3));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->SetLevelReference(1.0f), kDevInvalidParameter);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(FlowLogger, HeadReferenceIsWrittenAndNotedAsAHeadReference)
{
    velsim::InstrumentDescription desc = Kestiv();
    AddRunningLog(desc);
    auto kestiv = ConnectAs<CKestivComm>(desc);
    ASSERT_TRUE(kestiv);

    ASSERT_EQ(kestiv->SetLevelReference(1.5f), 0u);
    EXPECT_FLOAT_EQ(RegisterFloat(40104), 1.5f);
    // No calibration mode.
    EXPECT_TRUE(PortCommands().empty());

    const auto notes = UserNotes();
    ASSERT_EQ(notes.size(), 1u);
    // The class of the note is part of the check: on a level logger the same call leaves a
    // CTWUserNote_Calibrate_SetNewLevelRef.
    const auto* head = dynamic_cast<const CTWUserNote_Calibrate_SetNewHeadRef*>(notes[0].get());
    ASSERT_TRUE(head);
    EXPECT_FLOAT_EQ(head->GetFields().newReference, 1.5f);
    EXPECT_EQ(head->GetFields().depthUnitId, 209u); // the first flow channel's unit
    EXPECT_EQ(head->GetFields().pressureUnitId, 17u);
}

TEST_F(FlowLogger, FactoryRestoreNotesTheOffsetAndTheHeadReference)
{
    velsim::InstrumentDescription desc = Kestiv();
    AddRunningLog(desc);
    auto kestiv = ConnectAs<CKestivComm>(desc);
    ASSERT_TRUE(kestiv);
    // Both registers start away from zero, so the zeros read back prove that the restore wrote
    // them.
    SetRegisterFloat(40102, 1.0f);
    SetRegisterFloat(40104, 2.0f);

    ASSERT_EQ(kestiv->RestorePressureFactoryCal(), 0u);

    EXPECT_EQ(RegisterFloat(40102), 0.0f);
    EXPECT_EQ(RegisterFloat(40104), 0.0f);
    // The flow logger's sensor takes the plain calibration mode words.
    EXPECT_EQ(PortCommands(), (std::vector<uint16_t>{0xE000, 0xE002}));
    std::vector<uint32_t> kinds;
    for (const auto& note : UserNotes()) {
        const auto* restore = dynamic_cast<const CTWUserNote_RestoreFactoryCal_Sensor*>(note.get());
        ASSERT_TRUE(restore);
        kinds.push_back(restore->GetFields().restoreKind);
    }
    // Kind 0 is the offset's note and kind 3 the head reference's. A level logger ends the same
    // operation with kind 1 instead of 3.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{0, 3}));
}

TEST_F(FlowLogger, MetaTagsCarryTheHeadState)
{
    velsim::InstrumentDescription desc = Kestiv();
    desc.device.software = 1u << 31;
    Install(desc);
    auto kestiv = std::dynamic_pointer_cast<CKestivComm>(Connect());
    ASSERT_TRUE(kestiv);
    SetRegisterFloat(40104, 2.5f);
    CTWLogFileCfg cfg;

    ASSERT_EQ(kestiv->FillLogMetaTags(cfg), 0u);

    LogMetaTag tag;
    // The loop asks only whether each tag is present, which a result of 0 means. The values of the
    // three head tags are compared below.
    for (const uint16_t id : {259, 260, 25, 28, 29, 24, 36, 27, 265, 19, 21, 266, 267, 268}) {
        EXPECT_EQ(cfg.GetMetaTagValue(id, tag), 0u) << "tag " << id;
    }
    // The head's unit is its own tag; the level tags are not the flow logger's.
    EXPECT_NE(cfg.GetMetaTagValue(kMetaTagLevelUnitId, tag), 0u);
    EXPECT_NE(cfg.GetMetaTagValue(kMetaTagLevelReferenceMode, tag), 0u);
    ASSERT_EQ(cfg.GetMetaTagValue(kMetaTagLogSetupHeadUnitId, tag), 0u);
    EXPECT_EQ(tag.Value().GetWord(), 35u);
    ASSERT_EQ(cfg.GetMetaTagValue(kMetaTagLogSetupHeadRefMode, tag), 0u);
    // The mode tag holds 4 although GetLevelMode answers 5 for this device, so one number cannot
    // stand in for the other.
    EXPECT_EQ(tag.Value().GetWord(), 4u);
    ASSERT_EQ(cfg.GetMetaTagValue(kMetaTagLogSetupHeadRefVal, tag), 0u);
    EXPECT_FLOAT_EQ(tag.GetValueAsFloat(), 2.5f);
}

TEST_F(FlowLogger, ZeroPressureWritesTheReadingInCalibrationMode)
{
    auto kestiv = ConnectAs<CKestivComm>(Kestiv());
    ASSERT_TRUE(kestiv);
    TraceDevice(*kestiv);

    ASSERT_EQ(kestiv->ZeroPressure(), 0u);
    EXPECT_FLOAT_EQ(RegisterFloat(40102), 10.0f);
    EXPECT_EQ(PortCommands(), (std::vector<uint16_t>{0xE000, 0xE002}));
    EXPECT_TRUE(DeviceCommands().empty());
    EXPECT_EQ(TraceText().find("Kestiv Device: 1 - success"), std::string::npos);

    // A refused offset write sends the instrument online besides leaving calibration mode.
    host.With([](velsim::Instrument& i) { i.Bank().Define(40102, 2, false); });
    EXPECT_EQ(kestiv->ZeroPressure(), kMbExceptionBase + 0x82);
    EXPECT_EQ(DeviceCommands(), std::vector<uint16_t>{kDeviceCmdGoOnline});
    // The command list keeps growing over both calls. The second pair belongs to the refused
    // attempt and shows that 0xE002 follows even when the offset write fails.
    EXPECT_EQ(PortCommands(), (std::vector<uint16_t>{0xE000, 0xE002, 0xE000, 0xE002}));
}

TEST_F(FlowLogger, FlowChannelsAreParametersFourAndFive)
{
    auto kestiv = ConnectAs<CKestivComm>(Kestiv());
    ASSERT_TRUE(kestiv);
    float value = 0;
    uint16_t quality = 0;
    uint16_t unit = 0;
    ASSERT_EQ(kestiv->ReadFlowChannel1(value, quality, unit, 0), 0u);
    EXPECT_FLOAT_EQ(value, 1.25f);
    EXPECT_EQ(unit, 209u);
    ASSERT_EQ(kestiv->ReadFlowChannel2(value, quality, unit, 0), 0u);
    EXPECT_FLOAT_EQ(value, 15230.0f);
    ASSERT_EQ(kestiv->GetFlowChannel2Units(unit), 0u);
    EXPECT_EQ(unit, 226u);
    EXPECT_EQ(kestiv->GetFlowChannel1Port(), 1u);
    // This is not the 770001 that WithSensor gives the sensor on port 1.
    EXPECT_EQ(kestiv->GetFlowChannel2SerialNumber(), 100001u);
}

} // namespace
