/*
 * Keeps an oriented straight line for the place where two named faces meet. compute resolves both
 * faces in the body, and findOrientedStraightUsingFaces takes the line from an edge they share or,
 * if they share none, from the intersection of their surfaces. The line's previous direction and
 * the kNotConcave flag carry over from one compute to the next and help settle which way the new
 * line runs. getTarget hands out a copy of the cached line, moved and mirrored as needed, so a
 * line must have been stored before it is called.
 */
#include "TsFwOrientedStraightRefId.h"

#include "acisutil/FwKernelBulletin.h"
#include "acisutil/FwKernelFiling.h"
#include "app/msgfile/MessageFile.h"
#include "depid/EdgeGeomResolver.h"
#include "depid/FwArrayInstance.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/intersect.h>
#include <gkr/loops.h>
#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwOrientedStraightRefId, TsFwDepId, "OSTREFID");

namespace {

FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

void reverse(straight& s)
{
    s.direction = -s.direction;
    s.refresh();
}

// The pointer leads into the edge's own curve and is good only as long as that curve is. Null
// means no edge, no curve, or a curve that is not straight.
const straight* lineOf(const EDGE* e)
{
    const CURVE* c = e != nullptr ? e->geometry() : nullptr;
    return c != nullptr && c->equation().type() == straight_type ? &static_cast<const straight&>(c->equation())
                                                                 : nullptr;
}

// The edge's coedge in the face's loop (its own, else its partner).
COEDGE* coedgeOn(const EDGE* e, const FACE* face)
{
    COEDGE* c = e->coedge();
    if (c != nullptr && faceOf(c) != face && c->partner() != nullptr)
        c = c->partner();
    return c;
}

// The edge's line, running the way the edge runs in the face's loop.
straight orientedLine(const EDGE* e, const FACE* face)
{
    // The edge must be straight, as lineOf is dereferenced unchecked; the callers test this first.
    straight s = *lineOf(e);
    const COEDGE* c = coedgeOn(e, face);
    // The edge's sense is relative to its curve and the coedge's sense relative to the edge. Two
    // reversals cancel, so only differing senses turn the line round.
    if (c != nullptr && c->sense() != e->sense())
        reverse(s);
    return s;
}

// Convexity codes 2, 4 and 7 are the concave ones.
bool isEdgeNotConcave(const EDGE* e)
{
    int code = 0;
    auto* edge = const_cast<EDGE*>(e);
    // The convexity is taken at the start of the edge. If the kernel fails, code 0 makes the edge
    // count as not concave.
    if (!api_edge_convexity_param(edge, edge->start_param(), code).ok())
        code = 0;
    return code != 2 && code != 4 && code != 7;
}

// Opposite directions still count as one line: the cross product of (0, 0, 1) and (0, 0, -1) has
// length 0.
bool isSameInfiniteLine(const EDGE* a, const EDGE* b)
{
    const straight* la = lineOf(a);
    const straight* lb = lineOf(b);
    return la != nullptr && lb != nullptr && test_point(*la, lb->root_point) &&
           (la->direction * lb->direction).len() < resnor;
}

// Edges are matched by identity. The result follows the order of f1's edges, which decides the
// edge lineFromCommonEdges looks at first.
std::vector<EDGE*> commonEdgesOfFaces(FACE* f1, FACE* f2)
{
    ENTITY_LIST e1, e2;
    api_get_edges(f1, e1);
    api_get_edges(f2, e2);
    std::vector<EDGE*> out;
    for (ENTITY* e = e1.first(); e; e = e1.next())
        if (e2.lookup(e) >= 0)
            out.push_back(static_cast<EDGE*>(e));
    return out;
}

const plane* planeOf(const FACE* f)
{
    return f != nullptr && f->geometry() != nullptr && f->geometry()->equation().type() == plane_type
               ? &static_cast<const plane&>(f->geometry()->equation())
               : nullptr;
}

// The face must be planar, since planeOf is dereferenced unchecked.
vector outwardNormal(const FACE* f)
{
    const vector n = planeOf(f)->normal;
    return f->sense() == REVERSED ? -n : n;
}

Fw::Status lineFromCommonEdges(std::unique_ptr<straight>& out, FACE* f1, const std::vector<EDGE*>& common,
                               const unit_vector* previous, bool convex, EDGE*& chosen)
{
    std::vector<EDGE*> straights;
    for (EDGE* e : common)
        if (lineOf(e) != nullptr)
            straights.push_back(e);
    // Collinear pieces of a split edge count as one line, so they do not use up the limit of two
    // below.
    std::vector<EDGE*> distinct;
    for (EDGE* e : straights)
        if (std::none_of(distinct.begin(), distinct.end(), [&](EDGE* d) { return isSameInfiniteLine(d, e); }))
            distinct.push_back(e);
    if (distinct.empty() || distinct.size() > 2)
        return FwDepId::eNotFound;
    chosen = straights[0];
    straight line = orientedLine(chosen, f1);
    if (common.size() > 1 && previous != nullptr) {
        vector v = *previous;
        // previous belongs to the stored convexity. With the face normals unchanged, going from
        // convex to concave reverses the way the edge runs in the first face's loop, so previous
        // is negated before it is compared.
        if (isEdgeNotConcave(chosen) != convex)
            v = -v;
        // Take a flat face that meets a curved one along two parallel edges, running +z and -z in
        // the flat face's loop. If previous is -z and the convexity is unchanged, the +z edge
        // gives a dot product of -1 and the second edge is taken.
        if (v % line.direction < 0.0 && straights.size() > 1) {
            chosen = straights[1];
            line = orientedLine(chosen, f1);
        }
    }
    out = std::make_unique<straight>(line);
    return Fw::eOk;
}

// Whether the line crosses the outer boundary of the face; 5000 when the face
// has no outer loop or the kernel fails.
Fw::Status lineCrossesOuterLoop(FACE* face, const straight& line, bool& crosses)
{
    crosses = false;
    LOOP* outer = nullptr;
    for (LOOP* loop = face->loop(); loop != nullptr && outer == nullptr; loop = loop->next()) {
        logical external = 0;
        if (api_loop_external(loop, &external).ok() && external)
            outer = loop;
    }
    if (outer == nullptr || outer->coedges().empty())
        return FwDepId::eNotFound;
    for (COEDGE* c : outer->coedges()) {
        EDGE* e = c->edge();
        if (e == nullptr || e->geometry() == nullptr)
            continue;
        std::vector<position> points;
        if (!int_cur_cur(line, e->geometry()->equation(), points, resabs).ok())
            return FwDepId::eNotFound;
        // The intersection is made with the edge's whole curve, so each point must also pass
        // pointOnEdge.
        for (const position& p : points)
            if (pointOnEdge(e, p)) {
                crosses = true;
                return Fw::eOk;
            }
    }
    return Fw::eOk;
}

// Whether two planar faces meet convexly, from where each lies against the
// other's plane; 5000 when they are not planes or the line crosses a face.
Fw::Status convexityOfPlanarFacePair(FACE* f1, FACE* f2, const straight& line, bool& convex)
{
    if (planeOf(f1) == nullptr || planeOf(f2) == nullptr)
        return FwDepId::eNotFound;
    // The test below looks at one vertex of each face. That vertex can speak for the whole face
    // only if the line does not cut through the face's outer boundary.
    for (FACE* f : {f1, f2}) {
        bool crosses = false;
        if (lineCrossesOuterLoop(f, line, crosses) != Fw::eOk || crosses)
            return FwDepId::eNotFound;
    }
    const vector a = outwardNormal(f1), b = outwardNormal(f2);
    auto firstPoint = [](FACE* f) {
        LOOP* l = f->loop();
        const COEDGE* c = l != nullptr && !l->coedges().empty() ? l->coedges().front() : nullptr;
        return c != nullptr && c->edge() != nullptr ? c->edge()->start()->geometry()->coords() : position();
    };
    // For a box with its top at z = 10 and a side at x = 10, the top's vertex (0, 0, 10) gives m1
    // = -10 and the side's vertex (10, 0, 0) gives m2 = -10. Both lie behind the other plane, so
    // the pair is convex.
    const double m1 = (firstPoint(f1) - planeOf(f2)->root_point) % b;
    const double m2 = (firstPoint(f2) - planeOf(f1)->root_point) % a;
    // One face behind and the other in front gives no answer. A vertex exactly on the plane counts
    // as in front.
    if ((m1 < 0) != (m2 < 0))
        return FwDepId::eNotFound;
    convex = m1 < 0;
    return Fw::eOk;
}

void orientLineByPlanarFaces(FACE* f1, FACE* f2, straight& line, bool convex)
{
    if (planeOf(f1) == nullptr || planeOf(f2) == nullptr)
        return;
    // For normals (0, 0, 1) and (1, 0, 0) the cross product is (0, 1, 0), so a convex pair runs
    // along +y and a concave one along -y. This is the way the edge would run in the loop of f1,
    // so swapping the faces reverses the line.
    vector d = outwardNormal(f1) * outwardNormal(f2);
    if (!convex)
        d = -d;
    if (line.direction % d < 0)
        reverse(line);
}

// convex comes in as the stored convexity and is changed only when the faces give a measured one.
Fw::Status lineFromFaceIntersection(std::unique_ptr<straight>& out, FACE* f1, FACE* f2, bool& convex,
                                    const unit_vector* previous)
{
    std::vector<curve*> curves;
    outcome result;
    {
        FwAcisUtil::FwKernelBulletin board(result);
        result = int_surf_surf(f1->geometry()->equation(), f2->geometry()->equation(), curves);
    }
    // The curves belong to this function. A single curve goes to the smart pointer; after a
    // failure or with any other number, the loop below deletes them all. A plane cutting a
    // cylinder in two lines therefore gives eNotFound.
    std::unique_ptr<curve> only(result.ok() && curves.size() == 1 ? curves[0] : nullptr);
    if (!only)
        for (curve* c : curves)
            delete c;
    if (!only || only->type() != straight_type)
        return FwDepId::eNotFound;
    straight line = static_cast<const straight&>(*only);
    bool c = convex;
    // A convexity measured on the faces comes first and fixes the direction. Failing that the
    // previous direction is kept, and without one the stored convexity is used. Faces that are not
    // both planar, with no previous direction, leave the line as the intersection gave it.
    if (convexityOfPlanarFacePair(f1, f2, line, c) == Fw::eOk) {
        convex = c;
        orientLineByPlanarFaces(f1, f2, line, convex);
    } else if (previous != nullptr) {
        if (*previous % line.direction < 0)
            reverse(line);
    } else {
        orientLineByPlanarFaces(f1, f2, line, convex);
    }
    out = std::make_unique<straight>(line);
    return Fw::eOk;
}

} // namespace

