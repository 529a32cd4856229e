/*
 * Drives a workbook by numeric member ids: methods go through invoke, properties through
 * getProperty, and FwExcel helpers turn the answers into text or a dispatch object.
 */
#include "params/TsFwExcelWorkbook.h"
#include "src/ExcelVariant.h"

namespace {
// Member ids of a workbook.
enum : DISPID {
    kClose = 277,
    kSave = 283,
    kSaveAs = 284,
    kFullName = 289,
    kActivate = 304,
    kWorksheets = 494,
};
} // namespace

std::string TsFwExcelWorkbook::fullName() { return FwExcel::textOf(getProperty(kFullName)); }
void TsFwExcelWorkbook::activate() { invoke(kActivate, DISPATCH_METHOD); }
void TsFwExcelWorkbook::save() { invoke(kSave, DISPATCH_METHOD); }

void TsFwExcelWorkbook::close(bool saveChanges)
{
    // True travels as 1, not as the automation boolean's -1.
    invoke(kClose, DISPATCH_METHOD, {COleVariant(static_cast<short>(saveChanges ? 1 : 0))});
}

void TsFwExcelWorkbook::saveAs(const std::string& path)
{
    // Only the path is passed, leaving the format to the application.
    invoke(kSaveAs, DISPATCH_METHOD, {COleVariant(path.c_str())});
}

bool TsFwExcelWorkbook::worksheets(COleDispatchDriver& out)
{
    return FwExcel::takeDispatch(getProperty(kWorksheets), out);
}
