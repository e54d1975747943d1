// The save file: exact bytes, round trips, the map's order and hooks, and every kind of bad file.
#include "DataTestSupport.h"
#include "data/GameAssets.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Korvane::Velotrix;
using namespace DataTest;

namespace {

// A player some way into the game; the map's keys deliberately not in sorted order.
ValuesToSave Progress() {
    // Each call builds a fresh, equal record, so a test can load over one copy and compare the
    // result with another.
    ValuesToSave v;
    v.currentScore = 1234;
    v.currentMoney = -5;
    v.currentLevel = 3;
    v.selectedCar = 1;
    v.currentOpponent = 4;
    v.nickname = "Rider";
    v.purchasedCars = {"rs", "gt"};
    // Sorted, "aamass" would come first; here it goes in last, so a map that sorts its keys fails
    // the order checks.
    v.installedUpgrades.Set("rsweightStage", 2);
    v.installedUpgrades.Set("gtengineStage", -1);
    v.installedUpgrades.Set("rsspeed", 261);
    // The lowest 32-bit value is legal and has to survive the trip through text.
    v.installedUpgrades.Set("aamass", std::numeric_limits<int32_t>::min());
    return v;
}

std::vector<std::string> Keys(const UpgradesDictionary& map) {
    // Walks the map itself rather than reading `_keys`, so the result shows the live order even
    // before a save has filled that list.
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

} // namespace

TEST(SaveFile, ResetRecordIsWrittenByteForByte) {
    TempDir dir;
    ValuesToSave v = Progress();
    // Starting from a filled record means a member the reset forgets would show up in the bytes
    // below.
    v.ResetAllData();
    ASSERT_TRUE(GameAssets::SaveDataToFile(v, dir.path));
    // The whole text is compared, so member order, the lack of spaces and the empty lists are all
    // part of the format. Renaming or reordering a member breaks this test.
    EXPECT_EQ(ReadBytes(dir.SaveFile()),
              R"({"currentScore":0,"currentMoney":1000,"currentLevel":0,"selectedCar":-1,"currentOpponent":0,)"
              R"("nickname":"Nickname","purchasedCars":[],"installedUpgrades":{"_keys":[],"_values":[]}})");
}

TEST(SaveFile, FullRecordRoundTripsWithMapOrderKept) {
    TempDir dir;
    // Not const, because saving fills the record's own `_keys` from the map.
    ValuesToSave saved = Progress();
    ASSERT_TRUE(GameAssets::SaveDataToFile(saved, dir.path));
    EXPECT_EQ(saved.installedUpgrades._keys, Keys(saved.installedUpgrades)); // the before-write hook ran

    ValuesToSave loaded;
    EXPECT_EQ(GameAssets::LoadDataFromFile(loaded, dir.path), GameAssets::LoadResult::Loaded);
    EXPECT_EQ(loaded, Progress());
    // The order is spelled out here so that this check does not rest on how == compares two maps.
    EXPECT_EQ(Keys(loaded.installedUpgrades),
              (std::vector<std::string>{"rsweightStage", "gtengineStage", "rsspeed", "aamass"}));
    EXPECT_EQ(GameAssets::ToJson(loaded), GameAssets::ToJson(saved));
}

TEST(SaveFile, NicknameWithSpecialCharactersIsEscapedAndReadBackUnchanged) {
    TempDir dir;
    ValuesToSave v;
    // Holds what JSON must escape (quotes, a backslash, a line break) beside letters of two and
    // three UTF-8 bytes.
    v.nickname = "Say \"hi\" C:\\cars\nZoë Ødegård 速い";
    ASSERT_TRUE(GameAssets::SaveDataToFile(v, dir.path));
    const std::string text = ReadBytes(dir.SaveFile());
    EXPECT_NE(text.find(R"("nickname":"Say \"hi\" C:\\cars\nZoë Ødegård 速い")"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";

    ValuesToSave loaded;
    ASSERT_EQ(GameAssets::LoadDataFromFile(loaded, dir.path), GameAssets::LoadResult::Loaded);
    EXPECT_EQ(loaded.nickname, v.nickname);
}

TEST(SaveFile, NicknameThatIsNotUtf8StillSaves) {
    TempDir dir;
    ValuesToSave v;
    // 0xC3 opens a two-byte UTF-8 character, and here the string ends before its second byte.
    v.nickname = "bad\xC3";
    EXPECT_TRUE(GameAssets::SaveDataToFile(v, dir.path));
    ValuesToSave loaded;
    ASSERT_EQ(GameAssets::LoadDataFromFile(loaded, dir.path), GameAssets::LoadResult::Loaded);
    // Only the broken byte is replaced, by the three bytes of U+FFFD, so the nickname grows from
    // four bytes to six and "bad" survives.
    EXPECT_EQ(loaded.nickname, "bad\xEF\xBF\xBD"); // the broken byte became U+FFFD
}

TEST(SaveFile, MissingFileLeavesTheSlotAsItWas) {
    TempDir dir;
    // The slot starts filled, so a load that cleared it before finding no file would be caught.
    ValuesToSave slot = Progress();
    EXPECT_EQ(GameAssets::LoadDataFromFile(slot, dir.path), GameAssets::LoadResult::NoFile);
    EXPECT_EQ(slot, Progress());
}

TEST(SaveFile, LoadReplacesTheWholeRecord) {
    TempDir dir;
    WriteBytes(dir.SaveFile(), R"({"currentMoney":7})");
    // Everything in this slot other than the money must disappear: loading builds a new record and
    // does not merge the file into the old one.
    ValuesToSave slot = Progress();
    ASSERT_EQ(GameAssets::LoadDataFromFile(slot, dir.path), GameAssets::LoadResult::Loaded);
    ValuesToSave expected;
    expected.currentMoney = 7;
    EXPECT_EQ(slot, expected); // members absent from the file take the constructor defaults
}

TEST(SaveFile, FailedWriteWarnsKeepsOldFileAndNextSaveTriesAgain) {
    TempDir dir;
    ValuesToSave v = Progress();
    ASSERT_TRUE(GameAssets::SaveDataToFile(v, dir.path));
    const std::string before = ReadBytes(dir.SaveFile());

    // A directory where the temporary file must go makes the write fail, even for root.
    fs::create_directory(dir.path / "GameData.json.tmp");
    // Changed after the first save, so the file and the record now differ and the checks below can
    // tell which of them a failed write touched.
    v.currentMoney = 999;
    {
        Platform::LogCapture log;
        EXPECT_FALSE(GameAssets::SaveDataToFile(v, dir.path));
        EXPECT_TRUE(log.Contains("GameData.json")) << log.Text();
        EXPECT_TRUE(log.Contains("warning")) << log.Text();
    }
    EXPECT_EQ(ReadBytes(dir.SaveFile()), before);
    EXPECT_EQ(v.currentMoney, 999);

    // The name is free again, so the same call with the same record must now go through.
    fs::remove(dir.path / "GameData.json.tmp");
    EXPECT_TRUE(GameAssets::SaveDataToFile(v, dir.path));
    ValuesToSave loaded;
    GameAssets::LoadDataFromFile(loaded, dir.path);
    EXPECT_EQ(loaded.currentMoney, 999);
}

TEST(SaveFile, MissingFolderIsAFailedWriteNotACrash) {
    TempDir dir;
    ValuesToSave v;
    Platform::LogCapture log;
    // Two levels are missing. Saving does not create them; it returns false and logs the path.
    EXPECT_FALSE(GameAssets::SaveDataToFile(v, dir.path / "gone" / "deeper"));
    EXPECT_TRUE(log.Contains("gone")) << log.Text();
}

TEST(UpgradesDictionary, KeepsFirstInsertionOrderAndUniqueKeys) {
    UpgradesDictionary map;
    map.Set("b", 1);
    map.Set("a", 2);
    // Indexing a missing key inserts it at the end, which is why "c" comes last in the order
    // below.
    map["c"] += 5;
    map.Set("b", 7); // overwrite keeps the place
    // Unlike Set, Add refuses a key that is present: it returns false and "a" keeps its 2.
    EXPECT_FALSE(map.Add("a", 9));
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(*map.Find("b"), 7);
    EXPECT_EQ(*map.Find("a"), 2);
    // Find returns a pointer, null for a missing key, so callers must test it before reading
    // through it.
    EXPECT_EQ(map.Find("z"), nullptr);
    map.Clear();
    EXPECT_TRUE(map.Empty());
    // After Clear the order starts afresh, with none of the earlier keys coming back.
    map.Set("z", 1);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"z"}));
}

