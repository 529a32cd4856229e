/*
 * Implements a feature that groups other features and keeps their references, driving parameters,
 * two texts and a colour. A member is held twice: as an edge in the dependency graph, which
 * isPurgable asks, and as an id in mFeatures, which filing, scanRefs and replication use. Reading
 * and replication gather the references into locals and assign them only when all have succeeded.
 * Editing tries the function registered for the database before the general API.
 */
#include "feature/TsFwCompositeFeat.h"

#include "feature/FwFeatureFaces.h"

#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "depmgr/TsFwDepEdgeCompositeFeature.h"
#include "depmgr/TsFwDepMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "part/TsFwPart.h"

#include <gkr/entity_list.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsCmColor.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <vmekcom/FwCustomFilters.h>

#include <map>
#include <memory>

FW_DEFINE_DATABASE(TsFwCompositeFeat, TsFwFeature, "FWCOMPOSITEFEAT")

namespace {

// The group's user name, message 2005 of the string table.
constexpr unsigned kUserNameMessage = 2005;
// Drawings before this version file the colour in one byte.
const TsFwVersion kColorAsWord(5, 0, 0, 10);
// A reference array's count beyond this is a damaged record.
constexpr std::int32_t kMaxReferences = 1 << 24;
// Replication: a member or parameter without a replica.
constexpr int kNoReplica = 1000;

// Built on first use. Entries are keyed by the database's address and stay until
// setCompFeatEditFcn is given an empty function for that database.
std::map<const TsDbDatabase*, TsFwCompositeFeat::EditFunction>& editFunctions()
{
    static std::map<const TsDbDatabase*, TsFwCompositeFeat::EditFunction> functions;
    return functions;
}

// The access is handed to the caller, so the part stays open for write as long as the caller keeps
// it. A null part leaves it empty.
void openPartForWrite(const TsDbObjectId& part, std::unique_ptr<TsMeWriteAccess>& access)
{
    if (!part.isNull())
        access = std::make_unique<TsMeWriteAccess>(part);
}

template <class T>
void writeReferences(TsDbDwgFiler* filer, const DbRefTsMeValArray<T>& refs)
{
    filer->writeInt32(refs.length());
    for (int i = 0; i < refs.length(); ++i)
        filer->writeSoftPointerId(refs[i].id());
}

// Reads what writeReferences wrote, a count and then that many ids. The result replaces out only
// after the last id was read, so a failure leaves out unchanged.
template <class T>
Tsrn::ErrorStatus readReferences(TsDbDwgFiler* filer, DbRefTsMeValArray<T>& out)
{
    std::int32_t count = 0;
    filer->readInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Checked before the loop, so a damaged count cannot drive up to two billion reads; the limit
    // is 16777216.
    if (count < 0 || count > kMaxReferences)
        return Tsrn::eInvalidInput;
    DbRefTsMeValArray<T> refs;
    for (std::int32_t i = 0; i < count && filer->filerStatus() == Tsrn::eOk; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        refs.append(id);
    }
    if (filer->filerStatus() == Tsrn::eOk)
        out = refs;
    return filer->filerStatus();
}

// The replicas of the source's references, in order; false when one has none.
template <class T>
bool replicasOf(DGrNodeResolveDb* resolver, const DbRefTsMeValArray<T>& source, DbRefTsMeValArray<T>& out)
{
    // Filled apart from out, which stays unchanged when a later reference has no replica.
    DbRefTsMeValArray<T> replicas;
    for (int i = 0; i < source.length(); ++i) {
        // Without a resolver the first reference already fails, while an empty list still
        // succeeds.
        const TsDbObjectId replica =
            resolver != nullptr ? resolver->refNewNode(DbRef<TsMeDGrNode>(source[i].id()), 1).id() : TsDbObjectId();
        if (replica.isNull())
            return false;
        replicas.append(replica);
    }
    out = replicas;
    return true;
}

} // namespace

TsFwCompositeFeat::TsFwCompositeFeat() = default;

TsFwCompositeFeat::TsFwCompositeFeat(const DbRef__TsFwPart& part) : TsFwFeature(part, 1, true) {}

TsFwCompositeFeat::~TsFwCompositeFeat() = default;

