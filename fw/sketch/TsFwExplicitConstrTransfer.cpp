// A dimension copied into another part follows that part's parameter.
#include "app/TsFwEditorReactor.h"
#include "depmgr/DepResolverDb.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwExplicitConstr.h"

#include <tsdb/TsDb.h>

Fw::Status TsFwExplicitConstr::transferInputDepNode(DGrNodeResolveDb* resolver)
{
    if (resolver == nullptr)
        return Fw::eOk;
    const DbRef<TsMeDGrNode> moved = resolver->refNewNode(DbRef<TsMeDGrNode>(mParam.id()), 1);
    if (!moved.isNull())
        SetParameterRef(DbRef<TsFwParam>(moved.id()));
    const auto* dep = dynamic_cast<DepResolverDb*>(resolver);
    const TsDbObjectId part = dep != nullptr ? dep->refPart().id() : TsDbObjectId();
    if (part.isNull())
        return Fw::eOk;
    TsFwDimInfo* info = nullptr;
    if (dimInfo(info) != 0 && info != nullptr)
        info->setPartParam(DbRef<TsFwPart>(part), mParam);
    // A deep clone of another kind (insert, wblock, xref) translates the
    // extended data's handles itself; a copy names the copy's part here.
    if (TsFwEditorReactor::dcInProgress() != 0 && TsFwEditorReactor::dcContext() != TsDb::kDcCopy)
        return Fw::eOk;
    TdsName name = {0, 0};
    if (getTdsName(name) == 0 || tdsNameNull(name))
        return Fw::eOk;
    std::string paramName;
    {
        DbRef<TsFwParam> p(mParam.id(), TsDb::kForRead);
        if (p.isOpen())
            paramName = p->name();
    }
    retargetSketchDimXdata(name, part, paramName); // a dimension without the data keeps none
    return Fw::eOk;
}

Fw::Status TsFwExplicitConstr::replicateParameter(const TsFwExplicitConstr& source, DGrNodeResolveDb* resolver)
{
    if (resolver == nullptr)
        return Fw::eOk;
    const DbRef<TsMeDGrNode> copy = resolver->refNewNode(DbRef<TsMeDGrNode>(source.mParam.id()), 1);
    if (copy.isNull())
        return Fw::eOk;
    SetParameterRef(DbRef<TsFwParam>(copy.id()));
    return transferInputDepNode(resolver);
}
