#include "fwui_kvsplit.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "feature/toolbody/TsFwSplitBody.h"
#include "feature/toolbody/TsFwSplitFaces.h"
#include "feature/toolbody/TsFwSplitFeatTraits.h"
#include "feature/work/TsFwDatumPlane.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwSplitLine.h"
#include "select/FwTopologyPick.h"
#include "select/FwWorkFeaturePick.h"
#include "sketch/TsFwConstraintGroup.h"

#include <gkr/geom_queries.h>
#include <gkr/topology.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <string>
#include <strings.h>

namespace {

constexpr const char* kCommand = "KVSPLIT";

bool is(const std::string& answer, const char* keyword) { return strcasecmp(answer.c_str(), keyword) == 0; }

// The part's last split line, or null.
TsDbObjectId lastSplitLine(const DbRef<TsFwPart>& part)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    if (!p.isOpen())
        return TsDbObjectId();
    const TsFwFeatureTsMeDbRefArray& all = p->getAllFeatures();
    for (int i = all.length() - 1; i >= 0; --i) {
        DbRef<TsFwFeature> f(all[i].id(), TsDb::kForRead);
        if (f.isOpen() && TsFwSplitLine::cast(f.get()) != nullptr)
            return all[i].id();
    }
    return TsDbObjectId();
}

// The split line of the part whose curve the user picks; Enter takes the
// part's last one. Null after telling why (asked again by the caller), and
// cancelled set on a cancel.
TsDbObjectId pickSplitLine(const DbRef<TsFwPart>& part, bool& cancelled)
{
    cancelled = false;
    const TsDbObjectId last = lastSplitLine(part);
    if (last.isNull()) {
        tsutPrintf("\nThe active part has no split line.");
        return TsDbObjectId();
    }
    tds_name picked = {0, 0};
    double at[3] = {0, 0, 0};
    const int rc = tsedEntSel("\nSelect a split line of the active part <last>: ", picked, at);
    if (rc == TSRT_NONE)
        return last;
    if (rc != TSRT_NORM) {
        // A cancel, or input that has run out: the command ends.
        cancelled = true;
        return TsDbObjectId();
    }
    TsDbObjectId curve;
    if (tsdbGetObjectId(curve, picked) != Tsrn::eOk)
        return TsDbObjectId();
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    const TsFwFeatureTsMeDbRefArray all = p.isOpen() ? p->getAllFeatures() : TsFwFeatureTsMeDbRefArray();
    p.release();
    for (int i = all.length() - 1; i >= 0; --i) {
        const auto* line = TsFwSplitLine::cast(tsmePeekObject(all[i].id()));
        if (line == nullptr || line->isErased())
            continue;
        DbRef<TsFwConstraintGroup> g(line->refConstraintGroup().id(), TsDb::kForRead);
        if (g.isOpen() && !g->refFindHostEntity(curve).isNull())
            return all[i].id();
    }
    tsutPrintf("\nThat is no curve of a split line of the active part.");
    return TsDbObjectId();
}

// The splitting object into the traits: a work plane or a planar face of the part
// picked, or Line (the part's last split line). Asked again after a pick that gives
// neither; false when cancelled.
bool askSplitingObject(const DbRef<TsFwPart>& part, TsFwSplitFeatTraits& traits, const char* given = nullptr)
{
    for (;;) {
        const std::string kind =
            given != nullptr ? std::string(given)
                             : fwui::askKeyword("\nSplit by [Plane/Line] <Plane>: ", "Plane Line", "Plane");
        if (kind.empty())
            return false;
        if (is(kind, "Line")) {
            bool cancelled = false;
            const TsDbObjectId line = pickSplitLine(part, cancelled);
            if (cancelled)
                return false;
            if (line.isNull()) {
                if (given != nullptr && lastSplitLine(part).isNull())
                    return false;
                continue;
            }
            traits.setSplitingProfile(line);
            return true;
        }
        FACE* face = nullptr;
        DbRef<TsFwDatumPlane> plane;
        TsFwPartInstance instance;
        const Fw::Status st = pickDatumPlaneOrFace(
            face, plane, "\nSelect a work plane or a planar face of the active part: ", 1, nullptr, &instance, 0);
        if (st == Fw::eCancelled)
            return false;
        if (st == Fw::eOk && !plane.isNull()) {
            traits.setSplitingPlane(plane.id());
            return true;
        }
        unit_vector n;
        if (st == Fw::eOk && face != nullptr && planar_face_normal(face, n)) {
            traits.setSplitingFace(face);
            return true;
        }
        tsutPrintf(face != nullptr ? "\nThe face is not planar." : "\nNo work plane or planar face picked.");
    }
}

