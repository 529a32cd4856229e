/*
 * Builds the slab of a rib and cuts it to shape with the selective boolean. getTraits and apply
 * carry the values between this object and a TsFwRibTraits, and edit, makeToolBody and
 * applyToolBody each start from traits filled that way. makeToolBody leaves the slab, its caps and
 * its wall marks in the TsFwVolTrimComputeData; applyToolBody needs that slab and fails without
 * it. It then makes a ribbon and a wire from the profile again, sorts the cells against them and
 * joins the kept ones to the part. Kernel bodies are owned by hand here, so each early exit has to
 * free what it holds.
 */
#include "feature/extrude/TsFwRib.h"

#include "feature/extrude/FwRibKernel.h"
#include "feature/extrude/FwTwoWayNaming.h"
#include "feature/extrude/TsFwRibTraits.h"
#include "feature/FwFeaturePartId.h"

#include "app/FwPartCreation.h"
#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_FW_NAMED_INT.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "depid/ATTRIB_PROFTAG.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/volume/FwSelectiveBoolean.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "part/TsFwPart.h"
#include "profile/BoxSplitVisitor.h"
#include "profile/FwProfileKernel.h"
#include "profile/KlvxOpenProfile.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/graph.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>

#include <set>

FW_DEFINE_DATABASE(TsFwRib, TsFwGenericTrimVol, "FWRIB")

namespace {
constexpr Fw::Status kFailed = Fw::eGenericError;
constexpr unsigned long kExtrusionFilter = FW_EXTR_FEAT;  // the selection bits of an extrusion

// The caller sees one status for every kernel failure; the detail goes to the error manager and
// must be registered before the outcome is lost.
Fw::Status kernelFailure(const outcome& r)
{
    TsFwErrorMgr::registerAcisError(r);
    return Fw::eAcisError;
}

void deleteAll(ENTITY_LIST& bodies)
{
    // A body that an earlier kernel call has already deleted is skipped, so the list may hold
    // stale entries without a second delete.
    for (ENTITY* b = bodies.first(); b != nullptr; b = bodies.next())
        if (!b->is_deleted())
            api_del_entity(b);
    bodies.clear();
}


// The normal of a planar face along its sense.
vector faceNormal(FACE* face)
{
    // A face without geometry or edges gives the zero vector. Its dot product with a direction is
    // then 0, which the choice of the swept face treats as not opposed.
    if (face == nullptr || face->geometry() == nullptr || face->loop() == nullptr || face->loop()->start() == nullptr)
        return vector(0, 0, 0);
    position foot;
    unit_vector n;
    face->geometry()->equation().point_perp(coedge_start_pos(face->loop()->start()), foot, &n);
    return face->sense() == REVERSED ? -vector(n) : vector(n);
}

using FwVolume::sweepWithCaps;

// Every named integer mark on the body's faces, edges and vertices goes.
void loseNamedMarks(BODY* body)
{
    if (body == nullptr)
        return;
    outcome r;
    api_bb_begin();
    for (int kind : {GK_FACE, GK_EDGE, GK_VERTEX})
        for (ENTITY* e : body->entities(static_cast<gkr_kind>(kind)))
            for (const char* name : {"OPEN_PROFILE", "INTERSECTION"})
                while (ATTRIB_FW_NAMED_INT* a = ATTRIB_FW_NAMED_INT::find(e, name))
                    a->lose();
    api_bb_end(r);
}

// Marks the slab for the cell selection: the faces standing on the profile's
// edges with code 1, the other walls (those the box split added to close the
// region) with 2. The kernel's sweeps make new faces without the profile's tags,
// so the faces on the profile are found by the middle points of its edges.
Fw::Status markRibToolBodyFaces(TsFwVolTrimComputeData& data, KlvxOpenProfile& profile)
{
    BODY* tool = data.toolBody();
    if (tool == nullptr || data.context() == nullptr)
        return kFailed;
    // The caps must already be stored in data: they are left out of the sorting below, and a
    // missing start cap ends the marking.
    ENTITY_LIST start, end;
    data.getStartAndEndEntities(start, end);
    FACE* startCap = FwVolume::firstFaceOfList(start);
    FACE* endCap = FwVolume::firstFaceOfList(end);
    if (startCap == nullptr)
        return kFailed;
    BODY* wire = nullptr;
    if (profile.getWire(wire, 1, nullptr, -1) != Fw::eOk || wire == nullptr)
        return kFailed;
    // The wire comes at the sketch, while the tool body stands at the instance, so the wire has to
    // be moved before its points are compared with the tool's faces.
    if (Fw::Status st = TsFwGenericTrimVol::applyPatternTransform(wire, *data.context()); st != Fw::eOk) {
        api_del_entity(wire);
        return st;
    }
    std::vector<position> middles;
    for (ENTITY* e : wire->entities(GK_EDGE))
        middles.push_back(edge_mid_pos(static_cast<EDGE*>(e)));
    // Only the middle points are needed from here on, so the wire is freed before the next exits
    // and they have nothing to clean up.
    api_del_entity(wire);
    if (middles.empty())
        return kFailed;
    ENTITY_LIST faces, sides, closing;
    if (outcome r = api_get_faces(tool, faces); !r.ok())
        return kernelFailure(r);
    for (ENTITY* f = faces.first(); f != nullptr; f = faces.next()) {
        if (f == startCap || f == endCap)
            continue;
        bool onProfile = false;
        for (const position& m : middles) {
            point_face_containment in = point_unknown_face;
            // The boundary counts as a hit because a profile edge is itself an edge of the wall
            // swept from it: its middle point lies on the rim of that wall, not inside it. A
            // failed kernel call counts as a miss.
            if (api_point_in_face(m, static_cast<FACE*>(f), in).ok() &&
                (in == point_inside_face || in == point_boundary_face))
                onProfile = true;
        }
        (onProfile ? sides : closing).add(f);
    }
    // With no wall on the profile the codes 1 and 2 could not tell the rib's side from the box's,
    // so the marking fails before it sets any code.
    if (sides.iteration_count() == 0)
        return kFailed;
    FwVolume::markTopologyForSelectiveBoolean(sides, 1);
    FwVolume::markTopologyForSelectiveBoolean(closing, 2);
    return Fw::eOk;
}
} // namespace

