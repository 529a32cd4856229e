/*
 * Turns a user's pick into a feature id and part instance, optionally with the face hit and a
 * point on it. pickFeature prompts until a pick succeeds or the user stops; getFeatureFromPick
 * tries faces under the cursor, then an edge, a face, work features and sketch items. Edges and
 * faces are mapped to the model body to find their features and back to the shown body to find the
 * point. Work features and profiles pass the class filters and get their point from their own
 * geometry. Ray tests run in part coordinates, and results return in world coordinates.
 */
#include "feature/TsFwPickFeature.h"

#include "app/msgfile/MessageFile.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/FwSketchItemPick.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"
#include "feature/work/TsFwDatumSystemDisplay.h"
#include "feature/src/FwCurrentDoc.h"
#include "feature/work/FwDatumPick.h"
#include "part/TsFwPart.h"
#include "select/FwTopologyPick.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/intersect.h>
#include <gkr/topology.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <cctype>
#include <cmath>
#include <limits>

namespace {

position toPos(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }
TsGePoint3d toPoint(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }

// Null classes in the list are skipped and an empty list gives false, so passesFilters has to
// treat an empty include list separately.
bool derivesFromAny(const TsDbObject* object, const TsRxClassTsMePtrArray& classes)
{
    for (const TsRxClass* cls : classes)
        if (cls != nullptr && object->isA() != nullptr && object->isA()->isDerivedFrom(cls))
            return true;
    return false;
}

BODY* bodyOf(ENTITY* entity)
{
    // The cast gives null when the topmost owner is not a body; getFacePickPoint reports that as
    // eAcisError.
    return dynamic_cast<BODY*>(find_owning_entity(entity));
}

bool edgeHasFace(EDGE* edge, const FACE* face)
{
    FACE* f1 = nullptr;
    FACE* f2 = nullptr;
    edge_manifold_faces(edge, f1, f2);
    // The null test matters because an edge with fewer than two faces can leave f1 or f2 null,
    // which would otherwise match a null face.
    return face != nullptr && (f1 == face || f2 == face);
}

} // namespace

// The class lists are copied, but faceOut and pointOut are kept as pointers and written during
// later picks, so the caller's variables must live that long. A null list stays empty: no include
// list admits every class, and no exclude list bars none.
TsFwPickFeature::TsFwPickFeature(int workFeatures, int sketchItems, int activePartOnly,
                                 const TsRxClassTsMePtrArray* include, const TsRxClassTsMePtrArray* exclude,
                                 FACE** faceOut, TsGePoint3d* pointOut)
    : mWorkFeatures(workFeatures), mSketchItems(sketchItems), mActivePartOnly(activePartOnly),
      mFaceOut(faceOut), mPointOut(pointOut)
{
    if (include != nullptr)
        mInclude = *include;
    if (exclude != nullptr)
        mExclude = *exclude;
}

TsFwPickFeature::~TsFwPickFeature() = default;

TsGeMatrix3d TsFwPickFeature::transform() const
{
    TsGeMatrix3d m;
    FwCurrentDoc::activePartInstance().transform(m, 1);
    return m;
}

void TsFwPickFeature::message(const char* defaultText, int number) const
{
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    if (mMessages != 0)
        tsutPrintf("%s", messageOrDefault(defaultText, 69, number));
}

void TsFwPickFeature::setPicked(const TsFwFeatureId& id, const TsFwPartInstance& instance)
{
    mPickedId = id;
    mPickedInstance = instance;
}

// Returns 1 only for an object that exists, is not erased, matches the include list if there is
// one, and matches nothing in the exclude list. Exclusion wins when a class is in both.
int TsFwPickFeature::passesFilters(const DbRef__TsFwFeature& feature) const
{
    const TsDbObject* object = tsmePeekObject(feature.id());
    if (object == nullptr || object->isErased())
        return 0;
    if (!mInclude.empty() && !derivesFromAny(object, mInclude))
        return 0;
    return derivesFromAny(object, mExclude) ? 0 : 1;
}

