/*
 * Keeps a list of graphs that may mix three classes, and copies, edits, serializes or rebuilds it.
 * CopyGraph and Serialize each name these classes, so support for another one must be added in
 * both. GetGraphAt narrows an element to CGraphProperties, and FindChannelInGraph builds on it, so
 * channel searches pass over the older classes. numberOfGraphs is copied and stored as it is,
 * without being matched to the array size.
 */
#include "sitedb/CGraphStackProperties.h"

#include "sitedb/CRealTimeGraphProperties.h"
#include "sitedb/CStaticGraphProperties.h"
#include "sitedb/ClassRegistry.h"
#include "sitedb/MessageTexts.h"

namespace {

constexpr uint32_t kDefaultGraphTitleText = 787; // "%SiteName%"

// The array knows its elements just as CObject, so casts find the real class and the copy keeps
// all of its fields.
std::unique_ptr<CObject> CopyGraph(const CObject& graph)
{
    if (const auto* current = dynamic_cast<const CGraphProperties*>(&graph)) {
        return std::make_unique<CGraphProperties>(*current);
    }
    if (const auto* older = dynamic_cast<const CStaticGraphProperties*>(&graph)) {
        return std::make_unique<CStaticGraphProperties>(*older);
    }
    // A cast to a reference throws std::bad_cast for a class that is none of the three, instead of
    // giving a null copy.
    return std::make_unique<CRealTimeGraphProperties>(dynamic_cast<const CRealTimeGraphProperties&>(graph));
}

} // namespace

CGraphStackProperties::CGraphStackProperties(const CGraphStackProperties& other) : CObject(other)
{
    *this = other;
}

CGraphStackProperties& CGraphStackProperties::operator=(const CGraphStackProperties& other)
{
    if (this == &other) {
        return *this;
    }
    graphs.clear();
    version = other.version;
    numberOfGraphs = other.numberOfGraphs;
    for (const auto& graph : other.graphs) {
        // An empty slot is copied as an empty slot, so indexes mean the same in both lists.
        graphs.push_back(graph ? CopyGraph(*graph) : nullptr);
    }
    return *this;
}

const CRuntimeClass& CGraphStackProperties::GetRuntimeClass() const
{
    return RuntimeClassNamed("CGraphStackProperties");
}

CGraphProperties* CGraphStackProperties::GetGraphAt(int index)
{
    if (index < 0 || index >= GetGraphCount()) {
        return nullptr;
    }
    return dynamic_cast<CGraphProperties*>(graphs[index].get());
}

std::unique_ptr<CObject> CGraphStackProperties::SetGraphAt(int index, std::unique_ptr<CGraphProperties> graph)
{
    if (index < 0 || index >= GetGraphCount()) {
        return graph;
    }
    // The old graph is moved out first, as the assignment below would otherwise destroy it. A null
    // argument leaves an empty slot and the count unchanged.
    std::unique_ptr<CObject> previous = std::move(graphs[index]);
    graphs[index] = std::move(graph);
    return previous;
}

CGraphChannelProperties* CGraphStackProperties::FindChannelInGraph(int graphIndex, uint16_t parameterId)
{
    CGraphProperties* graph = GetGraphAt(graphIndex);
    return graph ? graph->FindChannelByParameter(parameterId) : nullptr;
}

int CGraphStackProperties::BuildDefaultGraphs()
{
    graphs.clear();
    version = kVersion;
    numberOfGraphs = 1;
    auto graph = std::make_unique<CGraphProperties>();
    graph->title = LookupMessageText(kDefaultGraphTitleText);
    graph->timeAxisScale = 2;
    graph->dataPoints = 1;
    graph->plotAreaFill = 1;
    // The new graph has no channels yet, so this adds all 32, visible because of the 1; loading a
    // graph passes 0 instead.
    graph->AppendMissingChannels(1);
    graphs.push_back(std::move(graph));
    return 1;
}

void CGraphStackProperties::Serialize(CArchive& archive)
{
    const std::initializer_list<const CRuntimeClass*> graphClasses = {
        &RuntimeClassNamed("CGraphProperties"), &RuntimeClassNamed("CStaticGraphProperties"),
        &RuntimeClassNamed("CRealTimeGraphProperties")};
    if (archive.IsStoring()) {
        archive.WriteWord(kVersion);
        archive.WriteDWord(numberOfGraphs);
    } else {
        version = archive.ReadWord();
        numberOfGraphs = archive.ReadDWord();
    }
    // One call serves both directions, since the array follows the same two header fields either
    // way.
    SerializeObjectArray(archive, graphs, graphClasses, kMaxGraphs);
}
