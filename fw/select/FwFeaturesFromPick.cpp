// Features behind the faces and edges of a pick, for the modeller's
// selection sets: the faces come from a ray through the part bodies (a face
// pick) or from the host's marker of an edge, the features from the face tags.
#include "select/FwSelectionSet.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "feature/FwArrayCopyOwner.h"
#include "feature/FwCombineQueries.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/TsFwFeature.h"
#include "feature/TsFwPickFeatureNonhierarchical.h"
#include "part/TsFwPart.h"
#include "select/FwTopologyPick.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/bulletin.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <vmekcom/FwEntityTypes.h>

#include <algorithm>
#include <cmath>

namespace {

TsFwPartInstance activeInstance() { return FwSelect::activePartInstance(); }

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A feature to offer, with the face, tag id and part instance through which it was first found.
// getFeaturesFromFaces fills it by position in braces, so the order of the fields matters.
struct Candidate {
    DbRef<TsFwFeature> feature;
    TsFwFeatureId id;
    long arrayInstance = 0;
    TsFwPartInstance instance;
    ENTITY* face = nullptr;
};

// The face and the tag id are left out of the comparison: two faces made by the same feature in
// the same instance give one candidate, which keeps the first face.
bool sameCandidate(const Candidate& c, const DbRef<TsFwFeature>& f, long arrayInstance,
                   const TsFwPartInstance& instance)
{
    return c.feature.id() == f.id() && c.arrayInstance == arrayInstance && c.instance == instance;
}

bool isFirstVolumeFeature(const DbRef<TsFwFeature>& f, const TsFwPartInstance& instance)
{
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    // The first index must be zero or more before the two are compared; otherwise two negative
    // "not found" answers could pass as a match.
    return part.isOpen() && part->firstVolumeFeatureIndex() >= 0 &&
           part->featureIndex(f.id()) == part->firstVolumeFeatureIndex();
}

// Features inside these are picked through them, never alone.
bool holdsNestedFeatures(const DbRef<TsFwFeature>& f)
{
    return FwFeaturePick::isOfClass(f, "TsFwFeatureArray") || FwFeaturePick::isOfClass(f, "TsFwPatternFeat") ||
           FwFeaturePick::isOfClass(f, "TsFwHollowFeat") || FwFeaturePick::isOfClass(f, "TsFwCompositeFeat");
}

// The faces of the body the point lies on (within the tolerance).
std::vector<FACE*> facesThrough(BODY* body, const TsGePoint3d& at, double tolerance)
{
    std::vector<FACE*> out;
    if (!finite(at))
        return out;
    const position p(at.x, at.y, at.z);
    // Surfaces lie in the body's own space; the containment test takes the
    // body's place.
    const position local = body->transform() != nullptr ? p * body->transform()->inverse() : p;
    for (ENTITY* e : body->entities(GK_FACE)) {
        auto* face = dynamic_cast<FACE*>(e);
        const SURFACE* surface = face != nullptr ? face->geometry() : nullptr;
        if (surface == nullptr)
            continue;
        position foot;
        surface->equation().point_perp(local, foot);
        // This test only tells that the point is near the surface, which can reach beyond the
        // face's edges; the containment test below settles whether the face itself holds it.
        if ((foot - local).len() > tolerance)
            continue;
        point_face_containment where = point_unknown_face;
        // A point on the boundary counts, so a point on an edge shared by two faces returns both.
        if (api_point_in_face(p, face, where).ok() && (where == point_inside_face || where == point_boundary_face))
            out.push_back(face);
    }
    return out;
}

} // namespace

// The four lists run in parallel, entry i of each describing the same candidate, so they are
// emptied together.
void FwSelPacket::clear()
{
    features.clear();
    featureIds.clear();
    instances.clear();
    markers.clear();
}

// The key pairs each part with the address of its body and adds the kernel's serial, so a change
// of the model alters the key even where the addresses stay the same. A part that does not open
// counts with a null body.
FwSelectionSet::BodyKey FwSelectionSet::keyOf(const std::vector<TsFwPartInstance>& instances)
{
    BodyKey key;
    for (const TsFwPartInstance& inst : instances) {
        DbRef<TsFwPart> part(inst.part().id(), TsDb::kForRead);
        key.bodies.emplace_back(inst.part().id(), part.isOpen() ? static_cast<const void*>(part->getBody()) : nullptr);
    }
    key.serial = gkr_model_serial();
    return key;
}

