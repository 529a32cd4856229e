/*
 * Keeps a feature's colour, curve tags, history index and ordering edges in step with its part
 * while the feature is added, computed, restored, filed and erased. Adding goes through the base
 * class and then lets the part mend its ordering. A compute tags curves, paints the colour and
 * last records the part's current history state. Storing a colour and painting it are separate
 * steps: mColor holds the value, and applyFeatureColor puts it on the body. Parent-feature id
 * lists live outside the objects, in one static map keyed by drawing and then by feature, until
 * that drawing's entry is cleared.
 */
#include "feature/TsFwConstructionFeat.h"

#include "feature/FwFeatureFaces.h"
#include "feature/FwFeatureIdQueries.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/FwPartRead.h"
#include "feature/TsFwParentFeatureIdList.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"
#include "part/TsFwPartInstance.h"
#include "select/FwHighlight.h"

#include <gkr/api.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsCmColor.h>
#include <tsdb/entities/TsDbExtents.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <map>
#include <memory>

FW_DEFINE_RUNTIME(TsFwConstructionFeat, TsFwFeature)

namespace {

// Colours were first filed as a byte, then as a 16-bit word.
const TsFwVersion kColorAsByte(5, 0, 0, 4);
const TsFwVersion kColorAsWord(5, 0, 0, 10);
// Drawings from here on carry the feature-ordering edges themselves.
const TsFwVersion kOrderingEdgesFiled(2, 0, 0, 14);

// Parent-feature id lists of each drawing, by feature.
using ParentLists = std::map<TsDbObjectId, std::unique_ptr<TsFwParentFeatureIdList>>;
std::map<const TsDbDatabase*, ParentLists>& parentLists()
{
    static std::map<const TsDbDatabase*, ParentLists> lists;
    return lists;
}

bool isConstructionLike(const TsDbObject* obj)
{
    if (obj == nullptr)
        return false;
    // A composite derives from TsFwFeature, not from this class, so the cast below misses it and
    // its class is looked up by name. If that class is not registered, only construction features
    // count.
    const TsRxClass* composite = tsrxClassByName("TsFwCompositeFeat");
    return TsFwConstructionFeat::cast(obj) != nullptr || (composite != nullptr && obj->isA()->isDerivedFrom(composite));
}

// Connects `head` to `tail` (tail the predecessor) through a new edge of class E.
template <class E>
void connectThrough(TsDbDatabase* db, const TsDbObjectId& head, const TsDbObjectId& tail)
{
    auto* edge = new E;
    TsDbObjectId edgeId;
    // Until the add succeeds the edge belongs to this function, which must delete it. Failure is
    // silent: the two nodes simply stay unconnected.
    if (db == nullptr || db->addTsDbObject(edgeId, edge) != Tsrn::eOk) {
        delete edge;
        return;
    }
    // The new edge is closed first because the connection below refers to it by id.
    edge->close();
    TsMeWriteAccess access(head);
    if (auto* n = TsMeDGrNode::cast(access.object()))
        n->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(tail));
}

// The caller owns the access, so the part stays open until the caller's pointer goes out of scope.
// A null part id leaves the pointer empty and the caller carries on without a part.
void openPartForWrite(const TsDbObjectId& part, std::unique_ptr<TsMeWriteAccess>& access)
{
    if (!part.isNull())
        access = std::make_unique<TsMeWriteAccess>(part);
}

} // namespace

