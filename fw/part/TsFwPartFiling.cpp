// Filing of the part: its record for every host filer kind, and the object
// references of the body's tags, carried in the record in the order of the
// tags so that no counts are needed.
#include "part/TsFwPart.h"
#include "part/FwShownCopies.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"
#include "part/FwPartTags.h"
#include "part/TsFwStaticData.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsme/DbUtil.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeQueues.h>

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/options.h>
#include <gkr/savres.h>
#include <gkr/topology.h>

#include <cmath>
#include <unordered_map>

namespace {
const TsFwVersion kV2000(2, 0, 0, 0);
const TsFwVersion kV2019(2, 0, 0, 19);
const TsFwVersion kV2022(2, 0, 0, 22);
const TsFwVersion kV2023(2, 0, 0, 23);
const TsFwVersion kV2033(2, 0, 0, 33);
const TsFwVersion kV3000(3, 0, 0, 0);
const TsFwVersion kV4000(4, 0, 0, 0);
const TsFwVersion kV4002(4, 0, 0, 2);
const TsFwVersion kV4006(4, 0, 0, 6);
const TsFwVersion kV6004(6, 0, 0, 4);

// More features than a drawing can hold means a damaged record.
constexpr std::uint32_t kMaxFeatures = 1u << 20;

bool fileOrUndo(TsDb::FilerType kind) { return kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler; }

bool carriesTable(TsDb::FilerType kind)
{
    return kind == TsDb::kCopyFiler || kind == TsDb::kIdFiler || kind == TsDb::kDeepCloneFiler ||
           kind == TsDb::kWblockCloneFiler;
}

Tsrn::ErrorStatus writeFeatures(TsDbDwgFiler* filer, const TsFwFeatureTsMeDbRefArray& features)
{
    filer->writeUInt32(static_cast<std::uint32_t>(features.length()));
    for (int i = 0; i < features.length(); ++i)
        features[i].dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus readFeatures(TsDbDwgFiler* filer, TsFwFeatureTsMeDbRefArray& features)
{
    std::uint32_t n = 0;
    if (filer->readUInt32(&n) != Tsrn::eOk)
        return filer->filerStatus();
    if (n > kMaxFeatures || n > filer->size()) {
        filer->setFilerStatus(Tsrn::eEndOfFile);
        return filer->filerStatus();
    }
    features.removeAll();
    for (std::uint32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        DbRef__TsFwFeature f;
        if (f.dwgInFields(filer) == Tsrn::eOk && !f.isNull())
            features.append(f);
    }
    return filer->filerStatus();
}
} // namespace

Tsrn::ErrorStatus dwgOutSmodTagRef(const DbRef__TsFwFeature& ref, TsDbDwgFiler* filer)
{
    switch (filer->filerType()) {
    case TsDb::kFileFiler:
    case TsDb::kUndoFiler:
    case TsDb::kIdFiler:
    case TsDb::kDeepCloneFiler:
    case TsDb::kWblockCloneFiler:
        return ref.dwgOutFields(filer);
    default:
        return filer->filerStatus();
    }
}

Tsrn::ErrorStatus dwgInSmodTagRef(DbRef__TsFwFeature& ref, TsDbDwgFiler* filer, const TsFwVersion& version)
{
    switch (filer->filerType()) {
    case TsDb::kFileFiler:
        if (version <= TsFwVersion(3, 0, 0, 5)) {
            // Older drawings kept a reference array of which the first counts.
            std::uint32_t n = 0;
            if (filer->readUInt32(&n) != Tsrn::eOk)
                return filer->filerStatus();
            if (n > filer->size()) {
                filer->setFilerStatus(Tsrn::eEndOfFile);
                return filer->filerStatus();
            }
            DbRef__TsFwFeature first;
            for (std::uint32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
                DbRef__TsFwFeature r;
                r.dwgInFields(filer);
                if (i == 0)
                    first = r;
            }
            ref = first;
            return filer->filerStatus();
        }
        return ref.dwgInFields(filer);
    case TsDb::kUndoFiler:
    case TsDb::kIdFiler:
    case TsDb::kDeepCloneFiler:
    case TsDb::kWblockCloneFiler:
        return ref.dwgInFields(filer);
    default:
        return filer->filerStatus();
    }
}

void TsFwPart::writeTagFeatures(TsDbDwgFiler* filer, const FwPartTags& tags)
{
    for (ENTITY* e : tags.smodTags())
        dwgOutSmodTagRef(static_cast<ATTRIB_SMODTAG*>(e)->feature(), filer);
    for (ENTITY* e : tags.ownerTags())
        static_cast<ATTRIB_OWNTAG*>(e)->feature().dwgOutFields(filer);
}

Tsrn::ErrorStatus TsFwPart::readTagFeatures(TsDbDwgFiler* filer, const FwPartTags& tags, const TsFwVersion& version)
{
    for (ENTITY* e : tags.smodTags()) {
        DbRef__TsFwFeature ref;
        if (dwgInSmodTagRef(ref, filer, version) != Tsrn::eOk)
            return filer->filerStatus();
        static_cast<ATTRIB_SMODTAG*>(e)->setFeature(ref);
    }
    for (ENTITY* e : tags.ownerTags()) {
        DbRef__TsFwFeature ref;
        if (ref.dwgInFields(filer) != Tsrn::eOk)
            return filer->filerStatus();
        static_cast<ATTRIB_OWNTAG*>(e)->setFeature(ref);
    }
    return filer->filerStatus();
}

namespace {
bool savesSplineApprox()
{
    int value = 1;
    TsMeRegistry::kelvora().get("KVSAVESPLINEAPPROX", value);
    return value != 0;
}

// The approximations of the body's spline edges, computed where a save left
// them out; a kernel error here does not fail the read.
void restoreSplineApprox(BODY* body)
{
    if (body == nullptr)
        return;
    outcome result;
    FwAcisUtil::FwKernelBulletin block(result);
    try {
        ENTITY_LIST edges;
        api_get_edges(body, edges);
        for (int i = 0; i < edges.count(); ++i) {
            const CURVE* geometry = static_cast<EDGE*>(edges[i])->geometry();
            if (geometry == nullptr || geometry->equation().type() != intcurve_type)
                continue;
            const auto& spline = static_cast<const intcurve&>(geometry->equation());
            if (!spline.cur_present())
                (void)spline.cur();
        }
    } catch (...) {
        result = outcome(Fw::eGenericError);
    }
}

// The references a body's tags hold, in the order of the tags.
class FwKeptTagReferences {
public:
    void take(BODY* body)
    {
        FwPartTags tags(body, nullptr, 0);
        for (ENTITY* e : tags.faceTags())
            mFace.push_back(static_cast<ATTRIB_STAG*>(e)->featureId());
        for (ENTITY* e : tags.smodTags())
            mSmod.push_back(static_cast<ATTRIB_SMODTAG*>(e)->feature());
        for (ENTITY* e : tags.ownerTags())
            mOwner.push_back(static_cast<ATTRIB_OWNTAG*>(e)->feature());
    }
    // Onto the tags of a body read afresh; a body whose tags do not line up
    // with those taken gets nothing.
    // With `later` (a wblock), a tag whose feature is not cloned yet keeps
    // its reference and goes into later's list of its kind, for
    // TsFwPart::translateAttributes at the end of the wblock.
    void restore(BODY* body, const TsDbIdMapping* map, const TsDbDatabase* db, TsFwStaticData* later = nullptr) const
    {
        FwPartTags tags(body, nullptr, 0);
        if (tags.faceTags().size() != mFace.size() || tags.smodTags().size() != mSmod.size() ||
            tags.ownerTags().size() != mOwner.size())
            return;
        const TsDbDatabase* dest = map && map->destDb() ? map->destDb() : db;
        bool deferred = false;
        const auto xlate = [&](const TsDbObjectId& id) {
            deferred = deferred || (later != nullptr && isOutside(id, map, dest));
            return later != nullptr && isOutside(id, map, dest) ? DbRef__TsFwFeature(id) : translated(id, map, dest);
        };
        ENTITY_LIST face, smod, owner;
        for (std::size_t i = 0; i < mFace.size(); ++i) {
            deferred = false;
            TsFwFeatureId id = mapped(mFace[i], xlate);
            static_cast<ATTRIB_STAG*>(tags.faceTags()[i])->setFeatureId(id);
            if (deferred)
                face.add(tags.faceTags()[i]);
        }
        for (std::size_t i = 0; i < mSmod.size(); ++i) {
            deferred = false;
            static_cast<ATTRIB_SMODTAG*>(tags.smodTags()[i])->setFeature(xlate(mSmod[i].id()));
            if (deferred)
                smod.add(tags.smodTags()[i]);
        }
        for (std::size_t i = 0; i < mOwner.size(); ++i) {
            deferred = false;
            static_cast<ATTRIB_OWNTAG*>(tags.ownerTags()[i])->setFeature(xlate(mOwner[i].id()));
            if (deferred)
                owner.add(tags.ownerTags()[i]);
        }
        if (later != nullptr) {
            later->addStagsToXlate(face);
            later->addMtagsToXlate(smod);
            later->addOtagsToXlate(owner);
        }
    }

