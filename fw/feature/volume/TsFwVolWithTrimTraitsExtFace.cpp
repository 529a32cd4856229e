// Terminations on an extended face: the face's surface, grown well beyond the
// face, becomes a two-sided sheet that divides the tool body, so that the
// selective boolean keeps the tool cells up to the surface even where the face
// itself does not reach the tool.
#include "feature/volume/FwPlaneTermination.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include "depid/ATTRIB_TRIM_BREP.h"
#include "depmgr/TsFwComputeContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwPartRead.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/sheets.h>
#include <gkr/volume_ops.h>

#include <cmath>

namespace {

constexpr Fw::Status kOk = Fw::Status(0);
constexpr double kPi = 3.141592653589793;

Fw::Status kernelFailure(const outcome& r)
{
    TsFwErrorMgr::registerAcisError(r.ok() ? outcome(GKR_BAD_ARGUMENT) : r);
    return Fw::eAcisError;
}

// The bound's face as a face of the part's physical body.
Fw::Status physicalFace(const TsFwBoundInfo& bound, const DbRef__TsFwPart& partRef, FACE*& face)
{
    face = nullptr;
    if (const Fw::Status st = bound.getAsFace(face); st != kOk)
        return st;
    FwPartRead part(partRef.id());
    if (face != nullptr && part)
        face = static_cast<FACE*>(part->toPhysical(face));
    return face != nullptr ? kOk : Fw::Status(5000);
}

// The bound's physical face and the tool body it is tested against; 5000 when
// the traits have no part or the data no tool.
Fw::Status faceAndTool(const TsFwBoundInfo& bound, const DbRef__TsFwPart& partRef, TsFwVolTrimComputeData& data,
                       FACE*& face, BODY*& tool)
{
    tool = nullptr;
    face = nullptr;
    if (partRef.isNull())
        return Fw::Status(5000);
    if (const Fw::Status st = physicalFace(bound, partRef, face); st != kOk)
        return st;
    tool = data.toolBody();
    return tool != nullptr ? kOk : Fw::Status(5000);
}

bool onExtendedFace(const TsFwBoundInfo& bound)
{
    const auto* f = dynamic_cast<const TsFwToFaceAsBdInfo*>(&bound);
    return f != nullptr && f->isTermToExtendedFace() != 0;
}

// Model space from the coordinates of the face's body.
position toModel(const FACE* face, const position& p)
{
    const transf* t = face->body() != nullptr ? face->body()->transform() : nullptr;
    return t != nullptr ? p * *t : p;
}

vector toModel(const FACE* face, const vector& v)
{
    const transf* t = face->body() != nullptr ? face->body()->transform() : nullptr;
    return t != nullptr ? v * *t : v;
}

// A first axis perpendicular to z.
unit_vector axisAcross(const unit_vector& z)
{
    const vector pick = std::fabs(z.x()) < 0.9 ? vector(1, 0, 0) : vector(0, 1, 0);
    return normalise(pick * z);
}

} // namespace

Fw::Status TsFwVolWithTrimTraits::checkForXnWithExtFace(const TsFwBoundInfo& bound, TsFwVolTrimComputeData& data) const
{
    if (bound.isAface() == 0)
        return kOk;
    FACE* face = nullptr;
    BODY* tool = nullptr;
    if (const Fw::Status st = faceAndTool(bound, getPart(), data, face, tool); st != kOk)
        return st;
    // The face within its own boundary (the kernel's slice would take a planar
    // face as its whole plane).
    bool met = false;
    if (!FwVolume::bodyMeetsFace(tool, face, met))
        return kernelFailure(outcome(GKR_BAD_ARGUMENT));
    return met ? kOk : Fw::Status(5026);
}

Fw::Status TsFwVolWithTrimTraits::prepareForExtFaceTerm(const TsFwBoundInfo& bound, TsFwVolTrimComputeData& data,
                                                        bool isFrom) const
{
    if (bound.isAface() == 0 || !onExtendedFace(bound))
        return kOk;
    FACE* face = nullptr;
    BODY* tool = nullptr;
    if (const Fw::Status st = faceAndTool(bound, getPart(), data, face, tool); st != kOk)
        return st;
    BODY* partBody = nullptr;
    {
        FwPartRead part(getPart().id());
        if (part)
            partBody = part->getBody();
    }
    BODY* sheet = nullptr;
    if (const Fw::Status st = getBoundedBodyForExtFace(data, face, partBody, sheet); st != kOk)
        return st;
    // The extension must cross the tool body.
    BODY* crossing = nullptr;
    const outcome sliced = api_slice(tool, sheet, unit_vector(0, 0, 1), crossing);
    if (!sliced.ok()) {
        api_del_entity(sheet);
        return Fw::Status(5026);
    }
    api_del_entity(crossing);
    ENTITY_LIST faces;
    if (const outcome r = api_get_faces(sheet, faces); !r.ok() || faces.count() == 0) {
        api_del_entity(sheet);
        return kernelFailure(r);
    }
    api_bb_begin();
    for (ENTITY* f = faces.first(); f != nullptr; f = faces.next())
        new ATTRIB_TRIM_BREP_TERM(f, f, isFrom ? 1 : 2, 2);
    outcome marked;
    api_bb_end(marked);
    // The non-regularised union leaves the sheet inside the tool as faces
    // between cells.
    if (const outcome r = api_boolean(sheet, tool, NONREG_UNION); !r.ok()) {
        if (!sheet->is_deleted())
            api_del_entity(sheet);
        return kernelFailure(r);
    }
    return kOk;
}

