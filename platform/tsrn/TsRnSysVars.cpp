/*
 * Holds the host's system variables in one process-wide table and moves their values to and from
 * resbufs. A read looks in the table first and asks the registered providers only for names the
 * table lacks. A write from outside is checked for read-only, type and range, then goes through
 * setInternal, which host code can also call directly and which notifies the editor reactors
 * around a change. Lookups upper-case the name, so the table's keys must be upper case. A reset
 * rebuilds the table but keeps the providers registered.
 */
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsEditorReactor.h>
#include <win/WinFile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
} // namespace

TsRnVarValue TsRnVarValue::ofShort(int v)
{
    TsRnVarValue r;
    r.type = TSRT_SHORT;
    r.integer = v;
    return r;
}
TsRnVarValue TsRnVarValue::ofLong(int v)
{
    TsRnVarValue r;
    r.type = TSRT_LONG;
    r.integer = v;
    return r;
}
TsRnVarValue TsRnVarValue::ofReal(double v)
{
    TsRnVarValue r;
    r.type = TSRT_REAL;
    r.real = v;
    return r;
}
TsRnVarValue TsRnVarValue::ofString(const std::string& v)
{
    TsRnVarValue r;
    r.type = TSRT_STR;
    r.text = v;
    return r;
}
TsRnVarValue TsRnVarValue::ofPoint(double x, double y, double z, bool is3d)
{
    TsRnVarValue r;
    r.type = is3d ? TSRT_3DPOINT : TSRT_POINT;
    r.point[0] = x;
    r.point[1] = y;
    r.point[2] = z;
    return r;
}

