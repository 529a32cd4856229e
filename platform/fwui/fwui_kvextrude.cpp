#include "fwui_kvextrude.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwExtrusionInput.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwIntersectionResolver.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwTopologyPick.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/TsFwClosedProfile2d.h"

#include <gkr/geometry.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <strings.h>

namespace {
constexpr double kDegree = 0.017453292519943295;

using fwui::addWorkPlane;
using fwui::askNormal;
using fwui::askPoint;

// A termination as the user gave it: a face of the part, or a plane by a point
// and its normal (made a work plane of the part only once the command goes on).
struct GivenBound {
    FACE* face = nullptr;
    TsGePoint3d at;
    TsGeVector3d normal{0, 0, 1};
};

// Asks for a plane (`what` names it in the prompts) or, with `face`, picks a face
// of the part; an empty answer on success, else why the command stops.
std::string askBound(const DbRef<TsFwPart>& part, const std::string& what, bool face, GivenBound& out)
{
    if (face)
        return fwui::pickPartFace(part, what, out.face);
    const std::string point = "\nPoint on the " + what + " plane: ";
    const std::string normal = "\nNormal of the " + what + " plane <0,0,1>: ";
    if (!askPoint(point.c_str(), nullptr, out.at) || !askNormal(normal.c_str(), out.normal))
        return "cancelled";
    return "";
}

// The bound of a given termination; a plane along the direction is refused (it is
// never reached) before anything is made. Null with the reason on failure.
TsFwBoundInfo* makeBound(const DbRef<TsFwPart>& part, const TsFwExtrusionTraits& traits, const GivenBound& given,
                         const std::string& what, std::string& why)
{
    TsFwBoundInfo* bound = nullptr;
    if (given.face != nullptr) {
        if (TsFwBoundInfo::make(*given.face, 0, bound) != Fw::eOk)
            why = "the " + what + " face could not be taken";
        return bound;
    }
    unit_vector dir(0, 0, 1);
    traits.getExtrusionDirection(dir);
    const TsGeVector3d& n = given.normal;
    if (std::fabs(dir.x() * n.x + dir.y() * n.y + dir.z() * n.z) < 1e-9 * n.length()) {
        why = "the " + what + " plane runs along the extrusion direction";
        return nullptr;
    }
    const TsDbObjectId planeId = addWorkPlane(part, given.at, n);
    if (planeId.isNull() || TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), bound) != Fw::eOk) {
        why = "the " + what + " plane could not be made";
        return nullptr;
    }
    return bound;
}

