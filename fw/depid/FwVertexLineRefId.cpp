/*
 * Ties a straight line to a model vertex through three records: a face name, an edge descriptor
 * and a corner record. The constructor fills the corner, recordEdge then adds the edge and a face
 * beside it, and later edits, queries and filing are mostly handed on to the records in turn.
 * placeTarget takes a curve already found and moves it to its array instance and mirrored place.
 * The free functions help pick the vertex or edge by looking at the model in sketch coordinates
 * with the height dropped.
 */
#include "FwVertexLineRefId.h"

#include "depid/FwArrayInstance.h"
#include "depid/FwSketchTrace.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cmath>
#include <limits>

namespace {

const TsFwVersion kHeadParentsKept(2, 0, 0, 0);
const TsFwVersion kCachesKept(1, 2, 0, 20);

FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

position inSketchPlane(const position& p, const transf& sketch)
{
    const position local = p * sketch.inverse();
    return position(local.x(), local.y(), 0);
}

// The reference must already be in sketch coordinates, while the candidates and the answer are in
// model space. With the reference at the origin, candidates at sketch (3, 4, 9) and (6, 0, 0)
// measure 5 and 6, so the first wins in spite of its height. On a tie the earlier candidate stays,
// and out is left untouched when there are no candidates.
bool closestOf(const std::vector<position>& candidates, const position& reference, const transf& sketch,
               position& out)
{
    double best = std::numeric_limits<double>::infinity();
    bool found = false;
    for (const position& p : candidates) {
        const double d = (inSketchPlane(p, sketch) - reference).len();
        if (d < best) {
            best = d;
            out = p;
            found = true;
        }
    }
    return found;
}

} // namespace

namespace FwDepId {

bool isHVStraight(const CURVE* c, int type, const transf& sketch)
{
    if (c == nullptr || c->equation().type() != straight_type)
        return false;
    const vector d = static_cast<const straight&>(c->equation()).direction * sketch.inverse();
    // Only the shadow on the sketch plane is judged: a sketch direction of (0.6, 0, 0.8) flattens
    // to (0.6, 0, 0) and counts as running along x.
    const vector flat(d.x(), d.y(), 0);
    // A line standing across the sketch plane shows as a point: it runs
    // neither way.
    if (flat.len() < resnor)
        return false;
    if (type == 0)
        return std::fabs(flat.y()) < resnor;
    if (type == 1)
        return std::fabs(flat.x()) < resnor;
    return false;
}

// Answers the first match in the order the kernel lists the edges. The edge still belongs to the
// model, so the caller must not delete it.
EDGE* findHVEdgeAtVertex(int type, VERTEX* vertex, const transf& sketch)
{
    ENTITY_LIST edges;
    if (vertex == nullptr || !api_q_edges_around_vertex(vertex, edges).ok())
        return nullptr;
    for (ENTITY* e = edges.first(); e; e = edges.next())
        if (isHVStraight(static_cast<EDGE*>(e)->geometry(), type, sketch))
            return static_cast<EDGE*>(e);
    return nullptr;
}

bool closestEndVertexOnCurve(const BODY* body, const CURVE* c, const position& reference, const transf& sketch,
                             position& out)
{
    std::vector<position> candidates;
    if (body != nullptr)
        for (ENTITY* e : body->entities(GK_EDGE)) {
            auto* edge = static_cast<EDGE*>(e);
            // Curves are compared by address, so an edge on a separate curve of the same shape is
            // passed over.
            if (edge->geometry() != c)
                continue;
            // A closed edge may add the same point twice; that is harmless, since closestOf keeps
            // the first of equals.
            for (VERTEX* v : {edge->start(), edge->end()})
                if (v != nullptr)
                    candidates.push_back(v->geometry()->coords());
        }
    return closestOf(candidates, reference, sketch, out);
}

bool closestFacePointOnSurface(const BODY* body, const SURFACE* s, const position& reference, const transf& sketch,
                               position& out)
{
    std::vector<position> candidates;
    if (body != nullptr)
        for (ENTITY* f : body->entities(GK_FACE)) {
            // This too compares by address; several faces can share one surface, and the vertices
            // of each of them become candidates.
            if (static_cast<FACE*>(f)->geometry() != s)
                continue;
            ENTITY_LIST vertices;
            api_get_vertices(f, vertices);
            for (ENTITY* v = vertices.first(); v; v = vertices.next())
                candidates.push_back(static_cast<VERTEX*>(v)->geometry()->coords());
        }
    return closestOf(candidates, reference, sketch, out);
}

} // namespace FwDepId

FwVertexLineRefId::FwVertexLineRefId(const DbRef__TsFwBodyId& bodyId, const VERTEX* vertex)
    : TsFwDepId(bodyId), mCorner(bodyId, const_cast<VERTEX*>(vertex))
{}

// The descriptor is replaced for any non-null edge, but the face name is written only when a
// neighbouring face qualifies. Only the faces of the edge's first coedge and of its partner are
// tried, in that order.
void FwVertexLineRefId::recordEdge(const DbRef__TsFwBodyId& bodyId, EDGE* edge, const transf& sketch)
{
    if (edge == nullptr)
        return;
    mDescriptor = EdgeDescriptor(bodyId, edge);
    if (edge->coedge() == nullptr)
        return;
    for (FACE* f : {faceOf(edge->coedge()), faceOf(edge->coedge()->partner())})
        if (f != nullptr && f->geometry() != nullptr &&
            FwDepId::isPlanePerpendicularToSketch(&f->geometry()->equation(), sketch)) {
            mFaceId.initFromFace(f);
            return;
        }
}

