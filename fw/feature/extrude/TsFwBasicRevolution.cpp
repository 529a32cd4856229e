/*
 * Builds the solid tool body of a revolution by turning the regions of a closed profile about its
 * axis, and checks that axis first. Before a compute, localPreCompute rejects an axis that is
 * missing, leaves the profile's plane or crosses an edge; the builder does not repeat the crossing
 * test. makeToolBody fills traits from the feature and passes them to a static builder, which
 * picks the angle by trim type, sweeps and unites the regions, and hands tool, wire and cap lists
 * to the compute data. The feature's reversed-direction bit carries the flip: apply writes it,
 * getTraits reads it, and audit toggles it in some older drawings.
 */
#include "feature/extrude/TsFwBasicRevolution.h"

#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwFeaturePartId.h"
#include "feature/FwPartRead.h"
#include "feature/extrude/FwToolBodyInputs.h"
#include "feature/extrude/FwTwoWayNaming.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"

#include <gkr/api.h>
#include <gkr/sheets.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>

FW_DEFINE_DATABASE(TsFwBasicRevolution, TsFwGenericTrimVol, "FWBASICREVOLUTION")

namespace {
constexpr double kDegree = 0.017453292519943295;
constexpr double kFullTurn = 6.283185307179586;
constexpr double kNearlyFullTurn = 6.2830853071795865;  // a full turn less 0.0001
constexpr Fw::Status kAxisCrossesProfile = static_cast<Fw::Status>(5069);
constexpr Fw::Status kSeveralLoops = static_cast<Fw::Status>(5131);

void deleteAll(ENTITY_LIST& bodies)
{
    for (ENTITY* b = bodies.first(); b != nullptr; b = bodies.next())
        api_del_entity(b);
    // Emptied as well, so that a second pass over the same list cannot reach bodies already
    // deleted.
    bodies.clear();
}

bool onAxis(const position& p, const straight& axis)
{
    const vector w = p - axis.root_point;
    // Between ACIS vectors * is the cross product and % the dot product. The direction has unit
    // length, so the length of the cross product is the distance of p from the axis line.
    return (w * axis.direction).len() < resabs;
}

// A point of the region off the axis: the mid point of its first edge that is.
// The axis crosses no region, so every such point lies on the region's side.
bool pointOffAxis(BODY* sheet, const straight& axis, position& out)
{
    ENTITY_LIST edges;
    api_get_edges(sheet, edges);
    for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
        auto* edge = static_cast<EDGE*>(e);
        // An edge without geometry has no curve to take a mid point from.
        if (edge->geometry() == nullptr)
            continue;
        const position m = edge_mid_pos(edge);
        if (!onAxis(m, axis)) {
            out = m;
            return true;
        }
    }
    // Here out is left untouched; the builder skips such a region.
    return false;
}

// A straight profile edge that lies along the axis line.
bool straightEdgeOnAxis(EDGE* e, const straight& axis)
{
    const vector d = e->end_pos() - e->start_pos();
    return (d * axis.direction).len() < resabs && onAxis(e->start_pos(), axis);
}

using FwToolBodyInputs::openProfile;
using FwToolBodyInputs::scopeOf;
} // namespace

TsFwBasicRevolution::TsFwBasicRevolution(const DbRef<TsFwVolFeatWithTrim>& feature) : TsFwGenericTrimVol(feature) {}

const char* TsFwBasicRevolution::uiName() const { return messageOrDefault("Revolution", 39, 18); }

Fw::Status TsFwBasicRevolution::getAxis(straight& axis) const
{
    DbRef<TsFwClosedProfile2d> holder;
    const TsFwClosedProfile2d* p = openProfile(profile().id(), holder);
    return p != nullptr ? p->getAxisData(axis) : Fw::eGenericError;
}

Fw::Status TsFwBasicRevolution::profilePlane(const DbRef<TsFwClosedProfile2d>& profile, plane& out)
{
    DbRef<TsFwClosedProfile2d> holder;
    const TsFwClosedProfile2d* p = openProfile(profile.id(), holder);
    TsGeMatrix3d m;
    if (p == nullptr || p->placement(m) != Fw::eOk)
        return Fw::eGenericError;
    // The placement's fourth column is the sketch origin and its third column the sketch's z
    // direction, which becomes the plane's normal.
    out = plane(position(m.entry[0][3], m.entry[1][3], m.entry[2][3]),
                unit_vector(m.entry[0][2], m.entry[1][2], m.entry[2][2]));
    return Fw::eOk;
}

