#pragma once
// The notes part of a log object. Nothing in the program adds notes to it, and the log object's
// stored form leaves it out; the classes exist so that archives naming them can be read.

#include "foundation/CWideString.h"
#include "sitedb/CObject.h"
#include "sitedb/COleDateTime.h"

#include <cstdint>
#include <vector>

class CLogNote : public CObject
{
public:
    const CRuntimeClass& GetRuntimeClass() const override;
    // Kind byte, date and time, second byte, text.
    void Serialize(CArchive& archive) override;

    uint8_t kind = 0;
    COleDateTime dateTime;
    uint8_t secondByte = 0;
    CWideString text = u"";
};

class CLogNotes : public CObject
{
public:
    const CRuntimeClass& GetRuntimeClass() const override;
    // The word, the note count and each note's fields.
    void Serialize(CArchive& archive) override;

    uint16_t word = 0;
    std::vector<CLogNote> notes;
};
