/*
 * Bends the body of a part about a straight sketch line, with the values kept in one FwBendInfo
 * record. Creation and editing both store that record through applyTraits; compute later turns it
 * into a root, axis, direction, radius and angle, finds a point on each lump to bend by cutting
 * scratch copies of the body, and calls the kernel bend. The annotations of that call tell which
 * faces were bent or moved, and these get lasting names before the sketch is consumed. The
 * remaining methods file the record, replicate it, and tidy the dependency graph after a restore.
 */
#include "feature/toolbody/TsFwBendFeat.h"

#include "feature/toolbody/TsFwBendTraits.h"
#include "feature/toolbody/TsFwSplitFeat.h"

#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwObjectRead.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/KlvxOpenProfile.h"
#include "sketch/TsFwConstrainedSketch.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/sheets.h>
#include <gkr/topology.h>
#include <gkr/warp.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrEdgeNode.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <string>

FW_DEFINE_DATABASE(TsFwBendFeat, TsFwLocalModFeat, "TSRNBENDFEAT")

namespace {

constexpr Fw::Status kOk = Fw::eOk;

// Appends e unless it is null or already held. The order of first appearance is kept, and
// nameFaces relies on it: the number given to an unnamed surface depends on its place in the
// sequence.
template <class T>
void addUnique(std::vector<T*>& to, T* e)
{
    if (e != nullptr && std::find(to.begin(), to.end(), e) == to.end())
        to.push_back(e);
}

// The faces an annotation slot holds: a face, or every face of an entity list.
void slotFaces(ENTITY* slot, std::vector<FACE*>& out)
{
    if (slot == nullptr)
        return;
    if (slot->identity() == FACE_TYPE) {
        addUnique(out, static_cast<FACE*>(slot));
        return;
    }
    if (slot->identity() == EE_LIST_TYPE) {
        auto* list = static_cast<EE_LIST*>(slot);
        for (int i = 0; i < list->count(); ++i)
            if ((*list)[i] != nullptr && (*list)[i]->identity() == FACE_TYPE)
                addUnique(out, static_cast<FACE*>((*list)[i]));
    }
}

// The first name tag in the order of the attribute chain; null for a null surface or one without
// such a tag.
ATTRIB_STAG* firstStag(const ENTITY* surface)
{
    for (ATTRIB* a = surface != nullptr ? surface->attrib() : nullptr; a != nullptr; a = a->next())
        if (is_ATTRIB_STAG(a))
            return static_cast<ATTRIB_STAG*>(a);
    return nullptr;
}

} // namespace

// Takes over the bend's values only; nothing of the base classes is assigned here.
TsFwBendFeat& TsFwBendFeat::operator=(const TsFwBendFeat& other)
{
    mInfo = other.mInfo;
    return *this;
}

Fw::Status TsFwBendFeat::copyFields(TsFwBendFeat& other) const
{
    // The base call is made on the target and handed this object as a non-const pointer, hence the
    // cast.
    other.TsFwConstructionFeat::copyFields(const_cast<TsFwBendFeat*>(this));
    other.mInfo = mInfo;
    return kOk;
}

// --- making, traits and edit ------------------------------------------------------------------

Fw::Status TsFwBendFeat::make(const TsFwBendTraits& traits, DbRef<TsFwBendFeat>& out)
{
    auto* f = new TsFwBendFeat(traits.getPart(), true);
    // The bend joins the drawing first: its inputs are connected there.
    if (f->addToDatabase(1) == nullptr) {
        // An object that did not get into the database is still plain heap memory and is deleted.
        // Once it is in, as below, it must be erased and closed instead.
        delete f;
        return Fw::Status(6);
    }
    if (const Fw::Status st = f->applyTraits(traits, true); st != kOk) {
        // Takes back the connections applyTraits may have made, so that no input keeps a link to
        // the erased feature.
        f->disconnectNode();
        f->erase();
        f->close();
        return st;
    }
    out = DbRef<TsFwBendFeat>(f->objectId());
    f->close();
    return kOk;
}