unit_vector TsFwBasicRevolution::getRevolutionDirection(const DbRef<TsFwClosedProfile2d>& profile, int)
{
    plane pl;
    // A plane that cannot be placed gives the zero vector, since there is no status to return
    // here.
    return profilePlane(profile, pl) == Fw::eOk ? pl.normal : unit_vector(0, 0, 0);
}

unit_vector TsFwBasicRevolution::getFlippedRevolutionDirection(const DbRef<TsFwClosedProfile2d>& profile, int flag)
{
    const unit_vector n = getRevolutionDirection(profile, 0);
    return flag != 0 ? -n : n;
}

Fw::Status TsFwBasicRevolution::getStartDirection(unit_vector& dir) const
{
    dir = getRevolutionDirection(profile(), 0);
    return Fw::eOk;
}

Fw::Status TsFwBasicRevolution::getTraits(TsFwVolWithTrimTraits& traits, int partial) const
{
    auto* t = dynamic_cast<TsFwRevolutionTraits*>(&traits);
    if (t == nullptr)
        return Fw::eBadInput;
    // A partial request ends with the base class's values: flip and feature type are set only when
    // partial is 0.
    if (Fw::Status st = TsFwGenericTrimVol::getTraits(traits, partial); st != Fw::eOk || partial != 0)
        return st;
    // The compute reads the feature while the update holds it open.
    const auto* f = TsFwVolFeatWithTrim::cast(tsmePeekObject(feature().id()));
    DbRef<TsFwVolFeatWithTrim> opened;
    if (f == nullptr || !f->isReadEnabled()) {
        opened.setId(feature().id());
        f = !feature().isNull() && opened.open(TsDb::kForRead) == Tsrn::eOk ? opened.get() : nullptr;
    }
    if (f != nullptr && f->IsReversedDirBitOn())
        t->setFlipOn();
    else
        t->setFlipOff();
    t->setVolumeFeatureType(TsFwVolWithTrimTraits::kRevolution);
    return Fw::eOk;
}

Fw::Status TsFwBasicRevolution::apply(const TsFwVolWithTrimTraits& traits, int creating)
{
    if (Fw::Status st = TsFwGenericTrimVol::apply(traits, creating); st != Fw::eOk)
        return st;
    const auto* t = dynamic_cast<const TsFwRevolutionTraits*>(&traits);
    if (t == nullptr || feature().isNull())
        return Fw::eOk;
    // The feature is open already while it is being made or edited.
    TsMeWriteAccess access(feature().id());
    auto* f = TsFwVolFeatWithTrim::cast(access.object());
    if (f == nullptr)
        return Fw::eOk;
    const bool flip = t->isFlipOn() != 0;
    // An edit that leaves the flip as it was writes nothing, so the feature is not marked edited
    // on its account. While creating, the bit is written whatever its value, and the edited mark
    // is left alone.
    if (!creating && f->IsReversedDirBitOn() == flip)
        return Fw::eOk;
    if (flip)
        f->setReversedDirBitOn();
    else
        f->setReversedDirBitOff();
    if (!creating)
        f->setFeatureEdited(true);
    return Fw::eOk;
}

Fw::Status TsFwBasicRevolution::localPreCompute(TsFwVolTrimComputeData& data)
{
    if (data.context() == nullptr)
        return Fw::eGenericError;
    if (Fw::Status st = TsFwGenericTrimVol::localPreCompute(data); st != Fw::eOk)
        return st;
    // Only the base operation may run on a part without a body: there is nothing to
    // join to, cut from or intersect with.
    if (TsFwComputeAsNormalContext::cast(data.context()) != nullptr && getOperationType() != TsFwVolumeFeat::kBase) {
        const TsDbObjectId partId = featurePartId(feature().id());
        FwPartRead part(partId);
        if (!part || !part->isMaterialized())
            return Fw::ePredecessorsFailed;
    }
    DbRef<TsFwClosedProfile2d> holder;
    TsFwClosedProfile2d* p = openProfile(profile().id(), holder);
    if (p == nullptr)
        return Fw::eGenericError;
    // checkAxis prints nothing itself, so its status is turned into a message here and then passed
    // on unchanged.
    const Fw::Status st = checkAxis(*p);
    if (st == Fw::eOk)
        return Fw::eOk;
    if (st == kAxisCrossesProfile)
        tsutPrintf("%s", messageOrDefault("\nRevolution axis cannot cross profile.", 39, 17));
    else if (st == Fw::eBadInput)
        tsutPrintf("\nThe revolution axis must lie in the profile's plane.");
    else
        tsutPrintf("\nThe revolution's profile has no axis.");
    return st;
}

