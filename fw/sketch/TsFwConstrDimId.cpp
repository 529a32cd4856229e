/*
 * Ties one sketch dimension to the client dimension that a drawing view shows for it. The id holds
 * object ids and the part's mirrored flag; each build reopens the constraint, has it make the
 * definition together with a host dimension, and then moves that host dimension along the instance
 * path.
 */
#include "sketch/TsFwConstrDimId.h"

#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwExplicitConstr.h"

#include "part/TsFwPart.h"

#include <kd/TsKdClientDimDef.h>

TsFwConstrDimId::TsFwConstrDimId(const TsDbObjectId& part, const TsDbObjectId& parameter,
                                 const TsDbObjectId& constraint, const TsDbObjectId& sketch,
                                 FwCombineChain instancePath)
    : TsFwClientDimId(part, parameter, constraint, std::move(instancePath)), mSketch(sketch)
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    setMirrored(p.isOpen() && p->isMirrored());
}

TsKdClientDimDef* TsFwConstrDimId::buildDimDefinition(TsDbDatabase* database)
{
    // The constraint is opened here, not kept open by the id: an id outlives
    // the command that collected it.
    DbRef<TsFwExplicitConstr> constraint(source(), TsDb::kForWrite);
    if (!constraint.isOpen())
        return nullptr;
    TsFwDimInfo* info = nullptr;
    if (constraint->dimInfo(info) == 0 || info == nullptr || !info->drawingView())
        return nullptr;
    TsDbObjectId dimension;
    TsKdClientDimDef* def = constraint->buildDrawingDimDefn(database, DbRef<TsFwConstrainedSketch>(mSketch),
                                                            instancePath(), dimension);
    if (def == nullptr)
        return nullptr;
    // Closed before the move, so the constraint is not held for write meanwhile. mDimension is set
    // only here, so a build that returned null above keeps the earlier id.
    constraint.release();
    mDimension = dimension;
    if (!mDimension.isNull())
        moveByInstancePath(mDimension);
    return def;
}
