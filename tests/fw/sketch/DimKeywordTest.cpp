// Keywords at a dimension's value prompt: how much of each must be typed, in which
// forms, and which keyword an answer names when several could.
#include "sketch/commands/FwDimKeyword.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// The first capital marks the shortest answer accepted, counted from the keyword's start: aNgle
// takes "an" but not "a", and _Undo takes "_u" but not "u". The case of the answer itself is
// ignored.
TEST(DimKeyword, AnAbbreviationRunsAtLeastToTheFirstCapital)
{
    struct Case {
        const char* keyword;
        const char* input;
        // 1 for a match, 0 for none. Blanks around the answer are ignored, but one inside it
        // spoils the match, as does a letter past the keyword's end.
        int expected;
    } const cases[] = {
        {"Undo", "u", 1},     {"Undo", "UNDO", 1},   {"Undo", "undos", 0},  {"_Undo", "_u", 1},
        {"_Undo", "_undo", 1}, {"_Undo", "u", 0},     {"_U", "_", 0},        {"aNgle", "a", 0},
        {"aNgle", "an", 1},   {"aNgle", "angl", 1},  {"pLace", "pl", 1},    {"Hor", "  hor  ", 1},
        {"Hor", "h o", 0},    {"Hor", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FwDimKeyword::isKeyWord(c.keyword, c.input), c.expected) << c.keyword << " / '" << c.input << "'";
}

TEST(DimKeyword, TheFirstKeywordOfTheTableThatTheAnswerNamesWins)
{
    // Row order matters, since the expected results are row indexes. "n" and "l" match through the
    // one-letter forms, as neither begins aNgle or pLace.
    const FwDimKeyword::Keyword table[] = {
        {"_U", "_Undo", 133, "U", 134, "Undo"},   {"_N", "_aNgle", 148, "N", 149, "aNgle"},
        {"_A", "_Align", 139, "A", 140, "Align"}, {"_P", "_Par", 141, "P", 142, "Par"},
        {"_L", "_pLace", 173, "L", 174, "pLace"},
    };
    // The expected value is a zero-based row, or -1 when no row matches. "p" gives 3 because pLace
    // needs "pl", which in turn does not fit Par.
    struct Case {
        const char* input;
        int expected;
    } const cases[] = {{"u", 0}, {"_undo", 0}, {"a", 2}, {"an", 1}, {"n", 1}, {"p", 3},
                       {"pl", 4}, {"l", 4}, {"_", -1}, {"d1*2", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FwDimKeyword::recognise(table, std::size(table), c.input), c.expected) << c.input;
}

} // namespace