// Must run before mFaces or mMarkers is compared with a new pick, since both hold results that are
// valid only for the bodies in mCacheKey.
void FwSelectionSet::dropStaleCaches(const BodyKey& key)
{
    if (key == mCacheKey)
        return;
    mPacket.clear();
    mFaces.clear();
    mMarkers.clear();
    mCacheKey = key;
}

// Finds the faces under the pick, then their features, and remembers both: mFaces is the question
// last asked and mPacket its answer. While the pick stays on the same faces, the answer is copied
// out without going through the face tags again.
Fw::Status FwSelectionSet::getFeaturesFromFacePick(const TsGePoint3d& point, int activeOnly, int notDynamic,
                                                   DbRef<TsFwFeature>& feature, FwSelPacket& packet)
{
    packet.clear();
    // Emptying mFaces makes the comparison below fail, so a pick that is not dynamic is worked out
    // afresh.
    if (notDynamic != 0)
        mFaces.clear();
    // Face picks and edge picks share mPacket. Each forgets the other's key, so that an edge pick
    // cannot extend a packet that came from faces.
    mMarkers.clear();
    std::vector<ENTITY*> faces;
    std::vector<TsFwPartInstance> instances;
    getPartFacesFromPkPt(point, faces, instances, activeOnly);
    if (faces.empty()) {
        mPacket.clear();
        mFaces.clear();
        return kNoFeature;
    }
    // Faces of a body that changed since the cache was made may stand at the
    // same addresses as the cached ones: only the same bodies in the same
    // kernel state may reuse the cached result.
    dropStaleCaches(keyOf(instances));
    if (!mFaces.empty() && mFaces == faces) {
        if (mPacket.empty())
            return kNoFeature;
        packet = mPacket;
        return Fw::eOk;
    }
    mPacket.clear();
    mFaces = faces;
    // The empty edge list switches off the narrowing by edge in getFeaturesFromFaces. That method
    // appends to the packet, which is why mPacket was cleared first.
    const Fw::Status st = getFeaturesFromFaces(ENTITY_LIST(), faces, instances, feature, mPacket);
    // Any feature found makes the pick a success; the status of the search matters only when the
    // packet stayed empty.
    if (!mPacket.empty()) {
        packet = mPacket;
        return Fw::eOk;
    }
    return st;
}

// Sends a ray along the view direction through each candidate part and appends the model faces it
// meets, with the instance of each. An unusable point or view direction leaves both lists
// unchanged.
void FwSelectionSet::getPartFacesFromPkPt(const TsGePoint3d& point, std::vector<ENTITY*>& faces,
                                          std::vector<TsFwPartInstance>& instances, int activeOnly)
{
    TsGeVector3d d;
    if (!finite(point) || !getViewDirection(d))
        return;
    std::vector<TsFwPartInstance> candidates;
    if (activeOnly != 0)
        candidates.push_back(activeInstance());
    else
        getAllPartInsts(candidates);
    for (const TsFwPartInstance& inst : candidates) {
        if (inst.isValid() == 0)
            continue;
        DbRef<TsFwPart> part(inst.part().id(), TsDb::kForRead);
        BODY* model = part.isOpen() ? part->getBody() : nullptr;
        if (model == nullptr)
            continue;
        // The ray meets what the user sees; the model body's faces carry the tags.
        BODY* shown = static_cast<BODY*>(part->toLogical(model));
        if (shown == nullptr)
            continue;
        const box b = get_body_box(shown);
        if (b.empty())
            continue;
        const double h = (b.high() - b.low()).len();
        // The start is moved back by ten box diagonals, 500 times d for a diagonal of 50, so that
        // faces in front of the picked point are met as well.
        TsGePoint3d s = point - d * (10.0 * h);
        TsGeVector3d dir = d;
        // The shown body is already reflected for a mirrored part: the
        // instance's own transform takes the ray to it.
        const TsGeMatrix3d toPart = inst.cachedTransform().inverse();
        s.transformBy(toPart);
        dir.transformBy(toPart);
        // Written as a negated comparison so that a length that is not a number is refused along
        // with zero; normalize below needs a real length.
        if (!(dir.length() > 0) || !finite(s))
            continue;
        dir.normalize();
        std::vector<ray_hit> hits;
        outcome result;
        {
            // The inner block ends the board before the result is tested, so result has to live
            // outside it.
            FwAcisUtil::FwKernelBulletin board(result);
            result =
                api_ray_test_body(position(s.x, s.y, s.z), unit_vector(dir.x, dir.y, dir.z), 0.001, 0, shown, hits);
        }
        if (!result.ok())
            return; // what was found so far stands
        const std::size_t before = faces.size();
        for (const ray_hit& hit : hits)
            if (auto* face = dynamic_cast<FACE*>(hit.entity)) {
                // The two lists must grow in step: getFeaturesFromFaces takes instances[i] as the
                // place of faces[i].
                faces.push_back(part->toPhysical(face));
                instances.push_back(inst);
            }
        // Only an instance whose ray added nothing goes on to the point test below.
        if (faces.size() > before)
            continue;
        // A point on a face that the view ray only grazes (a wall seen
        // edge-on, picked by its 3D point) names that face.
        TsGePoint3d at = point;
        at.transformBy(toPart);
        // The tolerance grows with the body but not below 1e-6: a diagonal of 50 gives 0.00005, a
        // diagonal of 0.2 still gives 0.000001.
        for (FACE* face : facesThrough(shown, at, 1e-6 * std::max(1.0, h))) {
            faces.push_back(part->toPhysical(face));
            instances.push_back(inst);
        }
    }
}

