/*
 * Turns a dimension's parameter into the string shown on the model. computeDimDisplayText looks at
 * the drawing's mode first: a mode other than 0 goes to buildParamDimensionText, while mode 0
 * formats the parameter's result with the style's decimals and adds a prefix or suffix for the
 * dimension type. buildParamDimensionText has one overload that opens the parameter and one that
 * composes the text from plain strings.
 */
#include "sketch/FwDimDisplayText.h"

#include "params/TsFwParam.h"
#include "sketch/SketchSettings.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>

namespace {
constexpr int kAngular = 7, kRadius = 5, kDiameter = 6;

// Decimals of the current dimension style (linear or angular); 4 and 0, the
// style defaults, when the drawing has none.
int decimals(TsDbDatabase* db, bool angular)
{
    int places = angular ? 0 : 4;
    TsDbDimStyleTableRecord* style = nullptr;
    if (db != nullptr && tsdbOpenObject(style, db->dimstyle(), TsDb::kForRead) == Tsrn::eOk) {
        places = angular ? style->dimadec() : style->dimdec();
        style->close();
    }
    // A style value outside 0 to 8 is pulled to the nearer end: -1 gives 0 and 12 gives 8.
    return places < 0 ? 0 : places > 8 ? 8 : places;
}

double linearFactor()
{
    resbuf rb{};
    // A variable that is unreadable, not a real or not finite counts as factor 1, which leaves the
    // value as it is.
    if (tsedGetVar("DIMLFAC", &rb) == TSRT_NORM && rb.restype == TSRT_REAL && std::isfinite(rb.resval.rreal))
        return rb.resval.rreal;
    return 1.0;
}
} // namespace

Fw::Status computeDimDisplayText(int dimensionType, const DbRef<TsFwParam>& param, std::string& text,
                                 bool scaleLinear)
{
    const DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    if (!p.isOpen()) {
        text.clear();
        return Fw::eGenericError;
    }
    TsDbDatabase* db = p->database();
    const int mode = sketchIntSetting(db, "KVDIMDISPMODE", 0);
    if (mode != 0) {
        buildParamDimensionText(p->name(), p->valueString(), mode, false, text);
        return Fw::eOk;
    }
    text.clear();
    double value = 0;
    if (p->getResult(value) != Fw::eOk || !std::isfinite(value))
        return Fw::eGenericError;
    const bool angular = dimensionType == kAngular;
    if (!angular && scaleLinear)
        value *= linearFactor();
    char number[64];
    // An angle is written without a point when it has no decimals.
    std::snprintf(number, sizeof number, angular ? "%.*f" : "%#.*f", decimals(db, angular), value);
    // The %% codes are joined on after snprintf, which would fold each pair into one percent sign.
    // With factor 2 applied and 3 decimals, a radius of 2.5 becomes R5.000; an angle of 45 without
    // decimals becomes 45%%d.
    text = dimensionType == kRadius ? "R" + std::string(number)
         : dimensionType == kDiameter ? "%%c" + std::string(number)
         : angular ? std::string(number) + "%%d"
                   : std::string(number);
    return Fw::eOk;
}

void buildParamDimensionText(const std::string& name, const std::string& expression, int mode, bool parenthesised,
                             std::string& text)
{
    std::string shown;
    switch (mode) {
    case 0:
        shown = "<>";
        break;
    case 1:
        shown = name;
        break;
    case 2:
        // For the name r, both =d1*2 and d1*2 come out as r=d1*2.
        shown = !expression.empty() && expression[0] == '=' ? name + expression : name + "=" + expression;
        break;
    case 3: {
        // One "=" first, then the blanks: a blank before the "=" keeps it.
        std::size_t from = !expression.empty() && expression[0] == '=' ? 1 : 0;
        while (from < expression.size() && (expression[from] == ' ' || expression[from] == '\t'))
            ++from;
        shown = expression.substr(from);
        break;
    }
    default:
        return;
    }
    text = parenthesised ? "(" + shown + ")" : shown;
}

void buildParamDimensionText(const DbRef<TsFwParam>& param, int mode, bool parenthesised, std::string& text)
{
    // Mode 0 needs nothing from the parameter, so it is answered before the open and works for a
    // null reference too.
    if (mode == 0) {
        buildParamDimensionText(std::string(), std::string(), 0, parenthesised, text);
        return;
    }
    const DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    if (p.isOpen())
        buildParamDimensionText(p->name(), p->valueString(), mode, parenthesised, text);
}
