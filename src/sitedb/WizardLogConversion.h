#pragma once
// Between the log-setup wizard's data (days, hours, minutes, check boxes, chosen parameters) and a log
// configuration (intervals in ms, durations in s, bit fields, named meta tags), both ways.

#include "foundation/CWideString.h"

#include <cstdint>

class CDataLogConfiguration;
class CLogConfigurationData_s;

// Fills the configuration from the wizard's data, level meta tags included, and returns it.
CDataLogConfiguration& BuildDeviceLogConfig(CDataLogConfiguration& config, const CLogConfigurationData_s& wizard);
// Fills the wizard's data from a configuration, its meta tags included: 0. A configuration of an unknown
// log type or without an interval cannot be read into the wizard: kInvalidArgument, the wizard's data
// unchanged. The refusal of the meta tags (below) is returned as well.
uint32_t FillWizardDataFromDeviceLogConfig(const CDataLogConfiguration& config, CLogConfigurationData_s& wizard);
// Applies the configuration's meta tags to the wizard's fields in list order; a "MetaVersion" below 2
// stops at once. Returns 0, or kInvalidArgument where "LogChannelCount" tags claim more channels than a
// log set-up holds (CDataLogConfiguration::kMaxChannels): the file is damaged.
uint32_t ReadLogMetaTagsIntoWizardData(const CDataLogConfiguration& config, CLogConfigurationData_s& wizard);
// Appends the level set-up's tags, unless the configuration has tags already or the wizard logs no level.
uint32_t AddLevelSetupMetaTags(CDataLogConfiguration& config, const CLogConfigurationData_s& wizard);

// Type codes of AddTypedMetaTag.
enum class MetaTagValueType : int
{
    Byte = 0,
    Short = 1,
    Word = 2,
    Long = 3,
    DWord = 4,
    Float = 5,
    Double = 6,
    Text = 8,
    DateTime = 9, // number is an OLE date, stored as a SYSTEMTIME
};

// Appends one tag whose value is number (or text) made into the type; an unknown type code gives a tag
// without a value. Returns 0.
uint32_t AddTypedMetaTag(CDataLogConfiguration& config, const CWideString& name, int typeCode, double number,
                         const CWideString& text = CWideString());
