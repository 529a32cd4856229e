#pragma once
// Automation: class ids, the dispatch interface, variants and the two tables a
// client finds a server through. A server that runs in the process registers
// its class object (CoRegisterClassObject) and, while an instance runs, that
// instance in the running-object table (RegisterActiveObject); its program id
// is a registry entry HKEY_CLASSES_ROOT\<ProgID>\CLSID. Strings are narrow.
#include <win/WinTypes.h>

#include <string>

typedef LONG SCODE;
typedef LONG DISPID;
typedef WORD VARTYPE;
typedef short VARIANT_BOOL;
typedef char* BSTR;

#define S_OK 0L
#define S_FALSE 1L
#define E_NOTIMPL static_cast<HRESULT>(0x80004001L)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002L)
#define E_POINTER static_cast<HRESULT>(0x80004003L)
#define E_FAIL static_cast<HRESULT>(0x80004005L)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057L)
#define CO_E_CLASSSTRING static_cast<HRESULT>(0x800401F3L)
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154L)
#define MK_E_UNAVAILABLE static_cast<HRESULT>(0x800401E3L)
#define DISP_E_MEMBERNOTFOUND static_cast<HRESULT>(0x80020003L)
#define DISP_E_TYPEMISMATCH static_cast<HRESULT>(0x80020005L)
#define DISP_E_EXCEPTION static_cast<HRESULT>(0x80020009L)
#define DISP_E_BADPARAMCOUNT static_cast<HRESULT>(0x8002000EL)
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPID_PROPERTYPUT (-3)

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL 0x17
#define REGCLS_MULTIPLEUSE 1
#define ACTIVEOBJECT_STRONG 0

#define VARIANT_TRUE static_cast<VARIANT_BOOL>(-1)
#define VARIANT_FALSE static_cast<VARIANT_BOOL>(0)

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
};

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
};
typedef GUID CLSID;
typedef GUID IID;
bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IClassFactory;
extern const IID IID_NULL;
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; CO_E_CLASSSTRING for any other text.
HRESULT CLSIDFromString(LPCSTR text, CLSID* out);
std::string StringFromCLSID(const CLSID& id);

class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual DWORD AddRef() = 0;
    virtual DWORD Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

class IDispatch;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        short iVal;
        LONG lVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        IDispatch* pdispVal;
        IUnknown* punkVal;
        SCODE scode;
    };
    VARIANT() : lVal(0) {}
};
typedef VARIANT VARIANTARG;
void VariantInit(VARIANT* v);
// Frees a string, releases an interface; the variant is empty afterwards.
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* to, const VARIANT* from);

BSTR SysAllocString(LPCSTR text);
void SysFreeString(BSTR s);

// Arguments of a call, the last argument first (rgvarg[0] is the last one).
struct DISPPARAMS {
    VARIANTARG* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// What a member that failed reports with DISP_E_EXCEPTION.
struct EXCEPINFO {
    WORD wCode = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    SCODE scode = 0;
};

class IDispatch : public IUnknown {
public:
    virtual HRESULT Invoke(DISPID member, const IID& iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excep, UINT* argErr) = 0;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
};

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
// The class id the program id's registry entry names.
HRESULT CLSIDFromProgID(LPCSTR progId, CLSID* out);
HRESULT CoRegisterClassObject(const CLSID& id, IUnknown* factory, DWORD context, DWORD flags, LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
// A new instance from the registered class object; REGDB_E_CLASSNOTREG without one.
HRESULT CoCreateInstance(const CLSID& id, IUnknown* outer, DWORD context, const IID& iid, LPVOID* out);
HRESULT RegisterActiveObject(IUnknown* object, const CLSID& id, DWORD flags, LPDWORD cookie);
HRESULT RevokeActiveObject(DWORD cookie, LPVOID reserved);
// The running instance of the class (AddRef'd); MK_E_UNAVAILABLE when none runs.
HRESULT GetActiveObject(const CLSID& id, LPVOID reserved, IUnknown** out);
