// Operations that move files between the instrument and the disk: log commands and status, log
// set-ups in and out through temporary ".vml" files, downloads, notes, the SDI-12 set-up file,
// firmware, and the progress and cancel of a running transfer.

#include "services/CMVeskServices.h"

#include "device/CSdi12ConfigFile.h"
#include "device/DeviceModels.h"
#include "device/DeviceResultCodes.h"
#include "families/CFamilyDeviceComm.h"
#include "families/ISensor_Interface.h"
#include "foundation/CDeviceTime.h"
#include "foundation/IMessageSink.h"
#include "foundation/Paths.h"
#include "foundation/ResultCodes.h"
#include "logfile/CTWLogFile.h"
#include "logfile/MetaTagIds.h"
#include "services/PrivateTempFolder.h"
#include "services/ServiceDates.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

using TWSystem::CFamilyDeviceComm;

namespace {

// Passes work on to the connected device object and hands its result codes back, with 0 tested as
// success. Many operations run their body inside Checked, while some status queries take their own
// shared_ptr from GetDevice. Set-up records cross over as files: one side fills a file named by
// MakeTempFileName and the other reads it. For SDI-12, ReadSdi12ConfigurationFile fetches the file
// first, and the count and list readers then parse it from disk with no device involved.
// WriteLogConfiguration also keeps its progress in m_setupWrites, which shows how far a failed
// write got.
constexpr uint16_t kSdi12File = 65003;
constexpr uint32_t kWarningCaptionId = 12;
constexpr uint32_t kNoPathTextId = 13;
constexpr uint32_t kNoTempFileTextId = 14;

void ShowTempFileWarning(uint32_t textId)
{
    MessageBoxRequest request;
    request.text = LookupMessageText(textId);
    request.caption = LookupMessageText(kWarningCaptionId);
    request.style = kMessageBoxOk | kMessageBoxIconWarning;
    GetMessageSink().Show(request);
}

// The path goes over as UTF-8 bytes, which POSIX systems take unchanged. MakeTempFileName does the
// reverse with FromUtf8.
std::filesystem::path ToPath(const CWideString& path)
{
    return std::filesystem::path(path.ToUtf8());
}

// True when the file is gone afterwards (also when there was none).
bool RemoveFile(const CWideString& path)
{
    // MakeTempFileName returns an empty name when it fails, so callers can clean up without
    // testing the name first.
    if (path.IsEmpty()) {
        return true;
    }
    std::error_code error;
    // The error_code overload reports a failed removal instead of throwing. Its return value is
    // false for a missing file too, so the error decides the result.
    std::filesystem::remove(ToPath(path), error);
    return !error;
}

// Runs a download into the path. After a failure the file goes only where this download made it: a
// file the user had at the path stays byte for byte (the device layer never writes a failed one).
template <class DownloadBody> uint32_t DownloadInto(const CWideString& path, DownloadBody download)
{
    // This must be asked before the download runs, since afterwards the file may exist in either
    // case.
    const bool existed = FileExists(path);
    const uint32_t result = download();
    // Only codes with the top bit set count as failures here: 0x8000FFFF removes a new file, while
    // 5 keeps it.
    if ((result & 0x80000000u) != 0 && !existed) {
        RemoveFile(path);
    }
    return result;
}

} // namespace

// Gives the name of a file in the private temporary folder, or an empty string after a warning
// box. The text differs between a folder that could not be had and a file that could not be made.
CWideString CMVeskServices::MakeTempFileName()
{
    std::filesystem::path folder;
    if (!GetPrivateTempFolder(folder)) {
        ShowTempFileWarning(kNoPathTextId);
        return CWideString();
    }
    std::filesystem::path file;
    if (!MakeUniqueFileIn(folder, "log", file)) {
        ShowTempFileWarning(kNoTempFileTextId);
        return CWideString();
    }
    return CWideString::FromUtf8(file.string());
}

// Yields null both without a device and when the device is of another class, because a
// dynamic_cast of a null pointer is null. m_device keeps the ownership, so use the pointer within
// the call and do not store it.
CFamilyDeviceComm* CMVeskServices::Family() const
{
    return dynamic_cast<CFamilyDeviceComm*>(m_device.get());
}

