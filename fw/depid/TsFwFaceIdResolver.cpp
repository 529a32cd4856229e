/*
 * Finds a recorded face again in a body that may have changed since. compute asks faceByName
 * first; searchLoops takes over when the name leaves the matter open, and with nameShared set it
 * must confirm the one face the name gave. The single-face compute wraps the list form and turns a
 * tie into a status of its own. The other methods pass replication, filing and feature changes on
 * to the loop records and, where it applies, to the face's own id.
 */
#include "TsFwFaceIdResolver.h"

#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwDepId.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <set>

namespace {

// A surface can carry several stag attributes, so all of them are walked until one holds the id.
bool surfaceCarries(const SURFACE* surface, const TsFwFeatureId& id)
{
    for (ATTRIB* a = find_attrib(surface, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()); a;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
        if (static_cast<ATTRIB_STAG*>(a)->featureId() == id)
            return true;
    return false;
}

// The most neighbouring faces of one loop that carry the id (each face once).
int loopsBorderOwnId(const ENTITY_LIST& loops, const TsFwFeatureId& id)
{
    // The result is the best single loop, not a sum: loops with 1 and 3 such neighbours give 3.
    // searchLoops only asks whether it is 0.
    int best = 0;
    for (int i = 0; i < loops.count(); ++i) {
        auto* loop = static_cast<LOOP*>(loops[i]);
        if (loop == nullptr)
            continue;
        std::set<const FACE*> seen;
        int bordering = 0;
        for (COEDGE* c : loop->coedges()) {
            COEDGE* p = c->partner();
            // An edge with no face on its other side has no partner or no partner loop, and counts
            // as no neighbour.
            const FACE* f = p != nullptr && p->loop() != nullptr ? p->loop()->face() : nullptr;
            if (f != nullptr && seen.insert(f).second && surfaceCarries(f->geometry(), id))
                ++bordering;
        }
        best = std::max(best, bordering);
    }
    return best;
}

} // namespace

// A null face leaves the record empty: no loops, so searchLoops answers eNotFound. Otherwise the
// loops are recorded in the order the face chains them.
TsFwFaceIdResolver::TsFwFaceIdResolver(FACE* face)
{
    if (face == nullptr)
        return;
    mId.initFromFace(face);
    for (LOOP* loop = face->loop(); loop != nullptr; loop = loop->next())
        mLoops.emplace_back(loop);
}

// The loop records are compared in order, so the same loops listed in another order make two
// records unequal.
bool TsFwFaceIdResolver::operator==(const TsFwFaceIdResolver& other) const
{
    return mLoops == other.mLoops && mId == other.mId;
}

void TsFwFaceIdResolver::setRecord(const TsFwFeatureId& id, const std::vector<TsFwLoopResolver>& loops)
{
    mId = id;
    mLoops = loops;
}

// Null has two meanings, told apart by status. With eOk the name is merely undecided: the id has
// no owner feature, or its surface carries no face or several. With another status the lookup
// itself failed. For example, a surface split into two faces gives a count of 2, hence null with
// eOk, and compute goes on to the loops.
FACE* TsFwFaceIdResolver::faceByName(const DbRef__TsFwBodyId& bodyId, Fw::Status& status) const
{
    status = Fw::eOk;
    if (mId.ownerFeature().isNull())
        return nullptr;
    SURFACE* surface = nullptr;
    status = FwDepId::findSurface(mId, bodyId, surface);
    if (status != Fw::eOk)
        return nullptr;
    const BODY* body = FwDepId::bodyOf(bodyId);
    if (body == nullptr) {
        status = FwDepId::eNotFound;
        return nullptr;
    }
    ENTITY_LIST onSurface;
    return TsFwDepId::getFacesOnSurface(body, surface, onSurface) == 1 ? static_cast<FACE*>(onSurface[0]) : nullptr;
}

bool TsFwFaceIdResolver::nameSettles(const DbRef__TsFwBodyId& bodyId) const
{
    Fw::Status status = Fw::eOk;
    return faceByName(bodyId, status) != nullptr;
}

Fw::Status TsFwFaceIdResolver::compute(const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& faces, bool nameShared) const
{
    Fw::Status byName = Fw::eOk;
    if (FACE* face = faceByName(bodyId, byName)) {
        if (!nameShared) {
            faces.add(face);
            return Fw::eOk;
        }
        // The name stood for several faces when this one was recorded: the one
        // face left may be another of them. It is this face only when its
        // neighbourhood matches the record in full; a run of two or more
        // neighbours (the pieces joined again once the cut between them went)
        // gives it flagged. Single neighbours here and there: another face.
        ENTITY_LIST found;
        // Emptied before the check, so that a rejected face leaves the caller with no candidates.
        faces.clear();
        const Fw::Status st = searchLoops(bodyId, found);
        // The loop search must arrive at the same face as the name, and with one of the four
        // statuses listed. A face found with eLoopRunOfTwo is handed on with that status; one with
        // any other partial score ends as eNotFound.
        if (found.lookup(face) < 0 || (st != Fw::eOk && st != FwDepId::eLoopRunOfThree &&
                                       st != FwDepId::eLoopSubsetMatch && st != FwDepId::eLoopRunOfTwo))
            return FwDepId::eNotFound;
        faces.add(face);
        return st;
    }
    // An id that leads to nothing ends the search, whatever the loops might match. The loops are
    // tried after any other outcome without a face.
    if (byName == FwDepId::eNotFound)
        return FwDepId::eNotFound;
    return searchLoops(bodyId, faces);
}

// Tries the loop records in order, each against the whole body. A later match replaces an earlier
// one until one borders no face of the same name. If records 1 and 3 match and only 3 is free of
// such neighbours, 3 gives the result; if both have them, the last match stands.
Fw::Status TsFwFaceIdResolver::searchLoops(const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& faces) const
{
    if (mLoops.empty())
        return FwDepId::eNotFound;

    Fw::Status status = FwDepId::eNotFound, borderingStatus = FwDepId::eNotFound;
    ENTITY_LIST found, bordering;
    bool stoppedEarly = false;
    for (const TsFwLoopResolver& loop : mLoops) {
        ENTITY_LIST candidate;
        const Fw::Status st = loop.search(bodyId, candidate);
        // A record without a match must not overwrite the status and loops of an earlier one.
        if (st == FwDepId::eNotFound)
            continue;
        status = st;
        found = candidate;
        // A match that borders no face of the same name settles it; otherwise
        // a later loop record may still tell the face apart.
        if (loopsBorderOwnId(found, mId) == 0) {
            stoppedEarly = true;
            break;
        }
        bordering = found;
        borderingStatus = st;
    }
    if (!stoppedEarly && bordering.iteration_count() != 0) {
        found = bordering;
        status = borderingStatus;
    }
    // Emptied only now, and before the status test, so a search without a match also clears what
    // the list held.
    faces.clear();
    if (status == FwDepId::eNotFound)
        return FwDepId::eNotFound;
    // The matches are loops, while the caller wants the faces they bound. Entries can be null and
    // are skipped.
    for (int i = 0; i < found.count(); ++i)
        if (auto* loop = static_cast<LOOP*>(found[i]))
            faces.add(loop->face());
    return status;
}

Fw::Status TsFwFaceIdResolver::compute(const DbRef__TsFwBodyId& bodyId, FACE*& face, bool nameShared) const
{
    ENTITY_LIST faces;
    const Fw::Status st = compute(bodyId, faces, nameShared);
    // The face is given even when the status is not eOk, so callers must look at both. Three faces
    // with eOk give the first one and eSeveralCandidates; three with eLoopRunOfTwo keep
    // eLoopRunOfTwo, since a partial score takes precedence over the tie.
    face = faces.iteration_count() != 0 ? static_cast<FACE*>(faces[0]) : nullptr;
    if (face == nullptr)
        return FwDepId::eNotFound;
    return st == Fw::eOk && faces.iteration_count() > 1 ? FwDepId::eSeveralCandidates : st;
}

// The face's own id comes first, followed by those of the loop records in their order.
Fw::Status TsFwFaceIdResolver::getSurfIdInResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    out.push_back(mId);
    for (const TsFwLoopResolver& loop : mLoops)
        loop.getSurfIdInResolvers(out);
    return Fw::eOk;
}

