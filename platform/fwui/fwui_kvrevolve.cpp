#include "fwui_kvrevolve.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwRevolutionInput.h"
#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwIntersectionResolver.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/commands/FwRevolutionAxisPick.h"

#include <tsdb/TdsName.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <strings.h>

namespace {
constexpr double kDegree = 0.017453292519943295;

// The axis of the sketch's profile: a line of the sketch, a straight model edge,
// a work axis or a work plane picked (asked again while refused), or with Enter
// the axis it already has. False (told) when there is none or the pick ended.
bool chooseAxis(const TsDbObjectId& sketch, std::string& why)
{
    const Fw::Status st =
        pickRevolutionAxis(DbRef<TsFwClosedProfile2d>(sketch), nullptr, "\nSelect revolution axis <the profile's axis>: ");
    if (st == Fw::eOk)
        return true;
    if (st == Fw::eCancelled) {
        why = "cancelled";
        return false;
    }
    if (st != Fw::eNoInput) {
        why = "the axis could not be used (status " + std::to_string(static_cast<int>(st)) + ")";
        return false;
    }
    DbRef<TsFwClosedProfile2d> profile(sketch, TsDb::kForRead);
    if (!profile.isOpen() || profile->getRevolutionAxis().isNull()) {
        why = "the profile has no axis: select a line of the sketch";
        return false;
    }
    return true;
}

// Whether the profile's axis passes through the profile (such a feature could
// never compute, so none is made).
bool axisCrossesProfile(const TsDbObjectId& sketch)
{
    DbRef<TsFwClosedProfile2d> profile(sketch, TsDb::kForWrite);
    return profile.isOpen() && TsFwBasicRevolution::checkAxis(*profile.get()) == Fw::Status(5069);
}

// KVREVOLVE: a sketch of the active part turned about an axis line becomes a feature
// joined to, cut from or intersected with the part.
void cmdKvRevolve()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart("KVREVOLVE");
    if (part.isNull())
        return;
    // A refusal fails the command; a cancel ends it and the script goes on.
    auto fail = [](const std::string& why) { fwui::endRefused("KVREVOLVE", why); };
    auto cancel = [] { fwui::endCancelled("KVREVOLVE"); };
    TsDbObjectId sketch;
    std::string why = fwui::pickPartSketch(part, "\nSelect a curve of the sketch to revolve <last sketch>: ", sketch);
    if (!why.empty())
        return why == "cancelled" ? cancel() : fail(why);
    if (!chooseAxis(sketch, why))
        return why == "cancelled" ? cancel() : fail(why);
    if (axisCrossesProfile(sketch))
        return fail("the axis crosses the profile");
    // The options chosen last in this document are offered again.
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    TsFwRevolutionInput fallback;
    TsFwRevolutionInput& last = info != nullptr ? info->revolutionInput() : fallback;
    const std::string lastOp = last.initializedWithTraitsValues() ? last.operation() : std::string("Join");
    const std::string lastTerm = last.initializedWithTraitsValues() ? last.termination() : std::string("Angle");
    const std::string op = fwui::askOperation(lastOp);
    if (op.empty())
        return cancel();
    int operation = TsFwVolumeFeat::kJoin;
    if (const std::string why = fwui::partOperation(part, op, operation); !why.empty())
        return fail(why);
    const std::string term =
        fwui::askKeyword(("\nTermination [Angle/Midplane/Toplane/Toface/Tonext/Fromto] <" + lastTerm + ">: ").c_str(),
                         "Angle Midplane Toplane Toface Tonext Fromto", lastTerm.c_str());
    if (term.empty())
        return cancel();
    const bool midplane = strcasecmp(term.c_str(), "Midplane") == 0;
    const bool toPlane = strcasecmp(term.c_str(), "Toplane") == 0;
    const bool toFace = strcasecmp(term.c_str(), "Toface") == 0;
    const bool toNext = strcasecmp(term.c_str(), "Tonext") == 0;
    const bool fromTo = strcasecmp(term.c_str(), "Fromto") == 0;
    if ((toNext || toFace || fromTo) && operation == TsFwVolumeFeat::kBase)
        return fail("a revolution to a face needs a solid in the part");
    // The faces the turn ends at, picked over the model: from-to asks the start,
    // then the end, each a face or a work plane (a point on it and its normal).
    std::vector<FACE*> faces;
    std::vector<std::pair<TsGePoint3d, TsGeVector3d>> endPlanes;
    bool startIsPlane = false;
    for (const char* what : toFace ? std::vector<const char*>{"termination"}
                          : fromTo ? std::vector<const char*>{"start", "end"}
                                   : std::vector<const char*>{}) {
        if (fromTo) {
            const std::string prompt = std::string("\nTerminate the ") + what + " at [Plane/Face] <Face>: ";
            const std::string kind = fwui::askKeyword(prompt.c_str(), "Plane Face", "Face");
            if (kind.empty())
                return cancel();
            if (strcasecmp(kind.c_str(), "Plane") == 0) {
                TsGePoint3d at;
                TsGeVector3d normal(0, 0, 1);
                if (!fwui::askPoint((std::string("\nPoint on the ") + what + " plane: ").c_str(), nullptr, at) ||
                    !fwui::askNormal((std::string("\nNormal of the ") + what + " plane <0,0,1>: ").c_str(), normal))
                    return cancel();
                endPlanes.push_back({at, normal});
                if (std::strcmp(what, "start") == 0)
                    startIsPlane = true;
                continue;
            }
        }
        FACE* face = nullptr;
        if (const std::string why = fwui::pickPartFace(part, what, face); !why.empty())
            return why == "cancelled" ? cancel() : fail(why);
        faces.push_back(face);
    }
    const bool angleAsked = !toPlane && !toFace && !toNext && !fromTo;
    double lo = 0, hi = 0;
    TsFwRevolutionTraits::getMinMaxAngleValues(lo, hi);
    double angle = 360;
    if (!last.angle().empty())
        angle = std::strtod(last.angle().c_str(), nullptr);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.10g", angle);
    const std::string anglePrompt = std::string("\nAngle in degrees <") + shown + ">: ";
    // Up to a plane: a point on it and its normal become a work plane of the part.
    TsGePoint3d planeAt;
    TsGeVector3d planeNormal(0, 0, 1);
    if (toPlane && (!fwui::askPoint("\nPoint on the termination plane: ", nullptr, planeAt) ||
                    !fwui::askNormal("\nNormal of the termination plane <0,0,1>: ", planeNormal)))
        return cancel();
    if (angleAsked && !fwui::askNumber(anglePrompt.c_str(), lo / kDegree, hi / kDegree, 1.0, " degrees", angle, angle))
        return cancel();
    // The flip turns the angle, to-plane and to-face kinds only.
    std::string flip = "No";
    if (!midplane && !toNext && !fromTo && (flip = fwui::askFlip()).empty())
        return cancel();
    TsFwRevolutionTraits traits(DbRef__TsFwPart(part.id()), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch));
    traits.setTrimType(toPlane ? 1 : midplane ? 4 : toFace ? 3 : toNext ? 7 : fromTo ? 5 : 0);
    traits.setOperationType(operation);
    traits.setAngle(TsFwParam::printNumber(angle));
    if (strcasecmp(flip.c_str(), "Yes") == 0)
        traits.setFlipOn();
    TsFwBoundInfo* bound = nullptr;
    // The feature keeps its own copies of the bounds.
    std::vector<std::unique_ptr<TsFwBoundInfo>> faceBounds;
    // Each face is worked out on the part as it stands (the start first); a face
    // the turn meets in several places asks which meeting ends it.
    for (std::size_t k = 0; k < faces.size() && endPlanes.empty(); ++k) {
        TsFwBoundInfo* made = nullptr;
        if (TsFwBoundInfo::make(*faces[k], 0, made) != Fw::eOk)
            return fail("the termination face could not be taken");
        faceBounds.emplace_back(made);
        const int isFrom = fromTo && k == 0 ? 1 : 0;
        Fw::Status set = traits.setBoundsInfoStage1(*made, isFrom);
        TsFwTrimBrep* trim = nullptr;
        if (set == Fw::eOk && (set = traits.getTrimBrep(trim)) == Fw::eOk)
            set = FwVolume::chooseTerminationCandidate(*trim);
        if (set == Fw::eOk)
            set = traits.setBoundsInfoStage2(*made, isFrom);
        if (set == Fw::Status(5026))
            return fail("the revolution does not meet the termination face");
        if (set != Fw::eOk)
            return fail("the termination face could not be set up (status " + std::to_string(set) + ")");
    }
    if (!endPlanes.empty()) {
        // From one work plane to the other, or between a work plane and a face:
        // the start is the first bound.
        std::vector<std::unique_ptr<TsFwBoundInfo>> planes;
        for (const auto& [at, normal] : endPlanes) {
            const TsDbObjectId planeId = fwui::addWorkPlane(part, at, normal);
            TsFwBoundInfo* made = nullptr;
            if (planeId.isNull() || TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), made) != Fw::eOk)
                return fail("the termination planes could not be made");
            planes.emplace_back(made);
        }
        if (planes.size() == 1) {
            // A plane and a face: each is worked out on the part in turn, the start
            // first; a face met in several places asks which meeting ends it.
            TsFwBoundInfo* made = nullptr;
            if (faces.size() != 1 || TsFwBoundInfo::make(*faces[0], 0, made) != Fw::eOk)
                return fail("the termination face could not be taken");
            TsFwBoundInfo* face = made;
            planes.emplace(startIsPlane ? planes.end() : planes.begin(), made);
            for (int isFrom : {1, 0}) {
                TsFwBoundInfo* b = planes[isFrom == 1 ? 0 : 1].get();
                Fw::Status set = traits.setBoundsInfoStage1(*b, isFrom);
                TsFwTrimBrep* trim = nullptr;
                if (set == Fw::eOk && b == face && (set = traits.getTrimBrep(trim)) == Fw::eOk)
                    set = FwVolume::chooseTerminationCandidate(*trim);
                if (set == Fw::eOk)
                    set = traits.setBoundsInfoStage2(*b, isFrom);
                if (set == Fw::Status(5026))
                    return fail("the revolution does not meet the termination face");
                if (set != Fw::eOk)
                    return fail("the terminations could not be set up (status " + std::to_string(set) + ")");
            }
        } else {
            TsFwTrimBrep* trim = nullptr;
            if (TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim) != Fw::eOk)
                return fail("the termination planes could not be taken");
            trim->setBoundInfo({planes[0].get(), planes[1].get()});
            traits.setTrimBrep(trim);
        }
        DbRef<TsFwVolFeatWithTrim> made;
        const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        traits.setTrimBrep(nullptr);
        if (st != Fw::eOk)
            return fail("the revolution could not be made (status " + std::to_string(st) + ")");
        last.setOperation(op);
        last.setTermination(term);
        last.setInitializedWithTraitsValues();
        if (!updateAllOrUndoCommand()) {
            fwui::tellRefused("KVREVOLVE", "the revolution could not be computed; nothing is made");
            return;
        }
        FwCommandBracket::end();
        return;
    }
    if (toPlane) {
        const TsDbObjectId planeId = fwui::addWorkPlane(part, planeAt, planeNormal);
        TsFwTrimBrep* trim = nullptr;
        if (planeId.isNull() || TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), bound) != Fw::eOk ||
            TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim) != Fw::eOk) {
            delete bound;
            return fail("the termination plane could not be made");
        }
        trim->setBoundInfo({bound});
        traits.setTrimBrep(trim);
    }
    DbRef<TsFwVolFeatWithTrim> made;
    const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
    // The feature keeps its own copy of the bound.
    traits.setTrimBrep(nullptr);
    delete bound;
    faceBounds.clear();
    if (st != Fw::eOk)
        return fail("the revolution could not be made (status " + std::to_string(st) + ")");
    last.setOperation(op);
    last.setTermination(term);
    if (angleAsked)
        last.setAngle(TsFwParam::printNumber(angle));
    last.setInitializedWithTraitsValues();
    if (!faces.empty() || toNext) {
        // A turn that never meets its face is not left behind as a failed feature.
        if (!updateAllOrUndoCommand()) {
            fwui::tellRefused("KVREVOLVE", "the revolution could not be computed; nothing is made");
            return;
        }
        FwCommandBracket::end();
        return;
    }
    FwCommandBracket::end();
    onUpdateAll();
}
} // namespace

void registerKvRevolve(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVREVOLVE", "KVREVOLVE", TsRx::kModal, &cmdKvRevolve);
}