bool FwVertexLineRefId::sameRecords(const FwVertexLineRefId& other) const
{
    return other.mFaceId == mFaceId && other.mCorner == mCorner && other.mDescriptor.isEqual(mDescriptor);
}

void FwVertexLineRefId::copyRecords(const FwVertexLineRefId& source, DGrNodeResolveDb* resolver)
{
    mFaceId.replicate(resolver, TsFwFeatureId(source.mFaceId), 0);
    mDescriptor.replicate(resolver, EdgeDescriptor(source.mDescriptor), 0);
    mCorner.replicate(resolver, CornerGeomResolver(source.mCorner), 0);
}

void FwVertexLineRefId::placeTarget(curve& c, int mirror) const
{
    // The array move comes before the mirroring, so mirrorConvert receives the curve already at
    // its instance. The two steps do not commute in general, so swapping them could put the target
    // elsewhere.
    if (isFlagBitOn(FwDepId::kMovedByArrayInstance)) {
        TsGeMatrix3d instance;
        FwDepId::copyArrayInstanceTransform(instance);
        c *= FwDepId::kernelTransf(instance);
    }
    // Without a body id, or when the part cannot be opened for reading, the curve keeps its
    // unmirrored place and no error is reported.
    if (mirror != 0 && !getBodyId().isNull()) {
        DbRef__TsFwPart p = part();
        if (p.open(TsDb::kForRead) == Tsrn::eOk)
            p->mirrorConvert(c);
    }
}

Tsrn::ErrorStatus FwVertexLineRefId::subErase(bool erasing)
{
    if (erasingForGood(erasing))
        mCorner.dropCache(true);
    TsFwDepId::subErase(erasing);
    return Tsrn::eOk;
}

void FwVertexLineRefId::postRestore(const TsFwVersion& drawingVersion)
{
    TsFwDepId::postRestore(drawingVersion);
    if (drawingVersion < kHeadParentsKept) {
        mFaceId.dropNullHeadParent();
        mDescriptor.postRestore();
        mCorner.postRestore();
    }
    if (drawingVersion < kCachesKept && !getBodyId().isNull())
        mCorner.compute(getBodyId());
}

Fw::Status FwVertexLineRefId::transformBy(const TsGeMatrix3d& xform)
{
    backup();
    // Only the corner is moved here; the edge and face are held by name and looked up again on
    // each target query.
    mCorner.transformBy(xform);
    return Fw::eOk;
}

Fw::Status FwVertexLineRefId::getSurfaceIdResolvers(TsFwSurfaceIdResolverTsMeValList& out) const
{
    out.push_back(mFaceId);
    mDescriptor.getSurfaceIdResolvers(out);
    return mCorner.getSurfaceIdResolvers(out);
}

void FwVertexLineRefId::removeFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    mDescriptor.removeFeature(feature);
    mCorner.removeFeature(feature);
}

void FwVertexLineRefId::insertArrayParentBeforeChildren(const DbRef__TsFwFeature& arrayFeature,
                                                        const TsFwFeatureTsMeDbRefArray& children)
{
    backup();
    mFaceId.insertArrayParentBeforeChildren(arrayFeature, children);
    mDescriptor.insertArrayParentBeforeChildren(arrayFeature, children);
    mCorner.insertArrayParentBeforeChildren(arrayFeature, children);
}

void FwVertexLineRefId::setArrayInstance(const DbRef__TsFwFeature& arrayFeature, long instance)
{
    backup();
    mFaceId.setParentArrayInstance(arrayFeature, instance);
    mDescriptor.setArrayInstance(arrayFeature, instance);
    mCorner.setArrayInstance(arrayFeature, instance);
}

void FwVertexLineRefId::getReferencedFeatures(TsFwFeatureTsMeDbRefSet& features, FwDepId::InstancePairs* pairs) const
{
    mFaceId.collectReferencedFeatures(features, pairs);
    mDescriptor.getReferencedFeatures(features, pairs);
    mCorner.getReferencedFeatures(features, pairs);
}

void FwVertexLineRefId::getDependencyGraphConnections(TsFwFeatureTsMeDbRefSet& features,
                                                      FwDepId::InstancePairs* pairs) const
{
    mFaceId.getDependencyGraphConnections(features, pairs);
    mDescriptor.getDependencyGraphConnections(features, pairs);
    mCorner.getDependencyGraphConnections(features, pairs);
}

Tsrn::ErrorStatus FwVertexLineRefId::writeRecords(TsDbDwgFiler* filer) const
{
    // The order of face, edge and corner is the layout of the record, and readRecords must take
    // them back in the same order.
    mFaceId.dwgOutFieldsFull(filer);
    mDescriptor.dwgOutFields(filer);
    return mCorner.dwgOutFields(filer);
}

Tsrn::ErrorStatus FwVertexLineRefId::readRecords(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    // Read into copies: a damaged record changes nothing.
    TsFwFeatureId face = filer->filerType() == TsDb::kIdFiler ? mFaceId : TsFwFeatureId();
    // These start from the present values, so whatever a filer does not carry stays as it was.
    EdgeDescriptor descriptor = mDescriptor;
    CornerGeomResolver corner = mCorner;
    Tsrn::ErrorStatus es = Tsrn::eOk;
    // The chain stops at the first record that fails and answers its status; the members are
    // assigned only after all three have been read.
    if ((es = face.dwgInFieldsVersioned(filer, version)) != Tsrn::eOk ||
        (es = descriptor.dwgInFields(filer, version)) != Tsrn::eOk ||
        (es = corner.dwgInFields(filer, version)) != Tsrn::eOk)
        return es;
    mFaceId = face;
    mDescriptor = descriptor;
    mCorner = corner;
    return Tsrn::eOk;
}
