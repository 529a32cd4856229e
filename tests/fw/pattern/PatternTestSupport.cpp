/*
 * Makes a pattern feature from a list of features and a schedule and updates the model, and
 * separately computes one feature as a tool body, leaving the modeller's state as it was.
 */
#include "PatternTestSupport.h"

#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "depmgr/TsFwDepNode.h"
#include "feature/TsFwFeatureComputeData.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeWriteAccess.h>

FW_DEFINE_CONSTRUCTIBLE(FwTestGridSched, TsFwInstanceSchedule)

Fw::Status makeTestPattern(GraphFixture& g, const TsDbObjectId& part, const std::vector<TsDbObjectId>& features,
                           TsFwInstanceSchedule* schedule, TsDbObjectId& pattern, int report)
{
    static const bool registered = (FwTestGridSched::rxInit(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    auto* p = new TsFwPatternFeat(DbRef__TsFwPart(part), true);
    // Nothing else holds the pattern or the schedule yet, so both are deleted here. Once
    // setSchedule has run, this function no longer deletes the schedule.
    if (p->addToDatabase(1, nullptr, 1) == nullptr) {
        delete p;
        delete schedule;
        return Fw::eGenericError;
    }
    TsFwConstructionFeatTsMeDbRefArray list;
    for (const TsDbObjectId& f : features)
        list.append(f);
    p->setSchedule(schedule);
    // The pattern links itself to its features (and follows them in the part's chain).
    const Fw::Status linked = p->setInstancedFeatures(list);
    // Set even when linking fails, so the caller can still examine the pattern.
    pattern = p->objectId();
    // Closed before the update, which has to open the pattern itself.
    p->close();
    if (linked != Fw::eOk)
        return linked;
    Fw::Status st = Fw::eGenericError;
    g.withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, report, nullptr); });
    return st;
}

namespace {
// The compute record the update engine makes for a node before its compute.
struct MakeRecord : TsFwDepNode {
    static Fw::Status of(TsFwDepNode* node, TsFwFeatureComputeData*& data)
    {
        // Naming make through the derived struct gives access to a protected member, and the
        // resulting pointer can be called on any TsFwDepNode.
        return (node->*(&MakeRecord::make))(data);
    }
};
} // namespace

Fw::Status computeAsToolBody(const TsDbObjectId& feature)
{
    TsMeWriteAccess access(feature);
    auto* node = TsFwDepNode::cast(access.object());
    if (node == nullptr)
        return Fw::eGenericError;
    TsFwFeatureComputeData* data = nullptr;
    api_bb_begin();
    Fw::Status st = MakeRecord::of(node, data);
    if (st == Fw::eOk)
        st = node->compute(TsFwComputeAsToolBodyContext());
    delete data;
    // Ending the bulletin board with a failed outcome rolls back the modelling changes; st still
    // reports how the compute went.
    outcome undone(GKR_NOT_SUPPORTED);
    api_bb_end(undone);
    return st;
}
