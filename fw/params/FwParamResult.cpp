/*
 * Reads a parameter's result into a local first, so the caller's value changes only once the
 * result has proved finite.
 */
#include "params/FwParamResult.h"

#include "params/TsFwParam.h"

#include <cmath>

Fw::Status finiteParamResult(const DbRef<TsFwParam>& param, double& value)
{
    if (param.isNull())
        return Fw::eGenericError;
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    if (!p.isOpen())
        return Fw::eGenericError;
    double v = 0.0;
    if (Fw::Status st = p->getResult(v); st != Fw::eOk)
        return st;
    if (!std::isfinite(v))
        return Fw::eGenericError;
    value = v;
    return Fw::eOk;
}
