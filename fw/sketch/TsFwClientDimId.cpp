/*
 * Ties a host dimension of a drawing view to its part and parameter, and moves it to where the
 * part is shown. Both steps open the dimension for write by its id, so it has to be built first.
 */
#include "sketch/TsFwClientDimId.h"

#include "sketch/FwSketchDimXdata.h"

#include "params/TsFwParam.h"

#include <tsdb/entities/TsDbEntity.h>
#include <tsme/TsMeStatus.h>

TsFwClientDimId::TsFwClientDimId(const TsDbObjectId& owner, const TsDbObjectId& parameter,
                                 const TsDbObjectId& source, FwCombineChain instancePath)
    : TsKdClientDimId(owner, parameter, source), mPath(std::move(instancePath))
{}

int TsFwClientDimId::addParameterData(const TsDbObjectId& dimension)
{
    DbRef<TsDbEntity> entity(dimension, TsDb::kForWrite);
    if (!entity.isOpen())
        return kParameterDataFailed;
    return ::addParameterData(owner(), DbRef<TsFwParam>(parameter()), entity.get()) == Fw::eOk
               ? 0
               : kParameterDataFailed;
}

bool TsFwClientDimId::moveByInstancePath(const TsDbObjectId& dimension) const
{
    TsGeMatrix3d toView;
    // The transform is worked out before the dimension is opened, so a broken path leaves it
    // untouched.
    if (FwCombine::computeTransform(mPath, toView) != TsMe::eOk)
        return false;
    DbRef<TsDbEntity> entity(dimension, TsDb::kForWrite);
    return entity.isOpen() && entity->transformBy(toView) == Tsrn::eOk;
}