void TsFwFaceIdResolver::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mId.collectReferencedFeatures(features, pairs);
    for (const TsFwLoopResolver& loop : mLoops)
        loop.getReferencedFeatures(features, pairs);
}

// Narrower than getReferencedFeatures: features known only through the loop records are reported
// as references there, but not as graph connections here.
void TsFwFaceIdResolver::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                       FwDepId::InstancePairs* pairs) const
{
    mId.getDependencyGraphConnections(features, pairs);
}

void TsFwFaceIdResolver::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                         const TsFwFeatureTsMeDbRefArray& children)
{
    for (TsFwLoopResolver& loop : mLoops)
        loop.insertArrayParentBeforeChildren(arrayFeature, children);
    mId.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwFaceIdResolver::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    for (TsFwLoopResolver& loop : mLoops)
        loop.setArrayInstance(arrayFeature, instance);
    mId.setArrayInstance(arrayFeature, instance);
}

void TsFwFaceIdResolver::removeFeature(const DbRef__TsFwFeature& feature)
{
    for (TsFwLoopResolver& loop : mLoops)
        loop.removeFeature(feature);
}

// Maps the id and every loop record of the source through the resolver. When the source is this
// very record, only the id is mapped and the loops stay as they are.
Fw::Status TsFwFaceIdResolver::replicateFaceIdResolver(DGrNodeResolveDb* resolver, const TsFwFaceIdResolver& source,
                                                       int mode)
{
    mId.replicateFeatureId(resolver, source.mId, mode);
    if (&source == this)
        return Fw::eOk;
    std::vector<TsFwLoopResolver> loops(source.mLoops.size());
    for (std::size_t i = 0; i < loops.size(); ++i)
        loops[i].replicate(resolver, source.mLoops[i], mode);
    mLoops = std::move(loops);
    return Fw::eOk;
}

