// The log graph's settings file, plotted parameters, title tokens and the dialog's log key, against a
// log written with the program's log writer and graph files written through the settings store.

#include "LogGraphFixture.h"

#include "device/DeviceModels.h"
#include "logfile/CTWLogFile.h"
#include "services/CMVeskServices.h"
#include "services/GraphTemplate.h"
#include "sitedb/MessageTexts.h"
#include "ui/mydata/GraphTitleTokens.h"
#include "ui/mydata/LogGraphSettings.h"

#include <fstream>
#include <iterator>
#include <string>

using namespace loggraphtest;

namespace {

// Adds the headers as read back from the written log, and a graph stack that can be told from the
// default template.
class LogGraphSettingsTest : public LogGraphFixture
{
protected:
    CTarnixLogFileColumnHeaderRecord Headers()
    {
        TWSystem::CTWLogFile log;
        const uint32_t loaded = log.Load(LogPathText(), kLoadFull);
        // Only the top bit marks a failed load, so other bits may be set on success. EXPECT is
        // used because an ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(loaded & 0x80000000u, 0u) << std::hex << loaded;
        CTarnixLogFileColumnHeaderRecord headers;
        for (uint32_t k = 0; k < log.GetChannelCount(); ++k) {
            LogChannelHeader header;
            EXPECT_EQ(log.GetChannelHeader(k, header), 0u);
            headers.Add(header);
        }
        return headers;
    }

    static CGraphStackProperties StackWithGraph(const char16_t* title)
    {
        CGraphStackProperties stack;
        stack.BuildDefaultGraphs();
        stack.GetGraphAt(0)->title = title;
        // Legend and title both differ from the default template, so either one shows whether a
        // file was read or replaced.
        stack.GetGraphAt(0)->legend = 0;
        return stack;
    }
};

TEST_F(LogGraphSettingsTest, BaroCalcDepthIsNotPlottedAndPressureTakesTheThirdCell)
{
    const LogGraphParameters list = BuildLogGraphParameters(Headers());
    ASSERT_EQ(list.parameters.size(), 2u);
    EXPECT_EQ(list.parameters[0].parameterId, kTemperature);
    EXPECT_EQ(list.parameters[1].parameterId, kPressure);
    EXPECT_EQ(list.parameters[1].unitId, kPsi);
    EXPECT_EQ(list.parameters[1].sensorTypeId, 1);
    EXPECT_EQ(list.parameters[1].parameterName, ParameterIdToText(kPressure));
    // Gives the log cell for each plotted parameter: entry 1, pressure, reads cell 2 because the
    // depth in cell 1 is left out. Without this map pressure would be drawn from the depth values.
    EXPECT_EQ(list.columnMap, (std::vector<int>{0, 2}));
}

TEST_F(LogGraphSettingsTest, BaroCalcPressureIsPlottedAsBarometricPressure)
{
    CTarnixLogFileColumnHeaderRecord headers;
    headers.Add(LogChannelHeader{0, 5000, 5000, 19, 1});
    const LogGraphParameters list = BuildLogGraphParameters(headers);
    ASSERT_EQ(list.parameters.size(), 1u);
    // The parameter id is exchanged for the barometric one, while the unit 19 of the header is
    // kept.
    EXPECT_EQ(list.parameters[0].parameterId, kBarometricPressureParameterId);
    EXPECT_EQ(list.parameters[0].parameterName.ToUtf8(), "Barometric Pressure");
    EXPECT_EQ(list.parameters[0].unitId, 19);
}

TEST_F(LogGraphSettingsTest, SavedSettingsReadBackAndAnotherGraphVersionGivesTheDefaultTemplate)
{
    const LogGraphParameters list = BuildLogGraphParameters(Headers());
    struct Case
    {
        uint16_t graphVersion;
        const char* title;
        uint32_t legend;
    };
    // The default template's title is the site-name token, its legend on.
    for (const Case c : {Case{1, "Own title", 0}, Case{2, "%SiteName%", 1}}) {
        SCOPED_TRACE(c.graphVersion);
        CGraphStackProperties written = StackWithGraph(u"Own title");
        ASSERT_EQ(SaveLogGraphSettings(LogPathText(), written), 1);
        // For version 1 this writes the value already there, which shows that patching the file
        // does not itself cause the fallback.
        SetGraphVersionInFile(c.graphVersion);

        CGraphStackProperties read;
        LoadLogGraphSettings(LogPathText(), list.parameters, read);
        ASSERT_NE(read.GetGraphAt(0), nullptr);
        // Holds for both cases: after the fallback the graph carries version 1 again, not the 2
        // from the file.
        EXPECT_EQ(read.GetGraphAt(0)->version, 1);
        EXPECT_EQ(read.GetGraphAt(0)->title.ToUtf8(), c.title);
        EXPECT_EQ(read.GetGraphAt(0)->legend, c.legend);
    }
}

TEST_F(LogGraphSettingsTest, EmptyTitleBecomesTheLogsNameAndOnlyItsChannelsStay)
{
    CGraphStackProperties written = StackWithGraph(u"");
    // Makes sure that there is something to remove, since the two channels expected below would
    // otherwise prove no filtering.
    ASSERT_GT(written.GetGraphAt(0)->GetChannelCount(), 2);
    ASSERT_EQ(SaveLogGraphSettings(LogPathText(), written), 1);

    CGraphStackProperties read;
    LoadLogGraphSettings(LogPathText(), BuildLogGraphParameters(Headers()).parameters, read);
    CGraphProperties* graph = read.GetGraphAt(0);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->title.ToUtf8(), "Jan");
    // The depth channel of the log does not count here, because the parameters passed in already
    // leave it out.
    ASSERT_EQ(graph->GetChannelCount(), 2);
    EXPECT_EQ(graph->GetChannelAt(0)->parameterId, kTemperature);
    EXPECT_EQ(graph->GetChannelAt(1)->parameterId, kPressure);
}