// Puts the face whose owner features come later in their part first. Each face is scored by the
// average index of its owners, and toggleFeatures receives the faces in this order from edgePick.
void TsFwPickFeature::orderFacesFromEdge(const EDGE* edge, ENTITY_LIST& out) const
{
    FACE* faces[2] = {nullptr, nullptr};
    edge_manifold_faces(const_cast<EDGE*>(edge), faces[0], faces[1]);
    long score[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (faces[i] == nullptr)
            continue;
        TsFwFeatureTsMeDbRefSet owners;
        getOwnerFeatures(faces[i]->geometry(), owners);
        long sum = 0;
        long n = 0;
        for (int k = 0; k < owners.length(); ++k) {
            const DbRef__TsFwFeature& f = owners[k];
            DbRef<TsFwFeature> feature(f.id(), TsDb::kForRead);
            // Owners that cannot be opened, or whose part cannot, count in neither the sum nor the
            // divisor.
            if (!feature.isOpen())
                continue;
            DbRef<TsFwPart> part(feature->part().id(), TsDb::kForRead);
            if (!part.isOpen())
                continue;
            sum += part->featureIndex(f.id());
            ++n;
        }
        // The division drops the fraction: owners at indexes 2 and 5 score 3. A face with no
        // usable owner scores 0.
        score[i] = n > 0 ? sum / n : 0;
    }
    // Scores 3 and 7 put the second face first; equal scores keep the order given by the edge.
    const int first = score[0] < score[1] ? 1 : 0;
    for (int i : {first, 1 - first})
        if (faces[i] != nullptr)
            out.add(faces[i]);
}

// Asks again after any failure except a cancel, including a feature refused by the filters. An
// empty answer ends the loop with eNoInput.
Fw::Status TsFwPickFeature::pickFeature(const char* prompt)
{
    for (;;) {
        TsFwPickList picks;
        const int rc = readPickList(prompt != nullptr ? prompt : messageOrDefault("\nSelect feature: ", 69, 30), picks);
        if (rc == TSRT_NONE)
            return Fw::eNoInput;
        if (rc == TSRT_CANCEL)
            return Fw::eCancelled;
        const Fw::Status s = getFeatureFromPick(picks);
        if (s == Fw::eOk || s == Fw::eCancelled)
            return s;
    }
}

// mPointOut must not be null here; the callers test it first. The face has to be the shown one,
// since the point is searched for on that face's body.
Fw::Status TsFwPickFeature::finishWithFace(FACE* face, const TsGePoint3d& pickPoint, const TsFwPartInstance& instance)
{
    if (mFaceOut != nullptr)
        *mFaceOut = face;
    TsGeMatrix3d m;
    instance.transform(m, 0);
    return getFacePickPoint(face, pickPoint, *mPointOut, m, 1);
}

// Handles a pick inside faces by looking through the visible part instances for faces under the
// cursor. The first instance whose features can be toggled ends the search.
Fw::Status TsFwPickFeature::emptyPick(const TsFwPickList& picks)
{
    std::vector<TsFwPartInstance> instances;
    if (mActivePartOnly != 0)
        instances.push_back(FwCurrentDoc::activePartInstance());
    else
        getAllPartInsts(instances);
    bool refused = false;
    for (const TsFwPartInstance& instance : instances) {
        if (instance.part().isNull() || !instance.isVisible())
            continue;
        ENTITY_LIST faces;
        if (getFacesUnderCursor(faces, instance, 255, picks.pickPoint) != Fw::eOk)
            continue;
        // The ray finds the faces shown; their features are known on the model body.
        DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
        if (part.isOpen())
            part->toPhysical(faces);
        part.release();
        const Fw::Status s = toggleFeatures(ENTITY_LIST(), faces, instance, picks.pickPoint);
        if (s == Fw::eCancelled)
            return s;
        // A refusal is remembered while the other instances are still tried, so one of them can
        // yet succeed.
        if (s == Fw::eBadInput) {
            refused = true;
            continue;
        }
        if (s != Fw::eOk)
            continue;
        if (mPointOut == nullptr)
            return Fw::eOk;
        FACE* face = getSelectedFace(faces);
        if (face == nullptr)
            return Fw::eGenericError;
        part.open(TsDb::kForRead);
        // The selected face is on the model body, but the point must lie on the shown one, so the
        // face is mapped back first.
        if (part.isOpen())
            face = static_cast<FACE*>(part->toLogical(face));
        part.release();
        return finishWithFace(face, picks.pickPoint, instance);
    }
    // When an id is already held, no message is printed, because getFeatureFromPick then goes on
    // to the edge, face and other picks.
    if (!isNull())
        return refused ? Fw::eBadInput : Fw::eGenericError;
    if (refused) {
        message("Operation cannot be performed on the selected feature.", 43);
        return Fw::eBadInput;
    }
    message("\nFeature not found.", 26);
    return Fw::eGenericError;
}