Fw::Status TsFwBendFeat::applyTraits(const TsFwBendTraits& traits, bool creating)
{
    assertWriteEnabled();
    mInfo = traits.bendInfo();
    // An edit stores the new values and queues a recompute; the dependency connections are made
    // only at creation, by the three calls below.
    if (!creating) {
        queueForUpdate();
        return kOk;
    }
    connectDepNode(DbRef__TsFwDepNode(mInfo.firstParam().id()));
    connectDepNode(DbRef__TsFwDepNode(mInfo.secondParam().id()));
    connectDepNode(DbRef__TsFwDepNode(mInfo.bendLine().id()));
    return kOk;
}

Fw::Status TsFwBendFeat::getTraits(TsFwFeatureTraits& out, int) const
{
    auto* traits = TsFwBendTraits::cast(&out);
    // Only bend traits can take the values; traits of another kind give kFailed.
    if (traits == nullptr)
        return kFailed;
    traits->setBendInfo(mInfo);
    // The preview is drawn where the active part instance shows the part.
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(TsMeService::currentDoc().workingDatabase());
    // An application object that cannot be opened is no error: the traits then keep the transform
    // they had, and the call still succeeds.
    if (appl.isOpen() || appl.open(TsDb::kForRead) == Tsrn::eOk) {
        const TsFwPartInstance& active = appl->activePartInst();
        if (!active.part().isNull()) {
            TsGeMatrix3d m = active.cachedTransform();
            TsGeMatrix3d toActive;
            // Needed only when the active part is not the bend's own part; if the transform cannot
            // be had, the active instance's transform is used alone.
            if (active.part().id() != traits->getPart().id() && traits->getFeatToActivePartTransf(toActive) == kOk)
                m = m * toActive;
            traits->setPartDefToWorld(m);
        }
    }
    return kOk;
}

Fw::Status TsFwBendFeat::edit(TsFwFeatureId& featureId)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return kFailed;
    TsFwBendTraits traits(DbRef__TsFwPart(partId()), 1);
    traits.setFeatureId(featureId);
    traits.setFeature(DbRef__TsFwFeature(objectId()));
    if (const Fw::Status st = getTraits(traits, 0); st != kOk)
        return st;
    // A status other than 0 from the editor goes straight back to the caller, before anything in
    // the feature has changed.
    if (const int st = api->editBend(traits); st != 0)
        return Fw::Status(st);
    // With neither the traits marked dirty nor the record different, the feature is not marked as
    // edited and no recompute is queued.
    if (!traits.isTraitsDirty() && traits.bendInfo() == mInfo)
        return kOk;
    setFeatureEdited(true);
    return applyTraits(traits, false);
}

// --- bend line ------------------------------------------------------------------------------

Fw::Status TsFwBendFeat::bendLinePoints(const TsDbObjectId& bendLine, std::vector<position>& points)
{
    // Gives the two ends of the bend line, or kFailed with points empty. The profile must yield a
    // wire of exactly one straight edge: an arc, or a line drawn as two segments, adds no points
    // and so fails the size test at the end.
    points.clear();
    if (bendLine.isNull())
        return kFailed;
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* profile = KlvxOpenProfile::openForRead(DbRef<TsFwClosedProfile2d>(bendLine), opened);
    if (profile == nullptr)
        return kFailed;
    BODY* wire = nullptr;
    // From here each path runs on to api_bb_end, so the bulletin board is closed on failure too.
    // An early return in between would leave it open.
    api_bb_begin();
    const Fw::Status st = profile->getWire(wire, 1, nullptr, -1);
    if (st == kOk && wire != nullptr) {
        ENTITY_LIST edges;
        api_get_edges(wire, edges);
        if (edges.count() == 1) {
            auto* e = static_cast<EDGE*>(edges[0]);
            if (e->geometry() != nullptr && std::string(e->geometry()->equation().type_name()) == "straight") {
                points.push_back(e->start_pos());
                points.push_back(e->end_pos());
            }
        }
    }
    // The wire is only scratch. The positions were copied out by value above, so they outlive it.
    if (wire != nullptr)
        api_del_entity(wire);
    outcome r;
    api_bb_end(r);
    return points.size() == 2 ? kOk : kFailed;
}