TEST_F(LogGraphSettingsTest, UnreadableFileGivesTheDefaultTemplate)
{
    CGraphStackProperties expected;
    LoadDefaultGraphTemplate(&expected);
    // An empty file, plain text and a few binary bytes. The last string needs its explicit length
    // of 4, because it contains a zero byte at which a plain C string would end.
    for (const std::string& bytes :
         {std::string(), std::string("not an archive"), std::string("\x01\x00\xff\xff", 4)}) {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the load.
        std::ofstream(GraphFile(), std::ios::binary | std::ios::trunc) << bytes;
        CGraphStackProperties read;
        LoadLogGraphSettings(LogPathText(), BuildLogGraphParameters(Headers()).parameters, read);
        CGraphProperties* graph = read.GetGraphAt(0);
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(IsDefaultGraphSettings(graph, 0), 1);
    }
}

TEST_F(LogGraphSettingsTest, NoLogPathSavesNothing)
{
    CGraphStackProperties stack = StackWithGraph(u"x");
    // Without a path there is no place for the file, and the result is 0 instead of the 1 of a
    // successful save.
    EXPECT_EQ(SaveLogGraphSettings(CWideString(u""), stack), 0);
}

TEST_F(LogGraphSettingsTest, TitleTokensInAnyCaseAndLonePercentSigns)
{
    LogFileSummary_s summary;
    summary.siteName = u"Well 7";
    summary.logName = u"Jan";
    summary.deviceSerialNumber = 1234;
    summary.deviceTypeId = 4;
    summary.logType = 1;
    struct Case
    {
        const char16_t* title;
        uint32_t serial;
        const char* expected;
    };
    // Serial numbers are padded to six digits but never cut: 7 gives 000007 and 1234567 stays
    // whole. A percent sign without a partner remains as it is, and an unknown token stays in the
    // text with its percent signs, in capitals.
    const Case cases[] = {
        {u"%sitename%-%LogName%", 1234, "Well 7-Jan"},
        {u"%SiteName% at 100% done", 1234, "Well 7 at 100% done"},
        {u"100% done", 1234, "100% done"},
        {u"%SerialNum%", 1234, "001234"},
        {u"%SerialNum%", 1234567, "1234567"},
        {u"Serial %serialnum%, %unknown% token", 7, "Serial 000007, %UNKNOWN% token"},
        {u"", 1234, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CWideString(c.title).ToUtf8());
        summary.deviceSerialNumber = c.serial;
        EXPECT_EQ(ExpandGraphTitleTokens(CWideString(c.title), summary).ToUtf8(), c.expected);
    }
    // The expected text comes from the same lookups with the summary's log type 1 and device type
    // 4, so the test does not depend on the wording of those names.
    EXPECT_EQ(ExpandGraphTitleTokens(CWideString(u"%LogType% %DeviceType%"), summary),
              LogTypeIdToText(1) + u" " + CWideString(GetDeviceModelName(4)));
}

TEST_F(LogGraphSettingsTest, DialogKeyKeepsThePathsCase)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // The key is the site folder and the log's name without its extension. Root and extension
    // match in any case, as in the second row, while the key keeps the path's spelling. A path
    // outside the root gives an empty key, and so does a site folder whose own name ends in .vml.
    const Case cases[] = {
        {"/w/Site Data/Well 7/Jan.vml", "Well 7/Jan"},
        {"/w/site data/Well 7/Jan.VML", "Well 7/Jan"},
        {"/elsewhere/Well 7/Jan.vml", ""},
        {"/w/Site Data/a.vml/Jan.vml", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GraphDialogLogKey(QString::fromUtf8(c.path), QStringLiteral("/w/Site Data/")).toStdString(),
                  c.expected);
    }
}

} // namespace
