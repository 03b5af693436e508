// Damaged copies beside a file: the copy kept last is the newest one that exists, also after the user
// deleted some, and a new copy never takes a lower number than a kept one.

#include "platform/DamagedCopies.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One folder's contents before the test, with the copy that must be found as the latest and the
// name the next copy must get.
struct KeptCopies
{
    const char* name;
    std::vector<std::string> present; // names in the folder besides "Locations.dat"
    const char* latest;               // "" none
    const char* next;
};

// The plain ".damaged" name counts as number 1, so the next copy is "-2". Gaps are not filled:
// with 1 and 3 present the next is 4. In the last row "-07", "-x", "-99999" and another file's
// copy are all ignored, which leaves 1 as the latest and 2 as the next.
const KeptCopies kKeptCopies[] = {
    {"none", {}, "", "Locations.dat.damaged"},
    {"one", {"Locations.dat.damaged"}, "Locations.dat.damaged", "Locations.dat.damaged-2"},
    {"three",
     {"Locations.dat.damaged", "Locations.dat.damaged-2", "Locations.dat.damaged-3"},
     "Locations.dat.damaged-3",
     "Locations.dat.damaged-4"},
    {"the middle one deleted",
     {"Locations.dat.damaged", "Locations.dat.damaged-3"},
     "Locations.dat.damaged-3",
     "Locations.dat.damaged-4"},
    {"the first one deleted",
     {"Locations.dat.damaged-2", "Locations.dat.damaged-3"},
     "Locations.dat.damaged-3",
     "Locations.dat.damaged-4"},
    {"names that are no copies of it",
     {"Locations.dat.damaged", "Locations.dat.damaged-07", "Locations.dat.damaged-x", "Other.dat.damaged-9",
      "Locations.dat.damaged-99999"},
     "Locations.dat.damaged",
     "Locations.dat.damaged-2"},
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure
// instead of the struct's bytes.
void PrintTo(const KeptCopies& copies, std::ostream* out)
{
    *out << copies.name;
}

class DamagedCopiesTest : public ::testing::TestWithParam<KeptCopies>
{
protected:
    void SetUp() override
    {
        // Each copy holds its own name as text, so a test can tell later whether one was
        // overwritten or swapped.
        for (const std::string& name : GetParam().present) {
            std::ofstream(temp.Path() / name) << name;
        }
        std::ofstream(File()) << "damaged";
    }
    std::filesystem::path File() const { return temp.Path() / "Locations.dat"; }
    std::filesystem::path Named(const char* name) const
    {
        // An empty name must give an empty path, as appending it would name the folder itself.
        return *name ? temp.Path() / name : std::filesystem::path();
    }
    static std::string Text(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempDir temp;
};

TEST_P(DamagedCopiesTest, TheLatestIsTheNewestThatExistsAndANewCopyGoesAboveIt)
{
    EXPECT_EQ(platform::LatestDamagedCopyOf(File()), Named(GetParam().latest));

    std::filesystem::path kept;
    ASSERT_TRUE(platform::WriteDamagedCopy(File(), "new damage", 0600, kept));
    EXPECT_EQ(kept, Named(GetParam().next));
    EXPECT_EQ(Text(kept), "new damage");
    // The copy just written must now be the latest, and the older ones must keep their contents.
    EXPECT_EQ(platform::LatestDamagedCopyOf(File()), kept);
    for (const std::string& name : GetParam().present) {
        EXPECT_EQ(Text(temp.Path() / name), name);
    }
}

TEST_P(DamagedCopiesTest, AFileMovedAsideGoesAboveTheNewestToo)
{
    std::filesystem::path kept;
    ASSERT_TRUE(platform::MoveDamagedFileAside(File(), kept));
    EXPECT_EQ(kept, Named(GetParam().next));
    EXPECT_EQ(Text(kept), "damaged");
    // Moving, unlike writing a copy, leaves nothing under the original name.
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// Test names may hold only letters, digits and underscores, so "the middle one deleted" becomes
// "the_middle_one_deleted".
INSTANTIATE_TEST_SUITE_P(EachFolder, DamagedCopiesTest, ::testing::ValuesIn(kKeptCopies),
                         [](const ::testing::TestParamInfo<KeptCopies>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 name += c == ' ' ? '_' : c;
                             }
                             return name;
                         });

} // namespace
