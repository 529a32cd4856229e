/*
 * Converts point texts to numbers and back, and works out the corner factor of a fillet. evaluate
 * goes from the application object to the active part and runs the text in that part's scope, so
 * one text can give different values under different parts. Its output is written only after every
 * check has passed.
 */
#include "feature/path3d/pointgraph/FwPointValues.h"

#include "app/TsFwAppl.h"
#include "params/FwParamResult.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"

#include <cmath>
#include <cstdio>

namespace FwPointValues {

Fw::Status evaluate(const TsMeDBString& text, double& value)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return Fw::eGenericError;
    DbRef<TsFwPart> part(appl->activePart().id(), TsDb::kForRead);
    if (!part.isOpen())
        return Fw::eGenericError;
    double v = 0;
    // Success alone is not enough: an infinite or NaN result is refused too.
    if (TsFwParam::evaluate(v, text.str(), part->paramScope()) != Fw::eOk || !std::isfinite(v))
        return Fw::eGenericError;
    value = v;
    return Fw::eOk;
}

std::string format(double value)
{
    // The largest double prints as 309 digits, a point and six decimals, 317 characters with its
    // sign, so 400 is enough.
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string parameterText(const DbRef<TsFwParam>& param)
{
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    return p.isOpen() ? p->valueString() : std::string();
}

Fw::Status parameterResult(const DbRef<TsFwParam>& param, double& value)
{
    return finiteParamResult(param, value);
}

Fw::Status filletSetbackFactor(const TsGePoint3d& corner, const TsGePoint3d& a, const TsGePoint3d& b, double& factor)
{
    factor = 0;
    const TsGeVector3d toB = b - corner, toA = a - corner;
    if (toA.length() <= 0 || toB.length() <= 0)
        return Fw::eGenericError;
    const TsGeVector3d u = toB / toB.length(), v = toA / toA.length();
    const double x = std::fabs(std::atan2(u.crossProduct(v).length(), u.dotProduct(v)));
    constexpr double kPi = 3.14159265358979323846;
    // Written as a negated comparison so that a NaN angle is refused as well.
    if (!(x >= 0.001) || std::fabs(kPi - x) < 0.001)
        return Fw::eGenericError;
    // A right angle gives 1 / tan(pi / 4) = 1, a corner of 60 degrees about 1.732.
    factor = 1 / std::tan(x / 2);
    return Fw::eOk;
}
} // namespace FwPointValues