int TsFwBasicRevolution::audit(int& errorsFound, int& errorsFixed)
{
    TsFwGenericTrimVol::audit(errorsFound, errorsFixed);
    TsMeWriteAccess access(feature().id());
    auto* f = TsFwVolFeatWithTrim::cast(access.object());
    if (f == nullptr)
        return 0;
    const TsFwVersion version = TsFwAppl::getDatabaseVersion(f->database());
    // Both ends of the version range are included.
    if (version < TsFwVersion(3, 0, 0, 0) || version > TsFwVersion(7, 0, 0, 3))
        return 0;
    if (dynamic_cast<const TsFwMidplaneRevolution*>(this) != nullptr || getTrimType() == 5 || profile().isNull())
        return 0;
    // The profile's plane is its work plane's; the sketch plane orients it.
    DbRef<TsFwClosedProfile2d> holder;
    const TsFwClosedProfile2d* p = openProfile(profile().id(), holder);
    if (p == nullptr)
        return 0;
    DbRef<TsFwDatumOrientedPlane> sketchPlane(p->sketchPlane(), TsDb::kForRead);
    if (!sketchPlane.isOpen())
        return 0;
    DbRef<TsFwDatumPlane> workPlane(sketchPlane->rDatumPlane(), TsDb::kForRead);
    plane own;
    if (!workPlane.isOpen() || !workPlane->getPlane(own))
        return 0;
    const TsGeMatrix3d m = sketchPlane->getTransform();
    // Cosine between the work plane's normal and the sketch's z direction. With normals (0,0,1)
    // and (0,0,-1) it is -1 and the bit is toggled; at 0 or above the two count as agreeing and
    // nothing changes.
    const double dot = own.normal.x() * m.entry[0][2] + own.normal.y() * m.entry[1][2] + own.normal.z() * m.entry[2][2];
    if (!(dot < 0))
        return 0;
    if (f->IsReversedDirBitOn())
        f->setReversedDirBitOff();
    else
        f->setReversedDirBitOn();
    ++errorsFound;
    ++errorsFixed;
    return 1;
}

Fw::Status TsFwBasicRevolution::checkAxis(TsFwClosedProfile2d& profile)
{
    straight axis;
    if (Fw::Status st = profile.getAxisData(axis); st != Fw::eOk)
        return st;
    plane pl;
    if (profilePlane(DbRef<TsFwClosedProfile2d>(profile.objectId()), pl) != Fw::eOk)
        return Fw::eGenericError;
    // Two conditions put the axis in the plane: its direction is perpendicular to the normal, and
    // its root point is at no distance from the plane. An axis parallel to the plane but 5 above
    // it passes the first and fails the second.
    if (std::fabs(pl.normal % axis.direction) > resnor || std::fabs(pl.normal % (axis.root_point - pl.root_point)) > resabs)
        return Fw::eBadInput;
    BODY* wire = nullptr;
    if (Fw::Status st = profile.getWire(wire, 1, nullptr, -1); st != Fw::eOk)
        return st;
    const int crosses = axisCrossesWire(axis, wire);
    // The wire was made for this test alone and is deleted whichever way the test went.
    api_del_entity(wire);
    return crosses != 0 ? kAxisCrossesProfile : Fw::eOk;
}

int TsFwBasicRevolution::axisCrossesWire(const straight& axis, BODY* wire)
{
    if (wire == nullptr)
        return 0;
    // An axis edge long enough to pass the whole wire, however far the root lies.
    const box b = get_body_box(wire);
    // No point of the box is farther from the root than the box diagonal plus the distance from
    // the root to the low corner; doubling leaves a margin. With a diagonal of 10 and a root 3000
    // away, the line reaches 6020 each way; small profiles near the root get 5000.
    const double reach =
        std::max(5000.0, 2 * ((b.high() - b.low()).len() + (axis.root_point - b.low()).len()));
    EDGE* line = nullptr;
    if (!api_curve_line(axis.root_point - reach * axis.direction, axis.root_point + reach * axis.direction, line).ok())
        return 0;
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    int found = 0;
    for (ENTITY* e = edges.first(); e != nullptr && found == 0; e = edges.next()) {
        auto* edge = static_cast<EDGE*>(e);
        if (edge->geometry() == nullptr)
            continue;
        std::vector<position> points;
        if (!api_inter_ed_ed(edge, line, points).ok())
            continue;
        const bool straightEdge = edge->geometry()->equation().type() == straight_type;
        for (const position& q : points) {
            // Touching at a vertex is allowed.
            if ((q - edge->start_pos()).len() < resabs || (q - edge->end_pos()).len() < resabs)
                continue;
            // A straight edge lying along the axis bounds the region without being crossed, so
            // hits inside it do not count.
            if (straightEdge && straightEdgeOnAxis(edge, axis))
                continue;
            found = 1;
            break;
        }
    }
    api_del_entity(line);
    return found;
}

