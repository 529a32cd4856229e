/*
 * Gives the volume tests a feature whose tool body is a swept rectangle, or a real profile swept
 * to a given depth. The fixtures put the rectangle, operation and profile into traits and create
 * the feature from them; its computation object copies the rectangle in apply and builds, tags and
 * labels the tool body when the model is updated. Making a feature computes nothing, so a test has
 * to call update before it looks at the body. The computation object is chosen by class name
 * through an override that lasts as long as its guard object. The free functions then measure the
 * resulting body.
 */
#include "VolumeTestSupport.h"

#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/volume/src/FwComputationClasses.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/TsFwSketchFeat.h"
#include "profile/TsFwClosedProfile2d.h"

#include <gkr/api.h>
#include <gkr/topology.h>

TSRX_CONS_DEFINE_MEMBERS(FwTestSweepTraits, TsFwVolWithTrimTraits);
TSRX_CONS_DEFINE_MEMBERS(FwTestSweptVolume, TsFwGenericTrimVol);

// The caller owns the new object. It is handed out before the copying starts, so it has to be
// deleted even when the status is an error.
Fw::Status FwTestSweepTraits::makeCopy(TsFwVolWithTrimTraits*& copy) const
{
    copy = new FwTestSweepTraits;
    return makeCopy(*copy);
}

// The base fields are copied whatever the target is; the rectangle follows only if the target has
// one.
Fw::Status FwTestSweepTraits::makeCopy(TsFwVolWithTrimTraits& target) const
{
    const Fw::Status st = TsFwVolWithTrimTraits::makeCopy(target);
    if (auto* t = dynamic_cast<FwTestSweepTraits*>(&target))
        t->rect = rect;
    return st;
}

Fw::Status FwTestSweepTraits::makeToolBody(TsFwVolTrimComputeData& data)
{
    TsFwVolWithTrimTraits::makeToolBody(data);
    // Five points for four sides: the first is repeated at the end to close the loop.
    const position pts[] = {{rect.x0, rect.y0, rect.z}, {rect.x1, rect.y0, rect.z}, {rect.x1, rect.y1, rect.z},
                            {rect.x0, rect.y1, rect.z}, {rect.x0, rect.y0, rect.z}};
    BODY* wire = nullptr;
    BODY* tool = nullptr;
    sweep_naming naming;
    outcome ok = api_make_wire(nullptr, 5, pts, wire);
    if (ok.ok())
        ok = api_extrude_profile(wire, vector(0, 0, rect.depth), 0, tool, &naming);
    // The wire is only a means here and nobody takes it over, so it is deleted before the status
    // is looked at, on success and failure alike.
    if (wire != nullptr)
        api_del_entity(wire);
    if (!ok.ok())
        return Fw::eAcisError;
    data.setToolBody(tool);
    data.setSketchSweepFaces(naming.start_cap, naming.end_cap);
    return Fw::eOk;
}

// The rectangle is taken over only when the base class accepted the traits, so a refused apply
// leaves the old one in force. Traits of another class change the base fields alone.
Fw::Status FwTestSweptVolume::apply(const TsFwVolWithTrimTraits& traits, int isNew)
{
    const Fw::Status st = TsFwGenericTrimVol::apply(traits, isNew);
    if (const auto* t = dynamic_cast<const FwTestSweepTraits*>(&traits); st == Fw::eOk && t != nullptr) {
        rect = t->rect;
        trim = t->getTrimType();
    }
    return st;
}

// The counterpart of apply: a caller can fetch the traits, change just the depth and apply them
// again without losing the other coordinates.
Fw::Status FwTestSweptVolume::getTraits(TsFwVolWithTrimTraits& traits, int flag) const
{
    const Fw::Status st = TsFwGenericTrimVol::getTraits(traits, flag);
    if (auto* t = dynamic_cast<FwTestSweepTraits*>(&traits))
        t->rect = rect;
    return st;
}

Fw::Status FwTestSweptVolume::makeToolBody(TsFwVolTrimComputeData& data)
{
    BODY* wire = nullptr;
    // An object of any other class gives null here, and the outline is then drawn from the
    // rectangle. With a real profile only the rectangle's depth counts.
    if (TsFwClosedProfile2d::cast(tsmePeekObject(profile().id())) != nullptr) {
        // A real profile: its tagged wire, swept along z.
        const Fw::Status st = getWire(*data.context(), profile(), FwTestSweepTraits(), wire);
        if (st != Fw::eOk)
            return st;
        data.addWireBody(wire);
    } else {
        const position pts[] = {{rect.x0, rect.y0, rect.z}, {rect.x1, rect.y0, rect.z}, {rect.x1, rect.y1, rect.z},
                                {rect.x0, rect.y1, rect.z}, {rect.x0, rect.y0, rect.z}};
        outcome ok = api_make_wire(nullptr, 5, pts, wire);
        if (!ok.ok()) {
            TsFwErrorMgr::registerAcisError(ok);
            return Fw::eAcisError;
        }
        // The record owns the wire from here on, so the error return after the extrusion has no
        // wire to delete.
        data.addWireBody(wire);
        ENTITY_LIST coedges;
        api_get_coedges(wire, coedges);
        // Tags start at 1, so the four sides get 1 to 4. They must be set before the faces are
        // labelled, since labelling gets the wire to read them from. Each attribute attaches
        // itself to its coedge, so the pointer is not kept.
        for (int i = 0; i < coedges.count(); ++i)
            new ATTRIB_PROFTAG(coedges[i], static_cast<std::uint16_t>(i + 1));
    }
    BODY* tool = nullptr;
    sweep_naming naming;
    // The sign of the depth gives the direction: from z 5, depth 10 reaches up to 15 and depth -4
    // down to 1.
    const outcome ok = api_extrude_profile(wire, vector(0, 0, rect.depth), 0, tool, &naming);
    if (!ok.ok()) {
        TsFwErrorMgr::registerAcisError(ok);
        return Fw::eAcisError;
    }
    data.setToolBody(tool);
    data.setSketchSweepFaces(naming.start_cap, naming.end_cap);
    // Side faces take their ids from the tags, so tag 1 becomes 0x10001 and tag 4 becomes 0x10004.
    // The ids do not depend on the depth, so they stay the same when it changes.
    FwVolume::labelToolBodyFaces(DbRef__TsFwFeature(feature().id()), tool, naming.start_cap, naming.end_cap, wire,
                                 nullptr);
    return Fw::eOk;
}

