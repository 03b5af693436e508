#include "ui/logging/LogSetupFailureText.h"

#include "controls/InstrumentSequence.h"
#include "controls/WidgetTexts.h"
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
    const CWideString unit = UnitIdToText(setup.GetLevelParameterUnit());
    return QString::fromStdU16String(FormatTextOf(u"%g (%s)", double(reference), unit.GetBuffer()));
}

QString HeldLogSetupText(const CLogConfigurationData_s& setup, const CMVesk::HeldLogSetup_s& held)
{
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
        text += BoxValueLine(kTdsFactorLabel, TdsFactorText(held.tdsFactor));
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
    auto& parameters = const_cast<CLogConfigurationData_s&>(setup);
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
    if (outcome.logWritten) {
        lines += BoxValueLine(kLogNameLabel, ToQString(setup.logName));
    }
    return BoxAcknowledgedText(lines);
}

} // namespace

QString LogSetupFailureText(const CLogConfigurationData_s& setup, const CMVesk::LogProgramming_s& outcome,
                            uint32_t readBack, const CMVesk::HeldLogSetup_s& held)
{
    QString text = ToQString(CMVesk::FailureText(outcome.failureText, outcome.code)) + QStringLiteral("\n\n");
    if (readBack != 0) {
        return text + AcknowledgedText(setup, outcome) + QStringLiteral("\n\n") +
               ReadBackFailureText(readBack, u"What the instrument now holds could not be read back: its "
                                             u"set-up is unknown. Run the set-up again.");
    }
    return text + HeldLogSetupText(setup, held);
}

uint32_t ReadBackLogSetup(QWidget* owner, CMVesk& vesk, const CMVesk::LogProgramming_s& outcome,
                          uint16_t logNumber, const CLogConfigurationData_s& setup,
                          CMVesk::HeldLogSetup_s& held)
{
    held = CMVesk::HeldLogSetup_s{};
    if (outcome.lineSilent) {
        return outcome.code;
    }
    const InstrumentSequence sequence(owner, vesk,
                                      ProgramTextString(u"Reading back what the instrument now holds..."));
    return vesk.ReadHeldLogSetup(logNumber, setup, held);
}

bool LogSetupLineLost(CMVesk& vesk, const CMVesk::LogProgramming_s& outcome, uint32_t readBack)
{
    return !vesk.IsDeviceReady() ||
           (readBack != 0 && (IsLostLineResult(readBack) || IsLostLineResult(outcome.code)));
}
