/*
 * Finds out on which side of a work plane a tool body reaches a face, and divides the tool there
 * with a marked sheet. The side tests share one pattern: they copy the tool, reduce the copy to
 * one side of the plane or to a single cell, and ask bodyMeetsFace about what is left, so the tool
 * itself stays as it was. embedPlaneTermination is the step that does change the tool, and it
 * needs the direction to be settled before. Kernel errors are registered where a status is
 * returned, while cutAwayHalfSpace hands its raw outcome to the caller.
 */
#include "feature/volume/FwPlaneTermination.h"

#include "depid/ATTRIB_TRIM_BREP.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwToolBodyAttribs.h"

#include <gkr/api.h>
#include <gkr/cells.h>
#include <gkr/sheets.h>
#include <gkr/volume_ops.h>

#include <cmath>

namespace FwVolume {

outcome cutAwayHalfSpace(BODY* body, const plane& pl, const unit_vector& out)
{
    // A block on the plane, wider than the body and its distance to the plane,
    // centred under the body.
    const box b = get_body_box(body);
    const position mid = b.low() + 0.5 * (b.high() - b.low());
    // Signed distance of the box centre from the plane, measured along the plane's own normal.
    // Subtracting it along that same normal gives the foot point on the plane, whichever way `out`
    // points.
    const double gap = (mid - pl.root_point) % pl.normal;
    // With a box diagonal of 10 and a gap of 3 the block is 4 * 13 + 1 = 53 wide. The body lies
    // within 5 of the centre, so at most 8 from the plane, well inside the block's reach of 26.5
    // sideways and 53 outwards. The added 1 keeps the size above zero for a degenerate box.
    const double size = 4.0 * ((b.high() - b.low()).len() + std::fabs(gap)) + 1.0;
    const position foot = mid - pl.normal * gap;
    // A cross product with an axis nearly parallel to `out` would be too short to normalise, so Y
    // replaces X once |out.x| reaches 0.9. For out = (1,0,0) this gives x = (0,0,-1) and y =
    // (0,1,0), whose cross product is `out` again: the block's third axis points outwards.
    const unit_vector x = normalise(std::fabs(out.x()) < 0.9 ? vector(1, 0, 0) * out : vector(0, 1, 0) * out);
    const unit_vector y = normalise(out * x);
    BODY* half = nullptr;
    if (outcome r = api_make_cuboid(size, size, size, half); !r.ok())
        return r;
    // Moving the centre half a block along `out` lays the block's inner face exactly on the plane.
    api_apply_transf(half, coordinate_transf(foot + out * (0.5 * size), x, y));
    api_change_body_trans(half, nullptr);
    attachToolFaceAttribs(half);
    const outcome cut = api_subtract(half, body);
    if (!cut.ok())
        api_del_entity(half);
    return cut;
}

// The return value says whether the answer is known, `met` what it is; callers must test the
// return value first. Both loops stop at the first contact.
bool bodyMeetsFace(BODY* body, FACE* face, bool& met)
{
    met = false;
    ENTITY_LIST faces;
    if (!api_get_faces(body, faces).ok())
        return false;
    for (ENTITY* f = faces.first(); f != nullptr && !met; f = faces.next()) {
        BODY* wire = nullptr;
        // An empty result only means that this pair of faces does not cross, so the search goes
        // on. Another error ends it as unknown, because a contact could have been missed.
        const outcome r = api_fafa_int(static_cast<FACE*>(f), face, wire);
        if (r.ok() && wire != nullptr) {
            met = true;
            api_del_entity(wire);
        } else if (!r.ok() && r.error_number() != GKR_EMPTY_RESULT) {
            return false;
        }
    }
    // A face lying wholly inside the body crosses none of the body's faces, so the first loop
    // finds nothing. Its vertices settle that case; one lying on the boundary does not count as
    // inside.
    ENTITY_LIST vertices;
    api_get_vertices(face, vertices);
    for (ENTITY* v = vertices.first(); v != nullptr && !met; v = vertices.next()) {
        point_containment where = point_unknown;
        if (api_point_in_body(static_cast<VERTEX*>(v)->geometry()->coords(), body, where).ok())
            met = where == point_inside;
    }
    return true;
}

Fw::Status halfMeetsEnd(BODY* tool, const plane& pl, const unit_vector& away, FACE* face, const plane* other,
                        bool& met)
{
    met = false;
    BODY* copy = nullptr;
    outcome r = api_copy_body(tool, copy);
    if (r.ok())
        r = cutAwayHalfSpace(copy, pl, away);
    bool known = r.ok();
    // For a whole plane the slice itself is the test: success means contact, an empty result means
    // none, and another error leaves the answer unknown. The section body is only evidence and is
    // deleted.
    if (known && other != nullptr) {
        BODY* section = nullptr;
        const outcome cut = api_planar_slice(copy, other->root_point, other->normal, section);
        met = cut.ok();
        if (section != nullptr)
            api_del_entity(section);
        if (!cut.ok() && cut.error_number() != GKR_EMPTY_RESULT)
            r = cut;
        known = r.ok();
    } else if (known) {
        // Without a plane and without a face there is nothing to test, so the answer counts as
        // unknown and the method returns 5001.
        known = face != nullptr && bodyMeetsFace(copy, face, met);
    }
    if (copy != nullptr)
        api_del_entity(copy);
    if (!known) {
        // bodyMeetsFace reports no outcome of its own, so `r` can still be ok here; a general
        // error is then registered in its place.
        TsFwErrorMgr::registerAcisError(r.ok() ? outcome(GKR_BAD_ARGUMENT) : r);
        return Fw::Status(5001);
    }
    return Fw::eOk;
}

Fw::Status sideMeetingFace(BODY* tool, const plane& pl, const unit_vector& towards, FACE* face, int& side)
{
    side = 0;
    if (tool == nullptr || face == nullptr)
        return Fw::Status(5000);
    bool met[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        // Copy 0 keeps the part along `towards`, copy 1 the part against it.
        BODY* copy = nullptr;
        if (outcome r = api_copy_body(tool, copy); !r.ok()) {
            TsFwErrorMgr::registerAcisError(r);
            return Fw::Status(5001);
        }
        // cutAwayHalfSpace removes the side it is given, so keeping the part along `towards` means
        // passing the opposite direction.
        const unit_vector away = i == 0 ? -towards : towards;
        const int cut = cutAwayHalfSpace(copy, pl, away).error_number();
        const bool ok = cut == 0 && bodyMeetsFace(copy, face, met[i]);
        api_del_entity(copy);
        if (!ok) {
            TsFwErrorMgr::registerAcisError(outcome(cut != 0 ? cut : GKR_BAD_ARGUMENT));
            return Fw::Status(5001);
        }
    }
    // Contact in copy 0 alone gives 1, in copy 1 alone gives -1. Equal answers leave 0, which is a
    // valid result and not an error.
    if (met[0] != met[1])
        side = met[0] ? 1 : -1;
    return Fw::eOk;
}

Fw::Status sheetSideMeetingFace(BODY* tool, BODY* sheet, const plane& pl, FACE* face, unit_vector& away,
                                bool& found)
{
    found = false;
    if (tool == nullptr || sheet == nullptr || face == nullptr)
        return Fw::Status(5000);
    BODY* cellular = nullptr;
    BODY* cutter = nullptr;
    outcome r = api_copy_body(tool, cellular);
    if (r.ok())
        r = api_copy_body(sheet, cutter);
    generic_graph* graph = nullptr;
    if (r.ok())
        r = api_selective_boolean_stage1(cellular, cutter, graph);
    // A failed boolean may already have consumed one of its bodies, so each copy is checked before
    // it is deleted.
    if (!r.ok()) {
        for (BODY* b : {cellular, cutter})
            if (b != nullptr && !b->is_deleted())
                api_del_entity(b);
        TsFwErrorMgr::registerAcisError(r);
        return Fw::Status(5001);
    }
    graph->remove();
    int along = 0, against = 0;
    bool ok = true;
    const auto lumps = cellular->entities(GK_LUMP);
    for (size_t i = 0; i < lumps.size() && ok; ++i) {
        if (!is_cell3d(lumps[i]))
            continue;
        // A body of this cell alone (a copy lists its lumps in the same order).
        BODY* one = nullptr;
        // Stage 2 reduces a body to the listed cells, so each cell needs its own fresh copy of the
        // divided tool.
        ok = api_copy_body(cellular, one).ok();
        ENTITY_LIST keep;
        if (ok)
            keep.add(one->entities(GK_LUMP).at(i));
        ok = ok && api_selective_boolean_stage2(one, keep).ok();
        bool met = false;
        ok = ok && bodyMeetsFace(one, face, met);
        if (ok && met) {
            const box b = get_body_box(one);
            const position centre = b.low() + 0.5 * (b.high() - b.low());
            ((centre - pl.root_point) % pl.normal >= 0 ? along : against) += 1;
        }
        if (one != nullptr)
            api_del_entity(one);
    }
    api_del_entity(cellular);
    if (!ok) {
        TsFwErrorMgr::registerAcisError(outcome(GKR_BAD_ARGUMENT));
        return Fw::Status(5001);
    }
    // True when both counts are zero or both are not, so the side is undecided. With along = 2 and
    // against = 0 the code goes on and `away` becomes the reversed normal.
    if ((along == 0) == (against == 0))
        return Fw::eOk;
    found = true;
    away = along > 0 ? -pl.normal : pl.normal;
    return Fw::eOk;
}

Fw::Status embedPlaneTermination(BODY* tool, BODY* sheet, int kind, const position& root, const unit_vector& away)
{
    if (tool == nullptr || sheet == nullptr)
        return Fw::Status(5000);
    ENTITY_LIST faces;
    outcome r = api_body_to_2d(sheet);
    if (r.ok())
        r = api_get_faces(sheet, faces);
    // From here on a failure deletes the sheet, as the caller has given it up. Only the null check
    // above returns without touching it.
    if (!r.ok() || faces.count() == 0) {
        api_del_entity(sheet);
        TsFwErrorMgr::registerAcisError(r.ok() ? outcome(GKR_EMPTY_RESULT) : r);
        return Fw::Status(5001);
    }
    // The faces are marked before the union so that the marks enter the tool with them. Value 2 is
    // what findTerminationTags accepts without looking at the tag's cell indices.
    for (ENTITY* f = faces.first(); f != nullptr; f = faces.next()) {
        api_bb_begin();
        auto* tag = new ATTRIB_TRIM_BREP_TERM(f, f, kind, 2);
        tag->setPointAndDirection(root, away);
        outcome done;
        api_bb_end(done);
    }
    // The union is non-regularised because a regularised one would drop faces lying inside the
    // solid, and with them the division.
    if (r = api_boolean(sheet, tool, NONREG_UNION); !r.ok()) {
        if (!sheet->is_deleted())
            api_del_entity(sheet);
        TsFwErrorMgr::registerAcisError(r);
        return Fw::Status(5001);
    }
    return Fw::eOk;
}

} // namespace FwVolume
