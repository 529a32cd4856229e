#include "part/TsFwPart.h"
#include "part/FwShownCopies.h"

#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"
#include "depid/TsFwBodyId.h"
#include "depmgr/TsFwDepMgr.h"
#include "history/ATTRIB_FW_HISTORY.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwBase.h"

#include <tsme/TsImSysVarManager.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeWriteAccess.h>

#include <gkr/api.h>
#include <gkr/topology.h>

#include <cstring>
#include <cstdio>
#include <map>
#include <strings.h>

FW_DEFINE_DATABASE(TsFwPart, TsDbBody, "FWPART")

int TsFwPart::mFilerType = 0;
TsFwVersion TsFwPart::mDatabaseVersion(6, 0, 0, 3);
TsDbObjectId TsFwPart::mDatabaseId;

namespace {
// Host operations running on each part (entries vanish with their last bit).
std::map<TsDbObjectId, std::uint32_t>& commandStates()
{
    static std::map<TsDbObjectId, std::uint32_t> states;
    return states;
}

// The part each history stream belongs to.
std::map<const TsFwHistoryStream*, TsDbObjectId>& streamOwners()
{
    static std::map<const TsFwHistoryStream*, TsDbObjectId> owners;
    return owners;
}

bool isOfClass(const TsRxObject* object, const char* className)
{
    const TsRxClass* cls = tsrxClassByName(className);
    return object && cls && object->isKindOf(cls);
}

// Opens an object of any class for read; null when it does not open.
struct OpenedObject {
    explicit OpenedObject(const TsDbObjectId& id, TsDb::OpenMode mode = TsDb::kForRead)
    {
        if (!id.isNull() && tsdbOpenObject(object, id, mode) != Tsrn::eOk)
            object = nullptr;
    }
    ~OpenedObject()
    {
        if (object)
            object->close();
    }
    OpenedObject(const OpenedObject&) = delete;
    OpenedObject& operator=(const OpenedObject&) = delete;
    TsDbObject* object = nullptr;
};

bool hasLump(const ENTITY* body)
{
    const auto* b = dynamic_cast<const BODY*>(body);
    return b && b->lump() != nullptr;
}
} // namespace

TsFwPart::TsFwPart() = default;

TsFwPart::~TsFwPart()
{
    commandStates().erase(objectId());
    // A stream the body carries goes with the body (the host deletes it after this).
    rememberStream(nullptr);
    delete mOsnapCache;
    FwShownCopies::release(this, mPhysicalBody);
}

// --- creation ------------------------------------------------------------------

namespace {
// A new empty part appended to the block table record, open for write; null
// when the record refuses it.
TsFwPart* appendNewPart(const TsDbObjectId& blockTableRecord)
{
    TsDbBlockTableRecord* btr = nullptr;
    if (tsdbOpenObject(btr, blockTableRecord, TsDb::kForWrite) != Tsrn::eOk)
        return nullptr;
    auto* part = new TsFwPart;
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = btr->appendTsDbEntity(id, part);
    btr->close();
    if (es != Tsrn::eOk) {
        delete part;
        return nullptr;
    }
    return part;
}
} // namespace

void TsFwPart::completeNewPart(BODY* body, TsMeDatabaseContext* context)
{
    initializeBaseFeatures(body, context);
    makeParamScope(context->database());
    makeDisplayMgr(context);
}

void TsFwPart::makeDisplayMgr(TsMeDatabaseContext* context)
{
    // The manager's class belongs to the selection and display subsystem,
    // which builds on the part: it is made through its registered class.
    const TsRxClass* cls = tsrxClassByName("TsFwDisplayMgr");
    TsRxObject* made = cls != nullptr ? cls->create() : nullptr;
    auto* mgr = dynamic_cast<TsMeObject*>(made);
    if (mgr == nullptr) {
        delete made;
        return;
    }
    TsDbObjectId id;
    if (mgr->addToDatabase(*context, id) == Tsrn::eOk) {
        mgr->close();
        mDisplayMgr.setId(id);
    } else {
        delete mgr;
    }
}

void TsFwPart::makeParamScope(TsDbDatabase* db)
{
    auto* scope = new TsFwParamScope(DbRef<TsFwPart>(objectId()));
    TsDbObjectId scopeId;
    if (scope->addToDatabase(TsMeDatabaseContext(db, TsDbObjectId()), scopeId) == Tsrn::eOk) {
        scope->close();
        mParamScope.setId(scopeId);
    } else {
        delete scope;
    }
}

