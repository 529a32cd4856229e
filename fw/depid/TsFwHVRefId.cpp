/*
 * Finds the point of a horizontal or vertical sketch reference that was recorded at a vertex of
 * the body. getTarget falls back in steps: the corner itself, then an end of the recorded edge,
 * then a point on the recorded face, the last two only while they still run the way mType says.
 * compute merely checks that one of the three records still resolves. Filing covers these records
 * and, for file and undo filers, the type.
 */
#include "TsFwHVRefId.h"

#include "app/msgfile/MessageFile.h"
#include "depid/FwPointMarker.h"
#include "depid/FwSketchTrace.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwHVRefId, TsFwDepId, "HVREFID");

TsFwHVRefId::TsFwHVRefId(const DbRef__TsFwBodyId& bodyId, const VERTEX* vertex, const transf& sketch, HVRefType type)
    : FwVertexLineRefId(bodyId, vertex), mType(type)
{
    recordEdge(bodyId, FwDepId::findHVEdgeAtVertex(type, const_cast<VERTEX*>(vertex), sketch), sketch);
}

// The point is both input and output: it comes in as the place to stay close to and goes out as
// the target. With a null point only the status is wanted, and the default position serves as
// reference.
Fw::Status TsFwHVRefId::getTarget(const transf& sketch, position* point, int mirror) const
{
    if (isExcluded())
        return Fw::eNodeExcluded;
    position p = point != nullptr ? *point : position();
    // Kept apart from p, which the corner lookup may write to; both fallbacks need the caller's
    // own point.
    const position reference = p;
    Fw::Status st = mCorner.getPosition(p);
    // A corner that lost one of its faces is gone: the end of what is left
    // of the edge would be another corner.
    if (st != Fw::eOk && mCorner.lostSide()) {
        st = FwDepId::eNotFound;
    } else if (st != Fw::eOk) {
        CURVE* c = nullptr;
        st = mDescriptor.resolve(getBodyId(), c);
        // The edge may still resolve but no longer run horizontally or vertically in the sketch,
        // for instance after its face was tilted. It is then passed over for the face.
        if (st != FwDepId::eNotFound && FwDepId::isHVStraight(c, mType, sketch)) {
            const BODY* b = body();
            if (b == nullptr)
                return FwDepId::eNotFound;
            FwDepId::closestEndVertexOnCurve(b, c, reference, sketch, p);
        } else {
            // The face beside the edge, when its trace runs the id's way.
            SURFACE* s = nullptr;
            st = FwDepId::findSurface(mFaceId, getBodyId(), s);
            bool qualifies = st != FwDepId::eNotFound && s != nullptr &&
                             FwDepId::isPlanePerpendicularToSketch(&s->equation(), sketch);
            if (qualifies) {
                // The normal is brought into sketch coordinates, where the plane's trace runs at
                // right angles to it. A normal of (0, 1, 0) gives a trace along x: its x part is
                // 0, so it qualifies as horizontal, while its y part of 1 rules out vertical. The
                // cast to plane relies on the test above having passed.
                const vector n = static_cast<const plane&>(s->equation()).normal * sketch.inverse();
                qualifies = mType == kHorizontal ? std::fabs(n.x()) < resnor : std::fabs(n.y()) < resnor;
            }
            if (qualifies) {
                const BODY* b = body();
                if (b == nullptr)
                    return FwDepId::eNotFound;
                FwDepId::closestFacePointOnSurface(b, s, reference, sketch, p);
            } else {
                st = FwDepId::eNotFound;
            }
        }
    }
    if (point != nullptr) {
        // A point moves as a line through it would.
        straight through(st == FwDepId::eNotFound ? *point : p, unit_vector(1, 0, 0));
        placeTarget(through, mirror);
        *point = through.root_point;
    }
    return st;
}

// One surviving record is enough: with corner and edge lost but the face found, the result is eOk.
// Direction and lost sides are not tested here, so getTarget can still answer eNotFound
// afterwards.
Fw::Status TsFwHVRefId::compute(const TsFwComputeContext& ctx)
{
    backup();
    const Fw::Status st = computeBase(ctx);
    if (st != Fw::eOk)
        return st;
    const Fw::Status corner = mCorner.compute(getBodyId());
    CURVE* c = nullptr;
    const Fw::Status edge = mDescriptor.resolve(getBodyId(), c);
    ENTITY_LIST surfaces;
    const Fw::Status face = FwDepId::findSurfaces(mFaceId, getBodyId(), surfaces);
    return corner == FwDepId::eNotFound && edge == FwDepId::eNotFound && face == FwDepId::eNotFound
               ? FwDepId::eNotFound
               : Fw::eOk;
}

int TsFwHVRefId::isEqual(const DbRef__TsFwDepId& other) const
{
    const auto* o = TsFwHVRefId::cast(tsmePeekObject(other.id()));
    return o != nullptr && sameRecords(*o) ? 1 : 0;
}

// Marks the recorded corner only; the edge and face fallbacks of getTarget are not tried, so a
// lost corner gives 0.
int TsFwHVRefId::highlightTarget(int)
{
    position p;
    if (mCorner.getPosition(p) != Fw::eOk)
        return 0;
    return FwDepId::drawPointMarker(TsGePoint3d(p.x(), p.y(), p.z())) ? 1 : 0;
}

TsMeDBString TsFwHVRefId::userName() const
{
    return TsMeDBString(messageOrDefault("Horizontal dimension attachment", 93, 2));
}

// A source of another class passes on its base fields only.
void TsFwHVRefId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwDepId::copyReplicaFields(source, resolver);
    if (const auto* o = TsFwHVRefId::cast(&source)) {
        mType = o->mType;
        copyRecords(*o, resolver);
    }
}

Tsrn::ErrorStatus TsFwHVRefId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDepId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    writeRecords(filer);
    // The type byte follows the records and goes to file and undo filers alone; dwgInFields tests
    // for the same two kinds.
    if (filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler)
        filer->writeUInt8(mType);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwHVRefId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !FwDepId::filesNaming(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // Read into a copy: a damaged record changes nothing.
    TsFwHVRefId read;
    // The copy starts from the present records, so whatever readRecords leaves alone for this
    // filer survives the assignment at the end.
    read.mFaceId = mFaceId;
    read.mDescriptor = mDescriptor;
    read.mCorner = mCorner;
    if ((es = read.readRecords(filer, version)) != Tsrn::eOk)
        return es;
    // Starts as the present type, which other filers therefore keep.
    std::uint8_t type = mType;
    if (filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler) {
        filer->readUInt8(&type);
        // A byte above kVertical is no HVRefType. Marking the filer corrupt makes the next check
        // return before any of these members is assigned.
        if (filer->filerStatus() == Tsrn::eOk && type > kVertical)
            filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
    }
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    mFaceId = read.mFaceId;
    mDescriptor = read.mDescriptor;
    mCorner = read.mCorner;
    mType = static_cast<HVRefType>(type);
    return Tsrn::eOk;
}