    // A feature of another drawing that the map has no clone for.
    static bool isOutside(const TsDbObjectId& id, const TsDbIdMapping* map, const TsDbDatabase* dest)
    {
        return !id.isNull() && id.database() != dest && (map == nullptr || map->lookup(id).isNull());
    }
    static DbRef__TsFwFeature translated(const TsDbObjectId& id, const TsDbIdMapping* map, const TsDbDatabase* dest)
    {
        const TsDbObjectId clone = map ? map->lookup(id) : TsDbObjectId();
        if (!clone.isNull())
            return DbRef__TsFwFeature(clone);
        // A reference into another drawing cannot stand in this one.
        return DbRef__TsFwFeature(id.isNull() || id.database() != dest ? TsDbObjectId() : id);
    }
    // The feature id with each parent link and the leaf put through `xlate`.
    template <class Xlate>
    static TsFwFeatureId mapped(TsFwFeatureId id, Xlate&& xlate)
    {
        TsFwFeatureTsMeDbRefArray parents;
        for (const TsFwParentFeatureId* l = id.parentFeatures().start(); l; l = l->next())
            parents.append(xlate(l->feature().id()));
        if (parents.length() > 0)
            id.parentFeatures(parents);
        id.leafFeature(xlate(id.leafFeature().id()));
        return id;
    }