Fw::Status TsFwPickFeature::edgePick(const TsFwPickList& picks, int& found)
{
    EDGE* edge = nullptr;
    TsFwPartInstance instance;
    // found tells whether an edge was hit, not whether its feature was accepted. Once it is set,
    // getFeatureFromPick returns this result and tries nothing else.
    found = getEdgeFromPick(picks, edge, instance, 255, mActivePartOnly, mAllowExternal) == Fw::eOk && edge != nullptr;
    if (!found)
        return Fw::eGenericError;
    // The pick names the shown edge; the features' tags are on the model body.
    {
        DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
        if (part.isOpen())
            edge = static_cast<EDGE*>(part->toPhysical(edge));
    }
    ENTITY_LIST ordered;
    // The order must be worked out on the model edge, because the scores come from the owner
    // features of its faces.
    orderFacesFromEdge(edge, ordered);
    ENTITY_LIST picked;
    picked.add(edge);
    const Fw::Status s = toggleFeatures(picked, ordered, instance, picks.pickPoint);
    if (s == Fw::eCancelled)
        return s;
    if (s == Fw::eBadInput) {
        message("Operation cannot be performed on the selected feature.", 46);
        return s;
    }
    if (s != Fw::eOk) {
        message("\nFeature not found.", 27);
        return Fw::eGenericError;
    }
    if (mPointOut == nullptr)
        return Fw::eOk;
    // An edge pick has no face of its own, so the point is taken on the face that toggleFeatures
    // left selected among the edge's neighbours.
    FACE* face = getSelectedFace(ordered);
    if (face == nullptr)
        return Fw::eGenericError;
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    if (part.isOpen())
        face = static_cast<FACE*>(part->toLogical(face));
    return finishWithFace(face, picks.pickPoint, instance);
}

Fw::Status TsFwPickFeature::facePick(const TsFwPickList& picks, int& found)
{
    FACE* face = nullptr;
    TsFwPartInstance instance;
    found = getFaceFromPick(picks, face, instance, 255, mActivePartOnly, 0, 1, mAllowExternal) == Fw::eOk &&
            face != nullptr;
    if (!found)
        return Fw::eGenericError;
    // Two versions of the face are kept: model, for finding features, and face, for finding the
    // point. If the part cannot be opened, both stay the face that was picked.
    FACE* model = face;
    {
        DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
        if (part.isOpen()) {
            model = static_cast<FACE*>(part->toPhysical(face));
            // The point is found on the body the user sees.
            face = static_cast<FACE*>(part->toLogical(face));
        }
    }
    ENTITY_LIST faces;
    faces.add(model);
    // The face is both the picked entity and the only candidate, unlike an edge pick, where the
    // candidates are the neighbouring faces.
    const Fw::Status s = toggleFeatures(faces, faces, instance, picks.pickPoint);
    if (s == Fw::eCancelled)
        return s;
    if (s == Fw::eBadInput) {
        message("Operation cannot be performed on the selected feature.", 47);
        return s;
    }
    if (s != Fw::eOk) {
        message("\nFeature not found.", 25);
        return Fw::eGenericError;
    }
    return mPointOut == nullptr ? Fw::eOk : finishWithFace(face, picks.pickPoint, instance);
}

// Runs the pick functions in the given order and takes the first that yields a feature. found is
// only ever set here, so the caller must clear it beforehand.
Fw::Status TsFwPickFeature::firstWorkFeature(const TsFwPickList& picks, std::initializer_list<WorkPick> tries,
                                             int& found)
{
    for (WorkPick pick : tries) {
        DbRef__TsFwFeature feature;
        TsFwPartInstance instance;
        if (pick(picks, feature, instance, mActivePartOnly) != Fw::eOk || feature.isNull())
            continue;
        // Set before the filters are applied: a refused work feature still counts as a hit, so no
        // later kind of pick replaces it.
        found = 1;
        if (!passesFilters(feature)) {
            message("Operation cannot be performed on the selected feature.", 43);
            return Fw::eBadInput;
        }
        TsFwFeatureId id;
        id.leafFeature(feature);
        setPicked(id, instance);
        // A work feature has no face; its pick point comes from its geometry.
        if (mFaceOut != nullptr)
            *mFaceOut = nullptr;
        if (mPointOut != nullptr)
            *mPointOut = pointOnWorkFeature(feature.id(), picks.pickPoint, instance);
        return Fw::eOk;
    }
    return Fw::eGenericError;
}