DbRef<TsFwPart> TsFwPart::make(TsMeDatabaseContext* context, BODY* body, const TsDbObjectId& blockTableRecord)
{
    TsDbDatabase* db = context ? context->database() : nullptr;
    TsFwPart* part = db ? appendNewPart(blockTableRecord) : nullptr;
    if (!part) {
        FwApp::deleteBody(body);
        return DbRef<TsFwPart>();
    }
    const TsDbObjectId id = part->objectId();
    part->completeNewPart(body, context);
    part->close();
    TsFwDepMgr::registerLocalPart(db, id);
    return DbRef<TsFwPart>(id);
}

DbRef<TsFwPart> TsFwPart::make(TsMeDatabaseContext* context, const TsDbObjectId& solidId,
                               const TsDbObjectId& blockTableRecord)
{
    TsDb3dSolid* solid = nullptr;
    if (!context || !context->database() || tsdbOpenObject(solid, solidId, TsDb::kForWrite) != Tsrn::eOk)
        return DbRef<TsFwPart>();
    BODY* copy = nullptr;
    auto* source = dynamic_cast<BODY*>(solid->body());
    if (source && !api_copy_body(source, copy).ok())
        copy = nullptr;
    FwApp::stripAttributes(copy);
    solid->close();
    TsFwPart* part = appendNewPart(blockTableRecord);
    if (!part) {
        FwApp::deleteBody(copy);
        return DbRef<TsFwPart>();
    }
    TsDbObjectId partId = part->objectId();
    part->close();
    // The part takes the solid's id, so references to the solid reach the part.
    solid = nullptr;
    if (tsdbOpenObject(solid, solidId, TsDb::kForWrite) == Tsrn::eOk) {
        TsDbObjectId swapped = partId;
        if (solid->swapIdWith(swapped) == Tsrn::eOk)
            partId = solidId;
    }
    TsFwPart* opened = nullptr;
    if (tsdbOpenObject(opened, partId, TsDb::kForWrite) != Tsrn::eOk) {
        FwApp::deleteBody(copy);
        if (solid)
            solid->close();
        return DbRef<TsFwPart>();
    }
    if (solid)
        opened->setPropertiesFrom(solid);
    opened->completeNewPart(copy, context);
    opened->close();
    if (solid) {
        solid->erase();
        solid->close();
    }
    TsFwDepMgr::registerLocalPart(context->database(), partId);
    return DbRef<TsFwPart>(partId);
}

Fw::Status TsFwPart::initializeBaseFeatures(BODY* body, TsMeDatabaseContext* context)
{
    assertWriteEnabled();
    DbRef<TsFwPart> self(objectId());
    if (context) {
        auto* base = new TsFwBase(self, body);
        if (base->addToDatabase(context) == nullptr) {
            delete base;
            FwApp::deleteBody(body);
        } else {
            mBase.setId(base->objectId());
            base->close();
        }
    } else {
        FwApp::deleteBody(body);
    }
    // Until the base first computes, the part shows a copy of its solid.
    BODY* shown = nullptr;
    if (!mPhysicalBody && body && !mBase.isNull() && api_copy_body(body, shown).ok())
        setBody(shown);
    // A live body-id node stands for the part's body, computed from the base.
    DbRef<TsFwBodyId> live(mBodyId.id());
    if (!mBodyId.isNull() && live.open(TsDb::kForWrite) == Tsrn::eOk && !live->isErased()) {
        live->disconnectNode();
        if (!mBase.isNull())
            live->connectNode(DbRef<TsMeDGrNode>(mBase.id()));
        return Fw::eOk;
    }
    live.release();
    if (!context)
        return Fw::eOk;
    auto* node = new TsFwBodyId(self);
    if (node->addToDatabase(context) == nullptr) {
        delete node;
        return Fw::eOk;
    }
    mBodyId.setId(node->objectId());
    node->close();
    return Fw::eOk;
}

void TsFwPart::setBase(const DbRef<TsFwBase>& base)
{
    assertWriteEnabled();
    mBase.setId(base.id());
}

void TsFwPart::setBodyId(const DbRef<TsFwBodyId>& bodyId)
{
    assertWriteEnabled();
    mBodyId.setId(bodyId.id());
}

// --- feature array ---------------------------------------------------------

void TsFwPart::installFeature(const DbRef__TsFwFeature& feature)
{
    assertWriteEnabled();
    mFeatures.append(feature);
}

