#include "fwui_kvdraft.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/localmod/TsFwFaceTaperFeat.h"
#include "feature/localmod/TsFwFaceTaperTraits.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "feature/work/TsFwDatumPlane.h"
#include "select/FwTopologyPick.h"
#include "select/FwWorkFeaturePick.h"

#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <string>
#include <strings.h>

namespace {
constexpr const char* kDraft = "KVDRAFT";
constexpr int kCancelled = 5014;

// What the selection refuses a face for, by violation code.
const char* violationText(int code)
{
    switch (code) {
    case TsFwFaceTaperTraits::kIsDraftPlane:
        return "it is the draft plane";
    case TsFwFaceTaperTraits::kPlaneNotPlanar:
        return "it is not planar";
    case TsFwFaceTaperTraits::kAlreadyDraftFace:
        return "it is drafted already";
    case TsFwFaceTaperTraits::kSphereOrTorus:
        return "a sphere or torus cannot be drafted";
    case TsFwFaceTaperTraits::kPerpendicularToPull:
        return "it lies across the pull direction";
    case TsFwFaceTaperTraits::kCannotDraft:
        return "the kernel cannot draft it along the pull direction";
    case TsFwFaceTaperTraits::kShadowOfPlane:
        return "a planar face has no outline to draft from";
    case TsFwFaceTaperTraits::kNoOutlineAlongPull:
        return "it runs along the pull direction and shows no outline";
    default:
        return "it cannot be used";
    }
}

// Whether the edge bounds the face.
bool boundsFace(EDGE* edge, FACE* face)
{
    COEDGE* c = edge != nullptr ? edge->coedge() : nullptr;
    for (int i = 0; c != nullptr && i < 2; ++i, c = c->partner())
        if (c->loop() != nullptr && c->loop()->face() == face)
            return true;
    return false;
}

// Faces of the active part picked one at a time until Enter, each checked as a face to
// draft (a refusal is told and the pick asked again); an edge draft asks each face's
// taper edges, edges of that face. False on cancel.
bool pickDraftFaces(const DbRef<TsFwPart>& part, TsFwFaceTaperTraits& traits)
{
    for (;;) {
        FACE* face = nullptr;
        const bool first = !traits.hasDraftFaces();
        const std::string why = fwui::pickPartFace(part, first ? "first" : "next (Enter ends)", face);
        if (face == nullptr) {
            if (why == "cancelled" || TsRnCommandRunner::cancelled() || TsRnInput::instance().exhausted())
                return false;
            if (!first)
                return true;
            tsutPrintf("\nNo face picked yet: %s.", why.c_str());
            continue;
        }
        int violation = 0;
        ENTITY_LIST more;
        if (!traits.isValidAsDraftFace(face, violation, more)) {
            tsutPrintf("\nThat face is not drafted: %s.", violationText(violation));
            continue;
        }
        if (!traits.isEdgeDraft()) {
            traits.addDraftFace(face, 0);
            traits.addDraftFaces(more, 0);
            continue;
        }
        // An edge draft turns the face about edges of its own; tangency is chased along them.
        ENTITY_LIST edges;
        auto notOnFace = [face](EDGE* edge) {
            return boundsFace(edge, face) ? std::string() : std::string("it is not an edge of that face");
        };
        if (!fwui::pickEdges(edges, "a taper edge of that face", notOnFace))
            return false;
        traits.addDraftFace(face, 0);
        traits.addTaperEdgesForFace(face, edges);
    }
}
// The draft plane of a shadow draft: a planar face or a work plane of the active part
// (the pull runs along its normal). False on cancel.
bool pickShadowPlane(TsFwFaceTaperTraits& traits)
{
    for (;;) {
        FACE* face = nullptr;
        DbRef<TsFwDatumPlane> plane;
        TsFwPartInstance instance;
        const Fw::Status st = pickDatumPlaneOrFace(
            face, plane, "\nSelect the draft plane (a work plane or a planar face of the active part): ", 1, nullptr,
            &instance, 0);
        if (st == Fw::eCancelled || TsRnCommandRunner::cancelled() || TsRnInput::instance().exhausted())
            return false;
        int violation = 0;
        if (st == Fw::eOk && !plane.isNull()) {
            if (traits.isValidAsDraftPlane(nullptr, plane, violation)) {
                traits.setDraftPlane(nullptr, plane);
                return true;
            }
        } else if (st == Fw::eOk && face != nullptr) {
            if (traits.isValidAsDraftPlane(face, DbRef<TsFwDatumPlane>(), violation)) {
                traits.setDraftPlane(face, DbRef<TsFwDatumPlane>());
                return true;
            }
        } else {
            tsutPrintf("\nNo work plane or planar face picked.");
            continue;
        }
        tsutPrintf("\nThat cannot be the draft plane: %s.", violationText(violation));
    }
}

// The draft plane of a plane or edge draft: a planar face of the active part. False on
// cancel.
bool pickFaceDraftPlane(const DbRef<TsFwPart>& part, TsFwFaceTaperTraits& traits)
{
    for (;;) {
        FACE* face = nullptr;
        const std::string why = fwui::pickPartFace(part, "draft plane", face);
        if (face == nullptr) {
            if (why == "cancelled" || TsRnCommandRunner::cancelled() || TsRnInput::instance().exhausted())
                return false;
            tsutPrintf("\n%s.", why.c_str());
            continue;
        }
        int violation = 0;
        if (!traits.isValidAsDraftPlane(face, DbRef<TsFwDatumPlane>(), violation)) {
            tsutPrintf("\nThat face cannot be the draft plane: %s.", violationText(violation));
            continue;
        }
        traits.setDraftPlane(face, DbRef<TsFwDatumPlane>());
        return true;
    }
}
} // namespace

