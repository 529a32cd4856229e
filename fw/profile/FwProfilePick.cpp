/*
 * Maps picks and entities to the sketches that own them. getProfiles gathers candidate sketches
 * from a part or from a drawing's dependency graph, and the searches return the first candidate
 * whose constraint group knows the picked host entity, so the order of that list decides between
 * several matches. Entity lookups go through sketchHolding, pick lookups through
 * getProfileFromPick. Two of the functions are also registered with other modules while the
 * program's static data is initialised.
 */
#include "profile/FwProfilePick.h"

#include "app/TsFwAppl.h"
#include "app/TsFwInternalApi.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FwSketchItemPick.h"
#include "feature/KlvxTextDisplay.h"
#include "part/TsFwPart.h"
#include "profile/KlvxTextProfile.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsdb/TsRxClass.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

namespace FwProfilePick {

namespace {

constexpr Fw::Status kSketchNotFound = static_cast<Fw::Status>(5034);

// The consumed flag must match exactly: asking for consumed sketches leaves out the unconsumed
// ones, and the other way round. Erased objects are refused, as a graph or feature list may still
// name them.
bool takes(const TsDbObjectId& id, const TsRxClass* cls, bool consumed)
{
    const TsDbObject* o = tsmePeekObject(id);
    const auto* sketch = TsFwConstrainedSketch::cast(o);
    if (sketch == nullptr || o->isErased() || !o->isA()->isDerivedFrom(cls))
        return false;
    return sketch->isConsumed() == consumed;
}

// A record naming the text profile's display entity.
bool isTextDisplayPicked(const TsDbObjectId& profile, const TsFwPickList& picks)
{
    for (int i = 0; i < picks.length(); ++i) {
        const TsFwPickInfo& r = picks[i];
        // For a nested pick the first id of the path is compared, not the entity at its end.
        const TsDbObjectId id = !r.path.empty() ? r.path.front() : r.entity;
        const auto* display = KlvxTextDisplay::cast(tsmePeekObject(id));
        if (display != nullptr && display->feature().id() == profile)
            return true;
    }
    return false;
}

Fw::Status pickForFeaturePicker(const TsFwPickList& picks, const TsDbObjectId& part, DbRef__TsFwFeature& out)
{
    DbRef<TsFwProfile2d> profile;
    const Fw::Status st = getProfileFromPick(picks, part, profile, nullptr, 0, 0, 0);
    // Set on failure too: getProfileFromPick clears the profile first, so the caller then gets a
    // null feature.
    out = DbRef__TsFwFeature(profile.id());
    return st;
}

// The first sketch of the entity's drawing, consumed or not as asked, whose
// group holds the entity.
TsDbObjectId sketchHolding(const TsDbObjectId& entity, bool consumed)
{
    std::vector<TsDbObjectId> sketches;
    // With a null part the search covers the whole graph of the entity's own drawing, which need
    // not be the current one.
    getProfiles(TsDbObjectId(), nullptr, consumed, sketches, entity.database());
    for (const TsDbObjectId& id : sketches) {
        const auto* sketch = TsFwConstrainedSketch::cast(tsmePeekObject(id));
        if (sketch != nullptr && isObjectInSketch(sketch->refConstraintGroup(), entity, 0, 0))
            return id;
    }
    return TsDbObjectId();
}

// The sketch an entity belongs to, for the part it names: an unconsumed one
// first, as the pickers find it, else one already consumed by a feature (its
// lines stay in the drawing and can still be picked by handle).
TsDbObjectId sketchOfEntity(const TsDbObjectId& entity)
{
    DbRef<TsFwProfile2d> profile;
    if (getAnyProfileFromEntity(entity, profile) == Fw::eOk)
        return profile.id();
    return sketchHolding(entity, true);
}

// The variable exists for its initialiser: the comma expression runs both registrations and then
// yields true.
const bool gInstalled = (FwSketchItemPick::installProfilePick(&pickForFeaturePicker),
                         TsFwInternalApi::setSketchOfEntity(&sketchOfEntity), true);

} // namespace

int isObjectInSketch(const DbRef<TsFwConstraintGroup>& group, const TsDbObjectId& entity, int, int)
{
    // The group is reopened by id for reading. A group that does not open or a null entity counts
    // as not in the sketch.
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    return g.isOpen() && !entity.isNull() && !g->refFindHostEntity(entity).isNull() ? 1 : 0;
}

int isPickInSketch(const DbRef<TsFwConstraintGroup>& group, const TsFwPickList& picks, int geometryOnly,
                   int ordinateOnly)
{
    for (int i = 0; i < picks.length(); ++i) {
        const TsFwPickInfo& r = picks[i];
        // A record with a sub-entity is judged by that alone; its outer entity is not tried as a
        // second chance.
        if (isObjectInSketch(group, !r.subEntity.isNull() ? r.subEntity : r.entity, geometryOnly, ordinateOnly))
            return 1;
    }
    return 0;
}

Fw::Status getAnyProfileFromEntity(const TsDbObjectId& entity, DbRef<TsFwProfile2d>& profile)
{
    profile = DbRef<TsFwProfile2d>(sketchHolding(entity, false));
    return profile.isNull() ? kSketchNotFound : Fw::eOk;
}

// Matches are appended, so what `out` already holds stays in front. A given part that cannot be
// opened adds nothing, and the search does not fall back to the drawing.
void getProfiles(const TsDbObjectId& part, const TsRxClass* cls, bool consumed, std::vector<TsDbObjectId>& out,
                 TsDbDatabase* drawing)
{
    if (cls == nullptr)
        cls = TsFwConstrainedSketch::desc();
    TsMeDGrNodeTsMeDbRefArray nodes;
    if (!part.isNull()) {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        if (!p.isOpen())
            return;
        const TsFwFeatureTsMeDbRefArray& features = p->getAllFeatures();
        // Walking backwards puts later features first: with A, B and C all matching, the list is
        // C, B, A, and a caller taking the first hit gets C.
        for (int i = features.length() - 1; i >= 0; --i)
            if (takes(features[i].id(), cls, consumed))
                out.push_back(features[i].id());
        return;
    }
    if (drawing == nullptr)
        drawing = TsMeService::currentDoc().hostDatabase();
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(drawing).id(), TsDb::kForRead);
    if (!mgr.isOpen())
        return;
    mgr->getGraphNodes(nodes);
    for (int i = nodes.length() - 1; i >= 0; --i)
        if (takes(nodes[i].id(), cls, consumed))
            out.push_back(nodes[i].id());
}

Fw::Status getProfileFromPick(const TsFwPickList& picks, const TsDbObjectId& part, DbRef<TsFwProfile2d>& profile,
                              const TsRxClass* cls, int geometryOnly, int consumed, int ordinateOnly)
{
    profile = DbRef<TsFwProfile2d>();
    std::vector<TsDbObjectId> candidates;
    // No drawing is passed, so a null part means the current document's drawing here.
    getProfiles(part, cls, consumed != 0, candidates);
    for (const TsDbObjectId& id : candidates) {
        const auto* sketch = TsFwConstrainedSketch::cast(tsmePeekObject(id));
        if (sketch == nullptr)
            continue;
        const bool text = KlvxTextProfile::cast(sketch) != nullptr;
        if (isPickInSketch(sketch->refConstraintGroup(), picks, geometryOnly, ordinateOnly) ||
            (text && isTextDisplayPicked(id, picks))) {
            profile = DbRef<TsFwProfile2d>(id);
            return Fw::eOk;
        }
    }
    return kSketchNotFound;
}

} // namespace FwProfilePick
