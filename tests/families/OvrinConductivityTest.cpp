// The conductivity set-up of the multiparameter sonde against the test instrument: the registers of
// the compensation, the block read, the meta tags a log set-up gets, the notes and the cache update.

#include "FamilyFixture.h"

#include "device/Catalogue.h"
#include "families/COvrinComm.h"
#include "families/FamilyMetaTagIds.h"
#include "foundation/ResultCodes.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/CTWUserNotes.h"
#include "logfile/LogMetaTag.h"
#include "modbus/ModbusResultCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace TWSystem;

// A test connects through Sonde, changes the compensation through the sonde object, and compares
// the raw registers or writes with what the object reports. ConfigurationRecording, HasTag and Tag
// do the same for the meta tags that FillLogMetaTags derives from the recorded channel.
class OvrinConductivity : public FamilyTest
{
protected:
    // Without runningLog the instrument's logs are removed, so no note can be attached. The
    // function returns a value and can only use EXPECT, so callers must assert the pointer
    // themselves before using it. A further call connects to a newly described instrument.
    std::shared_ptr<COvrinComm> Sonde(uint16_t type = 5, bool runningLog = false)
    {
        velsim::InstrumentDescription desc = Instrument(type);
        if (runningLog) {
            AddRunningLog(desc);
        } else {
            desc.logs.clear();
        }
        auto sonde = ConnectAs<COvrinComm>(desc);
        EXPECT_TRUE(sonde);
        return sonde;
    }

    static CDynArray<float> Curve(std::initializer_list<float> values)
    {
        CDynArray<float> curve;
        for (const float v : values) {
            curve.Add(v);
        }
        return curve;
    }

    // The compensation tags of a log set-up recording the parameter number.
    static CTWLogFileCfg ConfigurationRecording(uint16_t parameterNumber)
    {
        CTWLogFileCfg cfg;
        EXPECT_EQ(cfg.AddChannel(1, parameterNumber), 0u);
        return cfg;
    }

    // A missing tag is an answer here and not a failure, which lets tests assert absence. Tag
    // below records a failure for a missing tag and then returns a default one, so it suits tags
    // that must exist.
    static bool HasTag(const CTWLogFileCfg& cfg, uint16_t id)
    {
        LogMetaTag tag;
        return cfg.GetMetaTagValue(id, tag) == 0;
    }
    static LogMetaTag Tag(const CTWLogFileCfg& cfg, uint16_t id)
    {
        LogMetaTag tag;
        EXPECT_EQ(cfg.GetMetaTagValue(id, tag), 0u) << "tag " << id;
        return tag;
    }
};

TEST_F(OvrinConductivity, LinearCompensationWritesTheUnitCurveAndLogsMethodZero)
{
    auto sonde = Sonde();
    ASSERT_TRUE(sonde);
    ASSERT_EQ(sonde->SetSpecCondLinear(25.0f, 0.0191f), 0u);
    const std::vector<Write> writes = Writes();
    ASSERT_EQ(writes.size(), 10u);
    // A float travels as two words, high word first: 25.0 is 0x41C80000, 0.0191 is 0x3C9C779A and
    // 1.0 is 0x3F800000. The ten writes cover 40132 to 40150 in steps of two, with reference
    // temperature, alpha and the first coefficient leading and seven zero coefficients after them.
    const std::vector<uint16_t> expectedFirst[] = {{0x41C8, 0x0000}, {0x3C9C, 0x779A}, {0x3F80, 0x0000}};
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(writes[i].reg, 40132 + 2 * i);
        EXPECT_EQ(writes[i].words, i < 3 ? expectedFirst[i] : (std::vector<uint16_t>{0, 0})) << i;
    }

    // Conductivity parameter 2 of the type-5 sonde is its parameter 5.
    CTWLogFileCfg cfg = ConfigurationRecording(5);
    ASSERT_EQ(sonde->FillLogMetaTags(cfg), 0u);
    const LogMetaTag method = Tag(cfg, kMetaTagSpecificConductivityMethod);
    EXPECT_EQ(method.Value().GetType(), CVariant::kTypeWord);
    EXPECT_EQ(method.Value().GetWord(), 0u);
    EXPECT_FLOAT_EQ(Tag(cfg, kMetaTagSpecCondCoeffRefTemp).Value().GetFloat(), 25.0f);
    EXPECT_FLOAT_EQ(Tag(cfg, kMetaTagSpecCondCoeffAlpha).Value().GetFloat(), 0.0191f);
    EXPECT_FLOAT_EQ(Tag(cfg, kMetaTagSpecCondCoeffBeta0).Value().GetFloat(), 1.0f);
    for (uint16_t id = kMetaTagSpecCondCoeffBeta0 + 1; id <= 51; ++id) {
        EXPECT_EQ(Tag(cfg, id).Value().GetFloat(), 0.0f) << id;
    }
    // Dissolved solids are not logged: no TDS factor.
    EXPECT_FALSE(HasTag(cfg, kMetaTagTDSFactor));
}

