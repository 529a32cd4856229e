// What cosmetic threads answer to the module's programming interfaces: the common
// interface's thread rows (through the section-line hooks) and the interference
// of a thread with a tapped hole in a checked body.
#include "feature/hole/KlvxExternalThreadFeat.h"

#include "app/FwSectionLines.h"
#include "app/TsFwInternalApi.h"
#include "depid/ATTRIB_STAG.h"
#include "feature/FwObjectRead.h"
#include "feature/hole/FwHoleFaceQueries.h"
#include "feature/hole/FwThreadTags.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwThreadDisplay.h"
#include "params/TsFwParam.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>
#include <tsme/DbRef.h>

#include <algorithm>
#include <cmath>

namespace {

bool isThread(const TsDbObject* object) { return KlvxExternalThreadFeat::cast(object) != nullptr; }

// A thread display shows the thread it names.
bool showsThread(const TsDbObjectId& thread, const TsDbObjectId& entity)
{
    // An entity that cannot be read as a thread display counts as no match, so the answer is false
    // rather than an error.
    FwObjectRead<TsFwThreadDisplay> d(entity);
    return d && d->feature().id() == thread;
}

// Answers 0 with the flag set, or the open status with `hidden` left as the caller had it. The
// flag is the inverse of the thread's own display setting.
int hiddenState(const TsDbObjectId& thread, int& hidden)
{
    DbRef<KlvxExternalThreadFeat> t(thread, TsDb::kForRead);
    if (!t.isOpen())
        return t.openStatus();
    hidden = t->displayThreads() ? 0 : 1;
    return 0;
}

int setHidden(const TsDbObjectId& thread, int hide)
{
    DbRef<TsFwPart> part;
    {
        // The inner block closes the thread before the part's instances are redrawn. The part is
        // fetched inside it because its id is read from the open thread.
        DbRef<KlvxExternalThreadFeat> t(thread, TsDb::kForWrite);
        if (!t.isOpen())
            return t.openStatus();
        t->setDisplayThreads(hide == 0);
        part = DbRef<TsFwPart>(t->partId());
    }
    TsFwPartInstance::drawAllInstances(part, 0);
    return 0;
}

// Cylinders pass this test too: the kernel describes them as cones with a zero half-angle. The
// result points into the face's own surface, so copy it before changing the body.
const cone* coneOf(const FACE* face)
{
    if (face == nullptr || face->geometry() == nullptr || face->geometry()->equation().type() != cone_type)
        return nullptr;
    return static_cast<const cone*>(&face->geometry()->equation());
}

} // namespace

void KlvxExternalThreadFeat::installApiAnswers()
{
    FwSectionLines::Hooks h;
    h.isLine = &isThread;
    h.holdsEntity = &showsThread;
    h.visibility = &hiddenState;
    h.show = &setHidden;
    FwSectionLines::install(FwSectionLines::kThread, h);
    TsFwInternalApi::setThreadInterference(&KlvxExternalThreadFeat::processThreadInterference);
}

// Opens the tapped hole out to its major diameter by subtracting a solid cylinder from the body.
// This needs a cosmetic thread and a tapped hole on conical faces of the same body; without both,
// the body is left untouched.
void KlvxExternalThreadFeat::processThreadInterference(BODY* body)
{
    if (body == nullptr)
        return;
    FACE* threadFace = nullptr;
    FACE* holeFace = nullptr;
    TsDbObjectId hole;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        if (coneOf(face) == nullptr)
            continue;
        for (ATTRIB_STAG* s = FwThread::firstStag(face->geometry()); s != nullptr; s = FwThread::nextStag(s)) {
            // Until both faces are known, a later match replaces an earlier one. After that the
            // pair is fixed, and `hole` stays the feature that tagged `holeFace`.
            if (threadFace != nullptr && holeFace != nullptr)
                break;
            const TsDbObjectId leaf = s->featureId().leafFeature().id();
            FwObjectRead<TsFwFeature> f(leaf);
            if (!f)
                continue;
            if (KlvxExternalThreadFeat::cast(f.get()) != nullptr) {
                threadFace = face;
            } else if (const auto* h = TsFwHoleFeat::cast(f.get()); h != nullptr && h->isTapped() != 0) {
                holeFace = face;
                hole = leaf;
            }
        }
    }
    if (threadFace == nullptr || holeFace == nullptr)
        return;
    const cone axis = *coneOf(holeFace);
    const interval range = FwHole::conicalFaceAxialRange(holeFace, &axis);
    const double height = range.end_pt() - range.start_pt();
    // The negated comparison also turns away a NaN height, which a plain "less than" would let
    // through.
    if (!(height > resabs) || !std::isfinite(height))
        return;
    const position centre = FwHole::coneAxisPointAt(range.mid_pt(), &axis);
    double major = 0;
    {
        FwObjectRead<TsFwHoleFeat> h(hole);
        // A hole that does not open gives a null id here, so the parameter read fails too and the
        // single test below covers both.
        FwObjectRead<TsFwParam> p(h ? h->rMajorDia().id() : TsDbObjectId());
        if (!p || p->getResult(major) != Fw::eOk || !std::isfinite(major) || !(major > resabs))
            return;
    }
    BODY* tool = nullptr;
    // Equal radii make the frustum a cylinder: a major diameter of 10 gives 5 for all three. It is
    // centred on the origin, which is why it is later moved to the middle of the hole's range.
    if (!make_frustum(height, major / 2, major / 2, major / 2, tool).ok() || tool == nullptr)
        return;
    // Turn the cylinder's z axis onto the hole's axis; one along z needs no turn (the
    // turn's axis would be undefined there).
    const vector z(0, 0, 1);
    const vector n = axis.base.normal;
    const vector across = z * n;
    outcome done;
    // For a hole along x, z * n is the y axis and the angle is acos(0), a quarter turn. A hole
    // pointing along minus z also skips the turn, since the cylinder looks the same from both
    // ends.
    if (across.len() > resnor) {
        // Rounding can push the dot product of two unit vectors just past 1, where acos would
        // answer NaN.
        const double angle = std::acos(std::clamp(z % n, -1.0, 1.0));
        done = api_apply_transf(tool, rotate_transf(angle, across));
        // Works the turn into the geometry and leaves the body without a transform, so the move
        // that follows starts from a plain body.
        if (done.ok())
            done = api_change_body_trans(tool, nullptr);
    }
    if (done.ok())
        done = api_apply_transf(tool, translate_transf(centre - position(0, 0, 0)));
    if (done.ok())
        done = api_change_body_trans(tool, nullptr);
    if (done.ok())
        done = api_subtract(tool, body);
    // A failed step leaves the body as it was and the cylinder unconsumed.
    if (!done.ok() && !tool->is_deleted())
        api_del_entity(tool);
}