// Adds the edge to the database, connects it from the member to this feature, and only then
// records the member. This feature must already be in a database, and it cannot be its own member.
Fw::Status TsFwCompositeFeat::addFeature(const DbRef__TsFwFeature& feature)
{
    assertWriteEnabled();
    TsDbDatabase* db = database();
    if (db == nullptr || TsMeDGrNode::cast(tsmePeekObject(feature.id())) == nullptr || feature.id() == objectId())
        return Fw::eGenericError;
    auto* edge = new TsFwDepEdgeCompositeFeature;
    TsDbObjectId edgeId;
    if (db->addTsDbObject(edgeId, edge) != Tsrn::eOk) {
        // The database did not take the edge, so it is still owned here and is deleted directly;
        // once added, it can only be erased.
        delete edge;
        return Fw::eGenericError;
    }
    edge->close();
    bool connected = false;
    {
        // The block closes the member again before a failed connection is cleaned up.
        TsMeWriteAccess access(feature.id());
        auto* member = TsMeDGrNode::cast(access.object());
        connected = member != nullptr &&
                    member->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(objectId())) == TsMe::eOk;
    }
    if (!connected) {
        // No edge is left behind for a member that did not join.
        TsMeWriteAccess access(edgeId);
        if (access.object() != nullptr)
            access.object()->erase(true);
        return Fw::eGenericError;
    }
    // Recorded last, so a member that failed to connect never enters the list.
    mFeatures.append(feature.id());
    return Fw::eOk;
}

void TsFwCompositeFeat::setDrivingParameters(const DbRefTsMeValArray<TsFwParam>& params)
{
    assertWriteEnabled();
    mParams = params;
}

void TsFwCompositeFeat::getDrivingParameters(DbRefTsMeValArray<TsFwParam>& out) const { out = mParams; }

void TsFwCompositeFeat::setFeatureType(const char* text)
{
    assertWriteEnabled();
    mFeatureType = text != nullptr ? text : "";
}

void TsFwCompositeFeat::setOwnerInfo(const char* text)
{
    assertWriteEnabled();
    mOwnerInfo = text != nullptr ? text : "";
}

TsFwCompositeFeat* TsFwCompositeFeat::addToDatabase(int persistent)
{
    // A nonzero persistent is passed on as 1, and only then is the part's ordering fixed up. Null
    // means the base class did not add the feature.
    if (TsFwFeature::addToDatabase(persistent != 0 ? 1 : 0, nullptr, 1) == nullptr)
        return nullptr;
    if (persistent != 0)
        FwFeature::fixupPartOrderingAfterAdd(partId(), nullptr);
    return this;
}

TsFwCompositeFeat* TsFwCompositeFeat::addToDatabase(TsMeDatabaseContext& context)
{
    if (TsFwFeature::addToDatabase(&context) == nullptr)
        return nullptr;
    FwFeature::fixupPartOrderingAfterAdd(partId(), &context);
    return this;
}

void TsFwCompositeFeat::setCompFeatEditFcn(const TsDbDatabase* db, EditFunction fn)
{
    if (fn)
        editFunctions()[db] = std::move(fn);
    else
        editFunctions().erase(db);
}

// --- colour ---------------------------------------------------------------------------------

void TsFwCompositeFeat::setFeatureColor(int color)
{
    // An unchanged colour returns before the write check, so that call also works on an object not
    // open for write.
    if (color == mColor)
        return;
    assertWriteEnabled();
    std::unique_ptr<TsMeWriteAccess> part;
    // The part stays open for write until the method returns, which covers the unpainting below.
    openPartForWrite(partId(), part);
    // Unpainting comes before mColor changes, because removeFeatureColor does nothing once
    // hasFeatureColor is false. A new colour is only stored here; applyFeatureColor paints it.
    if (color == kNoColor)
        removeFeatureColor();
    mColor = static_cast<std::int16_t>(color);
}

void TsFwCompositeFeat::applyFeatureColor()
{
    if (!hasFeatureColor())
        return;
    assertWriteEnabled();
    FwFeature::paintOwnEdgesAndFaces(DbRef__TsFwFeature(objectId()), partId(), mColor);
}

// Takes the paint off the geometry but leaves mColor as it is; setFeatureColor stores kNoColor
// afterwards.
void TsFwCompositeFeat::removeFeatureColor()
{
    if (!hasFeatureColor())
        return;
    assertWriteEnabled();
    FwFeature::unpaintOwnEdgesAndFaces(DbRef__TsFwFeature(objectId()), partId());
    checkDistributeHistory();
}

int TsFwCompositeFeat::checkFeatureColors() const
{
    return FwFeature::facesShowColor(DbRef__TsFwFeature(objectId()), mColor);
}

// --- feature and node slots ------------------------------------------------------------------

TsMeDBString TsFwCompositeFeat::userName() const { return TsMeDBString(TsFwAppl::getMessage(kUserNameMessage)); }

const char* TsFwCompositeFeat::uiName() const
{
    // Static because the caller receives a bare pointer into the string. The message is fetched
    // once, on the first call.
    static const std::string name = TsFwAppl::getMessage(kUserNameMessage);
    return name.c_str();
}

unsigned long TsFwCompositeFeat::customFilter() const { return FW_COMPOSITE_FEAT; }