TEST_F(OvrinConductivity, TheMethodCodeFollowsTheCurve)
{
    struct Case
    {
        float referenceTemperature;
        float alpha;
        CDynArray<float> curve;
        uint16_t method;
    };
    // The linear set-up at 25 degrees with the unit curve gives method 0. The same unit curve at
    // 20 degrees gives 1, and the same 25 degrees and alpha with a second coefficient of 0.5 gives
    // 3. Both temperature and curve therefore take part in the choice.
    const Case cases[] = {
        {0.0f, 0.0f, Curve({1.9178f, -0.0621f, 0.0016f, -0.00003f, 0.0000004f, -0.000000003f, 0, 0}), 2},
        {20.0f, 0.0191f, Curve({1, 0, 0, 0, 0, 0, 0, 0}), 1},
        {25.0f, 0.0191f, Curve({1, 0.5f}), 3},
    };
    auto sonde = Sonde();
    ASSERT_TRUE(sonde);
    for (const Case& c : cases) {
        // One sonde serves all cases. This is sound because a call writes all ten values, padding
        // included, so no coefficient of an earlier case remains in the registers.
        ASSERT_EQ(sonde->SetSpecCondCoefficients(c.referenceTemperature, c.alpha, c.curve), 0u);
        CTWLogFileCfg cfg = ConfigurationRecording(5);
        ASSERT_EQ(sonde->FillLogMetaTags(cfg), 0u);
        EXPECT_EQ(Tag(cfg, kMetaTagSpecificConductivityMethod).Value().GetWord(), c.method)
            << c.referenceTemperature;
    }
}

TEST_F(OvrinConductivity, AShortCurveIsPaddedWithZeros)
{
    auto sonde = Sonde();
    ASSERT_TRUE(sonde);
    // The eight coefficient registers are filled with 9 first. A coefficient that was skipped and
    // not written as zero would then still read 9, while a curve of three values must leave five
    // zeros.
    for (uint16_t reg = 40136; reg < 40152; reg += 2) {
        SetRegisterFloat(reg, 9.0f);
    }
    ASSERT_EQ(sonde->SetSpecCondCoefficients(25.0f, 0.02f, Curve({1.0f, 0.5f, 0.25f})), 0u);
    const std::vector<Write> writes = Writes();
    ASSERT_EQ(writes.size(), 10u);
    const float expected[] = {25.0f, 0.02f, 1.0f, 0.5f, 0.25f, 0, 0, 0, 0, 0};
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(writes[i].Float(), expected[i]) << i;
        EXPECT_FLOAT_EQ(RegisterFloat(static_cast<uint16_t>(40132 + 2 * i)), expected[i]) << i;
    }
}

TEST_F(OvrinConductivity, AWrittenCurveIsTracedBeforeAndAfterTheWrites)
{
    auto sonde = Sonde();
    ASSERT_TRUE(sonde);
    TraceDevice(*sonde);
    ASSERT_EQ(sonde->SetSpecCondCoefficients(25.0f, 0.02f, Curve({1.0f, 0.5f, 0.25f})), 0u);
    const std::string trace = TraceText();
    // The curve was given with three values but is traced with eight, so the padding happens
    // before the first trace line.
    const size_t writing = trace.find("\tBeta: 1 0.5 0.25 0 0 0 0 0");
    const size_t success = trace.find(" - success, coefficients:");
    // A failed find yields npos, the largest size_t. Without these guards a missing success line
    // would satisfy the order check below.
    ASSERT_NE(writing, std::string::npos) << trace;
    ASSERT_NE(success, std::string::npos) << trace;
    EXPECT_LT(writing, success);
    // The second search starts at the success line and the third at the alpha found there, so the
    // values traced before the writes cannot be mistaken for those traced after them.
    const size_t alpha = trace.find("Alpha: 0.02", success);
    ASSERT_NE(alpha, std::string::npos) << trace;
    EXPECT_NE(trace.find("Beta: 1 0.5 0.25 0 0 0 0 0", alpha), std::string::npos) << trace;
}

