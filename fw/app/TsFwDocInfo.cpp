#include "TsFwDocInfo.h"
#include "KlvxFwMenuState.h"
#include "TsFwDocAppReactor.h"
#include "TsFwDocImReactor.h"
#include "TsFwRevolutionInput.h"
#include "TsFwSweepInput.h"
#include "TsFwRibInput.h"
#include "TsFwBendInput.h"
#include "TsFwExtrusionInput.h"
#include "TsFwService.h"
#include "FwHoleNoteMove.h"
#include "src/FwSysVarProvider.h"

#include <tsme/TsMeService.h>
#include "TsFwAppl.h"
#include "TsFwDbInfo.h"
#include "TsFwNamedAppl.h"
#include "app/FwObjectUtil.h"
#include "history/TsFwHistoryMgr.h"
#include "part/TsFwPart.h"
#include "history/TsFwHistoryStream.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "params/TsFwParamMgr.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>
#include <vmekcom/KlvxMenuStateMgr.h>

namespace {

// Drawings of releases before this one had no component-save variable default.
const TsFwVersion kComponentSaveFrom(2, 0, 0, 0);
const TsFwVersion kLegacyBefore(4, 0, 0, 20);

// The application object behind the record, when both open and it is complete;
// an incomplete one is erased, its whole managers kept.
bool recordIsComplete(const TsDbObjectId& recordId, DbRef<TsFwAppl>& appl, TsFwAppl::KeptManagers& kept)
{
    DbRef<TsFwNamedAppl> record(recordId);
    if (record.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    appl = record->appl;
    record.release();
    if (appl.isNull())
        return false;
    DbRef<TsFwAppl> check(appl.id());
    if (check.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    if (check->isComplete())
        return true;
    check.release();
    if (check.open(TsDb::kForWrite) == Tsrn::eOk)
        kept = check->releaseWholeManagers();
    check.release();
    FwObjectUtil::eraseObject(appl.id());
    return false;
}

// Whether the read left out a record of the class.
bool leftOut(TsDbDatabase* db, const char* cls)
{
    for (const TsDbLoadProblem& p : db->loadProblems())
        if (p.className == cls && p.message.find("refers to missing") == std::string::npos)
            return true;
    return false;
}

// Tells what of the drawing's modeller data was made anew on open.
void tellRemade(TsDbDatabase* db, const TsFwAppl::KeptManagers& kept, bool variables, int parts)
{
    const bool params = kept.paramMgr.isNull(), graph = kept.depMgr.isNull();
    if (leftOut(db, "TsFwAppl") || (!variables && !params && !graph))
        tsutPrintf("\nThe drawing's application object could not be attached: a new one holds the drawing's "
                   "model.\n");
    if (variables)
        tsutPrintf("\nThe modeller's system variables of the drawing could not be read: they have their defaults.\n");
    if (params)
        tsutPrintf("\nThe drawing's parameter manager could not be attached: its global parameters are lost; the "
                   "parts keep theirs.\n");
    if (graph)
        tsutPrintf("\nThe drawing's modeller data could not be attached: a new model was made and its "
                   "%d part(s) joined it with their features.\n",
                   parts);
}

// The drawing's application objects that are whole.
std::vector<TsDbObjectId> completeAppls(TsDbDatabase* db)
{
    std::vector<TsDbObjectId> found;
    for (const TsDbObjectId& id : db->objectIds()) {
        const auto* appl = TsFwAppl::cast(tsmePeekObject(id));
        if (appl != nullptr && !appl->isErased() && appl->isComplete())
            found.push_back(id);
    }
    return found;
}

// A record "FW_APPL" that is missing, does not open or leads to no whole
// application object: when exactly one whole application object lies in the
// drawing, a new record leads to it again. The record's id.
TsDbObjectId relinkRecord(TsDbDatabase* db, TsFwDbInfo* info, TsDbObjectId recordId)
{
    if (!recordId.isNull()) {
        DbRef<TsFwNamedAppl> record(recordId, TsDb::kForRead);
        DbRef<TsFwAppl> appl(record.isOpen() ? record->appl.id() : TsDbObjectId(), TsDb::kForRead);
        if (appl.isOpen() && appl->isComplete())
            return recordId;
    }
    const std::vector<TsDbObjectId> appls = completeAppls(db);
    if (appls.size() != 1)
        return recordId;
    TsDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, TsDb::kForWrite) != Tsrn::eOk)
        return recordId;
    // The old record goes; its entry is taken by the new one.
    TsDbObjectId old;
    if (nod->remove(TsFwNamedAppl::kKey, old) == Tsrn::eOk && !old.isNull())
        FwObjectUtil::eraseObject(old);
    auto* record = new TsFwNamedAppl(DbRef<TsFwAppl>(appls.front()));
    TsDbObjectId id;
    if (nod->setAt(TsFwNamedAppl::kKey, record, id) == Tsrn::eOk) {
        record->close();
        tsutPrintf("\nThe drawing's modeller record was missing or damaged: it leads to the drawing's "
                   "application object again.\n");
    } else {
        delete record;
    }
    nod->close();
    info->clearAppl();
    return id;
}

// The local parts of the drawing's graph; false when its manager cannot be opened.
bool localParts(TsDbDatabase* db, TsFwDepMgr::PartArray& parts)
{
    DbRef<TsFwDepMgr> dm(TsFwAppl::getDepMgr(db).id(), TsDb::kForWrite);
    if (!dm.isOpen())
        return false;
    dm->getLocalParts(parts);
    return true;
}

// Every local part of the drawing's graph that keeps a history files it, or not.
void changeHistoryPersistence(TsDbDatabase* db, int persistent)
{
    TsFwDepMgr::PartArray parts;
    if (!localParts(db, parts))
        return;
    for (int i = 0; i < parts.length(); ++i) {
        DbRef<TsFwPart> part(parts[i].id(), TsDb::kForRead);
        if (part.isOpen() && part->historyStream())
            part->historyStream()->makePersistent(persistent);
    }
}

// Whether the read left out a record of the modeller (a damaged drawing).
bool modellerRecordLost(TsDbDatabase* db)
{
    for (const TsDbLoadProblem& p : db->loadProblems())
        if (p.className.rfind("TsFw", 0) == 0 || p.className.rfind("TsIm", 0) == 0)
            return true;
    return false;
}

// Every feature of the drawing's parts computes again at the next update: a
// record left out of the drawing shows there as the feature it fails, not as
// an update that changes nothing and a save that keeps the loss unseen.
void queueEveryFeature(TsDbDatabase* db)
{
    TsFwDepMgr::PartArray parts;
    if (!localParts(db, parts))
        return;
    for (int i = 0; i < parts.length(); ++i) {
        std::vector<TsDbObjectId> features;
        {
            DbRef<TsFwPart> part(parts[i].id(), TsDb::kForRead);
            if (!part.isOpen())
                continue;
            const TsFwFeatureTsMeDbRefArray& all = part->getAllFeatures();
            for (int k = 0; k < all.length(); ++k)
                features.push_back(all[k].id());
        }
        for (const TsDbObjectId& id : features) {
            DbRef<TsFwDepNode> node(id, TsDb::kForWrite);
            if (node.isOpen() && !node->isErased())
                node->queueForUpdate();
        }
    }
}

// Parts saved before the features that build a body were chained in order get
// the chain, in the order of their features, so that an update computes each
// after the ones before it.
void chainOrderedFeatures(TsDbDatabase* db)
{
    TsFwDepMgr::PartArray parts;
    if (!localParts(db, parts))
        return;
    for (int i = 0; i < parts.length(); ++i) {
        {
            DbRef<TsFwPart> part(parts[i].id(), TsDb::kForRead);
            if (!part.isOpen() || part->hasFeatureOrderingChain())
                continue;
        }
        DbRef<TsFwPart> part(parts[i].id(), TsDb::kForWrite);
        if (part.isOpen())
            part->fixupOrderingEdges(nullptr);
    }
}

bool isNewDrawing()
{
    resbuf rb{};
    return tsedGetVar("DWGTITLED", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint == 0;
}

} // namespace

TsFwDocInfo::TsFwDocInfo(const TsMeDoc& doc) : TsMeDocInfo(doc), mHistoryMgr(std::make_unique<TsFwHistoryMgr>()) {}
TsFwDocInfo::~TsFwDocInfo() = default;

TsMeDocInfo* TsFwDocInfo::constructDocInfo(TsMeDoc* doc, unsigned long)
{
    return doc ? new TsFwDocInfo(*doc) : nullptr;
}

TsFwStaticData* TsFwDocInfo::currentStaticData()
{
    TsFwDocInfo* info = getDocInfo(TsMeService::currentDoc());
    return info != nullptr ? &info->staticData() : nullptr;
}

TsFwDocInfo* TsFwDocInfo::getDocInfo(const TsMeDoc& doc)
{
    if (doc.isNull() || !TsFwDbInfo::infoId())
        return nullptr;
    return static_cast<TsFwDocInfo*>(doc.appInfo(TsFwDbInfo::infoId()));
}

DbRef<TsFwAppl>& TsFwDocInfo::getHostAppl()
{
    if (mHostAppl.isNull())
        if (TsFwDbInfo* info = TsFwDbInfo::getDbInfo(doc().hostDatabase()))
            mHostAppl = info->getAppl();
    return mHostAppl;
}

DbRef<TsFwDepMgr>& TsFwDocInfo::getHostDepMgr()
{
    if (mHostDepMgr.isNull())
        if (TsFwDbInfo* info = TsFwDbInfo::getDbInfo(doc().hostDatabase()))
            mHostDepMgr.setId(info->getDepMgr());
    return mHostDepMgr;
}

DbRef<TsFwParamMgr>& TsFwDocInfo::getHostParamMgr()
{
    if (mHostParamMgr.isNull())
        if (TsFwDbInfo* info = TsFwDbInfo::getDbInfo(doc().hostDatabase()))
            mHostParamMgr.setId(info->getParamMgr());
    return mHostParamMgr;
}

void TsFwDocInfo::clearHostRefs()
{
    mHostAppl.setId(TsDbObjectId());
    mHostDepMgr.setId(TsDbObjectId());
    mHostParamMgr.setId(TsDbObjectId());
}

bool TsFwDocInfo::hasLegacyData(TsDbDatabase* db) { return TsFwAppl::getDatabaseVersion(db) < kLegacyBefore; }

void TsFwDocInfo::onCreate(bool reinitialise)
{
    if (reinitialise) {
        DbRef<KlvxFwMenuState> menu(mMenuState, TsDb::kForWrite);
        if (menu.isOpen())
            menu->InitializeUI();
        return;
    }
    TsDbDatabase* db = doc().hostDatabase();
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    if (!db || !info)
        return;
    makeMenuState(db);
    TsMeDatabaseContext context(db, TsDbObjectId());

    // The drawing's application object: kept when complete, else replaced.
    // Variables whose record was left out of a damaged drawing get their defaults.
    const bool variablesLost = FwSysVarProvider::managerLost(db) || leftOut(db, "TsImSysVarManager");
    TsDbObjectId recordId = relinkRecord(db, info, info->getNamedAppl());
    const bool hadRecord = !recordId.isNull();
    bool complete = false;
    TsFwAppl::KeptManagers kept;
    if (!recordId.isNull()) {
        complete = recordIsComplete(recordId, mHostAppl, kept);
        if (!complete) {
            FwObjectUtil::eraseObject(recordId);
            info->clearAppl();
            recordId = TsDbObjectId();
        }
    }
    if (!complete) {
        clearHostRefs();
        // Managers an object left out of the drawing held stay the model's.
        bool applLost = false;
        if (kept.depMgr.isNull() && kept.paramMgr.isNull() && !isNewDrawing()) {
            kept = TsFwAppl::orphanManagers(db);
            applLost = !kept.depMgr.isNull() || !kept.paramMgr.isNull();
        }
        mHostAppl = TsFwAppl::make(&context, kept);
        bool recorded = false;
        if (!mHostAppl.isNull()) {
            TsDbDictionary* nod = nullptr;
            if (db->getNamedObjectsDictionary(nod, TsDb::kForWrite) == Tsrn::eOk) {
                auto* record = new TsFwNamedAppl(mHostAppl);
                TsDbObjectId id;
                if (nod->setAt(TsFwNamedAppl::kKey, record, id) == Tsrn::eOk) {
                    record->close();
                    recorded = true;
                } else {
                    delete record; // the object stays, without a record
                }
                nod->close();
            }
            info->clearAppl();
        }
        TsDbObjectId mgrId;
        if (mHostAppl.open(TsDb::kForWrite) == Tsrn::eOk) {
            mHostAppl->init(&context);
            if (recorded && isNewDrawing())
                mHostAppl->resetStamps();
            mgrId = mHostAppl->depMgr().id();
            mHostAppl.release();
        }
        // Parts of a drawing whose modeller data could not be attached stay,
        // in the new model, with every node of the graph that was lost.
        int parts = 0;
        if (kept.depMgr.isNull()) {
            parts = TsFwAppl::adoptParts(db, mgrId);
            TsFwAppl::adoptOrphanNodes(db, mgrId);
        }
        if (hadRecord || parts > 0 || applLost)
            tellRemade(db, kept, variablesLost, parts);
    }

    if (!isNewDrawing() && modellerRecordLost(db))
        queueEveryFeature(db);
    if (!isNewDrawing())
        chainOrderedFeatures(db);

    // Variables added by later releases, with their defaults.
    FwSysVarProvider::ensureManager(db);
    if (TsFwAppl::getDatabaseVersion(db) < kComponentSaveFrom) {
        DbRef<TsImSysVarManager> vars(FwSysVarProvider::managerId(db), TsDb::kForWrite);
        if (vars.isOpen())
            vars->writeIntSysVar("KVCOMPSV", 1);
        vars.release();
        // Releases before 2.0 kept no part history in the drawing.
        changeHistoryPersistence(db, 0);
    }
    DbRef<TsFwParamMgr> params(info->getParamMgr(), TsDb::kForWrite);
    if (params.isOpen())
        params->loadLinkedParamFile();
    DbUtil::validateAppId(db, "VMEK_NO_VIS");
    if (!isNewDrawing())
        convertHoleNoteRepository(db);

    // A drawing read from a file brings its parts without telling anyone.
    TsFwDocAppReactor::recountParts(db);
    attachReactors();
}

void TsFwDocInfo::makeMenuState(TsDbDatabase* db)
{
    // A drawing that was saved holds the menu state of its last session: it is
    // the document's again, so that opening a drawing does not add one each time.
    for (const TsDbObjectId& id : db->objectIds()) {
        const auto* kept = KlvxFwMenuState::cast(tsmePeekObject(id));
        if (kept != nullptr && !kept->isErased()) {
            mMenuState = id;
            KlvxMenuStateMgr::registerStateObj(mMenuState);
            return;
        }
    }
    auto* menu = new KlvxFwMenuState;
    if (!menu->addToDatabase(0, db)) {
        delete menu;
        return;
    }
    mMenuState = menu->objectId();
    menu->close();
    KlvxMenuStateMgr::registerStateObj(mMenuState);
}

void TsFwDocInfo::attachReactors()
{
    mPartCountReactor = std::make_unique<TsFwDocAppReactor>();
    if (TsFwService::service())
        mMenuStateReactor = std::make_unique<TsFwDocImReactor>();
    // This document's own application object, whichever document is current
    // while it is made (or destroyed).
    TsMeDbAccess access(2, 2, doc().getTsDoc());
    DbRef<TsFwAppl> appl(getHostAppl().id(), TsDb::kForWrite);
    if (!appl.isOpen())
        return;
    appl->attachAppReactor(mPartCountReactor.get());
    if (mMenuStateReactor)
        appl->attachAppReactor(mMenuStateReactor.get());
}

void TsFwDocInfo::detachReactors()
{
    if (!mPartCountReactor && !mMenuStateReactor)
        return;
    DbRef<TsFwAppl> appl(getHostAppl().id(), TsDb::kForWrite);
    if (!appl.isOpen())
        return;
    if (mPartCountReactor)
        appl->removeAppReactor(mPartCountReactor.get());
    if (mMenuStateReactor)
        appl->removeAppReactor(mMenuStateReactor.get());
}

TsFwPart_Props& TsFwDocInfo::part_Props()
{
    if (!mPartProps)
        mPartProps = std::make_unique<TsFwPart_Props>();
    return *mPartProps;
}

TsFwRevolutionInput& TsFwDocInfo::revolutionInput()
{
    if (!mRevolutionInput)
        mRevolutionInput = std::make_unique<TsFwRevolutionInput>();
    return *mRevolutionInput;
}

TsFwBendInput& TsFwDocInfo::bendInput()
{
    if (!mBendInput)
        mBendInput = std::make_unique<TsFwBendInput>();
    return *mBendInput;
}

TsFwRibInput& TsFwDocInfo::ribInput()
{
    if (!mRibInput)
        mRibInput = std::make_unique<TsFwRibInput>();
    return *mRibInput;
}

TsFwSweepInput& TsFwDocInfo::sweepInput()
{
    if (!mSweepInput)
        mSweepInput = std::make_unique<TsFwSweepInput>();
    return *mSweepInput;
}

void TsFwDocInfo::onActivate()
{
    DbRef<KlvxFwMenuState> menu(mMenuState, TsDb::kForWrite);
    if (menu.isOpen())
        menu->DocumentActivated();
}

void TsFwDocInfo::onDestroy()
{
    detachReactors();
    mPartCountReactor.reset();
    if (mHistoryMgr) {
        mHistoryMgr->clearCurrentDelta();
        mHistoryMgr.reset();
    }
    mPartProps.reset();
    mRevolutionInput.reset();
    mRibInput.reset();
    mBendInput.reset();
    mSweepInput.reset();
    mExtrusionInput.reset();
    mHoleInput.reset();
    mFilletInput.reset();
    mChamferInput.reset();
    KlvxMenuStateMgr::unregisterStateObj(mMenuState);
    mMenuState = TsDbObjectId();
    mMenuStateReactor.reset();
    clearHostRefs();
}

TsFwExtrusionInput& TsFwDocInfo::extrusionInput()
{
    if (!mExtrusionInput)
        mExtrusionInput = std::make_unique<TsFwExtrusionInput>();
    return *mExtrusionInput;
}