// KVEXTRUDE: a sketch of the active part becomes an extrusion joined to, cut from or
// intersected with the part.
void cmdKvExtrude()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart("KVEXTRUDE");
    if (part.isNull())
        return;
    // A refusal fails the command; a cancel ends it and the script goes on.
    auto fail = [](const std::string& why) { fwui::endRefused("KVEXTRUDE", why); };
    auto cancel = [] { fwui::endCancelled("KVEXTRUDE"); };
    // "Thin" makes a wall of a thickness along the profile: of curves selected now
    // that make an open chain, or of a sketch.
    std::string thinKeyword;
    bool cancelled = false;
    TsDbObjectId profile = fwui::pickSketch(
        part, "\nSelect a curve of the sketch to extrude or [Thin] <last sketch>: ", "Thin", thinKeyword, &cancelled);
    const bool thin = !thinKeyword.empty();
    if (thin) {
        const std::string along =
            fwui::askKeyword("\nThin wall along [Chain/Sketch] <Chain>: ", "Chain Sketch", "Chain");
        if (along.empty())
            return cancel();
        if (strcasecmp(along.c_str(), "Sketch") == 0) {
            profile = fwui::pickSketch(part, "\nSelect a curve of the sketch <last sketch>: ", &cancelled);
        } else {
            std::string why;
            // Each separate chain stands a wall of its own; the walls are one tool.
            profile =
                fwui::makeOpenProfile(part, "the curves close a loop: sketch them and take the sketch", why, true);
            if (profile.isNull())
                return why == "cancelled" ? cancel() : fail(why);
        }
    }
    if (cancelled)
        return cancel();
    if (profile.isNull())
        return fail("no sketch of the active part selected");
    // The options chosen last in this document are offered again.
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    TsFwExtrusionInput fallback;
    TsFwExtrusionInput& last = info != nullptr ? info->extrusionInput() : fallback;
    const bool again = last.initializedWithTraitsValues();
    const std::string op = fwui::askOperation(again ? last.operation() : std::string("Join"));
    if (op.empty())
        return cancel();
    const std::string lastTerm = again ? last.termination() : std::string("Blind");
    const std::string term = fwui::askKeyword(
        ("\nTermination [Blind/Through/Midplane/Toplane/Toface/Tonext/Fromto] <" + lastTerm + ">: ").c_str(),
        "Blind Through Midplane Toplane Toface Tonext Fromto", lastTerm.c_str());
    if (term.empty())
        return cancel();
    const bool through = strcasecmp(term.c_str(), "Through") == 0;
    const bool toPlane = strcasecmp(term.c_str(), "Toplane") == 0;
    const bool toFace = strcasecmp(term.c_str(), "Toface") == 0;
    const bool toNext = strcasecmp(term.c_str(), "Tonext") == 0;
    const bool fromTo = strcasecmp(term.c_str(), "Fromto") == 0;
    // The terminations: a face picked over the model or a plane by a point and its
    // normal, which becomes a work plane of the part; from-to asks for two.
    std::vector<std::pair<std::string, GivenBound>> given;
    if (const std::string why = fwui::askBounds(term,
                                                [&](const std::string& what, bool face) {
                                                    GivenBound& bound = given.emplace_back(what, GivenBound()).second;
                                                    return askBound(part, what, face, bound);
                                                });
        why == "cancelled")
        return cancel();
    else if (!why.empty())
        return fail(why);
    // A face termination may end at the face's surface grown beyond the face.
    bool extended = false;
    if (toFace) {
        const std::string kind = fwui::askKeyword(
            "\nEnd at the face or at its surface extended [Face/Extended] <Face>: ", "Face Extended", "Face");
        if (kind.empty())
            return cancel();
        extended = strcasecmp(kind.c_str(), "Extended") == 0;
    }
    double minDepth = 0, maxDepth = 0, minDraft = 0, maxDraft = 0;
    TsFwExtrusionTraits::getMinMaxDepthValues(minDepth, maxDepth);
    TsFwExtrusionTraits::getMinMaxDraftAngleValues(minDraft, maxDraft);
    // A last value that no longer reads as a number within the limits is not offered.
    auto lastNumber = [](const std::string& text, double lo, double hi, double dflt) {
        char* end = nullptr;
        const double v = text.empty() ? dflt : std::strtod(text.c_str(), &end);
        return end != nullptr && *end == '\0' && std::isfinite(v) && v >= lo && v <= hi ? v : dflt;
    };
    const double lastDepth = again ? lastNumber(last.depth(), minDepth, maxDepth, 1.0) : 1.0;
    const double lastDraft = again ? lastNumber(last.angle(), minDraft / kDegree, maxDraft / kDegree, 0.0) : 0.0;
    const std::string depthPrompt = "\nDepth <" + TsFwParam::printNumber(lastDepth) + ">: ";
    const std::string draftPrompt = "\nDraft angle in degrees <" + TsFwParam::printNumber(lastDraft) + ">: ";
    double depth = lastDepth, draft = lastDraft;
    // A through extrusion takes its depth from the part: none is asked.
    const bool depthFromPart = through || toPlane || toFace || toNext || fromTo;
    if ((!depthFromPart && !fwui::askNumber(depthPrompt.c_str(), minDepth, maxDepth, 1.0, "", lastDepth, depth)) ||
        !fwui::askNumber(draftPrompt.c_str(), minDraft / kDegree, maxDraft / kDegree, 1.0, " degrees", lastDraft,
                         draft))
        return cancel();
    const std::string flip = fwui::askFlip();
    if (flip.empty())
        return cancel();
    // The wall: its kind, thickness (each way for Both), side and, up to the next
    // face along an open chain, whether its ends reach on to the part. The kind,
    // thicknesses and reach of the last extrusion in this document are offered.
    TsFwThinInfo* wall = nullptr;
    std::unique_ptr<TsFwThinInfo> wallOwner;
    std::string side;
    double t1 = 0, t2 = 0;
    bool reversed = false, extend = false;
    if (thin) {
        std::string text;
        int kind = TsFwThinInfo::kOneSide;
        TsFwExtrusionTraits::getDefaultsForThinInfo(text, kind, reversed, extend);
        std::string lastSide = "Single";
        for (const char* k : {"Single", "Both", "Midplane"})
            if (again && strcasecmp(last.thicknessOper().c_str(), k) == 0)
                lastSide = k;
        side = fwui::askKeyword(("\nThickness [Single/Both/Midplane] <" + lastSide + ">: ").c_str(),
                                "Single Both Midplane", lastSide.c_str());
        if (side.empty())
            return cancel();
        const auto type = strcasecmp(side.c_str(), "Both") == 0       ? TsFwThinInfo::kTwoSides
                          : strcasecmp(side.c_str(), "Midplane") == 0 ? TsFwThinInfo::kMidplane
                                                                      : TsFwThinInfo::kOneSide;
        const double dflt = std::strtod(text.c_str(), nullptr);
        const double last1 = again ? lastNumber(last.thickness1(), minDepth, maxDepth, dflt) : dflt;
        const double last2 = again ? lastNumber(last.thickness2(), minDepth, maxDepth, dflt) : dflt;
        const std::string prompt = "\nThickness <" + TsFwParam::printNumber(last1) + ">: ";
        t1 = last1;
        t2 = last2;
        if (!fwui::askNumber(prompt.c_str(), minDepth, maxDepth, 1.0, "", last1, t1))
            return cancel();
        if (type == TsFwThinInfo::kTwoSides) {
            const std::string other = "\nThickness the other way <" + TsFwParam::printNumber(last2) + ">: ";
            if (!fwui::askNumber(other.c_str(), minDepth, maxDepth, 1.0, "", last2, t2))
                return cancel();
        }
        if (type == TsFwThinInfo::kOneSide) {
            const std::string swap = fwui::askKeyword("\nWall on the other side [Yes/No] <No>: ", "Yes No", "No");
            if (swap.empty())
                return cancel();
            reversed = strcasecmp(swap.c_str(), "Yes") == 0;
        }
        DbRef<TsDbObject> opened(profile, TsDb::kForRead);
        if (toNext && opened.isOpen() && KlvxOpenProfile::cast(opened.get()) != nullptr) {
            const char* lastReach = again && last.extend() ? "Yes" : "No";
            const std::string reach = fwui::askKeyword(
                ("\nExtend the wall's ends to the part [Yes/No] <" + std::string(lastReach) + ">: ").c_str(), "Yes No",
                lastReach);
            if (reach.empty())
                return cancel();
            extend = strcasecmp(reach.c_str(), "Yes") == 0;
        }
        if (TsFwThinInfo::make(type, wall) != Fw::eOk || wall == nullptr)
            return fail("the wall could not be set up");
        wallOwner.reset(wall);
        wall->setThickness(TsFwParam::printNumber(t1), true);
        wall->setThickness(TsFwParam::printNumber(t2), false);
        wall->setToReverse(reversed);
        wall->setToExtend(extend);
    }
    int operation = TsFwVolumeFeat::kJoin;
    if (const std::string why = fwui::partOperation(part, op, operation); !why.empty())
        return fail(why);
    // An empty part's base body has nothing to pass through.
    if (operation == TsFwVolumeFeat::kBase && (through || toNext))
        return fail("a through extrusion needs a solid in the part to pass through");
    TsFwExtrusionTraits traits(DbRef__TsFwPart(part.id()), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(profile));
    traits.setTrimType(toPlane                                     ? 1
                       : through                                   ? 2
                       : toFace                                    ? (extended ? 8 : 3)
                       : fromTo                                    ? 5
                       : toNext                                    ? 7
                       : strcasecmp(term.c_str(), "Midplane") == 0 ? 4
                                                                   : 0);
    if (strcasecmp(flip.c_str(), "Yes") == 0)
        traits.setFlipOn();
    if (wall != nullptr)
        traits.setThinInfo(wallOwner.release()); // the traits own it now
    // The feature keeps its own copies of the bounds.
    std::vector<std::unique_ptr<TsFwBoundInfo>> bounds;
    if (!given.empty()) {
        TsFwBoundInfoList list;
        for (const auto& [what, bound] : given) {
            std::string why;
            bounds.emplace_back(makeBound(part, traits, bound, what, why));
            if (bounds.back() == nullptr)
                return fail(why);
            if (auto* onFace = dynamic_cast<TsFwToFaceAsBdInfo*>(bounds.back().get()); onFace != nullptr && extended)
                onFace->setToExtendedFaceOn();
            list.push_back(bounds.back().get());
        }
        if (toFace) {
            // The face is worked out on the part as it stands: the direction that
            // meets it is taken, the flip decides when both do.
            const Fw::Status set = traits.setBoundsInfoStage1(*list[0], 0);
            if (set == Fw::Status(5026))
                return fail("the extrusion meets the termination face in neither direction");
            if (set != Fw::eOk)
                return fail("the termination face could not be set up (status " + std::to_string(set) + ")");
            if (traits.isNeedToResolveToFaceDirection())
                traits.setFlagToResolveToFaceDirection(strcasecmp(flip.c_str(), "Yes") == 0 ? 1 : 0);
            // A face met in several places: the user chooses where the extrusion ends.
            TsFwTrimBrep* trim = nullptr;
            if (traits.getTrimBrep(trim) == Fw::eOk && FwVolume::chooseTerminationCandidate(*trim) != Fw::eOk)
                return fail("no termination chosen");
            traits.setBoundsInfoStage2(*list[0], 0);
        } else {
            TsFwTrimBrep* trim = nullptr;
            if (TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim) != Fw::eOk)
                return fail("the terminations could not be taken");
            trim->setBoundInfo(list);
            traits.setTrimBrep(trim);
        }
    }
    traits.setOperationType(operation);
    traits.setDepth(TsFwParam::printNumber(depth));
    traits.setDraftAngle(TsFwParam::printNumber(draft));
    DbRef<TsFwVolFeatWithTrim> made;
    const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
    traits.setTrimBrep(nullptr);
    bounds.clear();
    if (st != Fw::eOk)
        return fail("the extrusion could not be made (status " + std::to_string(st) + ")");
    // An extrusion that cannot be computed (a cut missing the part, a face the tool
    // never meets) is not left behind as a failed feature: the drawing keeps what it had.
    if (!updateAllOrUndoCommand()) {
        fwui::tellRefused("KVEXTRUDE", "the extrusion could not be computed; nothing is made");
        return;
    }
    FwCommandBracket::end();
    last.setOperation(op);
    last.setTermination(term);
    if (!depthFromPart)
        last.setDepth(TsFwParam::printNumber(depth));
    last.setAngle(TsFwParam::printNumber(draft));
    last.setFlipReverse(strcasecmp(flip.c_str(), "Yes") == 0);
    if (thin) {
        last.setThicknessOper(side);
        last.setThickness1(TsFwParam::printNumber(t1));
        last.setThickness2(TsFwParam::printNumber(t2));
        last.setExtend(extend);
    } else if (!again) {
        // The record starts from the traits' wall, not its own, for a later thin extrusion.
        std::string text;
        int kind = TsFwThinInfo::kOneSide;
        bool unusedReverse = false, unusedExtend = false;
        TsFwExtrusionTraits::getDefaultsForThinInfo(text, kind, unusedReverse, unusedExtend);
        last.setThickness1(text);
        last.setThickness2(text);
    }
    last.setInitializedWithTraitsValues();
}
} // namespace

void registerKvExtrude(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVEXTRUDE", "KVEXTRUDE", TsRx::kModal, &cmdKvExtrude);
}
