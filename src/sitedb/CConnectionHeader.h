#pragma once
// The connection list of "Connections2.dat": the store keeps one header for the whole run, and it
// owns the records. Loading appends to the list; a file named "Connections.dat" (exactly so) is the
// older form, one array of CLocationConnectionSettings, and is converted while it is read.

#include "sitedb/CArchive.h"
#include "sitedb/CConnectionParams.h"
#include "sitedb/CObject.h"

#include <memory>

class CConnectionHeader : public CObject
{
public:
    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    // The records in list order; the list owns them.
    ObjectArray<CConnectionParams>& Connections() { return m_connections; }
    const ObjectArray<CConnectionParams>& Connections() const { return m_connections; }
    void Append(std::unique_ptr<CConnectionParams> connection);

private:
    void LoadOlderFile(CArchive& archive);

    ObjectArray<CConnectionParams> m_connections;
};

// The name part of the older connection file, which is always read in its own form.
inline constexpr char16_t kOlderConnectionFileName[] = u"Connections.dat";