void TsFwPart::installAtFeatureIdx(int index, const TsFwFeatureTsMeDbRefArray& features)
{
    assertWriteEnabled();
    if (index == -1)
        return;
    if (index < 0 || index > mFeatures.length())
        index = mFeatures.length();
    TsFwFeatureTsMeDbRefArray merged;
    for (int i = 0; i < index; ++i)
        merged.append(mFeatures[i]);
    for (int i = 0; i < features.length(); ++i) {
        merged.append(features[i]);
        OpenedObject f(features[i].id());
        if (isOfClass(f.object, "TsFwParametricBoolean"))
            mPartFlags |= kCombined;
    }
    for (int i = index; i < mFeatures.length(); ++i)
        merged.append(mFeatures[i]);
    mFeatures = merged;
    fixupOrderingEdges(nullptr);
}

void TsFwPart::uninstallFeature(const DbRef__TsFwFeature& feature)
{
    assertWriteEnabled();
    const int at = mFeatures.find(feature.id());
    if (at >= 0)
        mFeatures.removeAt(at);
    bool combined = false;
    for (int i = 0; i < mFeatures.length() && !combined; ++i) {
        OpenedObject f(mFeatures[i].id());
        combined = isOfClass(f.object, "TsFwParametricBoolean");
    }
    setFlag(kCombined, combined);
}

int TsFwPart::featureIndex(const DbRef__TsFwFeature& feature) const { return featureIndex(feature.id()); }

int TsFwPart::featureIndex(const TsDbObjectId& feature) const { return readable().mFeatures.find(feature); }

const TsFwFeatureTsMeDbRefArray& TsFwPart::getAllFeatures() const { return readable().mFeatures; }

void TsFwPart::getFeature(const TsRxClass* cls, TsFwFeatureTsMeDbRefArray& out) const
{
    assertReadEnabled();
    for (int i = 0; i < mFeatures.length(); ++i) {
        OpenedObject f(mFeatures[i].id());
        if (f.object && cls && f.object->isKindOf(cls))
            out.append(mFeatures[i]);
    }
}

int TsFwPart::lastFeatureIndexOfClass(const char* className) const
{
    assertReadEnabled();
    // Read in place: a feature being inserted is still open for write, and it
    // is the last one of its kind.
    for (int i = mFeatures.length() - 1; i >= 0; --i) {
        const TsDbObject* f = tsmePeekObject(mFeatures[i].id());
        if (f != nullptr && !f->isErased() && isOfClass(f, className))
            return i;
    }
    return -1;
}

int TsFwPart::lastConstructionFeatureIndex() const { return lastFeatureIndexOfClass("TsFwConstructionFeat"); }

void TsFwPart::getUniqueFeatureName(const char* prefix, std::string& name) const
{
    assertReadEnabled();
    const std::size_t n = prefix ? std::strlen(prefix) : 0;
    long next = 1;
    // Read in place rather than opened, as every feature is read for each name given;
    // one open for write counts too, so that two being made at once are named apart
    // (the feature being named has no name meanwhile).
    for (int i = 0; i < mFeatures.length(); ++i) {
        const TsFwFeature* f = TsFwFeature::cast(tsmePeekObject(mFeatures[i].id()));
        if (f == nullptr || f->isErased())
            continue;
        const char* fname = f->name();
        if (std::strlen(fname) < n || strncasecmp(fname, prefix ? prefix : "", n) != 0)
            continue;
        int d = 0;
        if (std::sscanf(fname + n, "%d", &d) == 1 && d >= next)
            next = static_cast<long>(d) + 1;
    }
    name = std::string(prefix ? prefix : "") + std::to_string(next);
}

// --- command state ---------------------------------------------------------

namespace {

void clearCommandState(const TsDbObjectId& part, std::uint32_t bits)
{
    auto it = commandStates().find(part);
    if (it == commandStates().end())
        return;
    it->second &= ~bits;
    if (it->second == 0)
        commandStates().erase(it);
}

} // namespace

void TsFwPart::setCommandState(std::uint32_t bits) { commandStates()[objectId()] |= bits; }

void TsFwPart::unsetCommandState(std::uint32_t bits) { clearCommandState(objectId(), bits); }

void TsFwPart::CloneStateGuard::set(const TsFwPart& part)
{
    commandStates()[part.objectId()] |= mBit;
    mParts.push_back(part.objectId());
}

TsFwPart::CloneStateGuard::~CloneStateGuard()
{
    for (const TsDbObjectId& part : mParts)
        clearCommandState(part, mBit);
}