// The log commands from here to RestoreLog use m_device without a test of their own, so they
// depend on Checked to run the lambda only when a device is there.
uint32_t CMVeskServices::StartLog(uint16_t fileNumber)
{
    return Checked([&] { return m_device->StartLog(fileNumber); });
}

uint32_t CMVeskServices::StopLog(uint16_t fileNumber)
{
    return Checked([&] { return m_device->StopLog(fileNumber); });
}

uint32_t CMVeskServices::SuspendLog(uint16_t fileNumber)
{
    return Checked([&] { return m_device->SuspendLog(fileNumber); });
}

uint32_t CMVeskServices::ResumeLog(uint16_t fileNumber)
{
    return Checked([&] { return m_device->ResumeLog(fileNumber); });
}

uint32_t CMVeskServices::RestartLog(uint16_t fileNumber)
{
    return Checked([&] { return m_device->RestartLog(fileNumber); });
}

uint32_t CMVeskServices::DeleteLog(uint16_t fileNumber)
{
    return Checked([&] { return m_device->DeleteLog(fileNumber); });
}

uint32_t CMVeskServices::RestoreLog(uint16_t fileNumber)
{
    return Checked([&] { return m_device->RestoreLog(fileNumber); });
}

TWSystem::CDeviceComm::LogCommandReadBack CMVeskServices::LastLogCommandReadBack()
{
    // The local shared_ptr keeps the device alive until the call returns, even if the member is
    // reset meanwhile.
    const std::shared_ptr<TWSystem::CDeviceComm> device = GetDevice();
    // Without a device nothing was tried.
    return device ? device->LastLogCommandReadBack() : TWSystem::CDeviceComm::LogCommandReadBack();
}

uint32_t CMVeskServices::GetLogFileStatus(uint16_t fileNumber, uint16_t& status)
{
    return Checked([&] {
        uint32_t value = 0;
        uint32_t result = m_device->GetLogFileStatus(fileNumber, value, true);
        // The caller's status changes only on success. The cast keeps the low 16 bits, so
        // 0x00010002 would arrive as 2.
        if (result == 0) {
            status = static_cast<uint16_t>(value);
        }
        return result;
    });
}

uint32_t CMVeskServices::GetLogConfiguration(uint16_t fileNumber, CLogConfigurationData_s& record)
{
    return Checked([&] {
        CFamilyDeviceComm* family = Family();
        if (!family) {
            return kDevInvalidObject;
        }
        const CWideString temp = MakeTempFileName();
        // The device layer writes the set-up to disk and BuildDataLogFromFile then turns that file
        // into the record. Here every nonzero code ends the call, not only those with the top bit
        // set.
        uint32_t result = family->ReadLogConfigurationToFile(fileNumber, temp);
        if (result != 0) {
            RemoveFile(temp);
            return result;
        }
        result = BuildDataLogFromFile(record, temp);
        // The file goes before the parse result is looked at, so a failed parse leaves none
        // behind. The parse error wins over a failed removal; kServiceDeleteTempFileFailed
        // therefore means that the record itself was read.
        const bool removed = RemoveFile(temp);
        if (result != 0) {
            return result;
        }
        return removed ? result : kServiceDeleteTempFileFailed;
    });
}

