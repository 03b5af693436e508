/*
 * Checks how graph stacks are written to and read from their binary archive form, byte for byte
 * and through round trips. Expected files are put together by hand with ArchiveBytes, while real
 * objects pass through StoreBytes and LoadBytes. The helpers build the parts that several tests
 * share, so a change of layout has to be made there as well as in the tests that spell out
 * headers. The remaining tests cover behaviour in memory: replacing a graph, copying and message
 * lookup.
 */
#include "ArchiveTestSupport.h"

#include "device/Catalogue.h"
#include "sitedb/CGraphStackProperties.h"
#include "sitedb/CRealTimeGraphProperties.h"
#include "sitedb/CStaticGraphProperties.h"
#include "sitedb/MessageTexts.h"
#include "support/RecordingMessageSink.h"
#include "texts/Texts.h"

namespace {

std::vector<uint16_t> ChannelIds(CGraphProperties& graph)
{
    std::vector<uint16_t> ids;
    for (int i = 0; i < graph.GetChannelCount(); ++i) {
        ids.push_back(graph.GetChannelAt(i)->parameterId);
    }
    return ids;
}

// Catalogue positions count from 1, and an id need not equal its position: position 32 gives id
// 5001.
std::vector<uint16_t> CatalogueIds()
{
    std::vector<uint16_t> ids;
    for (uint32_t index = 1; index <= 32; ++index) {
        ids.push_back(ParameterIndexToId(index));
    }
    return ids;
}

// Builds a version 2 channel record of 30 bytes: 18 up to and including the two range limits, then
// three DWords. A version 1 record ends one DWord earlier, at 26 bytes. Unit and colour are taken
// from the catalogue, as for a default channel.
ArchiveBytes ChannelRecord(uint16_t parameterId, uint32_t visible)
{
    ArchiveBytes b;
    b.Word(2).Word(parameterId).DWord(visible).Word(GetParameterDefaultUnit(parameterId)).Float(0).Float(100);
    b.DWord(1).DWord(GetParameterDefaultColor(parameterId)).DWord(0);
    return b;
}

// Positions 1 to 15 of the default graph.
ArchiveBytes DefaultGraphTail()
{
    // Fourteen DWords and one Word, 58 bytes in all, written after a graph's last channel. The
    // values carry no names in the file, so their order and widths are the format.
    ArchiveBytes b;
    b.DWord(2).DWord(0).Word(1000).DWord(1).DWord(1).DWord(0).DWord(0).DWord(0).DWord(1).DWord(0xFFFFFF);
    b.DWord(1).DWord(0xE7B598).DWord(0xFFFFFF).DWord(0xFAEBDC).DWord(0);
    return b;
}

class GraphSettingsTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; the message lookups in the last test need the
    // tables in place.
    static void SetUpTestSuite() { InstallBuiltInTextTables(); }
};

// The size adds up as 30 bytes for the stack header with the graph's class entry, 32 for the
// graph's version, title, DWord and channel count, 29 for the first channel's class entry, 31 x 2
// for the later class references, 32 x 30 for the channel records and 58 for the tail: 1171.
TEST_F(GraphSettingsTest, DefaultStackIs1171BytesLaidOutAsTheTemplate)
{
    CGraphStackProperties stack;
    stack.graphs.push_back(std::make_unique<CGraphProperties>());
    stack.graphs.push_back(std::make_unique<CGraphProperties>());
    // A count that disagrees with the two graphs already present shows that BuildDefaultGraphs
    // replaces the list and resets the count, rather than adding to either.
    stack.numberOfGraphs = 3;
    EXPECT_EQ(stack.BuildDefaultGraphs(), 1);
    ASSERT_EQ(stack.GetGraphCount(), 1);
    EXPECT_EQ(stack.numberOfGraphs, 1u);

    ArchiveBytes expected;
    expected.Word(1).DWord(1).Word(1).NewClass(1, "CGraphProperties");
    expected.Word(1).Text(u"%SiteName%").DWord(1).Word(32);
    bool first = true;
    for (uint16_t id : CatalogueIds()) {
        if (first) {
            expected.NewClass(1, "CGraphChannelProperties");
            first = false;
        } else {
            // A class name is written only once; later objects refer to its number with the high
            // bit set. Classes and objects share one numbering: graph class 1, graph 2, channel
            // class 3, hence 0x8003.
            expected.Word(0x8003);
        }
        expected.Append(ChannelRecord(id, 1));
    }
    expected.Append(DefaultGraphTail());
    const ByteRun bytes = StoreBytes(stack);
    EXPECT_EQ(bytes.size(), 1171u);
    EXPECT_BYTES(bytes, expected.Get());
}

