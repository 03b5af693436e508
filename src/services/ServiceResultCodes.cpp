/*
 * Turns a 32-bit result code into text for the user. ErrorCodeToText first looks at the facility
 * bits to choose between two sources: the table here for the service layer's own codes, and
 * GetErrorText for the rest. Either way the English wording then goes through ProgramText, which
 * gives the selected language. The table is constant and the functions here keep no state between
 * calls.
 */
#include "services/ServiceResultCodes.h"

#include "foundation/ErrorTexts.h"
#include "texts/ProgramTexts.h"

#include <array>

namespace {

// One row of the table. The array's size is written out, so a new code needs its row and a higher
// count: a row too many does not compile, while a count set too high adds rows with code 0 and a
// null text.
struct ServiceCodeText
{
    uint32_t code;
    const char16_t* text;
};

// The texts are kept as users and stored logs know them, spelling included.
constexpr std::array<ServiceCodeText, 57> kServiceCodeTexts{{
    {kServiceDeviceNotConnected, u"Device not connected."},
    {kServiceCommunicationError, u"Communication error."},
    {kServiceModbusError, u"Modbus error."},
    {kServiceBadCommand, u"Bad command."},
    {kServiceInvalidValue, u"Invalid value."},
    {kServiceInvalidParameter, u"Invalid parameter."},
    {kServiceMaxPacketSizeExceeded, u"Max packet size exceeded."},
    {kServiceOperationNotAllowed, u"Operation not allowed."},
    {kServiceCreateCommObjectFailed, u"Failed to create communication object."},
    {kServiceOpenSerialPortFailed, u"Failed to open serial port."},
    {kServiceConfigureSerialPortFailed, u"Failed to configure serial port."},
    {kServiceReadRegisterFailed, u"Unable to read register value."},
    {kServiceReadConnectionParamsFailed, u"Unable to read connection parameters."},
    {kServiceWriteConnectionParamsFailed, u"Failed to write connection parameters."},
    {kServiceGetInterfaceFailed, u"Failed to get interface ptr."},
    {kServiceWriteRegisterFailed, u"Failed to write register value."},
    {kServiceInvalidStatus, u"Invalid status."},
    {kServiceReadDeviceIdFailed, u"Failed to read device id."},
    {kServiceSensorControlInitFailed, u"Failed to initialize sensor control."},
    {kServiceReadSlaveIdFailed, u"FAiled to read slave id."},
    {kServiceBootCodeRunning, u"Boot code running."},
    {kServiceSlaveIdTimeout, u"Time-out reading slave id."},
    {kServiceUnknownError, u"Unknown error."},
    {kServiceInvalidDeviceType, u"Invalid device type."},
    {kServiceHeartbeatStartFailed, u"Failed to start heartbeat polling."},
    {kServiceHeartbeatStopWaitFailed, u"Failed to wait for heartbeat thread to stop."},
    {kServiceHeartbeatUnknownError, u"Unknown error - heartbeat thread."},
    {kServiceActiveLogOnDevice, u"An active log is already on device."},
    {kServiceConnectFailed, u"Failed to connect."},
    {kServiceNotEnoughDeviceMemory, u"Not enough memory in the device for the selected log."},
    {kServiceUserCancelled, u"User Cancelled Operation."},
    {kServiceTaskMemoryFailed, u"Unable to allocate memory for task."},
    {kServiceRunningPending, u"Running Pending?"},
    {kServiceMaxLog, u"Max Log"},
    {kServiceDeleteTempFileFailed, u"Failed to delete a temporary file."},
    {kServiceCreateDirectoryFailed, u"Unable to create a directory."},
    {kServiceLogTypeNotSupported, u"Log type not supported."},
    {kServiceReadMaxLogCountFailed, u"Failed to read max allowed log count."},
    {kServiceDirectoryPathNotFound, u"Directory path not found."},
    {kServiceInvalidLogStatus, u"Invalid log status."},
    {kServiceNoLogFileFound, u"No log file found."},
    {kServiceInvalidInput, u"Invalid input."},
    {kServiceDesktopFileMissing, u"Desktop file does not exist."},
    {kServiceDesktopFileOpenFailed, u"Failed to open desktop file."},
    {kServiceDesktopFileReadFailed, u"Failed to read desktop file."},
    {kServiceArchiveReadError, u"Archive read error."},
    {kServiceApplicationPathNotFound, u"Application path not found."},
    {kServiceInternalProcessFailed, u"Failed to execute internal process."},
    {kServiceLogFileMissing, u"Log file does not exist."},
    {kServiceUnknownPrintingError, u"Unknown printing error."},
    {kServiceStartLogFailed, u"Failed to start the log."},
    {kServiceDoNotStartLog, u"Do not start log."},
    {kServiceSameWorkingDirectory, u"Existing and new working directory are the same."},
    {kServiceCreateFolderFailed, u"Failed to create directory."},
    {kServiceCopyFileFailed, u"Failed to copy file."},
    {kServiceUnknownException, u"Unknown Exception."},
    {kServiceCalReadingsEqual, u"No slope can be computed from equal readings."},
}};

// Keeps bits 16 to 28, so the top three bits and the low 16-bit number play no part in choosing
// the source. 0x83010065 and the warning 0x030100A3 both mask to 0x03010000 and go to the service
// table.
constexpr uint32_t kFacilityMask = 0x1FFF0000;
constexpr uint32_t kServiceFacility = 0x03010000;

} // namespace

bool ErrorCodeToText(uint32_t code, CWideString& text)
{
    // Cleared first, so a service code without a row leaves an empty text and not the caller's
    // earlier one.
    text = u"";
    // In the selected language where the program has the text in it.
    if ((code & kFacilityMask) != kServiceFacility) {
        // A code such as 0x00000005, which masks to 0, ends here and does not reach the table.
        text = ProgramText(GetErrorText(code));
        return true;
    }
    // The whole code is compared, top bits included: 0x03010065 passes the facility test but
    // matches no row, since the row holds 0x83010065. The result is still true, so a caller that
    // must notice an unknown code tests the text for being empty.
    for (const ServiceCodeText& row : kServiceCodeTexts) {
        if (row.code == code) {
            text = ProgramText(row.text);
            break;
        }
    }
    return true;
}
