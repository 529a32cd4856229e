/*
 * Asks for one pick through a selection set, turns each selection found into a candidate feature,
 * and lets the user step through the candidates when there is more than one. The chosen selection
 * then supplies the feature, its part instance and id, and the marker that leads to a face of the
 * shown body. The output is written only once the choice is settled, so a return with a failing
 * status leaves the caller's structure as it was.
 */
#include "select/FwFeatureSelect.h"

#include "feature/TsFwFeature.h"
#include "feature/TsFwPickFeature.h"
#include "feature/TsFwPickFeatureNonhierarchical.h"
#include "select/FwSelectionSet.h"

#include "part/TsFwPart.h"

#include <gkr/topology.h>
#include <tsrn/TsRnInput.h>
#include <vmekcom/FwCustomFilters.h>
#include <vmekcom/FwEntityTypes.h>

namespace {
constexpr unsigned kSketchCurves =
    FW_SKETCH_LINE | FW_SKETCH_ARC | FW_SKETCH_CIRCLE | FW_SKETCH_SPLINE | FW_SKETCH_ELLIPSE;
// A sketch of any kind: each profile kind answers its own bit.
constexpr unsigned kAnySketch = FW_SKETCHS | FW_CLOSED_PROF_SKETCH | FW_2DPATH_SKETCH | FW_AXIS_PROF_SKETCH |
                                FW_SPLITLINE_SKETCH | FW_CUTLINE_SKETCH | FW_BREAKLINE_SKETCH;

// The face of the instance's shown body that a selection's marker names.
FACE* faceOfMarker(const TsFwPartInstance& instance, int marker)
{
    if (marker < 1)
        return nullptr;
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    const auto* body = part.isOpen() ? static_cast<const BODY*>(part->body()) : nullptr;
    if (body == nullptr)
        return nullptr;
    const std::vector<ENTITY*>& faces = body->entities(GK_FACE);
    // Markers count from 1 and the list from 0: marker 3 is faces[2], and on a body of 6 faces
    // marker 7 gives null.
    return marker <= static_cast<int>(faces.size()) ? static_cast<FACE*>(faces[static_cast<std::size_t>(marker - 1)])
                                                    : nullptr;
}
} // namespace

Fw::Status pickFeatureFromSet(const char* prompt, FwPickedFeature& out, bool sketches)
{
    const unsigned workFeatures = FW_WORK_PLANE | FW_WORK_AXIS | FW_WORK_POINT | FW_DATUM_POINT | FW_3DPATH_FEAT;
    const unsigned types = FW_FORMWELL_PART | workFeatures | (sketches ? kSketchCurves : 0u);
    FwSelectionSet set(prompt, "selFeature", 1, 1, CI_Bitfield(types), 2, 0);
    set.addCustomFilter(FW_FORMWELL_PART,
                        {CI_Bitfield(FW_FEATURES | FW_NESTED_FEATS), CI_Bitfield(FW_ALL_PARTS), CI_Bitfield()});
    for (unsigned type : {FW_WORK_PLANE, FW_WORK_AXIS, FW_WORK_POINT, FW_DATUM_POINT, FW_3DPATH_FEAT})
        set.addCustomFilter(static_cast<int>(type), {CI_Bitfield(), CI_Bitfield(FW_ALL_PARTS), CI_Bitfield()});
    if (sketches)
        for (unsigned type : {FW_SKETCH_LINE, FW_SKETCH_ARC, FW_SKETCH_CIRCLE, FW_SKETCH_SPLINE, FW_SKETCH_ELLIPSE})
            set.addCustomFilter(static_cast<int>(type),
                                {CI_Bitfield(kAnySketch), CI_Bitfield(FW_ALL_PARTS), CI_Bitfield()});
    // An empty result counts as a cancel when the input has run out, and as a plain Enter
    // otherwise.
    if (set.input() == 0)
        return TsRnInput::instance().exhausted() ? Fw::eCancelled : Fw::eNoInput;
    // Every feature the pick found, in the order found.
    std::vector<const FwSelection*> found;
    FwFeaturePick::Candidates labels;
    for (const auto& s : set.selections()) {
        const auto* sel = dynamic_cast<const FwSelection*>(s.get());
        DbRef<TsFwFeature> f;
        if (sel == nullptr || sel->feature(f) == 0)
            continue;
        // found and labels grow together, so the index that walk returns for a label is also the
        // index of its selection.
        found.push_back(sel);
        labels.ids.push_back(sel->featureId());
        labels.counts.push_back(1);
        labels.labels.push_back(FwFeaturePick::featureName(f));
        labels.levels.push_back(0);
    }
    if (found.empty())
        return Fw::eCancelled;
    set.highlightSelections(0);
    // The first selection's pick point serves every candidate, whichever one is chosen later.
    const TsGePoint3d at(found.front()->pickPoint[0], found.front()->pickPoint[1], found.front()->pickPoint[2]);
    int chosen = 0;
    // A lone candidate skips the walk and keeps index 0; a negative answer from the walk means
    // that no candidate was accepted.
    if (found.size() > 1) {
        chosen = FwFeaturePick::walk(labels, at, [&](int i, int on) {
            const_cast<FwSelection*>(found[static_cast<std::size_t>(i)])->highlightCB(on, &set);
        });
        if (chosen < 0)
            return Fw::eCancelled;
    }
    const FwSelection* sel = found[static_cast<std::size_t>(chosen)];
    sel->feature(out.feature);
    sel->partInstance(out.instance);
    out.id = sel->featureId();
    out.point = at;
    // The marker is looked up in the body of out.instance, so the instance has to be filled in
    // first.
    out.face = faceOfMarker(out.instance, sel->faceMarker());
    // A feature found through a face is taken where the view ray meets it.
    if (out.face != nullptr) {
        TsGeMatrix3d m;
        out.instance.transform(m, 0);
        TsGePoint3d onFace;
        // When the ray gives no point on the face, out.point keeps the raw pick point set above.
        if (TsFwPickFeature::getFacePickPoint(out.face, at, onFace, m, 1) == Fw::eOk)
            out.point = onFace;
    }
    return Fw::eOk;
}
