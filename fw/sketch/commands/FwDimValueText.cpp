#include "sketch/commands/FwDimValueText.h"

#include "app/msgfile/MessageFile.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <tsrn/TsUtil.h>

#include <cmath>

namespace {
constexpr int kMsgModule = 153;

Fw::Status makeDimensionParam(DbRef<TsFwParam>& out, const DbRef<TsFwPart>& part, const std::string& text)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    if (!p.isOpen() || p->paramScope().isNull())
        return Fw::eGenericError;
    const DbRef<TsFwParamScope> scopeRef = p->paramScope();
    p.release();
    std::string name;
    {
        DbRef<TsFwParamScope> scope(scopeRef.id(), TsDb::kForWrite);
        if (!scope.isOpen())
            return Fw::eGenericError;
        name = scope->getNextName();
    }
    // Texts in the drawing's unit formats are not rewritten: the parameter language
    // reads decimal numbers, expressions and names, and refuses anything else.
    return TsFwParam::make(out, name, scopeRef, text);
}
} // namespace

Fw::Status checkParamString(const std::string& text, const DbRef<TsFwParamScope>& scope, double lower, double upper)
{
    double value = 0;
    if (TsFwParam::evaluate(value, text, scope) != Fw::eOk) {
        tsutPrintf("\n\"%s\" is not a number, nor an expression of known parameters.", text.c_str());
        return Fw::eBadInput;
    }
    if (!std::isfinite(value)) {
        tsutPrintf("\nDimension values must be finite numbers.");
        return Fw::eBadInput;
    }
    if (value < lower) {
        tsutPrintf(messageOrDefault("\nDimension values less than %f are not allowed.", kMsgModule, 12), lower);
        return Fw::eBadInput;
    }
    if (value > upper) {
        tsutPrintf(messageOrDefault("\nDimension values greater than %f are not allowed.", kMsgModule, 13), upper);
        return Fw::eBadInput;
    }
    return Fw::eOk;
}

Fw::Status makeLinearDimensionParam(DbRef<TsFwParam>& out, const DbRef<TsFwPart>& part, const std::string& text)
{
    return makeDimensionParam(out, part, text);
}

Fw::Status makeAngularDimensionParam(DbRef<TsFwParam>& out, const DbRef<TsFwPart>& part, const std::string& text)
{
    return makeDimensionParam(out, part, text);
}
