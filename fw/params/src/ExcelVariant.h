#pragma once
// Reading the answers of the spreadsheet application's automation members.
#include <mfc/MfcOle.h>

#include <string>

namespace FwExcel {

// The dispatch a result holds (out takes its own reference); false for any
// other answer.
inline bool takeDispatch(const COleVariant& v, COleDispatchDriver& out)
{
    if (v.vt != VT_DISPATCH || v.pdispVal == nullptr)
        return false;
    v.pdispVal->AddRef();
    out.AttachDispatch(v.pdispVal, TRUE);
    return true;
}

// The text of a string answer; empty for any other.
inline std::string textOf(const COleVariant& v) { return v.vt == VT_BSTR && v.bstrVal != nullptr ? v.bstrVal : ""; }

// A 16 or 32-bit integer answer; false for any other.
inline bool integerOf(const COleVariant& v, long& out)
{
    if (v.vt == VT_I2)
        out = v.iVal;
    else if (v.vt == VT_I4)
        out = v.lVal;
    else
        return false;
    return true;
}

// True only for a boolean answer that is true.
inline bool isTrue(const COleVariant& v) { return v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE; }

} // namespace FwExcel
