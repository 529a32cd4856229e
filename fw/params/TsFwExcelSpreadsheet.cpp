#include "params/TsFwExcelSpreadsheet.h"
#include "params/TsFwTableSection.h"
#include "params/ParamStatus.h"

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

constexpr const char* kProgId = "Excel.Application";
constexpr const char* kWindowClass = "XLMAIN";
constexpr UINT kBeforeAttachMessage = 0x400 + 18;
constexpr const char* kFileKey = "KLV_EXCEL_TABLES";
constexpr int kFileKind = 9;
const TsFwVersion kLinkObjectFrom(3, 0, 0, 5);

// Member ids of the application's object model.
enum : DISPID {
    kValue = 6,
    kName = 110,
    kCount = 118,
    kText = 138,
    kItem = 170,
    kAdd = 181,
    kNumberFormat = 193,
    kRange = 197,
    kSelect = 235,
    kCells = 238,
    kColumn = 240,
    kRow = 257,
    kFormula = 261,
    kFormulaHidden = 262,
    kLocked = 269,
    kClose = 277,
    kSave = 283,
    kSaveAs = 284,
    kFullName = 289,
    kProtectContents = 292,
    kQuit = 302,
    kActivate = 304,
    kWorksheets = 494,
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

// The dispatch a result holds (with its own reference), or none.
bool takeDispatch(const COleVariant& v, COleDispatchDriver& out)
{
    if (v.vt != VT_DISPATCH || v.pdispVal == nullptr)
        return false;
    v.pdispVal->AddRef();
    out.AttachDispatch(v.pdispVal, TRUE);
    return true;
}

std::string textOf(const COleVariant& v) { return v.vt == VT_BSTR && v.bstrVal != nullptr ? v.bstrVal : ""; }

} // namespace

TsFwSpreadsheet::~TsFwSpreadsheet() = default;
void TsFwSpreadsheet::dump(CException*) {}

TsFwExcelSpreadsheet::TsFwExcelSpreadsheet() = default;
TsFwExcelSpreadsheet::TsFwExcelSpreadsheet(const DbRef<TsMeExternalFile>& file) : mFile(file) {}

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
    mWorksheet.ReleaseDispatch();
    mWorksheets.ReleaseDispatch();
    mWorkbook.ReleaseDispatch();
    mWorkbooks.ReleaseDispatch();
    mApp.ReleaseDispatch();
}