Fw::Status TsFwPickFeature::workFeaturePick(const TsFwPickList& picks, int& found)
{
    found = 0;
    if (mWorkFeatures == 0)
        return Fw::eGenericError;
    // The order decides which feature wins when several kinds lie under the same pick: planes come
    // first and 3D paths last.
    return firstWorkFeature(picks,
                            {&getDatumPlaneFromPick, &getDatumAxisFromPick, &getDatumPointFromPick,
                             &getDatumSystemFromPick, &getPath3dFeatFromPick},
                            found);
}

// A sketched work point is taken as a work feature; then a profile.
Fw::Status TsFwPickFeature::sketchItemPick(const TsFwPickList& picks, int& found)
{
    found = 0;
    if (mSketchItems == 0)
        return Fw::eGenericError;
    const Fw::Status s = firstWorkFeature(picks, {&getWorkPointFromPick}, found);
    // A work point that was hit but refused also returns here, so no profile is tried in its
    // place.
    if (found)
        return s;
    const FwSketchItemPick::ProfilePick pick = FwSketchItemPick::profilePick();
    if (pick == nullptr)
        return Fw::eGenericError;
    const TsFwPartInstance active = FwCurrentDoc::activePartInstance();
    DbRef__TsFwFeature profile;
    if (pick(picks, mActivePartOnly != 0 ? active.part().id() : TsDbObjectId(), profile) != Fw::eOk ||
        profile.isNull())
        return Fw::eGenericError;
    TsDbObjectId plane;
    {
        DbRef<TsFwSketchFeat> sketch(profile.id(), TsDb::kForRead);
        // The result is stored with the active instance, so a sketch of another part is turned
        // down. found is still 0 at this point, which makes it a miss rather than a refusal.
        if (!sketch.isOpen() || sketch->part().id() != active.part().id())
            return Fw::eGenericError;
        // The plane's id is copied out so that the sketch can be closed before the filters run and
        // the point is computed.
        plane = sketch->sketchPlane();
    }
    found = 1;
    if (!passesFilters(profile)) {
        message("Operation cannot be performed on the selected feature.", 43);
        return Fw::eBadInput;
    }
    TsFwFeatureId id;
    id.leafFeature(profile);
    setPicked(id, active);
    if (mFaceOut != nullptr)
        *mFaceOut = nullptr;
    if (mPointOut != nullptr)
        *mPointOut = pointOnPlane(plane, picks.pickPoint, active);
    return Fw::eOk;
}

namespace {

TsGePoint3d toWorld(const position& p, const TsGeMatrix3d& m)
{
    TsGePoint3d out(p.x(), p.y(), p.z());
    out.transformBy(m);
    return out;
}

TsGeVector3d toWorld(const unit_vector& v, const TsGeMatrix3d& m)
{
    TsGeVector3d out(v.x(), v.y(), v.z());
    out.transformBy(m);
    return out;
}

// Where the line through the pick point along the view direction meets the
// plane; the foot of the perpendicular when the view runs in the plane.
TsGePoint3d viewLineOnPlane(const TsGePoint3d& origin, TsGeVector3d normal, const TsGePoint3d& pickPoint)
{
    if (normal.length() == 0)
        return pickPoint;
    // The instance transform may have changed the vector's length, and the distance below is right
    // only for a unit normal.
    normal.normalize();
    const double along = (origin - pickPoint).dotProduct(normal);
    TsGeVector3d d;
    if (getViewDirection(d) && d.length() > 0) {
        d.normalize();
        const double cosine = d.dotProduct(normal);
        // For the plane z = 0 with normal (0, 0, 1), pick (0, 0, 10) and view (0, 0.6, -0.8),
        // along is -10 and cosine -0.8, so the pick moves 12.5 along the view to (0, 7.5, 0). The
        // limit avoids dividing by almost zero when the view runs in the plane.
        if (std::fabs(cosine) > 1e-12)
            return pickPoint + d * (along / cosine);
    }
    return pickPoint + normal * along;
}

// The point of the axis closest to the line through the pick point along the
// view direction; the foot of the perpendicular from the pick point when the
// two are parallel.
TsGePoint3d viewLineOnAxis(const TsGePoint3d& root, TsGeVector3d dir, const TsGePoint3d& pickPoint)
{
    if (dir.length() == 0)
        return root;
    dir.normalize();
    const TsGeVector3d w = root - pickPoint;
    TsGeVector3d d;
    if (getViewDirection(d) && d.length() > 0) {
        d.normalize();
        const double b = dir.dotProduct(d);
        // With unit vectors this is the squared sine of the angle between axis and view, so it
        // approaches 0 as they become parallel.
        const double denom = 1.0 - b * b;
        if (denom > 1e-12)
            return root + dir * ((b * w.dotProduct(d) - w.dotProduct(dir)) / denom);
    }
    return root + dir * (-w.dotProduct(dir));
}

} // namespace

