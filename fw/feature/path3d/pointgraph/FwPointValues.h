#pragma once
// Point values typed as expression texts: evaluated in the active part's parameter
// scope, written as "%f"; and the corner factor of a fillet.
#include "depmgr/FwStatus.h"

#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDBString.h>

#include <string>

class TsFwParam;

namespace FwPointValues {
// The text's value in the active part's scope; 5000 when there is no active part or
// the text does not evaluate to a finite number (value left as it was).
Fw::Status evaluate(const TsMeDBString& text, double& value);
inline bool evaluates(const TsMeDBString& text)
{
    double v = 0;
    return evaluate(text, v) == Fw::eOk;
}
// "%f" of the value.
std::string format(double value);
// The expression of a parameter; empty when it does not open.
std::string parameterText(const DbRef<TsFwParam>& param);
// The parameter's result; 5000 when it does not open, its own failure as it is, and
// 5000 for a result that is not finite.
Fw::Status parameterResult(const DbRef<TsFwParam>& param, double& value);
// The distance per unit radius from the corner P to the tangent points of a fillet
// between PQ and PR: 1 / tan(x / 2) of the corner angle x. 5000 (factor 0) for an
// angle within 0.001 of 0 or pi.
Fw::Status filletSetbackFactor(const TsGePoint3d& corner, const TsGePoint3d& a, const TsGePoint3d& b,
                               double& factor);
} // namespace FwPointValues
