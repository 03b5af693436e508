#pragma once
// The list of graphs of a graph template or a log's graph file. A file may hold graphs of the older
// classes; they are kept and stored back as read, but GetGraphAt gives null for them.

#include "sitedb/CArchive.h"
#include "sitedb/CGraphProperties.h"
#include "sitedb/CObject.h"

#include <cstdint>

// Graphs one list may hold in a file (the dialogs offer three).
inline constexpr uint32_t kMaxGraphs = 256;

class CGraphStackProperties : public CObject
{
public:
    static constexpr uint16_t kVersion = 1;

    CGraphStackProperties() = default;
    CGraphStackProperties(const CGraphStackProperties& other);
    CGraphStackProperties& operator=(const CGraphStackProperties& other);

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    int GetGraphCount() const { return static_cast<int>(graphs.size()); }
    // Null outside 0 to count-1 and for a graph of an older class.
    CGraphProperties* GetGraphAt(int index);
    // Puts the pointer in place; the graph that was there is handed back to the caller, who owns it.
    // An index outside the list changes nothing and hands back the argument.
    std::unique_ptr<CObject> SetGraphAt(int index, std::unique_ptr<CGraphProperties> graph);
    CGraphChannelProperties* FindChannelInGraph(int graphIndex, uint16_t parameterId);
    void RemoveAllGraphs() { graphs.clear(); }
    // The default graph alone: title text 787, date-and-time axis, data points, every catalogue
    // parameter visible. Returns 1.
    int BuildDefaultGraphs();

    uint16_t version = kVersion;
    uint32_t numberOfGraphs = 1; // the dialog's choice, kept apart from the array
    ObjectArray<CObject> graphs; // CGraphProperties, or an older graph class read from a file
};