// Faces of the part picked one by one until Enter (one at least). False when cancelled.
bool pickFaces(const DbRef<TsFwPart>& part, TsFwSplitFeatTraits& traits)
{
    for (;;) {
        FACE* face = nullptr;
        TsFwPartInstance instance;
        const Fw::Status st = pickFace(face, instance, "\nSelect a face to split <done>: ", 255, 1, nullptr);
        if (st == Fw::eCancelled)
            return false;
        if (st == Fw::eNoInput) {
            if (traits.facesToSplitCount() > 0)
                return true;
            tsutPrintf("\nNo face chosen yet.");
            continue;
        }
        if (st != Fw::eOk || face == nullptr || instance.part().id() != part.id()) {
            tsutPrintf("\nThat is no face of the active part.");
            continue;
        }
        traits.addFaceToSplit(face);
    }
}

// The faces to split: every face (All), or faces of the part picked one by one until
// Enter. False when cancelled.
bool askFaces(const DbRef<TsFwPart>& part, TsFwSplitFeatTraits& traits)
{
    const std::string which = fwui::askKeyword("\nFaces to split [All/Pick] <All>: ", "All Pick", "All");
    if (which.empty())
        return false;
    if (is(which, "All")) {
        traits.setSplitAllFaces();
        return true;
    }
    return pickFaces(part, traits);
}

// KVSPLIT: Faces imprints the splitting object on chosen faces (or all) of the active
// part; Body removes the part on one side of it (Flip keeps that side instead).
void cmdKvSplit()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart(kCommand);
    if (part.isNull())
        return;
    auto cancel = [] { fwui::endCancelled(kCommand); };
    if (!fwui::partHasBody(part))
        return fwui::endRefused(kCommand, "the active part has no solid to split");
    const std::string kind = fwui::askKeyword("\nSplit [Faces/Body] <Body>: ", "Faces Body", "Body");
    if (kind.empty())
        return cancel();
    const bool body = is(kind, "Body");
    TsFwSplitFeatTraits traits(DbRef__TsFwPart(part.id()), 0);
    traits.setSplitBody(body ? 1 : 0);
    if (!body && !askFaces(part, traits))
        return cancel();
    if (!askSplitingObject(part, traits))
        return cancel();
    if (body) {
        unit_vector n;
        position at;
        if (traits.getSplitingObjectNormal(n, at) == Fw::eOk)
            tsutPrintf("\nThe side toward %.4f,%.4f,%.4f goes.", n.x(), n.y(), n.z());
        const std::string flip = fwui::askKeyword("\nFlip the side kept [Yes/No] <No>: ", "Yes No", "No");
        if (flip.empty())
            return cancel();
        traits.setFlipNormal(is(flip, "Yes") ? 1 : 0);
    }
    Fw::Status st = Fw::eOk;
    if (body) {
        DbRef<TsFwSplitBody> made;
        st = TsFwSplitBody::make(made, traits);
    } else {
        DbRef<TsFwSplitFaces> made;
        st = TsFwSplitFaces::make(made, traits);
    }
    if (st != Fw::eOk)
        return fwui::endRefused(kCommand, "the split could not be made (status " + std::to_string(st) + ")");
    if (!updateAllOrUndoCommand())
        return fwui::tellRefused(kCommand, "the split could not be computed; nothing is made");
    tsutPrintf("\nSplit made.");
    FwCommandBracket::end();
}

} // namespace

int askSplitFacesEdit(TsFwSplitFeatTraits& traits)
{
    const DbRef<TsFwPart> part(traits.getPart().id());
    // The part shows the body before the split: its faces are picked anew there.
    const std::string faces =
        fwui::askKeyword("\nFaces to split [All/Pick/Keep] <Keep>: ", "All Pick Keep", "Keep");
    if (faces.empty())
        return 5014;
    if (is(faces, "All"))
        traits.setSplitAllFaces();
    if (is(faces, "Pick")) {
        traits.clearFacesToSplit();
        if (!pickFaces(part, traits))
            return 5014;
    }
    const std::string by = fwui::askKeyword("\nSplit by [Plane/Line/Keep] <Keep>: ", "Plane Line Keep", "Keep");
    if (by.empty())
        return 5014;
    if (!is(by, "Keep") && !askSplitingObject(part, traits, is(by, "Line") ? "Line" : "Plane"))
        return 5014;
    return 0;
}

void registerKvSplit(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, kCommand, kCommand, TsRx::kModal, &cmdKvSplit);
}