namespace FwFeature {

void tagFeatureCurvesWithOwner(const DbRef__TsFwFeature& owner)
{
    ENTITY_LIST faces;
    getFeatureAllRelatedFaces(owner, faces);
    ENTITY_LIST curves;
    for (ENTITY* f = faces.first(); f; f = faces.next())
        get_all_curves(f, curves);
    // Curves that already carry an owner tag are skipped, so the first owner keeps a curve shared
    // with later features, and tagging again after another compute adds no second tag.
    for (ENTITY* c = curves.first(); c; c = curves.next())
        if (findOwnerTag(c) == nullptr)
            new ATTRIB_OWNTAG(c, owner);
}

// The map is keyed by the drawing's address, so an entry left behind could be taken for that of a
// later drawing created at the same address.
void clearParentFeatureIdLists(const TsDbDatabase* db) { parentLists().erase(db); }

void paintOwnEdgesAndFaces(const DbRef__TsFwFeature& feature, const TsDbObjectId& part, int colorIndex)
{
    std::unique_ptr<TsMeWriteAccess> access;
    openPartForWrite(part, access);
    const TsCmColor color(static_cast<short>(colorIndex));
    forEachOwnEdgeAndFace(feature, [&](ENTITY* e) { (void)tsdbModelerSetColor(e, color); });
}

void unpaintOwnEdgesAndFaces(const DbRef__TsFwFeature& feature, const TsDbObjectId& part)
{
    std::unique_ptr<TsMeWriteAccess> access;
    openPartForWrite(part, access);
    forEachOwnEdgeAndFace(feature, [](ENTITY* e) { (void)tsdbModelerRemoveColor(e); });
}

// Compares each face both with the wanted index and with the whole colour of the face before it,
// so two colours that share an index but differ otherwise give 0. With no faces the loop never
// runs and the result is 1.
int facesShowColor(const DbRef__TsFwFeature& feature, int colorIndex)
{
    ENTITY_LIST faces;
    getFeatureFaces(feature, faces);
    TsCmColor previous(static_cast<short>(colorIndex));
    TsCmColor current;
    for (ENTITY* f = faces.first(); f; f = faces.next()) {
        // An unreadable colour compares as what the colour object held before.
        (void)tsdbModelerGetColor(f, current);
        if (current.colorIndex() != colorIndex || current != previous)
            return 0;
        previous = current;
    }
    return 1;
}

void fixupPartOrderingAfterAdd(const TsDbObjectId& partId, TsMeDatabaseContext* context)
{
    if (context != nullptr) {
        // A persistent context of another kind gives a null cast here and goes on to the mending;
        // bDoConnect is asked of node contexts alone. A null context skips these tests, because
        // addToDatabase(int) has already checked persistence.
        const auto* nodeContext = dynamic_cast<const TsFwDepNodeDbContext*>(context);
        if (context->persistence() == 0 || (nodeContext != nullptr && nodeContext->bDoConnect() == 0))
            return;
    }
    TsMeWriteAccess access(partId);
    if (auto* part = TsFwPart::cast(access.object()))
        part->fixupOrderingEdges(context);
}

} // namespace FwFeature

TsFwConstructionFeat::TsFwConstructionFeat() = default;

TsFwConstructionFeat::TsFwConstructionFeat(const DbRef__TsFwPart& part, bool install) : TsFwFeature(part, 1, install) {}

TsFwConstructionFeat::~TsFwConstructionFeat() = default;

TsFwConstructionFeat* TsFwConstructionFeat::addToDatabase(int persistent)
{
    // Any nonzero argument is passed on as 1.
    if (TsFwFeature::addToDatabase(persistent != 0 ? 1 : 0, nullptr, 1) == nullptr)
        return nullptr;
    if (persistent != 0)
        FwFeature::fixupPartOrderingAfterAdd(partId(), nullptr);
    return this;
}

TsFwConstructionFeat* TsFwConstructionFeat::addToDatabase(TsMeDatabaseContext& context)
{
    if (TsFwFeature::addToDatabase(&context) == nullptr)
        return nullptr;
    FwFeature::fixupPartOrderingAfterAdd(partId(), &context);
    return this;
}

int TsFwConstructionFeat::copyFields(TsFwFeature* from)
{
    TsFwFeature::copyFields(from);
    return 0;
}

void TsFwConstructionFeat::setFeatureColor(int color)
{
    if (color == mColor)
        return;
    assertWriteEnabled();
    std::unique_ptr<TsMeWriteAccess> part;
    openPartForWrite(partId(), part);
    // Must run before mColor changes: removeFeatureColor returns at once when mColor is -1, so
    // storing -1 first would leave the old colour on the body.
    if (color == kNoColor)
        removeFeatureColor();
    mColor = color;
}

void TsFwConstructionFeat::applyFeatureColor()
{
    // For a member of a composite, the colour and the faces painted are those of the composite. A
    // member whose composite has no colour therefore paints nothing, even when it has a colour of
    // its own.
    DbRef__TsFwFeature owner;
    if (!isInComposite(owner))
        owner = DbRef__TsFwFeature(objectId());
    const auto* o = TsFwFeature::cast(tsmePeekObject(owner.id()));
    if (o == nullptr || !o->hasFeatureColor())
        return;
    assertWriteEnabled();
    FwFeature::paintOwnEdgesAndFaces(owner, partId(), o->getFeatureColor());
}

void TsFwConstructionFeat::removeFeatureColor()
{
    // Takes the paint off the body but leaves mColor as it was, so a later applyFeatureColor
    // paints it again unless setFeatureColor stores -1.
    if (!hasFeatureColor())
        return;
    assertWriteEnabled();
    FwFeature::unpaintOwnEdgesAndFaces(DbRef__TsFwFeature(objectId()), partId());
    checkDistributeHistory();
}

int TsFwConstructionFeat::checkFeatureColors() const
{
    return FwFeature::facesShowColor(DbRef__TsFwFeature(objectId()), mColor);
}