// Four decimals whatever LUPREC says: 2.5 gives "2.5000" and 0.00004 gives "0.0000". snprintf
// bounds the text to 63 characters.
static std::string fmtReal(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string TsRnVarValue::display() const
{
    switch (type) {
    case TSRT_SHORT:
    case TSRT_LONG:
        return std::to_string(integer);
    case TSRT_REAL:
        return fmtReal(real);
    case TSRT_STR:
        return "\"" + text + "\"";
    case TSRT_POINT:
        return fmtReal(point[0]) + "," + fmtReal(point[1]);
    case TSRT_3DPOINT:
        return fmtReal(point[0]) + "," + fmtReal(point[1]) + "," + fmtReal(point[2]);
    default:
        return "?";
    }
}

// Writes only restype and resval, and rb must not be null. A string already held in rb is
// overwritten, not freed, so the caller releases it first.
void TsRnVarValue::toResbuf(resbuf* rb) const
{
    rb->restype = type;
    switch (type) {
    case TSRT_SHORT:
        // Narrows to 16 bits, so the range given to a short variable has to stay within -32768 to
        // 32767.
        rb->resval.rint = static_cast<short>(integer);
        break;
    case TSRT_LONG:
        rb->resval.rlong = integer;
        break;
    case TSRT_REAL:
        rb->resval.rreal = real;
        break;
    case TSRT_STR: {
        // A malloc'd copy with its terminator: the caller frees it with free and may keep it after
        // the variable changes.
        char* s = static_cast<char*>(std::malloc(text.size() + 1));
        std::memcpy(s, text.c_str(), text.size() + 1);
        rb->resval.rstring = s;
        break;
    }
    default:
        // Both point types copy all three coordinates; restype tells the reader whether the third
        // one counts.
        std::memcpy(rb->resval.rpoint, point, sizeof point);
        break;
    }
}

TsRnSysVars& TsRnSysVars::instance()
{
    static TsRnSysVars vars;
    return vars;
}

TsRnSysVars::TsRnSysVars() { reset(); }

// Stores the name as given, without upper-casing it; a key in lower case could not be found again.
// An existing entry of that name is replaced, its default and range included, and no reactor is
// told.
void TsRnSysVars::define(const std::string& name, const TsRnVarValue& v, bool readOnly, int minInt, int maxInt)
{
    Var var;
    var.value = v;
    var.defaultValue = v;
    var.readOnly = readOnly;
    var.minInt = minInt;
    var.maxInt = maxInt;
    mVars[name] = var;
}

// Clearing first also drops the variables setInternal created for unknown names. Reactors hear
// nothing of the values that change here.
void TsRnSysVars::reset()
{
    mVars.clear();
    using V = TsRnVarValue;
    // Settings
    define("EXPERT", V::ofShort(0), false, 0, 5);
    define("CMDDIA", V::ofShort(1), false, 0, 1);
    define("FILEDIA", V::ofShort(1), false, 0, 1);
    define("CMDECHO", V::ofShort(1), false, 0, 1);
    define("TILEMODE", V::ofShort(1), false, 0, 1);
    define("CVPORT", V::ofShort(2), false, 1, 32767);
    define("MEASUREMENT", V::ofShort(0), false, 0, 1);
    define("OSMODE", V::ofShort(0), false, 0, 32767);
    define("PICKBOX", V::ofShort(3), false, 0, 50);
    define("APERTURE", V::ofShort(10), false, 1, 50);
    define("GRIPCOLOR", V::ofShort(150), false, 1, 255);
    define("GRIPHOT", V::ofShort(12), false, 1, 255);
    define("DISPSILH", V::ofShort(0), false, 0, 1);
    define("PLINETYPE", V::ofShort(2), false, 0, 2);
    define("SDI", V::ofShort(0), false, 0, 3);
    define("REGENMODE", V::ofShort(1), false, 0, 1);
    define("LUNITS", V::ofShort(2), false, 1, 5);
    define("LUPREC", V::ofShort(4), false, 0, 8);
    define("AUNITS", V::ofShort(0), false, 0, 4);
    define("AUPREC", V::ofShort(0), false, 0, 8);
    // Real, string and point variables need no range: set() compares minInt and maxInt for the
    // integer types only.
    define("ANGBASE", V::ofReal(0.0));
    define("ANGDIR", V::ofShort(0), false, 0, 1);
    define("DIMLFAC", V::ofReal(1.0));
    define("HPSCALE", V::ofReal(1.0));
    define("HPANG", V::ofReal(0.0));
    define("HPSPACE", V::ofReal(1.0));
    define("HPDOUBLE", V::ofShort(0), false, 0, 1);
    define("HPNAME", V::ofString("ANSI31"));
    define("CLAYER", V::ofString("0"));
    define("CECOLOR", V::ofString("BYLAYER"));
    define("LASTPOINT", V::ofPoint(0, 0, 0));
    define("USERI1", V::ofShort(0));
    define("USERR1", V::ofReal(0.0));
    define("USERS1", V::ofString(""));
    // State kept by the host (read-only at the command line)
    define("UNDOCTL", V::ofShort(5), true);
    define("UCSORG", V::ofPoint(0, 0, 0), true);
    define("UCSXDIR", V::ofPoint(1, 0, 0), true);
    define("UCSYDIR", V::ofPoint(0, 1, 0), true);
    define("VIEWDIR", V::ofPoint(0, 0, 1), true);
    define("VIEWCTR", V::ofPoint(0, 0, 0), true);
    define("VIEWSIZE", V::ofReal(10.0), true);
    // The one 2D point of the table; it displays as "800.0000,600.0000".
    define("SCREENSIZE", V::ofPoint(800, 600, 0, false), true);
    define("DWGTITLED", V::ofShort(0), true);
    define("DWGNAME", V::ofString("Drawing1.dwg"), true);
    define("DWGPREFIX", V::ofString(""), true);
    define("DBMOD", V::ofShort(0), true);
    define("REFEDITNAME", V::ofString(""), true);
    define("CMDNAMES", V::ofString(""), true);
    define("CMDACTIVE", V::ofShort(0), true);
}

// Knows the host's own table only: a variable that a provider supplies gives false here, though
// get() can read it.
bool TsRnSysVars::has(const std::string& name) const { return find(name) != nullptr; }

const TsRnSysVars::Var* TsRnSysVars::find(const std::string& name) const
{
    auto it = mVars.find(winUpper(name));
    return it == mVars.end() ? nullptr : &it->second;
}

std::vector<std::string> TsRnSysVars::names() const
{
    std::vector<std::string> r;
    for (const auto& [n, v] : mVars)
        r.push_back(n);
    return r;
}

int TsRnSysVars::get(const std::string& name, resbuf* rb) const
{
    if (rb == nullptr)
        return TSRT_ERROR;
    // The table wins over a provider that claims the same name.
    if (const Var* v = find(name)) {
        v->value.toResbuf(rb);
        return TSRT_NORM;
    }
    if (TsRnSysVarProvider* p = providerFor(name))
        return p->getVar(winUpper(name).c_str(), rb);
    return TSRT_ERROR;
}

// Checks in the order name, read-only, type, range, and changes nothing unless all pass. Setting a
// variable to the value it already has still returns TSRT_NORM, but setInternal then notifies
// nobody.
int TsRnSysVars::set(const std::string& nameIn, const resbuf* rb)
{
    if (rb == nullptr)
        return TSRT_ERROR;
    const std::string name = winUpper(nameIn);
    auto it = mVars.find(name);
    if (it == mVars.end()) {
        // The provider's own setVar answers for read-only, type and range; this path sends no
        // notification itself.
        if (TsRnSysVarProvider* p = providerFor(name))
            return p->setVar(name.c_str(), rb);
        return TSRT_ERROR;
    }
    Var& var = it->second;
    if (var.readOnly)
        return TSRT_ERROR;
    // Starting from the current value keeps the variable's type and the fields the type does not
    // use, so setInternal's comparison sees only the part being set.
    TsRnVarValue nv = var.value;
    switch (var.value.type) {
    case TSRT_SHORT:
    case TSRT_LONG: {
        long v;
        // A real is accepted for an integer variable when it is whole: 3.0 sets PICKBOX to 3,
        // while 3.5 is refused.
        if (rb->restype == TSRT_SHORT)
            v = rb->resval.rint;
        else if (rb->restype == TSRT_LONG)
            v = rb->resval.rlong;
        else if (rb->restype == TSRT_REAL && std::floor(rb->resval.rreal) == rb->resval.rreal)
            v = static_cast<long>(rb->resval.rreal);
        else
            return TSRT_ERROR;
        // Both ends are allowed: PICKBOX (0 to 50) takes 50 and refuses 51.
        if (v < var.minInt || v > var.maxInt)
            return TSRT_ERROR;
        nv.integer = static_cast<int>(v);
        break;
    }
    case TSRT_REAL:
        if (rb->restype == TSRT_REAL || rb->restype == TSRT_ANGLE)
            nv.real = rb->resval.rreal;
        else if (rb->restype == TSRT_SHORT)
            nv.real = rb->resval.rint;
        else if (rb->restype == TSRT_LONG)
            nv.real = rb->resval.rlong;
        else
            return TSRT_ERROR;
        // Infinity and NaN are refused. A stored NaN would never equal itself, so setInternal
        // would report a change every time.
        if (!std::isfinite(nv.real))
            return TSRT_ERROR;
        break;
    case TSRT_STR:
        if (rb->restype != TSRT_STR || rb->resval.rstring == nullptr)
            return TSRT_ERROR;
        nv.text = rb->resval.rstring;
        break;
    default:
        if (rb->restype != TSRT_POINT && rb->restype != TSRT_3DPOINT)
            return TSRT_ERROR;
        nv.point[0] = rb->resval.rpoint[0];
        nv.point[1] = rb->resval.rpoint[1];
        // A 2D point has no third coordinate to read, so z becomes 0: setting LASTPOINT to 5,7
        // stores 5,7,0.
        nv.point[2] = rb->restype == TSRT_3DPOINT ? rb->resval.rpoint[2] : 0.0;
        break;
    }
    setInternal(name, nv);
    return TSRT_NORM;
}

// Checks neither read-only nor range, and the new value may even change the variable's type; that
// is left to the caller.
void TsRnSysVars::setInternal(const std::string& nameIn, const TsRnVarValue& value)
{
    const std::string name = winUpper(nameIn);
    auto it = mVars.find(name);
    // An unknown name becomes a writable variable with this value as its default. No reactor is
    // told, and it lasts until the next reset().
    if (it == mVars.end()) {
        define(name, value);
        return;
    }
    const TsRnVarValue& old = it->second.value;
    // Every field is compared, also those the type does not use. Points are compared bytewise, so
    // 0.0 and -0.0 count as different there.
    const bool same = old.type == value.type && old.integer == value.integer && old.real == value.real &&
                      old.text == value.text && std::memcmp(old.point, value.point, sizeof old.point) == 0;
    if (same)
        return;
    // The first call must come before the assignment and the second after it, so that reactors can
    // read the old value and then the new one.
    TsEditor::instance().notifySysVarWillChange(name.c_str());
    it->second.value = value;
    TsEditor::instance().notifySysVarChanged(name.c_str(), true);
}

// The fallback serves only names missing from the table; providers are not asked. A real is cut
// toward zero (2.9 gives 2, -2.9 gives -2), and a string or point variable gives its unused
// integer field.
int TsRnSysVars::getInt(const std::string& name, int fallback) const
{
    const Var* v = find(name);
    if (v == nullptr)
        return fallback;
    if (v->value.type == TSRT_REAL)
        return static_cast<int>(v->value.real);
    return v->value.integer;
}

double TsRnSysVars::getReal(const std::string& name, double fallback) const
{
    const Var* v = find(name);
    if (v == nullptr)
        return fallback;
    if (v->value.type == TSRT_REAL)
        return v->value.real;
    return v->value.integer;
}

// Empty for an unknown name and also for a variable that is not a string, so the two cannot be
// told apart here.
std::string TsRnSysVars::getString(const std::string& name) const
{
    const Var* v = find(name);
    return v == nullptr ? std::string() : v->value.text;
}

// Keeps the bare pointer without owning it, so a provider must be removed before it is destroyed.
// Null and repeated registrations are ignored.
void TsRnSysVars::addProvider(TsRnSysVarProvider* provider)
{
    if (provider && std::find(mProviders.begin(), mProviders.end(), provider) == mProviders.end())
        mProviders.push_back(provider);
}

void TsRnSysVars::removeProvider(TsRnSysVarProvider* provider)
{
    mProviders.erase(std::remove(mProviders.begin(), mProviders.end(), provider), mProviders.end());
}

// The first provider to claim the name wins, so registration order decides between two that share
// one. Providers see upper-case names.
TsRnSysVarProvider* TsRnSysVars::providerFor(const std::string& name) const
{
    const std::string u = winUpper(name);
    for (TsRnSysVarProvider* p : mProviders)
        if (p->hasVar(u.c_str()))
            return p;
    return nullptr;
}

int tsedGetVar(const char* name, resbuf* rb)
{
    // Must come before the call: building a std::string from a null pointer is undefined.
    if (name == nullptr)
        return TSRT_ERROR;
    return TsRnSysVars::instance().get(name, rb);
}

int tsedSetVar(const char* name, const resbuf* rb)
{
    if (name == nullptr)
        return TSRT_ERROR;
    return TsRnSysVars::instance().set(name, rb);
}