// Works on the markers that are new since the last call where it can. With {4, 7} cached and {4,
// 7, 9} passed in for the active part, only 9 is looked up and its features are appended to the
// cached packet.
Fw::Status FwSelectionSet::getFeaturesFromEdgePick(const std::vector<TsFwPartInstance>& instances,
                                                   const std::vector<int>& markers, const TsGePoint3d& point,
                                                   int activeOnly, int notDynamic, DbRef<TsFwFeature>& feature,
                                                   FwSelPacket& packet)
{
    packet.clear();
    Fw::Status st = kNoFeature;
    // mPacket is about to answer for markers, so the faces it may have answered for are forgotten.
    mFaces.clear();
    if (notDynamic != 0)
        mMarkers.clear();
    dropStaleCaches(keyOf(instances));
    std::vector<int> fresh;
    std::vector<TsFwPartInstance> freshInstances;
    bool extending = false;
    // This branch reads instances[i] for the markers it has not seen, so the caller must pass an
    // instance for each marker.
    if (activeOnly != 0 && !markers.empty() && markers.size() >= mMarkers.size()) {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < markers.size(); ++i) {
            if (std::find(mMarkers.begin(), mMarkers.end(), markers[i]) != mMarkers.end()) {
                ++seen;
                continue;
            }
            fresh.push_back(markers[i]);
            freshInstances.push_back(instances[i]);
        }
        // The cached packet may be extended only if the cached markers are all still part of the
        // pick; a marker that has gone would leave its features behind.
        extending = !mMarkers.empty() && seen == mMarkers.size();
    } else {
        fresh = markers;
        freshInstances = instances;
    }
    std::vector<ENTITY*> faces;
    ENTITY_LIST edges;
    std::vector<TsFwPartInstance> faceInstances;
    getAcisEntsFromMarkers(fresh, freshInstances, point, faces, edges, faceInstances);
    // No fresh marker while extending means the same pick as before, and the cached packet is
    // returned unchanged.
    if (!fresh.empty()) {
        if (extending) {
            mMarkers.insert(mMarkers.end(), fresh.begin(), fresh.end());
        } else {
            mPacket.clear();
            mMarkers = fresh;
        }
        st = getFeaturesFromFaces(edges, faces, faceInstances, feature, mPacket);
    } else if (!extending) {
        // An empty marker list ends here, and the next pick starts with nothing cached.
        mPacket.clear();
        mMarkers.clear();
    }
    if (!mPacket.empty()) {
        packet = mPacket;
        return Fw::eOk;
    }
    return st;
}

