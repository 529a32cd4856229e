/*
 * Matches the cylinders and cones a view shows with the threaded features tagged on them, and
 * keeps the view's thread annotations in step with what it finds. The calls share one registry and
 * need their order: resetThreadRegistry loads the existing annotations as records,
 * collectViewThreads gives records their geometry, updateThreadAnnotations draws those of one part
 * occurrence, and finishThreadPass erases what was not redrawn and empties the registry. End-on
 * faces add arcs to their record at once. Side-on faces wait in a quadtree until the scan ends,
 * and are then merged axis by axis into one range per thread.
 */
#include "drawing/annotations/FwViewThreads.h"

#include "depid/StagCursor.h"
#include "drawing/annotations/TsFwTapHoleDisp.h"
#include "drawing/annotations/ThreadViewRegistry.h"
#include "drawing/annotations/tskdFeatUtil.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwFeature.h"
#include "feature/hole/FeaturePointSource.h"
#include "feature/hole/FwHoleFaceQueries.h"
#include "feature/hole/KlvxExternalThreadFeat.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "part/TsFwPart.h"
#include "profile/TsFwAlignedSection.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <gkr/api.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdQuadTree.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdViews.h>
#include <kd/VPClipper.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <set>
#include <utility>

namespace FwDrawing {
namespace {

constexpr double kResabs = 1e-6;
constexpr double kResfit = 1e-3;
constexpr double kTwoPi = 2 * std::numbers::pi;
// The largest thread size (diameters, lengths) drawn; larger ones are damaged values.
constexpr double kMaxThreadSize = 1e6;

TsGePoint3d pt(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d vec(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }

// The kernel treats a cylinder as a cone without slope, so plain hole walls pass here as well as
// drill points. Null for a missing surface or one of another type.
const cone* coneOf(const SURFACE* s)
{
    return s != nullptr && s->equation().type() == cone_type ? static_cast<const cone*>(&s->equation()) : nullptr;
}

// The kernel entity a view curve comes from: in the body the view shows (the cut
// copy of a sectioned view while its update runs).
ENTITY* sourceOf(const TsKdViewEntity& e, BODY* cut)
{
    if (cut == nullptr)
        return e.sourceEntity();
    // The cut copy is a different body, so the curve's own entity pointer does not lead into it;
    // the face or edge is found again by kind and index.
    const TsDbSubentId& id = e.sourceSubentPath().subentId();
    const gkr_kind kind = id.type() == TsDb::kFaceSubentType ? GK_FACE
                          : id.type() == TsDb::kEdgeSubentType ? GK_EDGE
                                                               : GK_COUNT;
    if (kind == GK_COUNT)
        return nullptr;
    const std::vector<ENTITY*>& all = cut->entities(kind);
    // Indices count from 1: index 5 takes element 4, while 0 or an index past the end gives null.
    return id.index() >= 1 && id.index() <= static_cast<std::intptr_t>(all.size())
               ? all[static_cast<std::size_t>(id.index() - 1)]
               : nullptr;
}

// The id a thread's record is kept under: all faces of one feature make one thread
// (a hole's wall, counterbore and drill point, a cosmetic thread's pieces carry
// different surface numbers).
TsFwFeatureId recordId(TsFwFeatureId id)
{
    // The id is a copy, so the caller's tag keeps its surface number, which processGroup still
    // tests.
    id.surfaceId(0);
    return id;
}

// One face seen from the side, on the axis line of the sheet.
struct ThreadFaceCandidate {
    std::vector<TsDbObjectId> path;
    bool hidden = false;
    FACE* face = nullptr;
    double radius = 0;
    // Keeps an external thread from absorbing plain neighbours in the second pass.
    bool outerThread = false;
    // Belongs to the registry, not to the candidate; null marks a face without a threaded tag that
    // was accepted.
    TsFwThreadViewRecord* record = nullptr;
    // The face is settled: either set aside in the first pass or already absorbed into a thread's
    // range.
    bool done = false;
};

// Groups the side-on faces of the view by their axis lines on the sheet.
class ThreadFaceQuadtree : public dual_quadtree {
public:
    explicit ThreadFaceQuadtree(const TsKdDwgView& view) : mView(view) {}
    void addFace(const std::vector<TsDbObjectId>& path, bool hidden, FACE* face, const TsGePoint3d& centre,
                 const TsGeVector3d& normal)
    {
        auto c = std::make_unique<ThreadFaceCandidate>();
        c->path = path;
        c->hidden = hidden;
        c->face = face;
        TsGePoint3d p = mView.modelToPaper(centre);
        TsGeVector3d d = mView.modelToPaper(normal);
        // Without the depth, the axis becomes a line on the sheet, which is what the tree
        // compares.
        p.z = 0, d.z = 0;
        // The node holds a bare pointer, so an accepted candidate must live as long as the tree; a
        // refused one is freed at the end of this method.
        if (append_node(p, d, c.get()))
            mCandidates.push_back(std::move(c));
    }
    void processGroup(std::vector<dual_quadTree_node*> group) override;

private:
    const TsKdDwgView& mView;
    std::vector<std::unique_ptr<ThreadFaceCandidate>> mCandidates;
};

// The first pass must finish for the whole group before the second starts: a plain face is
// measured against the threaded faces' ranges, and the faces come in no useful order.
void ThreadFaceQuadtree::processGroup(std::vector<dual_quadTree_node*> group)
{
    std::vector<ThreadFaceCandidate*> cs;
    for (dual_quadTree_node* n : group)
        cs.push_back(static_cast<ThreadFaceCandidate*>(n->data));
    // Pass 1: the faces of threaded features give their records' ranges.
    for (ThreadFaceCandidate* c : cs) {
        SURFACE* s = c->face->geometry();
        for (StagCursor cur(s); !cur.attribIteratorAtEnd(); cur.next()) {
            const TsDbObjectId fid = cur.leafFeature().id();
            const TsDbObject* feature = fid.isNull() ? nullptr : tsmePeekObject(fid);
            if (feature == nullptr || TsFwFeature::cast(feature) == nullptr || !isThreadedFeature(feature))
                continue;
            const TsFwFeatureId tagId = cur.featureId();
            TsFwThreadViewRecord* r = findOrAddThreadRecord(c->path, recordId(tagId), c->hidden);
            if (r == nullptr)
                return;
            if (KlvxExternalThreadFeat::cast(feature) != nullptr) {
                c->outerThread = true;
                // Pieces of a cosmetic thread numbered 1 and up leave before they get a record or
                // touch its range. The done mark also keeps the second pass from taking them for
                // plain neighbours.
                if (tagId.surfaceId() >= 1) {
                    c->done = true;
                    break;
                }
            }
            // The first face fixes the record's surface. Every later coordinate along the axis is
            // measured in that surface's frame, so replacing it would make the stored range and
            // origin meaningless.
            if (!r->hasGeometry) {
                r->surface = s;
                r->hasGeometry = true;
            }
            c->record = r;
            const cone* k = coneOf(r->surface);
            if (k != nullptr) {
                const cone* own = coneOf(s);
                if (own != nullptr && own->cylinder()) {
                    c->radius = own->base.major_axis.len();
                } else if (tagId.surfaceId() == 2) {
                    // Leaving before the range is merged keeps the tip from lengthening the
                    // threaded face, while the assigned record keeps the second pass from
                    // absorbing it.
                    break; // a drill point: assigned, no range
                }
                const interval range = FwHole::conicalFaceAxialRange(c->face, &r->surface->equation());
                if (!range.empty() && range.finite()) {
                    // An empty or infinite range is replaced, not merged, because joining with an
                    // infinite one would stay infinite. Otherwise the ranges join: [0, 10] and
                    // [10, 14] give [0, 14].
                    if (r->axialRange.empty() || !r->axialRange.finite())
                        r->axialRange = range;
                    else
                        r->axialRange |= range;
                }
                if (auto src = makeFeaturePointSource(feature)) {
                    const TsGePoint3d o = src->holePoint();
                    // The hole point is put in the same frame as the range, so that the second
                    // pass can tell on which side of the thread a neighbour lies.
                    r->axialOrigin = pointXInConeFrame(position(o.x, o.y, o.z), &r->surface->equation());
                }
            }
            break; // only the first threaded tag of a face
        }
    }
    // Pass 2: plain coaxial faces next to a thread's range, on its origin's side.
    for (ThreadFaceCandidate* p : cs) {
        if (p->done || p->record == nullptr || p->outerThread || !p->record->hasGeometry)
            continue;
        TsFwThreadViewRecord* R = p->record;
        for (ThreadFaceCandidate* q : cs) {
            // A record whose geometry came from an end-on face has no surface, and so no axis
            // frame to measure in.
            if (q->done || q->record != nullptr || R->surface == nullptr)
                continue;
            // Read afresh for each face, because a neighbour absorbed earlier in this loop has
            // moved an end, and the next face may meet the new end.
            const interval I2 = R->axialRange;
            const double x0 = R->axialOrigin;
            const interval I3 = FwHole::conicalFaceAxialRange(q->face, &R->surface->equation());
            if (I2.empty() || I3.empty() || !I2.finite() || !I3.finite())
                continue;
            const bool touch = I3.end_pt() + kResabs >= I2.start_pt() && I3.start_pt() - kResabs <= I2.end_pt();
            // Overlap is not enough, the ends must coincide: against [5, 20], the face [0, 5]
            // meets, while [3, 8] only touches and is left out.
            const bool meet = std::fabs(I3.end_pt() - I2.start_pt()) <= kResabs ||
                              std::fabs(I3.start_pt() - I2.end_pt()) <= kResabs;
            const double s3 = I3.start_pt(), s2 = I2.start_pt();
            // Only faces between the thread and its origin count. With the origin at 0 and the
            // thread on [5, 20], a face on [0, 5] is joined and the range becomes [0, 20]; a face
            // on [20, 25] meets the far end but starts beyond 5 and is refused.
            const bool side = s2 < x0 ? (s2 - kResabs <= s3 && s3 <= x0 + kResabs)
                                      : (x0 - kResabs <= s3 && s3 <= s2 + kResabs);
            if (!touch || !meet || !side)
                continue;
            // Marked so that no other record of the group takes the same face as well.
            q->done = true;
            interval u = I2;
            u |= I3;
            R->axialRange = u;
        }
    }
}

// The view's hidden-line condition for curved side edges (circles and splines seen
// from the side stand for no thread line).
bool noCurvedSideEdges(const TsKdDwgView& view) { return view.hiddenLineMode() != 0 || view.displayKind() == 1 || view.displayKind() == 2; }

void eraseAnnotation(const TsDbObjectId& id)
{
    // An annotation that cannot be opened for write, or is erased already, is left alone, so
    // calling this twice for one id does no harm.
    DbRef<TsDbObject> a(id, TsDb::kForWrite);
    if (a.isOpen() && !a->isErased())
        a->erase();
}

// The angle of a point on the record's thread circle (about its normal, from its major axis).
double angleOn(const ThreadCircle& c, const TsGePoint3d& p)
{
    const TsGeVector3d x = c.major.normal(), y = c.normal.normal().crossProduct(x);
    // Distance from the centre and offset along the normal do not affect the angle. The result
    // lies between -pi and pi: a point on the major axis gives 0, one on the negative y axis gives
    // -pi/2.
    const TsGeVector3d v = p - c.centre;
    return std::atan2(v.dotProduct(y), v.dotProduct(x));
}

// The arc a circular edge of an end-on face covers on the record's circle.
void addEdgeArc(TsFwThreadViewRecord& r, EDGE* edge, const TsGeMatrix3d& T)
{
    if (edge->geometry() == nullptr || edge->geometry()->equation().type() != ellipse_type)
        return;
    const auto& el = static_cast<const ellipse&>(edge->geometry()->equation());
    double s = angleOn(r.circle, T * pt(edge->start_pos())), e = angleOn(r.circle, T * pt(edge->end_pos()));
    // An edge whose normal faces against the circle's runs the other way round, so its ends are
    // swapped to keep arcs counterclockwise. From s = pi/2, e = 0 this gives -2pi and -3pi/2,
    // which the shift below turns into 0 and pi/2.
    if ((T * vec(el.normal)).dotProduct(r.circle.normal) < 0) {
        double s2 = e - kTwoPi, e2 = s - kTwoPi;
        if (e2 < s2)
            e2 += kTwoPi;
        s = s2, e = e2;
    }
    // Coinciding ends mean a closed edge, which covers the full turn and not nothing.
    if (std::fabs(s - e) <= kResabs)
        e += kTwoPi;
    // These steps leave e above 0, s below 2pi and e after s. An arc across the half turn, s = 3.0
    // and e = -3.0, becomes 9.283 and 3.283, then 3.0 and -3.0 again, and at last 3.0 and 3.283.
    while (e <= 0)
        s += kTwoPi, e += kTwoPi;
    if (s >= kTwoPi)
        s -= kTwoPi, e -= kTwoPi;
    if (e <= s)
        e += kTwoPi;
    const double add[2] = {s, e};
    mergeAngularRange(r.angularRange, add);
}

// A thread source's numbers as a drawing can use them; false (with a message) for a
// diameter or length that is no positive finite number up to kMaxThreadSize.
bool usableSource(const FeaturePointSource& s)
{
    // Zero passes; a negative, infinite or undefined number, or one above the limit, rejects the
    // whole source.
    const double values[] = {s.threadMajorDiameter(), s.threadMinorDiameter(), s.threadLength()};
    for (double v : values)
        if (!std::isfinite(v) || v < 0 || v > kMaxThreadSize) {
            tsutPrintf("\nThread annotation not drawn: a thread size is no usable number (%g).\n", v);
            return false;
        }
    return true;
}

} // namespace

double pointXInConeFrame(const position& point, const surface* s)
{
    if (s == nullptr || s->type() != cone_type)
        return 0.0;
    const auto& c = static_cast<const cone&>(*s);
    // The % is the dot product, so the result is signed: with the base centre at z = 2 and the
    // normal along +z, a point at z = 7 gives 5 and one at z = 0 gives -2.
    return (point - c.base.centre) % c.base.normal;
}

TsGeMatrix3d instancePathTransform(const std::vector<TsDbObjectId>& path)
{
    TsGeMatrix3d m;
    for (const TsDbObjectId& id : path)
        if (const auto* ref = TsDbBlockReference::cast(tsmePeekObject(id)))
            m = m * ref->blockTransform();
    return m;
}

bool isThreadedFeature(const TsDbObject* feature)
{
    // A hole is decided here by its tapped flag alone; an untapped one is not tried as a cosmetic
    // thread.
    if (const auto* hole = feature != nullptr ? TsFwHoleFeat::cast(feature) : nullptr)
        return hole->isTapped() != 0;
    return feature != nullptr && KlvxExternalThreadFeat::cast(feature) != nullptr;
}

bool viewHasAlignedSection(const TsKdDwgView& view)
{
    return view.isSectioned() && TsFwAlignedSection::cast(tsmePeekObject(view.getSection())) != nullptr;
}

bool viewHasUnfoldingSection(const TsKdDwgView& view)
{
    if (!view.isSectioned())
        return false;
    const TsDbObject* s = tsmePeekObject(view.getSection());
    if (s == nullptr)
        return false;
    if (TsFwAlignedSection::cast(s) != nullptr)
        return true;
    // Recognised by class name along the chain of parents, so classes derived from the radial
    // section count too.
    for (const TsRxClass* c = s->isA(); c != nullptr; c = c->myParent())
        if (std::strcmp(c->name(), "TsFwRadialSection") == 0)
            return true;
    return false;
}

void resetThreadRegistry(TsKdDwgView& view)
{
    TsFwThreadViewRegistry& registry = TsFwThreadViewRegistry::instance();
    // Cleared before the early return, so that a view without annotations does not inherit another
    // view's records.
    registry.clear();
    if (view.noAnnotation())
        return;
    for (const TsDbObjectId& id : tskdGetAllAnnotations(view.objectId(), TsFwTapHoleDisp::desc())) {
        DbRef<TsFwTapHoleDisp> a(id, TsDb::kForRead);
        if (!a.isOpen())
            continue;
        const TsDbObjectId feature = a->featureId().leafFeature().id();
        const TsDbObjectId part = a->bodyInstance();
        // No feature, no occurrence, or a part that is gone: it can never be drawn again.
        if (feature.isNull() || part.isNull() || part.isErased() || a->getInstanceIds().empty()) {
            // The read access must end first, since eraseAnnotation opens the same object for
            // write.
            a.release();
            eraseAnnotation(id);
            continue;
        }
        // The record carries the old annotation's id, which lets openOrMake reuse that object and
        // finishThreadPass erase it if it is not redrawn.
        registry.add(std::make_unique<TsFwThreadViewRecord>(id, a->getInstanceIds(), a->featureId()));
    }
}

bool collectViewThreads(TsKdDwgView& view)
{
    invalidateTapHolePropSet();
    if (view.noAnnotation())
        return false;
    ThreadFaceQuadtree tree(view);
    std::vector<TsKdViewEntity*> entities;
    view.getDisplay()->getViewEntities(entities);
    const bool unfolding = viewHasUnfoldingSection(view);
    const bool curvedOff = noCurvedSideEdges(view);
    const TsGeVector3d viewZ = view.getZDirection().normal();
    TsGeVector3d viewX, z;
    view.getXZDirections(viewX, z);
    BODY* cut = tskdViewCutBodyInUpdate(view.objectId());
    // A face turns up once for each of its shown edges; the set lets it through the first time
    // only.
    std::set<std::pair<FACE*, TsDbObjectId>> handled;
    for (const TsKdViewEntity* e : entities) {
        const std::vector<TsDbObjectId>& path = e->sourceSubentPath().objectIds();
        if (path.empty() || TsFwPart::cast(tsmePeekObject(path.back())) == nullptr)
            continue;
        ENTITY* k = sourceOf(*e, cut);
        std::vector<FACE*> faces;
        if (auto* edge = dynamic_cast<EDGE*>(k)) {
            if (edge->geometry() == nullptr || edge->coedge() == nullptr)
                continue;
            FACE *f1 = nullptr, *f2 = nullptr;
            // A shown edge stands for the faces on both its sides; an open edge may have just one,
            // hence the null test.
            edge_manifold_faces(edge, f1, f2);
            for (FACE* f : {f1, f2})
                if (f != nullptr)
                    faces.push_back(f);
        } else if (auto* face = dynamic_cast<FACE*>(k)) {
            faces.push_back(face);
        }
        if (faces.empty())
            continue;
        const TsGeMatrix3d T = instancePathTransform(path);
        for (FACE* face : faces) {
            const cone* c = coneOf(face->geometry());
            if (c == nullptr)
                continue;
            const TsGePoint3d K = T * pt(c->base.centre);
            const TsGeVector3d A = (T * vec(c->base.normal)).normal();
            // Unfolding sections look along their own normals; the stand-in keeps to
            // the view's direction with the wider tolerance.
            const double tol = unfolding ? 0.005 : 0.00001;
            // The cosine of the angle between axis and view direction: 0 is side-on, 1 is end-on.
            // An axis tilted one degree out of the sheet gives about 0.0175, which is neither
            // under both tolerances, and the face is skipped.
            const double d = std::fabs(A.dotProduct(viewZ));
            const bool sideOn = d < tol, endOn = d > 1 - tol;
            if (!sideOn && !endOn)
                continue;
            if (!handled.insert({face, path.back()}).second)
                continue;
            const bool hidden = e->isHidden();
            if (sideOn) {
                if (curvedOff && (dynamic_cast<const TsKdViewEdgeCircle*>(e) != nullptr ||
                                  dynamic_cast<const TsKdViewEdgeSpline*>(e) != nullptr))
                    continue;
                tree.addFace(path, hidden, face, K, A);
                continue;
            }
            // Unlike processGroup, this loop goes on after a match, so a face tagged by several
            // threaded features feeds a record for each.
            for (StagCursor cur(face->geometry()); !cur.attribIteratorAtEnd(); cur.next()) {
                const TsDbObjectId fid = cur.leafFeature().id();
                const TsDbObject* feature = fid.isNull() ? nullptr : tsmePeekObject(fid);
                if (feature == nullptr || TsFwFeature::cast(feature) == nullptr || !isThreadedFeature(feature))
                    continue;
                TsFwThreadViewRecord* r = findOrAddThreadRecord(path, recordId(cur.featureId()), hidden);
                if (r == nullptr)
                    continue;
                // The first face fixes the circle's centre and axes. Arcs from later faces of the
                // same feature are measured against them, which is what makes their angles
                // mergeable.
                if (!r->hasGeometry) {
                    r->hasGeometry = true;
                    r->circle.centre = pt(c->base.centre);
                    r->circle.normal = viewZ;
                    r->circle.major = viewX.normal() * c->base.major_axis.len();
                }
                ENTITY_LIST edges;
                if (api_get_edges(face, edges).ok())
                    for (int i = 0; i < edges.count(); ++i)
                        addEdgeArc(*r, static_cast<EDGE*>(edges[i]), TsGeMatrix3d());
            }
        }
    }
    // The side-on records get their ranges only here, through processGroup, once the tree holds
    // all the view's faces. The records then point at surfaces of the scanned bodies, so those
    // must outlive the drawing step.
    tree.search(1e-4);
    return true;
}

void finishThreadPass()
{
    TsFwThreadViewRegistry& registry = TsFwThreadViewRegistry::instance();
    // A record that was skipped or failed to draw still has its flag unset, which is how
    // annotations of vanished threads are removed.
    for (TsFwThreadViewRecord* r : registry.all())
        if (!r->refreshed && !r->annotation.isNull())
            eraseAnnotation(r->annotation);
    registry.clear();
    invalidateTapHolePropSet();
}

namespace {

// The record's annotation of class C set up for this update, or a new one; null
// when none can be made.
template <class C>
C* openOrMake(TsKdDwgView& view, TsFwThreadViewRecord& r, DbRef<TsDbObject>& holder)
{
    if (!r.annotation.isNull()) {
        holder.setId(r.annotation);
        holder.open(TsDb::kForWrite);
        if (holder.isOpen() && !holder->isErased()) {
            if (C* a = C::cast(holder.get())) {
                // Reuse keeps the object and its id in the drawing; only its feature, path and
                // hidden state are set anew.
                a->setUp(r.featureId, r.instancePath, r.hidden);
                return a;
            }
            // The existing object is of the other class, as when a thread once seen end-on is now
            // seen from the side. It cannot be converted, so it is erased and a new one made.
            holder->erase();
        }
        holder.release();
        r.annotation = TsDbObjectId();
    }
    auto* a = new C(view.objectId(), r.featureId, r.instancePath, r.hidden);
    TsDbObjectId id;
    if (tskdAddAnnotation(view.objectId(), a, id) != Tsrn::eOk) {
        // An object that was not added to the database still belongs to this function.
        delete a;
        return nullptr;
    }
    // Closed and opened again through the holder, so that the holder alone controls the access, as
    // it does for a reused annotation.
    a->close();
    holder.setId(id);
    holder.open(TsDb::kForWrite);
    r.annotation = id;
    return holder.isOpen() ? C::cast(holder.get()) : nullptr;
}

// Keeps an annotation that drew something; erases one that did not.
bool keepIfDrawn(TsFwTapHoleDisp* a)
{
    // Invisible entities count too: a circle outside the viewports is hidden, not erased, and its
    // annotation stays for the next update.
    for (const TsDbObjectId& id : a->entities())
        if (!id.isNull() && !id.isErased())
            return true;
    a->erase();
    return false;
}

} // namespace

void updateThreadAnnotations(TsKdDwgView& view, const TsGeMatrix3d& occurrence,
                             const std::vector<TsDbObjectId>& path)
{
    TsFwThreadViewRegistry& registry = TsFwThreadViewRegistry::instance();
    if (path.empty() || !registry.hasPathEnd(path.back()))
        return;
    bool mirrored = false;
    {
        FwObjectRead<TsFwPart> part(path.back());
        if (!part)
            return;
        mirrored = part->isMirrored();
    }
    // The early returns stand above this call; from here on the loop leaves records with continue,
    // so that the matching terminate is reached.
    VPClipper::init(&view);
    const TsGeVector3d viewDir = view.getZDirection().normal();
    const bool suppress = TsFwTapHoleDisp::viewSuppressesHidden(&view);
    // An unfolding section turns each stretch of its cut into the view plane: a
    // thread is drawn turned as the cut near its origin is (and its faces, taken
    // from the turned cut, are turned back into the part).
    TsKdSection* section = nullptr;
    if (viewHasUnfoldingSection(view) && tsdbOpenObject(section, view.getSection(), TsDb::kForRead) != Tsrn::eOk)
        section = nullptr;
    // Holds a reference to the pointer and closes the section, if one was opened, on leaving the
    // function.
    struct Closer {
        TsKdSection*& s;
        ~Closer()
        {
            if (s != nullptr)
                s->close();
        }
    } closer{section};
    for (TsFwThreadViewRecord* r : registry.all()) {
        // The registry check above compared only the end of the path; here the full path must
        // match, so that each occurrence draws its own records. A hidden record passed over here
        // stays unrefreshed, and finishThreadPass erases its annotation.
        if (!r->hasGeometry || (r->hidden && suppress) || r->instancePath != path)
            continue;
        const TsDbObjectId fid = r->featureId.leafFeature().id();
        FwObjectRead<TsFwFeature> feature(fid);
        std::unique_ptr<FeaturePointSource> source = makeFeaturePointSource(feature.get());
        if (source == nullptr || source->threadKind() == 0 || !usableSource(*source))
            continue;
        const TsGeMatrix3d P = tskdFeatUtil::getParentFeatureXForm(r->featureId);
        TsGeMatrix3d turn;
        if (section != nullptr) {
            TsGePoint3d origin = P * source->holePoint();
            // The mirror acts in part coordinates: after the feature's transform and before the
            // occurrence's. The axis below follows the same order.
            if (mirrored)
                origin.z = -origin.z;
            turn = section->getSectionRotation(occurrence * origin);
        }
        const TsGeMatrix3d shown = turn * occurrence;
        const TsGeMatrix3d unturn = turn.inverse();
        TsGeVector3d axis = P * source->axisDirection();
        if (mirrored)
            axis.z = -axis.z;
        axis = shown * axis;
        // Written as a negation so that an undefined length is rejected along with a zero one.
        if (!(axis.length() > kResabs))
            continue;
        axis = axis.normal();
        TsGePoint3d front, back;
        double length = 0;
        if (r->surface != nullptr && !r->axialRange.empty() && r->axialRange.finite()) {
            const surface* s = &r->surface->equation();
            length = r->axialRange.length();
            const TsGePoint3d p1 = unturn * pt(FwHole::coneAxisPointAt(r->axialRange.start_pt(), s));
            const TsGePoint3d p2 = unturn * pt(FwHole::coneAxisPointAt(r->axialRange.end_pt(), s));
            // The range follows the cone's normal, which may run against the feature's axis. For a
            // range [0, 20] in that case the product is negative, and the front is the point at
            // 20.
            const bool forward = (shown * (p2 - p1)).dotProduct(axis) > 0;
            front = forward ? p1 : p2;
            back = forward ? p2 : p1;
        }
        const double d = std::fabs(axis.dotProduct(viewDir));
        DbRef<TsDbObject> holder;
        TsFwTapHoleDisp* made = nullptr;
        // The axis already includes the section's turn, so one narrow tolerance serves every view.
        // An axis that is neither end-on nor side-on leaves the record unrefreshed.
        if (d > 1 - 1e-5) {
            if (auto* a = openOrMake<TsFwTapHoleCircDisp>(view, *r, holder)) {
                a->compute(*source, shown, r->angularRange);
                made = a;
            }
        } else if (d < 1e-5 && r->surface != nullptr) {
            if (auto* a = openOrMake<TsFwTapHoleLineDisp>(view, *r, holder)) {
                a->compute(*source, shown, front, length, false);
                made = a;
            }
        } else {
            continue;
        }
        // When nothing was drawn keepIfDrawn has already erased the annotation, so the id is
        // dropped and finishThreadPass does not try it again.
        if (made != nullptr && keepIfDrawn(made))
            r->refreshed = true;
        else
            r->annotation = TsDbObjectId();
    }
    VPClipper::terminate();
}

} // namespace FwDrawing