Tsrn::ErrorStatus FwTestSweptVolume::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The order must match dwgInFields exactly, as the values carry no names. Single writes are
    // not checked; the status returned at the end covers them.
    for (double v : {rect.x0, rect.y0, rect.x1, rect.y1, rect.z, rect.depth})
        filer->writeDouble(v);
    return filer->filerStatus();
}

Tsrn::ErrorStatus FwTestSweptVolume::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    const Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    // Reads straight into the fields in the order they were written. A record that ends too early
    // is caught by the filer's status after the loop.
    for (double* v : {&rect.x0, &rect.y0, &rect.x1, &rect.y1, &rect.z, &rect.depth})
        filer->readDouble(v);
    return filer->filerStatus();
}

Fw::Status FwTestSweptVolume::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag)
{
    if (const auto* s = dynamic_cast<const FwTestSweptVolume*>(&source)) {
        rect = s->rect;
        trim = s->trim;
    }
    return TsFwGenericTrimVol::replicateNode(resolveDb, source, flag);
}

FwTestComputationClass::FwTestComputationClass()
{
    // The overrides below refer to the class by its name, so both classes are registered first.
    FwTestSweptVolume::desc();
    FwTestSweepTraits::desc();
    for (int kind = 0; kind <= 8; ++kind)
        FwVolume::overrideComputationClass(TsFwVolWithTrimTraits::kExtrusion, kind, "FwTestSweptVolume");
}

FwTestComputationClass::~FwTestComputationClass()
{
    // Must cover the same kinds, 0 to 8, as the constructor, or an override would outlast the
    // guard and reach later tests.
    for (int kind = 0; kind <= 8; ++kind)
        FwVolume::overrideComputationClass(TsFwVolWithTrimTraits::kExtrusion, kind, nullptr);
}

VolumeFixture::VolumeFixture()
{
    tsrxBuildClassHierarchy();
    profile = addNamed("Profile1", 0);
    update();
}

// The local reference closes the feature on return, so the test can open it by the id in out. That
// id is set whatever the status is.
Fw::Status VolumeFixture::make(const FwTestRect& rect, int operation, TsDbObjectId& out)
{
    FwTestSweepTraits traits{DbRef__TsFwPart(part)};
    traits.rect = rect;
    traits.setOperationType(operation);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(profile));
    DbRef<TsFwVolFeatWithTrim> made;
    const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
    out = made.id();
    return st;
}

Fw::Status VolumeFixture::update()
{
    // Starts as an error, so an update that never reached the manager cannot pass for a success.
    Fw::Status st = Fw::eGenericError;
    withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
    return st;
}

// The body belongs to the part, which is closed again on return. Fetch it anew after each update
// instead of keeping the pointer.
BODY* VolumeFixture::body() const
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    return p->getBody();
}

double volumeOf(BODY* b)
{
    mass_props p;
    // A missing body or a failed measurement gives -1, which no expected volume can match.
    return b && api_body_mass_pr(b, p).ok() ? p.volume : -1;
}

int faceCount(BODY* b)
{
    ENTITY_LIST faces;
    if (b != nullptr)
        api_get_faces(b, faces);
    return faces.iteration_count();
}

std::multiset<long> surfaceIdsOf(BODY* body, const TsDbObjectId& feature)
{
    std::multiset<long> out;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    // The names sit on a face's surface, not on the face, and one surface can carry several, so
    // all its tags are walked. Those of other features are skipped. A name found twice is kept
    // twice, so tests can count duplicates.
    for (int i = 0; i < faces.count(); ++i)
        for (ATTRIB* a = find_attrib(static_cast<FACE*>(faces[i])->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE); a;
             a = find_next_attrib(a, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE)) {
            const TsFwFeatureId& id = static_cast<ATTRIB_STAG*>(a)->featureId();
            if (id.leafFeature().id() == feature)
                out.insert(id.surfaceId());
        }
    return out;
}

// Lifts the profile plane to z 5, the top of the plate, so a positive depth builds upwards from
// there.
ProfileVolumeFixture::ProfileVolumeFixture() : ProfileFixture(TsGeMatrix3d::translation(TsGeVector3d(0, 0, 5))) {}

Fw::Status ProfileVolumeFixture::make(const TsDbObjectId& profile, double depth, int operation, TsDbObjectId& out)
{
    FwTestSweepTraits traits{DbRef__TsFwPart(part)};
    // Only the depth is set, as the outline comes from the profile.
    traits.rect.depth = depth;
    traits.setOperationType(operation);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(profile));
    DbRef<TsFwVolFeatWithTrim> made;
    const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
    out = made.id();
    return st;
}

Fw::Status ProfileVolumeFixture::update()
{
    Fw::Status st = Fw::eGenericError;
    withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
    return st;
}

BODY* ProfileVolumeFixture::body() const
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    return p->getBody();
}
