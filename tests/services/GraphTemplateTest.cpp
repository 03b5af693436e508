/*
 * Runs the default graph template and the parameter settings against a settings store that the
 * fixture creates and releases around each test. Digits, colours and display flags are stored
 * through the settings interface and read back through it or through the formatting functions. The
 * template goes to a file by SaveDefaultGraphTemplate and comes back by LoadDefaultGraphTemplate,
 * while channel colours also travel between that file and the settings. Failure cases put a
 * cut-off file or a folder at the template's path and check what is returned, what is told and
 * what stays unchanged.
 */
#include "StoreTestSupport.h"

#include "services/CMVeskSecondaryServices.h"
#include "services/GraphTemplate.h"
#include "support/RecordingMessageSink.h"

#include <cmath>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class GraphTemplateTest : public StoreTest
{
protected:
    // The services are created after the base fixture is set up and released before it is torn
    // down, so they live entirely inside the base fixture's environment.
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(CreateSecondaryServices(), 1);
    }
    void TearDown() override
    {
        ReleaseSecondaryServices();
        StoreTest::TearDown();
    }

    // Dereferences the interface pointer, which is null again once the services are released, so
    // call it only between SetUp and TearDown.
    ISettings& Settings() { return *GetSettingsInterface(); }

    // Searches the stored records for the parameter. The 0 returned when none matches is also a
    // real colour (the default of parameter 5001), so the added failure is what tells a missing
    // record from a stored 0.
    uint32_t StoredColour(uint16_t parameterId)
    {
        ParameterSettingArray<CParameterColorSetting_st> colours;
        EXPECT_EQ(Settings().GetParameterConfigs2(colours), 1);
        for (const auto& record : colours) {
            if (record->parameterId == parameterId) {
                return record->colour;
            }
        }
        ADD_FAILURE() << "no colour record for parameter " << parameterId;
        return 0;
    }
    // The assertion leaves only this helper: a failed store marks the test as failed, but the
    // calling test runs on.
    void StoreColour(uint16_t parameterId, uint32_t colour)
    {
        ParameterSettingArray<CParameterColorSetting_st> colours;
        colours.push_back(
            std::make_unique<CParameterColorSetting_st>(CParameterColorSetting_st{parameterId, colour}));
        ASSERT_EQ(Settings().SetParameterConfigs2(colours), 1);
    }
    fs::path TemplateFile() const { return WorkingFolder() / "Templates" / "Default Graph Settings.vmgt"; }

    // The template as saved, its first graph.
    CGraphProperties SavedTemplateGraph()
    {
        // The graph is returned by value because the stack that owns it ends with this function.
        // EXPECT is used since ASSERT needs a function that returns void.
        CGraphStackProperties stack;
        stack.BuildDefaultGraphs();
        EXPECT_EQ(SaveDefaultGraphTemplate(stack), 1);
        return *stack.GetGraphAt(0);
    }
};

TEST_F(GraphTemplateTest, DisplaySettingsOnEmptySettingsListEveryCatalogueParameterShown)
{
    BuildParameterDisplaySettings();

    CRegistryKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, u"Software\\Tarnix\\Velmora\\Home View Settings", KEY_READ),
              ERROR_SUCCESS);
    CWideString text;
    ASSERT_EQ(key.QueryStringValue(u"DisplayParameters", text), ERROR_SUCCESS);
    // The stored text is a run of "id,flag," pairs with a comma after the last one too. The
    // catalogue is 1 to 30 plus 5000 and 5001, so the text runs "1,1,2,1," and so on up to
    // "5000,1,5001,1,".
    std::u16string expected;
    for (int id = 1; id <= 30; ++id) {
        expected += CWideString(u"%d,1,", id).View();
    }
    expected += u"5000,1,5001,1,";
    EXPECT_EQ(std::u16string(text.View()), expected);
}

TEST_F(GraphTemplateTest, DisplaySettingsKeepStoredFlagsAndOrderAndAppendTheMissing)
{
    // Parameter 9 is hidden and 2 is shown, in that order. The build keeps these two in front and
    // appends the 30 others in catalogue order, so 1 lands at index 2 and 5001 at index 31, making
    // 32 records.
    ASSERT_EQ(Settings().SetDisplayParameters(u"9,0,2,1,"), 0);
    BuildParameterDisplaySettings();

    ParameterSettingArray<CParameterDisplaySetting_st> records;
    ASSERT_EQ(Settings().GetDisplayParameters(records), 1);
    ASSERT_EQ(records.size(), 32u);
    EXPECT_EQ(records[0]->parameterId, 9);
    EXPECT_EQ(records[0]->shown, 0u);
    EXPECT_EQ(records[1]->parameterId, 2);
    EXPECT_EQ(records[2]->parameterId, 1);
    EXPECT_EQ(records[31]->parameterId, 5001);
}

