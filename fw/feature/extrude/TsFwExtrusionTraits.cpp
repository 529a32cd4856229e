/*
 * Holds the values that describe an extrusion (draft angle and depth as text, and a flip flag),
 * hands them between copies, and derives geometry from them. The direction comes from the profile
 * sketch's placement, reversed by the flip flag, and the tool body is made by the base traits
 * followed by TsFwBasicExtrusion. The largest routine sizes a disc on a termination plane by
 * running lines along the tool and collecting where they meet the plane. Changing the flip drops
 * the existing tool body, so a body made for the old direction is not kept.
 */
#include "feature/extrude/TsFwExtrusionTraits.h"

#include "acisutil/AcisGeomUtil.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/volume/TsFwGenericTrimVol.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/KlvxOpenProfile.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "app/TsFwAppl.h"

#include <gkr/api.h>
#include <gkr/sheets.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsApDocManager.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <strings.h>
#include <vector>

FW_DEFINE_CONSTRUCTIBLE(TsFwExtrusionTraits, TsFwVolWithTrimTraits)

namespace {
constexpr double kDegree = 0.017453292519943295;

} // namespace

TsFwExtrusionTraits::TsFwExtrusionTraits() { setToDefault(); }

// The defaults are set after the base constructor has run, and setToDefault starts with the base
// defaults, so they replace what that constructor left in those fields.
TsFwExtrusionTraits::TsFwExtrusionTraits(const DbRef__TsFwPart& part, int mode) : TsFwVolWithTrimTraits(part, mode)
{
    setToDefault();
}

void TsFwExtrusionTraits::setToDefault()
{
    TsFwVolWithTrimTraits::setToDefault();
    setVolumeFeatureType(kExtrusion);
    // Both values are kept as text, not numbers; toolBodyPlaneIntersection evaluates the draft in
    // the part's parameter scope.
    mDraftAngle = "0.0";
    mDepth = "1.0";
    mFlags = 0;
}

Fw::Status TsFwExtrusionTraits::setDepth(const std::string& text) { return setValueText(mDepth, text, false); }
Fw::Status TsFwExtrusionTraits::setDraftAngle(const std::string& text)
{
    return setValueText(mDraftAngle, text, false);
}

Fw::Status TsFwExtrusionTraits::getDepth(DbRef<TsFwParam>& param) const
{
    // The shared helper is told by member pointer which of the feature's parameters to fetch, so
    // the depth and draft getters differ only in that pointer.
    return getFeatureParam(&TsFwVolFeatWithTrim::getDepth, param);
}

Fw::Status TsFwExtrusionTraits::getDraftAngle(DbRef<TsFwParam>& param) const
{
    return getFeatureParam(&TsFwVolFeatWithTrim::getDraftAngle, param);
}

void TsFwExtrusionTraits::getMinMaxDepthValues(double& min, double& max)
{
    min = 0.0001;
    max = 1000000.0;
}

void TsFwExtrusionTraits::getMinMaxDraftAngleValues(double& min, double& max)
{
    // The limits are in radians, about -1.553 to 1.553. Stopping at 89 degrees keeps the tangent
    // finite.
    max = 89 * kDegree;
    min = -max;
}

void TsFwExtrusionTraits::getDefaultsForThinInfo(std::string& thickness, int& type, bool& first, bool& second)
{
    thickness = "0.1";
    type = 1;
    first = second = false;
}

void TsFwExtrusionTraits::setFlipOn()
{
    // Setting a flip that is already on must not cost the tool body, hence the return before
    // dropToolBody.
    if (isFlipOn())
        return;
    dropToolBody();
    mFlags |= kFlip;
}

void TsFwExtrusionTraits::setFlipOff()
{
    if (!isFlipOn())
        return;
    dropToolBody();
    // The complement is widened to int, and the cast brings it back to the flag byte; the other
    // flags stay as they are.
    mFlags &= static_cast<std::uint8_t>(~kFlip);
}

