/*
 * Builds the persistent object that ties a drawing's dependency, parameter and system-variable
 * managers together, checks and salvages those managers, and files them with the active instance
 * and the stamps. The path starts in make, which adds the object and fills its references;
 * isComplete then judges the result, and releaseWholeManagers or orphanManagers collect the
 * managers that a replacement can take over through make. dwgOutFields and dwgInFields walk the
 * fields in one shared order. The static methods share two process-wide pointers, the resource
 * library and the assembly service's interface; loadResource installs the loader behind
 * getMessage, and freeResource clears both pointers.
 */
#include "TsFwAppl.h"

#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"
#include "src/FwSysVarProvider.h"
#include "TsFwDbInfo.h"
#include "TsFwDocInfo.h"
#include "TsFwEditorReactor.h"
#include "TsFwNamedAppl.h"
#include "app/FwObjectUtil.h"
#include "msgfile/MessageFile.h"
#include "msgfile/ResourceStringCache.h"
#include "params/TsFwParamMgr.h"

#include <qit/CResUtil.h>
#include <tsdb/ResBufList.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxDictionary.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsImAllowCmd.h>
#include <tsme/TsImService.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>
#include <win/WinRes.h>

#include <algorithm>

FW_DEFINE_DATABASE(TsFwAppl, TsMeObject, "FWAPPL")