TsFwRib::TsFwRib(const DbRef<TsFwVolFeatWithTrim>& feature) : TsFwGenericTrimVol(feature) { setFlipOff(); }

const char* TsFwRib::uiName() const
{
    // Fetched once and kept for the life of the module.
    static const std::string name = [] {
        const std::string& text = TsFwAppl::getMessage(1979);
        return text.empty() ? std::string("Rib") : text;
    }();
    return name.c_str();
}
TsMeDBString TsFwRib::userName() const { return TsMeDBString(uiName()); }
unsigned long TsFwRib::customFilter() const { return kExtrusionFilter; }

TsDbObjectId TsFwRib::partId() const
{
    return featurePartId(feature().id());
}

Fw::Status TsFwRib::getTraits(TsFwVolWithTrimTraits& traits, int partial) const
{
    auto* t = dynamic_cast<TsFwRibTraits*>(&traits);
    if (t == nullptr)
        return Fw::Status(5032);
    // A partial request ends after the base values: the flip, the cached direction and the feature
    // kind are then left as the caller had them.
    if (Fw::Status st = TsFwGenericTrimVol::getTraits(traits, partial); st != Fw::eOk || partial != 0)
        return st;
    if (isFlipOn())
        t->setFlipOn();
    else
        t->setFlipOff();
    t->setCachedDir(mCachedDir);
    t->setVolumeFeatureType(TsFwVolWithTrimTraits::kRib);
    return Fw::eOk;
}

