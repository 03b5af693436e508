#pragma once
// The byte transport under the Modbus channel: a serial port, a telephone modem call, a TCP/IP
// connection or a USB-HID device. The channel only ever talks to this interface; a test or a simulator
// can plug in a transport of its own by implementing it.
//
// Front objects and implementations
// - Each transport is a small front object (CSerialComm, CModemComm, CIPComm, CHidComm) over one shared,
//   reference-counted implementation that owns the port, call, socket or device, its locks, its trace
//   stream and its counters. Copying a front shares the implementation (one reference more); destroying
//   a front or calling Release drops its reference. The last reference closes the connection and
//   destroys the implementation. Close() closes the connection for every front that shares it.
// - The Modbus channel copies the front it is given by type: GetType(), the matching As...() cast, then
//   the copy constructor of that class. The caller and the channel then hold one reference each.
// - A front without a valid implementation (default-constructed CSerialComm, a released one) answers
//   every operation itself: result-code operations return the class's invalid-object code, IsValid,
//   IsOpen, GetRefCount, IsTraceLogOpen and GetLastErrorCode return 0, GetLastErrorText and GetName
//   return an empty string. It never reaches a missing or destroyed implementation.
//
// Results
// - Every operation that returns uint32_t returns 0 on success or a result code in the HRESULT layout
//   (bit 31 set: failure) of the transport's facility; see TransportResultCodes.h. Nothing throws.
// - GetLastErrorCode is the system error (errno) of the last failing system call; GetLastErrorText
//   describes it.
//
// Read(count, out, timeoutMs, cancel)
// - Empties out first, then appends bytes as they come. Returns 0 when the read is complete: count
//   bytes arrived, or, in the framings that know messages, one whole message (serial ASCII mode: the
//   end-of-message byte; serial RTU mode: silence for the inter-character time-out after the first byte;
//   TCP/IP ASCII framing and modem: ":" ... CR LF; USB-HID: ":" ... LF, whatever the count).
// - Waits at most timeoutMs in total (serial reads may overrun it by one inter-character time-out),
//   then returns the transport's time-out code. A non-zero cancel word of *cancel ends it with the
//   transport's cancel code; a null cancel means no cancel flag. The bytes received so far stay in out
//   on every failure.
// - count 0 reads nothing and returns 0 (the serial, TCP/IP and USB-HID transports first report a
//   closed connection with their closed-port code).
//
// Write(bytes, writeTimeoutMs)
// - Sends all bytes or returns a failure. A closed connection gives the closed-port code, also for an
//   empty buffer. The second argument is the serial write time-out constant in ms, or for the modem the
//   time to wait for the write in ms (0: computed from the length); TCP/IP and USB-HID ignore it.
//
// Threads
// - A front object has no lock: one owner uses it at a time. Different fronts of one connection may be
//   used from different threads; the implementation serialises their operations (the modem serialises
//   reads and writes with each other), so a Read holds the connection for up to its time-out.
// - Close may come from another thread while a read runs: the serial and USB-HID reads end as cancelled
//   at their next step, a modem read with its closed-port code; a TCP/IP Close waits for the read.
// - Trace lines go to the attached trace file (AttachTraceLog with the id of an open shared CTraceFile,
//   or OpenTraceLog with a path). GetName is display text ("COM 3", "Phone-5551234", "10.0.0.5-502",
//   "HID"); it goes into a path only through ConnectionTraceFilePath, which makes it a safe file name.

#include "foundation/CByteBuffer.h"
#include "foundation/CProgressStatus.h"
#include "foundation/CWideString.h"

#include <cstdint>

namespace TWTools {

class CSerialComm;
class CModemComm;
class CIPComm;
class CHidComm;

// GetType values.
inline constexpr uint32_t kTransportTypeSerial = 0;
inline constexpr uint32_t kTransportTypeModem = 1;
inline constexpr uint32_t kTransportTypeIP = 3;
inline constexpr uint32_t kTransportTypeHid = 6;

class IIOAbstract
{
public:
    virtual ~IIOAbstract() = default;

    // True when an implementation with the right tag is attached.
    virtual bool IsValid() const = 0;
    // Closes the connection for every front sharing it; 0 also when it was closed already.
    virtual uint32_t Close() = 0;
    // True when the port, call, socket or device is open.
    virtual bool IsOpen() const = 0;
    // References held on the implementation; 0 without one.
    virtual uint32_t GetRefCount() const = 0;

    virtual uint32_t Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs) = 0;
    virtual uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel) = 0;

    // Discard unread input, unsent output, or both (see each front for the ones that do nothing).
    virtual uint32_t PurgeInput() = 0;
    virtual uint32_t PurgeOutput() = 0;
    virtual uint32_t PurgeAll() = 0;

    // kTransportTypeSerial, kTransportTypeModem, kTransportTypeIP or kTransportTypeHid.
    virtual uint32_t GetType() const = 0;

    // Shares an open CTraceFile by its id. 0x80004005 when a file is attached already or no open trace
    // file has that id.
    virtual uint32_t AttachTraceLog(uint32_t traceFileId) = 0;
    // Drops the pending trace line and releases the file; CloseTraceLog is the same operation.
    virtual uint32_t DetachTraceLog() = 0;
    // Opens or shares the trace file at this path.
    virtual uint32_t OpenTraceLog(const CWideString& fileName) = 0;
    virtual uint32_t CloseTraceLog() = 0;
    // A trace file is attached and open.
    virtual bool IsTraceLogOpen() const = 0;

    virtual uint32_t GetLastErrorCode() const = 0;
    virtual CWideString GetLastErrorText() const = 0;

    // The three traffic counters of the transport (each front says what they count); 0.
    virtual uint32_t GetStatistics(uint32_t& first, uint32_t& second, uint32_t& third) const = 0;
    virtual uint32_t ResetStatistics() = 0;

    // Display name of the connection; empty here.
    virtual CWideString GetName() const;

    // Drops this front's reference. A serial or HID front holds no implementation afterwards; a modem or
    // TCP/IP front holds a fresh, closed one.
    virtual void Release() = 0;

    // The object as its own front class, or null; exactly one of them is non-null for a front.
    virtual CSerialComm* AsSerial();
    virtual CModemComm* AsModem();
    virtual CIPComm* AsIP();
    virtual CHidComm* AsHid();
};

} // namespace TWTools