// Collects the faces next to each marked edge and puts one entity per marker into edges where it
// can. getFeaturesFromFaces later uses those entities to keep the features that contain them.
void FwSelectionSet::getAcisEntsFromMarkers(const std::vector<int>& markers,
                                            const std::vector<TsFwPartInstance>& instances, const TsGePoint3d& point,
                                            std::vector<ENTITY*>& faces, ENTITY_LIST& edges,
                                            std::vector<TsFwPartInstance>& faceInstances)
{
    for (std::size_t i = 0; i < markers.size() && i < instances.size(); ++i) {
        const std::size_t before = faces.size();
        getFacesFromEdge(point, markers[i], instances[i], faces, faceInstances);
        ENTITY* entry = nullptr;
        if (markers[i] >= 0) {
            DbRef<TsFwPart> part(instances[i].part().id(), TsDb::kForRead);
            const BODY* shown = part.isOpen() ? static_cast<const BODY*>(part->body()) : nullptr;
            if (shown != nullptr) {
                const std::vector<ENTITY*>& list = shown->entities(GK_EDGE);
                // Edge markers count from 1: marker 5 is list[4], and 0 or a number past the end
                // finds no edge.
                if (markers[i] >= 1 && markers[i] <= static_cast<int>(list.size())) {
                    auto* edge = dynamic_cast<EDGE*>(list[static_cast<std::size_t>(markers[i] - 1)]);
                    if (edge != nullptr && edge->geometry() != nullptr)
                        entry = part->toPhysical(edge);
                }
            }
        }
        // Without a usable edge, the first face this marker added represents it. If its faces were
        // all in the list already, the marker adds nothing to edges.
        if (entry == nullptr && faces.size() > before)
            entry = faces[before];
        if (entry != nullptr)
            edges.add(entry);
    }
}

void FwSelectionSet::getFacesFromEdge(const TsGePoint3d& point, int marker, const TsFwPartInstance& instance,
                                      std::vector<ENTITY*>& faces, std::vector<TsFwPartInstance>& faceInstances)
{
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    if (!part.isOpen())
        return;
    int count = 0;
    TsDbFullSubentPath* paths = nullptr;
    if (part->getSubentPathsAtGsMarker(TsDb::kFaceSubentType, marker, point, TsGeMatrix3d(), count, paths, 0,
                                       nullptr) != Tsrn::eOk)
        return;
    const auto* shown = static_cast<const BODY*>(part->body());
    // Leave this loop only through continue or its condition, because the path array is freed
    // after it.
    for (int i = 0; i < count && shown != nullptr; ++i) {
        const std::vector<ENTITY*>& list = shown->entities(GK_FACE);
        const long index = paths[i].subentId().index();
        if (index < 1 || index > static_cast<long>(list.size()))
            continue;
        ENTITY* face = part->toPhysical(list[static_cast<std::size_t>(index - 1)]);
        // The list is shared by all markers of the pick, so a face lying between two marked edges
        // is taken once.
        if (face != nullptr && std::find(faces.begin(), faces.end(), face) == faces.end()) {
            faces.push_back(face);
            faceInstances.push_back(instance);
        }
    }
    delete[] paths;
}