// The given face becomes the first one, and the line runs as the edge does in that face's loop. If
// the edge is not straight, only the face names are stored.
TsFwOrientedStraightRefId::TsFwOrientedStraightRefId(const DbRef__TsFwBodyId& bodyId, const EDGE* edge,
                                                     const FACE* face)
    : TsFwDepId(bodyId)
{
    FACE* a = nullptr;
    FACE* b = nullptr;
    if (edge != nullptr)
        edge_manifold_faces(const_cast<EDGE*>(edge), a, b);
    FACE* other = face == a ? b : a;
    mFirst = TsFwFaceIdResolver(const_cast<FACE*>(face));
    mSecond = TsFwFaceIdResolver(other);
    if (lineOf(edge) != nullptr) {
        mLine = std::make_unique<straight>(orientedLine(edge, face));
        setEdgeConvexityBit(edge);
    }
}

// No line is stored here, so getTarget has nothing to return until compute has run. That first
// compute has no previous direction to go by.
TsFwOrientedStraightRefId::TsFwOrientedStraightRefId(const DbRef__TsFwBodyId& bodyId, const EDGE* edge)
    : TsFwDepId(bodyId)
{
    FACE* a = nullptr;
    FACE* b = nullptr;
    if (edge != nullptr)
        edge_manifold_faces(const_cast<EDGE*>(edge), a, b);
    mFirst = TsFwFaceIdResolver(a);
    mSecond = TsFwFaceIdResolver(b);
    if (edge != nullptr)
        setEdgeConvexityBit(edge);
}