Fw::Status TsFwRib::apply(const TsFwVolWithTrimTraits& traits, int initial)
{
    if (Fw::Status st = TsFwGenericTrimVol::apply(traits, initial); st != Fw::eOk)
        return st;
    const auto* t = dynamic_cast<const TsFwRibTraits*>(&traits);
    if (t == nullptr)
        return Fw::eOk;
    // The first apply writes the flip without comparing. A later one touches it only when it
    // differs, and then also marks the feature as edited; the cached direction below is taken over
    // either way.
    if (initial != 0 || t->isFlipOn() != isFlipOn()) {
        if (t->isFlipOn())
            setFlipOn();
        else
            setFlipOff();
        if (initial == 0 && !feature().isNull()) {
            TsMeWriteAccess access(feature().id());
            if (auto* f = TsFwFeature::cast(access.object()))
                f->setFeatureEdited(true);
        }
    }
    mCachedDir = t->getCachedDir();
    const_cast<TsFwRibTraits*>(t)->setVolumeFeatureType(TsFwVolWithTrimTraits::kRib);
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwRib::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    // The direction is written for file and undo filers only. dwgInFields has to read it under the
    // same condition and at the same place, straight after the base fields, or the values that
    // follow would shift.
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        filer->writeVector3d(mCachedDir);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRib::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    // Drawings before 5.0.0.9 kept no chord: the direction stays zero.
    const bool older = kind == TsDb::kFileFiler && version < TsFwVersion(5, 0, 0, 9);
    // The version matters only for files; an undo filer gets the direction whatever version is
    // passed, as dwgOutFields wrote it.
    if ((kind == TsDb::kFileFiler && !older) || kind == TsDb::kUndoFiler)
        filer->readVector3d(&mCachedDir);
    return filer->filerStatus();
}

Fw::Status TsFwRib::edit(TsFwFeatureId& id)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return kFailed;
    TsFwRibTraits traits(DbRef__TsFwPart(partId()), 1);
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    traits.setFeatureId(id);
    const Fw::Status st = static_cast<Fw::Status>(api->editRib(traits));
    if (st != Fw::eOk)
        return st;
    // The feature is opened for write only after the command has returned without error, so a
    // cancelled or failed edit changes nothing in it. The traits then go through the owning
    // feature with initial 0, not straight into this object.
    DbRef<TsFwVolFeatWithTrim> owner(feature().id(), TsDb::kForWrite);
    if (!owner.isOpen())
        return kFailed;
    return owner->apply(traits, 0);
}

Fw::Status TsFwRib::makeToolBody(TsFwVolTrimComputeData& data)
{
    TsFwRibTraits traits(DbRef__TsFwPart(partId()), 0);
    Fw::Status st = getTraits(traits, 0);
    if (st == Fw::eOk)
        st = makeToolBodyFromTraits(traits, data);
    // A body that is still in data after a failure loses its marks, so they cannot steer a later
    // cell selection.
    if (st != Fw::eOk && data.toolBody() != nullptr)
        FwVolume::clearTopologyMarks(data.toolBody());
    return st;
}

