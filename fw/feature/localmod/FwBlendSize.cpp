/*
 * Checks a fillet or chamfer size given as a number or as text; the text form evaluates first and
 * hands the result to the numeric form, so both refuse the same values.
 */
#include "feature/localmod/FwBlendSize.h"

#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"

#include <tsrn/TsUtil.h>

#include <cmath>

namespace FwLocalMod {

Fw::Status checkBlendSize(double value, SizeKind kind)
{
    // Has to come first: a NaN fails every comparison, so it would slip past both length tests
    // below and count as good.
    if (!std::isfinite(value)) {
        tsutPrintf("\nThe size is not a number.");
        return Fw::eBadInput;
    }
    if (kind == SizeKind::kAngle) {
        if (value > 0 && value < 90)
            return Fw::eOk;
        tsutPrintf("\nThe chamfer angle must lie between 0 and 90 degrees.");
        return Fw::eBadInput;
    }
    if (value <= 0) {
        tsutPrintf("\nThe size must be greater than 0.");
        return Fw::eBadInput;
    }
    if (value > kMaxLength) {
        tsutPrintf("\nThe size is too large.");
        return Fw::eBadInput;
    }
    return Fw::eOk;
}

Fw::Status checkBlendSizeText(const std::string& text, const TsDbObjectId& scope, SizeKind kind, double* value)
{
    double v = 0;
    if (const Fw::Status st = TsFwParam::evaluate(v, text, DbRef<TsFwParamScope>(scope)); st != Fw::eOk)
        return st;
    if (const Fw::Status st = checkBlendSize(v, kind); st != Fw::eOk)
        return st;
    // Written only after both checks, so a refused text leaves the caller's number as it was.
    if (value != nullptr)
        *value = v;
    return Fw::eOk;
}

} // namespace FwLocalMod