int TsFwPart::getCommandState(std::uint32_t bits) const
{
    auto it = commandStates().find(objectId());
    return it != commandStates().end() && (it->second & bits) != 0 ? 1 : 0;
}

// --- flags ---------------------------------------------------------------------

void TsFwPart::setFlag(std::uint16_t bit, bool on)
{
    assertWriteEnabled();
    mPartFlags = on ? static_cast<std::uint16_t>(mPartFlags | bit) : static_cast<std::uint16_t>(mPartFlags & ~bit);
}

void TsFwPart::markShallowCopy() { mPartFlags |= kShallowCopy; }
void TsFwPart::setCentered(bool on) { setFlag(kCentered, on); }
void TsFwPart::disableCentering() { setFlag(kCenteringDisabled, true); }
void TsFwPart::setIsCombined(bool on) { setFlag(kCombined, on); }
void TsFwPart::setTableDriven(bool on) { setFlag(kTableDriven, on); }

void TsFwPart::setHasExternalThreads(bool on)
{
    assertWriteEnabled();
    mHasExternalThreads = on ? 1 : 0;
}

void TsFwPart::setHasTappedHoles(bool on)
{
    assertWriteEnabled();
    mHasTappedHoles = on ? 1 : 0;
}

void TsFwPart::clearInsertTransformFlag()
{
    assertWriteEnabled();
    mInInsertTransform = 0;
}

void TsFwPart::setRestoreVisibilityFrom(int index)
{
    assertWriteEnabled();
    mRestoreVisibilityFrom = index;
}

DbRef<TsFwMetaTable>& TsFwPart::table()
{
    assertWriteEnabled();
    return mTable;
}

bool TsFwPart::emptyDefaultPart() const
{
    assertReadEnabled();
    if (!(mDatabaseVersion < TsFwVersion(2, 0, 0, 0)) || mFeatures.length() > 1)
        return false;
    return !hasLump(body());
}

DbRef<TsFwDepMgr> TsFwPart::depMgr() const { return TsFwAppl::getDepMgr(database()); }

bool TsFwPart::featurePosition(const TsDbObjectId& feature, TsDbObjectId& part, int& index)
{
    DbRef__TsFwFeature f(feature, TsDb::kForRead);
    if (!f.isOpen())
        return false;
    const DbRef__TsFwPart owner = f->part();
    f.release();
    DbRef<TsFwPart> p(owner.id(), TsDb::kForRead);
    if (!p.isOpen())
        return false;
    index = p->featureIndex(feature);
    part = owner.id();
    return index >= 0;
}

// --- body ------------------------------------------------------------------

namespace {

// The manager of the part's base feature; null when the part has no base or
// the base belongs to no manager.
TsFwDepMgr* baseManager(const DbRef<TsFwBase>& base)
{
    const auto* b = TsFwBase::cast(tsmePeekObject(base.id()));
    const TsDbObjectId mgr = b != nullptr ? b->getDepMgr().id() : TsDbObjectId();
    return mgr.isNull() ? nullptr : const_cast<TsFwDepMgr*>(TsFwDepMgr::cast(tsmePeekObject(mgr)));
}

} // namespace

BODY* TsFwPart::getBody() const
{
    const TsFwDepMgr* mgr = baseManager(readable().mBase);
    BODY* body = mgr != nullptr ? mgr->body(DbRef__TsFwPart(objectId())) : mPhysicalBody;
    // A roll of the history stream to before the body's making leaves the
    // entity marked deleted until the stream rolls forward again.
    return body != nullptr && !body->is_deleted() ? body : nullptr;
}

BODY* TsFwPart::bodyToModify()
{
    assertWriteEnabled();
    return getBody();
}

bool TsFwPart::isMaterialized() const { return hasLump(getBody()); }

Tsrn::ErrorStatus TsFwPart::setBody(ENTITY* body)
{
    assertWriteEnabled();
    auto* b = dynamic_cast<BODY*>(body);
    if (body && !b)
        return Tsrn::eInvalidInput;
    if (isMirrored())
        return setMirroredBody(b);
    mPhysicalBody = b;
    FwShownCopies::remember(this, nullptr);
    if (body == TsDbBody::body())
        return Tsrn::eOk;
    return TsDbBody::setBody(body);
}