// Channels missing from the file are appended hidden, in catalogue order, so the stored order and
// colours survive. With ids 2 and 1 stored, index 2 holds id 3 and index 31 holds the last
// catalogue id.
TEST_F(GraphSettingsTest, LoadingCompletesTheChannelsAfterTheStoredOnes)
{
    CGraphStackProperties stack;
    auto graph = std::make_unique<CGraphProperties>();
    for (uint16_t id : {2, 1}) {
        auto channel = std::make_unique<CGraphChannelProperties>();
        channel->parameterId = id;
        channel->colour = 0x123456;
        graph->channels.push_back(std::move(channel));
    }
    stack.graphs.push_back(std::move(graph));

    CGraphStackProperties loaded;
    ASSERT_EQ(LoadBytes(StoreBytes(stack), loaded), kArchiveFileOk);
    CGraphProperties* back = loaded.GetGraphAt(0);
    ASSERT_NE(back, nullptr);
    std::vector<uint16_t> expected = {2, 1};
    for (uint16_t id : CatalogueIds()) {
        if (id != 1 && id != 2) {
            expected.push_back(id);
        }
    }
    EXPECT_EQ(ChannelIds(*back), expected);
    EXPECT_EQ(back->GetChannelAt(0)->colour, 0x123456u);
    EXPECT_EQ(back->GetChannelAt(0)->visible, 1u);
    EXPECT_EQ(back->GetChannelAt(2)->visible, 0u);
    EXPECT_EQ(back->GetChannelAt(2)->colour, GetParameterDefaultColor(3));
    EXPECT_EQ(back->GetChannelAt(31)->parameterId, 5001);
    EXPECT_EQ(back->GetChannelAt(32), nullptr);
    EXPECT_EQ(back->GetChannelAt(-1), nullptr);
}

// A channel's version decides the length of its record, whereas graph version 9 is read with the
// same layout as version 1. Storing writes the current versions, so the second load sees graph
// version 1 and channel version 2.
TEST_F(GraphSettingsTest, VersionOneChannelAndAnyGraphVersionLoad)
{
    ArchiveBytes file;
    file.Word(1).DWord(5).Word(1).NewClass(1, "CGraphProperties");
    file.Word(9).Text(u"T").DWord(0).Word(1).NewClass(1, "CGraphChannelProperties");
    file.Word(1).Word(7).DWord(1).Word(4).Float(-1).Float(1).DWord(0).DWord(0xFF); // 26 bytes, no grid lines
    file.Append(DefaultGraphTail());
    CGraphStackProperties stack;
    ASSERT_EQ(LoadBytes(file, stack), kArchiveFileOk);
    EXPECT_EQ(stack.numberOfGraphs, 5u); // kept apart from the array
    CGraphProperties* graph = stack.GetGraphAt(0);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->version, 9);
    CGraphChannelProperties* channel = graph->FindChannelByParameter(7);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->version, 1);
    EXPECT_EQ(channel->valueGridLines, 0u);
    EXPECT_EQ(channel->minimum, -1.0f);

    const ByteRun stored = StoreBytes(stack);
    CGraphStackProperties again;
    ASSERT_EQ(LoadBytes(stored, again), kArchiveFileOk);
    EXPECT_EQ(again.GetGraphAt(0)->version, 1);
    EXPECT_EQ(again.GetGraphAt(0)->GetChannelAt(0)->version, 2);
    EXPECT_EQ(again.numberOfGraphs, 5u);
}

TEST_F(GraphSettingsTest, OlderGraphClassesAreKeptAndStoredBack)
{
    CGraphStackProperties stack;
    auto older = std::make_unique<CStaticGraphProperties>();
    older->title = u"old";
    older->channels.push_back(std::make_unique<CGraphChannelProperties>());
    stack.graphs.push_back(std::move(older));
    auto realTime = std::make_unique<CRealTimeGraphProperties>();
    realTime->valueR = 77;
    stack.graphs.push_back(std::move(realTime));
    auto current = std::make_unique<CGraphProperties>();
    // Completed beforehand, because loading would otherwise append the missing channels and the
    // bytes stored afterwards would differ.
    current->AppendMissingChannels(1);
    stack.graphs.push_back(std::move(current));
    const ByteRun bytes = StoreBytes(stack);

    CGraphStackProperties loaded;
    ASSERT_EQ(LoadBytes(bytes, loaded), kArchiveFileOk);
    ASSERT_EQ(loaded.GetGraphCount(), 3);
    EXPECT_EQ(loaded.GetGraphAt(0), nullptr);
    EXPECT_EQ(loaded.GetGraphAt(1), nullptr);
    EXPECT_NE(loaded.GetGraphAt(2), nullptr);
    // GetGraphAt gives null for the older classes although GetGraphCount counts them, so the test
    // reaches them through the list itself.
    auto* back = dynamic_cast<CStaticGraphProperties*>(loaded.graphs[0].get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->channels.size(), 1u); // older graphs are not completed
    EXPECT_EQ(dynamic_cast<CRealTimeGraphProperties*>(loaded.graphs[1].get())->valueR, 77);
    EXPECT_BYTES(StoreBytes(loaded), bytes);

    // The copy must keep the concrete class of each graph, or the older entries would be stored
    // differently.
    CGraphStackProperties copy(loaded);
    EXPECT_BYTES(StoreBytes(copy), bytes);
}