int askDraftEdit(TsFwFaceTaperTraits& traits)
{
    const std::string plane = fwui::askKeyword("\nDraft plane [Keep/Change] <Keep>: ", "Keep Change", "Keep");
    if (plane.empty())
        return kCancelled;
    if (strcasecmp(plane.c_str(), "Change") == 0) {
        const DbRef<TsFwPart> part(traits.getPart().id());
        const bool picked = traits.getDraftType() == TsFwFaceTaperTraits::kShadowDraft
                                ? pickShadowPlane(traits)
                                : pickFaceDraftPlane(part, traits);
        if (!picked)
            return kCancelled;
    }
    return askDraftSettings(traits);
}

int askDraftSettings(TsFwFaceTaperTraits& traits)
{
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> part(traits.getPart().id(), TsDb::kForRead);
        if (part.isOpen())
            scope = part->paramScope();
    }
    std::string offered;
    traits.getAngle(offered);
    const std::string prompt = "\nDraft angle in degrees" + (offered.empty() ? std::string() : " <" + offered + ">") + ": ";
    for (;;) {
        char text[133] = {};
        const int rc = tsedGetString(0, prompt.c_str(), text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return kCancelled;
        const std::string answer = rc == TSRT_NONE || text[0] == '\0' ? offered : std::string(text);
        double degrees = 0;
        if (answer.empty() || TsFwParam::evaluate(degrees, answer, scope) != Fw::eOk) {
            tsutPrintf("\nType a number or an expression of the part's parameters.");
            continue;
        }
        if (!std::isfinite(degrees) || degrees == 0 || std::fabs(degrees) >= 90) {
            tsutPrintf("\nThe draft angle must lie between -90 and 90 degrees and not be 0.");
            continue;
        }
        traits.setAngle(answer, 1);
        break;
    }
    const bool along = traits.isDrawInDraftPlaneDirection() != 0;
    const std::string flip = fwui::askKeyword(along ? "\nFlip the pull direction [Yes/No] <No>: "
                                                    : "\nFlip the pull direction [Yes/No] <Yes>: ",
                                              "Yes No", along ? "No" : "Yes");
    if (flip.empty())
        return kCancelled;
    traits.setDrawDirection(strcasecmp(flip.c_str(), "Yes") == 0 ? 0 : 1);
    return 0;
}

namespace {
// KVDRAFT: a plane draft of picked faces of the active part about a planar face of the
// part, an edge draft of picked faces about picked edges of each (the planar face then
// gives the pull direction only), or a shadow draft of picked curved faces pulled along
// the normal of a work plane or planar face; its angle made a part parameter and the
// model updated; one that cannot be computed is undone.
void cmdKvDraft()
{
    if (!FwCommandBracket::begin())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kDraft, why); };
    const DbRef<TsFwPart> part = fwui::activePart();
    if (part.isNull())
        return fail("no active part");
    if (!fwui::partHasBody(part))
        return fail("the part has no solid");
    const std::string type = fwui::askKeyword("\nDraft type [Plane/Edge/Shadow] <Plane>: ", "Plane Edge Shadow", "Plane");
    if (type.empty())
        return fwui::endCancelled(kDraft);
    const bool edge = strcasecmp(type.c_str(), "Edge") == 0;
    const bool shadow = strcasecmp(type.c_str(), "Shadow") == 0;
    TsFwFaceTaperTraits traits(DbRef__TsFwPart(part.id()), 0);
    traits.setDraftType(edge     ? TsFwFaceTaperTraits::kEdgeDraft
                        : shadow ? TsFwFaceTaperTraits::kShadowDraft
                                 : TsFwFaceTaperTraits::kPlaneDraft);
    traits.setAngle("1", 0);
    if (shadow) {
        if (!pickShadowPlane(traits))
            return fwui::endCancelled(kDraft);
    }
    if (!shadow && !pickFaceDraftPlane(part, traits))
        return fwui::endCancelled(kDraft);
    // A shadow draft takes the faces picked alone.
    if (!shadow) {
        const std::string tangent =
            fwui::askKeyword("\nDraft tangent faces too [Tangent/Alone] <Alone>: ", "Tangent Alone", "Alone");
        if (tangent.empty())
            return fwui::endCancelled(kDraft);
        traits.setChaseTangency(strcasecmp(tangent.c_str(), "Tangent") == 0 ? 1 : 0);
    }
    if (!pickDraftFaces(part, traits))
        return fwui::endCancelled(kDraft);
    if (askDraftSettings(traits) != 0)
        return fwui::endCancelled(kDraft);
    DbRef<TsFwFaceTaperFeat> made;
    if (const Fw::Status st = TsFwFaceTaperFeat::make(traits, made); st != Fw::eOk)
        return fail("the draft could not be made (status " + std::to_string(st) + ")");
    Fw::Status st = Fw::eGenericError;
    {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(tsrnCurrentDatabase()).id(), TsDb::kForWrite);
        if (mgr.isOpen())
            st = mgr->updateModel(1, 1, nullptr);
    }
    if (st != Fw::eOk)
        return fail("the draft could not be computed; nothing is made");
    FwCommandBracket::end();
    std::string angle;
    traits.getAngle(angle);
    tsutPrintf(shadow ? "\nShadow draft made: %d face(s) at %s degrees." : "\nFace draft made: %d face(s) at %s degrees.", [&] {
        ENTITY_LIST faces;
        traits.getDraftFaces(faces);
        return faces.iteration_count();
    }(), angle.c_str());
}
} // namespace

void registerKvDraft(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVDRAFT", "KVDRAFT", TsRx::kModal, &cmdKvDraft);
}
