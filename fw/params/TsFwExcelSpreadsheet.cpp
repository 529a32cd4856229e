/*
 * Links a drawing object to a workbook of the spreadsheet application through automation. A
 * session runs in order: attach finds or starts the application, open or create makes a workbook
 * current, activateSheet or addSheet makes a sheet current, the cell calls work on that sheet, and
 * release lets go of it all. The handles and the two flags for what this link started or opened
 * last for the session only. What the drawing stores is a reference to an external file object
 * holding the path. Automation exceptions are turned into statuses.
 */
#include "params/TsFwExcelSpreadsheet.h"
#include "params/TsFwExcelRange.h"
#include "params/TsFwTableSection.h"
#include "params/ParamStatus.h"
#include "src/ExcelVariant.h"

#include "app/FwObjectUtil.h"
#include "app/TsFwAppl.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeExternalFile.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <win/WinProcess.h>
#include <win/WinUser.h>

FW_DEFINE_RUNTIME(TsFwSpreadsheet, TsMeObject)
FW_DEFINE_DATABASE(TsFwExcelSpreadsheet, TsFwSpreadsheet, "FWEXCELSPREADSHEET")

namespace {

using FwExcel::takeDispatch;

constexpr const char* kProgId = "Excel.Application";
constexpr const char* kWindowClass = "XLMAIN";
constexpr UINT kBeforeAttachMessage = 0x400 + 18;
constexpr const char* kFileKey = "KLV_EXCEL_TABLES";
constexpr int kFileKind = 9;
// Drawings from this version on store a reference to the file object; earlier ones store the path
// text, which dwgInFields reads differently.
const TsFwVersion kLinkObjectFrom(3, 0, 0, 5);

// Member ids of the application and of its workbooks and worksheets collections.
enum : DISPID {
    kCount = 118,
    kItem = 170,
    kAdd = 181,
    kQuit = 302,
    kWorkbooks = 572,
    kOpen = 682,
};

// Rows and columns travel as 16-bit integers: larger ones cannot be addressed.
bool addressable(int row, int column) { return row >= 1 && row <= 32767 && column >= 1 && column <= 32767; }

std::string folded(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The number of items of a collection (an answer that is no integer counts none).
long countOf(COleDispatchDriver& collection)
{
    long n = 0;
    return FwExcel::integerOf(collection.getProperty(kCount), n) ? n : 0;
}

// Item i (from 1) of a collection; false when it is no object.
bool itemOf(COleDispatchDriver& collection, long i, COleDispatchDriver& out)
{
    // The index is narrowed to 16 bits, so callers stop their loops at 32767.
    return takeDispatch(collection.getProperty(kItem, {COleVariant(static_cast<short>(i))}), out);
}

// Runs fn, handing an automation failure to the link's dump; `failed` is then the answer.
template <class F>
Fw::Status guarded(TsFwSpreadsheet& link, Fw::Status failed, F&& fn)
{
    // The class library throws its exceptions by pointer, so the handler has to call Delete. dump
    // runs first and must not keep the pointer. Statuses that fn returns itself pass through
    // unchanged; exceptions of other types are not caught.
    try {
        return fn();
    } catch (CException* e) {
        link.dump(e);
        e->Delete();
        return failed;
    }
}

} // namespace

TsFwSpreadsheet::~TsFwSpreadsheet() = default;
void TsFwSpreadsheet::dump(CException*) {}

TsFwExcelSpreadsheet::TsFwExcelSpreadsheet() = default;
TsFwExcelSpreadsheet::TsFwExcelSpreadsheet(const DbRef<TsMeExternalFile>& file) : mFile(file) {}

// The copy shares the application, workbook and sheets and takes over both flags. The base is
// default-constructed, so no base state is copied, and a path still waiting for postRestore stays
// with its single owner, the source.
TsFwExcelSpreadsheet::TsFwExcelSpreadsheet(const TsFwExcelSpreadsheet& other)
    : TsFwSpreadsheet(), mFile(other.mFile), mApp(other.mApp), mWorkbooks(other.mWorkbooks),
      mWorkbook(other.mWorkbook), mWorksheets(other.mWorksheets), mWorksheet(other.mWorksheet),
      mStartedApp(other.mStartedApp), mOpenedWorkbook(other.mOpenedWorkbook)
{
}

TsFwExcelSpreadsheet& TsFwExcelSpreadsheet::operator=(const TsFwExcelSpreadsheet& other)
{
    if (this != &other) {
        mFile = other.mFile;
        mApp = other.mApp;
        mWorkbooks = other.mWorkbooks;
        mWorkbook = other.mWorkbook;
        mWorksheets = other.mWorksheets;
        mWorksheet = other.mWorksheet;
        mStartedApp = other.mStartedApp;
        mOpenedWorkbook = other.mOpenedWorkbook;
    }
    return *this;
}

TsFwExcelSpreadsheet::~TsFwExcelSpreadsheet()
{
    // Only the references are dropped here, from the sheet up to the application. Saving, closing
    // and quitting happen in release, which has to be called before for that.
    mWorksheet.ReleaseDispatch();
    mWorksheets.ReleaseDispatch();
    mWorkbook.ReleaseDispatch();
    mWorkbooks.ReleaseDispatch();
    mApp.ReleaseDispatch();
}

DbRef<TsMeExternalFile> TsFwExcelSpreadsheet::makeExternalFile(const std::string& path)
{
    auto* file = new TsMeExternalFile(kFileKey, kFileKind, path);
    // Until the database accepts the object it belongs to this function, so a refusal deletes it
    // and answers a null reference. Afterwards the database owns it, and it is closed so that
    // others can open it.
    if (file->addToDatabase(1, nullptr) == nullptr) {
        delete file;
        return DbRef<TsMeExternalFile>();
    }
    const TsDbObjectId id = file->objectId();
    file->close();
    return DbRef<TsMeExternalFile>(id);
}

Fw::Status TsFwExcelSpreadsheet::attach()
{
    // SendMessage returns only after the window has handled the message, so its effect is in place
    // before the running instance is looked up below.
    if (HWND window = FindWindowA(kWindowClass, nullptr))
        SendMessageA(window, kBeforeAttachMessage, 0, 0);
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(kProgId, &clsid)))
        return FwParamStatus::eNoSpreadsheetApp;
    IUnknown* running = nullptr;
    if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running != nullptr) {
        IDispatch* dispatch = nullptr;
        const HRESULT hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        // QueryInterface gave the dispatch pointer its own reference, so this one can go whether
        // or not the query succeeded.
        running->Release();
        if (FAILED(hr))
            return FwParamStatus::eNoSpreadsheetApp;
        // TRUE hands the reference over to mApp, which releases it later. mStartedApp is left
        // alone, so an application the user had running is not quit by release.
        mApp.AttachDispatch(dispatch, TRUE);
        return Fw::eOk;
    }
    if (!mApp.CreateDispatch(clsid))
        return FwParamStatus::eNoSpreadsheetApp;
    // Remembered so that release may quit the application, which it does only for an instance
    // started here.
    mStartedApp = 1;
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::release(int save, int close)
{
    return guarded(*this, Fw::eGenericError, [&] {
        // Inner objects go before the ones that contain them, and saving comes before closing.
        // Example: release(1, 1) on a workbook the user already had open in a running application
        // saves it, but neither closes it nor quits, because both flags are 0. Had this link
        // started the application and opened the workbook, the same call would save, close and
        // quit.
        mWorksheet.ReleaseDispatch();
        mWorksheets.ReleaseDispatch();
        if (mWorkbook.m_lpDispatch != nullptr) {
            if (save != 0)
                mWorkbook.save();
            if (close != 0 && mOpenedWorkbook == 1)
                mWorkbook.close(save != 0);
            mWorkbook.ReleaseDispatch();
            // Cleared with the handle, so that a later session of the same link does not close a
            // workbook it merely found open.
            mOpenedWorkbook = 0;
        }
        mWorkbooks.ReleaseDispatch();
        if (mApp.m_lpDispatch != nullptr) {
            if (close != 0 && mStartedApp == 1)
                mApp.invoke(kQuit, DISPATCH_METHOD);
            mApp.ReleaseDispatch();
            mStartedApp = 0;
        }
        return Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::findWorkbook(TsFwExcelWorkbook& workbook, const std::string& path)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    return guarded(*this, Fw::eGenericError, [&] {
        // The collection is fetched once and kept. open relies on this: when the answer is
        // eWorkbookNotOpen, mWorkbooks is attached and can be asked to open the file.
        if (mWorkbooks.m_lpDispatch == nullptr && !takeDispatch(mApp.getProperty(kWorkbooks), mWorkbooks))
            return Fw::eGenericError;
        const long n = countOf(mWorkbooks);
        for (long i = 1; i <= n && i <= 32767; ++i) {
            TsFwExcelWorkbook item;
            if (!itemOf(mWorkbooks, i, item))
                continue;
            // Compared without regard to case, as Windows treats paths: "C:\Parts\A.xls" finds a
            // workbook opened as "c:\parts\a.xls".
            if (folded(item.fullName()) == folded(path)) {
                workbook = item;
                return Fw::eOk;
            }
        }
        return FwParamStatus::eWorkbookNotOpen;
    });
}

void TsFwExcelSpreadsheet::activate(const TsFwExcelWorkbook& workbook)
{
    mWorkbook = workbook;
    // The sheet handles belong to the previous workbook. Dropping them makes findWorksheet fetch
    // the collection of the new one; otherwise it would go on searching the old sheets.
    mWorksheets.ReleaseDispatch();
    mWorksheet.ReleaseDispatch();
    mWorkbook.activate();
}

void TsFwExcelSpreadsheet::activate(const TsFwExcelWorksheet& worksheet)
{
    mWorksheet = worksheet;
    mWorksheet.activate();
}

Fw::Status TsFwExcelSpreadsheet::open(bool forEdit)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    const auto* file = TsMeExternalFile::cast(tsmePeekObject(mFile.id()));
    if (file == nullptr)
        return Fw::eGenericError;
    // A redirected copy is kept read-only until someone edits it; one that
    // stays read-only is still shown.
    if (forEdit && file->isRedirected())
        file->makeWritable();
    const std::string path = file->getFullPath();
    TsFwExcelWorkbook workbook;
    const Fw::Status found = findWorkbook(workbook, path);
    // Not being open is the one failure that can be mended here, by opening the file; the others
    // are passed on.
    if (found != Fw::eOk && found != FwParamStatus::eWorkbookNotOpen)
        return found;
    return guarded(*this, Fw::eGenericError, [&] {
        if (found == FwParamStatus::eWorkbookNotOpen) {
            if (!takeDispatch(mWorkbooks.invoke(kOpen, DISPATCH_METHOD, {COleVariant(path.c_str())}), workbook))
                return Fw::eGenericError;
            // Set only when this call opened the workbook. One that was found open belongs to the
            // user and stays open at release.
            mOpenedWorkbook = 1;
        }
        activate(workbook);
        return Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::newWorkbook(TsFwExcelWorkbook& workbook)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    return guarded(*this, Fw::eGenericError, [&] {
        if (mWorkbooks.m_lpDispatch == nullptr && !takeDispatch(mApp.getProperty(kWorkbooks), mWorkbooks))
            return Fw::eGenericError;
        // The outcome is not turned into a status here; create tests the workbook's handle
        // instead.
        takeDispatch(mWorkbooks.invoke(kAdd, DISPATCH_METHOD), workbook);
        return Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::create()
{
    std::string path;
    fullPath(path);
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    TsFwExcelWorkbook workbook;
    if (const Fw::Status st = newWorkbook(workbook); st != Fw::eOk)
        return st;
    if (workbook.m_lpDispatch == nullptr)
        return Fw::eGenericError;
    return guarded(*this, Fw::eGenericError, [&] {
        // The flag is set before saveAs so that, if saving throws, a later release with close
        // still closes the unsaved workbook.
        activate(workbook);
        mOpenedWorkbook = 1; // this link made it: release closes it
        mWorkbook.saveAs(path);
        return Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::display()
{
    // The window is found by its class alone, so this works without an attached application.
    // SW_SHOWNORMAL also restores a minimized window.
    HWND window = FindWindowA(kWindowClass, nullptr);
    if (window == nullptr)
        return FwParamStatus::eNoSpreadsheetWindow;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    BringWindowToTop(window);
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::findWorksheet(TsFwExcelWorksheet& worksheet, const std::string& name)
{
    return guarded(*this, Fw::eGenericError, [&] {
        // Fetched on first use for the current workbook and kept until activate switches workbooks
        // or release runs. The callers make sure beforehand that there is a workbook.
        if (mWorksheets.m_lpDispatch == nullptr && !mWorkbook.worksheets(mWorksheets))
            return Fw::eGenericError;
        const long n = countOf(mWorksheets);
        for (long i = 1; i <= n && i <= 32767; ++i) {
            TsFwExcelWorksheet item;
            if (!itemOf(mWorksheets, i, item))
                continue;
            // The application treats sheet names that differ only in case as the same, so "Sheet1"
            // and "SHEET1" match here too. For addSheet this catches a clash before a sheet is
            // added.
            if (folded(item.name()) == folded(name)) {
                worksheet = item;
                return Fw::eOk;
            }
        }
        return FwParamStatus::eNoSuchSheet;
    });
}

Fw::Status TsFwExcelSpreadsheet::activateSheet(const std::string& name)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    if (mWorkbook.m_lpDispatch == nullptr)
        return FwParamStatus::eNoWorkbook;
    TsFwExcelWorksheet sheet;
    if (const Fw::Status st = findWorksheet(sheet, name); st != Fw::eOk)
        return st;
    return guarded(*this, Fw::eGenericError, [&] {
        activate(sheet);
        return Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::addSheet(const std::string& name)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    if (mWorkbook.m_lpDispatch == nullptr)
        return FwParamStatus::eNoWorkbook;
    TsFwExcelWorksheet existing;
    // Only eNoSuchSheet lets the work go on: a found sheet is a clash, and another failure leaves
    // open whether the name is taken. The search also attaches mWorksheets, which the Add call
    // below needs.
    const Fw::Status st = findWorksheet(existing, name);
    if (st == Fw::eOk)
        return FwParamStatus::eSheetExists;
    if (st != FwParamStatus::eNoSuchSheet)
        return st;
    return guarded(*this, Fw::eGenericError, [&] {
        TsFwExcelWorksheet sheet;
        if (!takeDispatch(mWorksheets.invoke(kAdd, DISPATCH_METHOD), sheet))
            return Fw::eGenericError;
        // No activate call is needed, since the application makes an added sheet the active one.
        // It arrives with a default name, so the wanted name is set afterwards.
        mWorksheet = sheet;
        mWorksheet.setName(name);
        return Fw::eOk;
    });
}

int TsFwExcelSpreadsheet::activeSheetProtected()
{
    if (mApp.m_lpDispatch == nullptr || mWorksheet.m_lpDispatch == nullptr)
        return 0;
    // Stays 0 when the query throws, so a sheet whose state cannot be read counts as unprotected.
    int protectedSheet = 0;
    guarded(*this, Fw::eGenericError, [&] {
        protectedSheet = mWorksheet.protectContents() ? 1 : 0;
        return Fw::eOk;
    });
    return protectedSheet;
}

Fw::Status TsFwExcelSpreadsheet::findRange(TsFwExcelRange& range, int row, int column)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    if (mWorksheet.m_lpDispatch == nullptr)
        return FwParamStatus::eNoWorksheet;
    // Has to come before the casts to short below, which would silently wrap larger numbers.
    if (!addressable(row, column))
        return FwParamStatus::eNoCell;
    return guarded(*this, FwParamStatus::eNoCell, [&] {
        return mWorksheet.cells(static_cast<short>(row), static_cast<short>(column), range) ? Fw::eOk
                                                                                            : FwParamStatus::eNoCell;
    });
}

template <class F>
Fw::Status TsFwExcelSpreadsheet::onRange(int row, int column, F&& fn)
{
    // Shared path of the single-cell operations: when the cell cannot be reached, fn is not run
    // and the caller's outputs keep their values. An exception inside fn becomes eNoCell, while a
    // status fn returns is passed on.
    TsFwExcelRange range;
    if (const Fw::Status st = findRange(range, row, column); st != Fw::eOk)
        return st;
    return guarded(*this, FwParamStatus::eNoCell, [&] { return fn(range); });
}

Fw::Status TsFwExcelSpreadsheet::findCell(const std::string& reference, int& row, int& column)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    if (mWorksheet.m_lpDispatch == nullptr)
        return FwParamStatus::eNoWorksheet;
    return guarded(*this, FwParamStatus::eNoCell, [&] {
        TsFwExcelRange range;
        if (!mWorksheet.range(reference, range))
            return FwParamStatus::eNoCell;
        // For a reference such as "C5" the answers are row 5 and column 3; for a block of cells
        // they are those of its first cell. row and column are written only from integer answers
        // and otherwise keep the caller's values.
        long r = 0, c = 0;
        if (FwExcel::integerOf(range.row(), r)) {
            row = static_cast<int>(r);
            if (FwExcel::integerOf(range.column(), c))
                column = static_cast<int>(c);
        }
        return Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::selectCell(int row, int column)
{
    return onRange(row, column, [](TsFwExcelRange& r) {
        r.select();
        return Fw::eOk;
    });
}

int TsFwExcelSpreadsheet::isHidden(int row, int column)
{
    // The default answer when the cell cannot be reached or the query fails; onRange's status is
    // dropped.
    int hidden = 0;
    onRange(row, column, [&](TsFwExcelRange& r) {
        hidden = r.formulaHidden() ? 1 : 0;
        return Fw::eOk;
    });
    return hidden;
}

int TsFwExcelSpreadsheet::isLocked(int row, int column)
{
    int locked = 0;
    onRange(row, column, [&](TsFwExcelRange& r) {
        locked = r.locked() ? 1 : 0;
        return Fw::eOk;
    });
    return locked;
}

Fw::Status TsFwExcelSpreadsheet::getValue(int row, int column, std::string& text)
{
    return onRange(row, column, [&](TsFwExcelRange& r) {
        // This is the text as displayed, after number formatting: 2.456 shown with one decimal
        // gives "2.5". Use the overload for double to get the full value.
        const COleVariant v = r.text();
        if (v.vt != VT_BSTR)
            return Fw::eGenericError;
        text = FwExcel::textOf(v);
        return Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::getValue(int row, int column, double& value)
{
    return onRange(row, column, [&](TsFwExcelRange& r) {
        const COleVariant v = r.value();
        // Only a plain double is accepted. An empty cell answers an empty variant, and cells
        // formatted as dates or currency answer other types, so those give eGenericError and leave
        // value unchanged.
        if (v.vt != VT_R8)
            return Fw::eGenericError;
        value = v.dblVal;
        return Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::getFormula(int row, int column, std::string& formula)
{
    return onRange(row, column, [&](TsFwExcelRange& r) {
        const COleVariant v = r.formula();
        if (v.vt != VT_BSTR)
            return Fw::eGenericError;
        formula = FwExcel::textOf(v);
        // An empty cell gets its own status, so callers can tell it from a failed read; formula
        // has been set to the empty text by then.
        return formula.empty() ? FwParamStatus::eEmptyFormula : Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::setFormula(int row, int column, const std::string& formula)
{
    return onRange(row, column, [&](TsFwExcelRange& r) {
        // The text format must be in place before the content is written. Otherwise the
        // application would interpret the entry: "=a+b" would become a live formula and "1/2" a
        // date. With it, the characters are stored as given.
        r.setNumberFormat("@");
        r.setFormula(formula);
        return Fw::eOk;
    });
}

int TsFwExcelSpreadsheet::isEmpty(int row, int column)
{
    TsFwExcelRange range;
    if (const Fw::Status st = findRange(range, row, column); st != Fw::eOk)
        return st;
    std::string text;
    // Protection makes a hidden formula unreadable, so the displayed text is tested instead. Both
    // conditions are needed, as the hidden setting has no effect on an unprotected sheet.
    // Elsewhere the formula is tested, which also finds content that displays as nothing, such as
    // a formula yielding empty text.
    if (activeSheetProtected() != 0 && isHidden(row, column) != 0) {
        if (getValue(row, column, text) != Fw::eOk)
            return 1;
    } else if (guarded(*this, Fw::eGenericError, [&] {
                   text = FwExcel::textOf(range.formula());
                   return Fw::eOk;
               }) != Fw::eOk) {
        return 1;
    }
    return text.empty() ? 1 : 0;
}

Fw::Status TsFwExcelSpreadsheet::fullPath(std::string& path)
{
    if (const auto* file = TsMeExternalFile::cast(tsmePeekObject(mFile.id())))
        path = file->getFullPath();
    else if (mPendingFile)
        path = mPendingFile->getFullPath();
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::setFullPath(const std::string& path)
{
    // Changes only the path kept in the drawing; a workbook that is already open stays where it
    // is.
    TsMeWriteAccess access(mFile.id());
    if (auto* file = TsMeExternalFile::cast(access.object()))
        file->setPath(path);
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwExcelSpreadsheet::subErase(bool erasing)
{
    // The file object belongs to this link and is erased with it, but only after the base class
    // has accepted the erase. During undo or a transaction abort the database rolls the file
    // object back itself, so it is not touched here. Unerasing also goes to the base alone.
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        const Tsrn::ErrorStatus es = TsFwSpreadsheet::subErase(erasing);
        if (es != Tsrn::eOk)
            return es;
        FwObjectUtil::eraseObject(mFile.id());
        return Tsrn::eOk;
    }
    return TsFwSpreadsheet::subErase(erasing);
}

Tsrn::ErrorStatus TsFwExcelSpreadsheet::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwSpreadsheet::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const int kind = filer->filerType();
    // The same filer types are refused in dwgInFields. The two methods must stay in step: base
    // fields first, then this check, then the reference.
    if (kind == TsDb::kBagFiler || kind == TsDb::kPageFiler || kind == TsDb::kIdFiler || kind > 9)
        return Tsrn::eFilerError;
    mFile.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwExcelSpreadsheet::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwSpreadsheet::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const int kind = filer->filerType();
    if (kind == TsDb::kBagFiler || kind == TsDb::kPageFiler || kind == TsDb::kIdFiler || kind > 9)
        return Tsrn::eFilerError;
    if (kind == TsDb::kFileFiler &&
        TsFwAppl::getDatabaseVersion(database() ? database() : filer->database()) < kLinkObjectFrom) {
        // Older drawings kept the path itself: it gets its file object on restore.
        std::string path;
        MeUtil::readTsMeString(filer, path);
        // The object is only kept in memory for now; postRestore adds it to the database once
        // reading is over. A failed read creates none.
        if (filer->filerStatus() == Tsrn::eOk)
            mPendingFile = std::make_unique<TsMeExternalFile>(kFileKey, kFileKind, path);
        return filer->filerStatus();
    }
    mFile.dwgInFields(filer);
    return filer->filerStatus();
}

void TsFwExcelSpreadsheet::postRestore()
{
    TsFwSpreadsheet::postRestore();
    if (!mPendingFile)
        return;
    // Ownership leaves the smart pointer because the database takes it on success. On failure the
    // object is deleted here and mFile keeps the id it had.
    TsMeExternalFile* file = mPendingFile.release();
    if (file->addToDatabase(1, database()) == nullptr) {
        delete file;
        return;
    }
    // From here on the link looks like one read from a newer drawing, and the next save writes the
    // reference in place of the path.
    mFile.setId(file->objectId());
    file->close();
}

Tsrn::ErrorStatus TsFwExcelSpreadsheet::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                  int isPrimary) const
{
    const Tsrn::ErrorStatus es = TsFwSpreadsheet::deepClone(owner, clone, idMap, isPrimary);
    // The file object is cloned after the link and through the same id map. If two links shared
    // one file object, erasing either would take it from the other, because subErase erases it.
    return es == Tsrn::eOk ? TsFwTableSection::cloneReferenced(mFile.id(), false, idMap) : es;
}

Tsrn::ErrorStatus TsFwExcelSpreadsheet::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                    int isPrimary) const
{
    const Tsrn::ErrorStatus es = TsFwSpreadsheet::wblockClone(owner, clone, idMap, isPrimary);
    // Same steps as deepClone; the true tells cloneReferenced that this is a wblock clone.
    return es == Tsrn::eOk ? TsFwTableSection::cloneReferenced(mFile.id(), true, idMap) : es;
}