// Chooses the point by the kind of feature: on a plane or axis, where the view line meets or comes
// nearest to it; for a point or datum system, its own position. A feature that gives no geometry
// falls through to the sketched work point function, and finally to the pick point itself.
TsGePoint3d TsFwPickFeature::pointOnWorkFeature(const TsDbObjectId& feature, const TsGePoint3d& pickPoint,
                                                const TsFwPartInstance& instance)
{
    TsGeMatrix3d m;
    instance.transform(m, 0);
    // The kinds read their placement only while open.
    DbRef<TsFwFeature> opened(feature, TsDb::kForRead);
    const TsDbObject* object = opened.isOpen() ? opened.get() : nullptr;
    if (const auto* p = TsFwDatumPlane::cast(object)) {
        plane pl;
        if (p->getPlane(pl))
            return viewLineOnPlane(toWorld(pl.root_point, m), toWorld(pl.normal, m), pickPoint);
    } else if (const auto* a = TsFwDatumAxis::cast(object)) {
        straight axis;
        if (a->getAxis(axis))
            return viewLineOnAxis(toWorld(axis.root_point, m), toWorld(axis.direction, m), pickPoint);
    } else if (const auto* pt = TsFwDatumPoint::cast(object)) {
        position at;
        if (pt->getPoint(at))
            return toWorld(at, m);
    } else if (const auto* f = TsFwDatumFeat::cast(object)) {
        DbRef<TsFwFeatureDisplay> display(f->datumDisplay().id(), TsDb::kForRead);
        // A datum system has no position of its own here; its origin is read from its display
        // object, which must be open.
        if (const auto* system = display.isOpen() ? TsFwDatumSystemDisplay::cast(display.get()) : nullptr) {
            TsGePoint3d origin = system->origin();
            origin.transformBy(m);
            return origin;
        }
    }
    TsGePoint3d at;
    // The function is null when none has been set, so it is tested before the call.
    if (const FwSketchItemPick::WorkPointPosition position = FwSketchItemPick::workPointPosition();
        position != nullptr && position(feature, at)) {
        at.transformBy(m);
        return at;
    }
    return pickPoint;
}

TsGePoint3d TsFwPickFeature::pointOnPlane(const TsDbObjectId& plane, const TsGePoint3d& pickPoint,
                                          const TsFwPartInstance& instance)
{
    DbRef<TsFwDatumOrientedPlane> p(plane, TsDb::kForRead);
    if (!p.isOpen())
        return pickPoint;
    TsGeMatrix3d m;
    instance.transform(m, 0);
    // The plane's own transform is applied first and the instance's second, taking plane
    // coordinates to the part and then to the world.
    m = m * p->getTransform();
    TsGePoint3d origin;
    origin.transformBy(m);
    TsGeVector3d normal(0, 0, 1);
    normal.transformBy(m);
    return viewLineOnPlane(origin, normal, pickPoint);
}