Fw::Status TsFwRib::makeToolBodyFromTraits(TsFwRibTraits& traits, TsFwVolTrimComputeData& data)
{
    TsFwThinInfo* thin = nullptr;
    if (Fw::Status st = traits.getThinInfo(thin); st != Fw::eOk)
        return st;
    if (thin == nullptr)
        return kFailed;
    const auto type = thin->getThinType();
    double t1 = 0, t2 = 0;
    if (Fw::Status st = FwRib::thicknesses(*thin, traits.getPart().id(), t1, t2); st != Fw::eOk)
        return st;
    DbRef__TsFwFeature feature;
    traits.getFeature(feature);
    const TsFwComputeContext* context = data.context();
    if (context == nullptr)
        return kFailed;
    const auto* instance = TsFwComputeAsInstanceContext::cast(context);
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* profile = KlvxOpenProfile::openForRead(traits.profile(), opened);
    if (profile == nullptr)
        return kFailed;
    // The two regions into which the open profile divides a box around the part.
    BoxSplitVisitor visitor;
    visitor.setCover(true);
    // The box is split at the instance's place when a pattern instance is computed; the probe
    // point and the sweep direction get the same transform further down.
    if (instance != nullptr)
        visitor.setPatternTransform(FwDepId::kernelTransf(instance->instanceTransform()));
    ENTITY_LIST regions;
    if (Fw::Status st = profile->getLaminarBodies(regions, false, &visitor); st != Fw::eOk) {
        deleteAll(regions);
        // A general failure is reported as 5127, the same status as a profile that does not divide
        // the box in two; a more exact status passes through unchanged.
        return st == kFailed ? Fw::Status(5127) : st;
    }
    // The choice below takes either region 0 or region 1, so anything but exactly two regions has
    // to stop here.
    if (profile->hasMultipleLoops() || regions.iteration_count() != 2) {
        deleteAll(regions);
        return Fw::Status(5127);
    }
    position p;
    unit_vector m;
    if (Fw::Status st = traits.getMaterialSideDirection(p, m); st != Fw::eOk) {
        deleteAll(regions);
        return st;
    }
    DbRef<TsFwDatumOrientedPlane> plane(profile->sketchPlane(), TsDb::kForRead);
    if (!plane.isOpen()) {
        deleteAll(regions);
        return kFailed;
    }
    transf toModel = FwDepId::kernelTransf(plane->getTransform());
    // Point, direction and sketch matrix must move together: the regions already stand at the
    // instance, and a probe left at the sketch would be tested against the wrong place.
    if (instance != nullptr) {
        const transf t = FwDepId::kernelTransf(instance->instanceTransform());
        p = p * t;
        m = m * t;
        toModel = toModel * t;
    }
    const position root = position(0, 0, 0) * toModel;
    const unit_vector normal = unit_vector(0, 0, 1) * toModel;
    // The probe a little into the material side, on the sketch plane.
    position probe = p + 0.01 * m;
    // Takes off the part of the probe that stands out of the sketch plane. With root (0, 0, 0),
    // normal (0, 0, 1) and probe (1, 2, 0.3) the dot product is 0.3, and the result is (1, 2, 0).
    probe = probe - ((probe - root) % normal) * normal;
    auto* first = static_cast<BODY*>(regions[0]);
    ENTITY_LIST firstFaces;
    api_get_faces(first, firstFaces);
    point_face_containment in = point_unknown_face;
    {
        outcome r;
        api_bb_begin();
        api_point_in_face(probe, static_cast<FACE*>(firstFaces.first()), in);
        api_bb_end(r);
    }
    // Only the first region is tested. There are exactly two, so a probe not found in the first
    // selects the second.
    const bool takeFirst = in == point_inside_face || in == point_boundary_face;
    auto* body = static_cast<BODY*>(regions[takeFirst ? 0 : 1]);
    api_del_entity(regions[takeFirst ? 1 : 0]);
    // The chosen body is now held by the made list alone, which fail() deletes; the emptied
    // regions list no longer refers to it.
    regions.clear();
    ENTITY_LIST made;
    made.add(body);
    auto fail = [&](Fw::Status st) {
        deleteAll(made);
        return st;
    };

    ENTITY_LIST faces;
    if (!api_get_faces(body, faces).ok() || faces.iteration_count() < 1)
        return fail(kFailed);
    unit_vector e(0, 0, 1);
    if (Fw::Status st = traits.getExtrusionDirection(e); st != Fw::eOk)
        return fail(st);
    if (instance != nullptr)
        e = e * FwDepId::kernelTransf(instance->instanceTransform());
    FwVolume::copyProfileTagsToPartners(body);
    auto* f0 = static_cast<FACE*>(faces[0]);
    // A one-sided region has a single face; it sweeps either way.
    auto* f1 = faces.iteration_count() > 1 ? static_cast<FACE*>(faces[1]) : f0;
    // Of the two sides of the region the one that does not face against the extrusion direction is
    // swept: if f0's normal gives -1 with e, f1 is taken.
    FACE* swept = (faceNormal(f0) % e) < 0 ? f1 : f0;
    const vector v = t1 * e;
    sweep_options opts;
    opts.set_gap_type(2);
    opts.set_solid(1);
    ENTITY_LIST startList, endList;
    if (Fw::Status st =
            sweepWithCaps(swept, type == TsFwThinInfo::kMidplane ? 0.5 * v : v, opts, body, startList, endList);
        st != Fw::eOk)
        return fail(st);
    data.setToolBody(body);
    data.setStartAndEndEntities(startList, endList);
    // The body belongs to data from here on. Failures must now go through failTool, since fail()
    // no longer knows the body.
    made.remove(body);
    auto failTool = [&](Fw::Status st) {
        data.deleteToolBody();
        return st;
    };
    // Marking comes before the second sweep, while the start cap still lies in the sketch plane
    // and the profile's edges are its rim.
    if (Fw::Status st = markRibToolBodyFaces(data, *profile); st != Fw::eOk)
        return failTool(st);
    if (!feature.isNull())
        FwVolume::labelToolBodyFaces(feature, body, FwVolume::firstFaceOfList(startList),
                                     FwVolume::firstFaceOfList(endList), nullptr, nullptr);
    if (type == TsFwThinInfo::kTwoSides || type == TsFwThinInfo::kMidplane) {
        // The second side: the start cap swept the other way.
        const vector back = type == TsFwThinInfo::kTwoSides ? -t2 * e : -0.5 * v;
        ENTITY_LIST scratch, farCap;
        FwVolume::attachToolFaceAttribs(body);
        Fw::Status st =
            sweepWithCaps(FwVolume::firstFaceOfList(startList), back, opts, body, scratch, farCap);
        // The attributes are needed only during the sweep and come off before its status is looked
        // at, so a failure does not leave them behind.
        FwVolume::removeToolFaceAttribs(body);
        if (st != Fw::eOk)
            return failTool(st);
        // The far cap of the second sweep is the new start.
        startList = farCap;
        if (FwVolume::firstFaceOfList(startList) == nullptr)
            startList = scratch;
        // The faces of the second side take their names from the first's.
        if (!feature.isNull())
            nameTwoWayToolBodyFaces(feature, body, FwVolume::firstFaceOfList(startList),
                                    FwVolume::firstFaceOfList(endList));
    }
    if (!feature.isNull())
        FwVolume::dropUntaggedSurfaceMarks(feature, body);
    // Stored a second time because the two-way case has replaced the start cap; the list set after
    // the first sweep would name a face that is no longer the slab's end.
    data.setStartAndEndEntities(startList, endList);
    FwVolume::stripProfileTags(body);
    return Fw::eOk;
}

