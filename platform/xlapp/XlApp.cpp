/*
 * Runs a workbook application as an automation server inside the process. install registers a
 * class factory; its CreateInstance makes an AppState and an Application over it, and clients walk
 * from there through Workbooks, Workbook, Worksheets and Worksheet to Range. Calls arrive at
 * Object::Invoke, which reorders the arguments, passes them to the class's call and turns
 * MemberError and CallError into result codes. The objects share one AppState per application, so
 * after quit the ones still held answer with an error instead of working. uninstall ends the
 * applications that are left.
 */
#include "XlApp.h"
#include "XlBook.h"

#include <win/WinProcess.h>
#include <win/WinReg.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace xl {

namespace {

// Raised in CreateInstance and lowered in AppState::quit, which acts once per application, so the
// two balance.
std::atomic<int> gRunning{0};
// 0 means that no class factory is registered; install and uninstall both test it, so neither
// registers nor revokes twice.
DWORD gClassCookie = 0;

// A member's own failure: reported as DISP_E_EXCEPTION with the text.
struct MemberError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A call the member does not take: DISP_E_MEMBERNOTFOUND or a bad argument.
struct CallError {
    HRESULT hr;
};

struct AppState;
// The applications started in this process, to end them when the server goes.
std::vector<std::weak_ptr<AppState>> gApps;

// Shared by the application's list and by the objects made for the book, so a closed book stays in
// memory until the last of those objects is released.
struct OpenBook {
    std::unique_ptr<Book> book;
    std::string fullName; // empty until saved
    std::string title;    // "Book1" while it has no file
    int activeSheet = 0;
};

struct AppState {
    std::vector<std::shared_ptr<OpenBook>> books;
    bool running = true;
    HWND window = nullptr;
    DWORD rotCookie = 0;
    // Goes up with each added book and not down, so after Book1 is closed the next one is Book2.
    int untitled = 0;