Fw::Status TsFwBendFeat::sketchNormal(const TsDbObjectId& bendLine, unit_vector& normal)
{
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* profile = KlvxOpenProfile::openForRead(DbRef<TsFwClosedProfile2d>(bendLine), opened);
    plane pl;
    if (profile == nullptr || !profile->getPlane(pl))
        return kFailed;
    normal = pl.normal;
    return kOk;
}

// Fills lumps with those pieces of the body on the W side of the bend plane that the bend line
// touches. The plane goes through the first point with normal W. The work is done on a copy, so
// the body itself stays as it was; the lumps returned belong to the caller, who must delete them.
// On failure lumps is empty.
void TsFwBendFeat::sideLumps(BODY* body, const unit_vector& w, const std::vector<position>& points,
                             std::vector<BODY*>& lumps)
{
    lumps.clear();
    if (body == nullptr || points.empty())
        return;
    BODY* copy = nullptr;
    if (!api_copy_body(body, copy).ok() || copy == nullptr)
        return;
    FACE* face = nullptr;
    BODY* sheet = nullptr;
    TsFwSplitFeat::makeBoundingPlaneFace(copy, plane(points.front(), w), face);
    FACE* faces[1] = {face};
    const bool made = face != nullptr && api_sheet_from_ff(1, faces, sheet).ok() && sheet != nullptr;
    // The sheet body is what cuts, so the owner of the plane face is deleted here whether or not
    // the sheet was made.
    if (face != nullptr) {
        ENTITY* own = nullptr;
        if (api_get_owner(face, own).ok() && own != nullptr)
            api_del_entity(own);
    }
    // The sheet faces W: the subtraction keeps the side it faces.
    if (!made || !api_subtract(sheet, copy).ok()) {
        // The subtraction consumes the sheet only when it succeeds. After a failure both the
        // sheet, if there is one, and the copy are still there to delete.
        if (made)
            api_del_entity(sheet);
        api_del_entity(copy);
        return;
    }
    // From here on the pieces stand for the copy: each one is either handed over in lumps or
    // deleted in the last loop.
    ENTITY_LIST pieces;
    api_separate_body(copy, pieces);
    std::vector<BODY*> all;
    for (int i = 0; i < pieces.count(); ++i)
        all.push_back(static_cast<BODY*>(pieces[i]));
    std::vector<bool> taken(all.size(), false);
    // First test: a piece is taken when an end of the bend line lies inside it or on its boundary.
    // The cut runs through the line, so such an end is normally found on the boundary.
    for (size_t i = 0; i < all.size(); ++i)
        for (const position& p : points) {
            point_containment where = point_unknown;
            if (api_point_in_body(p, all[i], where).ok() && (where == point_inside || where == point_boundary)) {
                taken[i] = true;
                break;
            }
        }
    // Second test, for pieces the line passes through with both ends outside. Example: a line from
    // x = 0 to x = 10 and a piece from x = 4 to x = 6, which no end touches but the segment
    // crosses. Points are taken in pairs (0 and 1, 2 and 3), and the test is skipped when the
    // first one took all pieces.
    if (std::count(taken.begin(), taken.end(), true) < (long)all.size())
        for (size_t k = 0; k + 1 < points.size(); k += 2) {
            EDGE* line = nullptr;
            if (!api_mk_ed_line(points[k], points[k + 1], line).ok())
                continue;
            for (size_t i = 0; i < all.size(); ++i) {
                edge_entity_rel rel;
                if (!taken[i] && api_edent_rel(line, all[i], rel).ok() && rel.code == 0 && !rel.crossings.empty())
                    taken[i] = true;
            }
            api_del_entity(line->body());
        }
    for (size_t i = 0; i < all.size(); ++i)
        if (taken[i])
            lumps.push_back(all[i]);
        else
            api_del_entity(all[i]);
}

