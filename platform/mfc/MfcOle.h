#pragma once
// Automation clients: variants that free what they hold, the dispatch driver that
// calls an object's members, and the exceptions a failed call throws (as pointers
// made with new, released with Delete()).
#include <mfc/MfcException.h>
#include <win/WinOle.h>

#include <string>
#include <vector>

class COleVariant : public VARIANT {
public:
    COleVariant() = default;
    COleVariant(short value, VARTYPE vt = VT_I2);
    COleVariant(LONG value, VARTYPE vt = VT_I4);
    COleVariant(double value);
    COleVariant(const char* text);
    COleVariant(const VARIANT& other);
    COleVariant(const COleVariant& other);
    COleVariant& operator=(const COleVariant& other);
    ~COleVariant();
    void Clear() { VariantClear(this); }
};

// A failure of the call itself (no such member, wrong arguments, no object).
class COleException : public CException {
public:
    explicit COleException(SCODE sc) : m_sc(sc) {}
    SCODE m_sc;

protected:
    const char* description() const override { return "Automation call failed."; }
};

// The called member reported a failure of its own.
class COleDispatchException : public CException {
public:
    COleDispatchException(const char* description, WORD code, SCODE sc)
        : m_strDescription(description != nullptr ? description : ""), m_wCode(code), m_scError(sc)
    {}
    std::string m_strDescription;
    WORD m_wCode;
    SCODE m_scError;

protected:
    const char* description() const override { return m_strDescription.c_str(); }
};

class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    explicit COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease = TRUE);
    // Each copy holds its own reference to the same object.
    COleDispatchDriver(const COleDispatchDriver& other);
    COleDispatchDriver& operator=(const COleDispatchDriver& other);
    ~COleDispatchDriver();

    void AttachDispatch(IDispatch* dispatch, BOOL autoRelease = TRUE);
    IDispatch* DetachDispatch();
    void ReleaseDispatch();
    // A new instance of the class; FALSE (and the status in *error) when none can be made.
    BOOL CreateDispatch(const CLSID& id, COleException* error = nullptr);

    // Calls the member with the arguments in order and answers its result; throws
    // COleDispatchException when the member fails, COleException for any other
    // failure (no object attached included).
    COleVariant invoke(DISPID member, WORD flags, const std::vector<COleVariant>& args = {});
    COleVariant getProperty(DISPID member, const std::vector<COleVariant>& args = {})
    {
        return invoke(member, DISPATCH_PROPERTYGET, args);
    }
    void setProperty(DISPID member, const COleVariant& value, const std::vector<COleVariant>& args = {});

    IDispatch* m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};