Fw::Status TsFwRib::constructSheetWithOpenProfile(TsFwVolTrimComputeData&, BODY*& sheet)
{
    // The caller gets null on every failure. On success it receives the swept wire body itself.
    sheet = nullptr;
    TsFwThinInfo* thin = nullptr;
    if (Fw::Status st = getThinInfo(thin); st != Fw::eOk)
        return st;
    if (thin == nullptr)
        return kFailed;
    const auto type = thin->getThinType();
    double t1 = 0, t2 = 0;
    if (Fw::Status st = FwRib::thicknesses(*thin, partId(), t1, t2); st != Fw::eOk)
        return st;
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* profile = KlvxOpenProfile::openForRead(this->profile(), opened);
    BODY* w = nullptr;
    if (profile == nullptr || profile->getWire(w, 1, nullptr, -1) != Fw::eOk || w == nullptr)
        return kFailed;
    FwApp::stripAttributes(w);
    TsFwRibTraits traits(DbRef__TsFwPart(partId()), 0);
    unit_vector e(0, 0, 1);
    Fw::Status st = getTraits(traits, 0);
    if (st == Fw::eOk)
        st = traits.getExtrusionDirection(e);
    if (st != Fw::eOk) {
        api_del_entity(w);
        return st;
    }
    const vector v = t1 * e;
    // An open ribbon of the wall's width on the profile: 0 .. t1 along the
    // direction, -t2 .. t1, or -t1/2 .. t1/2.
    const vector from = type == TsFwThinInfo::kTwoSides ? -t2 * e
                        : type == TsFwThinInfo::kMidplane ? -0.5 * v
                                                          : vector(0, 0, 0);
    const vector along = type == TsFwThinInfo::kTwoSides ? v + t2 * e : v - from;
    sweep_options opts;
    opts.set_gap_type(2);
    // Not solid: the result stays an open sheet, unlike the slab, which is swept with 1.
    opts.set_solid(0);
    outcome r;
    if (from.len() > 0 && !FwRib::moveBody(w, from))
        r = outcome(GKR_BAD_ARGUMENT);
    BODY* result = nullptr;
    if (r.ok())
        r = api_sweep_with_options(w, along, &opts, result);
    if (!r.ok()) {
        api_del_entity(w);
        return kernelFailure(r);
    }
    sheet = w;
    return Fw::eOk;
}