// A version 1 record ends early, so members without stored values must keep what the constructor
// gave them instead of being zeroed.
TEST_F(GraphSettingsTest, OlderStaticGraphOfVersionOneLeavesLaterValuesAtDefaults)
{
    ArchiveBytes file;
    file.Word(1).DWord(1).Word(1).NewClass(1, "CStaticGraphProperties");
    file.Word(1).Text(u"v1");
    for (uint32_t v : {9, 9, 9, 9, 9, 9}) {
        file.DWord(v);
    }
    file.Word(0);
    CStaticGraphStackProperties stack;
    ASSERT_EQ(LoadBytes(file, stack), kArchiveFileOk);
    auto* graph = dynamic_cast<CStaticGraphProperties*>(stack.graphs[0].get());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->valuesBToG[0], 9u);
    EXPECT_EQ(graph->valuesHToN[1], 0xE7B598u);
    EXPECT_EQ(graph->valueO, 3);
}

// The element is a well-formed object of a known class; the load fails only because that class is
// not a graph.
TEST_F(GraphSettingsTest, GraphListsAcceptOnlyGraphClasses)
{
    ArchiveBytes file;
    file.Word(1).DWord(1).Word(1).NewClass(1, "CGraphChannelProperties").Append(ChannelRecord(1, 1));
    CGraphStackProperties stack;
    EXPECT_EQ(LoadBytes(file, stack), kArchiveFileUnreadable);
}

TEST_F(GraphSettingsTest, SetGraphAtHandsBackTheReplacedGraph)
{
    CGraphStackProperties stack;
    stack.BuildDefaultGraphs();
    auto replacement = std::make_unique<CGraphProperties>();
    // Taken before the move, since the unique pointer is empty afterwards and the test compares
    // identity.
    CGraphProperties* raw = replacement.get();
    std::unique_ptr<CObject> previous = stack.SetGraphAt(0, std::move(replacement));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(dynamic_cast<CGraphProperties*>(previous.get())->GetChannelCount(), 32);
    EXPECT_EQ(stack.GetGraphAt(0), raw);

    auto outside = std::make_unique<CGraphProperties>();
    // With one graph, index 1 is out of range: the list stays as it is and the caller still gets
    // an object back, not null.
    EXPECT_NE(stack.SetGraphAt(1, std::move(outside)), nullptr);
    EXPECT_EQ(stack.GetGraphCount(), 1);
    EXPECT_EQ(stack.FindChannelInGraph(1, 1), nullptr);
    EXPECT_EQ(stack.FindChannelInGraph(0, 1), nullptr); // the replacement has no channels
}

TEST_F(GraphSettingsTest, AssignedGraphHasItsOwnChannels)
{
    CGraphStackProperties stack;
    stack.BuildDefaultGraphs();
    CGraphProperties copy;
    copy = *stack.GetGraphAt(0);
    ASSERT_EQ(copy.GetChannelCount(), 32);
    // Changing the copy's first channel must leave the source at 100, which fails if the
    // assignment shares channel objects.
    copy.GetChannelAt(0)->maximum = 5.0f;
    EXPECT_EQ(stack.GetGraphAt(0)->GetChannelAt(0)->maximum, 100.0f);
    EXPECT_EQ(copy.title, u"%SiteName%");
    EXPECT_EQ(copy.timeAxisScale, 2u);

    CGraphStackProperties stackCopy;
    stackCopy = stack;
    stackCopy.GetGraphAt(0)->title = u"other";
    EXPECT_EQ(stack.GetGraphAt(0)->title, u"%SiteName%");
}

TEST_F(GraphSettingsTest, DefaultTitleWithoutTheTextShowsTheLoadFailureBox)
{
    RecordingMessageSink sink;
    // LookupMessageText stays silent, whereas LoadMessageText reports an id it cannot find in a
    // message box and returns an empty text.
    EXPECT_FALSE(LookupMessageText(787).IsEmpty());
    EXPECT_TRUE(sink.Requests().empty());
    EXPECT_TRUE(LoadMessageText(0xFFFFFF).IsEmpty());
    ASSERT_EQ(sink.Requests().size(), 1u);
    EXPECT_EQ(sink.Requests()[0].text, u"Unable to load string from string table.");
    EXPECT_EQ(sink.Requests()[0].style, kMessageBoxOk);
}

} // namespace