// Writes the instrument's settings one by one and sends the log set-up last, so a refused setting
// stops the call before the log is written. Settings already written are not taken back on
// failure; m_setupWrites tells which steps went through.
uint32_t CMVeskServices::WriteLogConfiguration(uint16_t fileNumber, CLogConfigurationData_s& record)
{
    return Checked([&] {
        SetupWrites_s& written = m_setupWrites;
        // The reset comes before the first write, so that flags from an earlier call cannot pass
        // for progress of this one.
        written = SetupWrites_s{};
        uint32_t result = ClearLevelReferenceReminder();
        if (result != 0) {
            return result;
        }
        written.reminder = true;
        for (int i = 0; i < record.GetParameterCount(); ++i) {
            const WizardParameter_s* p = record.GetParameterAt(i);
            if ((result = SetParameterUnit(p->sensorConnection, p->parameterNumber, p->unitsId)) != 0) {
                return result;
            }
            // Counts the units written so far. If the third parameter fails (i = 2), units stays
            // at 2.
            written.units = i + 1;
        }
        if (record.HasLevelParameter()) {
            const CLevelConfigurationData_s& level = record.levelSetup;
            // The water type decides which of the two gravity settings is written; the other one
            // is not touched.
            result = level.waterType == 6
                         ? SetDynamicSpecificGravityFactor(level.dynamicSpecificGravityFactor)
                         : SetSpecificGravity(level.specificGravity);
            written.gravity = result == 0;
            if (result == 0) {
                result = SetLevelMeasurementMode(level.measurementMode);
                // The mode can have reached the instrument although the call reported a failure,
                // so LevelModeWritten is asked before it is noted as not written.
                written.mode = result == 0 || LevelModeWritten();
            }
            // A reference is dealt with only after the mode was set, and only for modes that have
            // one. The user either gives the value now or is reminded later, so one of the two
            // flags at most is set.
            if (result == 0 && level.levelReferenceMode == 3 &&
                LevelModeHasReference(level.measurementMode)) {
                if (level.remindMeLater == 0) {
                    result = SetLevelReference(level.levelReferenceValue);
                    written.reference = result == 0;
                } else {
                    result = SetLevelReferenceReminder();
                    written.reminderOn = result == 0;
                }
            }
            if (result != 0) {
                return result;
            }
        }
        // This takes the same record that BuildLogFileFromDataLog reads below, so it has to come
        // first for the header to reach the file.
        if ((result = FillLogHeaderInfo(record)) != 0) {
            return result;
        }
        // Both conditions are needed: the model must support the factor and the record must hold a
        // known one. Otherwise the step is skipped and written.tdsFactor stays unset.
        if (HasDeviceModelTrait(m_slaveId.deviceTypeId, kModelTdsFactor) && record.tdsFactorKnown) {
            const std::shared_ptr<TWSystem::ISensor_PressureTempLevel> sensor = GetSensorInterface();
            TWSystem::ISensor_ConductivityPTL* conductivity = sensor ? sensor->AsConductivityPTL() : nullptr;
            // Covers a missing sensor as well as one without the conductivity interface. The call
            // ends before any log set-up is sent.
            if (!conductivity) {
                return kServiceInvalidDeviceType;
            }
            if ((result = conductivity->SetTDSFactor(record.tdsFactor)) != 0) {
                return result;
            }
            written.tdsFactor = true;
        }
        CFamilyDeviceComm* family = Family();
        if (!family) {
            return kDevInvalidObject;
        }
        const CWideString temp = MakeTempFileName();
        result = BuildLogFileFromDataLog(record, temp);
        if (result == 0) {
            result = family->WriteLogConfigurationFromFile(fileNumber, temp);
        }
        // Runs after success and failure alike. Its result is dropped, so the caller gets the code
        // of the build or the write.
        RemoveFile(temp);
        return result;
    });
}

uint32_t CMVeskServices::ReadLogGuid(uint16_t fileNumber, GUID& guid)
{
    return Checked([&] {
        CFamilyDeviceComm* family = Family();
        return family ? family->ReadLogGuid(fileNumber, guid) : kDevInvalidObject;
    });
}

// The path is the caller's own, so the file is left in place whatever the result.
uint32_t CMVeskServices::ReadLogConfigurationFile(uint16_t fileNumber, const CWideString& path)
{
    return Checked([&] {
        CFamilyDeviceComm* family = Family();
        return family ? family->ReadLogConfigurationToFile(fileNumber, path) : kDevInvalidObject;
    });
}

// Sends a stored set-up under a new log GUID. The GUID is changed in the loaded copy and saved
// under a temporary name, so the file at the given path keeps its old one. Exceptions from the
// file classes end here as kServiceUnknownException.
uint32_t CMVeskServices::WriteLogConfigurationFromFile(uint16_t fileNumber, const CWideString& path,
                                                       const CWideString& logGuid)
{
    return Checked([&] {
        try {
            CFamilyDeviceComm* family = Family();
            if (!family) {
                return kDevInvalidObject;
            }
            TWSystem::CTWLogFile log;
            uint32_t result = log.Load(path, kLoadConfiguration);
            if (result != 0) {
                return result;
            }
            if ((result = log.SetMetaTagValue(kMetaTagLogGuid, CVariant(logGuid))) != 0) {
                return result;
            }
            const CWideString temp = MakeTempFileName();
            result = log.SaveAs(temp, true, true);
            if (result != 0) {
                return result;
            }
            return family->WriteLogConfigurationFromFile(fileNumber, temp);
        } catch (...) {
            return kServiceUnknownException;
        }
    });
}