void TsFwPart::setBaseBody(BODY* body)
{
    assertWriteEnabled();
    if (TsFwDepMgr* mgr = baseManager(mBase)) {
        TsMeWriteAccess access(mgr->objectId());
        if (auto* m = TsFwDepMgr::cast(access.object())) {
            m->setBody(DbRef__TsFwPart(objectId()), body);
            return;
        }
    }
    setPhysicalBody(body);
}

void TsFwPart::setPhysicalBody(BODY* body)
{
    assertWriteEnabled();
    if (mHistoryStream && body != mPhysicalBody) {
        // The stream stays with the part: the old body, which the host deletes
        // when it takes the new one, must not take the stream with it.
        auto* a = static_cast<ATTRIB_FW_HISTORY*>(
            find_attrib(mPhysicalBody, get_ATTRIB_FW_TYPE(), get_ATTRIB_FW_HISTORY_TYPE()));
        if (a && a->stream() == mHistoryStream)
            a->setStream(nullptr);
    }
    if (mHistoryStream && body)
        mHistoryStream->attach(body);
    setBody(body);
}

void TsFwPart::resetBody(bool rebuildMirror)
{
    // The host derives its graphics and sub-entity data from the body each time
    // it asks, so nothing it holds goes stale; a mirrored part's reflected copy
    // has to follow the model body, though.
    assertWriteEnabled();
    if (rebuildMirror && isMirrored() && mPhysicalBody != nullptr)
        showMirroredCopy();
}

// --- history ---------------------------------------------------------------

void TsFwPart::rememberStream(TsFwHistoryStream* stream)
{
    TsFwHistoryStream* old = mHistoryStream;
    if (old == stream)
        return;
    if (old)
        streamOwners().erase(old);
    mHistoryStream = stream;
    if (stream)
        streamOwners()[stream] = objectId();
    if (old && !old->isCarried())
        delete old;
}

void TsFwPart::notifyStreamDestroyed(TsFwHistoryStream* stream)
{
    auto it = streamOwners().find(stream);
    if (it == streamOwners().end())
        return;
    auto* part = const_cast<TsFwPart*>(TsFwPart::cast(tsmePeekObject(it->second)));
    streamOwners().erase(it);
    // No undo is recorded: the stream is not filed, the part finds it on its body.
    if (part && part->mHistoryStream == stream)
        part->mHistoryStream = nullptr;
}

bool TsFwPart::anyHasHistory()
{
    return !streamOwners().empty();
}

void TsFwPart::initHistoryStream()
{
    assertWriteEnabled();
    discardHistory();
    // Streams are saved with the drawing only while "KVCOMPSV" reads 0.
    int compSv = 1;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(database());
    if (appl.open(TsDb::kForRead) == Tsrn::eOk) {
        DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForRead);
        if (vars.isOpen())
            vars->readIntSysVar("KVCOMPSV", compSv);
    }
    rememberStream(new TsFwHistoryStream(nullptr, compSv == 0 ? 1 : 0));
}

Fw::Status TsFwPart::discardHistory()
{
    assertReadEnabled();
    if (!mPhysicalBody || !mHistoryStream)
        return Fw::eOk;
    assertWriteEnabled();
    // Let go of the stream first (deleting it when the body does not carry it), then
    // lose the body's history attribute, which destroys a stream it carries.
    rememberStream(nullptr);
    FwHistory::currentHistoryMgr().detach(mPhysicalBody);
    return Fw::eOk;
}

void TsFwPart::markHistoryDisabled()
{
    assertWriteEnabled();
    discardHistory();
    mPartFlags |= kHistoryDisabled;
}

void TsFwPart::markHistoryEnabled() { setFlag(kHistoryDisabled, false); }

void TsFwPart::notifyChangeState(TsFwHistoryStream* stream)
{
    // The kernel stand-in derives boxes and parameter ranges from the geometry
    // each time it is asked, so a state change leaves nothing stale to clear.
    (void)stream;
}

void TsFwPart::notifyChangeState(TsFwHistoryStream*, TsFwHistoryState*, int)
{
    // Going back before the first solid-making feature empties the part; the
    // features do not record their history states yet, so nothing is known to
    // lie before them.
}

void TsFwPart::notifyStreamChange(TsFwHistoryStream* stream, TsFwHistoryState* target, int prune, bool before)
{
    auto it = streamOwners().find(stream);
    if (it == streamOwners().end())
        return;
    DbRef<TsFwPart> part(it->second, TsDb::kForRead);
    if (!part.isOpen())
        return;
    if (before)
        part->notifyChangeState(stream, target, prune);
    else
        part->notifyChangeState(stream);
}