TEST_F(OvrinConductivity, AFailedBlockReadLeavesNothing)
{
    auto sonde = Sonde();
    ASSERT_TRUE(sonde);
    // The rule answers with exception code 2, starting at the next transaction, for one
    // transaction, and for function 3. The code comes back as kMbExceptionBase + 2.
    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Exception, 2, host.Faults().Transactions(), 1, 3});
    // The outputs start with non-zero values and a filled array, so the checks show that the
    // failed call clears them and does not merely leave them alone.
    float referenceTemperature = 7.0f;
    float alpha = 7.0f;
    CDynArray<float> beta = Curve({1, 2, 3});
    EXPECT_EQ(sonde->GetSpecCondCoefficients(referenceTemperature, alpha, beta), kMbExceptionBase + 2);
    EXPECT_EQ(referenceTemperature, 0.0f);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(beta.GetCount(), 0u);
    // One read of the whole block.
    const std::vector<SimLine::Request> reads = RequestsOf(3);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].Word(1) + 40001, 40132);
    // Twenty registers are ten floats of two words: reference temperature, alpha and eight
    // coefficients.
    EXPECT_EQ(reads[0].Word(3), 20);

    // The failure leaves the compensation tags out of a log set-up; the rest goes on.
    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Exception, 2, 0, UINT64_MAX, 3});
    CTWLogFileCfg cfg = ConfigurationRecording(5);
    sonde->FillLogMetaTags(cfg);
    EXPECT_FALSE(HasTag(cfg, kMetaTagSpecificConductivityMethod));
}

TEST_F(OvrinConductivity, TheTdsFactorIsTaggedWhenDissolvedSolidsAreLogged)
{
    for (const uint16_t type : {5, 10}) {
        auto sonde = Sonde(type);
        ASSERT_TRUE(sonde);
        ASSERT_EQ(sonde->SetTDSFactor(0.65f), 0u);
        EXPECT_FLOAT_EQ(RegisterFloat(40152), 0.65f);
        // Conductivity parameter 4: the type-5 sonde's parameter 7, the type-10 sonde's parameter 5.
        CTWLogFileCfg cfg = ConfigurationRecording(type == 5 ? 7 : 5);
        ASSERT_EQ(sonde->FillLogMetaTags(cfg), 0u);
        EXPECT_FLOAT_EQ(Tag(cfg, kMetaTagTDSFactor).Value().GetFloat(), 0.65f) << type;
        EXPECT_FALSE(HasTag(cfg, kMetaTagSpecificConductivityMethod)) << type;
    }
}

TEST_F(OvrinConductivity, TheTypeTenSondeNumbersItsConductivityAroundTheTemperature)
{
    auto sonde = Sonde(10);
    ASSERT_TRUE(sonde);
    float value = 0.0f;
    uint16_t quality = 0;
    uint16_t unit = 0;
    // Actual and specific conductivity, resistivity, total dissolved solids, salinity, density.
    const float expected[] = {512.0f, 735.5f, 1953.0f, 0.48f, 0.36f, 0.9996f};
    for (uint32_t number = 1; number <= 6; ++number) {
        ASSERT_EQ(sonde->ReadConductivityParam(number, value, quality, unit, 0), 0u) << number;
        EXPECT_FLOAT_EQ(value, expected[number - 1]) << number;
    }
    // Conductivity numbers start at 1, so 0 is refused as an argument.
    EXPECT_EQ(sonde->ReadConductivityParam(0, value, quality, unit, 0), kInvalidArgument);
    // On the type-10 sonde, conductivity parameter 2 is parameter 3 and number 4 is parameter 5, a
    // shift of one. On the type-5 sonde the same numbers become 5 and 7, a shift of three.
    CTWLogFileCfg cfg = ConfigurationRecording(3);
    ASSERT_EQ(sonde->FillLogMetaTags(cfg), 0u);
    EXPECT_TRUE(HasTag(cfg, kMetaTagSpecificConductivityMethod));
}