Fw::Status TsFwConstructionFeat::pushParentFeatures(TsFwParentFeatureIdList& list)
{
    ParentLists& lists = parentLists()[database()];
    auto it = lists.find(objectId());
    // The first push for a feature creates its entry from the given list; later pushes go onto
    // that stored object.
    if (it != lists.end()) {
        it->second->push(list);
        return Fw::eOk;
    }
    const bool added = lists.emplace(objectId(), std::make_unique<TsFwParentFeatureIdList>(list)).second;
    return added ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwConstructionFeat::popParentFeatures(TsFwParentFeatureIdList& list)
{
    auto db = parentLists().find(database());
    if (db == parentLists().end())
        return Fw::eGenericError;
    // Popping never removes the map entry, so hasParentFeatureIdList still answers true after the
    // pops. A feature that never pushed gives eGenericError.
    auto it = db->second.find(objectId());
    return it != db->second.end() ? it->second->pop(list) : Fw::eGenericError;
}

bool TsFwConstructionFeat::hasParentFeatureIdList(TsFwParentFeatureIdList*& list) const
{
    auto db = parentLists().find(database());
    if (db == parentLists().end())
        return false;
    auto it = db->second.find(objectId());
    if (it == db->second.end())
        return false;
    // The map keeps ownership; the pointer dies when clearParentFeatureIdLists drops the drawing.
    list = it->second.get();
    return true;
}

Fw::Status TsFwConstructionFeat::isPatterned(TsFwConstructionFeatTsMeDbRefArray& patterns) const
{
    TsMeDGrNodeTsMeDbRefArray successors;
    // The status tells whether the graph could be queried, not whether a pattern exists: an
    // unpatterned feature gives eOk and adds nothing. Results are appended, so whatever the
    // caller's array already holds stays.
    if (getSuccessors(&TsFwDepMgr::bPatternFeatureEdges, successors, 0) != TsMe::eOk)
        return Fw::eGenericError;
    for (int i = 0; i < successors.length(); ++i)
        patterns.append(successors[i].id());
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwConstructionFeat::getGeomExtents(TsDbExtents& extents) const
{
    ENTITY_LIST faces, edges;
    const DbRef__TsFwFeature self(objectId());
    FwFeature::getFeatureFaces(self, faces);
    getFeatureEdges(self, edges);
    // With neither faces nor edges nothing would be added to the box, and its corners would mean
    // nothing.
    if (faces.count() == 0 && edges.count() == 0)
        return Tsrn::eNotImplemented;
    box all;
    api_bb_begin();
    for (ENTITY* f = faces.first(); f; f = faces.next())
        all |= get_face_box(static_cast<FACE*>(f));
    for (ENTITY* e = edges.first(); e; e = edges.next())
        all |= get_edge_box(static_cast<EDGE*>(e));
    outcome ok;
    api_bb_end(ok);
    const position lo = all.low(), hi = all.high();
    return extents.set(TsGePoint3d(lo.x(), lo.y(), lo.z()), TsGePoint3d(hi.x(), hi.y(), hi.z()));
}

void TsFwConstructionFeat::postCompute()
{
    DbRef__TsFwFeature owner;
    if (!isInComposite(owner))
        owner = DbRef__TsFwFeature(objectId());
    bool materialized = false;
    {
        // The inner block ends the read of the part before applyFeatureColor, which opens the same
        // part for write.
        FwPartRead part(partId());
        materialized = part && part->getBody() != nullptr;
    }
    if (materialized)
        FwFeature::tagFeatureCurvesWithOwner(owner);
    applyFeatureColor();
    TsFwFeature::postCompute();
    // The part is read afresh after the base class has finished, so the index stored is that of
    // the state current at the end of the compute.
    FwPartRead part(partId());
    if (part && part->historyStream() != nullptr && part->historyStream()->currentState() != nullptr)
        setHistoryStateIndex(part->historyStream()->currentState()->index());
}

void TsFwConstructionFeat::postRestore() { postRestore(TsFwAppl::getDatabaseVersion(database())); }

void TsFwConstructionFeat::postRestore(const TsFwVersion& version)
{
    if (!(version < kOrderingEdgesFiled))
        return;
    FwPartRead part(partId());
    if (!part)
        return;
    const TsFwFeatureTsMeDbRefArray features = part->getAllFeatures();
    // Searches from the end for this feature; i becomes -1 when the part does not list it, and the
    // next loop then does nothing.
    int i = features.length() - 1;
    while (i >= 0 && features[i].id() != objectId())
        --i;
    // Links to the nearest earlier construction feature and stops. With features C0, X, C2, where
    // X is of another kind, C2 starts at j = 1, passes X and is connected to C0. The first
    // construction feature gets no edge.
    for (int j = i - 1; i >= 0 && j >= 0; --j)
        if (TsFwConstructionFeat::cast(tsmePeekObject(features[j].id())) != nullptr) {
            connectThrough<TsFwDepEdgeFeatureOrdering>(database(), objectId(), features[j].id());
            return;
        }
}

Tsrn::ErrorStatus TsFwConstructionFeat::subErase(bool erasing)
{
    // Unerasing, undo and an aborting transaction leave the graph alone; relinking is for a
    // genuine erase.
    if (!erasing || isUndoing() || isTransactionAborting())
        return Tsrn::eOk;
    assertWriteEnabled();
    // p -> this -> s becomes p -> s.
    TsMeDGrNodeTsMeDbRefArray after, before;
    getSuccessors(&TsFwDepMgr::bFeatureOrderingEdges, after, 0);
    // Relinking needs exactly one neighbour on each side. At either end of the chain there is
    // nothing to join, so no new edge is made.
    if (after.length() == 1) {
        getPredecessors(&TsFwDepMgr::bFeatureOrderingEdges, before, 0);
        if (before.length() == 1) {
            const TsDbObjectId p = before[0].id(), s = after[0].id();
            // An edge is cut from its successor's side: this node drops p, then s drops this node.
            // Only then is s connected to p.
            disconnectNode(DbRef<TsMeDGrNode>(p));
            {
                TsMeWriteAccess access(s);
                if (auto* n = TsMeDGrNode::cast(access.object()))
                    n->disconnectNode(DbRef<TsMeDGrNode>(objectId()));
            }
            connectThrough<TsFwDepEdgeFeatureOrdering>(database(), s, p);
        }
    }
    // Parametric booleans that came after this feature follow the construction
    // feature before the last one of the part.
    TsMeDGrNodeTsMeDbRefArray booleans;
    getSuccessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, booleans, 0);
    if (!booleans.isEmpty()) {
        TsDbObjectId b;
        {
            FwPartRead part(partId());
            int met = 0;
            // Walks back from the end and stops at the second construction-like feature. For C1,
            // B, C2 with B of another kind, C2 makes met 1, B is passed over and C1 makes it 2, so
            // b is C1. With fewer than two, b stays null and no boolean is reconnected.
            for (int i = part ? part->getAllFeatures().length() - 1 : -1; i >= 0 && met < 2; --i) {
                const TsDbObjectId id = part->getAllFeatures()[i].id();
                if (isConstructionLike(tsmePeekObject(id)) && ++met == 2)
                    b = id;
            }
        }
        for (int i = 0; !b.isNull() && i < booleans.length(); ++i)
            connectThrough<TsFwDepEdgeParametricBooleanOrdering>(database(), booleans[i].id(), b);
    }
    // The base class comes last, since the steps above still need this node's edges.
    return TsFwFeature::subErase(erasing);
}

Tsrn::ErrorStatus TsFwConstructionFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwFeature::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Other filers get no colour. dwgInFields tests the same kinds, and the two must change
    // together or the fields that follow are read out of place.
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        filer->writeInt16(static_cast<std::int16_t>(mColor));
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwConstructionFeat::dwgInFields(TsDbDwgFiler* filer)
{
    return dwgInFields(filer, TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database()));
}

