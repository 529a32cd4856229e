/*
 * Finds where a loft's trial body crosses the face it should end at, and settles which crossing
 * counts. The entry for a loft input resolves the bound's face, makes the trial body if there is
 * none yet, and hands it with its first start and end caps and the part's body to the chooser. The
 * prompt is reached only with two or more crossings. The bound is written last, after a successful
 * pick.
 */
#include "feature/sweeploft/FwLoftLoopPick.h"

#include "feature/sweeploft/TsFwLoftFeatTraits.h"
#include "feature/sweeploft/constrainedbool/CbHusk.h"
#include "feature/sweeploft/constrainedbool/CbLoops.h"

#include "app/msgfile/MessageFile.h"
#include "feature/FwPartRead.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include <gkr/api.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsUtil.h>

#include <cstring>
#include <vector>

namespace {
constexpr int kMessages = 124;

const char* text(int number, const char* fallback) { return messageOrDefault(fallback, kMessages, number); }

void showCandidate(const Cb::CrossingLoop& loop, int number, int count)
{
    tsutPrintf("\nCrossing %d of %d: %d edges from (%g, %g, %g) to (%g, %g, %g)", number + 1, count,
               static_cast<int>(loop.samples.size()), loop.low.x(), loop.low.y(), loop.low.z(), loop.high.x(),
               loop.high.y(), loop.high.z());
}
} // namespace

namespace FwLoft {

Fw::Status chooseTerminationLoop(BODY* part, FACE* face, BODY* tool, FACE* startCap, FACE* endCap, int& count,
                                 int& index)
{
    count = 0;
    index = -1;
    if (part == nullptr || face == nullptr || tool == nullptr || startCap == nullptr || endCap == nullptr)
        return Fw::Status(5000);
    std::vector<Cb::CrossingLoop> loops;
    const outcome r = Cb::crossingsOfFace(tool, startCap, endCap, part, face, loops);
    if (!r.ok()) {
        tsutPrintf(text(2, "Error %d %s\n"), r.error_number(), cbHuskErrorText(r).c_str());
        return Fw::Status(5001);
    }
    if (loops.empty()) {
        tsutPrintf("%s", text(6, "\nThe feature does not intersect the selected face."));
        return Fw::Status(5026);
    }
    const int found = static_cast<int>(loops.size());
    if (found == 1) {
        count = 1;
        index = 0;
        return Fw::eOk;
    }
    // Every ordered loop lies on the face, so each step shows one; the walk ends
    // with the user's answer (an exhausted script answers an error: a cancel).
    for (int number = 0;; number = (number + 1) % found) {
        // Next moves on by one and wraps round: with three crossings the indices run 0, 1, 2, 0,
        // while the user sees them numbered from 1.
        showCandidate(loops[number], number, found);
        char answer[133] = {};
        tsedInitGet(0, text(9, "Accept Next"));
        const int rc = tsedGetKword(text(10, "\nSelect termination loop. [Next/Accept] <Accept>: "), answer);
        // Enter without a keyword takes the default and accepts the crossing just shown. Count and
        // index are written only here, so leaving the prompt in another way keeps them at 0 and
        // -1.
        if (rc == TSRT_NONE || (rc == TSRT_NORM && strcasecmp(answer, "Accept") == 0)) {
            count = found;
            index = number;
            return Fw::eOk;
        }
        if (rc == TSRT_NORM && strcasecmp(answer, "Next") == 0)
            continue;
        return Fw::Status(5014);
    }
}

Fw::Status getUserInformation(TsFwLoftFeatTraits& traits, TsFwToFaceAsBdInfo& bound, Fw::Status* pickStatus)
{
    // Failures before the pick report this value through pickStatus.
    Fw::Status picked = Fw::Status(5000);
    // Captures by reference, so it reports whatever status picked holds at the time of the call,
    // while the function itself answers 5000 for each failure.
    auto fail = [&] {
        traits.invalidateComputeStages();
        if (pickStatus != nullptr)
            *pickStatus = picked;
        return Fw::Status(5000);
    };
    FACE* face = nullptr;
    if (bound.getAsFace(face) != Fw::eOk || face == nullptr)
        return fail();
    TsFwTrimBrep* trim = nullptr;
    TsFwVolTrimComputeData* data = nullptr;
    if (traits.getTrimBrep(trim) != Fw::eOk || trim == nullptr || trim->getComputeData(data) != Fw::eOk ||
        data == nullptr)
        return fail();
    // A tool body already made is used again. If making one fails, its status goes out through
    // pickStatus.
    if (data->toolBody() == nullptr)
        if (Fw::Status st = traits.makeToolBody(*data); st != Fw::eOk) {
            picked = st;
            return fail();
        }
    ENTITY_LIST start, end;
    data->getStartAndEndEntities(start, end);
    FwPartRead part(traits.getPart().id());
    // A part that does not open gives a null body, which chooseTerminationLoop refuses with 5000
    // before it looks for crossings.
    BODY* body = part ? part->getBody() : nullptr;
    int count = 0, index = -1;
    picked = chooseTerminationLoop(body, face, data->toolBody(), FwVolume::firstFaceOfList(start),
                                   FwVolume::firstFaceOfList(end), count, index);
    if (picked != Fw::eOk)
        return fail();
    bound.setCandidates(count, index);
    if (pickStatus != nullptr)
        *pickStatus = picked;
    return Fw::eOk;
}

} // namespace FwLoft
