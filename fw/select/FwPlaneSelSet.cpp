/*
 * Lets a command ask for one plane and tells whether a pick is a work plane or a planar face of
 * the active part. The set creates FwPlaneSelection objects, whose verifyCB decides the kind,
 * stores the result and reports refusals back to the set's counters. Those counters become
 * messages until resetFilterStats clears them, and normal() reads what verifyCB stored.
 */
#include "select/FwPlaneSelSet.h"

#include "app/TsFwAppl.h"
#include "feature/TsFwFeatureDisplay.h"
#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumPlane.h"
#include "part/TsFwPart.h"
#include "select/FwTopologyPick.h"

#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <vmekcom/FwEntityTypes.h>

// Goes through a pick list, as the datum plane lookup works on picks. out is written only on
// success.
Fw::Status FwPlaneSelection::asWorkplane(DbRef<TsFwDatumPlane>& out) const
{
    TsFwPickList picks;
    convCISel2TsFwPickList(*this, picks);
    DbRef__TsFwFeature feature;
    TsFwPartInstance instance;
    const Fw::Status s = getDatumPlaneFromPick(picks, feature, instance, 1);
    if (s == Fw::eOk)
        out = DbRef<TsFwDatumPlane>(feature.id());
    return s;
}

// A pick that yields entries is decided by those alone: if they name no single planar face, the
// result is null and the search under the cursor is not tried. That search serves only picks with
// an empty list.
FACE* FwPlaneSelection::asFace() const
{
    TsFwPickList picks;
    convCISel2TsFwPickList(*this, picks);
    FACE* face = nullptr;
    TsFwPartInstance instance;
    if (picks.length() > 0) {
        // Never asks: an edge between two planar faces names no one face.
        if (getFaceFromPick(picks, face, instance, 1, 1, 0, 0, 1) == Fw::eOk)
            return face;
        return nullptr;
    }
    // A point over the model: the nearest planar face of the active part under it.
    const TsFwPartInstance active = FwSelect::activePartInstance();
    ENTITY_LIST faces;
    if (active.part().isNull() || getFacesUnderCursor(faces, active, 1, picks.pickPoint) != Fw::eOk ||
        faces.count() == 0)
        return nullptr;
    return static_cast<FACE*>(faces[0]);
}

// Replaces the base check without calling it. The kind is settled first by what the picked object
// is, so a refused work plane is not tried again as a face behind it.
int FwPlaneSelection::verifyCB(CI_SelectionSet* set, int& keep)
{
    auto* planes = dynamic_cast<FwPlaneSelSet*>(set);
    DbRef<TsFwDatumPlane> plane;
    const bool workPlane = TsFwFeatureDisplay::cast(tsmePeekObject(subEntity.isNull() ? entity : subEntity)) != nullptr;
    if (workPlane) {
        if (asWorkplane(plane) == Fw::eOk) {
            // Storing one kind clears the other, so at most one of the two is set and normal()
            // cannot return a stale face.
            mWorkPlane = plane;
            mFace = nullptr;
            return keep = 1;
        }
        if (planes != nullptr)
            planes->countRefusedWorkPlane();
        return keep = 0;
    }
    if (FACE* f = asFace(); f != nullptr) {
        mFace = f;
        mWorkPlane = DbRef<TsFwDatumPlane>();
        return keep = 1;
    }
    if (planes != nullptr)
        planes->countRefusedFace();
    return keep = 0;
}

// The surface type is checked before the cast to a plane. The work plane is opened for read by its
// id; if that fails as well, the null vector results.
unit_vector FwPlaneSelection::normal() const
{
    const SURFACE* s = mFace != nullptr ? mFace->geometry() : nullptr;
    if (s != nullptr && s->equation().type() == plane_type)
        return static_cast<const ::plane&>(s->equation()).normal;
    DbRef<TsFwDatumPlane> p(mWorkPlane.id(), TsDb::kForRead);
    ::plane pl;
    if (p.isOpen() && p->getPlane(pl))
        return pl.normal;
    return unit_vector(0, 0, 0);
}

FwPlaneSelSet::FwPlaneSelSet(const char* prompt, const char* prompt2)
    : FwSelectionSet(prompt, prompt2, 1, 1, CI_Bitfield(FW_FORMWELL_PART | FW_WORK_PLANE), 2, 0)
{
    // Planar faces and work planes of the active part only.
    addCustomFilter(FW_FORMWELL_PART, {CI_FACE_SUBENT, CI_Bitfield(FW_ALL_PARTS), CI_BLOCKED_ENT});
    addCustomFilter(FW_WORK_PLANE, {CI_Bitfield(), CI_Bitfield(FW_ALL_PARTS), CI_BLOCKED_ENT});
}

void FwPlaneSelSet::resetFilterStats()
{
    FwSelectionSet::resetFilterStats();
    mWorkPlanesRejected = 0;
    mFacesRejected = 0;
}

void FwPlaneSelSet::getFilterMessages(std::vector<std::string>& messages, int single)
{
    // Falls back to the built-in text when the message lookup yields an empty string.
    auto add = [&](unsigned id, const char* otherwise) {
        const std::string& text = TsFwAppl::getMessage(id);
        messages.push_back(text.empty() ? otherwise : text);
    };
    if (mWorkPlanesRejected > 0)
        add(1127, "The work plane picked is not one of the active part.");
    if (mFacesRejected > 0)
        add(1128, "The face picked is not a planar face of the active part.");
    FwSelectionSet::getFilterMessages(messages, single);
}

// The type is ignored, so each selection made here runs the plane check above and passes the cast
// in normal().
CI_Selection* FwPlaneSelSet::newSelection(const EntityType*) { return new FwPlaneSelection; }

unit_vector FwPlaneSelSet::normal() const
{
    if (selections().empty())
        return unit_vector(0, 0, 0);
    const auto* first = dynamic_cast<const FwPlaneSelection*>(selections().front().get());
    return first != nullptr ? first->normal() : unit_vector();
}