// Adds one point per lump to be bent, which is how compute tells the kernel where to bend. The
// points are appended and out is not cleared, so that compute can call this once for each side. A
// lump without vertices adds nothing.
void TsFwBendFeat::bendRegionPoints(BODY* body, const unit_vector& w, const std::vector<position>& points,
                                    std::vector<position>& out)
{
    api_bb_begin();
    std::vector<BODY*> lumps;
    sideLumps(body, w, points, lumps);
    for (BODY* lump : lumps) {
        ENTITY_LIST vertices;
        api_get_vertices(lump, vertices);
        // Vertex positions are in the body's own coordinates; the kernel takes model space.
        if (vertices.count() > 0) {
            const position p = static_cast<VERTEX*>(vertices[0])->geometry()->coords();
            out.push_back(lump->transform() != nullptr ? p * *lump->transform() : p);
        }
        // The lumps came from sideLumps as this method's own, and only the point taken from each
        // is kept.
        api_del_entity(lump);
    }
    outcome r;
    api_bb_end(r);
}

// --- compute --------------------------------------------------------------------------------

Fw::Status TsFwBendFeat::compute(const TsFwComputeContext& context)
{
    if (const Fw::Status st = computeAndCheckPart(TsFwComputeAsNormalContext::defaultContext()); st != kOk)
        return st;
    // A temporary traits object works out the bend's frame from the stored values, so compute and
    // the command derive it in the same way.
    TsFwBendTraits traits(DbRef__TsFwPart(partId()), 0);
    traits.setBendInfo(mInfo);
    position root;
    unit_vector axis, dir;
    double radius = 0, angle = 0;
    if (const Fw::Status st = traits.get(root, axis, dir, radius, angle); st != kOk)
        return st;
    std::vector<position> points;
    if (const Fw::Status st = bendLinePoints(mInfo.bendLine().id(), points); st != kOk)
        return st;
    // For an instance the frame and the line's points must move together, since the cutting plane
    // is built from both. The radius and angle are left as they are.
    if (TsFwComputeAsInstanceContext::cast(&context) != nullptr) {
        const transf t = FwDepId::kernelTransf(context.instanceTransform());
        root = root * t;
        axis = axis * t;
        dir = dir * t;
        for (position& p : points)
            p = p * t;
    }
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
    if (body == nullptr)
        return kFailed;
    // The cross product of axis and direction points to the side that bends. Example: axis (1,0,0)
    // and dir (0,0,1) give w = (0,-1,0). Reversing the axis reverses w and so picks the other
    // side.
    const unit_vector w = normalise(axis * dir);
    std::vector<position> regions;
    bendRegionPoints(body, w, points, regions);
    if (mInfo.isSet(FwBendInfo::kBothSides))
        bendRegionPoints(body, -w, points, regions);
    // Tested before the bend, so a line that touches no material leaves the body unchanged.
    if (regions.empty())
        return kNoLump;

    // Annotations must be on before the bend, for it to record its faces, and must be read before
    // endAnnotatedModelling. The outcome is checked only after that call, so a failed bend also
    // ends the annotated stretch.
    FwVolume::beginAnnotatedModelling();
    const outcome r = api_bend_entity(body, root, axis, dir, radius, angle, -1.0,
                                      mInfo.isSet(FwBendInfo::kBothSides) ? 1 : 0, (int)regions.size(),
                                      regions.data());
    std::vector<FACE*> zone, moved;
    ENTITY_LIST found;
    api_find_annotations(found);
    for (int i = 0; i < found.count(); ++i) {
        auto* a = static_cast<ANNOTATION*>(found[i]);
        if (a->identity(2) != WARP_ANNO_FACE_TYPE && a->identity(1) != WARP_ANNO_FACE_TYPE &&
            a->identity() != WARP_ANNO_FACE_TYPE)
            continue;
        // Slot 0 gives the faces of the bent zone and slot 1 those moved along with it; the two
        // groups are named differently below.
        slotFaces(a->member(0), zone);
        slotFaces(a->member(1), moved);
    }
    FwVolume::endAnnotatedModelling(body);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return kKernelFailed;
    }
    // The faces next to the bent zone that the bend left as they were.
    std::vector<FACE*> neighbours;
    for (FACE* f : zone)
        for (LOOP* l = f->loop(); l != nullptr; l = l->next()) {
            COEDGE* start = l->start();
            // Goes round the loop once, stopping back at the start or at a missing next coedge. An
            // edge without a partner has no face on its other side and is skipped.
            for (COEDGE* c = start; c != nullptr;) {
                if (COEDGE* p = c->partner())
                    if (FACE* g = p->loop() != nullptr ? p->loop()->face() : nullptr)
                        if (std::find(zone.begin(), zone.end(), g) == zone.end() &&
                            std::find(moved.begin(), moved.end(), g) == moved.end())
                            addUnique(neighbours, g);
                c = c->next();
                if (c == start)
                    break;
            }
        }
    // One list serves both calls: a surface found in both groups is named once, as part of the
    // zone, and the count behind new numbers runs on from the first call to the second.
    std::vector<const void*> named;
    api_bb_begin();
    nameFaces(zone, neighbours, true, named);
    nameFaces(moved, neighbours, false, named);
    outcome done;
    api_bb_end(done);
    // Reached only after a successful bend, so a failed one leaves the sketch unconsumed.
    DbRef<TsFwConstrainedSketch> sketch(mInfo.bendLine().id(), TsDb::kForWrite);
    if (sketch.isOpen())
        sketch->consume();
    return kOk;
}

