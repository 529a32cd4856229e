// Taking back the last evaluation.
#include "DcmGeometryIO.h"
#include "DcmRegistry.h"
#include "DcmSystem.h"

using namespace dcm;

int dimension_system::Impl::undoLast()
{
    if (!undo.valid) return 0;
    const DCM_callbacks* cb = registeredCallbacks();
    UndoRecord rec = std::move(undo);
    // The move leaves the valid flag as it was; this reset is what makes a second undo return 0.
    undo = UndoRecord{};
    // Makes balance counts kept at the earlier change count stale.
    ++changes;
    // The shares below go back newest first, so a node listed twice ends with its oldest share.
    ++marks;
    // The parts are back where an earlier evaluation left them, with its counts.
    for (auto it = rec.shares.rbegin(); it != rec.shares.rend(); ++it) it->first->share = it->second;
    if (cb) {
        for (auto& [g, before] : rec.before) {
            CurveFrame frame;
            // The way back is worked out from where the geometry is now, not from where the
            // evaluation put it. Geometry that can no longer be read is left alone.
            const GeoState now = readGeometry(*cb, g->obj, frame);
            if (!now.valid) continue;
            if (movedApart(now, before, 0)) {
                double T[3][3];
                rigidTransform(now, before, T);
                cb->transform(T, g->obj);
            }
            // A rigid motion cannot change sizes, so radii are put back separately.
            if (now.type == DCM_CIRCLE && now.r != before.r) cb->set_radius(before.r, g->obj);
            if (now.type == DCM_ELLIPSE) {
                if (now.a != before.a) cb->set_major_radius(before.a, g->obj);
                if (now.b != before.b) cb->set_minor_radius(before.b, g->obj);
            }
        }
    }
    for (const SavedG& s : rec.g) {
        s.g->status = s.status;
        s.g->dirty = s.dirty;
        s.g->solved = s.solved;
        s.g->solvedValid = s.solvedValid;
    }
    for (const SavedD& s : rec.d) {
        s.d->status = s.status;
        s.d->solvedValid = s.solvedValid;
        s.d->solvedType = s.solvedType;
        s.d->solvedValue = s.solvedValue;
        s.d->solvedDirected = s.solvedDirected;
        s.d->solvedDir[0] = s.solvedDir[0];
        s.d->solvedDir[1] = s.solvedDir[1];
    }
    return 1;
}
