/*
 * Reads back what the instrument holds after a failed log set-up write and words the box that
 * tells the user. ReadBackLogSetup comes first; its result goes to LogSetupLineLost, which judges
 * the connection, and to LogSetupFailureText. The text opens with the failed step, then takes one
 * of two ways: the held values when the read-back gave code 0, otherwise the steps acknowledged
 * during the write. The TDS factor has its own code, so its failure adds a line without discarding
 * the other values.
 */
#include "ui/logging/LogSetupFailureText.h"

#include "controls/InstrumentSequence.h"
#include "controls/WidgetTexts.h"
#include "device/DeviceModels.h"
#include "foundation/TextFormat.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/home/HomeLineLoss.h"
#include "ui/logging/LoggingCommandStates.h"
#include "ui/setup/BoxValueLines.h"
#include "ui/setup/ReadBackAfterFailure.h"

namespace {

// The labels of what the instrument holds (system texts).
constexpr uint32_t kSiteNameLabel = 10059;
constexpr uint32_t kLogNameLabel = 10074;
constexpr uint32_t kLevelReferenceLabel = 10184;
constexpr uint32_t kTdsFactorLabel = 10167;
constexpr uint16_t kDynamicWaterType = 6;

// A TDS factor as its page shows it.
QString TdsFactorText(float factor)
{
    return QString::fromStdU16String(FormatTextOf(u"%.3f", static_cast<double>(factor)));
}

// A level reference in the level parameter's unit.
QString ReferenceText(const CLogConfigurationData_s& setup, float reference)
{
    // The unit comes from the set-up being written, also when the reference is one read back from
    // the instrument.
    const CWideString unit = UnitIdToText(setup.GetLevelParameterUnit());
    return QString::fromStdU16String(FormatTextOf(u"%g (%s)", double(reference), unit.GetBuffer()));
}

// Meant for a read-back with code 0, since otherwise held was not filled reliably. Parts that were
// not read are left out rather than shown with default values.
QString HeldLogSetupText(const CLogConfigurationData_s& setup, const LogSetupReadBack& readBack)
{
    const CMVesk::HeldLogSetup_s& held = readBack.held;
    QString text = QString::fromUtf16(ProgramText(u"The instrument now holds:"));
    text += BoxValueLine(kSiteNameLabel, ToQString(held.siteName));
    if (held.logPresent) {
        text += BoxValueLine(kLogNameLabel, ToQString(held.logName) + QStringLiteral(" (") +
                                                GetLogStatusText(held.logStatus).text + ')');
    } else {
        text += QLatin1Char('\n') + QString::fromUtf16(ProgramText(u"The log is not on the instrument."));
    }
    if (held.levelRead) {
        const uint16_t mode = held.level.measurementMode;
        text += BoxGravityLine(held.level.waterType == kDynamicWaterType, held.level);
        text += BoxLevelModeLine(mode);
        if (LevelModeHasReference(mode)) {
            text += BoxValueLine(kLevelReferenceLabel, ReferenceText(setup, held.level.levelReferenceValue));
        }
    }
    if (held.tdsRead) {
        // With neither a factor read nor a code, the factor was not asked for and the box does not
        // mention it.
        text += BoxValueLine(kTdsFactorLabel, TdsFactorText(held.tdsFactor));
    } else if (readBack.tdsCode != 0) {
        text +=
            QLatin1Char('\n') + ReadBackFailureText(readBack.tdsCode,
                                                    u"The instrument's TDS factor could not be read back: it "
                                                    u"may have taken the new factor.");
    }
    return text;
}

// What the instrument acknowledged of the write, for a box that cannot say what it now holds.
QString AcknowledgedText(const CLogConfigurationData_s& setup, const CMVesk::LogProgramming_s& outcome)
{
    const CLevelConfigurationData_s& level = setup.levelSetup;
    const SetupWrites_s& written = outcome.acknowledged;
    QString lines;
    // A site put back after the log failed is the instrument's previous one, not the new.
    if (outcome.siteWritten && !outcome.siteRestored) {
        lines += BoxValueLine(kSiteNameLabel, ToQString(setup.site.name));
    }
    // The cast serves only the call of GetParameterAt; the parameters are read through a pointer
    // to const and stay unchanged.
    auto& parameters = const_cast<CLogConfigurationData_s&>(setup);
    // The acknowledged units count from the first parameter on: 2 of 3 lists the first two. The
    // second condition keeps the index within the set-up's parameters.
    for (int i = 0; i < written.units && i < setup.GetParameterCount(); ++i) {
        const WizardParameter_s* p = parameters.GetParameterAt(i);
        lines +=
            BoxValueLine(ToQString(ParameterIdToText(p->parameterId)), ToQString(UnitIdToText(p->unitsId)));
    }
    if (setup.HasLevelParameter()) {
        if (written.gravity) {
            lines += BoxGravityLine(level.waterType == kDynamicWaterType, level);
        }
        if (written.mode) {
            lines += BoxLevelModeLine(level.measurementMode);
        }
        // The reminder belongs to an output with a reference, as the reference does.
        if (written.reminder && LevelModeHasReference(level.measurementMode)) {
            lines += BoxReminderLine(written.reminderOn);
        }
        if (written.reference) {
            lines += BoxValueLine(kLevelReferenceLabel, ReferenceText(setup, level.levelReferenceValue));
        }
    }
    if (written.tdsFactor) {
        lines += BoxValueLine(kTdsFactorLabel, TdsFactorText(setup.tdsFactor));
    }
    // The log's name appears only once the log itself was written, so an earlier failure does not
    // suggest that the log exists.
    if (outcome.logWritten) {
        lines += BoxValueLine(kLogNameLabel, ToQString(setup.logName));
    }
    return BoxAcknowledgedText(lines);
}

} // namespace

