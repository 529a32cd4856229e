/*
 * Settles which sketch of a part a command works on. The candidates are collected first; none or
 * exactly one decides the matter without a prompt, and otherwise the user is asked until a pick
 * matches a candidate or the input ends. Profiles are matched through their constraint group,
 * other candidates by the work point under the pick. The same choice is also installed as the
 * chooser for the profile code, through a static initializer.
 */
#include "sketch/commands/FwProfileToConsume.h"

#include "app/msgfile/MessageFile.h"
#include "feature/work/FwDatumPick.h"
#include "part/TsFwPart.h"
#include "profile/FwProfileChooser.h"
#include "profile/FwProfilePick.h"
#include "profile/FwUnconsumedProfiles.h"
#include "profile/TsFwProfile2d.h"
#include "select/FwTopologyPick.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/commands/FwDimCommandSteps.h"

#include <tsrn/TsUtil.h>

namespace {

// The candidates in the order of their query: unconsumed sketches of the class,
// or without one the part's sketches of interest.
std::vector<TsDbObjectId> candidatesOf(const DbRef<TsFwPart>& part, const TsRxClass* cls, int flag)
{
    std::vector<TsDbObjectId> candidates;
    // flag matters just in this branch; without a class it is ignored.
    if (cls != nullptr) {
        TsFwFeatureTsMeDbRefArray found;
        getUnconsumedProfiles(part, &found, cls, flag != 0);
        for (int i = 0; i < found.length(); ++i)
            candidates.push_back(found[i].id());
    } else {
        getSketchesOfInterest(part, candidates);
    }
    return candidates;
}

// Whether the pick lies on the candidate: on the geometry of a profile, or on
// the work point of a sketched work point.
bool pickMatches(const TsDbObjectId& candidate, const TsFwPickList& picks)
{
    TsDbObjectId group;
    bool profile = false;
    {
        // The sketch is open within this block alone and is closed again before the pick test goes
        // to its group. What leaves the block is the group's id.
        DbRef<TsFwConstrainedSketch> s(candidate, TsDb::kForRead);
        profile = s.isOpen() && TsFwProfile2d::cast(s.get()) != nullptr;
        if (profile)
            group = s->refConstraintGroup().id();
    }
    // A profile is decided here for good: one without a group matches nothing and is not tried as
    // a work point.
    if (profile)
        return !group.isNull() && FwProfilePick::isPickInSketch(DbRef<TsFwConstraintGroup>(group), picks, 0, 0);
    DbRef__TsFwFeature workPoint;
    TsFwPartInstance instance;
    return getWorkPointFromPick(picks, workPoint, instance, 1) == Fw::eOk && workPoint.id() == candidate;
}

// The profile commands below the sketch commands choose their sketch here.
Fw::Status chooseSketchOfInterest(const DbRef<TsFwPart>& part, TsDbObjectId& profile, const char* prompt)
{
    return getProfileToConsume(part, profile, prompt, nullptr, 0);
}

// The comma expression runs the installation while the program's static objects are set up and
// yields true merely to give the constant a value.
const bool gChooserInstalled = (FwProfile::installProfileChooser(&chooseSketchOfInterest), true);

} // namespace

Fw::Status getProfileToConsume(const DbRef<TsFwPart>& part, TsDbObjectId& profile, const char* prompt,
                               const TsRxClass* cls, int flag)
{
    // Cleared at the start so that the caller holds a null id, not an old one, on the paths that
    // return a failure.
    profile = TsDbObjectId();
    const std::vector<TsDbObjectId> candidates = candidatesOf(part, cls, flag);
    if (candidates.empty())
        return static_cast<Fw::Status>(5034);
    if (candidates.size() == 1) {
        profile = candidates.front();
        return Fw::eOk;
    }
    const std::string ask = prompt != nullptr ? prompt : messageOrDefault("\nSelect profile: ", 153, 1);
    for (;;) {
        TsFwPickList picks;
        const int rc = readEntityOrModelPick(ask.c_str(), picks);
        // Enter, cancel and a failed pick all end the loop with the same status.
        if (rc != TSRT_NORM)
            return Fw::eNoInput;
        // The candidates are tried in the order of their query, so the first match wins when a
        // pick lies on more than one.
        for (const TsDbObjectId& id : candidates) {
            if (pickMatches(id, picks)) {
                profile = id;
                return Fw::eOk;
            }
        }
        tsutPrintf("%s", messageOrDefault("\nSelected object is not in a sketch.", 153, 52));
    }
}