DbRef<TsMeExternalFile> TsFwExcelSpreadsheet::makeExternalFile(const std::string& path)
{
    auto* file = new TsMeExternalFile(kFileKey, kFileKind, path);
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
    if (HWND window = FindWindowA(kWindowClass, nullptr))
        SendMessageA(window, kBeforeAttachMessage, 0, 0);
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(kProgId, &clsid)))
        return FwParamStatus::eNoSpreadsheetApp;
    IUnknown* running = nullptr;
    if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running != nullptr) {
        IDispatch* dispatch = nullptr;
        const HRESULT hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        running->Release();
        if (FAILED(hr))
            return FwParamStatus::eNoSpreadsheetApp;
        mApp.AttachDispatch(dispatch, TRUE);
        return Fw::eOk;
    }
    if (!mApp.CreateDispatch(clsid))
        return FwParamStatus::eNoSpreadsheetApp;
    mStartedApp = 1;
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::release(int save, int close)
{
    try {
        mWorksheet.ReleaseDispatch();
        mWorksheets.ReleaseDispatch();
        if (mWorkbook.m_lpDispatch != nullptr) {
            if (save != 0)
                mWorkbook.invoke(kSave, DISPATCH_METHOD);
            if (close != 0 && mOpenedWorkbook == 1)
                mWorkbook.invoke(kClose, DISPATCH_METHOD, {COleVariant(static_cast<short>(save != 0 ? 1 : 0))});
            mWorkbook.ReleaseDispatch();
            mOpenedWorkbook = 0;
        }
        mWorkbooks.ReleaseDispatch();
        if (mApp.m_lpDispatch != nullptr) {
            if (close != 0 && mStartedApp == 1)
                mApp.invoke(kQuit, DISPATCH_METHOD);
            mApp.ReleaseDispatch();
            mStartedApp = 0;
        }
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::findWorkbook(COleDispatchDriver& workbook, const std::string& path)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    try {
        if (mWorkbooks.m_lpDispatch == nullptr && !takeDispatch(mApp.getProperty(kWorkbooks), mWorkbooks))
            return Fw::eGenericError;
        const COleVariant count = mWorkbooks.getProperty(kCount);
        const long n = count.vt == VT_I4 ? count.lVal : count.vt == VT_I2 ? count.iVal : 0;
        for (long i = 1; i <= n && i <= 32767; ++i) {
            COleDispatchDriver item;
            if (!takeDispatch(mWorkbooks.getProperty(kItem, {COleVariant(static_cast<short>(i))}), item))
                continue;
            if (folded(textOf(item.getProperty(kFullName))) == folded(path)) {
                workbook = item;
                return Fw::eOk;
            }
        }
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return Fw::eGenericError;
    }
    return FwParamStatus::eWorkbookNotOpen;
}

void TsFwExcelSpreadsheet::activateWorkbook(const COleDispatchDriver& workbook)
{
    mWorkbook = workbook;
    mWorksheets.ReleaseDispatch();
    mWorksheet.ReleaseDispatch();
    mWorkbook.invoke(kActivate, DISPATCH_METHOD);
}

Fw::Status TsFwExcelSpreadsheet::open(bool forEdit)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    const auto* file = TsMeExternalFile::cast(tsmePeekObject(mFile.id()));
    if (file == nullptr)
        return Fw::eGenericError;
    (void)forEdit; // nothing is redirected in this engine: there is no copy to make writable
    const std::string path = file->getFullPath();
    try {
        COleDispatchDriver workbook;
        const Fw::Status found = findWorkbook(workbook, path);
        if (found == FwParamStatus::eWorkbookNotOpen) {
            if (!takeDispatch(mWorkbooks.invoke(kOpen, DISPATCH_METHOD, {COleVariant(path.c_str())}), workbook))
                return Fw::eGenericError;
            mOpenedWorkbook = 1;
        } else if (found != Fw::eOk) {
            return found;
        }
        activateWorkbook(workbook);
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::newWorkbook(COleDispatchDriver& workbook)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    try {
        if (mWorkbooks.m_lpDispatch == nullptr && !takeDispatch(mApp.getProperty(kWorkbooks), mWorkbooks))
            return Fw::eGenericError;
        takeDispatch(mWorkbooks.invoke(kAdd, DISPATCH_METHOD), workbook);
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::create()
{
    std::string path;
    fullPath(path);
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    COleDispatchDriver workbook;
    if (const Fw::Status st = newWorkbook(workbook); st != Fw::eOk)
        return st;
    if (workbook.m_lpDispatch == nullptr)
        return Fw::eGenericError;
    try {
        activateWorkbook(workbook);
        mOpenedWorkbook = 1; // this link made it: release closes it
        mWorkbook.invoke(kSaveAs, DISPATCH_METHOD, {COleVariant(path.c_str())});
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::display()
{
    HWND window = FindWindowA(kWindowClass, nullptr);
    if (window == nullptr)
        return FwParamStatus::eNoSpreadsheetWindow;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    BringWindowToTop(window);
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::findWorksheet(COleDispatchDriver& worksheet, const std::string& name)
{
    try {
        if (mWorksheets.m_lpDispatch == nullptr && !takeDispatch(mWorkbook.getProperty(kWorksheets), mWorksheets))
            return Fw::eGenericError;
        const COleVariant count = mWorksheets.getProperty(kCount);
        const long n = count.vt == VT_I4 ? count.lVal : count.vt == VT_I2 ? count.iVal : 0;
        for (long i = 1; i <= n && i <= 32767; ++i) {
            COleDispatchDriver item;
            if (!takeDispatch(mWorksheets.getProperty(kItem, {COleVariant(static_cast<short>(i))}), item))
                continue;
            if (folded(textOf(item.getProperty(kName))) == folded(name)) {
                worksheet = item;
                return Fw::eOk;
            }
        }
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return Fw::eGenericError;
    }
    return FwParamStatus::eNoSuchSheet;
}

Fw::Status TsFwExcelSpreadsheet::activateSheet(const std::string& name)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    if (mWorkbook.m_lpDispatch == nullptr)
        return FwParamStatus::eNoWorkbook;
    COleDispatchDriver sheet;
    if (const Fw::Status st = findWorksheet(sheet, name); st != Fw::eOk)
        return st;
    try {
        mWorksheet = sheet;
        mWorksheet.invoke(kActivate, DISPATCH_METHOD);
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::addSheet(const std::string& name)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    if (mWorkbook.m_lpDispatch == nullptr)
        return FwParamStatus::eNoWorkbook;
    COleDispatchDriver existing;
    const Fw::Status st = findWorksheet(existing, name);
    if (st == Fw::eOk)
        return FwParamStatus::eSheetExists;
    if (st != FwParamStatus::eNoSuchSheet)
        return st;
    try {
        COleDispatchDriver sheet;
        if (!takeDispatch(mWorksheets.invoke(kAdd, DISPATCH_METHOD), sheet))
            return Fw::eGenericError;
        mWorksheet = sheet;
        mWorksheet.setProperty(kName, COleVariant(name.c_str()));
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

int TsFwExcelSpreadsheet::activeSheetProtected()
{
    if (mApp.m_lpDispatch == nullptr || mWorksheet.m_lpDispatch == nullptr)
        return 0;
    try {
        const COleVariant v = mWorksheet.getProperty(kProtectContents);
        return v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE ? 1 : 0;
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return 0;
    }
}

Fw::Status TsFwExcelSpreadsheet::findRange(COleDispatchDriver& range, int row, int column)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    if (mWorksheet.m_lpDispatch == nullptr)
        return FwParamStatus::eNoWorksheet;
    if (!addressable(row, column))
        return FwParamStatus::eNoCell;
    try {
        if (!takeDispatch(mWorksheet.getProperty(kCells, {COleVariant(static_cast<short>(row)),
                                                          COleVariant(static_cast<short>(column))}),
                          range))
            return FwParamStatus::eNoCell;
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return FwParamStatus::eNoCell;
    }
    return Fw::eOk;
}

template <class F>
Fw::Status TsFwExcelSpreadsheet::onRange(int row, int column, F&& fn)
{
    COleDispatchDriver range;
    if (const Fw::Status st = findRange(range, row, column); st != Fw::eOk)
        return st;
    try {
        return fn(range);
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return FwParamStatus::eNoCell;
    }
}

Fw::Status TsFwExcelSpreadsheet::findCell(const std::string& reference, int& row, int& column)
{
    if (mApp.m_lpDispatch == nullptr)
        return FwParamStatus::eNotAttached;
    if (mWorksheet.m_lpDispatch == nullptr)
        return FwParamStatus::eNoWorksheet;
    try {
        COleDispatchDriver range;
        if (!takeDispatch(mWorksheet.getProperty(kRange, {COleVariant(reference.c_str())}), range))
            return FwParamStatus::eNoCell;
        const COleVariant r = range.getProperty(kRow);
        if (r.vt == VT_I2 || r.vt == VT_I4) {
            const COleVariant c = range.getProperty(kColumn);
            row = r.vt == VT_I2 ? r.iVal : r.lVal;
            column = c.vt == VT_I2 ? c.iVal : c.vt == VT_I4 ? c.lVal : column;
        }
    } catch (CException* e) {
        dump(e);
        e->Delete();
        return FwParamStatus::eNoCell;
    }
    return Fw::eOk;
}

Fw::Status TsFwExcelSpreadsheet::selectCell(int row, int column)
{
    return onRange(row, column, [](COleDispatchDriver& r) {
        r.invoke(kSelect, DISPATCH_METHOD);
        return Fw::eOk;
    });
}

int TsFwExcelSpreadsheet::isHidden(int row, int column)
{
    int hidden = 0;
    onRange(row, column, [&](COleDispatchDriver& r) {
        const COleVariant v = r.getProperty(kFormulaHidden);
        hidden = v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE ? 1 : 0;
        return Fw::eOk;
    });
    return hidden;
}

int TsFwExcelSpreadsheet::isLocked(int row, int column)
{
    int locked = 0;
    onRange(row, column, [&](COleDispatchDriver& r) {
        const COleVariant v = r.getProperty(kLocked);
        locked = v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE ? 1 : 0;
        return Fw::eOk;
    });
    return locked;
}

Fw::Status TsFwExcelSpreadsheet::getValue(int row, int column, std::string& text)
{
    return onRange(row, column, [&](COleDispatchDriver& r) {
        const COleVariant v = r.getProperty(kText);
        if (v.vt != VT_BSTR)
            return Fw::eGenericError;
        text = textOf(v);
        return Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::getValue(int row, int column, double& value)
{
    return onRange(row, column, [&](COleDispatchDriver& r) {
        const COleVariant v = r.getProperty(kValue);
        if (v.vt != VT_R8)
            return Fw::eGenericError;
        value = v.dblVal;
        return Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::getFormula(int row, int column, std::string& formula)
{
    return onRange(row, column, [&](COleDispatchDriver& r) {
        const COleVariant v = r.getProperty(kFormula);
        if (v.vt != VT_BSTR)
            return Fw::eGenericError;
        formula = textOf(v);
        return formula.empty() ? FwParamStatus::eEmptyFormula : Fw::eOk;
    });
}

Fw::Status TsFwExcelSpreadsheet::setFormula(int row, int column, const std::string& formula)
{
    return onRange(row, column, [&](COleDispatchDriver& r) {
        r.setProperty(kNumberFormat, COleVariant("@"));
        r.setProperty(kFormula, COleVariant(formula.c_str()));
        return Fw::eOk;
    });
}

int TsFwExcelSpreadsheet::isEmpty(int row, int column)
{
    COleDispatchDriver range;
    if (const Fw::Status st = findRange(range, row, column); st != Fw::eOk)
        return st;
    std::string text;
    if (activeSheetProtected() != 0 && isHidden(row, column) != 0) {
        if (getValue(row, column, text) != Fw::eOk)
            return 1;
    } else {
        try {
            text = textOf(range.getProperty(kFormula));
        } catch (CException* e) {
            dump(e);
            e->Delete();
            return 1;
        }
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
    TsMeWriteAccess access(mFile.id());
    if (auto* file = TsMeExternalFile::cast(access.object()))
        file->setPath(path);
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwExcelSpreadsheet::subErase(bool erasing)
{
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
    TsMeExternalFile* file = mPendingFile.release();
    if (file->addToDatabase(1, database()) == nullptr) {
        delete file;
        return;
    }
    mFile.setId(file->objectId());
    file->close();
}

Tsrn::ErrorStatus TsFwExcelSpreadsheet::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                  int isPrimary) const
{
    const Tsrn::ErrorStatus es = TsFwSpreadsheet::deepClone(owner, clone, idMap, isPrimary);
    return es == Tsrn::eOk ? TsFwTableSection::cloneReferenced(mFile.id(), false, idMap) : es;
}

Tsrn::ErrorStatus TsFwExcelSpreadsheet::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                    int isPrimary) const
{
    const Tsrn::ErrorStatus es = TsFwSpreadsheet::wblockClone(owner, clone, idMap, isPrimary);
    return es == Tsrn::eOk ? TsFwTableSection::cloneReferenced(mFile.id(), true, idMap) : es;
}