TEST(UpgradesDictionary, AfterReadPairsUpToTheShorterListAndFirstKeyWins) {
    UpgradesDictionary map;
    map.Set("old", 1);
    // Four keys meet three values, so three pairs are tried: x=1, y=2, then x=3, which is dropped
    // because x is taken. "w" has no value and is left out.
    map._keys = {"x", "y", "x", "w"};
    map._values = {1, 2, 3};
    // The return value lists the keys that came more than once, not the ones left without a value.
    const auto repeated = map.OnAfterDeserialize();
    EXPECT_EQ(repeated, std::vector<std::string>{"x"});
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(*map.Find("x"), 1);
    // The map is rebuilt from the two lists, so what it held before is gone.
    EXPECT_FALSE(map.ContainsKey("old"));
}

// ---- Files that are not what we wrote ----

namespace {

struct BadFile {
    const char* fixture;
    bool unreadable;                         // true: moved aside, slot kept
    // Null in the unreadable rows, where it is not called. A readable row must set it, since
    // calling an empty std::function throws.
    std::function<void(ValuesToSave&)> edit; // what the read record differs by from the defaults
    // Left empty in a readable row, it demands that nothing at all is logged.
    std::vector<const char*> logged;         // parts the log must name
};

// GoogleTest finds this by its name and uses it to show the row; otherwise it would print the
// struct's raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.fixture; }

const BadFile kBadFiles[] = {
    {"empty.json", true, nullptr, {"line 1, column 1"}},
    {"truncated.json", true, nullptr, {"line 1, column 34"}},
    {"not_json.json", true, nullptr, {"line 1"}},
    {"not_object.json", true, nullptr, {"array"}},
    {"unclosed_object.json", true, nullptr, {"parse error"}},
    {"number_overflow.json", true, nullptr, {"number overflow", "1e99999"}},
    {"missing_members.json",
     false,
     [](ValuesToSave& v) {
         v.currentMoney = 250;
         v.nickname = "Ana";
     },
     {}},
    {"unknown_members.json",
     false,
     [](ValuesToSave& v) {
         // The same result as the row above, also with an empty log: members the reader does not
         // know are passed over silently.
         v.currentMoney = 250;
         v.nickname = "Ana";
     },
     {}},
    {"byte_order_mark.json", false, [](ValuesToSave& v) { v.currentMoney = 5; }, {}},
    {"wrong_types.json",
     false,
     [](ValuesToSave& v) {
         // One bad member does not cost the others: this one and the upgrade "a" are still read,
         // while the members named in the log keep their defaults.
         v.selectedCar = 2;
         v.installedUpgrades.Set("a", 1);
     },
     {"\"currentScore\"", "\"currentMoney\"", "\"currentLevel\"", "\"currentOpponent\"", "\"nickname\"",
      "\"purchasedCars\"", "entry 1", "entry 2"}},
    {"edge_values.json",
     false,
     [](ValuesToSave& v) {
         // Both ends of the 32-bit range are accepted as they are.
         v.currentMoney = std::numeric_limits<int32_t>::min();
         v.selectedCar = std::numeric_limits<int32_t>::max();
         // The log names a bad entry at index 1, yet these two cars are still read.
         v.purchasedCars = {"gt", "rs"};
     },
     {"purchasedCars[1]", "\"installedUpgrades\""}},
    // Integers written by another tool or by hand in a float's notation are whole numbers all the same.
    {"whole_numbers.json",
     false,
     [](ValuesToSave& v) {
         v.currentScore = 1000;
         v.currentMoney = 1000;
         v.currentLevel = 2;
         v.selectedCar = -1;
         v.currentOpponent = 0;
         v.nickname = "Ana";
         v.purchasedCars = {"gt"};
         v.installedUpgrades.Set("gtengineStage", 1);
         v.installedUpgrades.Set("gtspeed", 250);
     },
     {}},
    // A fraction, or a whole number beyond 32 bits, keeps the member's default.
    {"fractions_and_range.json",
     false,
     [](ValuesToSave& v) {
         // Upgrades are judged one by one: entry 0 is reported and "b" is still kept.
         v.selectedCar = 2;
         v.installedUpgrades.Set("b", 7);
     },
     {"\"currentScore\"", "\"currentMoney\"", "\"currentLevel\"", "\"currentOpponent\"", "entry 0"}},
    {"repeated_key.json",
     false,
     [](ValuesToSave& v) {
         v.installedUpgrades.Set("gtengineStage", 2);
         v.installedUpgrades.Set("gtturboStage", 0);
     },
     {"\"gtengineStage\" more than once"}},
    {"more_keys_than_values.json",
     false,
     [](ValuesToSave& v) {
         // Surplus entries are logged and do not make the file unreadable; the pairs that match up
         // are kept.
         v.installedUpgrades.Set("gtengineStage", 2);
         v.installedUpgrades.Set("gtturboStage", 0);
     },
     {"surplus"}},
};

class SaveFileBadInput : public ::testing::TestWithParam<BadFile> {};

} // namespace