// Has no Checked of its own: DownloadLogFileRange and DownloadLogFileSince call it from inside
// theirs. A new caller has to do the same, because Family() reads m_device directly.
uint32_t CMVeskServices::Download(uint16_t fileNumber, const CDeviceTime& start, const CDeviceTime& stop,
                                  const CWideString& path)
{
    CFamilyDeviceComm* family = Family();
    if (!family) {
        return kDevInvalidObject;
    }
    return DownloadInto(path,
                        [&] { return family->ReadLogFile(fileNumber, start, stop, path, true, true, true); });
}

uint32_t CMVeskServices::DownloadLogFile(uint16_t fileNumber, const CWideString& path)
{
    return Checked([&] {
        CFamilyDeviceComm* family = Family();
        if (!family) {
            return kDevInvalidObject;
        }
        return DownloadInto(path, [&] { return family->ReadLogFileAll(fileNumber, path, true, true); });
    });
}

uint32_t CMVeskServices::DownloadLogFileRange(uint16_t fileNumber, const COleDateTime& start,
                                              const COleDateTime& end, const CWideString& path)
{
    return Checked([&] {
        CDeviceTime from, to;
        // Both dates are converted before the device is asked for anything, so a date that cannot
        // be converted leaves the file at the path untouched.
        if (!DisplayDateToDeviceTime(start, from) || !DisplayDateToDeviceTime(end, to)) {
            return kInvalidArgument;
        }
        return Download(fileNumber, from, to, path);
    });
}

uint32_t CMVeskServices::DownloadLogFileSince(uint16_t fileNumber, const COleDateTime& start,
                                              const CWideString& path)
{
    return Checked([&] {
        CDeviceTime from;
        if (!DisplayDateToDeviceTime(start, from)) {
            return kInvalidArgument;
        }
        // CDeviceTime::Last() as the upper end leaves the range open, so the caller gives a start
        // only.
        return Download(fileNumber, from, CDeviceTime::Last(), path);
    });
}

uint32_t CMVeskServices::WriteLogFileNote(uint16_t fileNumber, const CWideString& text)
{
    return Checked([&] {
        CFamilyDeviceComm* family = Family();
        return family ? family->WriteTextNoteToLog(fileNumber, text) : kDevInvalidObject;
    });
}

// The answer arrives in holds, while the return value only tells whether the question could be
// asked. Without a family device holds keeps its former value, so test the code first.
uint32_t CMVeskServices::LogEndsWithTextNote(uint16_t fileNumber, const CWideString& text, bool& holds)
{
    return Checked([&] {
        CFamilyDeviceComm* family = Family();
        return family ? family->LogEndsWithTextNote(fileNumber, text, holds) : kDevInvalidObject;
    });
}

uint32_t CMVeskServices::DownloadNoteResult()
{
    return Checked([&] {
        CFamilyDeviceComm* family = Family();
        return family ? family->DownloadNoteResult() : kDevInvalidObject;
    });
}

uint32_t CMVeskServices::LogEndsWithDownloadNote(uint16_t fileNumber, bool& holds)
{
    return Checked([&] {
        CFamilyDeviceComm* family = Family();
        return family ? family->LogEndsWithDownloadNote(fileNumber, holds) : kDevInvalidObject;
    });
}

uint32_t CMVeskServices::GetSupportedLogTypes(CDynArray<SupportedFileType_s>& types)
{
    // Cleared outside Checked, so the caller never sees entries of an earlier call, even when the
    // lambda does not run.
    types.RemoveAll();
    return Checked([&] { return m_device->GetSupportedFileTypes(types); });
}

uint32_t CMVeskServices::UpdateFirmware(CWideString path)
{
    return Checked([&] { return m_device->UpdateFirmware(path); });
}

// False also stands for having no device, so it does not prove that the firmware is running.
bool CMVeskServices::FirmwareLeftInBootCode()
{
    const std::shared_ptr<TWSystem::CDeviceComm> device = GetDevice();
    return device && device->LeftInBootCode();
}