    bool empty() const { return mFace.empty() && mSmod.empty() && mOwner.empty(); }

private:
    std::vector<TsFwFeatureId> mFace;
    std::vector<DbRef__TsFwFeature> mSmod;
    std::vector<DbRef__TsFwFeature> mOwner;
};
// The source references of inserted parts' tags: an insert replicates its
// parts after the translation, so their tags name the replicas only then.
std::unordered_map<TsDbObjectId, FwKeptTagReferences>& pendingInsertTags()
{
    static std::unordered_map<TsDbObjectId, FwKeptTagReferences> pending;
    return pending;
}
} // namespace

void TsFwPart::translateAttributes(const TsDbIdMapping& map)
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (info == nullptr)
        return;
    TsFwStaticData& data = info->staticData();
    const TsDbDatabase* dest = map.destDb();
    const auto xlate = [&](const TsDbObjectId& id) { return FwKeptTagReferences::translated(id, &map, dest); };
    ENTITY_LIST& face = data.stagsToXlate();
    for (int i = 0; i < face.count(); ++i)
        if (auto* tag = static_cast<ATTRIB_STAG*>(face[i]))
            tag->setFeatureId(FwKeptTagReferences::mapped(tag->featureId(), xlate));
    face.clear();
    ENTITY_LIST& owner = data.otagsToXlate();
    for (int i = 0; i < owner.count(); ++i)
        if (auto* tag = static_cast<ATTRIB_OWNTAG*>(owner[i]))
            tag->setFeature(xlate(tag->feature().id()));
    owner.clear();
    ENTITY_LIST& smod = data.mtagsToXlate();
    for (int i = 0; i < smod.count(); ++i)
        if (auto* tag = static_cast<ATTRIB_SMODTAG*>(smod[i]))
            tag->setFeature(xlate(tag->feature().id()));
    smod.clear();
}

void TsFwPart::transferAttributes(const TsDbIdMapping* map)
{
    const auto it = pendingInsertTags().find(objectId());
    if (it == pendingInsertTags().end())
        return;
    if (BODY* body = getBody())
        it->second.restore(body, map, database());
    pendingInsertTags().erase(it);
}

