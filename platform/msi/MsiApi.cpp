// The installer calls of the stand-in, over packages, sessions and the product store.
#include "MsiObjects.h"
#include "MsiProductStore.h"
#include "MsiSession.h"
#include "MsiText.h"

#include <win/WinFile.h>
#include <win/WinRes.h>

#include <sqlite3.h>

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#define ERROR_PATCH_PACKAGE_OPEN_FAILED 1635L
#define ERROR_INVALID_COMMAND_LINE 1639L

namespace {

std::string narrow(LPCWSTR s) { return s ? winNarrow(s) : std::string(); }

// Empty pieces are dropped, so "{A};;{B};" gives two codes. Spaces around a code are kept as part
// of it.
std::vector<std::string> splitCodes(const std::string& list)
{
    std::vector<std::string> out;
    std::stringstream ss(list);
    std::string code;
    while (std::getline(ss, code, ';'))
        if (!code.empty())
            out.push_back(code);
    return out;
}

// Shared by installing and advertising: reads the package, builds a new product record and saves
// it, without running any action of the package. As the record starts out empty, registering a
// product again replaces its version and clears its list of patches. Errors from opening the
// package go back to the caller unchanged.
UINT registerProduct(LPCSTR packagePath, const std::map<std::string, std::string>& props, bool advertise)
{
    std::shared_ptr<MsiPackage> package;
    const UINT rc = MsiPackage::open(packagePath ? packagePath : "", package);
    if (rc != ERROR_SUCCESS)
        return rc;
    auto p = package->properties();
    MsiProduct product;
    product.code = p["ProductCode"];
    // A package without a ProductCode gives an empty string here and is refused before anything is
    // saved.
    if (!MsiProductStore::isProductCode(product.code))
        return ERROR_INSTALL_PACKAGE_INVALID;
    product.name = p["ProductName"];
    product.version = p["ProductVersion"];
    product.language = p["ProductLanguage"];
    product.state = advertise ? INSTALLSTATE_ADVERTISED : INSTALLSTATE_DEFAULT;
    std::map<std::string, bool> local;
    const auto add = props.find("ADDLOCAL");
    if (add != props.end())
        MsiText::splitList(add->second, local);
    // Without ADDLOCAL every feature becomes local. With it, only the named ones do: for features
    // A and B and a list naming A, A is local and B absent. Names the package does not have are
    // ignored, and advertising overrides both cases.
    for (const std::string& f : package->features())
        product.features[f] = advertise                              ? INSTALLSTATE_ADVERTISED
                              : add == props.end() || local.count(f) ? INSTALLSTATE_LOCAL
                                                                     : INSTALLSTATE_ABSENT;
    return MsiProductStore::save(product) ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
}

// A name with a slash or backslash is taken as a path and only translated; whether it exists shows
// when it is loaded. A bare name is looked up in the module search paths, so "setup" becomes
// "libsetup.so" and the first directory that has it wins. An empty result means not found.
std::string findLibrary(const std::string& name)
{
    namespace fs = std::filesystem;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return winFilePath(name.c_str());
    // With an error code, a directory that cannot be read counts as a miss instead of throwing.
    std::error_code ec;
    for (const std::string& d : winModuleSearchPaths()) {
        const fs::path c = fs::path(d) / ("lib" + name + ".so");
        if (fs::is_regular_file(c, ec))
            return c.string();
    }
    return std::string();
}

} // namespace