// Gives each surface a name that later features can find again. A surface without a name gets a
// new one, a surface with a name of its own keeps it and is marked as modified by this bend, and
// one whose name an unchanged neighbour also bears is renamed. Names sit on surfaces, not faces,
// so faces that share a surface are handled once.
void TsFwBendFeat::nameFaces(const std::vector<FACE*>& faces, const std::vector<FACE*>& neighbours, bool keep,
                             std::vector<const void*>& named)
{
    const TsFwParentFeatureIdList parents = TsFwDepMgr::currentParentFeatureIdList();
    const DbRef__TsFwFeature self(objectId());
    for (FACE* f : faces) {
        SURFACE* s = f->geometry();
        if (s == nullptr || std::find(named.begin(), named.end(), s) != named.end())
            continue;
        named.push_back(s);
        ATTRIB_STAG* t = firstStag(s);
        if (t == nullptr) {
            // The surface is already in the list, so the first one handled gets 1001 if it has no
            // name; a third one gets 1003 even if the two before it were named. The attribute
            // attaches itself to s, which then owns it.
            t = new ATTRIB_STAG(s, parents, self, 1000 + (int)named.size());
            continue;
        }
        // The neighbour may carry several names, and a match with any of them counts.
        bool shared = false;
        for (FACE* n : neighbours) {
            for (ATTRIB* a = n->geometry() != nullptr ? n->geometry()->attrib() : nullptr; a != nullptr && !shared;
                 a = a->next())
                shared = is_ATTRIB_STAG(a) && static_cast<ATTRIB_STAG*>(a)->featureId() == t->featureId();
            if (shared)
                break;
        }
        if (!shared) {
            new ATTRIB_SMODTAG(s, self);
            continue;
        }
        // The face bore the name of an unchanged neighbour: it takes the bend's name.
        std::vector<ATTRIB*> drop;
        bool after = false;
        // t is the first name in the chain, so the other names all come after it; modification
        // marks are collected wherever they stand. They are removed in a second loop because lose
        // unlinks an attribute from the chain being walked.
        for (ATTRIB* a = s->attrib(); a != nullptr; a = a->next()) {
            if (a == t)
                after = true;
            else if ((after && is_ATTRIB_STAG(a)) || is_ATTRIB_SMODTAG(a))
                drop.push_back(a);
        }
        for (ATTRIB* a : drop)
            a->lose();
        long id = t->featureId().surfaceId();
        // Moved faces get 10000 added to the upper 16 bits, and the lower 16 stay. Example:
        // 0x00020005 has upper part 2 and lower part 5 and becomes (10002 << 16) | 5 = 655491077.
        // This keeps a moved face apart from a zone face that bore the same name, since parents
        // and feature are the same for both.
        if (!keep)
            id = (id & 0xffff) | ((((id >> 16) & 0xffff) + 10000) << 16);
        t->setFeatureId(TsFwFeatureId(parents, self, id));
    }
}

