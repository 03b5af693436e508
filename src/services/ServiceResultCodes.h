#pragma once
// Result codes of the service layer (facility 0x0301) and their English texts. Codes of the lower
// layers pass through the services unchanged; ErrorCodeToText gives the text of either kind.

#include "foundation/CWideString.h"

#include <cstdint>

inline constexpr uint32_t kServiceDeviceNotConnected = 0x83010065;
inline constexpr uint32_t kServiceCommunicationError = 0x83010066;
inline constexpr uint32_t kServiceModbusError = 0x83010067;
inline constexpr uint32_t kServiceBadCommand = 0x83010068;
inline constexpr uint32_t kServiceInvalidValue = 0x83010069;
inline constexpr uint32_t kServiceInvalidParameter = 0x8301006A;
inline constexpr uint32_t kServiceMaxPacketSizeExceeded = 0x8301006B;
inline constexpr uint32_t kServiceOperationNotAllowed = 0x8301006C;
inline constexpr uint32_t kServiceCreateCommObjectFailed = 0x83010097;
inline constexpr uint32_t kServiceOpenSerialPortFailed = 0x83010098;
inline constexpr uint32_t kServiceConfigureSerialPortFailed = 0x83010099;
inline constexpr uint32_t kServiceReadRegisterFailed = 0x8301009A;
inline constexpr uint32_t kServiceReadConnectionParamsFailed = 0x8301009B;
inline constexpr uint32_t kServiceWriteConnectionParamsFailed = 0x8301009C;
inline constexpr uint32_t kServiceGetInterfaceFailed = 0x8301009D;
inline constexpr uint32_t kServiceWriteRegisterFailed = 0x8301009E;
inline constexpr uint32_t kServiceInvalidStatus = 0x8301009F;
inline constexpr uint32_t kServiceReadDeviceIdFailed = 0x830100A0;
inline constexpr uint32_t kServiceSensorControlInitFailed = 0x830100A1;
inline constexpr uint32_t kServiceReadSlaveIdFailed = 0x830100A2;
inline constexpr uint32_t kServiceBootCodeRunning = 0x030100A3; // a warning, not a failure
inline constexpr uint32_t kServiceSlaveIdTimeout = 0x830100A4;
inline constexpr uint32_t kServiceUnknownError = 0x830100A5;
inline constexpr uint32_t kServiceInvalidDeviceType = 0x830100A6;
inline constexpr uint32_t kServiceHeartbeatStartFailed = 0x830100A7;
inline constexpr uint32_t kServiceHeartbeatStopWaitFailed = 0x830100A8;
inline constexpr uint32_t kServiceHeartbeatUnknownError = 0x830100A9;
inline constexpr uint32_t kServiceActiveLogOnDevice = 0x830100AA;
inline constexpr uint32_t kServiceConnectFailed = 0x830100AB;
inline constexpr uint32_t kServiceNotEnoughDeviceMemory = 0x830100B6;
inline constexpr uint32_t kServiceUserCancelled = 0x830100B7;
inline constexpr uint32_t kServiceTaskMemoryFailed = 0x830100B8;
inline constexpr uint32_t kServiceRunningPending = 0x830100B9;
inline constexpr uint32_t kServiceMaxLog = 0x830100BA;
inline constexpr uint32_t kServiceDeleteTempFileFailed = 0x830100BB;
inline constexpr uint32_t kServiceCreateDirectoryFailed = 0x830100BC;
inline constexpr uint32_t kServiceLogTypeNotSupported = 0x830100BE;
inline constexpr uint32_t kServiceReadMaxLogCountFailed = 0x830100BF;
inline constexpr uint32_t kServiceDirectoryPathNotFound = 0x830100C1;
inline constexpr uint32_t kServiceInvalidLogStatus = 0x830100C6;
inline constexpr uint32_t kServiceNoLogFileFound = 0x830100C7;
inline constexpr uint32_t kServiceInvalidInput = 0x830101F5;
inline constexpr uint32_t kServiceDesktopFileMissing = 0x830101F6;
inline constexpr uint32_t kServiceDesktopFileOpenFailed = 0x830101F7;
inline constexpr uint32_t kServiceDesktopFileReadFailed = 0x830101F8;
inline constexpr uint32_t kServiceArchiveReadError = 0x830101F9;
inline constexpr uint32_t kServiceApplicationPathNotFound = 0x830101FA;
inline constexpr uint32_t kServiceInternalProcessFailed = 0x830101FB;
inline constexpr uint32_t kServiceLogFileMissing = 0x830101FC;
inline constexpr uint32_t kServiceUnknownPrintingError = 0x830101FD;
inline constexpr uint32_t kServiceStartLogFailed = 0x830101FE;
inline constexpr uint32_t kServiceDoNotStartLog = 0x830101FF;
inline constexpr uint32_t kServiceSameWorkingDirectory = 0x83010200;
inline constexpr uint32_t kServiceCreateFolderFailed = 0x83010201;
inline constexpr uint32_t kServiceCopyFileFailed = 0x83010202;
inline constexpr uint32_t kServiceUnknownException = 0x83010203;
// A calibration whose points' readings are equal: no slope can be computed and nothing is written.
inline constexpr uint32_t kServiceCalReadingsEqual = 0x83010204;

// The English text of any result code: a code of facility 0x0301 (bits 29 to 31 aside) from the
// service layer's table, whose exact 32-bit codes only match (an unknown one gives an empty text);
// any other from the foundation's table. Always true; any thread.
bool ErrorCodeToText(uint32_t code, CWideString& text);
