// The edit of a feature array's counts, spacings and angle: the values go to
// the module's interface object in an input record and come back as
// expressions for the array's parameters.
#include "feature/pattern/TsFwFeatureArray.h"
#include "feature/pattern/TsFwPolarFeatArray.h"
#include "feature/pattern/TsFwRectangularFeatArray.h"

#include "app/TrxApi.h"
#include "depmgr/TsFwErrorMgr.h"
#include "params/TsFwParam.h"
#include "part/FwArrayInput.h"

#include <tsrn/TsUtil.h>

#include <cmath>

std::string TsFwFeatureArray::parameterText(const TsDbObjectId& parameter)
{
    DbRef<TsFwParam> p(parameter, TsDb::kForRead);
    return p.isOpen() ? p->valueString() : std::string();
}

// Sets all the texts or none: the first failure prints its message, puts back the parameters
// already changed and returns that status. With four texts and a failure at the third, the first
// two get their old texts again.
Fw::Status TsFwFeatureArray::setParameterTexts(const std::vector<ParameterText>& texts)
{
    std::vector<ParameterText> undo; // the old texts of the parameters changed
    // Walks backwards so that the last change is undone first; a parameter that no longer opens is
    // passed over.
    const auto restore = [&] {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            DbRef<TsFwParam> p(it->first, TsDb::kForWrite);
            if (p.isOpen())
                p->setNewValue(it->second, 1);
        }
    };
    for (const auto& [id, text] : texts) {
        // This status stands when the parameter cannot be opened, so a null or missing id fails
        // the whole set.
        Fw::Status st = Fw::Status(5005);
        int changed = 0;
        std::string old;
        {
            // The inner scope ends this write reference before restore opens parameters again.
            DbRef<TsFwParam> p(id, TsDb::kForWrite);
            // An expression that gives no value in the parameter's scope is refused
            // here: the parameter itself would take it and fail only when computed.
            double value = 0.0;
            if (p.isOpen()) {
                old = p->valueString();
                // An unchanged text is not evaluated: value stays 0.0, passes the finite test
                // below and the parameter is left alone.
                st = text == old ? Fw::eOk : TsFwParam::evaluate(value, text, p->paramScope());
                if (st == Fw::eOk && !std::isfinite(value))
                    st = Fw::Status(5005);
                if (st == Fw::eOk && text != old)
                    st = p->setNewValue(text, 1, &changed);
            }
        }
        if (st != Fw::eOk) {
            tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(st).c_str());
            restore();
            return st;
        }
        // Only parameters that reported a change are remembered, so undo doubles as the record of
        // whether anything changed.
        if (changed != 0)
            undo.emplace_back(id, old);
    }
    // When no parameter changed, the result is 5021 rather than eOk, which lets a caller tell an
    // edit without effect from a real one.
    return undo.empty() ? Fw::Status(5021) : Fw::eOk;
}

// Reads the four current texts, lets the interface object alter the record and writes the answers
// back. Nothing is written to a parameter before the call has returned 0, so a refused or
// abandoned edit leaves the array as it was.
Fw::Status TsFwRectangularFeatArray::editDimensions()
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return Fw::eGenericError;
    FwRectArrayInput input;
    int row = 0, column = 0;
    getMinRowCol(row, column);
    input.minRows = row;
    input.minColumns = column;
    // The current text goes into both members of each pair; only the first of the pair is read
    // back afterwards.
    input.numRows = input.numRowsValid = CI_Str(parameterText(mRowCount.id()));
    input.rowSpacing = input.rowSpacingValid = CI_Str(parameterText(mRowSpacing.id()));
    input.numColumns = input.numColumnsValid = CI_Str(parameterText(mColumnCount.id()));
    input.columnSpacing = input.columnSpacingValid = CI_Str(parameterText(mColumnSpacing.id()));
    if (api->editRectArray(input) != 0)
        return Fw::eGenericError;
    return setParameterTexts({{mRowCount.id(), input.numRows.str()},
                              {mRowSpacing.id(), input.rowSpacing.str()},
                              {mColumnCount.id(), input.numColumns.str()},
                              {mColumnSpacing.id(), input.columnSpacing.str()}});
}

Fw::Status TsFwPolarFeatArray::editDimensions()
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return Fw::eGenericError;
    FwPolarArrayInput input;
    input.minInstances = getMinInstance();
    input.angleKind = mAngleType;
    input.numInstances = input.numInstancesValid = CI_Str(parameterText(mCount.id()));
    input.instanceSpacing = input.instanceSpacingValid = CI_Str(parameterText(mAngle.id()));
    // Unlike the rectangular edit, a nonzero result is handed on as the status itself, so the
    // caller sees the exact code.
    if (const int st = api->editPolarArray(input); st != 0)
        return Fw::Status(st);
    std::vector<ParameterText> texts{{mCount.id(), input.numInstances.str()}};
    // The angle parameter may be absent. Its null id has to stay out of the list, because an id
    // that does not open would fail the set and undo the new count.
    if (!mAngle.isNull())
        texts.emplace_back(mAngle.id(), input.instanceSpacing.str());
    return setParameterTexts(texts);
}