Fw::Status TsFwRib::applyToolBody(TsFwVolTrimComputeData& data)
{
    if (data.context() == nullptr || data.toolBody() == nullptr)
        return kFailed;
    TsMeWriteAccess partAccess(partId());
    TsFwPart* part = TsFwPart::cast(partAccess.object());
    BODY* blank = part != nullptr ? part->bodyToModify() : nullptr;
    if (blank == nullptr)
        return Fw::Status(5079);
    TsFwRibTraits traits(DbRef__TsFwPart(partId()), 0);
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    TsFwTrimBrep* trimBody = nullptr;
    if (Fw::Status st = TsFwTrimBrep::make(nullptr, DbRef__TsFwFeature(feature().id()), trimBody); st != Fw::eOk)
        return st;
    trimBody->setComputeData(data);
    // One kernel board: a failure gives back the part and the tool as they were.
    api_bb_begin();
    BODY* ribbon = nullptr;
    BODY* wire = nullptr;
    BODY* tool = data.toolBody();
    Fw::Status st = constructSheetWithOpenProfile(data, ribbon);
    if (st == Fw::eOk) {
        DbRef<KlvxOpenProfile> opened;
        KlvxOpenProfile* profile = KlvxOpenProfile::openForRead(this->profile(), opened);
        // A second wire is fetched because the first one was swept into the ribbon and no longer
        // exists as a wire.
        if (profile == nullptr || profile->getWire(wire, 1, nullptr, -1) != Fw::eOk || wire == nullptr)
            st = kFailed;
    }
    // The ribbon and the profile wire are made at the sketch; an instance's
    // tool body stands at the instance, and the cells are sorted against them.
    if (st == Fw::eOk)
        st = applyPatternTransform(ribbon, *data.context());
    if (st == Fw::eOk)
        st = applyPatternTransform(wire, *data.context());
    if (st == Fw::eOk)
        st = FwRib::prepareOpenProfileTool(data, wire, blank, ribbon, tool);
    if (st == Fw::eOk) {
        wire = ribbon = nullptr;  // the tool body took them
        ENTITY_LIST noCaps, scratch1, scratch2;
        st = FwVolume::runSelectiveBooleanStage1(*trimBody, blank, tool, noCaps, unit_vector(0, 0, 1), noCaps, 0,
                                                 scratch1, scratch2);
    }
    TsFwVolTrimComputeData* cells = nullptr;
    generic_graph* toolGraph = nullptr;
    if (st == Fw::eOk)
        st = trimBody->getComputeData(cells);
    if (st == Fw::eOk)
        st = cells->getToolGraph(toolGraph);
    // Without several branches there is nothing to choose between, so this is tested before the
    // cells are collected and has its own status, 5137.
    if (st == Fw::eOk && !FwRib::graphHasSeveralBranches(toolGraph))
        st = Fw::Status(5137);
    ENTITY_LIST sideOne, sideTwo, kept;
    // The two calls differ only in the last argument, 1 and then 0, and give the two groups of
    // cells that classifyOpenProfileCells compares to fill kept.
    if (st == Fw::eOk)
        st = FwVolume::collectStartOrEndCells(toolGraph, sideOne, true, 1);
    if (st == Fw::eOk)
        st = FwVolume::collectStartOrEndCells(toolGraph, sideTwo, true, 0);
    if (st == Fw::eOk)
        st = FwVolume::classifyOpenProfileCells(sideOne, sideTwo, kept);
    generic_graph* partTool = nullptr;
    if (st == Fw::eOk)
        st = cells->getPartToolGraph(partTool);
    // These cells join the same list, so finishSelectiveBoolean gets everything to be kept in one
    // call.
    if (st == Fw::eOk)
        st = FwRib::addKindOneCells(partTool, kept);
    if (st == Fw::eOk) {
        st = FwVolume::finishSelectiveBoolean(blank, kept);
        // Status 5120 from the last stage is reported as 5135 for a rib; other failures keep their
        // number.
        if (st == Fw::Status(5120))
            st = Fw::Status(5135);
    }
    if (cells != nullptr)
        cells->resetGraphs();
    if (st != Fw::eOk) {
        // The outcome is made as a failure on purpose: api_bb_end rolls the board back when it is
        // given one, and keeps the changes when it is given the default outcome below.
        outcome failed(GKR_NOT_SUPPORTED);
        api_bb_end(failed);
        FwVolume::clearTopologyMarks(blank);
    } else {
        outcome done;
        api_bb_end(done);
        data.clearResult();  // the first stage consumed the tool
    }
    // The compute data lent to trimBody is replaced by an empty one first, so that trimBody no
    // longer refers to the caller's tool when it is deleted.
    trimBody->setComputeData(TsFwVolTrimComputeData());
    delete trimBody;
    // Both removals run after success and failure alike, so the part keeps no marks of this
    // boolean that a later feature could find.
    FwVolume::loseTrimAttribs(blank);
    loseNamedMarks(blank);
    return st;
}
