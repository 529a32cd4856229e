/*
 * Caches the line of a straight model edge, directed by the face that names the edge, together
 * with the status of the last compute. compute() gets the curve through the base id and then
 * searches the body for the side that decides the direction. transformBy() and replication carry
 * the cached line along. File and undo filers store line and status after the base fields.
 */
#include "TsFwStraightId.h"

#include "acisutil/FwKernelFiling.h"
#include "depid/ATTRIB_STAG.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwStraightId, TsFwCurveId, "FWSTRAIGHTID");

namespace {

bool plainFiler(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

// Whether the face's surface carries a tag named in the list.
bool namedIn(const FACE* face, const SurfaceIdResolverList& names)
{
    ENTITY_LIST tags;
    getStagsSortedByFeature(face->geometry(), tags);
    for (ENTITY* t = tags.first(); t; t = tags.next()) {
        TsFwFeatureId id;
        id.initForMatching(static_cast<ATTRIB_STAG*>(t));
        for (const TsFwFeatureId& n : names)
            if (n == id)
                return true;
    }
    return false;
}

} // namespace

Fw::Status TsFwStraightId::compute(const TsFwComputeContext& ctx)
{
    if ((mStatus = TsFwCurveId::compute(ctx)) != Fw::eOk)
        return mStatus;
    CURVE* curve = nullptr;
    if ((mStatus = getTarget(curve)) != Fw::eOk)
        return mStatus;
    const BODY* b = body();
    // A curve that is not straight, or a missing body, counts as not found; mLine then keeps its
    // earlier value and only mStatus tells.
    if (curve == nullptr || curve->equation().type() != straight_type || b == nullptr)
        return mStatus = FwDepId::eNotFound;
    // The coedge of the first named face gives the direction.
    bool reversed = false;
    for (ENTITY* e : b->entities(GK_EDGE)) {
        auto* edge = static_cast<EDGE*>(e);
        if (edge->geometry() != curve)
            continue;
        COEDGE* c = edge->coedge();
        // Looks at the edge's coedge and its partner, the two sides of an ordinary edge. Either
        // may be null, as may a side's loop, so both are tested before the face is reached.
        for (COEDGE* side : {c, c != nullptr ? c->partner() : nullptr})
            if (side != nullptr && side->loop() != nullptr && namedIn(side->loop()->face(), descriptor().faceIds1())) {
                // The coedge's sense is relative to the edge, and the edge's sense is relative to
                // the curve. Two reversals cancel: a reversed coedge on a forward edge flips the
                // line, a reversed coedge on a reversed edge does not.
                reversed = (side->sense() == REVERSED) != (edge->sense() == REVERSED);
                // Leaves both loops at the first match. Without any match, reversed stays false
                // and the line keeps the curve's own direction.
                goto chosen;
            }
    }
chosen:
    mLine = static_cast<const straight&>(curve->equation());
    if (reversed)
        mLine.direction = -mLine.direction;
    return mStatus = Fw::eOk;
}

Fw::Status TsFwStraightId::transformBy(const TsGeMatrix3d& xform)
{
    backup();
    TsGePoint3d root(mLine.root_point.x(), mLine.root_point.y(), mLine.root_point.z());
    TsGeVector3d dir(mLine.direction.x(), mLine.direction.y(), mLine.direction.z());
    root.transformBy(xform);
    dir.transformBy(xform);
    mLine.root_point = position(root.x, root.y, root.z);
    // unit_vector normalises, so scaling does not reach the stored direction: (1,0,0) scaled by 3
    // is stored as (1,0,0) again. A direction the matrix reduces to zero cannot be normalised, and
    // the old one is kept.
    if (dir.length() > 0)
        mLine.direction = unit_vector(dir.x, dir.y, dir.z);
    return Fw::eOk;
}

void TsFwStraightId::copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver)
{
    TsFwCurveId::copyReplicaFields(source, resolver);
    if (const auto* s = TsFwStraightId::cast(&source)) {
        mLine = s->mLine;
        mStatus = s->mStatus;
    }
}

Tsrn::ErrorStatus TsFwStraightId::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwCurveId::dwgOutFields(filer);
    if (es != Tsrn::eOk || !plainFiler(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    // The line is written even after a failed compute, with the status behind it, so the record
    // has the same layout in both cases.
    FwAcisUtil::writeStraightToFiler(mLine, filer);
    filer->writeInt32(static_cast<std::int32_t>(mStatus));
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwStraightId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwCurveId::dwgInFields(filer, version);
    if (es != Tsrn::eOk || !plainFiler(filer))
        return es != Tsrn::eOk ? es : filer->filerStatus();
    straight line;
    std::int32_t status = 0;
    FwAcisUtil::readStraightFromFiler(line, filer);
    filer->readInt32(&status);
    if ((es = filer->filerStatus()) != Tsrn::eOk)
        return es;
    // A found line without a direction, or a status no compute answers, is damage.
    const bool known = status == 0 || (status >= 5000 && status < 6000);
    const double length = line.direction.len();
    // A unit direction has length 1 and a missing one 0, so 0.5 separates them with room for
    // rounding. A zero direction is accepted with a failure status, but a length that is not
    // finite is refused with any status.
    if (!known || !std::isfinite(length) || (status == 0 && !(length > 0.5))) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    // The cached members are set only after the checks, so a damaged record leaves the earlier
    // line and status in place.
    mLine = line;
    mStatus = static_cast<Fw::Status>(status);
    return Tsrn::eOk;
}
