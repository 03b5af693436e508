#pragma once
// Reads a log file every way the program does, for the tests that feed the reader broken files and
// for the fuzz target: container or tagged text, configuration, notes, data in full and cursor
// mode. Whatever the file holds, every step must end with a result code.

#include "foundation/CByteBuffer.h"
#include "foundation/CWideString.h"
#include "logfile/CTWLogFileDataAndCfg.h"
#include "logfile/CTWLogNotesRecord.h"
#include "logfile/LogFileReader.h"

#include <cstdint>

namespace logtest {

struct ExerciseResult
{
    uint32_t open = 0;
    uint32_t configuration = 0;
    uint32_t notes = 0;
    uint32_t full = 0;
    uint32_t cursor = 0;
    uint32_t rows = 0;      // cursor-mode rows read
    uint32_t rowsAsked = 0; // cursor-mode rows tried (the first 64)
    CByteBuffer data;       // the container's data section as the reader gives it (empty otherwise)
};

inline ExerciseResult ExerciseLogFile(const CWideString& path)
{
    ExerciseResult result;
    {
        LogFileReader reader;
        result.open = reader.Open(path);
        if (result.open == 0) {
            CByteBuffer block;
            result.configuration = reader.GetConfiguration(block);
            if (result.configuration == 0 && !block.IsEmpty()) {
                TWSystem::CTWLogFileCfg cfg;
                result.configuration = cfg.ParseCfgBlock(block);
                if (result.configuration == 0) {
                    CByteBuffer rebuilt;
                    cfg.BuildCfgBlock(rebuilt);
                }
            }
            result.notes = reader.ReadNotes(reader.GetNotesSize(), block);
            if (result.notes == 0) {
                CDynArray<TWSystem::CTWLogNotesRecord> notes;
                TWSystem::SplitNotesBlock(block, notes);
            }
            reader.ReadDataAt(reader.GetDataStart(), reader.GetDataSize(), result.data);
            reader.SeekData(reader.GetDataStart() + reader.GetDataSize() / 2);
            reader.ReadData(7, block);
        }
    }
    TWSystem::CTWLogFileDataAndCfg full;
    result.full = full.LoadDataBlock(path);
    TWSystem::CTWLogFileDataAndCfg cursor;
    result.cursor = cursor.OpenDataCursor(path);
    for (uint32_t k = 0; k < cursor.GetDataRowCount() && k < 64; ++k) {
        ++result.rowsAsked;
        TWSystem::CTWLogFileDataRow row;
        if (cursor.GetDataRow(k, row) == 0) {
            ++result.rows;
        }
    }
    CByteBuffer block;
    full.WriteDataBlock(block);
    return result;
}

} // namespace logtest