// Tries the kinds of pick from faces to sketch items. For each kind after the first, found
// separates a miss, which lets the next kind try, from a hit whose result is final even if it is
// an error.
Fw::Status TsFwPickFeature::getFeatureFromPick(const TsFwPickList& picks)
{
    if (isPickInsideFaces(picks)) {
        const Fw::Status s = emptyPick(picks);
        // A failed face search goes on to the other kinds only if an id is already held; otherwise
        // its error is the answer.
        if (s == Fw::eOk || s == Fw::eCancelled || isNull())
            return s;
    }
    int found = 0;
    Fw::Status s = edgePick(picks, found);
    if (found)
        return s;
    s = facePick(picks, found);
    if (found)
        return s;
    s = workFeaturePick(picks, found);
    if (found)
        return s;
    s = sketchItemPick(picks, found);
    if (found)
        return s;
    message("\nInvalid selection. Keep trying.", 29);
    return Fw::eGenericError;
}

// Finds a world point on the face for a pick, in steps of falling accuracy: a ray through the
// pick, rays through four shifted picks, the nearest edge around the ray, and last a corner of the
// face. out is written only when the result is eOk.
Fw::Status TsFwPickFeature::getFacePickPoint(FACE* face, const TsGePoint3d& pickPoint, TsGePoint3d& out,
                                             const TsGeMatrix3d& instanceTransform, int retry)
{
    BODY* body = bodyOf(face);
    TsGeVector3d d;
    if (body == nullptr || !getViewDirection(d))
        return Fw::eAcisError;
    const box b = get_body_box(body);
    const double diagonal = b.empty() ? 0.0 : (b.high() - b.low()).len();
    // Moving the start back by ten body diagonals puts it in front of the body, so that hits on
    // the near side are not lost. An empty box gives 0 and the ray starts at the pick itself.
    const TsGePoint3d startWorld = pickPoint - d * (10.0 * diagonal);
    const TsGeMatrix3d toPart = instanceTransform.inverse();
    TsGePoint3d start = startWorld;
    start.transformBy(toPart);
    TsGeVector3d dir = d;
    // The ray is tested against the body in part coordinates, so start and direction are both
    // taken through the inverse transform; scaling may change the length, hence the normalizing.
    dir.transformBy(toPart);
    dir.normalize();
    std::vector<ray_hit> hits;
    if (!api_ray_test_body(toPos(start), unit_vector(dir.x, dir.y, dir.z), 0.001, 0, body, hits).ok())
        return Fw::eAcisError;
    const ray_hit* winner = nullptr;
    for (const ray_hit& h : hits) {
        // A ray through the border may report an edge or vertex instead of the face, so a hit on
        // an edge of this face, or on a vertex of such an edge, counts as well.
        bool counts = h.entity == face;
        if (auto* e = dynamic_cast<EDGE*>(h.entity))
            counts = edgeHasFace(e, face);
        else if (auto* v = dynamic_cast<VERTEX*>(h.entity)) {
            ENTITY_LIST edges;
            getEdgesAtVertex(v, edges);
            for (int i = 0; i < edges.count() && !counts; ++i)
                if (auto* e = dynamic_cast<EDGE*>(edges[i]))
                    counts = edgeHasFace(e, face);
        }
        // The smallest parameter is the hit nearest the viewer: of hits at 12 and 7, the one at 7
        // is kept.
        if (counts && (winner == nullptr || h.param < winner->param))
            winner = &h;
    }
    if (winner != nullptr) {
        position foot = winner->pos;
        // The ray test works with a tolerance, so the hit is dropped onto the face's surface to
        // give a point that lies on it.
        if (face->geometry() != nullptr)
            face->geometry()->equation().point_perp(winner->pos, foot);
        out = toPoint(foot);
        out.transformBy(instanceTransform);
        return Fw::eOk;
    }
    // The shifted picks call this function with retry 0, so each tests a single ray and the
    // recursion stops at one level.
    if (retry == 0)
        return FwSelect::kNoPointOnFace;
    const double h = getPickBoxSize();
    resbuf world{}, display{};
    world.restype = display.restype = TSRT_SHORT;
    world.resval.rint = 0;
    display.resval.rint = 2;
    const double wp[3] = {pickPoint.x, pickPoint.y, pickPoint.z};
    double dp[3];
    if (h > 0 && tsedTrans(wp, &world, &display, 0, dp) == TSRT_NORM) {
        // The pick is moved diagonally by the pick box size on the display: a size of 3 at (100,
        // 50) tries (97, 47), (103, 53), (103, 47) and (97, 53). The shift is made in display
        // coordinates, then converted back to world, so it follows the screen whatever the view.
        const double shifts[4][2] = {{-h, -h}, {h, h}, {h, -h}, {-h, h}};
        for (const auto& s : shifts) {
            const double shifted[3] = {dp[0] + s[0], dp[1] + s[1], dp[2]};
            double back[3];
            if (tsedTrans(shifted, &display, &world, 0, back) != TSRT_NORM)
                continue;
            if (getFacePickPoint(face, TsGePoint3d(back[0], back[1], back[2]), out, instanceTransform, 0) == Fw::eOk)
                return Fw::eOk;
        }
    }
    if (intersectRayEdges(face, startWorld, d, h, out, instanceTransform) == Fw::eOk)
        return Fw::eOk;
    // As a last resort, the start of the first loop's first coedge is used, which is on the face
    // but may be far from the pick. A face without such a vertex gives kNoPointOnFace.
    LOOP* loop = face->loop();
    COEDGE* coedge = loop != nullptr ? loop->start() : nullptr;
    VERTEX* v = coedge != nullptr ? coedge->start() : nullptr;
    if (v == nullptr)
        return FwSelect::kNoPointOnFace;
    out = toPoint(v->coords());
    out.transformBy(instanceTransform);
    return Fw::eOk;
}

