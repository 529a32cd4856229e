#pragma once
// The text of a dimension's value on its way to a parameter: formatting in the
// drawing's units, rewriting typed texts to decimal, the range test of a typed
// value and the parameters of new dimensions.
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>

#include <string>

class TsFwParam;
class TsFwParamScope;
class TsFwPart;

// The largest length a dimension may hold.
constexpr double kLargestDimension = 1e18;

// The values a dimension may take: above `lower` (or equal to it where allowed)
// and up to `upper`.
struct DimensionLimits {
    double lower;
    bool lowerAllowed;
    double upper;
    bool allows(double value) const;
    // "greater than 0 and at most 360"
    std::string text() const;
};
// Lengths and radii above 0, angles above 0 up to 360, ordinates from 0.
DimensionLimits dimensionLimits(bool angular, bool ordinate);

// A measured value (degrees when `angular`) as text: in the drawing's units and
// precision with `currentUnits` (a prompt's default), else decimal to 8 places
// without trailing zeros (a parameter's expression). Empty when it cannot be
// written (not finite, too long).
std::string formatDimensionValue(double value, bool currentUnits, bool angular);
// A typed length or angle in the drawing's unit format (LUNITS, AUNITS) rewritten
// as the decimal number (degrees) it names, without rounding to the shown
// precision; decimal units, expressions, names and anything else pass unchanged.
std::string distanceTextToDecimal(const std::string& text);
std::string angleTextToDegrees(const std::string& text);

// 0 when the text evaluates in the scope to a finite value within the bounds; else
// 5032 with the reason on the command line (a text that does not evaluate, such as
// "nan" or an unknown name, a value outside the bounds or not finite).
Fw::Status checkParamString(const std::string& text, const DbRef<TsFwParamScope>& scope, double lower, double upper);
// A new parameter of the part's scope under its next free name, driven by the text.
Fw::Status makeLinearDimensionParam(DbRef<TsFwParam>& out, const DbRef<TsFwPart>& part, const std::string& text);
Fw::Status makeAngularDimensionParam(DbRef<TsFwParam>& out, const DbRef<TsFwPart>& part, const std::string& text);