// Each object owns its line, so copying makes a new one instead of sharing it.
TsFwOrientedStraightRefId::TsFwOrientedStraightRefId(const TsFwOrientedStraightRefId& other)
    : TsFwDepId(other), mFirst(other.mFirst), mSecond(other.mSecond),
      mLine(other.mLine ? std::make_unique<straight>(*other.mLine) : nullptr), mStatus(other.mStatus)
{}

TsFwOrientedStraightRefId& TsFwOrientedStraightRefId::operator=(const TsFwOrientedStraightRefId& other)
{
    if (this != &other) {
        TsFwDepId::operator=(other);
        mFirst = other.mFirst;
        mSecond = other.mSecond;
        mLine = other.mLine ? std::make_unique<straight>(*other.mLine) : nullptr;
        mStatus = other.mStatus;
    }
    return *this;
}

void TsFwOrientedStraightRefId::setEdgeConvexityBit(const EDGE* edge)
{
    if (isEdgeNotConcave(edge))
        setFlagBitOn(kNotConcave);
    else
        setFlagBitOff(kNotConcave);
}

// Returns eOk for a line from a shared edge and eIndirectResolution for one from the surfaces.
// Faces that share edges but yield no usable line give eNotFound, without trying the surfaces. On
// success the convexity flag is brought up to date for the next compute.
Fw::Status TsFwOrientedStraightRefId::findOrientedStraightUsingFaces(std::unique_ptr<straight>& out, FACE* first,
                                                                     FACE* second, const unit_vector* previous)
{
    const std::vector<EDGE*> common = commonEdgesOfFaces(first, second);
    if (!common.empty()) {
        EDGE* chosen = nullptr;
        const Fw::Status st = lineFromCommonEdges(out, first, common, previous, isFlagBitOn(kNotConcave), chosen);
        if (st == Fw::eOk)
            setEdgeConvexityBit(chosen);
        return st;
    }
    bool convex = isFlagBitOn(kNotConcave);
    if (lineFromFaceIntersection(out, first, second, convex, previous) != Fw::eOk)
        return FwDepId::eNotFound;
    if (convex != isFlagBitOn(kNotConcave)) {
        if (convex)
            setFlagBitOn(kNotConcave);
        else
            setFlagBitOff(kNotConcave);
    }
    return FwDepId::eIndirectResolution;
}