// --- slots ------------------------------------------------------------------------------------

void TsFwBendFeat::getValidTerminals(TsFwDepNodeTsMeDbRefArray* out)
{
    if (out != nullptr && !mInfo.bendLine().isNull())
        out->append(DbRef__TsFwDepNode(mInfo.bendLine().id()));
}

const char* TsFwBendFeat::uiName() const
{
    // Built on the first call and kept, so the pointer returned stays valid; the message text is
    // not looked up again.
    static const std::string name = [] {
        const std::string& text = TsFwAppl::getMessage(1977);
        return text.empty() ? std::string("Bend") : text;
    }();
    return name.c_str();
}

TsMeDBString TsFwBendFeat::userName() const { return TsMeDBString(uiName()); }

unsigned long TsFwBendFeat::customFilter() const { return FW_BEND_FEAT; }

Tsrn::ErrorStatus TsFwBendFeat::setScaleFlag()
{
    TsFwBendTraits probe;
    probe.setBendInfo(mInfo);
    // Scaling must leave an angle alone but apply to lengths. The first parameter is a length only
    // in the radius and width combination; the second is flagged in each case. A parameter that
    // cannot be opened is skipped.
    const bool angleFirst = probe.currentCombination() != TsFwBendTraits::kRadiusWidth;
    {
        DbRef<TsFwParam> p(mInfo.firstParam().id(), TsDb::kForWrite);
        if (p.isOpen())
            p->setScaleFlag(angleFirst ? 0 : 1);
    }
    DbRef<TsFwParam> p(mInfo.secondParam().id(), TsDb::kForWrite);
    if (p.isOpen())
        p->setScaleFlag(1);
    return Tsrn::eOk;
}

// Only the bend line is hidden here; the base class method is not called.
void TsFwBendFeat::blank()
{
    DbRef<TsFwFeature> line(mInfo.bendLine().id(), TsDb::kForWrite);
    if (line.isOpen())
        line->blank();
}

void TsFwBendFeat::unblank()
{
    DbRef<TsFwFeature> line(mInfo.bendLine().id(), TsDb::kForWrite);
    if (line.isOpen())
        line->unblank();
}

void TsFwBendFeat::list() const { TsFwLocalModFeat::list(); }

Fw::Status TsFwBendFeat::getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const
{
    // The same sketch that compute consumes; without a bend line nothing is appended and the call
    // still succeeds.
    if (!mInfo.bendLine().isNull())
        out.append(DbRef__TsFwFeature(mInfo.bendLine().id()));
    return kOk;
}