Fw::Status TsFwBasicRevolution::makeToolBody(TsFwVolTrimComputeData& data)
{
    DbRef__TsFwPart part;
    {
        // The inner block closes the feature again before getTraits looks it up.
        DbRef<TsFwVolFeatWithTrim> f(feature().id(), TsDb::kForRead);
        if (f.isOpen())
            part = f->part();
    }
    TsFwRevolutionTraits traits(part, 0);
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    // The builder chooses angle, two-way turning and loop limit by this value, so it is set from
    // the computation object before the call.
    traits.setTrimType(getTrimType());
    return makeToolBodyFromTraits(traits, data);
}

Fw::Status TsFwBasicRevolution::makeToolBodyFromTraits(TsFwRevolutionTraits& traits, TsFwVolTrimComputeData& data)
{
    const int kind = traits.getTrimType();
    DbRef<TsFwClosedProfile2d> holder;
    TsFwClosedProfile2d* profile = openProfile(traits.profile().id(), holder);
    if (profile == nullptr)
        return Fw::eGenericError;
    if (profile->hasMultipleLoops() && (kind == 1 || kind == 3 || kind == 5 || kind == 8))
        return kSeveralLoops;
    // From-to turns both ways; the face kinds and from-to stop short of a full
    // turn so that the tool keeps its caps for the cell selection.
    const bool twoWay = kind == 4 || kind == 5;
    // Kinds 0 and 4 replace this default with the evaluated parameter below; kinds not named in
    // either test keep the full turn.
    double angle = kind == 3 || kind == 5 || kind == 7 || kind == 8 ? kNearlyFullTurn : kFullTurn;
    if (kind == 0 || kind == 4) {
        double degrees = 0;
        if (Fw::Status st = TsFwParam::evaluate(degrees, traits.angle(), scopeOf(traits.getPart())); st != Fw::eOk)
            return st;
        // The tolerance lets 360 with a rounding error through, and the minimum below cuts it back
        // to exactly a full turn. 90 degrees gives about 1.5708 radians; 0, negative and
        // non-finite values are refused.
        if (!std::isfinite(degrees) || degrees <= 0 || degrees > 360.0 + resnor) {
            tsutPrintf("%s", messageOrDefault("\nAngle must be between 0 and 360 degrees.", 39, 6));
            return Fw::eBadInput;
        }
        angle = std::min(degrees * kDegree, kFullTurn);
    }
    straight axis;
    if (Fw::Status st = profile->getAxisData(axis); st != Fw::eOk)
        return st;
    plane pl;
    if (Fw::Status st = profilePlane(traits.profile(), pl); st != Fw::eOk)
        return st;
    ENTITY_LIST sheets;
    if (Fw::Status st = profile->getLaminarBodies(sheets, false, nullptr); st != Fw::eOk)
        return st;
    BODY* wire = nullptr;
    if (Fw::Status st = profile->getWire(wire, 1, nullptr, -1); st != Fw::eOk) {
        deleteAll(sheets);
        return st;
    }
    // The profile has been read for the last time; its raw pointer must not be used below this
    // line.
    holder.release();
    if (data.getContext() == nullptr) {
        deleteAll(sheets);
        api_del_entity(wire);
        return Fw::eGenericError;
    }
    // The flip turns the angle and to-plane kinds the other way; both ways it has no effect.
    const unit_vector d = twoWay ? pl.normal : traits.getRevolutionDirection();
    DbRef__TsFwFeature feature;
    traits.getFeature(feature);
    // Everything made so far, deleted when a step fails: the part body stays as it was.
    ENTITY_LIST made;
    auto fail = [&](const outcome& r) {
        TsFwErrorMgr::registerAcisError(r);
        deleteAll(sheets);
        deleteAll(made);
        api_del_entity(wire);
        return Fw::eAcisError;
    };
    BODY* result = nullptr;
    ENTITY_LIST startList, endList;
    // kNearlyFullTurn lies 0.0001 below a full turn, far outside this tolerance, so it does not
    // count as full.
    const bool full = angle >= kFullTurn - resnor;
    for (ENTITY* e = sheets.first(); e != nullptr; e = sheets.next()) {
        auto* sheet = static_cast<BODY*>(e);
        position p = axis.root_point;
        if (!pointOffAxis(sheet, axis, p))
            continue;  // a region all on the axis sweeps nothing
        position foot;
        axis.point_perp(p, foot);
        const vector r = p - foot;
        // A positive turn about u moves the region towards the side of its plane
        // the revolution direction points to.
        vector u = axis.direction;
        // u * r is the way the point sets off in a positive turn about u. For axis (0,1,0), r
        // (1,0,0) and normal (0,0,1) it is (0,0,-1), against the normal, so u becomes (0,-1,0).
        if (((u * r) % pl.normal) < 0)
            u = -1.0 * u;
        // The step above aimed the turn along the normal; a revolution direction opposite to the
        // normal reverses it once more.
        if ((pl.normal % d) < 0)
            u = -1.0 * u;
        // The sheet is turned back by half the angle first, so a 90 degree sweep runs from -45 to
        // +45 about the profile's plane. The rotation is about the origin, hence the shift of the
        // axis root there and back. A full turn covers the same space from any start and skips
        // this.
        if (twoWay && !full) {
            const transf back = translate_transf(-1.0 * (axis.root_point - position(0, 0, 0))) *
                                 rotate_transf(-0.5 * angle, u) *
                                 translate_transf(axis.root_point - position(0, 0, 0));
            if (outcome t = api_apply_transf(sheet, back); !t.ok())
                return fail(t);
            // A null transform moves the rotation into the sheet's own geometry without moving the
            // sheet.
            api_change_body_trans(sheet, nullptr);
        }
        BODY* body = nullptr;
        sweep_naming naming;
        if (outcome rv = api_revolve_profile(sheet, axis.root_point, u, angle, body, &naming); !rv.ok())
            return fail(rv);
        made.add(body);
        FACE* start = naming.start_cap;
        FACE* end = naming.end_cap;
        if (!feature.isNull()) {
            // Naming comes before the union, while start and end still belong to a body holding
            // just this region's sweep.
            FwVolume::labelToolBodyFaces(feature, body, start, end, wire, &pl);
            // Both ways: the minus cap starts, the plus cap ends.
            if (twoWay)
                nameTwoWayToolBodyFaces(feature, body, start, end);
        }
        FwVolume::addCapWithEdges(startList, start);
        FwVolume::addCapWithEdges(endList, end);
        // The first body collects the others and stays in made, so a failed union still gets it
        // deleted.
        if (result == nullptr) {
            result = body;
        } else {
            made.remove(body);  // the union consumes it
            if (outcome u2 = api_unite(body, result); !u2.ok())
                return fail(u2);
        }
    }
    deleteAll(sheets);
    // No region had a point off the axis, or there was none: this succeeds with a null tool body,
    // and the wire is deleted because nobody receives it.
    if (result == nullptr) {
        api_del_entity(wire);
        data.setToolBody(nullptr);
        return Fw::eOk;
    }
    if (!feature.isNull()) {
        FwVolume::dropUntaggedSurfaceMarks(feature, result);
        data.setFromTraits();
    }
    // Computed once per instance of a pattern, the tool and its wire stand at the instance.
    Fw::Status moved = applyPatternTransform(result, *data.getContext());
    if (moved == Fw::eOk)
        moved = applyPatternTransform(wire, *data.getContext());
    // The sheets are gone already and there is no ACIS outcome to register, so the two remaining
    // bodies are deleted directly instead of through fail.
    if (moved != Fw::eOk) {
        api_del_entity(result);
        api_del_entity(wire);
        return moved;
    }
    // From here the compute data holds the wire and the tool, so nothing may be deleted in this
    // method any more.
    data.addWireBody(wire);
    data.setStartAndEndEntities(startList, endList);
    data.setToolBody(result);
    return Fw::eOk;
}

Fw::Status TsFwBasicRevolution::prepareForExtFaceTerminations(TsFwVolTrimComputeData& data)
{
    if (Fw::Status st = TsFwGenericTrimVol::prepareForExtFaceTerminations(data); st != Fw::eOk)
        return st;
    // The feature may be open already (the update holds it while it computes).
    const TsDbObjectId partId = featurePartId(feature().id());
    // These traits carry only the part, found through the feature's id; getTraits is not called on
    // them, so flip and feature type are not filled in from the feature.
    TsFwRevolutionTraits traits(DbRef__TsFwPart(partId), 0);
    return prepareExtendedFaces(traits, data);
}