// Answers eOk and leaves dir untouched when there is no profile, or its sketch or group cannot be
// opened. The caller therefore has to put a usable direction in dir beforehand.
Fw::Status TsFwExtrusionTraits::getExtrusionDirection(unit_vector& dir) const
{
    if (profile().isNull())
        return Fw::eOk;
    // The sketch's group stands where the sketch plane placed it.
    DbRef<TsFwConstrainedSketch> sketch(profile().id(), TsDb::kForRead);
    if (!sketch.isOpen() || TsFwConstrainedSketch::cast(sketch.get()) == nullptr)
        return Fw::eOk;
    DbRef<TsFwConstraintGroup> group(sketch->refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return Fw::eOk;
    const TsGeMatrix3d m = group->matLocalToWorldTrans();
    const double s = isFlipOn() ? -1.0 : 1.0;
    // The matrix's third column is the sketch's local z axis in world space. An identity placement
    // gives (0,0,1), and (0,0,-1) with the flip on.
    dir = unit_vector(s * m.entry[0][2], s * m.entry[1][2], s * m.entry[2][2]);
    return Fw::eOk;
}

Fw::Status TsFwExtrusionTraits::apply() const { return newFeatureStatus(); }

void TsFwExtrusionTraits::reset() { resetFromFeature(); }

Fw::Status TsFwExtrusionTraits::makeCopy(TsFwVolWithTrimTraits*& copy) const
{
    auto* t = new (std::nothrow) TsFwExtrusionTraits;
    // The pointer is handed out before the fields are copied, so the caller holds the new object
    // even when the copying below answers a failure.
    copy = t;
    if (t == nullptr)
        return Fw::Status(6);
    return makeCopy(*t);
}

Fw::Status TsFwExtrusionTraits::makeCopy(TsFwVolWithTrimTraits& target) const
{
    if (Fw::Status st = TsFwVolWithTrimTraits::makeCopy(target); st != Fw::eOk)
        return st;
    auto* t = dynamic_cast<TsFwExtrusionTraits*>(&target);
    // A target of another traits kind gets the base fields only, and that counts as success.
    if (t == nullptr)
        return Fw::eOk;
    if (t != this) {
        t->mDraftAngle = mDraftAngle;
        t->mDepth = mDepth;
    }
    t->mFlags = mFlags;
    return Fw::eOk;
}

Fw::Status TsFwExtrusionTraits::makeToolBody(TsFwVolTrimComputeData& data)
{
    // The base step has to succeed first; otherwise the sweep is not started.
    if (Fw::Status st = TsFwVolWithTrimTraits::makeToolBody(data); st != Fw::eOk)
        return st;
    return TsFwBasicExtrusion::makeToolBodyFromTraits(*this, data);
}

// Finds a disc on the plane that covers the tool's section: lines along the tool are met with the
// plane, their mean is the centre, and the farthest one sets the radius. Needs a start face and a
// compute context, and an end face as well when the draft is positive.
Fw::Status TsFwExtrusionTraits::toolBodyPlaneIntersection(const TsFwVolTrimComputeData& data, FACE* startFace,
                                                          FACE* endFace, const plane& pl, BODY*, position& centre,
                                                          double& radius) const
{
    // Preset because getExtrusionDirection may succeed without writing to it.
    unit_vector u(0, 0, 1);
    if (Fw::Status st = getExtrusionDirection(u); st != Fw::eOk)
        return st;
    if (startFace == nullptr || data.context() == nullptr)
        return Fw::eGenericError;
    double draft = 0;
    {
        DbRef<TsFwParamScope> scope;
        DbRef<TsFwPart> part(getPart().id(), TsDb::kForRead);
        if (part.isOpen())
            scope = part->paramScope();
        if (Fw::Status st = TsFwParam::evaluate(draft, draftAngle(), scope); st != Fw::eOk)
            return st;
    }
    if (draft > 0 && endFace == nullptr)
        return Fw::eGenericError;
    // The local frame: x along the direction, y across it; its origin where the
    // start face's first loop begins.
    vector aux(1, 0, 0);
    // The helper axis must not be parallel to u, or the cross product below would be zero. For u =
    // (1,0,0) the y axis is chosen and y becomes (0,0,1); for u = (0,0,1) the x axis stays and y
    // becomes (0,1,0).
    if (std::fabs(u.y()) < std::fabs(u.x()))
        aux = vector(0, 1, 0);
    else if (std::fabs(u.z()) < std::fabs(u.x()))
        aux = vector(0, 0, 1);
    const unit_vector y = normalise(vector(u) * aux);
    ENTITY_LIST vertices;
    api_get_vertices(startFace, vertices);
    if (vertices.count() == 0)
        return Fw::eGenericError;
    const position origin = static_cast<VERTEX*>(vertices.first())->geometry()->coords();
    const transf frame = coordinate_transf(origin, u, y);
    const transf toFrame = frame.inverse();

    auto failed = [](const outcome& r) {
        TsFwErrorMgr::registerAcisError(r.ok() ? outcome(GKR_EMPTY_RESULT) : r);
        return Fw::eAcisError;
    };
    // A box in the frame, of a copy of the body or face (which is not touched).
    auto frameBoxOf = [&toFrame](ENTITY* e, box& out) -> outcome {
        BODY* copy = nullptr;
        outcome r;
        if (auto* body = dynamic_cast<BODY*>(e)) {
            r = api_copy_body(body, copy);
        } else {
            // A copied face is measured through the body that owns the copy, so that both kinds of
            // input end as a body.
            ENTITY* face = nullptr;
            ENTITY* owner = nullptr;
            r = api_copy_entity(e, face);
            if (r.ok() && face != nullptr && api_get_owner(face, owner).ok())
                copy = dynamic_cast<BODY*>(owner);
        }
        if (r.ok() && copy == nullptr)
            r = outcome(GKR_EMPTY_RESULT);
        if (r.ok())
            r = api_transform_entity(copy, toFrame);
        // Works the transform into the copy's geometry, so that the box is measured along the
        // frame's axes.
        if (r.ok())
            r = api_change_body_trans(copy, nullptr);
        if (r.ok() && (out = get_body_box(copy)).empty())
            r = outcome(GKR_EMPTY_RESULT);
        // The copy goes whether or not the steps before it succeeded.
        if (copy != nullptr)
            api_del_entity(copy);
        return r;
    };
    // The four corners of a box across the direction (the profile and the caps
    // are flat across it), in model space. All four: an oblique plane shears the
    // box, so one diagonal alone may be the shorter one.
    auto corners = [&frame](const box& b, position out[4]) {
        const position lo = b.low(), hi = b.high();
        // The corners go round the rectangle in a fixed order, so corner i of the start box pairs
        // with corner i of the end box. Another order in one of them would make the lines cross
        // the tool.
        out[0] = position(lo.x(), lo.y(), lo.z()) * frame;
        out[1] = position(lo.x(), hi.y(), lo.z()) * frame;
        out[2] = position(hi.x(), hi.y(), hi.z()) * frame;
        out[3] = position(hi.x(), lo.y(), hi.z()) * frame;
    };
    std::vector<position> meets;
    // From here to api_bb_end failures are kept in r and st instead of being returned, so the
    // bracket is closed on every path.
    api_bb_begin();
    outcome r;
    Fw::Status st = Fw::eOk;
    // A drafted tool runs from the start cap's box to the end cap's. Those lines
    // alone fall short of a tool swept both ways and tapering inward (its caps
    // are its narrowest sections), and the profile's lines fall short of one
    // tapering outward, so a drafted tool takes both.
    if (draft != 0 && endFace != nullptr) {
        box startBox, endBox;
        r = frameBoxOf(startFace, startBox);
        if (r.ok())
            r = frameBoxOf(endFace, endBox);
        position from[4], to[4];
        if (r.ok()) {
            corners(startBox, from);
            corners(endBox, to);
        }
        for (int i = 0; i < 4 && r.ok() && st == Fw::eOk; ++i) {
            const vector along = to[i] - from[i];
            // Coinciding corners leave no direction to normalise.
            if (along.len() < resabs) {
                st = Fw::eGenericError;
                break;
            }
            position meet;
            // The point is stored before the status is looked at, but a failure stops the loop and
            // returns before the points are used.
            st = Fw::Status(AcisGeomUtil::intersectionPoint(straight(from[i], normalise(along)), pl, meet));
            meets.push_back(meet);
        }
    }
    if (r.ok() && st == Fw::eOk) {
        BODY* wire = nullptr;
        st = TsFwGenericTrimVol::getWire(*data.context(), profile(), *this, wire);
        // A closed profile's wire comes where the sketch lies: a pattern instance
        // moves it (an open profile's outline is moved already).
        if (st == Fw::eOk && wire != nullptr && KlvxOpenProfile::cast(tsmePeekObject(profile().id())) == nullptr)
            st = TsFwGenericTrimVol::applyPatternTransform(wire, *data.context());
        box b;
        if (st == Fw::eOk && wire != nullptr)
            r = frameBoxOf(wire, b);
        // The wire is only needed for its box, and it is removed here even when placing or
        // measuring it failed.
        if (wire != nullptr && !wire->is_deleted())
            api_del_entity(wire);
        if (st == Fw::eOk && wire == nullptr)
            st = Fw::eGenericError;
        position from[4];
        if (st == Fw::eOk && r.ok())
            corners(b, from);
        for (int i = 0; i < 4 && r.ok() && st == Fw::eOk; ++i) {
            position meet;
            // These lines run straight along the direction from the profile's box, with no draft
            // in them.
            st = Fw::Status(AcisGeomUtil::intersectionPoint(straight(from[i], u), pl, meet));
            meets.push_back(meet);
        }
    }
    api_bb_end(r);
    if (!r.ok())
        return failed(r);
    if (st != Fw::eOk)
        return st;
    vector sum(0, 0, 0);
    for (const position& m : meets)
        sum += m - position(0, 0, 0);
    // There are 4 points without draft lines and 8 with them; a failure has returned already, so
    // the divisor is not zero.
    centre = position(0, 0, 0) + sum * (1.0 / static_cast<double>(meets.size()));
    radius = 0;
    for (const position& m : meets)
        radius = std::fmax(radius, (m - centre).len());
    // A margin of five percent takes the disc past the outermost meeting point: a distance of 10
    // gives 10.5. A radius within resabs is refused, as no disc could be made from it.
    radius *= 1.05;
    return radius > resabs ? Fw::eOk : Fw::eGenericError;
}