Tsrn::ErrorStatus TsFwConstructionFeat::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwFeature::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind == TsDb::kUndoFiler || (kind == TsDb::kFileFiler && !(version < kColorAsWord))) {
        std::int16_t c = kNoColor;
        filer->readInt16(&c);
        mColor = c;
    } else if (kind == TsDb::kFileFiler && !(version < kColorAsByte)) {
        std::int8_t c = kNoColor;
        filer->readInt8(&c);
        mColor = c;
    }
    return filer->filerStatus();
}

int TsFwConstructionFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwFeature::replicateFrom(source, resolver);
    // The colour is taken over only when the base replication succeeded and the source is a
    // construction feature; the base status is returned either way.
    if (const auto* construction = TsFwConstructionFeat::cast(&source); st == TsMe::eOk && construction != nullptr)
        mColor = construction->mColor;
    return st;
}

void TsFwConstructionFeat::highlight(TsFwPartInstance& instance) { highlightGeometry(instance, 1); }
void TsFwConstructionFeat::unhighlight(TsFwPartInstance& instance) { highlightGeometry(instance, 0); }

void TsFwConstructionFeat::highlightGeometry(TsFwPartInstance& instance, int on)
{
    FwFeature::highlightFeature(DbRef__TsFwFeature(objectId()), instance, on);
}