namespace {

HINSTANCE gResource = nullptr;
TsImInternalApi* gAssembliesApi = nullptr;

const TsFwVersion kImageVersion(7, 0, 0, 5);
// Layout thresholds of the filed record.
const TsFwVersion kActiveInstanceFiled(1, 2, 0, 14);
const TsFwVersion kPartTreeFrom(2, 0, 0, 3);
const TsFwVersion kPartTreeUntil(2, 0, 0, 23);

// The loader handed to ResourceStringCache. No library and no such string both give an empty text,
// so a caller can't tell them apart.
std::string loadResourceString(unsigned id)
{
    if (!gResource)
        return std::string();
    std::vector<char> buffer(4096, '\0');
    // LoadStringA cuts a longer string to fit the buffer with its terminator, and returns the
    // length without the terminator, so at most 4095 characters come back.
    const int n = LoadStringA(gResource, id, buffer.data(), static_cast<int>(buffer.size()));
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

TsDbDatabase* orWorking(TsDbDatabase* db) { return db ? db : TsMeService::currentDoc().workingDatabase(); }

} // namespace

TsFwAppl::TsFwAppl() = default;
TsFwAppl::~TsFwAppl() = default;

// --- making ---------------------------------------------------------------------

DbRef<TsFwAppl> TsFwAppl::make(TsMeDatabaseContext* context) { return make(context, KeptManagers()); }

// Each kind of manager is decided on its own: a kept id is adopted, a null one leads to a new
// manager. The object stays open for write until the stamps are set, then is closed and handed
// back by id.
DbRef<TsFwAppl> TsFwAppl::make(TsMeDatabaseContext* context, const KeptManagers& kept)
{
    TsDbDatabase* db = context ? context->database() : TsMeService::currentDoc().workingDatabase();
    auto* appl = new TsFwAppl;
    const TsMeDatabaseContext ctx = context ? *context : TsMeDatabaseContext(db, TsDbObjectId());
    if (!db || appl->addToDatabase(ctx) != Tsrn::eOk) {
        // The database did not take the object, so it is still owned here and must be deleted.
        delete appl;
        return DbRef<TsFwAppl>();
    }
    // Clone code that runs later in the same clone finds the new object here.
    if (context && TsFwEditorReactor::dcInProgress())
        TsFwEditorReactor::dcAppl(appl);
    // A manager that cannot be made leaves its reference null: the object is
    // then incomplete and is replaced when it is next looked up.
    TsMeDatabaseContext managerCtx = ctx;
    if (!kept.depMgr.isNull()) {
        appl->mDepMgr.setId(kept.depMgr);
    } else if (TsFwDepMgr* dm = TsFwDepMgr::make(&managerCtx)) {
        // Only the id is stored, so the manager can be closed at once.
        appl->mDepMgr.setId(dm->objectId());
        dm->close();
    }
    if (!kept.paramMgr.isNull()) {
        appl->mParamMgr.setId(kept.paramMgr);
    } else if (TsFwParamMgr* pm = TsFwParamMgr::make(context)) {
        appl->mParamMgr.setId(pm->objectId());
        pm->close();
    }
    // This reference is set even when managers were kept: KeptManagers has no member for the
    // system-variable manager. A wblock takes its own route to one.
    appl->mSysVarMgr.setId(TsFwEditorReactor::dcContext() == TsDb::kDcWblock ? wblockSysVarMgr(db)
                                                                             : FwSysVarProvider::ensureManager(db));
    // Must come before the close, since resetStamps asserts that the object is open for write.
    appl->resetStamps();
    DbRef<TsFwAppl> ref(appl->objectId());
    appl->close();
    return ref;
}

int TsFwAppl::init(TsMeDatabaseContext*)
{
    resbuf rb{};
    // Only the value 2 is lowered to 1; 0 and 1 stay as they are. The type is checked before the
    // integer member of the union is read.
    if (tsedGetVar("PLINETYPE", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint == 2) {
        rb.resval.rint = 1;
        tsedSetVar("PLINETYPE", &rb);
    }
    // A drawing without an active part waits for one: the current model state
    // is wrapped in the part-instance-invalid state.
    DbRef<TsFwDepMgr> dm(mDepMgr.id(), TsDb::kForWrite);
    // The decorator check keeps a second call from wrapping the state twice. A manager that did
    // not open is passed over, and init still answers 0.
    if (dm.isOpen() && !dm->hasPartInstanceInvalidDecorator() && mActivePartInst.part().isNull())
        dm->changeState(new TsFwDepMgrStatePartInstInvalid(DbRef__TsFwDepMgr(mDepMgr.id())));
    return 0;
}

void TsFwAppl::resetStamps()
{
    assertWriteEnabled();
    mVersion.createdAt = TsFwApplVersionInfo::utcStamp();
    mVersion.createdBy = TsFwApplVersionInfo::kRelease;
    // Copied rather than taken from the clock again, so a new object has identical creation and
    // save times.
    mVersion.savedAt = mVersion.createdAt;
    mVersion.savedBy = TsFwApplVersionInfo::kRelease;
}

namespace {
// A manager the object refers to is there, of its class, and not erased (a
// reference read from a damaged drawing may name an object that was left out).
template <class T>
bool liveManager(const TsDbObjectId& id)
{
    // Works on a peeked pointer, without opening the object. The cast gives null for an object of
    // another class, so an id that now leads elsewhere counts as no manager.
    const T* obj = id.isNull() ? nullptr : T::cast(const_cast<TsDbObject*>(tsmePeekObject(id)));
    return obj != nullptr && !obj->isErased();
}
} // namespace

bool TsFwAppl::isComplete() const
{
    return liveManager<TsFwDepMgr>(mDepMgr.id()) && liveManager<TsFwParamMgr>(mParamMgr.id()) &&
           liveManager<TsImSysVarManager>(mSysVarMgr.id());
}

TsFwAppl::KeptManagers TsFwAppl::releaseWholeManagers()
{
    // Call this before the damaged object is erased. subErase erases whatever mDepMgr and
    // mParamMgr still refer to, so nulling a reference is what saves that manager; one that is not
    // whole keeps its reference.
    assertWriteEnabled();
    KeptManagers kept;
    if (liveManager<TsFwDepMgr>(mDepMgr.id())) {
        kept.depMgr = mDepMgr.id();
        mDepMgr.setId(TsDbObjectId());
    }
    if (liveManager<TsFwParamMgr>(mParamMgr.id())) {
        kept.paramMgr = mParamMgr.id();
        mParamMgr.setId(TsDbObjectId());
    }
    return kept;
}

TsFwAppl::KeptManagers TsFwAppl::orphanManagers(TsDbDatabase* db)
{
    // One pass sorts the live objects into candidates and into ids already referred to. The held
    // list can only be consulted after the pass, because an application object may come later than
    // its managers.
    std::vector<TsDbObjectId> depMgrs, paramMgrs, held;
    for (const TsDbObjectId& id : db->objectIds()) {
        if (liveManager<TsFwDepMgr>(id))
            depMgrs.push_back(id);
        else if (liveManager<TsFwParamMgr>(id))
            paramMgrs.push_back(id);
        else if (const auto* appl = TsFwAppl::cast(const_cast<TsDbObject*>(tsmePeekObject(id)));
                 appl && !appl->isErased()) {
            // Every unerased application object counts as a holder, even an incomplete one, so its
            // managers are not offered twice.
            held.push_back(appl->mDepMgr.id());
            held.push_back(appl->mParamMgr.id());
        }
    }
    auto lone = [&](const std::vector<TsDbObjectId>& found) {
        // Ambiguity gives a null id instead of a guess. With two dependency managers and one
        // unheld parameter manager, the answer is a null depMgr and a filled paramMgr.
        if (found.size() != 1 || std::find(held.begin(), held.end(), found.front()) != held.end())
            return TsDbObjectId();
        return found.front();
    };
    return {lone(depMgrs), lone(paramMgrs)};
}

Tsrn::ErrorStatus TsFwAppl::downGrade()
{
    // A failed upgrade is fatal only if the object is not open for write; a call on an object
    // already open that way goes on to the erase.
    if (Tsrn::ErrorStatus es = upgradeOpen(); es != Tsrn::eOk && !isWriteEnabled())
        return es;
    return erase(true);
}

void TsFwAppl::setShowExWarning(int value)
{
    assertWriteEnabled();
    mShowExWarning = value;
}

// --- transactions -----------------------------------------------------------------

int TsFwAppl::attachAppReactor(TsImAppReactor* reactor)
{
    if (!reactor)
        return TsMe::eFail;
    if (std::find(mAppReactors.begin(), mAppReactors.end(), reactor) == mAppReactors.end())
        mAppReactors.push_back(reactor);
    return TsMe::eOk;
}

int TsFwAppl::removeAppReactor(TsImAppReactor* reactor)
{
    // An unknown reactor gives eFail and leaves the list alone. The pointers are not owned, so
    // removal deletes nothing.
    auto it = std::find(mAppReactors.begin(), mAppReactors.end(), reactor);
    if (it == mAppReactors.end())
        return TsMe::eFail;
    mAppReactors.erase(it);
    return TsMe::eOk;
}

void TsFwAppl::getNotAllowedInCurrentStateString(const char* cmdName, std::string& text,
                                                 const DbRef<TsFwDepMgr>& depMgr)
{
    DbRef<TsFwDepMgr> dm(depMgr.id(), TsDb::kForRead);
    // A manager that can't be opened gives -1, which matches no case of the switch and so yields
    // the general refusal.
    getNotAllowedInCurrentStateString(cmdName, text, dm.isOpen() ? static_cast<int>(dm->modelStateForCommands()) : -1);
}

// --- data carried over between a solid and a part --------------------------------

int TsFwAppl::copyObjectData(TsDbObject* source, const TsDbObjectId& destination)
{
    constexpr int kFailed = 5000;
    TsDbObject* dest = nullptr;
    if (!source || tsdbOpenObject(dest, destination, TsDb::kForWrite) != Tsrn::eOk)
        return kFailed;
    int result = 0;
    const ResBufList xdata = source->xData();
    // Extended data that is refused marks the result as failed but does not stop the dictionary
    // from being moved.
    if (!xdata.isEmpty() && dest->setXData(xdata) != Tsrn::eOk)
        result = kFailed;
    if (!source->extensionDictionary().isNull()) {
        TsDbDictionary* from = nullptr;
        TsDbDictionary* to = nullptr;
        // Opened for write because the entries are taken out of it, not copied. Each early return
        // below must close whatever is open by then.
        if (tsdbOpenObject(from, source->extensionDictionary(), TsDb::kForWrite) != Tsrn::eOk) {
            dest->close();
            return kFailed;
        }
        if (dest->extensionDictionary().isNull())
            dest->createExtensionDictionary();
        if (tsdbOpenObject(to, dest->extensionDictionary(), TsDb::kForWrite) != Tsrn::eOk) {
            from->close();
            dest->close();
            return kFailed;
        }
        for (const auto& [name, id] : from->entries()) {
            TsDbObject* entry = nullptr;
            if (tsdbOpenObject(entry, id, TsDb::kForWrite) != Tsrn::eOk) {
                result = kFailed;
                // An entry that does not open stays in the source, and the remaining entries are
                // still moved. One failure is enough to make the final answer 5000.
                continue;
            }
            TsDbObjectId moved;
            if (from->remove(name.c_str()) != Tsrn::eOk) {
                result = kFailed;
            } else if (to->setAt(name.c_str(), entry, moved) != Tsrn::eOk) {
                // Refused by the destination: the entry goes back where it was.
                from->setAt(name.c_str(), entry, moved);
                result = kFailed;
            }
            entry->close();
        }
        to->close();
        from->close();
    }
    dest->close();
    return result;
}

// --- erase ------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwAppl::subErase(bool erasing)
{
    Tsrn::ErrorStatus es = TsMeObject::subErase(erasing);
    // Only a plain erase goes on to the managers. An unerase, an undo and an aborting transaction
    // all return here.
    if (!erasing || isUndoing() || isTransactionAborting())
        return Tsrn::eOk;
    if (es != Tsrn::eOk)
        return es;
    // References nulled by releaseWholeManagers no longer lead to a manager, so those managers
    // outlive this object.
    FwObjectUtil::eraseObject(mDepMgr.id());
    FwObjectUtil::eraseObject(mParamMgr.id());
    return es;
}

// --- commands -------------------------------------------------------------------

int TsFwAppl::beginCommand(const char* cmdName)
{
    // A null name means the command now running. When there is none either, nothing is checked and
    // the answer is 0.
    const char* name = cmdName ? cmdName : TsMeService::currentDefunCommand();
    if (!name)
        return 0;
    const TsImAllowCmdManager::Verdict v = TsImAllowCmdManager::checkCommand(name);
    if (v.allowed)
        return 0;
    // The refusal text is optional: without one the command is still refused with 5050, only
    // silently.
    if (!v.refusal.empty())
        tsutPrintf("%s", v.refusal.c_str());
    return 5050;
}

void TsFwAppl::endCommand() {}

void TsFwAppl::abortCommand()
{
    if (TsDbDatabase* db = TsMeService::currentDoc().hostDatabase())
        TsMeTransactionMgr::of(db)->abortTransaction();
}

// Turns the state number into a row holding a message number and a built-in text. State 8, for
// example, picks number 26 and the "Active part required" text. The command name is not used.
void TsFwAppl::getNotAllowedInCurrentStateString(const char*, std::string& text, int s)
{
    struct Row {
        int number;
        const char* text;
    };
    static const Row kUpdate = {5, "\nModel requires updating - use KVUPDATE to update model."};
    // The starting row covers states without a case, such as 15 or the -1 passed when no manager
    // could be opened.
    Row row = {7, "\nCommand not allowed in current Kelvora state."};
    switch (s) {
    case 0:
        row = {12, "\nCommand not allowed in stable state."};
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 18:
    case 21:
    case 10:
    case 12:
        row = kUpdate;
        break;
    case 5:
        row = {9, "\nModel requires synchronizing - use UNDO to return to a sychronized state."};
        break;
    case 7:
        row = {17, "\nFeatures are suppressed - use KVUNSUPPRESS to unsuppress features."};
        break;
    case 8:
        row = {26, "\nActive part required - use KVACTIVATE or KVNEW to continue part editing."};
        break;
    case 9:
        row = {22, "\nModel mode required - use KVACTIVATE to activate a part."};
        break;
    case 11:
    case 14:
        row = {23, "\nModel requires updating - use KVEDITFEAT or UNDO to restore failed features."};
        break;
    case 13:
        row = {25, "\nModel requires updating - use KVUPDATE (Full) to update model."};
        break;
    case 16:
        row = {1, "\nSketch requires solving - use KVRSOLVESK to resolve sketch."};
        break;
    case 17:
        row = {28, "\nExternal part cannot be active to proceed with this command - use KVUPDATE to commit changes."};
        break;
    default:
        break;
    }
    const char* msg = messageOrDefault(row.text, 75, row.number);
    // The built-in text also serves when the message lookup gives null, so the string is always
    // set.
    text = msg ? msg : row.text;
}

void TsFwAppl::echoNotAllowedInCurrentState(const char* cmdName, int modelStateForCommands)
{
    std::string text;
    getNotAllowedInCurrentStateString(cmdName, text, modelStateForCommands);
    tsutPrintf("%s", text.c_str());
}

// --- lookups -----------------------------------------------------------------------

DbRef<TsFwAppl> TsFwAppl::getAppl(TsDbDatabase* db)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(orWorking(db));
    return info ? info->getAppl() : DbRef<TsFwAppl>();
}

DbRef<TsFwDepMgr> TsFwAppl::getDepMgr(TsDbDatabase* db)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(orWorking(db));
    // Without database information the reference is null, so callers must test it before opening.
    return DbRef<TsFwDepMgr>(info ? info->getDepMgr() : TsDbObjectId());
}