void TsFwFaceIdResolver::postRestore()
{
    for (TsFwLoopResolver& loop : mLoops)
        loop.postRestore();
    mId.dropNullHeadParent();
}

// The order is count, loops, then the face's own id, and dwgInFields must read it the same way.
// Both sides apply the same filesNaming test, so a filer that does not carry naming data sees
// nothing from either.
Tsrn::ErrorStatus TsFwFaceIdResolver::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (!FwDepId::filesNaming(filer))
        return filer->filerStatus();
    filer->writeUInt32(static_cast<std::uint32_t>(mLoops.size()));
    for (const TsFwLoopResolver& loop : mLoops)
        loop.dwgOutFields(filer);
    mId.dwgOutFieldsFull(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFaceIdResolver::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (!FwDepId::filesNaming(filer))
        return filer->filerStatus();
    const TsDb::FilerType kind = filer->filerType();
    std::uint32_t count = 0;
    Tsrn::ErrorStatus es = FwDepId::readCount(filer, count);
    if (es != Tsrn::eOk)
        return es;
    // What is read goes to a copy first, so that a damaged record changes nothing.
    std::vector<TsFwLoopResolver> loops;
    // An id filer works on a record that already exists, so the count must agree: 3 filed against
    // 2 held is eInvalidInput. Starting from the held loops keeps whatever the loop read does not
    // touch.
    if (kind == TsDb::kIdFiler) {
        if (count != mLoops.size())
            return Tsrn::eInvalidInput;
        loops = mLoops;
    } else {
        loops.resize(count);
    }
    for (TsFwLoopResolver& loop : loops)
        if ((es = loop.dwgInFields(filer, version)) != Tsrn::eOk)
            return es;
    TsFwFeatureId id = mId;
    if ((es = id.dwgInFieldsVersioned(filer, version)) != Tsrn::eOk)
        return es;
    // These filers can read into a record that already has loops, so what was read replaces them:
    // 2 held and 2 read stay 2. Other filers append to what is there, which for a new record is
    // the same thing.
    if (kind == TsDb::kIdFiler || kind == TsDb::kUndoFiler || kind == TsDb::kDeepCloneFiler ||
        kind == TsDb::kWblockCloneFiler)
        mLoops = std::move(loops);
    else
        mLoops.insert(mLoops.end(), loops.begin(), loops.end());
    mId = id;
    return filer->filerStatus();
}
