/*
 * Turns each call into one automation request addressed by numeric member id. Reads hand back the
 * raw variant, so the caller has to check its type before using it; only the two flags are reduced
 * to a bool here. Text to be written is wrapped in a variant first.
 */
#include "params/TsFwExcelRange.h"
#include "src/ExcelVariant.h"

namespace {
// Member ids of a range.
enum : DISPID {
    kValue = 6,
    kText = 138,
    kNumberFormat = 193,
    kSelect = 235,
    kColumn = 240,
    kRow = 257,
    kFormula = 261,
    kFormulaHidden = 262,
    kLocked = 269,
};
} // namespace

COleVariant TsFwExcelRange::row() { return getProperty(kRow); }
COleVariant TsFwExcelRange::column() { return getProperty(kColumn); }
COleVariant TsFwExcelRange::text() { return getProperty(kText); }
COleVariant TsFwExcelRange::value() { return getProperty(kValue); }
COleVariant TsFwExcelRange::formula() { return getProperty(kFormula); }
void TsFwExcelRange::setFormula(const std::string& formula) { setProperty(kFormula, COleVariant(formula.c_str())); }
void TsFwExcelRange::setNumberFormat(const std::string& format)
{
    setProperty(kNumberFormat, COleVariant(format.c_str()));
}
bool TsFwExcelRange::formulaHidden() { return FwExcel::isTrue(getProperty(kFormulaHidden)); }
bool TsFwExcelRange::locked() { return FwExcel::isTrue(getProperty(kLocked)); }
void TsFwExcelRange::select() { invoke(kSelect, DISPATCH_METHOD); }
