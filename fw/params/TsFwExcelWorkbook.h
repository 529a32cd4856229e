#pragma once
// A workbook of the spreadsheet application as the spreadsheet link uses it:
// its full name, activation, saving and closing, and its worksheets. Each call
// throws the class library's automation exception when the member fails.
#include <mfc/MfcOle.h>

#include <string>

class TsFwExcelWorkbook : public COleDispatchDriver {
public:
    TsFwExcelWorkbook() = default;

    std::string fullName();
    void activate();
    void save();
    // Save changes travels as a 16-bit integer 0 or 1.
    void close(bool saveChanges);
    void saveAs(const std::string& path);
    // The worksheets collection; false when the answer is no object.
    bool worksheets(COleDispatchDriver& out);
};
