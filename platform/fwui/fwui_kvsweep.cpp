/*
 * Turns command-line answers into a sweep feature, collecting them in one traits object. Profile
 * and path come first and are checked against each other; operation, termination, method and
 * sometimes a draft angle follow, with the document's last answers as defaults. Picked
 * terminations become bound objects owned here, which the traits reach through a trim only while
 * the feature is being made. The answers are stored as new defaults only after the update
 * succeeds, so a cancelled or refused run leaves the old ones.
 */
#include "fwui_kvsweep.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwSweepInput.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/sweeploft/TsFwSweepTraits.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/FwPathPick.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwPath2d.h"
#include "select/FwTopologyPick.h"

#include <gkr/geometry.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {
constexpr const char* kCommand = "KVSWEEP";
// Radians in one degree: dividing by it turns 0.5236 radians into about 30 degrees.
constexpr double kDegree = 0.017453292519943295;
// Lets the command tell a part without any path apart from a pick that was given up.
constexpr Fw::Status kNoPath = static_cast<Fw::Status>(5034);

bool is(const std::string& answer, const char* keyword) { return strcasecmp(answer.c_str(), keyword) == 0; }

// Why the profile does not fit the path, in words; empty when it does.
std::string violation(const TsFwSweepTraits& t)
{
    // The && stops at the first check that fails, so the reason reported belongs to that check. A
    // check that fails without giving a reason ends in the default text.
    TsFwSweepTraits::ViolationDesc why = TsFwSweepTraits::kNoViolation;
    if (t.isStartPointValidForPlaneOfProfile(why) && t.isProfilePlaneNormalPerpToStartTangent(why))
        return "";
    switch (why) {
    case TsFwSweepTraits::kNoPlaneOrStart:
        return "the profile's plane or the path's start cannot be found";
    case TsFwSweepTraits::kStartNotOnPlane:
        return "the path does not start on the profile's plane";
    case TsFwSweepTraits::kNormalAcrossTangent:
        return "the profile's plane runs along the path's start tangent";
    default:
        return "the profile does not fit the path";
    }
}

// A termination: a work plane of the part or a face of it.
struct GivenBound {
    // One member is filled per termination; a non-null face later decides which kind of bound is
    // made.
    TsDbObjectId plane;
    FACE* face = nullptr;
};