UINT MsiCloseHandle(MSIHANDLE handle)
{
    // Closing 0 succeeds, so callers may close a handle they never got. A number that is no longer
    // in the table is an error.
    if (handle == 0)
        return ERROR_SUCCESS;
    return MsiHandleTable::close(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// A nonzero db decides alone and packagePath is then ignored; otherwise the package is opened just
// for this call. The summary object gets its own copy of the values, so it stays usable after the
// database handle is closed.
UINT MsiGetSummaryInformationW(MSIHANDLE db, LPCWSTR packagePath, UINT, MSIHANDLE* summary)
{
    if (summary == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<MsiPackage> package;
    if (db != 0) {
        auto d = MsiHandleTable::get<MsiDatabase>(db);
        if (!d)
            return ERROR_INVALID_HANDLE;
        package = d->package;
    } else {
        const UINT rc = MsiPackage::open(narrow(packagePath), package);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    auto s = std::make_shared<MsiSummary>();
    s->values = package->summary();
    *summary = MsiHandleTable::add(s);
    return ERROR_SUCCESS;
}

// The kind of the stored value picks the output: text goes to buffer, an integer to intValue, with
// dataType telling the caller which. fileTime is not written for any property.
UINT MsiSummaryInfoGetPropertyW(MSIHANDLE summary, UINT property, UINT* dataType, INT* intValue, void* fileTime,
                                LPWSTR buffer, LPDWORD cch)
{
    auto s = MsiHandleTable::get<MsiSummary>(summary);
    if (!s)
        return ERROR_INVALID_HANDLE;
    const auto it = s->values.find(static_cast<int>(property));
    // An id that is missing and one stored as null look the same to the caller: VT_EMPTY with an
    // empty text.
    if (it == s->values.end() || it->second.kind == MsiValue::kNull) {
        if (dataType)
            *dataType = VT_EMPTY;
        return MsiText::copyOutW(std::wstring(), buffer, cch);
    }
    // An integer leaves buffer and cch untouched, so a caller has to look at dataType before using
    // the text.
    if (it->second.kind == MsiValue::kInt) {
        if (dataType)
            *dataType = VT_I4;
        if (intValue)
            *intValue = static_cast<INT>(it->second.number);
        return ERROR_SUCCESS;
    }
    if (dataType)
        *dataType = VT_LPSTR;
    return MsiText::copyOutW(winWiden(it->second.text.c_str()), buffer, cch);
}

INSTALLSTATE MsiQueryProductStateA(LPCSTR product)
{
    MsiProduct p;
    // The null test comes first because load takes a std::string, which must not be built from a
    // null pointer.
    return product && MsiProductStore::load(product, p) ? p.state : INSTALLSTATE_UNKNOWN;
}

// A null product becomes an empty code, which the store refuses, so the answer is
// INSTALLSTATE_UNKNOWN here as well.
INSTALLSTATE MsiQueryProductStateW(LPCWSTR product) { return MsiQueryProductStateA(narrow(product).c_str()); }

UINT MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR buffer, LPDWORD cch)
{
    MsiProduct p;
    if (product == nullptr || property == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (!MsiProductStore::load(narrow(product), p))
        return ERROR_UNKNOWN_PRODUCT;
    // Names are matched exactly, case included, and are those the store uses: the version answers
    // to "VersionString", while "ProductVersion" gives ERROR_UNKNOWN_PROPERTY. The pointer refers
    // into p, which lives until the return.
    const std::string name = narrow(property);
    const std::string* value = name == "VersionString" ? &p.version
                               : name == "ProductName" ? &p.name
                               : name == "Language"    ? &p.language
                               : name == "Patches"     ? &p.patches
                                                       : nullptr;
    if (value == nullptr)
        return ERROR_UNKNOWN_PROPERTY;
    return MsiText::copyOutW(winWiden(value->c_str()), buffer, cch);
}

INSTALLSTATE MsiQueryFeatureStateA(LPCSTR product, LPCSTR feature)
{
    MsiProduct p;
    // A null argument, an unknown product and, below, an unknown feature share one answer, so the
    // caller cannot tell them apart.
    if (product == nullptr || feature == nullptr || !MsiProductStore::load(product, p))
        return INSTALLSTATE_UNKNOWN;
    const auto it = p.features.find(feature);
    return it == p.features.end() ? INSTALLSTATE_UNKNOWN : it->second;
}

UINT MsiInstallProductA(LPCSTR packagePath, LPCSTR commandLine)
{
    std::map<std::string, std::string> props;
    // A null command line leaves props empty, which makes registerProduct install all features
    // locally.
    if (commandLine && !MsiText::parseProperties(commandLine, props))
        return ERROR_INVALID_COMMAND_LINE;
    return registerProduct(packagePath, props, false);
}

// The unnamed arguments are ignored. The product and each of its features are recorded as
// advertised.
UINT MsiAdvertiseProductA(LPCSTR packagePath, LPCSTR, LPCSTR, WORD) { return registerProduct(packagePath, {}, true); }

// Applies a patch to an installed product in three stages: check the patch against the product,
// run its custom actions on a temporary session, then write the new version, features and patch
// list with one save. Up to that save the changes live in the local product record. The unnamed
// level and state arguments are ignored.
UINT MsiConfigureProductExW(LPCWSTR productCode, int, INSTALLSTATE, LPCWSTR commandLine)
{
    MsiProduct product;
    // An advertised product is turned away as unknown too, since a patch needs one in the default
    // state.
    if (!MsiProductStore::load(narrow(productCode), product) || product.state != INSTALLSTATE_DEFAULT)
        return ERROR_UNKNOWN_PRODUCT;
    std::map<std::string, std::string> props;
    if (!MsiText::parseProperties(narrow(commandLine), props))
        return ERROR_INVALID_COMMAND_LINE;
    if (!props.count("PATCH"))
        return ERROR_CALL_NOT_IMPLEMENTED; // only patching is offered
    std::shared_ptr<MsiPackage> patch;
    // Whatever the reason open gives, missing file or wrong format, the caller gets this one code.
    if (MsiPackage::open(props["PATCH"], patch) != ERROR_SUCCESS)
        return ERROR_PATCH_PACKAGE_OPEN_FAILED;
    const auto summary = patch->summary();
    // In a patch the template property holds the codes of the products it applies to, separated by
    // semicolons.
    const auto targets = summary.find(PID_TEMPLATE);
    if (targets == summary.end() || targets->second.kind != MsiValue::kText)
        return ERROR_PATCH_PACKAGE_INVALID;
    bool listed = false;
    for (const std::string& c : splitCodes(targets->second.text))
        listed = listed || winUpper(c) == winUpper(product.code);
    if (!listed)
        return ERROR_PATCH_TARGET_NOT_FOUND;
    const std::string version = patch->properties()["ProductVersion"];
    // Checked before the actions run, so a patch that names no new version has no effects to undo.
    if (version.empty())
        return ERROR_PATCH_PACKAGE_INVALID;

    // The patch's own actions run first; a failing one leaves the product as it was.
    auto session = MsiSession::forPatch(patch, product);
    std::vector<std::vector<MsiValue>> actions;
    // The table is optional: without it the patch just updates the record. A table that exists but
    // cannot be read rejects the patch.
    if (patch->hasTable("CustomAction") && !patch->select("SELECT Source, Target FROM CustomAction", actions))
        return ERROR_PATCH_PACKAGE_INVALID;
    // Actions reach the session through this handle. The local session pointer keeps the object
    // alive after the handle is closed, which the reading of ADDLOCAL below depends on.
    const MSIHANDLE h = MsiHandleTable::add(session);
    for (const auto& a : actions) {
        // Source names the library and Target the function in it. The first result other than
        // ERROR_SUCCESS ends the loop, and later actions do not run.
        const UINT rc = msiRunCustomAction(h, a[0].text.c_str(), a[1].text.c_str());
        if (rc != ERROR_SUCCESS) {
            MsiCloseHandle(h);
            return ERROR_INSTALL_FAILURE;
        }
    }
    MsiCloseHandle(h);
    std::map<std::string, bool> added;
    // ADDLOCAL comes from the session, so it holds what the actions set with MsiSetPropertyA.
    // Names the product does not know are skipped, so a patch cannot add features to the record.
    MsiText::splitList(session->properties["ADDLOCAL"], added);
    for (const auto& [name, yes] : added)
        if (product.features.count(name))
            product.features[name] = INSTALLSTATE_LOCAL;
    // The revision number serves as the patch code; without a text value there, the path of the
    // patch file takes its place.
    const auto rev = summary.find(PID_REVNUMBER);
    const std::string patchCode =
        rev != summary.end() && rev->second.kind == MsiValue::kText ? rev->second.text : patch->path();
    // The separator goes in only between entries: "" becomes "{A}", and then "{A};{B}".
    product.patches += (product.patches.empty() ? "" : ";") + patchCode;
    product.version = version;
    return MsiProductStore::save(product) ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
}

UINT MsiOpenPackageA(LPCSTR packagePath, MSIHANDLE* session)
{
    if (packagePath == nullptr || session == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<MsiSession> s;
    const UINT rc = MsiSession::open(packagePath, s);
    if (rc != ERROR_SUCCESS)
        return rc;
    *session = MsiHandleTable::add(s);
    return ERROR_SUCCESS;
}

UINT MsiGetPropertyA(MSIHANDLE session, LPCSTR name, LPSTR buffer, LPDWORD cch)
{
    auto s = MsiHandleTable::get<MsiSession>(session);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (name == nullptr)
        return ERROR_INVALID_PARAMETER;
    // A property that is not set reads as empty text and is no error, which fits MsiSetPropertyA,
    // where setting an empty value removes the entry.
    const auto it = s->properties.find(name);
    return MsiText::copyOut(it == s->properties.end() ? std::string() : it->second, buffer, cch);
}

UINT MsiSetPropertyA(MSIHANDLE session, LPCSTR name, LPCSTR value)
{
    auto s = MsiHandleTable::get<MsiSession>(session);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (name == nullptr || *name == '\0')
        return ERROR_INVALID_PARAMETER;
    if (value == nullptr || *value == '\0')
        s->properties.erase(name);
    else
        s->properties[name] = value;
    return ERROR_SUCCESS;
}

UINT MsiDoActionA(MSIHANDLE session, LPCSTR action)
{
    auto s = MsiHandleTable::get<MsiSession>(session);
    if (!s)
        return ERROR_INVALID_HANDLE;
    // One action is known, and it merely sets a flag that msiRebootScheduled reports; nothing is
    // restarted here. Other names, and null, give ERROR_FUNCTION_NOT_CALLED.
    if (action == nullptr || std::string(action) != "ScheduleReboot")
        return ERROR_FUNCTION_NOT_CALLED;
    s->rebootScheduled = true;
    return ERROR_SUCCESS;
}

// Records the requested state in the session, where MsiGetFeatureStateA returns it as action. The
// product store is not changed.
UINT MsiSetFeatureStateA(MSIHANDLE session, LPCSTR feature, INSTALLSTATE state)
{
    auto s = MsiHandleTable::get<MsiSession>(session);
    if (!s)
        return ERROR_INVALID_HANDLE;
    if (feature == nullptr || !s->features.count(feature))
        return ERROR_UNKNOWN_FEATURE;
    // The range test relies on the order of the INSTALLSTATE values in the header.
    if (state < INSTALLSTATE_ADVERTISED || state > INSTALLSTATE_SOURCE)
        return ERROR_INVALID_PARAMETER;
    s->features[feature].action = state;
    return ERROR_SUCCESS;
}

UINT MsiGetFeatureStateA(MSIHANDLE session, LPCSTR feature, INSTALLSTATE* installed, INSTALLSTATE* action)
{
    auto s = MsiHandleTable::get<MsiSession>(session);
    if (!s)
        return ERROR_INVALID_HANDLE;
    // Null is turned into end(), so it gets the same error as an unknown name. Both outputs below
    // are optional.
    const auto it = feature ? s->features.find(feature) : s->features.end();
    if (it == s->features.end())
        return ERROR_UNKNOWN_FEATURE;
    if (installed)
        *installed = it->second.installed;
    if (action)
        *action = it->second.action;
    return ERROR_SUCCESS;
}

// Each successful call makes a new handle that the caller must close. It shares the package with
// the session and keeps it open even after the session is closed. Failure is reported as 0.
MSIHANDLE MsiGetActiveDatabase(MSIHANDLE session)
{
    auto s = MsiHandleTable::get<MsiSession>(session);
    if (!s || !s->database)
        return 0;
    auto d = std::make_shared<MsiDatabase>();
    d->package = s->database;
    return MsiHandleTable::add(d);
}

// Compiles the query but does not run it: MsiViewExecute has to come before the first
// MsiViewFetch. The view shares ownership of the package, so the database handle may be closed
// first.
UINT MsiDatabaseOpenViewA(MSIHANDLE database, LPCSTR query, MSIHANDLE* view)
{
    auto d = MsiHandleTable::get<MsiDatabase>(database);
    if (!d)
        return ERROR_INVALID_HANDLE;
    if (query == nullptr || view == nullptr)
        return ERROR_INVALID_PARAMETER;
    auto v = std::make_shared<MsiView>();
    v->package = d->package;
    UINT rc = ERROR_SUCCESS;
    // On failure rc carries the reason set by prepare, and view is left as it was.
    v->stmt = d->package->prepare(query, rc);
    if (v->stmt == nullptr)
        return rc;
    *view = MsiHandleTable::add(v);
    return ERROR_SUCCESS;
}

UINT MsiViewExecute(MSIHANDLE view, MSIHANDLE parameters)
{
    auto v = MsiHandleTable::get<MsiView>(view);
    if (!v)
        return ERROR_INVALID_HANDLE;
    if (parameters != 0)
        return ERROR_CALL_NOT_IMPLEMENTED; // parameter markers are not offered
    // Rewinds the statement, so executing a view again starts over at the first row with a full
    // budget.
    sqlite3_reset(v->stmt);
    v->executed = true;
    v->budget = MsiPackage::QueryBudget();
    return ERROR_SUCCESS;
}

UINT MsiViewFetch(MSIHANDLE view, MSIHANDLE* record)
{
    auto v = MsiHandleTable::get<MsiView>(view);
    if (!v)
        return ERROR_INVALID_HANDLE;
    if (!v->executed || record == nullptr)
        return ERROR_FUNCTION_FAILED;
    // The budget belongs to the execution, not to this call, so row and time limits add up over
    // all fetches.
    const int rc = v->package->step(v->stmt, v->budget);
    if (rc == SQLITE_DONE)
        return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW)
        return ERROR_FUNCTION_FAILED;
    // The record copies the row, because the column data of the statement is gone after the next
    // step.
    auto r = std::make_shared<MsiRecord>();
    for (int i = 0; i < sqlite3_column_count(v->stmt); ++i)
        r->fields.push_back(MsiPackage::column(v->stmt, i));
    *record = MsiHandleTable::add(r);
    return ERROR_SUCCESS;
}

UINT MsiRecordGetStringA(MSIHANDLE record, UINT field, LPSTR buffer, LPDWORD cch)
{
    auto r = MsiHandleTable::get<MsiRecord>(record);
    if (!r)
        return ERROR_INVALID_HANDLE;
    std::string text;
    // Fields count from 1, so field 1 is fields[0]. Field 0, one past the end and a null value all
    // read as empty text.
    if (field >= 1 && field <= r->fields.size()) {
        const MsiValue& v = r->fields[field - 1];
        text = v.kind == MsiValue::kInt ? std::to_string(v.number) : v.text;
    }
    return MsiText::copyOut(text, buffer, cch);
}

int MsiRecordGetInteger(MSIHANDLE record, UINT field)
{
    auto r = MsiHandleTable::get<MsiRecord>(record);
    if (!r || field < 1 || field > r->fields.size())
        return MSI_NULL_INTEGER;
    const MsiValue& v = r->fields[field - 1];
    // Text is not converted: a field holding the text "12" gives MSI_NULL_INTEGER, as does
    // 2147483648, which does not fit an int. INT_MIN itself is excluded along with the values
    // below it.
    if (v.kind != MsiValue::kInt || v.number <= INT_MIN || v.number > INT_MAX)
        return MSI_NULL_INTEGER;
    return static_cast<int>(v.number);
}

// Loads the library for the length of one call and returns what the function returns. The function
// must take one MSIHANDLE and return a UINT, as the cast cannot check this. A missing library or
// function gives ERROR_FUNCTION_NOT_CALLED.
UINT msiRunCustomAction(MSIHANDLE session, LPCSTR library, LPCSTR entry)
{
    if (!MsiHandleTable::get<MsiSession>(session))
        return ERROR_INVALID_HANDLE;
    if (library == nullptr || entry == nullptr || *entry == '\0')
        return ERROR_INVALID_PARAMETER;
    const std::string path = findLibrary(library);
    // RTLD_NOW makes unresolved functions fail at loading, before the action has done anything;
    // RTLD_LOCAL keeps the library's symbols out of later lookups by others.
    void* lib = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr)
        return ERROR_FUNCTION_NOT_CALLED;
    using Action = UINT (*)(MSIHANDLE);
    auto fn = reinterpret_cast<Action>(::dlsym(lib, entry));
    const UINT rc = fn ? fn(session) : ERROR_FUNCTION_NOT_CALLED;
    ::dlclose(lib);
    return rc;
}

// The flag lives in the session, so ask before closing the handle; an unknown handle answers
// FALSE.
BOOL msiRebootScheduled(MSIHANDLE session)
{
    auto s = MsiHandleTable::get<MsiSession>(session);
    return s && s->rebootScheduled ? TRUE : FALSE;
}
