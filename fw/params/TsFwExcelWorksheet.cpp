/*
 * Drives a worksheet by numeric member ids; cell lookups are property reads with index arguments,
 * and their answer goes through takeDispatch into the caller's range object.
 */
#include "params/TsFwExcelWorksheet.h"
#include "params/TsFwExcelRange.h"
#include "src/ExcelVariant.h"

namespace {
// Member ids of a worksheet.
enum : DISPID {
    kName = 110,
    kRange = 197,
    kCells = 238,
    kProtectContents = 292,
    kActivate = 304,
};
} // namespace

std::string TsFwExcelWorksheet::name() { return FwExcel::textOf(getProperty(kName)); }
void TsFwExcelWorksheet::setName(const std::string& name) { setProperty(kName, COleVariant(name.c_str())); }
void TsFwExcelWorksheet::activate() { invoke(kActivate, DISPATCH_METHOD); }
bool TsFwExcelWorksheet::protectContents() { return FwExcel::isTrue(getProperty(kProtectContents)); }

bool TsFwExcelWorksheet::range(const std::string& reference, TsFwExcelRange& out)
{
    return FwExcel::takeDispatch(getProperty(kRange, {COleVariant(reference.c_str())}), out);
}

bool TsFwExcelWorksheet::cells(short row, short column, TsFwExcelRange& out)
{
    // The row comes first, then the column, so B3 is row 3, column 2. A short ends at 32767, which
    // bounds both indexes.
    return FwExcel::takeDispatch(getProperty(kCells, {COleVariant(row), COleVariant(column)}), out);
}