Fw::Status TsFwOrientedStraightRefId::compute(const TsFwComputeContext& ctx)
{
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    // The old direction must be saved before the line is reset. If this compute fails the line
    // stays empty, so the next one has only the convexity flag to orient by.
    std::unique_ptr<unit_vector> previous;
    if (mLine)
        previous = std::make_unique<unit_vector>(mLine->direction);
    mLine.reset();
    FACE* first = nullptr;
    FACE* second = nullptr;
    // Only eNotFound or a null face stops here; any other status that comes with a face is
    // accepted.
    if (mFirst.compute(getBodyId(), first) == FwDepId::eNotFound || first == nullptr ||
        mSecond.compute(getBodyId(), second) == FwDepId::eNotFound || second == nullptr)
        return mStatus = FwDepId::eNotFound;
    std::unique_ptr<straight> line;
    mStatus = findOrientedStraightUsingFaces(line, first, second, previous.get());
    if (mStatus == FwDepId::eNotFound)
        return FwDepId::eNotFound;
    // An indirect resolution remains visible in mStatus, but the caller gets eOk for it as well.
    mLine = std::move(line);
    return Fw::eOk;
}

// Exclusion is tested first, so an excluded reference reports that even when its line is missing
// too.
Fw::Status TsFwOrientedStraightRefId::getTarget(straight& out, int mirror) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    if (mStatus == FwDepId::eNotFound || !mLine)
        return FwDepId::eNotFound;
    // The array instance and the mirroring act on the copy, in that order, so repeated calls do
    // not add up.
    out = *mLine;
    if (isFlagBitOn(FwDepId::kMovedByArrayInstance)) {
        TsGeMatrix3d instance;
        FwDepId::copyArrayInstanceTransform(instance);
        out *= FwDepId::kernelTransf(instance);
    }
    if (mirror != 0 && !getBodyId().isNull()) {
        DbRef__TsFwPart p = part();
        if (p.open(TsDb::kForRead) == Tsrn::eOk)
            p->mirrorConvert(out);
    }
    return Fw::eOk;
}

// The order of the faces counts: the same edge referred to from its other face runs the other way
// and is not equal. The line, the status and the convexity flag are not compared.
int TsFwOrientedStraightRefId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* o = TsFwOrientedStraightRefId::cast(tsmePeekObject(other.id()));
    return o != nullptr && o->mFirst == mFirst && o->mSecond == mSecond ? 1 : 0;
}

TsMeDBString TsFwOrientedStraightRefId::userName() const { return TsMeDBString(messageOrDefault("Line", 93, 1)); }

Tsrn::ErrorStatus TsFwOrientedStraightRefId::subErase(bool erasing)
{
    // The line is dropped only if erasingForGood says so; otherwise it stays with the object.
    if (erasingForGood(erasing))
        mLine.reset();
    TsFwDepId::subErase(erasing);
    return Tsrn::eOk;
}