    void quit()
    {
        if (!running)
            return;
        // Cleared before the rest, because revoking the table's reference runs Release on the
        // Application, where referencesLeft would otherwise start quit again.
        running = false;
        books.clear();
        DestroyWindow(window);
        --gRunning;
        // Last: letting go of the table's reference may end this state's owner.
        RevokeActiveObject(rotCookie, nullptr);
    }
};

std::string lower(std::string s)
{
    // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string absolute(const std::string& path)
{
    // The file need not exist. With /w as the current folder, "a/../b.xls" gives "/w/b.xls"; if
    // that fails, the path comes back unchanged.
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// --- arguments and results ------------------------------------------------------------

const VARIANT& arg(const std::vector<const VARIANT*>& args, std::size_t i)
{
    // Indexes follow the order in which the caller wrote the arguments, since Invoke has already
    // turned them round.
    if (i >= args.size())
        throw CallError{DISP_E_BADPARAMCOUNT};
    return *args[i];
}

long intArg(const std::vector<const VARIANT*>& args, std::size_t i)
{
    const VARIANT& v = arg(args, i);
    if (v.vt == VT_I2)
        return v.iVal;
    if (v.vt == VT_I4)
        return v.lVal;
    // Other numeric types are refused, not converted: a VT_R8 holding 2.0 is a type mismatch.
    throw CallError{DISP_E_TYPEMISMATCH};
}

std::string stringArg(const std::vector<const VARIANT*>& args, std::size_t i)
{
    const VARIANT& v = arg(args, i);
    if (v.vt != VT_BSTR)
        throw CallError{DISP_E_TYPEMISMATCH};
    return v.bstrVal != nullptr ? v.bstrVal : "";
}

bool boolArg(const std::vector<const VARIANT*>& args, std::size_t i)
{
    const VARIANT& v = arg(args, i);
    if (v.vt == VT_BOOL)
        return v.boolVal != VARIANT_FALSE;
    // Integers serve as truth values too, nonzero being true; other types fail in intArg.
    return intArg(args, i) != 0;
}

void setString(VARIANT* out, const std::string& s)
{
    if (out == nullptr)
        return;
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocString(s.c_str());
}

void setLong(VARIANT* out, long n)
{
    if (out == nullptr)
        return;
    out->vt = VT_I4;
    out->lVal = static_cast<LONG>(n);
}

void setBool(VARIANT* out, bool b)
{
    if (out == nullptr)
        return;
    out->vt = VT_BOOL;
    out->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

// --- the objects ----------------------------------------------------------------------

class Object : public IDispatch {
public:
    explicit Object(std::shared_ptr<AppState> app) : mApp(std::move(app)) {}
    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            AddRef();
            *out = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    DWORD AddRef() override { return ++mRefs; }
    DWORD Release() override
    {
        // Kept in a local because the object may be gone by the time the count is returned.
        const DWORD n = --mRefs;
        if (n == 0) {
            delete this;
            return 0;
        }
        referencesLeft(n); // may delete this object
        return n;
    }
    HRESULT Invoke(DISPID member, const IID&, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT*) override
    {
        std::vector<const VARIANT*> args;
        // COM passes arguments last first: Cells(2, 3) arrives as 3, 2 and is stored here as 2, 3.
        // Counting down with i-- > 0 also copes with no arguments, as i is unsigned.
        if (params != nullptr)
            for (UINT i = params->cArgs; i-- > 0;)
                args.push_back(&params->rgvarg[i]);
        // Gives the error paths a valid variant to clear, and leaves an empty result for a member
        // that sets none.
        if (result != nullptr)
            VariantInit(result);
        try {
            // Tested ahead of every member, so objects a client kept past quit cannot reach the
            // cleared book list.
            if (!mApp->running)
                throw MemberError("The application has quit.");
            call(member, flags, args, result);
            return S_OK;
        } catch (const MemberError& e) {
            if (result != nullptr)
                VariantClear(result);
            if (excep != nullptr) {
                excep->wCode = 1004;
                excep->bstrSource = SysAllocString(kProgId);
                excep->bstrDescription = SysAllocString(e.what());
                excep->scode = E_FAIL;
            }
            return DISP_E_EXCEPTION;
        } catch (const CallError& e) {
            if (result != nullptr)
                VariantClear(result);
            return e.hr;
        }
    }

protected:
    // Protected, so that objects end through Release and not by a direct delete from outside.
    virtual ~Object() = default;
    // Implementations report failure by throwing MemberError or CallError. result is null when the
    // caller wants none.
    virtual void call(DISPID member, WORD flags, const std::vector<const VARIANT*>& args, VARIANT* result) = 0;
    virtual void referencesLeft(DWORD) {}
    static bool get(WORD flags) { return (flags & DISPATCH_PROPERTYGET) != 0; }
    static bool put(WORD flags) { return (flags & DISPATCH_PROPERTYPUT) != 0; }
    // Hands a new object out as the result.
    static void give(VARIANT* out, Object* o)
    {
        if (out == nullptr) {
            // Nobody takes the object: dropping its first reference deletes it.
            o->Release();
            return;
        }
        out->vt = VT_DISPATCH;
        // No AddRef: the reference from construction passes to the caller.
        out->pdispVal = o;
    }

    std::shared_ptr<AppState> mApp;

private:
    // Starts at 1, the reference that belongs to whoever made the object.
    std::atomic<DWORD> mRefs{1};
};

class Range : public Object {
public:
    Range(std::shared_ptr<AppState> app, std::shared_ptr<OpenBook> book, Sheet* sheet, int row, int column)
        : Object(std::move(app)), mBook(std::move(book)), mSheet(sheet), mRow(row), mColumn(column)
    {}

protected:
    void call(DISPID member, WORD flags, const std::vector<const VARIANT*>& args, VARIANT* result) override
    {
        // Null when the sheet has no such cell; the cases below then answer with defaults: empty
        // formula, "General", not hidden, locked.
        const Cell* c = mSheet->cell(mRow, mColumn);
        switch (member) {
        case kRow:
            return setLong(result, mRow);
        case kColumn:
            return setLong(result, mColumn);
        case kText:
            return setString(result, mSheet->text(mRow, mColumn));
        case kValue: {
            double v = 0.0;
            // A number comes first, then the text of a cell whose formula field is filled;
            // otherwise the result stays the empty variant from Invoke.
            if (mSheet->number(mRow, mColumn, v)) {
                result->vt = VT_R8;
                result->dblVal = v;
            } else if (c != nullptr && !c->formula.empty()) {
                setString(result, mSheet->text(mRow, mColumn));
            }
            return;
        }
        case kFormula:
            if (put(flags)) {
                writable();
                mSheet->setFormula(mRow, mColumn, stringArg(args, 0));
                return;
            }
            return setString(result, c != nullptr ? c->formula : "");
        case kNumberFormat:
            if (put(flags)) {
                // Asked before cellForWrite, so a refused change leaves the sheet untouched.
                writable();
                mSheet->cellForWrite(mRow, mColumn).numberFormat = stringArg(args, 0);
                return;
            }
            return setString(result, c != nullptr ? c->numberFormat : "General");
        case kFormulaHidden:
            return setBool(result, c != nullptr && c->formulaHidden);
        case kLocked:
            return setBool(result, c == nullptr || c->locked);
        case kSelect:
            return setBool(result, true);
        default:
            throw CallError{DISP_E_MEMBERNOTFOUND};
        }
    }

private:
    void writable() const
    {
        const Cell* c = mSheet->cell(mRow, mColumn);
        // A cell that does not exist counts as locked, so a protected sheet takes changes only in
        // cells marked unlocked.
        if (mSheet->protectedContents() && (c == nullptr || c->locked))
            throw MemberError("The cell is on a protected sheet.");
    }

    std::shared_ptr<OpenBook> mBook;
    // Not owned; mBook keeps the book, and with it this sheet, alive.
    Sheet* mSheet;
    int mRow, mColumn;
};

class Worksheet : public Object {
public:
    Worksheet(std::shared_ptr<AppState> app, std::shared_ptr<OpenBook> book, std::size_t index)
        : Object(std::move(app)), mBook(std::move(book)), mIndex(index)
    {}

protected:
    void call(DISPID member, WORD flags, const std::vector<const VARIANT*>& args, VARIANT* result) override
    {
        Sheet& sheet = *mBook->book->sheets()[mIndex];
        switch (member) {
        case kName:
            if (put(flags)) {
                const std::string name = stringArg(args, 0);
                // The sheet itself may turn up here when it is given its present name again; that
                // is allowed. The limit of 31 counts bytes.
                Sheet* other = mBook->book->sheet(name);
                if (name.empty() || name.size() > 31 || (other != nullptr && other != &sheet))
                    throw MemberError("That sheet name cannot be used.");
                sheet.setName(name);
                return;
            }
            return setString(result, sheet.name());
        case kActivate:
            mBook->activeSheet = static_cast<int>(mIndex);
            return;
        case kProtectContents:
            return setBool(result, sheet.protectedContents());
        case kRange: {
            int row = 0, column = 0;
            if (!parseCellReference(stringArg(args, 0), row, column))
                throw MemberError("No such range.");
            return give(result, new Range(mApp, mBook, &sheet, row, column));
        }
        case kCells: {
            const long row = intArg(args, 0), column = intArg(args, 1);
            if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn)
                throw MemberError("No such cell.");
            return give(result, new Range(mApp, mBook, &sheet, static_cast<int>(row), static_cast<int>(column)));
        }
        default:
            throw CallError{DISP_E_MEMBERNOTFOUND};
        }
    }

private:
    std::shared_ptr<OpenBook> mBook;
    std::size_t mIndex;
};

class Worksheets : public Object {
public:
    Worksheets(std::shared_ptr<AppState> app, std::shared_ptr<OpenBook> book)
        : Object(std::move(app)), mBook(std::move(book))
    {}

protected:
    void call(DISPID member, WORD, const std::vector<const VARIANT*>& args, VARIANT* result) override
    {
        auto& sheets = mBook->book->sheets();
        switch (member) {
        case kCount:
            return setLong(result, static_cast<long>(sheets.size()));
        case kItem: {
            const long i = intArg(args, 0);
            if (i < 1 || i > static_cast<long>(sheets.size()))
                throw MemberError("No such sheet.");
            return give(result, new Worksheet(mApp, mBook, static_cast<std::size_t>(i - 1)));
        }
        case kAdd: {
            std::string name;
            // Starts at the count plus one and goes up past names in use: with Sheet1 and Sheet3
            // it tries Sheet3, then takes Sheet4.
            for (int n = static_cast<int>(sheets.size()) + 1;; ++n)
                if (mBook->book->sheet(name = "Sheet" + std::to_string(n)) == nullptr)
                    break;
            mBook->book->addSheet(name);
            return give(result, new Worksheet(mApp, mBook, sheets.size() - 1));
        }
        default:
            throw CallError{DISP_E_MEMBERNOTFOUND};
        }
    }

private:
    std::shared_ptr<OpenBook> mBook;
};

class Workbook : public Object {
public:
    Workbook(std::shared_ptr<AppState> app, std::shared_ptr<OpenBook> book)
        : Object(std::move(app)), mBook(std::move(book))
    {}

protected:
    void call(DISPID member, WORD, const std::vector<const VARIANT*>& args, VARIANT* result) override
    {
        switch (member) {
        case kFullName:
            return setString(result, mBook->fullName.empty() ? mBook->title : mBook->fullName);
        case kName:
            return setString(result, mBook->fullName.empty()
                                         ? mBook->title
                                         : std::filesystem::path(mBook->fullName).filename().string());
        case kActivate:
            return;
        case kSave:
            if (mBook->fullName.empty())
                throw MemberError("The workbook has no file yet: save it with SaveAs.");
            return save(mBook->fullName);
        case kSaveAs:
            // save throws on failure, so fullName changes only once the file is written.
            save(absolute(stringArg(args, 0)));
            mBook->fullName = absolute(stringArg(args, 0));
            return;
        case kClose: {
            // With a true first argument the book is saved first, and a failed save throws before
            // the book leaves the list, so it stays open. Without that argument the book closes
            // unsaved.
            if (!args.empty() && boolArg(args, 0))
                call(kSave, DISPATCH_METHOD, {}, nullptr);
            auto& books = mApp->books;
            books.erase(std::remove(books.begin(), books.end(), mBook), books.end());
            return;
        }
        case kWorksheets:
            return give(result, new Worksheets(mApp, mBook));
        default:
            throw CallError{DISP_E_MEMBERNOTFOUND};
        }
    }

private:
    void save(const std::string& path) const
    {
        std::string why;
        if (!mBook->book->write(path, &why))
            throw MemberError(why);
    }

    std::shared_ptr<OpenBook> mBook;
};

class Workbooks : public Object {
public:
    using Object::Object;

protected:
    void call(DISPID member, WORD, const std::vector<const VARIANT*>& args, VARIANT* result) override
    {
        auto& books = mApp->books;
        switch (member) {
        case kCount:
            return setLong(result, static_cast<long>(books.size()));
        case kItem: {
            const long i = intArg(args, 0);
            if (i < 1 || i > static_cast<long>(books.size()))
                throw MemberError("No such workbook.");
            return give(result, new Workbook(mApp, books[static_cast<std::size_t>(i - 1)]));
        }
        case kAdd: {
            auto book = std::make_shared<OpenBook>();
            book->book = std::make_unique<Book>();
            book->title = "Book" + std::to_string(++mApp->untitled);
            books.push_back(book);
            return give(result, new Workbook(mApp, book));
        }
        case kOpen: {
            const std::string path = absolute(stringArg(args, 0));
            // A file that is already open is shared, not read again, so two copies cannot drift
            // apart. Paths are compared without regard to case.
            for (const auto& b : books)
                if (lower(b->fullName) == lower(path))
                    return give(result, new Workbook(mApp, b));
            std::string why;
            auto book = std::make_shared<OpenBook>();
            book->book = Book::read(path, &why);
            // Thrown before push_back, so a file that cannot be read leaves the list as it was.
            if (!book->book)
                throw MemberError(why);
            book->fullName = path;
            books.push_back(book);
            return give(result, new Workbook(mApp, book));
        }
        default:
            throw CallError{DISP_E_MEMBERNOTFOUND};
        }
    }
};

class Application : public Object {
public:
    using Object::Object;

protected:
    void call(DISPID member, WORD, const std::vector<const VARIANT*>&, VARIANT* result) override
    {
        switch (member) {
        case kWorkbooks:
            return give(result, new Workbooks(mApp));
        case kQuit:
            mApp->quit();
            return;
        default:
            throw CallError{DISP_E_MEMBERNOTFOUND};
        }
    }
    // The application ends when only the running-object table holds it, unless
    // its window is shown: then the user has it and only Quit ends it.
    void referencesLeft(DWORD n) override
    {
        // With a hidden window, a client's release from 2 to 1 calls quit, which revokes the table
        // entry; that takes the count from 1 to 0 and deletes this object inside the call, so
        // nothing may touch it afterwards.
        if (n == 1 && mApp->running && !IsWindowVisible(mApp->window))
            mApp->quit(); // the table lets go of its reference: this object goes
    }
};

class Factory : public IClassFactory {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            AddRef();
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    DWORD AddRef() override { return ++mRefs; }
    DWORD Release() override
    {
        const DWORD n = --mRefs;
        if (n == 0)
            delete this;
        return n;
    }
    // The new application's count goes to 1 from new, 2 with the strong table entry, 3 after
    // QueryInterface and 2 after Release. For an unsupported iid the Release drops it to 1 and,
    // with the window hidden, the application quits at once. The window and gRunning are set
    // before that Release because quit undoes both.
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (outer != nullptr)
            return E_NOINTERFACE;
        auto state = std::make_shared<AppState>();
        // Stored as a weak pointer, so the list does not keep an ended application's state alive.
        gApps.push_back(state);
        auto* app = new Application(state);
        CLSID id;
        CLSIDFromString(kClassId, &id);
        RegisterActiveObject(app, id, ACTIVEOBJECT_STRONG, &state->rotCookie);
        state->window = CreateTopLevelWindowA(kWindowClass, "Workbooks");
        ++gRunning;
        const HRESULT hr = app->QueryInterface(iid, out);
        app->Release();
        return hr;
    }

private:
    ~Factory() = default;
    std::atomic<DWORD> mRefs{1};
};

} // namespace

bool install()
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, (std::string(kProgId) + "\\CLSID").c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return false;
    // The key's unnamed default value holds the class id; the length counts the closing zero, as
    // REG_SZ data should.
    const LONG rc = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kClassId),
                                   static_cast<DWORD>(std::strlen(kClassId) + 1));
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return false;
    // A second install rewrites the registry value but keeps the factory already registered.
    if (gClassCookie == 0) {
        CLSID id;
        CLSIDFromString(kClassId, &id);
        auto* factory = new Factory;
        CoRegisterClassObject(id, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &gClassCookie);
        // Gives up the creator's reference; the registration holds its own until it is revoked.
        factory->Release();
    }
    return true;
}

void uninstall()
{
    // Revoked before the applications end, so that no new one is created through the registration
    // meanwhile.
    if (gClassCookie != 0)
        CoRevokeClassObject(gClassCookie);
    gClassCookie = 0;
    // The server's process ends: applications the user still had end with it.
    std::vector<std::shared_ptr<AppState>> live;
    // Shared pointers are collected first: quit can release an Application that was the state's
    // last owner, and the state must outlive its own quit.
    for (const auto& weak : gApps)
        if (auto app = weak.lock())
            live.push_back(app);
    gApps.clear();
    for (const auto& app : live)
        app->quit();
}

int runningCount() { return gRunning; }

} // namespace xl
