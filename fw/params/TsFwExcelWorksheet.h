#pragma once
// A worksheet of the spreadsheet application as the spreadsheet link uses it:
// its name, activation, protection and its cells. Rows and columns travel as
// 16-bit integers; each call throws the class library's automation exception
// when the member fails.
#include <mfc/MfcOle.h>

#include <string>

class TsFwExcelRange;

class TsFwExcelWorksheet : public COleDispatchDriver {
public:
    TsFwExcelWorksheet() = default;

    std::string name();
    void setName(const std::string& name);
    void activate();
    // True only when the sheet answers that its contents are protected.
    bool protectContents();
    // The range of a cell reference ("B3", "$B$3") or of one cell; false when
    // the answer is no range.
    bool range(const std::string& reference, TsFwExcelRange& out);
    bool cells(short row, short column, TsFwExcelRange& out);
};