TEST_F(OvrinConductivity, CellConstantAndOffsetHaveTheirRegisters)
{
    auto sonde = Sonde();
    ASSERT_TRUE(sonde);
    ASSERT_EQ(sonde->SetCellConstant(1.02f), 0u);
    ASSERT_EQ(sonde->SetCellOffset(-0.3f), 0u);
    float constant = 0.0f;
    float offset = 0.0f;
    ASSERT_EQ(sonde->GetCellConstant(constant), 0u);
    ASSERT_EQ(sonde->GetCellOffset(offset), 0u);
    // The registers are checked as well as the getters. A setter and getter that both used the
    // wrong register would agree with each other and still fail here.
    EXPECT_FLOAT_EQ(RegisterFloat(40130), 1.02f);
    EXPECT_FLOAT_EQ(RegisterFloat(40128), -0.3f);
    EXPECT_FLOAT_EQ(constant, 1.02f);
    EXPECT_FLOAT_EQ(offset, -0.3f);
}

TEST_F(OvrinConductivity, CalibrationNoteNeedsARunningLog)
{
    auto sonde = Sonde();
    ASSERT_TRUE(sonde);
    // The cache is filled and the request list cleared first, so the refusal that follows can be
    // shown to need neither a read nor a write.
    ASSERT_EQ(sonde->UpdateCache(), 0u);
    line->ClearRequests();
    EXPECT_EQ(sonde->LogConductivityCalNote(25.0f, 0.0191f), kFailure);
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(RequestsOf(3).empty());

    sonde = Sonde(5, true);
    ASSERT_TRUE(sonde);
    // The cell constant is put straight into the register and is not an argument of the call, so
    // finding 1.1 in the note proves that it was read from the instrument. The reference
    // temperature comes from the argument.
    SetRegisterFloat(40130, 1.1f);
    ASSERT_EQ(sonde->LogConductivityCalNote(25.0f, 0.0191f), 0u);
    const auto notes = UserNotes();
    ASSERT_EQ(notes.size(), 1u);
    const auto* note = dynamic_cast<const CTWUserNote_Calibrate_Conductivity*>(notes[0].get());
    ASSERT_TRUE(note);
    EXPECT_FLOAT_EQ(note->GetFields().cellConstant, 1.1f);
    EXPECT_FLOAT_EQ(note->GetFields().referenceTemperature, 25.0f);
}

TEST_F(OvrinConductivity, TheCurveIsNotedButTheNoteIsNotTheResult)
{
    auto sonde = Sonde(5, true);
    ASSERT_TRUE(sonde);
    ASSERT_EQ(sonde->SetSpecCondLinear(25.0f, 0.0191f), 0u);
    auto notes = UserNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(dynamic_cast<const CTWUserNote_SpecCondCurve*>(notes[0].get()));

    // Every transaction after the ten writes of the compensation is refused (the log state comes from
    // the cache): the note fails, the set-up stands.
    ASSERT_EQ(sonde->UpdateCache(), 0u);
    line->ClearRequests();
    // The rule starts ten transactions ahead, so the ten float writes pass and the note is the
    // first thing to be refused. More than ten requests afterwards show that the note was
    // attempted.
    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Exception, 4, host.Faults().Transactions() + 10});
    EXPECT_EQ(sonde->SetSpecCondLinear(20.0f, 0.02f), 0u);
    EXPECT_GT(line->Requests().size(), 10u);
    host.Faults().Clear();
    // The single note is the one from the first set-up. The second call added none, yet its 20.0
    // degrees are in the register.
    EXPECT_EQ(UserNotes().size(), 1u);
    EXPECT_FLOAT_EQ(RegisterFloat(40132), 20.0f);
}

TEST_F(OvrinConductivity, ACacheUpdateReadsTheSetUpOnceMore)
{
    auto sonde = Sonde();
    ASSERT_TRUE(sonde);
    ASSERT_EQ(sonde->UpdateCache(), 0u);
    std::vector<uint16_t> reads;
    for (const SimLine::Request& r : RequestsOf(3)) {
        reads.push_back(static_cast<uint16_t>(r.Word(1) + 40001));
    }
    const std::vector<uint16_t> setUp{40152, 40130, 40128, 40132, 40154};
    ASSERT_GE(reads.size(), setUp.size());
    // The last five reads are compared, in order, and whatever the update reads before them is
    // left open. The size check above keeps the iterator arithmetic inside the vector.
    EXPECT_EQ(std::vector<uint16_t>(reads.end() - setUp.size(), reads.end()), setUp);
}

} // namespace
