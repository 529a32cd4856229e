#pragma once
// A part on a 40 x 40 x 10 plate with a block feature ("Block1") and a
// cylinder cut through plate and block ("Hole1"), computed by the update on
// the part's real body.
#include "PartTestSupport.h"

#include <cstddef>
#include <set>
#include <string>

class BODY;
class TsFwHistoryState;
class TsFwHistoryStream;

constexpr double kPi = 3.14159265358979323846;
constexpr double kPlate = 40.0 * 40.0 * 10.0;

// Volume of the body; -1 when it has none.
double volumeOf(BODY* b);
int faceCount(BODY* b);
// Every face tag of the body as "feature name/surface id", and the owner of
// every edge curve as "edge of <feature name>".
std::multiset<std::string> tagsOf(BODY* body);
// How many of the tags start with the prefix.
std::size_t count(const std::multiset<std::string>& tags, const std::string& prefix);

struct SolidPart : PartFixture {
    TsDbObjectId block, hole;
    // The state the features start from: the plate as the stream began on it.
    TsFwHistoryState* base = nullptr;

    // With history the part's stream starts on the plate (saved with the
    // drawing when persistent); without, the part has no stream.
    explicit SolidPart(int persistent = 1, bool history = true);
    BODY* body() const;
    TsFwHistoryStream* stream() const;
    Fw::Status update();
    // Rolls the part's history back to the state of the feature before this one
    // (the set-up state for the first), pruning what followed, so that the next
    // update recomputes from there.
    void rollBackBefore(const TsDbObjectId& feature);
    // The tags of the part's body (tagsOf).
    std::multiset<std::string> tags() const { return tagsOf(body()); }
    static double cut(double size) { return kPi * size * size / 4 * 20; }
};