Fw::Status TsFwOrientedStraightRefId::transformBy(const TsGeMatrix3d& xform)
{
    backup();
    // Only the cached line moves, not the face names. The next compute uses the moved direction as
    // its previous one and then derives the line afresh from the faces.
    if (mStatus != FwDepId::eNotFound && mLine)
        *mLine *= FwDepId::kernelTransf(xform);
    return Fw::eOk;
}

Fw::Status TsFwOrientedStraightRefId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    mFirst.getSurfIdInResolvers(out);
    mSecond.getSurfIdInResolvers(out);
    return Fw::eOk;
}

// The cached line and its status stay as they are until the next compute.
void TsFwOrientedStraightRefId::removeFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    mFirst.removeFeature(feature);
    mSecond.removeFeature(feature);
}

void TsFwOrientedStraightRefId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                                const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mFirst.insertArrayParentBeforeChildren(arrayFeature, children);
    mSecond.insertArrayParentBeforeChildren(arrayFeature, children);
}

void TsFwOrientedStraightRefId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mFirst.setArrayInstance(arrayFeature, instance);
    mSecond.setArrayInstance(arrayFeature, instance);
}

void TsFwOrientedStraightRefId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features,
                                                      FwDepId::InstancePairs* pairs) const
{
    mFirst.getReferencedFeatures(features, pairs);
    mSecond.getReferencedFeatures(features, pairs);
}

void TsFwOrientedStraightRefId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                              FwDepId::InstancePairs* pairs) const
{
    mFirst.getDependencyGraphConnections(features, pairs);
    mSecond.getDependencyGraphConnections(features, pairs);
}

void TsFwOrientedStraightRefId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    const auto* o = TsFwOrientedStraightRefId::cast(&source);
    if (o == nullptr)
        return;
    // source may be this very object, so the resolvers are replicated from temporary copies, not
    // from the members being rewritten.
    mFirst.replicateFaceIdResolver(resolver, TsFwFaceIdResolver(o->mFirst), 0);
    mSecond.replicateFaceIdResolver(resolver, TsFwFaceIdResolver(o->mSecond), 0);
    // A line already present is kept; otherwise the replica gets its own copy, which also gives
    // its first compute a previous direction.
    if (o != this && o->mLine && !mLine)
        mLine = std::make_unique<straight>(*o->mLine);
    mStatus = o->mStatus;
}

Tsrn::ErrorStatus TsFwOrientedStraightRefId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    // dwgInFields makes the same filesNaming test, so both sides skip these fields together and
    // stay in step.
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    filer->writeInt32(static_cast<std::int32_t>(mStatus));
    mFirst.dwgOutFields(filer);
    mSecond.dwgOutFields(filer);
    if (mLine) {
        // The byte tells the reader whether a line follows: 1 for a line, 255 for none.
        filer->writeUInt8(1);
        FwAcisUtil::writeStraightToFiler(*mLine, filer);
    } else {
        filer->writeUInt8(255);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwOrientedStraightRefId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // Read into copies: a damaged record changes nothing.
    std::int32_t status = 0;
    filer->readInt32(&status);
    TsFwFaceIdResolver first = mFirst, second = mSecond;
    if ((es = filer->filerStatus()) != Tsrn::eOk || (es = first.dwgInFields(filer, version)) != Tsrn::eOk ||
        (es = second.dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    // Starting from 255 means no line, and any value other than 1 or 2 reads no geometry.
    std::uint8_t kind = 255;
    filer->readUInt8(&kind);
    std::unique_ptr<straight> line;
    if (kind == 1) {
        line = std::make_unique<straight>();
        FwAcisUtil::readStraightFromFiler(*line, filer);
    } else if (kind == 2) {
        // An ellipse is no line: read past it.
        ellipse skipped;
        FwAcisUtil::readEllipse(skipped, filer);
    }
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    // Only 0 and 5000 to 5999 are accepted, so 4999 or 6000 marks the record corrupt. The filer's
    // status is set as well, for callers that look there.
    if (status != 0 && !(status >= 5000 && status < 6000)) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    // The members are assigned only after every read and check has passed.
    mStatus = static_cast<Fw::Status>(status);
    mFirst = first;
    mSecond = second;
    mLine = std::move(line);
    return Tsrn::eOk;
}
