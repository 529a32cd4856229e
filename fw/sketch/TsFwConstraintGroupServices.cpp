// What the drawing expects of the group as a persistent object.
#include "sketch/TsFwConstraintGroup.h"

#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwFeature.h"
#include "sketch/TsFwExplicitConstr.h"

#include <tsme/TsMeDGraph.h>

namespace {
void eraseIfLive(const TsDbObjectId& id)
{
    if (id.isNull() || id.isErased())
        return;
    DbRef<TsMeObject> obj(id, TsDb::kForWrite);
    if (obj.isOpen())
        obj->erase();
}
} // namespace

Tsrn::ErrorStatus TsFwConstraintGroup::subErase(bool erasing)
{
    if (!erasing || isUndoing() || isTransactionAborting())
        return TsMeUGraph::subErase(erasing);
    setErasing(1);
    backup();
    const auto& nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i)
        eraseIfLive(nodes[i].id());
    eraseIfLive(mHorizontalDatum.id());
    eraseIfLive(mVerticalDatum.id());
    eraseIfLive(mDatumPoint.id());
    mSolver.reset();
    for (int i = 0; i < mContainers.length(); ++i)
        eraseIfLive(mContainers[i].id());
    return TsMeUGraph::subErase(erasing);
}

int TsFwConstraintGroup::findPartDrivenByConstraintParameter(const TsDbObjectId& dimension, TsDbObjectId& part,
                                                             TsDbObjectId& parameter)
{
    {
        DbRef<TsFwExplicitConstr> d(dimension, TsDb::kForRead);
        parameter = d.isOpen() ? d->refparamConstraintValue().id() : TsDbObjectId();
    }
    if (parameter.isNull())
        return 0;
    TsMeDGrNodeTsMeDbRefArray from, affected;
    from.append(parameter);
    {
        DbRef<TsFwParam> p(parameter, TsDb::kForRead);
        DbRef<TsFwDepMgr> mgr(p.isOpen() ? p->getDepMgr().id() : TsDbObjectId(), TsDb::kForRead);
        if (mgr.isOpen())
            mgr->findAffectedNodes(from, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bExcludeEdgeNodes);
    }
    TsDbObjectId found;
    for (int i = 0; i < affected.length(); ++i) {
        DbRef<TsFwFeature> f(affected[i].id(), TsDb::kForRead);
        if (f.isOpen())
            found = f->partId(); // the last one wins
    }
    part = found;
    if (!part.isNull())
        return 1;
    parameter = TsDbObjectId();
    return 0;
}
