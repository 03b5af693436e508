#pragma once
// The log set-up wizard's navigation: which page Next and Back lead to from each step, given what the
// configuration logs. Pure: the frame carries out a move on its pages.
//
// To leave a page is to let it check and store its entries (a refusal keeps the wizard there); to enter a
// page is to fill it from the configuration and show it; to show a page is to show it as it is.

#include <cstdint>
#include <optional>

enum LogSetupStep : int16_t
{
    kStepBasicInformation = 1,
    kStepSelectParameters = 2,
    kStepLoggingMethod = 3,
    kStepSampling = 4,
    kStepStartStop = 5,
    kStepMeasurementMode = 6,
    kStepSpecificGravity = 7,
    kStepLevelReference = 8,
    kStepSummary = 9,
    kStepSpecificConductance = 10,
    kStepTdsFactor = 11,
};

// What of the configuration decides the way through the pages.
struct LogSetupFacts
{
    bool level = false;                // a level parameter (ids 3, 4, 5)
    bool specificConductivity = false; // parameter 10
    bool tds = false;                  // parameter 13
    uint32_t levelParameterId = 0;     // logged by the level set-up's mode; depth (3) has no reference
};

struct LogSetupMove
{
    bool leaveCurrent = false;   // the current page checks and stores first
    bool prepareSummary = false; // the summary is filled before the target shows
    LogSetupStep target = kStepBasicInformation;
    bool enter = true; // fill the target first (else show it unchanged)
};

// The button set of a step: 0 first page, 1 middle page, 2 last page.
int LogSetupButtonMode(LogSetupStep step);

class LogSetupStepMachine
{
public:
    // Nothing where the button leads nowhere (Next on the summary, Back on the first page).
    static std::optional<LogSetupMove> Next(LogSetupStep step, const LogSetupFacts& facts);
    static std::optional<LogSetupMove> Back(LogSetupStep step, const LogSetupFacts& facts);
};