// Reads the feature ids tagged on each face's geometry, offers their features to the filters,
// narrows the survivors by the picked edges and appends them to the packet. feature should come in
// null: it receives a refused feature, and a value left in it would turn an empty result into
// kFilteredOut.
Fw::Status FwSelectionSet::getFeaturesFromFaces(const ENTITY_LIST& edges, const std::vector<ENTITY*>& faces,
                                                const std::vector<TsFwPartInstance>& faceInstances,
                                                DbRef<TsFwFeature>& feature, FwSelPacket& packet)
{
    if (faces.empty())
        return kNoFeature;
    Fw::Status st = kNoFeature;
    const bool excludeBase = mExcluded.has(CI_Bitfield(FW_BASE_FEAT));
    const bool leafOnly = !mFeatureFilter.has(CI_Bitfield(FW_NESTED_FEATS));
    const bool byInstance = mFeatureFilter.has(CI_Bitfield(FW_PATTERN_INSTANCE));
    std::vector<Candidate> candidates;
    bool duplicate = false;
    for (std::size_t i = 0; i < faces.size() && i < faceInstances.size(); ++i) {
        auto* face = dynamic_cast<FACE*>(faces[i]);
        if (face == nullptr)
            continue;
        const TsFwPartInstance& inst = faceInstances[i];
        TsFwFeatureIdTsMeValArray ids;
        collectEntityFeatureIds(face->geometry(), ids);
        for (int k = 0; k < ids.length(); ++k) {
            const TsFwFeatureId& id = ids[k];
            // With pattern instances asked for, copies 2 and 5 of a feature are two candidates;
            // otherwise both count as 0 and merge into one.
            const long arrayInstance = byInstance ? id.arrayInstance() : 0;
            auto offer = [&](const DbRef<TsFwFeature>& picked) {
                // A copy in a feature array's sub-model is edited through its array.
                const TsDbObjectId array = FwArrayCopy::arrayOf(picked.id());
                const DbRef<TsFwFeature> g = array.isNull() ? picked : DbRef<TsFwFeature>(array);
                duplicate = false;
                if (!g.isNull() && passesFeatureFilter(g) != 0) {
                    if (FwSelection::passesDuplicateFeatureFilter(this, g) == 0)
                        duplicate = true;
                    else if (std::none_of(candidates.begin(), candidates.end(),
                                          [&](const Candidate& c) { return sameCandidate(c, g, arrayInstance, inst); }))
                        candidates.push_back(Candidate{g, id, arrayInstance, inst, face});
                } else if (feature.isNull()) {
                    // Remembers a feature that the filter refused, so that the end can tell
                    // "filtered out" from "nothing there".
                    feature = g;
                }
            };
            if (leafOnly) {
                offer(getFeatureFromId(id));
            } else {
                // Every level of the id: its containing features from the
                // outside in, then the feature that made the face.
                TsFwPartInstance testInstance = inst;
                bool stopped = false;
                for (TsFwParentFeatureId* link = id.parentFeatures().start(); link != nullptr; link = link->next()) {
                    const DbRef<TsFwFeature> f(link->feature().id());
                    if (f.isNull())
                        continue;
                    if (std::none_of(candidates.begin(), candidates.end(),
                                     [&](const Candidate& c) { return sameCandidate(c, f, arrayInstance, inst); })) {
                        // Breaking off here also drops the deeper levels and the leaf of this id,
                        // not just the base feature.
                        if (excludeBase && isFirstVolumeFeature(f, testInstance)) {
                            countInvalidBaseFeature();
                            stopped = true;
                            break;
                        }
                        offer(f);
                    }
                    // The container itself has been offered by now. For an id with parents
                    // pattern, then combine, and a hole as leaf, only the pattern is offered.
                    if (holdsNestedFeatures(f)) {
                        countInvalidBaseFeature();
                        stopped = true;
                        break;
                    }
                    TsFwPartInstance tool;
                    // Levels below a combine belong to its tool body, so they are compared with
                    // that part's first volume feature. After any other feature the face's own
                    // instance applies again.
                    testInstance =
                        FwFeaturePick::isCombine(f) && FwCombineQueries::toolBodyInst(f.id(), tool) ? tool : inst;
                }
                if (stopped)
                    continue;
                const DbRef<TsFwFeature> leaf(id.leafFeature().id());
                if (!leaf.isNull() && std::none_of(candidates.begin(), candidates.end(), [&](const Candidate& c) {
                        return sameCandidate(c, leaf, arrayInstance, inst);
                    })) {
                    if (excludeBase && isFirstVolumeFeature(leaf, testInstance))
                        countInvalidBaseFeature();
                    else
                        offer(leaf);
                }
            }
        }
    }
    // An edge borders faces of several features; this keeps those that contain the picked edge
    // itself.
    if (edges.iteration_count() > 0 && !candidates.empty()) {
        TsFwFeatureTsMeDbRefSet all, containing;
        for (const Candidate& c : candidates)
            all.add(c.feature.id());
        selectFeaturesContainingEdgeorFace(edges, all, containing);
        // If no candidate contains the edge, all of them stay, so the pick does not come back
        // empty.
        if (!containing.isEmpty())
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [&](const Candidate& c) { return !containing.contains(c.feature.id()); }),
                             candidates.end());
    }
    for (const Candidate& c : candidates) {
        DbRef<TsFwPart> part(c.instance.part().id(), TsDb::kForRead);
        packet.features.push_back(c.feature);
        // This is the whole id from the face tag, so for a containing feature it can reach deeper
        // than the feature pushed above.
        packet.featureIds.push_back(c.id);
        packet.instances.push_back(c.instance);
        // The marker names the face through which the feature was found, or is 0 when the part
        // cannot be opened.
        packet.markers.push_back(part.isOpen() ? static_cast<int>(part->internalSubentId(c.face).index()) : 0);
        st = Fw::eOk;
    }
    // Both pick methods look at the packet before this status, so it decides their answer only
    // when no candidate was kept.
    if (duplicate)
        return kDuplicate;
    if (st != Fw::eOk && !feature.isNull())
        return kFilteredOut;
    return st;
}
