/*
 * Wraps automation values and object references so that their destructors release them. A
 * COleVariant owns its VARIANT's content, and a COleDispatchDriver holds one IDispatch pointer
 * whose release depends on m_bAutoRelease. Property access goes through invoke, which reverses the
 * arguments, calls the object and turns a failed status into a thrown exception.
 */
#include "MfcOle.h"

COleVariant::COleVariant(short value, VARTYPE vt)
{
    // The parameter hides the member vt, hence this->vt; a type other than VT_BOOL is stored as
    // VT_I2.
    if (vt == VT_BOOL) {
        this->vt = VT_BOOL;
        boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        this->vt = VT_I2;
        iVal = value;
    }
}

COleVariant::COleVariant(LONG value, VARTYPE vt)
{
    // Types other than VT_I2 become VT_I4; VT_I2 keeps the low 16 bits, so 70000 is stored as
    // 4464.
    this->vt = vt == VT_I2 ? VT_I2 : VT_I4;
    if (this->vt == VT_I2)
        iVal = static_cast<short>(value);
    else
        lVal = value;
}

COleVariant::COleVariant(double value)
{
    vt = VT_R8;
    dblVal = value;
}

COleVariant::COleVariant(const char* text)
{
    vt = VT_BSTR;
    bstrVal = SysAllocString(text);
}

COleVariant::COleVariant(const VARIANT& other) { VariantCopy(this, &other); }
COleVariant::COleVariant(const COleVariant& other) : VARIANT() { VariantCopy(this, &other); }

COleVariant& COleVariant::operator=(const COleVariant& other)
{
    if (this != &other)
        VariantCopy(this, &other);
    return *this;
}

COleVariant::~COleVariant() { VariantClear(this); }

COleDispatchDriver::COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease)
    : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease)
{
}

// The copy took its own reference, so it releases it even when the source does not auto-release.
COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE)
{
    if (m_lpDispatch != nullptr)
        m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other)
{
    if (this != &other) {
        // AddRef comes before the release: both drivers may hold the same object, which could
        // otherwise die in between.
        if (other.m_lpDispatch != nullptr)
            other.m_lpDispatch->AddRef();
        ReleaseDispatch();
        m_lpDispatch = other.m_lpDispatch;
        m_bAutoRelease = TRUE;
    }
    return *this;
}

COleDispatchDriver::~COleDispatchDriver() { ReleaseDispatch(); }

// Takes over the caller's reference without AddRef.
void COleDispatchDriver::AttachDispatch(IDispatch* dispatch, BOOL autoRelease)
{
    ReleaseDispatch();
    m_lpDispatch = dispatch;
    m_bAutoRelease = autoRelease;
}

// No Release here: the reference passes to the caller.
IDispatch* COleDispatchDriver::DetachDispatch()
{
    IDispatch* d = m_lpDispatch;
    m_lpDispatch = nullptr;
    return d;
}

void COleDispatchDriver::ReleaseDispatch()
{
    if (m_lpDispatch != nullptr && m_bAutoRelease)
        m_lpDispatch->Release();
    m_lpDispatch = nullptr;
}

BOOL COleDispatchDriver::CreateDispatch(const CLSID& id, COleException* error)
{
    IDispatch* d = nullptr;
    const HRESULT hr = CoCreateInstance(id, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&d));
    // On failure the driver keeps the object it already had.
    if (FAILED(hr)) {
        if (error != nullptr)
            error->m_sc = hr;
        return FALSE;
    }
    AttachDispatch(d, TRUE);
    return TRUE;
}

COleVariant COleDispatchDriver::invoke(DISPID member, WORD flags, const std::vector<COleVariant>& args)
{
    if (m_lpDispatch == nullptr)
        throw new COleException(E_POINTER);
    // The callee takes the arguments last first.
    std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
    // Arguments (1, 2) arrive as rgvarg[0] = 2, rgvarg[1] = 1.
    DISPPARAMS params;
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = static_cast<UINT>(reversed.size());
    COleVariant result;
    EXCEPINFO info;
    UINT argErr = 0;
    const HRESULT hr = m_lpDispatch->Invoke(member, IID_NULL, 0, flags, &params, &result, &info, &argErr);
    if (hr == DISP_E_EXCEPTION) {
        // The exception copies the description into its own string, so it must be built before the
        // strings are freed.
        auto* e = new COleDispatchException(info.bstrDescription, info.wCode, info.scode);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        throw e;
    }
    if (FAILED(hr))
        throw new COleException(hr);
    return result;
}

void COleDispatchDriver::setProperty(DISPID member, const COleVariant& value, const std::vector<COleVariant>& args)
{
    std::vector<COleVariant> all = args;
    // The value goes after the index arguments, so the reversal in invoke puts it first: index 3
    // and value "x" arrive as ("x", 3).
    all.push_back(value);
    invoke(member, DISPATCH_PROPERTYPUT, all);
}