Fw::Status TsFwVolWithTrimTraits::getBoundedBodyForExtFace(TsFwVolTrimComputeData& data, FACE* face, BODY*,
                                                           BODY*& out) const
{
    out = nullptr;
    if (face == nullptr)
        return Fw::Status(5032);
    box root;
    if (const Fw::Status st = TsFwComputeContext::getRootBlankBodyBox(DbRef<TsFwPart>(getPart().id()), root);
        st != kOk)
        return st;
    const double D = (root.high() - root.low()).len();
    const SURFACE* geometry = face->geometry();
    if (geometry == nullptr)
        return Fw::Status(5000);
    const surface& s = geometry->equation();
    FACE* made = nullptr;
    outcome r(GKR_NOT_SUPPORTED);
    if (const auto* pl = dynamic_cast<const plane*>(&s)) {
        const plane modelPlane(toModel(face, pl->root_point), normalise(toModel(face, vector(pl->normal))));
        ENTITY_LIST start, end;
        data.getStartAndEndEntities(start, end);
        position centre;
        double radius = 0;
        if (const Fw::Status st = toolBodyPlaneIntersection(data, FwVolume::firstFaceOfList(start),
                                                            FwVolume::firstFaceOfList(end), modelPlane,
                                                            data.toolBody(), centre, radius);
            st != kOk)
            return st;
        r = api_make_planar_disk(centre, modelPlane.normal, radius, made);
    } else if (const auto* cn = dynamic_cast<const cone*>(&s)) {
        // Far along the axis both ways: 2 D back from the base, 4 D long.
        const unit_vector a = normalise(toModel(face, vector(cn->base.normal)));
        const position base = toModel(face, cn->base.centre) - 2.0 * D * a;
        vector major = toModel(face, cn->base.major_axis);
        double sine = 0, cosine = 1;
        if (!cn->cylinder()) {
            sine = cn->sine_angle;
            cosine = cn->cosine_angle;
            const double half = std::atan2(sine, cosine);
            major = major + std::fabs(4.0 * D * std::tan(half)) * axisAcross(a);
        }
        r = api_make_cnface(base, a, major, cn->base.radius_ratio, sine, cosine, 0, 2 * kPi, 4.0 * D, made);
    } else if (const auto* sp = dynamic_cast<const sphere*>(&s)) {
        r = api_make_spface(toModel(face, sp->centre), sp->radius, normalise(toModel(face, vector(sp->pole_dir))),
                            -kPi, kPi, 0, 2 * kPi, made);
    } else if (const auto* tr = dynamic_cast<const torus*>(&s)) {
        const unit_vector n = normalise(toModel(face, vector(tr->normal)));
        const position c = toModel(face, tr->centre);
        r = api_make_trface(c, n, tr->major_radius, tr->minor_radius, c + tr->major_radius * axisAcross(n), -kPi,
                            kPi, 0, 2 * kPi, made);
    } else if (s.type() == spline_type) {
        // The spline surface grown beyond the face by the part's size, so that it
        // reaches across the whole part.
        r = api_make_spline_face(face, D, made);
    }
    if (!r.ok() || made == nullptr)
        return kernelFailure(r);
    FACE* faces[] = {made};
    if (r = api_mk_by_faces(nullptr, 1, faces, out); !r.ok() || out == nullptr) {
        api_del_entity(made->body() != nullptr ? static_cast<ENTITY*>(made->body()) : made);
        out = nullptr;
        return kernelFailure(r);
    }
    if (r = api_body_to_2d(out); !r.ok()) {
        api_del_entity(out);
        out = nullptr;
        return kernelFailure(r);
    }
    return kOk;
}

Fw::Status TsFwVolWithTrimTraits::toolBodyPlaneIntersection(const TsFwVolTrimComputeData&, FACE*, FACE*,
                                                            const plane& pl, BODY* toolBody, position& centre,
                                                            double& radius) const
{
    if (toolBody == nullptr)
        return Fw::Status(5000);
    const unit_vector n = normalise(pl.normal);
    BODY* section = nullptr;
    // A plane that misses the tool body has no section: no intersection.
    if (const outcome r = api_planar_slice(toolBody, pl.root_point, n, section); !r.ok())
        return r.error_number() == GKR_EMPTY_RESULT ? Fw::Status(5026) : kernelFailure(r);
    // The section's box in a frame whose first axis is the normal: its diagonal
    // across the plane spans the section.
    vector axis(1, 0, 0);
    double least = std::fabs(n % axis);
    if (std::fabs(n.y()) < least)
        axis = vector(0, 1, 0);
    else if (std::fabs(n.z()) < least)
        axis = vector(0, 0, 1);
    const unit_vector u = normalise(n * axis);
    const transf frame = coordinate_transf(pl.root_point, n, u);
    outcome r = api_apply_transf(section, frame.inverse());
    if (r.ok())
        r = api_change_body_trans(section, nullptr);
    const box b = r.ok() ? get_body_box(section) : box();
    api_del_entity(section);
    if (!r.ok() || b.empty())
        return kernelFailure(r);
    // The corners taken along the normal onto the plane.
    const position lo(0, b.low().y(), b.low().z()), hi(0, b.high().y(), b.high().z());
    centre = (lo + 0.5 * (hi - lo)) * frame;
    radius = 0.5 * (hi - lo).len();
    radius += radius * 0.05;
    return radius > resabs ? kOk : Fw::Status(5000);
}