DbRef<TsFwParamMgr> TsFwAppl::getParamMgr(TsDbDatabase* db)
{
    DbRef<TsFwAppl> appl = getAppl(db);
    // Unlike getDepMgr, this needs the application object itself opened for read, so it gives a
    // null reference when that open fails.
    if (appl.isNull() || appl.open(TsDb::kForRead) != Tsrn::eOk)
        return DbRef<TsFwParamMgr>();
    return DbRef<TsFwParamMgr>(appl->paramMgr().id());
}

TsFwVersion TsFwAppl::getDatabaseVersion(TsDbDatabase* db)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(orWorking(db));
    // A database without information of its own is treated as being of the running version.
    return info ? info->getDatabaseVersion() : getImageVersion();
}

TsFwVersion TsFwAppl::getImageVersion() { return kImageVersion; }

TsImInternalApi* TsFwAppl::assembliesApi()
{
    // Only a pointer that was found is remembered. While the service is absent each call looks it
    // up again, so one registered later is still picked up.
    if (gAssembliesApi)
        return gAssembliesApi;
    TsRxDictionary* services = tsrxServiceDictionary();
    if (TsImService* service = services ? TsImService::cast(services->at("FormwellAssemblies")) : nullptr)
        service->internalApi(gAssembliesApi);
    return gAssembliesApi;
}