TWSystem::CDeviceComm::FirmwareFound CMVeskServices::FirmwareFoundAfterFailure()
{
    const std::shared_ptr<TWSystem::CDeviceComm> device = GetDevice();
    return device ? device->FirmwareFoundAfterFailure() : TWSystem::CDeviceComm::FirmwareFound();
}

// There are two results here: the return value is that of the query, and the result parameter is
// filled by the device. Without a device none of the outputs is set.
uint32_t CMVeskServices::GetTransferStatus(uint16_t& percent, uint32_t& totalBytes, uint32_t& bytesDone,
                                           uint32_t& stage, double& secondsLeft, uint32_t& result)
{
    std::shared_ptr<TWSystem::CDeviceComm> device = GetDevice();
    if (!device) {
        return kServiceDeviceNotConnected;
    }
    return device->GetFileTransferStatus(percent, totalBytes, bytesDone, stage, secondsLeft, result);
}

uint32_t CMVeskServices::GetDownloadInfo(uint16_t& percent, uint32_t& totalBytes, uint32_t& bytesDone,
                                         double& secondsLeft, uint32_t& stage, uint32_t& result)
{
    // The two methods order stage and secondsLeft differently. Several arguments are uint32_t
    // references, so a mix-up among those would still compile.
    return GetTransferStatus(percent, totalBytes, bytesDone, stage, secondsLeft, result);
}

// Reads the set-up into a new temporary file. On success the file stays and belongs to the caller,
// who needs it for the parsing methods below and has to delete it. m_lock is held until the read
// has ended.
uint32_t CMVeskServices::ReadSdi12ConfigurationFile(CWideString& path)
{
    std::lock_guard lock(m_lock);
    path = MakeTempFileName();
    if (!m_device) {
        RemoveFile(path);
        return kDevInvalidObject;
    }
    uint32_t result = m_device->ReadDeviceFileToDisk(kSdi12File, path);
    if (result != 0) {
        RemoveFile(path);
    }
    return result;
}

uint32_t CMVeskServices::ReadSdi12ParameterCount(const CWideString& path, uint16_t& count)
{
    CSdi12ConfigFile file;
    uint32_t result = file.Load(path);
    if (result != 0) {
        return result;
    }
    return file.GetPairCount(count);
}

uint32_t CMVeskServices::ReadSdi12ParameterList(const CWideString& path, char16_t& address,
                                                std::vector<CSensorPortParameter_s>& list)
{
    list.clear();
    address = 0;
    CSdi12ConfigFile file;
    uint32_t result = file.Load(path);
    if (result != 0) {
        return result;
    }
    file.GetAddress(address);
    uint16_t count = 0;
    file.GetPairCount(count);
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t pair = 0;
        // A pair that cannot be read is left out, so the list can be shorter than count.
        if (file.GetPair(i, pair) != 0) {
            continue;
        }
        CSensorPortParameter_s p;
        // The port sits in the low 16 bits and the parameter in the high 16: 0x00030001 gives port
        // 1 and parameter 3.
        p.sensorPort = static_cast<uint16_t>(pair & 0xFFFF);
        p.parameterNumber = static_cast<uint16_t>(pair >> 16);
        list.push_back(p);
    }
    return 0;
}

// Builds the whole set-up in memory first, so a refused address or pair ends the call before the
// disk or the instrument is touched.
uint32_t CMVeskServices::WriteSdi12Configuration(char16_t address,
                                                 const std::vector<CSensorPortParameter_s>& list)
{
    CSdi12ConfigFile file;
    uint32_t result = file.SetAddress(address);
    if (result != 0) {
        return result;
    }
    for (const CSensorPortParameter_s& p : list) {
        // A dropped pair would leave the instrument reporting other values than the user chose.
        if ((result = file.AddPair(p.sensorPort, p.parameterNumber)) != 0) {
            return result;
        }
    }
    std::shared_ptr<TWSystem::CDeviceComm> device = GetDevice();
    if (!device) {
        return kServiceDeviceNotConnected;
    }
    // Made only after the device check, so the returns above have no file to clean up.
    const CWideString temp = MakeTempFileName();
    result = file.Save(temp);
    if (result == 0) {
        result = device->WriteDiskFileToDevice(kSdi12File, temp);
    }
    RemoveFile(temp);
    return result;
}