// KVSWEEP: a profile of the active part swept along a 2D or 3D path, joined to,
// cut from or intersected with the part.
void cmdKvSweep()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart(kCommand);
    if (part.isNull())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    auto cancel = [] { fwui::endCancelled(kCommand); };
    TsDbObjectId profile;
    // An empty string means a profile was picked; the word "cancelled" is a marker and is never
    // shown as a reason.
    if (const std::string why =
            fwui::pickPartSketch(part, "\nSelect a curve of the profile to sweep <last sketch>: ", profile);
        !why.empty())
        return why == "cancelled" ? cancel() : fail(why);
    DbRef__TsFwFeature path;
    const Fw::Status picked =
        getPathToConsume(part, path, "\nSelect the path (a curve of a 2D path or a 3D path): ", 0);
    if (picked == kNoPath)
        return fail("the part has no path to sweep along (KV2DPATH or KVPATH3D makes one)");
    if (picked != Fw::eOk || path.isNull())
        return cancel();
    // The path's class is settled once here; it selects the traits setter and, later, whether a
    // draft can be asked.
    const bool along2d = TsFwPath2d::cast(tsmePeekObject(path.id())) != nullptr;
    TsFwSweepTraits traits(DbRef__TsFwPart(part.id()), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(profile));
    if (along2d)
        traits.setPath(DbRef<TsFwPath2d>(path.id()));
    else
        traits.setPath3d(DbRef<TsFwPath3dFeat>(path.id()));
    // Before anything is asked or made: the profile must stand across the path's start.
    if (const std::string why = violation(traits); !why.empty())
        return fail(why);
    // The options chosen last in this document are offered again.
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    // Without document info, this local stands in: the prompts still get defaults, and what is
    // stored at the end vanishes with it. It must live as long as the reference below.
    TsFwSweepInput fallback;
    TsFwSweepInput& last = info != nullptr ? info->sweepInput() : fallback;
    const std::string op = fwui::askOperation(last.operation());
    if (op.empty())
        return cancel();
    int operation = TsFwVolumeFeat::kJoin;
    if (const std::string why = fwui::partOperation(part, op, operation); !why.empty())
        return fail(why);
    const std::string lastTerm = last.termination();
    const std::string term =
        fwui::askKeyword(("\nTermination [Path/Toplane/Toface/Fromto] <" + lastTerm + ">: ").c_str(),
                         "Path Toplane Toface Fromto", lastTerm.c_str());
    if (term.empty())
        return cancel();
    const bool toPlane = is(term, "Toplane"), toFace = is(term, "Toface"), fromTo = is(term, "Fromto");
    std::vector<std::pair<std::string, GivenBound>> given;
    if (const std::string why = fwui::askBounds(term,
                                                [&](const std::string& what, bool face) {
                                                    // The pick is written straight into the new vector
                                                    // entry. The reference is good only until the next
                                                    // emplace_back, which may move the entries, so it is
                                                    // not kept beyond this call.
                                                    GivenBound& bound = given.emplace_back(what, GivenBound()).second;
                                                    return face ? fwui::pickPartFace(part, what, bound.face)
                                                                : fwui::pickPartWorkPlane(part, what, bound.plane);
                                                });
        why == "cancelled")
        return cancel();
    else if (!why.empty())
        return fail(why);
    // Anything stored other than Parallel, even an empty text, is offered as Normal, so the
    // default is always one of the two keywords.
    const std::string lastMethod = is(last.method(), "Parallel") ? "Parallel" : "Normal";
    const std::string method = fwui::askKeyword(("\nMethod [Parallel/Normal] <" + lastMethod + ">: ").c_str(),
                                                "Parallel Normal", lastMethod.c_str());
    if (method.empty())
        return cancel();
    const bool parallel = is(method, "Parallel");
    traits.setSweepMethod(parallel ? TsFwSweepTraits::kParallel : TsFwSweepTraits::kNormal);
    // The draft tapers the profile along a 2D path swept square to it.
    std::string draftText = "0.0";
    if (along2d && !parallel) {
        double lo = 0, hi = 0;
        TsFwSweepTraits::getMinMaxDraftAngleValues(lo, hi);
        // The limits arrive in radians, while the prompt and the stored text use degrees.
        lo /= kDegree, hi /= kDegree;
        const std::string lastText = last.draftAngle();
        char* end = nullptr;
        double lastDraft = std::strtod(lastText.c_str(), &end);
        // The stored text must be a number to its last character and within the limits, else 0 is
        // offered. For example, "5x" stops at the x, and "inf" parses but is not finite; both give
        // 0.
        if (end == nullptr || *end != '\0' || !std::isfinite(lastDraft) || lastDraft < lo || lastDraft > hi)
            lastDraft = 0;
        const std::string prompt = "\nDraft angle in degrees <" + TsFwParam::printNumber(lastDraft) + ">: ";
        double draft = lastDraft;
        if (!fwui::askNumber(prompt.c_str(), lo, hi, 1.0, " degrees", lastDraft, draft))
            return cancel();
        draftText = TsFwParam::printNumber(draft);
        if (traits.setDraftAngle(draftText) != Fw::eOk)
            return fail("the draft angle cannot be taken");
    }
    // Path leaves all three flags false and gives 0; Toplane gives 1, Toface 3 and Fromto 5.
    traits.setTrimType(toPlane ? 1 : toFace ? 3 : fromTo ? 5 : 0);
    traits.setOperationType(operation);
    // The feature keeps its own copies of the bounds.
    std::vector<std::unique_ptr<TsFwBoundInfo>> bounds;
    if (!given.empty()) {
        TsFwBoundInfoList list;
        for (const auto& [what, bound] : given) {
            TsFwBoundInfo* made = nullptr;
            const Fw::Status st = bound.face != nullptr ? TsFwBoundInfo::make(*bound.face, 0, made)
                                                        : TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(bound.plane), made);
            // Ownership is taken before the status is looked at, so an object handed back along
            // with a failure is still freed. The list passed to the trim holds plain pointers
            // only.
            bounds.emplace_back(made);
            if (st != Fw::eOk || made == nullptr)
                return fail("the " + what + " termination could not be taken");
            list.push_back(made);
        }
        TsFwTrimBrep* trim = nullptr;
        if (TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim) != Fw::eOk)
            return fail("the terminations could not be taken");
        trim->setBoundInfo(list);
        traits.setTrimBrep(trim);
    }
    DbRef<TsFwVolFeatWithTrim> made;
    const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
    // The traits let go of the trim before the bounds are freed, and both steps come before the
    // status check so that a failed make goes through them too.
    traits.setTrimBrep(nullptr);
    bounds.clear();
    if (st != Fw::eOk)
        return fail("the sweep could not be made (status " + std::to_string(st) + ")");
    // A sweep that cannot be computed is not left behind as a failed feature.
    if (!updateAllOrUndoCommand())
        return fwui::tellRefused(kCommand, "the sweep could not be computed; nothing is made");
    FwCommandBracket::end();
    tsutPrintf("\nSweep made.");
    last.setOperation(op);
    last.setTermination(term);
    last.setMethod(parallel ? "Parallel" : "Normal");
    // When no draft was asked, draftText is still "0.0"; storing it would wipe out the angle
    // remembered from an earlier sweep.
    if (along2d && !parallel)
        last.setDraftAngle(draftText);
    last.setInitializedWithTraitsValues();
}
} // namespace

void registerKvSweep(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVSWEEP", "KVSWEEP", TsRx::kModal, &cmdKvSweep);
}