TEST_F(GraphTemplateTest, DigitAndColourSettingsCoverTheCatalogue)
{
    BuildParameterDigitSettings();
    BuildParameterColorSettings();

    ParameterSettingArray<CParameterDigitSetting_st> digits;
    ASSERT_EQ(Settings().GetParameterConfigs(digits), 1);
    // Samples both ends of each id range and one in between; the lookup answers 1 only when the id
    // has a record.
    for (uint16_t id : {1, 9, 30, 5000, 5001}) {
        uint16_t value = 0;
        EXPECT_EQ(LookupParameterSetting(id, &value, digits), 1) << id;
    }
    EXPECT_EQ(StoredColour(9), 0xFFFF00u);
    EXPECT_EQ(StoredColour(1), 0xDCFFu);
    EXPECT_EQ(DefaultParameterColour(14), 0xFAu);
    EXPECT_EQ(DefaultParameterColour(5001), 0u);
}

TEST_F(GraphTemplateTest, NumberFormatFollowsTheParameterDigits)
{
    ParameterSettingArray<CParameterDigitSetting_st> digits;
    // The record is parameter 2 with 2 digits, which gives the format "%.2f" and turns 3.14159
    // into "3.14".
    digits.push_back(std::make_unique<CParameterDigitSetting_st>(CParameterDigitSetting_st{2, 2}));
    ASSERT_EQ(Settings().SetParameterConfigs(digits), 1);

    uint16_t stored = 0;
    ASSERT_EQ(GetParameterDisplayDigits(2, &stored), 1);
    EXPECT_EQ(stored, 2);
    CWideString format;
    ASSERT_EQ(GetParameterNumberFormat(2, format), 1);
    EXPECT_EQ(format, u"%.2f");
    CWideString text;
    ASSERT_EQ(FormatParameterValue(2, 3.14159f, text), 1);
    EXPECT_EQ(text, u"3.14");

    // 4711 has no digit record. The digit lookup answers 0 but still sets its output to 3, while
    // formatting answers 0 and leaves the text as it was, so callers must go by the return value.
    uint16_t none = 0;
    EXPECT_EQ(GetParameterDisplayDigits(4711, &none), 0);
    EXPECT_EQ(none, 3);
    CWideString untouched = u"before";
    EXPECT_EQ(FormatParameterValue(4711, 1.0f, untouched), 0);
    EXPECT_EQ(untouched, u"before");
}

TEST_F(GraphTemplateTest, MissingTemplateGivesTheDefaultsInTheStoredColours)
{
    StoreColour(1, 0x0000FF);
    CGraphStackProperties stack;
    // A return of 0 means no template was read, yet the stack is still filled: the default graphs
    // are built and channel 1 takes the colour stored just before.
    EXPECT_EQ(LoadDefaultGraphTemplate(&stack), 0);
    ASSERT_NE(stack.FindChannelInGraph(0, 1), nullptr);
    EXPECT_EQ(stack.FindChannelInGraph(0, 1)->colour, 0x0000FFu);
}

TEST_F(GraphTemplateTest, ColoursMoveBetweenTheTemplateAndTheSettingsBothWays)
{
    CGraphStackProperties stack;
    stack.BuildDefaultGraphs();
    // Changed in the stack only; the save has to carry this colour into both the file and the
    // settings.
    stack.FindChannelInGraph(0, 2)->colour = 0x00FF00;
    ASSERT_EQ(SaveDefaultGraphTemplate(stack), 1);
    EXPECT_TRUE(fs::exists(TemplateFile()));
    EXPECT_EQ(StoredColour(2), 0x00FF00u);

    // The template was written before this colour was stored, so the loaded channel 1 shows that
    // the settings override the file. Channel 2 keeps the green that the save put in both places.
    StoreColour(1, 0x0000FF);
    CGraphStackProperties loaded;
    EXPECT_NE(LoadDefaultGraphTemplate(&loaded), 0);
    EXPECT_EQ(loaded.FindChannelInGraph(0, 1)->colour, 0x0000FFu);
    EXPECT_EQ(loaded.FindChannelInGraph(0, 2)->colour, 0x00FF00u);
}

