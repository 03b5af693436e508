/*
 * Decides where the wizard goes from a page, as a plain function of the step and the logged
 * parameters. Next and Back each switch on the step and return a move; neither keeps state or
 * touches a page, so the caller holds the current step and carries out the move. Going forward,
 * the optional pages come in the order level pages, conductance, TDS factor, and then the summary.
 * Back walks the same chain in reverse, so a change to one switch needs its counterpart in the
 * other. The enumerator values do not follow this order: level reference (8) comes before specific
 * gravity (7).
 */
#include "ui/logging/LogSetupStepMachine.h"

namespace {

// The logged level parameter whose output needs no level reference (ground and surface water depth).
constexpr uint32_t kDepthHasNoReference = 3;

LogSetupMove Enter(LogSetupStep target, bool leave)
{
    return LogSetupMove{.leaveCurrent = leave, .target = target, .enter = true};
}

LogSetupMove Show(LogSetupStep target, bool leave)
{
    return LogSetupMove{.leaveCurrent = leave, .target = target, .enter = false};
}

// After the level pages (or the start and stop page without them): the conductance page, the TDS
// page or the summary.
LogSetupMove AfterLevelPages(const LogSetupFacts& facts, bool leave)
{
    // Conductance is tested first because its own Next goes on to the TDS page; with both logged,
    // testing TDS first would skip the conductance page.
    if (facts.specificConductivity) {
        return Show(kStepSpecificConductance, leave);
    }
    if (facts.tds) {
        return Enter(kStepTdsFactor, leave);
    }
    return Enter(kStepSummary, leave);
}

} // namespace

int LogSetupButtonMode(LogSetupStep step)
{
    return step == kStepBasicInformation ? 0 : step == kStepSummary ? 2 : 1;
}

std::optional<LogSetupMove> LogSetupStepMachine::Next(LogSetupStep step, const LogSetupFacts& facts)
{
    switch (step) {
    case kStepBasicInformation:
        return Enter(kStepSelectParameters, true);
    case kStepSelectParameters:
        return Enter(kStepLoggingMethod, true);
    case kStepLoggingMethod:
        return Enter(kStepSampling, true);
    case kStepSampling:
        return Enter(kStepStartStop, true);
    case kStepStartStop:
        if (facts.level) {
            return Enter(kStepMeasurementMode, true);
        }
        return AfterLevelPages(facts, true);
    case kStepMeasurementMode:
        // With parameter 3 the path goes straight from measurement mode to specific gravity; with
        // 4 or 5 the level reference page comes between.
        return Enter(facts.levelParameterId == kDepthHasNoReference ? kStepSpecificGravity
                                                                    : kStepLevelReference,
                     true);
    case kStepLevelReference:
        return Enter(kStepSpecificGravity, true);
    case kStepSpecificGravity: {
        LogSetupMove move = AfterLevelPages(facts, true);
        // Set whatever the target is. When the target is the summary itself, enter is cleared so
        // that it is not filled a second time.
        move.prepareSummary = true;
        if (move.target == kStepSummary) {
            move.enter = false;
        }
        return move;
    }
    case kStepSpecificConductance:
        return Enter(facts.tds ? kStepTdsFactor : kStepSummary, false);
    case kStepTdsFactor:
        return Enter(kStepSummary, true);
    case kStepSummary:
        break;
    }
    return std::nullopt;
}

std::optional<LogSetupMove> LogSetupStepMachine::Back(LogSetupStep step, const LogSetupFacts& facts)
{
    switch (step) {
    case kStepBasicInformation:
        break;
    case kStepSelectParameters:
        return Enter(kStepBasicInformation, false);
    case kStepLoggingMethod:
        return Enter(kStepSelectParameters, false);
    case kStepSampling:
        return Enter(kStepLoggingMethod, false);
    case kStepStartStop:
        return Enter(kStepSampling, false);
    case kStepMeasurementMode:
        return Enter(kStepStartStop, false);
    case kStepLevelReference:
        return Enter(kStepMeasurementMode, false);
    case kStepSpecificGravity:
        return Enter(facts.levelParameterId == kDepthHasNoReference ? kStepMeasurementMode
                                                                    : kStepLevelReference,
                     false);
    case kStepSummary:
        if (!facts.level && !facts.specificConductivity && !facts.tds) {
            return Enter(kStepStartStop, false);
        }
        // TDS is tested before conductance, the reverse of AfterLevelPages, because its page is
        // the last before the summary. Past both tests only level can be true.
        if (facts.tds) {
            return Enter(kStepTdsFactor, false);
        }
        if (facts.specificConductivity) {
            return Show(kStepSpecificConductance, false);
        }
        return Enter(kStepSpecificGravity, false);
    case kStepSpecificConductance:
        return facts.level ? Show(kStepSpecificGravity, false) : Enter(kStepStartStop, false);
    // Unlike the other Back moves, those from the TDS page let it check and store its entry first.
    case kStepTdsFactor:
        if (facts.specificConductivity) {
            return Show(kStepSpecificConductance, true);
        }
        return facts.level ? Show(kStepSpecificGravity, true) : Enter(kStepStartStop, true);
    }
    return std::nullopt;
}