Tsrn::ErrorStatus TsFwBendFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    // Only file and undo filers carry the bend's own fields; for other kinds the base class data
    // is all that is written. The same test stands in dwgInFields, and the two must agree.
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    // The order is the format: first parameter, second parameter, bend line, then the flag byte. A
    // change here needs the same change in dwgInFields, and drawings already saved hold this
    // order.
    mInfo.firstParam().dwgOutFields(filer);
    mInfo.secondParam().dwgOutFields(filer);
    mInfo.bendLine().dwgOutFields(filer);
    filer->writeUInt8(mInfo.flags());
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBendFeat::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwLocalModFeat::dwgInFields(filer); es != Tsrn::eOk)
        return filer->filerStatus();
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    mInfo.rFirstParam().dwgInFields(filer);
    mInfo.rSecondParam().dwgInFields(filer);
    mInfo.rBendLine().dwgInFields(filer);
    std::uint8_t flags = 0;
    filer->readUInt8(&flags);
    mInfo.setFlags(flags);
    return filer->filerStatus();
}

int TsFwBendFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    if (const int st = TsFwLocalModFeat::replicateFrom(source, resolver); st != 0)
        return st;
    const auto* from = TsFwBendFeat::cast(&source);
    if (from == nullptr)
        return kFailed;
    // Maps an input of the source to its counterpart among the replicated nodes. Without a
    // resolver the id is kept, so the replica uses the same parameters and bend line as the
    // source.
    const auto replica = [&](const TsDbObjectId& id) {
        if (id.isNull() || resolver == nullptr)
            return id;
        return resolver->refNewNode(DbRef<TsMeDGrNode>(id), 1).id();
    };
    mInfo.rFirstParam() = DbRef<TsFwParam>(replica(from->mInfo.firstParam().id()));
    mInfo.rSecondParam() = DbRef<TsFwParam>(replica(from->mInfo.secondParam().id()));
    mInfo.rBendLine() = DbRef<KlvxOpenProfile>(replica(from->mInfo.bendLine().id()));
    mInfo.setFlags(from->mInfo.flags());
    return 0;
}

void TsFwBendFeat::postRestore()
{
    TsFwLocalModFeat::postRestore();
    removeDuplicateOrderEdges();
}

// Leaves a single ordering edge where several lead here from one predecessor. Example: with edges
// E1, E2 and E3 from node P, E1 stays, while E2 and E3 go from this node's predecessors and from
// P's successors and are then erased.
void TsFwBendFeat::removeDuplicateOrderEdges()
{
    std::vector<TsMeDGrConnection> ordering;
    for (const TsMeDGrConnection& c : predecessorConnections())
        if (!c.edge.isNull() && TsFwDepMgr::bFeatureOrderingEdges(DbRef<TsMeDGrEdgeNode>(c.edge)))
            ordering.push_back(c);
    if (ordering.size() < 2)
        return;
    for (const TsMeDGrConnection& c : ordering)
        if (c.node != ordering.front().node)
            return; // different predecessors: left as they are
    // Write access is asserted only once there is something to remove, so the usual case changes
    // nothing.
    assertWriteEnabled();
    const std::vector<TsMeDGrConnection> dropped(ordering.begin() + 1, ordering.end());
    const auto isDropped = [&](const TsDbObjectId& edge) {
        return std::any_of(dropped.begin(), dropped.end(), [&](const TsMeDGrConnection& d) { return d.edge == edge; });
    };
    std::vector<TsMeDGrConnection> kept;
    for (const TsMeDGrConnection& c : predecessorConnections())
        if (!isDropped(c.edge))
            kept.push_back(c);
    setPredecessors(kept);
    {
        TsMeWriteAccess access(ordering.front().node);
        if (auto* p = TsMeDGrNode::cast(access.object())) {
            std::vector<TsMeDGrConnection> succs;
            // The predecessor's links to other nodes are kept; only those to this feature over a
            // dropped edge go.
            for (const TsMeDGrConnection& c : p->successorConnections())
                if (c.node != objectId() || !isDropped(c.edge))
                    succs.push_back(c);
            p->setSuccessors(succs);
        }
    }
    // The edges are erased last, when neither node's list refers to them any more.
    for (const TsMeDGrConnection& d : dropped) {
        DbRef<TsMeDGrEdgeNode> edge(d.edge, TsDb::kForWrite);
        if (edge.isOpen())
            edge->erase();
    }
}