// --- resource library -------------------------------------------------------------

bool TsFwAppl::loadResource()
{
    // Releasing the old handle first keeps a repeated load from leaking it; freeResource also
    // drops the assembly pointer, which is then looked up afresh.
    if (gResource)
        freeResource();
    gResource = CResUtil::loadResourceDLL("fwRes.dll");
    // Installed only with a handle in place, as the loader reads its strings from gResource.
    if (gResource)
        ResourceStringCache::setLoader(&loadResourceString);
    return gResource != nullptr;
}

void TsFwAppl::freeResource()
{
    // Cleared before the early return, so the assembly pointer is forgotten even when no library
    // is loaded.
    gAssembliesApi = nullptr;
    if (!gResource)
        return;
    CResUtil::freeResourceDLL(gResource);
    gResource = nullptr;
}

HINSTANCE TsFwAppl::resourceHandle() { return gResource; }

const std::string& TsFwAppl::getMessage(unsigned id) { return ResourceStringCache::get(id); }

// Scans once, and inserted values are not scanned again. The text "%s: %d" with the values "A" and
// "3" becomes "A: 3". Placeholders beyond the last value stay as written, and surplus values are
// ignored.
std::string TsFwAppl::fillMessage(const std::string& text, std::initializer_list<std::string> values)
{
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == 's') &&
            next != values.end()) {
            out += *next++;
            // Skips the letter of the placeholder; the loop's own step passes the percent sign.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// --- filing --------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwAppl::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es == Tsrn::eOk && filer->filerType() == TsDb::kPurgeFiler) {
        // The drawing's record refers to this object; this object holds the
        // record against purge as well, since the host does not count the
        // record's reference to itself.
        if (TsFwDbInfo* info = TsFwDbInfo::getDbInfo(database()))
            filer->writeHardPointerId(info->getNamedAppl());
        // The purge filer gets this one reference and nothing else from here; the managers and
        // stamps below are not written to it.
        return filer->filerStatus();
    }
    if (es != Tsrn::eOk || !FwObjectUtil::filesOwnFields(filer))
        return es;
    // The record has no field names, so this order is the format: three managers, active instance,
    // four stamps. A change here needs the same change in dwgInFields, and a version threshold for
    // drawings already saved.
    mDepMgr.dwgOutFields(filer);
    mParamMgr.dwgOutFields(filer);
    mSysVarMgr.dwgOutFields(filer);
    mActivePartInst.dwgOutFields(filer);
    const bool file = filer->filerType() == TsDb::kFileFiler;
    MeUtil::writeTsMeString(filer, mVersion.createdAt);
    MeUtil::writeTsMeString(filer, mVersion.createdBy);
    // A save to a file stamps the record it writes; the object in memory keeps
    // the stamps it was read with until it is read back.
    MeUtil::writeTsMeString(filer, file ? TsFwApplVersionInfo::localStamp() : mVersion.savedAt);
    MeUtil::writeTsMeString(filer, file ? std::string(TsFwApplVersionInfo::kRelease) : mVersion.savedBy);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwAppl::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Stands ahead of the filesOwnFields check, so it also runs for filers that carry none of this
    // object's fields.
    if (TsFwDbInfo* info = TsFwDbInfo::getDbInfo(database()))
        tsdbResurrectMeNow(info->getNamedAppl());
    if (!FwObjectUtil::filesOwnFields(filer))
        return filer->filerStatus();
    const bool file = filer->filerType() == TsDb::kFileFiler;
    // Only a file can hold an older layout. Other filers carry what this release wrote itself, so
    // they are read as the image version.
    const TsFwVersion v = file ? getDatabaseVersion(database()) : getImageVersion();

    mDepMgr.dwgInFields(filer);
    mParamMgr.dwgInFields(filer);
    mSysVarMgr.dwgInFields(filer);
    const TsFwPartInstance before = mActivePartInst;
    if (!file || !(v < kActiveInstanceFiled)) {
        es = mActivePartInst.dwgInFields(filer, v);
        if (es != Tsrn::eOk)
            return es;
    } else {
        DbRef<TsFwPart> part;
        part.dwgInFields(filer);
        mActivePartInst = part;
    }
    if (file && !(v < kPartTreeFrom) && v < kPartTreeUntil) {
        DbRef<TsMeObject> partTree;
        // Read even when no document information is there to receive it: skipping it would leave
        // the filer short of the stamps and misread everything after.
        partTree.dwgInFields(filer);
        if (TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc()))
            doc->staticData().setRPartTree(partTree.id());
    }
    // Undo back to another active instance: the instance monitor of the active
    // part starts over (it comes with the transaction-end handling).
    (void)before;
    // Read into a local first, so a filer that fails midway leaves the object's present stamps
    // whole instead of half replaced.
    TsFwApplVersionInfo stamps;
    MeUtil::readTsMeString(filer, stamps.createdAt);
    MeUtil::readTsMeString(filer, stamps.createdBy);
    MeUtil::readTsMeString(filer, stamps.savedAt);
    MeUtil::readTsMeString(filer, stamps.savedBy);
    if (filer->filerStatus() == Tsrn::eOk)
        mVersion = stamps;
    // The set of transformed parts is not filed, so an undo has no earlier contents to restore and
    // empties it instead.
    if (filer->filerType() == TsDb::kUndoFiler)
        mTransformedParts.removeAll();
    return filer->filerStatus();
}
