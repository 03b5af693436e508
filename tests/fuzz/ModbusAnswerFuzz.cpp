// Feeds arbitrary bytes as the answer to each kind of request in each of the three framings.

#include "foundation/CByteBuffer.h"
#include "modbus/CMBMsg.h"
#include "modbus/ModbusRecords.h"

#include <cstdint>
#include <cstdlib>

namespace {

void BuildRequest(CMBMsg& msg, uint8_t kind)
{
    const CByteBuffer block(reinterpret_cast<const uint8_t*>("\x01\x02\x03\x04"), 4);
    switch (kind % 7) {
    case 0:
        msg.BuildReadRequest(1, 0, 10, 3);
        break;
    case 1:
        msg.BuildWriteRequest(1, 0, 2, block);
        break;
    case 2:
        msg.BuildReportSlaveIdRequest(1);
        break;
    case 3:
        msg.BuildReadFileBlockRequest(1, 0, 64, kind & 0x10 ? 2 : 1, true);
        break;
    case 4:
        msg.BuildWriteFileBlockRequest(1, 0, block, true);
        break;
    case 5: {
        TWFileSetupRecord_s record;
        msg.BuildExtendedFileSetupRequest(record, 1, true);
        break;
    }
    default:
        msg.BuildReadLogDirRecordRequest(1, 0);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    // The first byte picks the request and the framing; the rest is the answer.
    const uint8_t kind = data[0];
    const CByteBuffer answer(data + 1, static_cast<uint32_t>(size - 1));
    for (uint32_t mode = 0; mode <= 2; ++mode) {
        CMBMsg msg;
        BuildRequest(msg, kind);
        CByteBuffer frame;
        if (msg.BuildFrame(mode, frame) != 0) {
            continue;
        }
        uint32_t expected = 0;
        msg.GetExpectedResponseLength(mode, expected);
        if (msg.SetResponse(answer) == 0) {
            CByteBuffer payload;
            msg.GetResponseData(payload);
            // A valid answer never hands on more than it holds.
            if (payload.GetLength() > answer.GetLength()) {
                std::abort();
            }
            msg.GetExceptionCode();
        }
    }
    return 0;
}
