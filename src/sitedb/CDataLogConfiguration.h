#pragma once
// A log set-up as the program passes it between log files, the instrument and the wizard: name,
// configuration word, flags, sampling settings, logged parameters and meta tags.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "logfile/LogMetaTag.h"
#include "sitedb/CLogConfigurationParameter.h"
#include "sitedb/CLogType.h"
#include "sitedb/CObject.h"

#include <cstdint>

inline constexpr uint32_t kLogFlagWrap = 0x1;
inline constexpr uint32_t kLogFlagLevelReference = 0x2;

class CDataLogConfiguration : public CObject
{
public:
    // The meta-tag block version this program writes and reads.
    static constexpr uint16_t kMetaTagBlockVersion = 3;
    // The most channels a log set-up holds; a file that claims more is damaged.
    static constexpr uint16_t kMaxChannels = 64;

    const CRuntimeClass& GetRuntimeClass() const override;
    // Loading keeps only tags of known names, appended to those already present.
    void Serialize(CArchive& archive) override;

    uint16_t version = 1;
    uint16_t logType = 1; // the same value as the sampling settings' log type
    CWideString logName = u"";
    uint16_t configurationId = 4096;
    uint32_t flags = 0; // kLogFlag...
    CLogType sampling;
    CLogConfigurationParameter parameters;
    CDynArray<LogMetaTag> metaTags;
};
