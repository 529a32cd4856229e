// Lengths scale with their sketch: their parameter is marked for the part's scaling.
#include "params/TsFwParam.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwRadiusConstr.h"

namespace {
Tsrn::ErrorStatus markParameter(const DbRef<TsFwParam>& parameter)
{
    DbRef<TsFwParam> p(parameter.id(), TsDb::kForWrite);
    if (p.isOpen())
        p->setScaleFlag(1);
    return Tsrn::eOk;
}
} // namespace

Tsrn::ErrorStatus TsFwDistanceConstr::setScaleFlag() { return markParameter(refparamConstraintValue()); }

Tsrn::ErrorStatus TsFwRadiusConstr::setScaleFlag() { return markParameter(refparamConstraintValue()); }
