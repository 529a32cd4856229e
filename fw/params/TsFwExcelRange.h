#pragma once
// A cell range of a worksheet of the spreadsheet application, held for one
// operation of the spreadsheet link. Each call throws the class library's
// automation exception when the member fails; the link catches it.
#include <mfc/MfcOle.h>

#include <string>

class TsFwExcelRange : public COleDispatchDriver {
public:
    TsFwExcelRange() = default;

    // Row and Column answer 16 or 32-bit integers (anything else is passed on).
    COleVariant row();
    COleVariant column();
    // The text the cell shows (a string answer).
    COleVariant text();
    // The cell's value (a double for a number).
    COleVariant value();
    // What was entered (a string answer).
    COleVariant formula();
    void setFormula(const std::string& formula);
    void setNumberFormat(const std::string& format);
    // True only when the member answers a boolean that is true.
    bool formulaHidden();
    bool locked();
    void select();
};
