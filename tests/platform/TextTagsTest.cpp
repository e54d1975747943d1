/*
 * Checks how colour markup in UI text is read: one test parses tagged strings into coloured runs,
 * the other removes the tags and keeps the visible text. The parsing test walks a table, turning
 * expected and actual runs into strings before comparing them.
 */
#include "platform/Widgets.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// A grey that no tag in the table produces, so text left in the base colour can't pass for tagged
// text.
const Color kBase{0.5f, 0.5f, 0.5f, 1};
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kWhite{1, 1, 1, 1};
// Blue is hex 21, which is 33 of 255.
const Color kTagGreen{0, 1, 33.0f / 255.0f, 1};

struct TagCase {
    const char* text;
    std::vector<Text::Run> runs;
};

// Flattening the runs lets one comparison cover their number, order, text and colour. Channels are
// printed to six decimals, so 33/255 reads 0.129412 and smaller differences go unnoticed.
std::string Describe(const std::vector<Text::Run>& runs) {
    std::string out;
    for (const auto& r : runs)
        out += "[" + r.text + " " + std::to_string(r.color.r) + "," + std::to_string(r.color.g) + "," +
               std::to_string(r.color.b) + "," + std::to_string(r.color.a) + "]";
    return out;
}

} // namespace

TEST(TextColorTags, SplitsTextIntoColouredRuns) {
    // Closing a nested tag returns to the enclosing colour: after blue "c" ends, "d" is red again
    // and "e" has the base colour.
    const TagCase cases[] = {
        {"plain text", {{"plain text", kBase}}},
        {"", {}},
        {"<color=red>R</color>x", {{"R", kRed}, {"x", kBase}}},
        {"<color=#00FF21FF>+ 170</color>", {{"+ 170", kTagGreen}}},
        {"<color=#FFF>w</color>", {{"w", kWhite}}},
        {"<color=#0000FF80>half</color>", {{"half", Color{0, 0, 1, 128.0f / 255.0f}}}},
        {"<color=RED>r</color>", {{"r", kRed}}},
        {"a<color=red>b<color=blue>c</color>d</color>e",
         {{"a", kBase}, {"b", kRed}, {"c", kBlue}, {"d", kRed}, {"e", kBase}}},
        {"<color=red>open to the end", {{"open to the end", kRed}}},
        // Tags that are not colour tags, or are malformed, stay in the text as they are.
        {"<b>bold</b>", {{"<b>bold</b>", kBase}}},
        {"<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", kBase}}},
        {"<color=#12345>x", {{"<color=#12345>x", kBase}}},
        {"<color=nosuch>x", {{"<color=nosuch>x", kBase}}},
        {"<color=red", {{"<color=red", kBase}}},
        {"<color=<color=red>x", {{"<color=", kBase}, {"x", kRed}}},
        {"stray</color>", {{"stray</color>", kBase}}},
        {"1 < 2 > 0", {{"1 < 2 > 0", kBase}}},
        // Neighbouring runs of one colour merge.
        {"<color=red>a</color><color=#FF0000>b</color>", {{"ab", kRed}}},
    };
    for (const auto& c : cases) {
        const auto runs = Text::ParseColorTags(c.text, kBase);
        EXPECT_EQ(Describe(runs), Describe(c.runs)) << "text: " << c.text;
    }
}

TEST(TextColorTags, StripTagsLeavesWhatIsShown) {
    EXPECT_EQ(Text::StripTags("Required level 3 <color=red>(current 1)</color>\n$500 <color=#00FF21FF>($900)</color>"),
              "Required level 3 (current 1)\n$500 ($900)");
    EXPECT_EQ(Text::StripTags("Race Profit: <color=#00FF21FF>100 points</color><color=#FFFFFFFF> | </color>"),
              "Race Profit: 100 points | ");
    // A closing tag with nothing open is ordinary text, so it survives stripping.
    EXPECT_EQ(Text::StripTags("<i>kept</i> </color>"), "<i>kept</i> </color>");
}
