// The fill reads' helper tells every failed read in one box: the quiet failures (a time-out, an invalid
// answer), a failure without a box (no instrument, a failure inside the facade) and every failure on the
// channel named by their own code, and the facade's own box of a refusal held back and joined to it.

#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "services/ServiceResultCodes.h"
#include "support/qt/RecordingPromptSink.h"
#include "transport/TransportResultCodes.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kSlaveFailure = 0x81010004;
constexpr uint32_t kInvalidAnswer = 0x81010133;

struct Case
{
    const char* name;
    bool reported;       // the facade reported the failure (quiet: as its wrappers do)
    uint32_t reportCode; // what it reported
    uint32_t result;     // what the read returned
    const char* told;    // the code the helper's box names; null: no box
};

TEST(UnreadInstrumentValuesTest, EveryFailureIsToldOnceByItsOwnCode)
{
    const Case cases[] = {
        {"a time-out behind the wrapper's unknown error", true, TWTools::kSerialReadTimeout,
         kServiceUnknownError, "[81000006]"},
        {"an invalid answer behind it", true, kInvalidAnswer, kServiceUnknownError, "[81010133]"},
        {"a refusal the facade showed", true, kSlaveFailure, kServiceUnknownError, "[81010004]"},
        {"a time-out passed through", false, 0, TWTools::kSerialReadTimeout, "[81000006]"},
        {"a refusal passed through, shown by the facade", false, 0, kSlaveFailure, nullptr},
        {"a failure inside the facade", false, 0, kServiceUnknownError, "[830100A5]"},
        {"no instrument", false, 0, kServiceInvalidDeviceType, "[830100A6]"},
        {"a value read", false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPromptSink prompts;
        UnreadInstrumentValues reads;
        if (c.reported) {
            CMVesk::ReportError(u"Unable to read it.", c.reportCode, kMessageBoxIconError, true);
        }
        EXPECT_EQ(reads.FacadeRead(c.result, QStringLiteral("Unable to read it.")), c.result == 0);
        const std::size_t before = prompts.Boxes().size();
        reads.Tell(nullptr);
        ASSERT_EQ(prompts.Boxes().size() - before, c.told ? 1u : 0u);
        if (c.told) {
            const QString box = ToQString(prompts.Boxes().back().text);
            EXPECT_TRUE(box.startsWith(QStringLiteral("Unable to read it.\n"))) << box.toStdString();
            EXPECT_TRUE(box.contains(QString::fromLatin1(c.told))) << box.toStdString();
        }
    }
}

// A read after another's report is judged by its own: the report of the read before it is not taken
// for it.
TEST(UnreadInstrumentValuesTest, EachReadIsJudgedByItsOwnReportAndAllGoIntoOneBox)
{
    RecordingPromptSink prompts;
    UnreadInstrumentValues reads;
    CMVesk::ReportError(u"First.", TWTools::kSerialReadTimeout, kMessageBoxIconError, true);
    EXPECT_FALSE(reads.FacadeRead(kServiceUnknownError, QStringLiteral("First.")));
    EXPECT_TRUE(reads.FacadeRead(0, QStringLiteral("Second.")));
    CMVesk::ReportError(u"Third.", kSlaveFailure, kMessageBoxIconError, true);
    EXPECT_FALSE(reads.FacadeRead(kServiceUnknownError, QStringLiteral("Third.")));
    EXPECT_FALSE(reads.ChannelRead(kInvalidAnswer, QStringLiteral("Fourth.")));
    // The facade's own box of the refusal is held back for the one box.
    ASSERT_EQ(prompts.Boxes().size(), 0u);
    reads.Tell(nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    const QString box = ToQString(prompts.Boxes().back().text);
    EXPECT_TRUE(box.startsWith(QStringLiteral("First.\n"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("Second."))) << box.toStdString();
    EXPECT_EQ(box.count(QStringLiteral("Third.")), 1) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("\n\nFourth.\n"))) << box.toStdString();
}

} // namespace
