#pragma once
// What every fake transport front of the tests answers alike: no trace file, no last error, no
// counters, nothing to release. A fake adds only the I/O it stands in for.

#include "transport/IIOAbstract.h"

class FakeTransportFront : public TWTools::IIOAbstract
{
public:
    uint32_t AttachTraceLog(uint32_t) override { return 0; }
    uint32_t DetachTraceLog() override { return 0; }
    uint32_t OpenTraceLog(const CWideString&) override { return 0; }
    uint32_t CloseTraceLog() override { return 0; }
    bool IsTraceLogOpen() const override { return false; }
    uint32_t GetLastErrorCode() const override { return 0; }
    CWideString GetLastErrorText() const override { return CWideString(); }
    uint32_t GetStatistics(uint32_t& a, uint32_t& b, uint32_t& c) const override
    {
        a = b = c = 0;
        return 0;
    }
    uint32_t ResetStatistics() override { return 0; }
    void Release() override {}
};