TEST_P(SaveFileBadInput, KeepsThePlayersDataAndSaysWhatIsWrong) {
    const BadFile& c = GetParam();
    TempDir dir;
    // The fixture's bytes are copied into the temporary folder, so moving the bad file aside does
    // not touch the fixture, and they serve below to check the moved file.
    const std::string bytes = ReadBytes(SaveFixture(c.fixture));
    WriteBytes(dir.SaveFile(), bytes);

    // One starting slot serves both outcomes: an unreadable file must leave it alone, a readable
    // one must replace all of it.
    ValuesToSave slot = Progress();
    Platform::LogCapture log;
    const auto result = GameAssets::LoadDataFromFile(slot, dir.path);

    for (const char* part : c.logged) EXPECT_TRUE(log.Contains(part)) << "log lacks " << part << ":\n" << log.Text();
    if (!c.logged.empty() || c.unreadable) {
        EXPECT_TRUE(log.Contains(dir.SaveFile().string())) << log.Text();
    }
    if (c.unreadable) {
        EXPECT_EQ(result, GameAssets::LoadResult::Unreadable);
        EXPECT_EQ(slot, Progress());
        EXPECT_FALSE(fs::exists(dir.SaveFile()));
        // The folder is new for each row, so the first number is always the free one.
        const fs::path aside = dir.path / "GameData.json.corrupt-1";
        EXPECT_EQ(ReadBytes(aside), bytes);
        EXPECT_TRUE(log.Contains(aside.string())) << log.Text();
        // The next save writes a fresh file and leaves the bad one where it is.
        EXPECT_TRUE(GameAssets::SaveDataToFile(slot, dir.path));
        EXPECT_EQ(ReadBytes(aside), bytes);
    } else {
        EXPECT_EQ(result, GameAssets::LoadResult::Loaded);
        ValuesToSave expected;
        c.edit(expected);
        EXPECT_EQ(slot, expected);
        // Key order is compared on its own, beside the equality of the records.
        EXPECT_EQ(Keys(slot.installedUpgrades), Keys(expected.installedUpgrades));
        if (c.logged.empty()) {
            EXPECT_EQ(log.Count(), 0) << log.Text();
        }
        EXPECT_TRUE(fs::exists(dir.SaveFile())) << "a readable file stays where it is";
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SaveFileBadInput, ::testing::ValuesIn(kBadFiles), [](const auto& testParam) {
    std::string name = testParam.param.fixture;
    // GoogleTest allows only letters, digits and underscores in these names, so the extension is
    // cut: "number_overflow.json" gives "number_overflow". Two fixtures that differ only after the
    // first dot would clash.
    name = name.substr(0, name.find('.'));
    return name;
});

TEST(SaveFile, WholeNumbersInFloatNotationSurviveTheNextSave) {
    TempDir dir;
    WriteBytes(dir.SaveFile(), ReadBytes(SaveFixture("whole_numbers.json")));
    ValuesToSave slot;
    ASSERT_EQ(GameAssets::LoadDataFromFile(slot, dir.path), GameAssets::LoadResult::Loaded);
    ASSERT_TRUE(GameAssets::SaveDataToFile(slot, dir.path));
    const std::string saved = ReadBytes(dir.SaveFile());
    // The commas are part of the search, so 1000.0 or 1e3 in the saved text would not match.
    EXPECT_NE(saved.find(R"("currentScore":1000,"currentMoney":1000,"currentLevel":2,)"), std::string::npos) << saved;
}

TEST(SaveFile, SecondBadFileGetsTheNextFreeName) {
    TempDir dir;
    ValuesToSave slot;
    Platform::LogCapture log;
    // Two different broken texts, so the checks below show which file got which name and that the
    // first was not overwritten.
    WriteBytes(dir.SaveFile(), "{");
    GameAssets::LoadDataFromFile(slot, dir.path);
    WriteBytes(dir.SaveFile(), "[");
    EXPECT_EQ(GameAssets::LoadDataFromFile(slot, dir.path), GameAssets::LoadResult::Unreadable);
    EXPECT_EQ(ReadBytes(dir.path / "GameData.json.corrupt-1"), "{");
    EXPECT_EQ(ReadBytes(dir.path / "GameData.json.corrupt-2"), "[");
}