// The ray and the face's edges meet in the part's coordinates; the answer is
// taken back to the world with the instance transform.
Fw::Status TsFwPickFeature::intersectRayEdges(FACE* face, const TsGePoint3d& rayStart,
                                              const TsGeVector3d& rayDirection, double radius, TsGePoint3d& out,
                                              const TsGeMatrix3d& instanceTransform)
{
    // Written as a negation so that a radius that is not a number is refused too; infinity needs
    // the second test.
    if (face == nullptr || !(radius > 0) || !std::isfinite(radius))
        return Fw::eGenericError;
    const TsGeMatrix3d toPart = instanceTransform.inverse();
    TsGePoint3d s = rayStart;
    s.transformBy(toPart);
    TsGeVector3d d = rayDirection;
    d.transformBy(toPart);
    d.normalize();
    const unit_vector axis(d.x, d.y, d.z);
    const TsGeVector3d xAxis = d.perpVector();
    // The base circle is an ellipse of ratio 1 around the ray, and a cone with sine 0 and cosine 1
    // is a straight cylinder. An edge passing within the radius of the ray crosses its wall.
    const ellipse base(toPos(s), axis, vector(xAxis.x, xAxis.y, xAxis.z) * radius, 1.0);
    const cone cylinder(base, 0.0, 1.0);
    double best = std::numeric_limits<double>::infinity();
    position bestPoint;
    EDGE* bestEdge = nullptr;
    for (LOOP* loop = face->loop(); loop != nullptr; loop = loop->next())
        for (COEDGE* c : loop->coedges()) {
            EDGE* e = c->edge();
            if (e == nullptr || e->geometry() == nullptr)
                continue;
            std::vector<position> points;
            // An edge whose intersection fails is passed over, so the others can still give a
            // point.
            if (!int_cur_sur(e->geometry()->equation(), e->start_param(), e->end_param(), cylinder, points).ok())
                continue;
            for (const position& q : points) {
                // The % operator is the dot product, so this is the distance along the ray; the
                // crossing with the smallest value wins over all loops.
                const double along = (q - toPos(s)) % vector(d.x, d.y, d.z);
                if (along < best) {
                    best = along;
                    bestPoint = q;
                    bestEdge = e;
                }
            }
        }
    if (bestEdge == nullptr)
        return Fw::eGenericError;
    position p = bestPoint;
    bestEdge->geometry()->equation().point_perp(bestPoint, p);
    // An end of the edge within the radius replaces the crossing, so a pick near a corner lands on
    // it exactly. The second test measures from the point as the first left it.
    if (bestEdge->start() != nullptr && (bestEdge->start()->coords() - p).len() <= radius)
        p = bestEdge->start()->coords();
    if (bestEdge->end() != nullptr && (bestEdge->end()->coords() - p).len() <= radius)
        p = bestEdge->end()->coords();
    out = toPoint(p);
    out.transformBy(instanceTransform);
    return Fw::eOk;
}
