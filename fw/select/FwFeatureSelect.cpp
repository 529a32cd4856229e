#include "select/FwFeatureSelect.h"

#include "feature/TsFwFeature.h"
#include "feature/TsFwPickFeatureNonhierarchical.h"
#include "select/FwSelectionSet.h"

#include <tsrn/TsRnInput.h>
#include <vmekcom/FwEntityTypes.h>

Fw::Status pickFeatureFromSet(const char* prompt, FwPickedFeature& out)
{
    const unsigned workFeatures = FW_WORK_PLANE | FW_WORK_AXIS | FW_WORK_POINT | FW_DATUM_POINT | FW_3DPATH_FEAT;
    FwSelectionSet set(prompt, "selFeature", 1, 1, CI_Bitfield(FW_FORMWELL_PART | workFeatures), 2, 0);
    set.addCustomFilter(FW_FORMWELL_PART,
                        {CI_Bitfield(FW_FEATURES | FW_NESTED_FEATS), CI_Bitfield(FW_ALL_PARTS), CI_Bitfield()});
    for (unsigned type : {FW_WORK_PLANE, FW_WORK_AXIS, FW_WORK_POINT, FW_DATUM_POINT, FW_3DPATH_FEAT})
        set.addCustomFilter(static_cast<int>(type), {CI_Bitfield(), CI_Bitfield(FW_ALL_PARTS), CI_Bitfield()});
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
        found.push_back(sel);
        labels.ids.push_back(sel->featureId());
        labels.counts.push_back(1);
        labels.labels.push_back(FwFeaturePick::featureName(f));
        labels.levels.push_back(0);
    }
    if (found.empty())
        return Fw::eCancelled;
    set.highlightSelections(0);
    const TsGePoint3d at(found.front()->pickPoint[0], found.front()->pickPoint[1], found.front()->pickPoint[2]);
    int chosen = 0;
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
    return Fw::eOk;
}
