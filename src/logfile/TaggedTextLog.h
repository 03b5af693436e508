#pragma once
// The older, text form of a log file, read only: the configuration, notes and data blocks written
// as hexadecimal byte pairs between tags.
//
//   <TarnixLogFile>
//   <Hdr> Version=1,Size=<sum of the three sizes> </Hdr>
//   <Configuration>                         (then likewise <Notes> and <LogData>)
//   <Hdr> Version=1,Size=<n> </Hdr>
//   <Bytes>                                 (only when n > 0)
//   0A1B2C...                               (pairs, any number per line, lines below 100 characters)
//   </Bytes>
//   </Configuration>
//   </TarnixLogFile>
//
// Tags count anywhere in a line; lines before a section's start tag and before its end tag are
// skipped. CR LF, LF and a lone CR each end a line.

#include "foundation/CByteBuffer.h"
#include "foundation/CWideString.h"

#include <cstdint>

// Empties the three outputs and fills them from the file. 0; kNullArgument (null path), 0x81020001
// (empty path), 0x81020002 (no file), 0x81020004 (cannot open), 0x81020005 (file header), 0x81020006
// (configuration missing, malformed or empty), 0x81020007 (notes), 0x81020008 (data), 0x81020009
// (end marker), 0x8102000A (the sizes do not add up). On failure the outputs are empty.
uint32_t ReadTaggedTextLog(const CWideString& path, CByteBuffer& configuration, CByteBuffer& notes,
                           CByteBuffer& data);
