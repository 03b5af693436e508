#pragma once
// One log object: its set-up and its notes. Its stored form is that of the set-up alone.

#include "sitedb/CDataLogConfiguration.h"
#include "sitedb/CLogNotes.h"
#include "sitedb/CObject.h"

class CDataLog : public CObject
{
public:
    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    CDataLogConfiguration configuration;
    CLogNotes notes;
};
