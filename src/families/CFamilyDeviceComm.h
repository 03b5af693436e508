#pragma once
// The frame every instrument family class shares: a CDeviceComm with a four-character family tag, its
// cast, its meta tags for a log set-up, and the one shape of a family operation (both tags checked,
// the device lock held, the channel checked, traced with the family's prefix, an exception turned into
// a code).
//
// Family tags (first character in the most significant byte): OVRN multiparameter sondes, PLXN level
// and pressure loggers, BRNC barometric loggers, QNBY control units, BTSK Bluetooth cable, ZPHL optical
// dissolved-oxygen probes, KSTV flow logger, GRVL multi-sensor sonde.

#include "device/CDeviceComm.h"
#include "device/DeviceResultCodes.h"
#include "foundation/CVariant.h"
#include "foundation/ResultCodes.h"

#include <cstdint>
#include <memory>

namespace TWSystem {

class CTWLogFile;
class CTWLogFileCfg;
class CTWStdNote;

constexpr uint32_t FamilyTag(const char (&text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

inline constexpr uint32_t kOvrinTag = FamilyTag("OVRN");
inline constexpr uint32_t kPellixTag = FamilyTag("PLXN");
inline constexpr uint32_t kBrannocTag = FamilyTag("BRNC");
inline constexpr uint32_t kQuenbyTag = FamilyTag("QNBY");
inline constexpr uint32_t kBlueToothSkelletTag = FamilyTag("BTSK");
inline constexpr uint32_t kZephalTag = FamilyTag("ZPHL");
inline constexpr uint32_t kKestivTag = FamilyTag("KSTV");
inline constexpr uint32_t kGravlockTag = FamilyTag("GRVL");

// A meta-tag value of the unsigned 32-bit kind (variant type 5), as the log files store counters.
CVariant DWordValue(uint32_t value);

// The family's own registers, in the order of the register-number table's family entries.
struct FamilyRegisterSet
{
    uint16_t probeRegisterMapVersion = 0;
    uint16_t externalVoltage = 0;
    uint16_t internalBatteryVoltage = 0;
    uint16_t totalMeasurementCounter = 0;
    uint16_t totalBatteryCounter = 0;
    uint16_t measurementCacheTimeout = 0;
    uint16_t scratchPad = 0;
};

// The probe block at 47000 of the newer probes and at 40108 of the older loggers (which have neither
// the cache time-out nor the scratch pad there).
inline constexpr FamilyRegisterSet k47000Set{47000, 47001, 47002, 47003, 47005, 47007, 47008};
inline constexpr FamilyRegisterSet k40108Set{40108, 40109, 40110, 40111, 40113, 0, 0};

// The family tag is set last by the constructor and cleared first by the destructor, so a destroyed
// object fails the family tests.
//
// The frame alone is the device object of an instrument outside the families; it moves the log files
// of every instrument: download into a ".vml", set-up upload and read-back, notes.
class CFamilyDeviceComm : public CDeviceComm
{
public:
    CFamilyDeviceComm(const TWSlaveIdRecord_s& record, TickSource ticks)
        : CDeviceComm(record, std::move(ticks))
    {
    }
    ~CFamilyDeviceComm() override { m_familyTag = 0; }

    // Adds the instrument's meta tags to a log configuration before it is programmed: a new LogGUID
    // (also into the scratch pad), the instrument, the computer, the program, the time zone, and the
    // sensor, parameter and unit of every channel. Families add their own after these. A failure
    // leaves the tags set so far.
    virtual uint32_t FillLogMetaTags(CTWLogFileCfg& cfg);

    // Log download into a ".vml" at path, written only when the whole transfer succeeded (the path
    // keeps what it held otherwise). Start 0 and a stop at the upper limit read the whole log.
    // writeDownloadNote: a Download note goes into the log first (its outcome is DownloadNoteResult; the
    // download goes on whatever it is); allNotes: every note whatever the range, and the file gets an
    // all-notes note last.
    uint32_t ReadLogFile(uint16_t fileNumber, const CDeviceTime& start, const CDeviceTime& stop,
                         const CWideString& path, bool writeDownloadNote, bool readData, bool allNotes);
    uint32_t ReadLogFileAll(uint16_t fileNumber, const CWideString& path, bool writeDownloadNote,
                            bool readData);
    // The LogGUID of the log's configuration (zeros when it has none).
    uint32_t ReadLogGuid(uint16_t fileNumber, GUID& guid);

    // Log set-up upload: the configuration of a ".vml" (or of a log object) stamped with the meta tags
    // and programmed as log fileNumber, which becomes the active log.
    uint32_t WriteLogConfigurationFromFile(uint16_t fileNumber, const CWideString& path);
    uint32_t WriteLogConfiguration(uint16_t fileNumber, CTWLogFile* log);
    uint32_t WriteLogCfgFile(CTWLogFile* log, uint16_t fileNumber);
    // The log's configuration into a configuration-only ".vml" at path.
    uint32_t ReadLogConfigurationToFile(uint16_t fileNumber, const CWideString& path);

    // Notes into a log of the instrument.
    using CDeviceComm::WriteNoteToLog;
    uint32_t WriteNoteToLog(uint16_t fileNumber, const CTWStdNote& note);
    // kNullArgument for a null text.
    uint32_t WriteTextNoteToLog(uint16_t fileNumber, const CWideString& text);
    // After a note's write failed: whether the last user note the log holds is that text (its notes
    // block read whole).
    uint32_t LogEndsWithTextNote(uint16_t fileNumber, const CWideString& text, bool& holds);
    // The write of the last download's note: 0 when it was written or none was asked for.
    uint32_t DownloadNoteResult() const { return m_downloadNoteResult; }
    // After that write failed: whether the last user note the log holds is that note.
    uint32_t LogEndsWithDownloadNote(uint16_t fileNumber, bool& holds);
    uint32_t WriteMemoryBatteryNote() override;

protected:
    // The sensor view's meta-tag slot: the device's own, through the virtual call.
    uint32_t ForwardLogMetaTags(CTWLogFileCfg* cfg) { return cfg ? FillLogMetaTags(*cfg) : kNullArgument; }

    // True for a live device object of the family.
    static bool HasFamilyTag(const CDeviceComm* device, uint32_t tag)
    {
        return IsDeviceComm(device) && device->GetFamilyTag() == tag;
    }
    // The five probe-block entries, and the cache time-out and scratch pad entries when asked.
    void StoreFamilyRegisters(const FamilyRegisterSet& set, bool cacheTimeout, bool scratchPad);
    // The probe block that the model table gives the device type (47000 or 40108), or none.
    static const FamilyRegisterSet* ModelProbeBlock(uint16_t deviceTypeId);
    template <typename T> std::shared_ptr<T> Self(uint32_t tag)
    {
        if (!HasFamilyTag(this, tag)) {
            return nullptr;
        }
        return std::static_pointer_cast<T>(shared_from_this());
    }

    // The family's trace prefix.
    virtual const char16_t* TracePrefix() const { return u"Device: "; }

    // One family operation: kDevInvalidObject unless the device tag and the calling class's own family
    // tag hold, then body under the device lock once the channel is there; an exception gives
    // `exceptionCode`. Defined in CFamilyDeviceCommInternal.h for the family sources.
    template <typename F>
    uint32_t FamilyOperation(uint32_t familyTag, F&& body,
                             uint32_t exceptionCode = kDevUnexpectedExceptionCdc);

    // A line with the family's prefix and the address; end it with kTraceEnd.
    CTraceStream& FamilyTrace(uint32_t level = 1) const { return Trace(level, TracePrefix()); }
    // The failure line "<text><code in hex>" of a step; returns the code.
    uint32_t TraceFailure(const char16_t* text, uint32_t code) const;

    // Steps of an operation, called inside FamilyOperation. Register steps: the Modbus access with the
    // device's time-out and retries; a failure is traced with `failureText` and returned.
    uint32_t ReadFloatRegister(uint16_t reg, float& value, const char16_t* failureText);
    uint32_t WriteFloatRegister(uint16_t reg, float value, const char16_t* failureText,
                                uint32_t timeoutMs = 0);
    uint32_t ReadUShortRegister(uint16_t reg, uint16_t& value, const char16_t* failureText);
    uint32_t WriteUShortRegister(uint16_t reg, uint16_t value, const char16_t* failureText);

    // A traced register setting: the action line, the access, then the failure or " - success".
    uint32_t GetFloatSetting(uint16_t reg, float& value, const char16_t* actionText,
                             const char16_t* failureText);
    uint32_t SetFloatSetting(uint16_t reg, float value, const char16_t* actionText,
                             const char16_t* failureText);

    // A user note into the active log unless it could not be made (createResult, returned then). The
    // callers make notes only while IsLoggingActive.
    uint32_t WriteNote(uint32_t createResult, const CTWStdNote& note);
    // Tags 259 and 260 from the total battery and measurement counters, each only when its read succeeds.
    void FillCounterTags(CTWLogFileCfg& cfg);
    // The serial number of the sensor of port 1; 0 when it cannot be read.
    uint32_t PortOneSerialNumber();
    // The serial number of the instrument's identification record; 0 when it cannot be had.
    uint32_t DeviceSerialNumber() const;

private:
    uint32_t ReadLogCfgFile(uint16_t fileNumber, const CWideString& path);
    // The log's configuration block; an empty one fails.
    uint32_t ReadConfigurationBlock(uint16_t fileNumber, CByteBuffer& block);
    uint32_t DownloadBlocks(uint16_t fileNumber, const CDeviceTime& start, const CDeviceTime& stop,
                            bool readData, bool allNotes, CByteBuffer& cfg, CByteBuffer& notes,
                            CByteBuffer& data);
    // The Download note's write: its outcome and body are kept for the caller and the read-back; it
    // answers only whether the download was cancelled.
    uint32_t WriteDownloadNote(uint16_t fileNumber, const CDeviceTime& start, const CDeviceTime& stop);
    uint32_t LogEndsWithNoteBody(uint16_t fileNumber, const CByteBuffer& written, bool& holds);
    uint32_t SendConfigurationBlock(uint16_t fileNumber, const CByteBuffer& block);
    void WriteFactoryCalExpiredNotes(uint16_t fileNumber);
    uint32_t FillChannelTags(CTWLogFileCfg& cfg);
    uint32_t FillEventTags(CTWLogFileCfg& cfg);

    // Written by the download on its worker, read after it ended.
    uint32_t m_downloadNoteResult = 0;
    CByteBuffer m_downloadNote;
};

} // namespace TWSystem