Fw::Status TsFwCompositeFeat::edit(TsFwFeatureId& id)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return Fw::eGenericError;
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    // Marks this feature in the document info as the composite being edited; the mark is cleared
    // below whichever way the edit went.
    if (info != nullptr)
        info->setCompFeat(DbRef<TsMeObject>(objectId()));
    Fw::Status st = Fw::eOk;
    const auto fn = editFunctions().find(database());
    // A registered function that returns false declines the edit, and the API takes over. Only a
    // successful API edit sets the edited flag here.
    if (fn == editFunctions().end() || !fn->second(this)) {
        st = static_cast<Fw::Status>(api->editFeature(objectId(), id, 0));
        if (st == Fw::eOk)
            setFeatureEdited(true);
    }
    if (info != nullptr)
        info->setCompFeat(DbRef<TsMeObject>());
    return st;
}

Fw::Status TsFwCompositeFeat::edit(TsFwPartInstance&, FACE*, const TsGePoint3d&, const TsGeMatrix3d&)
{
    return Fw::eNotImplemented;
}

void TsFwCompositeFeat::highlight(TsFwPartInstance& instance) { highlightGeometry(instance, 1); }

void TsFwCompositeFeat::unhighlight(TsFwPartInstance& instance) { highlightGeometry(instance, 0); }

void TsFwCompositeFeat::highlightGeometry(TsFwPartInstance& instance, int on)
{
    FwFeature::highlightFeature(DbRef__TsFwFeature(objectId()), instance, on);
}

// The keep flag overrides everything else. Otherwise the graph decides, not mFeatures: the group
// can be purged once no composite edge leads to a member.
int TsFwCompositeFeat::isPurgable() const
{
    if (isFlagBitOn(kKeepFlag))
        return 0;
    TsMeDGrNodeTsMeDbRefArray members;
    getSuccessors(&TsFwDepMgr::bCompositeFeatureEdges, members, 0);
    return members.isEmpty() ? 1 : 0;
}

void TsFwCompositeFeat::scanRefs(DbRefTsMeValSet<TsDbObject>& set) const
{
    assertReadEnabled();
    for (int i = 0; i < mFeatures.length(); ++i)
        set.add(mFeatures[i].id());
}

Tsrn::ErrorStatus TsFwCompositeFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwFeature::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Other filers get only the base fields. dwgInFields makes the same test and reads in the same
    // order, and the two must change together.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    writeReferences(filer, mFeatures);
    writeReferences(filer, mParams);
    filer->writeString(mFeatureType);
    filer->writeString(mOwnerInfo);
    filer->writeInt16(mColor);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwCompositeFeat::dwgInFields(TsDbDwgFiler* filer)
{
    // The filer's own database gives the version when it has one; this object's database is the
    // fallback.
    return dwgInFields(filer, TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database()));
}

Tsrn::ErrorStatus TsFwCompositeFeat::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwFeature::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // Read into locals so that a failure part way leaves this class's fields as they were, though
    // the base class has already read its own.
    TsFwFeatureTsMeDbRefArray features;
    DbRefTsMeValArray<TsFwParam> params;
    if (const Tsrn::ErrorStatus st = readReferences(filer, features); st != Tsrn::eOk)
        return st;
    if (const Tsrn::ErrorStatus st = readReferences(filer, params); st != Tsrn::eOk)
        return st;
    std::string type, owner;
    filer->readString(&type);
    filer->readString(&owner);
    std::int16_t color = kNoColor;
    // The version counts only for files. An undo record is written by dwgOutFields with a 16-bit
    // colour, so it is read that way even in an old drawing.
    if (kind == TsDb::kFileFiler && version < kColorAsWord) {
        // A signed byte: 255 is -1, no colour.
        std::int8_t byte = static_cast<std::int8_t>(kNoColor);
        filer->readInt8(&byte);
        color = byte;
    } else {
        filer->readInt16(&color);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mFeatures = features;
    mParams = params;
    mFeatureType = type;
    mOwnerInfo = owner;
    mColor = color;
    return Tsrn::eOk;
}

// Copies the source with its references translated to their replicas. A missing replica answers
// kNoReplica with this class's fields untouched, but the base class has replicated its part by
// then.
int TsFwCompositeFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwFeature::replicateFrom(source, resolver);
    if (st != TsMe::eOk)
        return st;
    const auto* from = TsFwCompositeFeat::cast(&source);
    if (from == nullptr)
        return kNoReplica;
    // Replicating onto itself has nothing left to translate after the base class.
    if (from == this)
        return TsMe::eOk;
    TsFwFeatureTsMeDbRefArray features;
    DbRefTsMeValArray<TsFwParam> params;
    // Both lists must translate before either is assigned, so members and parameters never come
    // from different sources.
    if (!replicasOf(resolver, from->mFeatures, features) || !replicasOf(resolver, from->mParams, params))
        return kNoReplica;
    mFeatures = features;
    mParams = params;
    mFeatureType = from->mFeatureType;
    mOwnerInfo = from->mOwnerInfo;
    mColor = from->mColor;
    return TsMe::eOk;
}
