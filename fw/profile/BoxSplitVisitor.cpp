/*
 * Extends an open profile's wire to a box around the wire and the part's section in the sketch
 * plane, and adds the resulting contours to mResult, covered first when mCover is set. Section and
 * wire are measured in sketch coordinates, and the contours then return to model space. A failure
 * before the final loop adds nothing.
 */
#include "profile/BoxSplitVisitor.h"

#include "profile/FwProfileKernel.h"
#include "profile/KlvxOpenProfile.h"

#include "depid/FwArrayInstance.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>

namespace {
// Moves the body by t and makes that its geometry.
bool place(BODY* body, const transf& t)
{
    outcome r = api_apply_transf(body, t);
    if (r.ok())
        r = api_change_body_trans(body, nullptr);
    return r.ok();
}

// The box of the body flat at z = 0.
box flatBox(BODY* body)
{
    const box b = get_body_box(body);
    return box(position(b.low().x(), b.low().y(), 0), position(b.high().x(), b.high().y(), 0));
}
} // namespace

void BoxSplitVisitor::visit(KlvxOpenProfile* p)
{
    if (p == nullptr)
        return;
    BODY* chain = nullptr;
    if (p->getWire(chain, 1, nullptr, -1) != Fw::eOk || chain == nullptr)
        return;
    DbRef<TsFwPart> part(p->partId(), TsDb::kForRead);
    BODY* partBody = part.isOpen() ? static_cast<BODY*>(part->body()) : nullptr;
    DbRef<TsFwDatumOrientedPlane> plane(p->sketchPlane(), TsDb::kForRead);
    if (partBody == nullptr || !plane.isOpen()) {
        deleteBODY(chain);
        return;
    }
    const transf toModel = FwDepId::kernelTransf(plane->getTransform());
    const transf toSketch = toModel.inverse();
    // The part's section in the sketch plane.
    const position root = position(0, 0, 0) * toModel;
    const unit_vector normal = unit_vector(0, 0, 1) * toModel;
    BODY* sheet = nullptr;
    BODY* copy = nullptr;
    BODY* section = nullptr;
    bool ok = api_make_plane_sheet(root, normal, sheet).ok() && api_copy_body(partBody, copy).ok();
    // The cut is made at the profile's own plane, so the part comes to it. With a pattern shift of
    // 10 along x, material at x = 12 is cut at x = 2, and the contour found there goes back to 12
    // below.
    if (ok && hasPatternTransform())
        ok = place(copy, patternTransform().inverse());
    ok = ok && api_slice(copy, sheet, normal, section).ok() && section != nullptr;
    deleteBODY(sheet);
    deleteBODY(copy);
    // flatBox drops z, which is the distance off the sketch plane only in sketch coordinates, so
    // both bodies must be there before they are measured.
    ok = ok && place(section, toSketch) && place(chain, toSketch);
    if (!ok) {
        deleteBODY(section);
        deleteBODY(chain);
        return;
    }
    box b = flatBox(section);
    b |= flatBox(chain);
    deleteBODY(section);
    inflateBox(b, 2.0);
    ENTITY_LIST contours;
    BODY* extended = nullptr;
    if (!extendToBox(chain, b, extended, &contours))
        return;
    // Transforms apply left to right: sketch to model first, then the pattern shift.
    transf back = toModel;
    if (hasPatternTransform())
        back = back * patternTransform();
    for (int i = 0; i < contours.count(); ++i) {
        auto* c = static_cast<BODY*>(contours[i]);
        if (c == nullptr)
            continue;
        // A contour that cannot be placed is deleted and skipped, and the others still count.
        if (!place(c, back)) {
            api_del_entity(c);
            continue;
        }
        if (mCover) {
            if (!p->coverContour(c))
                continue;
            if (!isSingleSided())
                p->makeLaminar(c);
            if (c == nullptr)
                continue;
        }
        cheapTag(c);
        mResult.add(c);
    }
}
