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
    return places < 0 ? 0 : places > 8 ? 8 : places;
}

double linearFactor()
{
    resbuf rb{};
    if (tsedGetVar("DIMLFAC", &rb) == TSRT_NORM && rb.restype == TSRT_REAL && std::isfinite(rb.resval.rreal))
        return rb.resval.rreal;
    return 1.0;
}
} // namespace

Fw::Status computeDimDisplayText(int dimensionType, const DbRef<TsFwParam>& param, std::string& text,
                                 bool scaleLinear)
{
    text.clear();
    const DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    double value = 0;
    if (!p.isOpen() || p->getResult(value) != Fw::eOk || !std::isfinite(value))
        return Fw::eGenericError;
    TsDbDatabase* db = p->database();
    switch (sketchIntSetting(db, "KVDIMDISPMODE", 0)) {
    case 1:
        text = p->name();
        return Fw::eOk;
    case 2:
        text = p->name() + "=" + p->valueString();
        return Fw::eOk;
    case 3:
        text = p->valueString();
        return Fw::eOk;
    default:
        break;
    }
    const bool angular = dimensionType == kAngular;
    if (!angular && scaleLinear)
        value *= linearFactor();
    char number[64];
    // An angle is written without a point when it has no decimals.
    std::snprintf(number, sizeof number, angular ? "%.*f" : "%#.*f", decimals(db, angular), value);
    text = dimensionType == kRadius ? "R" + std::string(number)
         : dimensionType == kDiameter ? "%%c" + std::string(number)
         : angular ? std::string(number) + "%%d"
                   : std::string(number);
    return Fw::eOk;
}