// The class-wide filing context and the kernel's standard-save flag for the
// length of one part filing; filings may nest.
struct FwPartFilingScope {
    FwPartFilingScope(const TsFwPart* part, const TsDbDwgFiler* filer)
        : mStandardSave(get_standard_save_flag()), mFilerType(TsFwPart::mFilerType),
          mVersion(TsFwPart::mDatabaseVersion)
    {
        set_standard_save_flag(0);
        TsFwPart::mFilerType = filer->filerType();
        TsFwPart::mDatabaseVersion =
            filer->filerType() == TsDb::kFileFiler
                ? TsFwAppl::getDatabaseVersion(part->database() ? part->database() : filer->database())
                : TsFwAppl::getImageVersion();
    }
    ~FwPartFilingScope()
    {
        set_standard_save_flag(mStandardSave);
        TsFwPart::mFilerType = mFilerType;
        TsFwPart::mDatabaseVersion = mVersion;
    }
    FwPartFilingScope(const FwPartFilingScope&) = delete;
    FwPartFilingScope& operator=(const FwPartFilingScope&) = delete;

    int mStandardSave;
    int mFilerType;
    TsFwVersion mVersion;
};

Tsrn::ErrorStatus TsFwPart::dwgOutFields(TsDbDwgFiler* filer) const
{
    assertReadEnabled();
    const TsDb::FilerType kind = filer->filerType();
    {
        FwPartFilingScope scope(this, filer);
        tsdbSetAcisDwgVer(0);
        const int saveHistory = get_save_history_flag();
        set_save_history_flag(1);
        // With "KVSAVESPLINEAPPROX" 0 spline curves go without their
        // approximations, where the kernel offers that (reading computes them).
        option_header* approx = savesSplineApprox() ? nullptr : find_option("spline_save_approx_level");
        if (approx != nullptr && !approx->push(0))
            approx = nullptr;
        // A mirrored part's entity shows a reflected copy: the model body itself is
        // filed, the body its history refers to.
        auto* shown = static_cast<BODY*>(TsDbBody::body());
        const bool model = isMirrored() && mPhysicalBody != nullptr && shown != mPhysicalBody;
        const Tsrn::ErrorStatus es = model ? dwgOutFieldsWithBody(filer, mPhysicalBody) : TsDbBody::dwgOutFields(filer);
        set_save_history_flag(saveHistory);
        if (approx != nullptr)
            approx->pop();
        if (es != Tsrn::eOk)
            return es;

        if (fileOrUndo(kind)) {
            writeRecord(filer);
        } else if (carriesTable(kind)) {
            if (mTable.dwgOutFields(filer) != Tsrn::eOk)
                return filer->filerStatus();
            if (kind == TsDb::kWblockCloneFiler) {
                // The features' own hard pointers follow with the clone.
                std::vector<TsDbObjectId> pointers;
                for (int i = 0; i < mFeatures.length(); ++i) {
                    DbRef__TsFwFeature f(mFeatures[i].id(), TsDb::kForRead);
                    if (f.isOpen())
                        f->getHardPointersForWblockClone(pointers);
                }
                filer->writeInt32(static_cast<std::int32_t>(pointers.size()));
                for (const TsDbObjectId& id : pointers)
                    filer->writeHardPointerId(id);
            }
            writeIdTagReferences(filer, kind == TsDb::kIdFiler ? TsFwEditorReactor::dcMap() : nullptr);
        } else if (kind == TsDb::kIdXlateFiler) {
            // The clone's translation names the table's clone (the host
            // translates what a clone reads back through this filer).
            if (mTable.dwgOutFields(filer) != Tsrn::eOk)
                return filer->filerStatus();
        } else if (kind == TsDb::kPurgeFiler) {
            const TsDbObjectId self = objectId();
            processAtEndOfCommand([self]() {
                DbRef<TsFwPart> part(self, TsDb::kForRead);
                if (!part.isOpen() || part->isErased())
                    return;
                TsDbObject* owner = nullptr;
                const bool ownerErased =
                    tsdbOpenObject(owner, part->ownerId(), TsDb::kForRead, true) == Tsrn::eOk && owner->isErased();
                if (owner)
                    owner->close();
                if (ownerErased && part->upgradeOpen() == Tsrn::eOk)
                    part->erase();
            });
        }
    }
    // The undo record holds the part as it is now: what the kernel records from
    // here on belongs to its history.
    if (kind == TsDb::kUndoFiler)
        FwHistory::currentHistoryMgr().addUpdatedPart(objectId());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPart::writeRecord(TsDbDwgFiler* filer) const
{
    const bool undo = filer->filerType() == TsDb::kUndoFiler;
    mBase.dwgOutFields(filer);
    mBodyId.dwgOutFields(filer);
    mParamScope.dwgOutFields(filer);
    mTable.dwgOutFields(filer);
    mDisplayMgr.dwgOutFields(filer);
    writeFeatures(filer, mFeatures);
    filer->writeBool(mHasExternalThreads != 0);
    filer->writeBool(mHasTappedHoles != 0);
    MeUtil::writeTsMeString(filer, mStoredText);
    filer->writeUInt16(mPartFlags);
    filer->writeUInt8(mStoredByte);

    const bool scanHistory = mHistoryStream && (undo || mHistoryStream->isPersistent());
    FwPartTags tags(mPhysicalBody, scanHistory ? mHistoryStream : nullptr, 1);
    for (ENTITY* e : tags.faceTags())
        static_cast<ATTRIB_STAG*>(e)->featureId().dwgOutFields(filer, 1);
    writeTagFeatures(filer, tags);
    if (undo)
        filer->writeInt32(mRestoreVisibilityFrom);
    return filer->filerStatus();
}

std::vector<bool> TsFwPart::faceTagsInMap(const TsDbIdMapping* map) const
{
    FwPartTags tags(mPhysicalBody, nullptr, 0);
    std::vector<bool> in;
    in.reserve(tags.faceTags().size());
    for (ENTITY* e : tags.faceTags()) {
        const TsDbObjectId leaf = static_cast<ATTRIB_STAG*>(e)->featureId().leafFeature().id();
        TsDbIdPair pair(leaf, TsDbObjectId(), false);
        in.push_back(map == nullptr || (map->compute(pair) && !pair.value().isNull()));
    }
    return in;
}

void TsFwPart::writeIdTagReferences(TsDbDwgFiler* filer, const TsDbIdMapping* map) const
{
    FwPartTags tags(mPhysicalBody, nullptr, 0);
    const std::vector<bool> in = faceTagsInMap(map);
    for (std::size_t i = 0; i < tags.faceTags().size(); ++i)
        if (in[i])
            static_cast<ATTRIB_STAG*>(tags.faceTags()[i])->featureId().dwgOutFields(filer, 0);
    writeTagFeatures(filer, tags);
}

void TsFwPart::readIdTagReferences(TsDbDwgFiler* filer, const std::vector<bool>& in)
{
    FwPartTags tags(static_cast<BODY*>(TsDbBody::body()), nullptr, 0);
    for (std::size_t i = 0; i < tags.faceTags().size(); ++i) {
        if (i < in.size() && !in[i])
            continue;
        auto* tag = static_cast<ATTRIB_STAG*>(tags.faceTags()[i]);
        TsFwFeatureId id = tag->featureId();
        if (id.dwgInFields(filer, TsFwAppl::getImageVersion(), 0) != Tsrn::eOk)
            return;
        tag->setFeatureId(id);
    }
    readTagFeatures(filer, tags, TsFwAppl::getImageVersion());
}

Tsrn::ErrorStatus TsFwPart::dwgInFields(TsDbDwgFiler* filer)
{
    assertWriteEnabled(false, false);
    const TsDb::FilerType kind = filer->filerType();
    TsDbDatabase* db = database() ? database() : filer->database();
    if (kind == TsDb::kFileFiler) {
        if (TsMeDatabaseMgr::isProxyState(db)) {
            filer->setFilerStatus(Tsrn::eMakeMeProxy);
            return Tsrn::eMakeMeProxy;
        }
        // A part of a drawing whose record "FW_APPL" is missing or damaged is
        // read all the same: the drawing's document links the record again or
        // gives the parts a new model, so no part is lost to a damaged record.
    }
    const TsFwVersion outerVersion = mDatabaseVersion;
    // The id filer carries the face tags whose feature the clone takes, in the
    // order of the body the part holds now.
    const std::vector<bool> idTags =
        kind == TsDb::kIdFiler ? faceTagsInMap(TsFwEditorReactor::dcMap()) : std::vector<bool>();
    // The id translation reads the body afresh from data that holds no tag
    // references: the tags get theirs back, translated through the clone's map.
    FwKeptTagReferences kept;
    if (kind == TsDb::kIdXlateFiler)
        kept.take(mPhysicalBody);
    {
        FwPartFilingScope scope(this, filer);
        api_bb_begin(1);
        const int restoreHistory = get_restore_history_flag();
        set_restore_history_flag(1);
        Tsrn::ErrorStatus es = TsDbBody::dwgInFields(filer);
        if (es == Tsrn::eOk) {
            // The entity's body went with the read; a model body kept apart from it
            // (a mirrored part's) goes too.
            FwShownCopies::release(this, mPhysicalBody);
            mPhysicalBody = nullptr;
            // The kernel restores the body lazily: restore it while the context holds.
            (void)TsDbBody::body();
        }
        set_restore_history_flag(restoreHistory);
        outcome ok;
        api_bb_end(ok, 1);
        if (es != Tsrn::eOk)
            return es;
        if (kind == TsDb::kFileFiler && layerId().isNull() && db)
            setLayer(db->clayer());

        if (fileOrUndo(kind)) {
            es = readRecord(filer, &FwHistory::currentHistoryMgr());
            if (es != Tsrn::eOk)
                return es;
        } else if (carriesTable(kind)) {
            if (mTable.dwgInFields(filer) != Tsrn::eOk)
                return filer->filerStatus();
            if (kind == TsDb::kWblockCloneFiler) {
                std::int32_t n = 0;
                filer->readInt32(&n);
                if (n < 0 || static_cast<std::size_t>(n) > filer->size())
                    filer->setFilerStatus(Tsrn::eEndOfFile);
                for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
                    TsDbObjectId ignored;
                    filer->readObjectId(&ignored);
                }
            }
            readIdTagReferences(filer, idTags);
        } else if (kind == TsDb::kIdXlateFiler) {
            if (mTable.dwgInFields(filer) != Tsrn::eOk)
                return filer->filerStatus();
            // A wblock's tags on features not cloned yet are finished at its end.
            TsFwDocInfo* info = TsFwEditorReactor::dcContext() == TsDb::kDcWblock
                                    ? TsFwDocInfo::getDocInfo(TsMeService::currentDoc())
                                    : nullptr;
            kept.restore(static_cast<BODY*>(TsDbBody::body()), TsFwEditorReactor::dcMap(), db,
                         info != nullptr ? &info->staticData() : nullptr);
            if (mInInsertTransform != 0 && !kept.empty())
                pendingInsertTags()[objectId()] = kept;
        }
        if (!fileOrUndo(kind)) {
            // Every other filing (the clone's id translation too) read the body
            // the part works on.
            mPhysicalBody = static_cast<BODY*>(TsDbBody::body());
            FwShownCopies::remember(this, nullptr);
        }
    }
    if (kind == TsDb::kFileFiler && filer->filerStatus() == Tsrn::eOk) {
        mDatabaseVersion = TsFwAppl::getDatabaseVersion(db);
        // The empty parts older releases left in drawings go. A part that still
        // has features or a body stays, though its base and body id are null:
        // a damaged drawing clears references, and the part is not lost to that.
        if ((mDatabaseVersion < kV3000 && mBase.isNull() && mBodyId.isNull() && mFeatures.isEmpty() &&
             !mPhysicalBody) ||
            emptyDefaultPart()) {
            erase();
        } else if (!TsMeService::getTsMeDoc(db).isNull()) {
            // A part read into a document's drawing: its history starts here.
            FwHistory::currentHistoryMgr().addCreatedPart(objectId());
        }
        mDatabaseVersion = outerVersion;
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPart::readRecord(TsDbDwgFiler* filer, TsFwHistoryMgr* historyMgr)
{
    const bool undo = filer->filerType() == TsDb::kUndoFiler;
    const bool file = !undo;
    const TsFwVersion& v = mDatabaseVersion;
    mBase.dwgInFields(filer);
    mBodyId.dwgInFields(filer);
    mParamScope.dwgInFields(filer);
    if (undo || v >= kV2022) {
        if (mTable.dwgInFields(filer) != Tsrn::eOk)
            return filer->filerStatus();
    }
    mDisplayMgr.dwgInFields(filer);
    if (readFeatures(filer, mFeatures) != Tsrn::eOk)
        return filer->filerStatus();
    if (undo || v >= kV6004) {
        bool threads = false, tapped = false;
        filer->readBool(&threads);
        filer->readBool(&tapped);
        mHasExternalThreads = threads ? 1 : 0;
        mHasTappedHoles = tapped ? 1 : 0;
    }
    MeUtil::readTsMeString(filer, mStoredText);
    if (undo || v >= kV4002) {
        filer->readUInt16(&mPartFlags);
    } else {
        std::uint8_t flags = 0;
        filer->readUInt8(&flags);
        mPartFlags = static_cast<std::uint16_t>(flags | kCentered);
    }
    if (file && v < kV2023)
        mPartFlags &= static_cast<std::uint16_t>(~kMirrored);
    filer->readUInt8(&mStoredByte);
    if (file && v == kV4006) {
        double ignored = 0;
        for (int i = 0; i < 3; ++i)
            filer->readDouble(&ignored);
    }
    if (file && v < kV2019) {
        double density = 1.0;
        filer->readDouble(&density);
        // A density that is no density (damaged data) is the default one.
        mTransientDensity = std::isfinite(density) && density > 0.0 ? density : 1.0;
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();

    auto* body = static_cast<BODY*>(TsDbBody::body());
    restoreSplineApprox(body);
    rememberStream(historyMgr && body ? historyMgr->getAttachedStream(body) : nullptr);
    if (mHistoryStream)
        mHistoryStream->postRestoreFixup();

    FwPartTags tags(body, mHistoryStream, undo || v >= kV2033 ? 1 : 0);
    for (ENTITY* e : tags.faceTags()) {
        auto* tag = static_cast<ATTRIB_STAG*>(e);
        TsFwFeatureId id = tag->featureId();
        if (undo || v >= kV4000) {
            id.dwgInFields(filer, v, 1);
        } else if (v >= kV2000) {
            std::int32_t n = 0;
            filer->readInt32(&n);
            if (n < 0 || static_cast<std::size_t>(n) > filer->size()) {
                filer->setFilerStatus(Tsrn::eEndOfFile);
                break;
            }
            TsFwFeatureTsMeDbRefArray parents;
            for (std::int32_t i = 0; i < n; ++i) {
                DbRef__TsFwFeature p;
                p.dwgInFields(filer);
                parents.append(p);
            }
            DbRef__TsFwFeature leaf;
            leaf.dwgInFields(filer);
            if (n > 0)
                id.parentFeatures(parents);
            id.leafFeature(leaf);
        } else {
            DbRef__TsFwFeature leaf, parent;
            leaf.dwgInFields(filer);
            parent.dwgInFields(filer);
            if (!parent.isNull()) {
                TsFwFeatureTsMeDbRefArray parents;
                parents.append(parent);
                id.parentFeatures(parents);
            }
            id.leafFeature(leaf);
        }
        if (filer->filerStatus() != Tsrn::eOk)
            break;
        tag->setFeatureId(id);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (readTagFeatures(filer, tags, v) != Tsrn::eOk)
        return filer->filerStatus();

    if (historyMgr && historyMgr->isHistoryStreamCorrupt() && body) {
        rememberStream(nullptr);
        historyMgr->detach(body);
    }
    mPhysicalBody = body;
    FwShownCopies::remember(this, nullptr);
    // A mirrored part keeps the body as read, with its history, and shows a
    // reflected copy.
    if (isMirrored() && body != nullptr) {
        if (BODY* copy = makeMirroredBodyCopy(body)) {
            exchangeBody(copy);
            FwShownCopies::remember(this, copy);
        }
    }
    if (historyMgr)
        historyMgr->clearCurrentDelta();

    if (undo) {
        filer->readInt32(&mRestoreVisibilityFrom);
    } else {
        DbRef<TsFwDepMgr> mgr = depMgr();
        mRestoreVisibilityFrom = -2;
        if (mgr.open(TsDb::kForRead) == Tsrn::eOk && mgr->modelState() == FwModelState::Stable)
            mRestoreVisibilityFrom = -1;
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwPart::dxfInFields(TsDbDxfFiler* filer)
{
    // Only the host's entity data list is read: the part's body, its features
    // and the references of its tags live in the binary record, so the
    // modeller data of a list leaves the part's body as it is.
    if (filer->filerType() != TsDb::kBagFiler)
        return Tsrn::eNotApplicable;
    return TsDbEntity::dxfInFields(filer);
}

Tsrn::ErrorStatus TsFwPart::dxfOutFields(TsDbDxfFiler* filer) const
{
    if (filer->filerType() != TsDb::kBagFiler)
        return Tsrn::eNotApplicable;
    tsdbSetAcisDwgVer(0);
    return TsDbBody::dxfOutFields(filer);
}
