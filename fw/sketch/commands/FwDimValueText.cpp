/*
 * Converts dimension values between typed text, numbers and display text, and checks them against
 * limits. Text in the drawing's units is brought to plain decimals, with angles in degrees, before
 * a parameter is made from it in the part's scope; text the host cannot read as a number passes
 * unchanged, so an expression survives. Static initialisation also installs refusedByDimension in
 * TsFwParam, which tests a parameter's value against the limits of the dimensions it drives.
 */
#include "sketch/commands/FwDimValueText.h"

#include "app/msgfile/MessageFile.h"
#include "sketch/commands/FwDeleteConstraints.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwExplicitConstr.h"
#include "sketch/TsFwOrdinateDistanceConstr.h"

#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>
#include <tsrn/TsUtilAngleSize.h>

#include <cmath>

namespace {
constexpr int kMsgModule = 153;

// The dimensions of the sketches the parameter drives that refuse its value.
bool refusedByDimension(const TsFwParam& param, std::string& refusal)
{
    double value = 0;
    if (param.getResult(value) != Fw::eOk)
        return false;
    for (const TsMeDGrConnection& c : param.successorConnections()) {
        DbRef<TsFwConstrainedSketch> sketch(c.node, TsDb::kForRead);
        if (!sketch.isOpen() || TsFwConstrainedSketch::cast(sketch.get()) == nullptr)
            continue;
        DbRef<TsFwConstraintGroup> group(sketch->refConstraintGroup().id(), TsDb::kForRead);
        // The sketch is closed once its group is fetched, and the group once its constraints are
        // listed, so neither is held open while the constraints are read.
        sketch.release();
        TsFwGeomConstraintTsMeDbRefArray constraints;
        if (!group.isOpen())
            continue;
        group->getConstraintNodes(constraints);
        group.release();
        for (int i = 0; i < constraints.length(); ++i) {
            DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
            const auto* dim = c.isOpen() ? TsFwExplicitConstr::cast(c.get()) : nullptr;
            if (dim == nullptr || dim->refparamConstraintValue().id() != param.objectId())
                continue;
            const DimensionLimits limits =
                dimensionLimits(TsFwAngleConstr::cast(dim) != nullptr, TsFwOrdinateDistanceConstr::cast(dim) != nullptr);
            if (limits.allows(value))
                continue;
            refusal = "\nParameter " + param.name() + " = " + TsFwParam::printNumber(value) +
                      " drives a dimension whose value must be " + limits.text() + ".";
            return true;
        }
    }
    return false;
}

// The initialiser runs for its side effect alone; the constant is never read, hence the attribute.
[[maybe_unused]] const bool kInstalled = [] {
    TsFwParam::refusedByDimension = &refusedByDimension;
    return true;
}();

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// A decimal text of the value without trailing zeros; empty when it has none.
std::string plainDecimal(double value)
{
    char buf[64];
    if (tsutRToS(value, 2, 8, buf) != TSRT_NORM)
        return std::string();
    std::string s = buf;
    // Only zeros after a decimal point may go: 2.50000000 becomes 2.5 and 100.00000000 becomes
    // 100, while a plain 100 must stay whole.
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    // A tiny negative value rounds to -0.00000000 and would otherwise read -0.
    return s == "-0" ? "0" : s;
}

Fw::Status makeDimensionParam(DbRef<TsFwParam>& out, const DbRef<TsFwPart>& part, const std::string& text)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    if (!p.isOpen() || p->paramScope().isNull())
        return Fw::eGenericError;
    const DbRef<TsFwParamScope> scopeRef = p->paramScope();
    p.release();
    std::string name;
    {
        // The inner block ends the write access to the scope before make is called with the same
        // scope.
        DbRef<TsFwParamScope> scope(scopeRef.id(), TsDb::kForWrite);
        if (!scope.isOpen())
            return Fw::eGenericError;
        name = scope->getNextName();
    }
    return TsFwParam::make(out, name, scopeRef, text);
}
} // namespace

std::string formatDimensionValue(double value, bool currentUnits, bool angular)
{
    if (!currentUnits)
        return plainDecimal(value);
    const int precision = -1;
    char buf[64];
    // The value comes in degrees but the host formats radians; the -1 arguments ask for the
    // drawing's current units and precision.
    const int rc = angular ? tsdbAngToS(value * kRadiansPerDegree, -1, precision, buf)
                           : tsutRToS(value, -1, precision, buf);
    return rc == TSRT_NORM ? std::string(buf) : std::string();
}

std::string distanceTextToDecimal(const std::string& text)
{
    if (TsRnSysVars::instance().getInt("LUNITS", 2) == 2)
        return text;
    double value = 0;
    // With architectural units, 1'-6" is read as 18 and goes on as that decimal.
    if (tsutDistof(text.c_str(), -1, &value) != TSRT_NORM || !std::isfinite(value))
        return text;
    const std::string decimal = plainDecimal(value);
    return decimal.empty() ? text : decimal;
}

std::string angleTextToDegrees(const std::string& text)
{
    if (TsRnSysVars::instance().getInt("AUNITS", 0) == 0)
        return text;
    double radians = 0;
    if (tsdbAngToF(text.c_str(), -1, &radians) != TSRT_NORM || !std::isfinite(radians))
        return text;
    // With grads as the current unit, 100 is read as pi/2 and comes out as 90.
    const std::string decimal = plainDecimal(radians / kRadiansPerDegree);
    return decimal.empty() ? text : decimal;
}

Fw::Status checkParamString(const std::string& text, const DbRef<TsFwParamScope>& scope, double lower, double upper)
{
    double value = 0;
    if (TsFwParam::evaluate(value, text, scope) != Fw::eOk) {
        tsutPrintf("\n\"%s\" is not a number, nor an expression of known parameters.", text.c_str());
        return Fw::eBadInput;
    }
    // This has to come before the range checks: comparisons with NaN are false, so NaN would pass
    // both of them.
    if (!std::isfinite(value)) {
        tsutPrintf("\nDimension values must be finite numbers.");
        return Fw::eBadInput;
    }
    if (value < lower) {
        tsutPrintf(messageWithPlaceholders("\nDimension values less than %f are not allowed.", kMsgModule, 12).c_str(), lower);
        return Fw::eBadInput;
    }
    if (value > upper) {
        tsutPrintf(messageWithPlaceholders("\nDimension values greater than %f are not allowed.", kMsgModule, 13).c_str(), upper);
        return Fw::eBadInput;
    }
    return Fw::eOk;
}

DimensionLimits dimensionLimits(bool angular, bool ordinate)
{
    // The lower limit is 0 in each case, but only an ordinate may equal it, since its point can
    // lie level with the origin.
    return {0.0, ordinate, angular ? 360.0 : kLargestDimension};
}

bool DimensionLimits::allows(double value) const
{
    return std::isfinite(value) && (value > lower || (lowerAllowed && value == lower)) && value <= upper;
}

std::string DimensionLimits::text() const
{
    return std::string(lowerAllowed ? "at least " : "greater than ") + TsFwParam::printNumber(lower) +
           " and at most " + TsFwParam::printNumber(upper);
}

Fw::Status makeLinearDimensionParam(DbRef<TsFwParam>& out, const DbRef<TsFwPart>& part, const std::string& text)
{
    return makeDimensionParam(out, part, distanceTextToDecimal(text));
}

Fw::Status makeAngularDimensionParam(DbRef<TsFwParam>& out, const DbRef<TsFwPart>& part, const std::string& text)
{
    return makeDimensionParam(out, part, angleTextToDegrees(text));
}