QString LogSetupFailureText(const CLogConfigurationData_s& setup, const CMVesk::LogProgramming_s& outcome,
                            const LogSetupReadBack& readBack)
{
    QString text = ToQString(CMVesk::FailureText(outcome.failureText, outcome.code)) + QStringLiteral("\n\n");
    // Only a failure of the main read leads here; a failed TDS read alone still shows the held
    // values.
    if (readBack.code != 0) {
        return text + AcknowledgedText(setup, outcome) + QStringLiteral("\n\n") +
               ReadBackFailureText(readBack.code,
                                   u"What the instrument now holds could not be read back: its "
                                   u"set-up is unknown. Run the set-up again.");
    }
    return text + HeldLogSetupText(setup, readBack);
}

LogSetupReadBack ReadBackLogSetup(QWidget* owner, CMVesk& vesk, const CMVesk::LogProgramming_s& outcome,
                                  uint16_t logNumber, const CLogConfigurationData_s& setup)
{
    LogSetupReadBack readBack;
    // held keeps its defaults here, so the code is what tells callers not to use it.
    if (outcome.lineSilent) {
        readBack.code = outcome.code;
        return readBack;
    }
    // Lives until the function returns, so the main read and the TDS read fall under one wait.
    const InstrumentSequence sequence(owner, vesk,
                                      ProgramTextString(u"Reading back what the instrument now holds..."));
    // The flag is cleared in a copy so that the main read leaves the TDS factor out and a factor
    // without an answer cannot fail it. The caller's set-up keeps its flag, which is tested below.
    CLogConfigurationData_s withoutTds = setup;
    withoutTds.tdsFactorKnown = false;
    readBack.code = vesk.ReadHeldLogSetup(logNumber, withoutTds, readBack.held);
    // The factor is asked for only when the main read succeeded, the set-up has a factor and the
    // model supports one. Otherwise tdsCode stays 0.
    if (readBack.code == 0 && setup.tdsFactorKnown &&
        HasDeviceModelTrait(vesk.GetDeviceType(), kModelTdsFactor)) {
        readBack.tdsCode = vesk.ReadTdsFactorFromInstrument(&readBack.held.tdsFactor);
        readBack.held.tdsRead = readBack.tdsCode == 0;
    }
    return readBack;
}

// An instrument that is not ready is enough by itself. Otherwise the read-back must have failed,
// and either code may be the one that means a lost line: a write that timed out followed by a
// read-back with code 0 does not count as lost. After a silent line both codes are the same, so
// the write's code decides.
bool LogSetupLineLost(CMVesk& vesk, const CMVesk::LogProgramming_s& outcome, const LogSetupReadBack& readBack)
{
    return !vesk.IsDeviceReady() ||
           (readBack.code != 0 && (IsLostLineResult(readBack.code) || IsLostLineResult(outcome.code)));
}