// A damaged template gives the defaults and says so once, with the copy that keeps its bytes; the next
// save writes the template anew, the copy staying as it was.
TEST_F(GraphTemplateTest, ADamagedTemplateIsKeptAsACopyAndToldOnceBeforeASaveWritesOverIt)
{
    CGraphStackProperties saved;
    saved.BuildDefaultGraphs();
    saved.FindChannelInGraph(0, 2)->colour = 0x00FF00;
    ASSERT_EQ(SaveDefaultGraphTemplate(saved), 1);
    std::string bytes;
    {
        // The stream is closed at the end of this block, before the file is written again below.
        std::ifstream in(TemplateFile(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure that half of the file is still a real piece of a template and not an empty file.
    ASSERT_GT(bytes.size(), 40u);
    bytes.resize(bytes.size() / 2); // cut short
    // The temporary stream is flushed and closed at the end of the statement, so the loads below
    // see the short file.
    std::ofstream(TemplateFile(), std::ios::binary | std::ios::trunc) << bytes;
    const fs::path copy = TemplateFile().string() + ".damaged";

    // The sink must exist before the first load, since that is the one that shows the box.
    RecordingMessageSink boxes;
    // Each read returns 0 and the default graphs; the single request counted after the loop shows
    // that the second and third reads stay silent.
    for (int read = 0; read < 3; ++read) {
        CGraphStackProperties stack;
        EXPECT_EQ(LoadDefaultGraphTemplate(&stack), 0);
        CGraphStackProperties defaults;
        defaults.BuildDefaultGraphs();
        EXPECT_EQ(stack.GetGraphCount(), defaults.GetGraphCount());
    }
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text.ToUtf8(),
              "The default graph template \"" + TemplateFile().string() +
                  "\" cannot be read whole: the default graphs are used and replace it at the next save. A "
                  "copy of it is kept as \"" +
                  copy.string() + "\".");
    {
        std::ifstream in(copy, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    }

    // The save replaces the damaged file, so the load after it succeeds without another box, and
    // the copy still holds the cut bytes.
    CGraphStackProperties stack;
    stack.BuildDefaultGraphs();
    ASSERT_EQ(SaveDefaultGraphTemplate(stack), 1);
    CGraphStackProperties loaded;
    EXPECT_NE(LoadDefaultGraphTemplate(&loaded), 0);
    EXPECT_EQ(boxes.Requests().size(), 1u);
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST_F(GraphTemplateTest, FailedSaveLeavesTheColoursAlone)
{
    fs::create_directories(TemplateFile()); // a folder where the file belongs
    const uint32_t before = StoredColour(2);
    CGraphStackProperties stack;
    stack.BuildDefaultGraphs();
    // The XOR flips all 24 colour bits, so the graph's colour differs from the stored one whatever
    // that is. If the save updated the settings before the file was written, the last check would
    // see the flipped value.
    stack.FindChannelInGraph(0, 2)->colour = before ^ 0xFFFFFF;
    EXPECT_NE(SaveDefaultGraphTemplate(stack), 1);
    EXPECT_EQ(StoredColour(2), before);
}

TEST_F(GraphTemplateTest, OnlyAnUnchangedGraphPassesForTheTemplate)
{
    // This also writes the template file that IsDefaultGraphSettings compares with, so it has to
    // come first.
    const CGraphProperties saved = SavedTemplateGraph();
    CGraphProperties same = saved;
    EXPECT_EQ(IsDefaultGraphSettings(&same, 0), 1);
    EXPECT_EQ(IsDefaultGraphSettings(&same, 1), 0); // the template has one graph

    // The lambdas capture nothing and so convert to this plain function pointer. XOR is used where
    // the default value is unknown, because it changes the value in any case. The NaN case matters
    // because a NaN is neither less nor greater than a number, so a test for a difference built on
    // those two comparisons would miss it.
    struct Change
    {
        const char* what;
        void (*apply)(CGraphProperties&);
    };
    const Change changes[] = {
        {"title", [](CGraphProperties& g) { g.title += u" 2"; }},
        {"title case", [](CGraphProperties& g) { g.title.MakeUpper(); }},
        {"grid-line colour", [](CGraphProperties& g) { g.gridLineColour ^= 1; }},
        {"legend", [](CGraphProperties& g) { g.legend ^= 1; }},
        {"gradient direction", [](CGraphProperties& g) { g.gradientDirection = 3; }},
        {"displayed records", [](CGraphProperties& g) { g.displayedRecords = 50; }},
        {"fewer channels", [](CGraphProperties& g) { g.channels.pop_back(); }},
        {"more channels",
         [](CGraphProperties& g) { g.channels.push_back(std::make_unique<CGraphChannelProperties>()); }},
        {"channel colour", [](CGraphProperties& g) { g.channels[3]->colour ^= 0x10; }},
        {"channel range", [](CGraphProperties& g) { g.channels[0]->maximum = 99.5f; }},
        {"channel range NaN", [](CGraphProperties& g) { g.channels[0]->minimum = std::nanf(""); }},
        {"channel grid lines", [](CGraphProperties& g) { g.channels[1]->valueGridLines ^= 1; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Each change starts from a fresh copy, so a difference found belongs to that change
        // alone. The channels are held by pointer, so the copy must have channels of its own or a
        // change would reach the saved graph.
        CGraphProperties changed = saved;
        change.apply(changed);
        EXPECT_EQ(IsDefaultGraphSettings(&changed, 0), 0);
    }
}

} // namespace
