/*
 * Holds the text a user enters for rectangular and polar arrays and hands it out as checked
 * expressions. UpdateValues copies the fields of the running command into the strings, and the Get
 * methods then evaluate them against the active part's parameters. A Get method may therefore
 * change its own object: text that does not evaluate is replaced by the last valid text.
 */
#include "part/FwArrayInput.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <qit/CI_Command.h>
#include <tsme/TsMeService.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

void validateArrayExpression(CI_Str& expression, const CI_Str& lastValid)
{
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
        // Without an application or an open part there is nothing to evaluate against, so the text
        // stays unchecked and unchanged.
        if (appl.isNull() || appl.open(TsDb::kForRead) != Tsrn::eOk)
            return;
        DbRef<TsFwPart> part(appl->activePart().id(), TsDb::kForRead);
        if (!part.isOpen())
            return;
        // Only the scope leaves this block; the application and part references end before the
        // evaluation starts.
        scope = part->paramScope();
    }
    double value = 0.0;
    // A result that is infinite or not a number counts as invalid even if the evaluation
    // succeeded.
    const bool ok = TsFwParam::evaluate(value, expression.str(), scope) == Fw::eOk && std::isfinite(value);
    if (!ok && &expression != &lastValid)
        expression = lastValid;
}

namespace {
TsMeDBString validated(CI_Str& expression, const CI_Str& lastValid)
{
    validateArrayExpression(expression, lastValid);
    return TsMeDBString(expression.str());
}

void takeField(const CI_Command* command, const char* name, CI_Str& into)
{
    // With no command, or no field of that name, the earlier text is kept.
    if (command == nullptr)
        return;
    if (const CI_Real* field = command->findReal(name))
        into = CI_Str(field->text());
}
} // namespace

FwRectArrayInput& FwRectArrayInput::operator=(const FwRectArrayInput& other)
{
    // Only the strings are guarded against self-assignment; the interface states below are reset
    // in either case. The fallback strings are not copied, so the target keeps its own.
    if (this != &other) {
        numRows = other.numRows;
        rowSpacing = other.rowSpacing;
        numColumns = other.numColumns;
        columnSpacing = other.columnSpacing;
    }
    uiMode = other.uiMode;
    command = other.command;
    uiState1 = 0;
    uiState2 = 0;
    return *this;
}

TsMeDBString FwRectArrayInput::GetNumRows() { return validated(numRows, numRowsValid); }
TsMeDBString FwRectArrayInput::GetRowSpacing() { return validated(rowSpacing, rowSpacingValid); }
TsMeDBString FwRectArrayInput::GetNumColumns() { return validated(numColumns, numColumnsValid); }
TsMeDBString FwRectArrayInput::GetColumnSpacing() { return validated(columnSpacing, columnSpacingValid); }

void FwRectArrayInput::UpdateValues()
{
    takeField(command, kRowsField, numRows);
    takeField(command, kRowSpacingField, rowSpacing);
    takeField(command, kColumnsField, numColumns);
    takeField(command, kColumnSpacingField, columnSpacing);
}

FwPolarArrayInput& FwPolarArrayInput::operator=(const FwPolarArrayInput& other)
{
    if (this != &other) {
        numInstances = other.numInstances;
        instanceSpacing = other.instanceSpacing;
    }
    angleKind = other.angleKind;
    uiMode = other.uiMode;
    uiFlag = other.uiFlag;
    command = other.command;
    // Interface state belongs to one session and starts again at 0 after a copy.
    uiState = 0;
    return *this;
}

TsMeDBString FwPolarArrayInput::GetNumInstances() { return validated(numInstances, numInstancesValid); }
TsMeDBString FwPolarArrayInput::GetInstanceSpacing() { return validated(instanceSpacing, instanceSpacingValid); }

void FwPolarArrayInput::UpdateValues()
{
    takeField(command, kCountField, numInstances);
    int documentKind = 0;
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc()))
        documentKind = info->staticData().xPolarArrayInput().angleKind;
    // Any kind but 1 and 3 becomes 2, including the 0 left when there is no document info.
    angleKind = documentKind == 1 || documentKind == 3 ? documentKind : 2;
    if (angleKind != 2) {
        takeField(command, kAngleField, instanceSpacing);
        return;
    }
    double n = 1.0;
    if (const CI_Real* field = command != nullptr ? command->findReal(kCountField) : nullptr) {
        const double v = std::strtod(field->text().c_str(), nullptr);
        // Text with no leading number parses as 0 and counts as 1, as do "inf" and "nan".
        // Fractions are cut, so 6.9 gives 6, and the division below never sees a value under 1.
        n = std::isfinite(v) && v >= 1.0 ? std::trunc(std::fmin(v, 1e9)) : 1.0;
    }
    char text[64];
    // Kind 2 shares the full circle equally: 6 instances give 60.0000 and 7 give 51.4286.
    std::snprintf(text, sizeof text, "%.4lf", 360.0 / n);
    instanceSpacing = CI_Str(text);
}
