#pragma once
// The KVPATTERN command of the front end, and the pattern's options asked at the
// command line (KVEDITFEAT "Options" on a pattern).
#include <functional>
#include <string>

class TsDbObjectId;
class TsEdCommandStack;
class TsFwPatternTraits;

namespace fwui {
// Above this many instances a command repeating features asks before it makes them.
inline constexpr long long kConfirmAbove = 10000;
// Why a value cannot be taken; empty when it can.
using Check = std::function<std::string(double)>;
// An expression of the part's parameters (or a number) typed at the prompt;
// Enter takes dflt. A value the check refuses, or an expression that gives none,
// is told and asked again. False on a cancel.
bool askExpression(const std::string& prompt, const std::string& dflt, const Check& check, std::string& out);
// A whole count from 1 to 65535.
std::string countCheck(double v);
// A spacing other than 0 within 1000000 either way.
std::string spacingCheck(double v);
// An angle within 3600 degrees either way.
std::string angleCheck(double v);
// Whether the script's next answer names an object (a handle, or L) rather than
// a point or nothing.
bool nextAnswerIsObject();
// A picked sketch stands for the feature of the part made from it; anything
// else stands for itself.
TsDbObjectId featureMadeFrom(const TsDbObjectId& partId, const TsDbObjectId& picked);
// The sketch plane of the sketch the feature was made from; null without one.
TsDbObjectId featureSketchPlane(const TsDbObjectId& feature);
} // namespace fwui

void registerKvPattern(TsEdCommandStack* stack, const char* group);
// Asks the counts, spacings and angles of the traits' schedule again (Enter keeps
// each); 0, or 5014 on a cancel.
int editPatternAtCommandLine(TsFwPatternTraits& traits);
