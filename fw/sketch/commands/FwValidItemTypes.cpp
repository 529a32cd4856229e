/*
 * Turns a bit mask of item kinds into a sentence for the user, with each word and separator looked
 * up in the message file and an English fallback given.
 */
#include "sketch/commands/FwValidItemTypes.h"

#include "app/msgfile/MessageFile.h"

#include <tsrn/TsUtil.h>

namespace {

constexpr int kModule = 130;

std::string text(const char* fallback, int number) { return messageOrDefault(fallback, kModule, number); }

std::string itemTypeName(int bit)
{
    switch (bit) {
    case 1:
        return text("Line", 100);
    case 2:
        return text("Circle", 101);
    case 4:
        return text("Ellipse", 102);
    case 8:
        return text("Spline", 103);
    case 16:
        return text("Point", 104);
    case 32:
        return text("DatumPoint", 106);
    // Bit 64, the last one the loop below passes.
    default:
        return text("WorkPoint", 105);
    }
}

} // namespace

std::string validItemTypesText(int mask)
{
    int listed = 0;
    for (int bit = 1; bit <= 64; bit <<= 1)
        listed += (mask & bit) != 0 ? 1 : 0;
    std::string out;
    int done = 0;
    for (int bit = 1; bit <= 64; bit <<= 1) {
        if ((mask & bit) == 0)
            continue;
        // Mask 7 lists three: a comma before Circle, then 2 + 1 == 3 puts "or" before Ellipse.
        if (done > 0)
            out += done + 1 == listed ? text(" or ", 108) : text(", ", 107);
        out += itemTypeName(bit);
        ++done;
    }
    // A mask without a named bit gives the full stop alone.
    return out + text(".", 109);
}

void printValidItemTypes(int mask) { tsutPrintf("%s", validItemTypesText(mask).c_str()); }
