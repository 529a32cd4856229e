// Trial updates on a part with real features: the features compute on a copy
// of the part's body taken where the part stood before them, and the part's
// own body comes out of the trial as it went in.
#include "SolidPartSupport.h"

#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <tsme/TsMeWriteAccess.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A solid feature that notes the body its part hands it and that body's volume.
class FwTrialProbeFeature : public FwTestSolidFeature {
    TSRX_DECLARE_MEMBERS(FwTrialProbeFeature);

public:
    FwTrialProbeFeature() = default;
    using FwTestSolidFeature::FwTestSolidFeature;
    Fw::Status compute(const TsFwComputeContext& ctx) override
    {
        {
            DbRef<TsFwPart> p(partId(), TsDb::kForRead);
            seen = p.isOpen() ? p->getBody() : nullptr;
        }
        seenVolume = volumeOf(seen);
        return FwTestSolidFeature::compute(ctx);
    }
    static inline BODY* seen = nullptr;
    static inline double seenVolume = 0;
};

TSRX_DXF_DEFINE_MEMBERS(FwTrialProbeFeature, FwTestSolidFeature, 25, 0, 0, "FWTRIALPROBEFEATURE", "FwTrialUpdateTests");

// The body and every face of it, by identity, with the volume.
struct Snapshot {
    BODY* body;
    std::set<const ENTITY*> faces;
    double volume;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(BODY* b)
{
    Snapshot s{b, {}, volumeOf(b)};
    ENTITY_LIST faces;
    if (b != nullptr)
        api_get_faces(b, faces);
    for (ENTITY* f = faces.first(); f; f = faces.next())
        s.faces.insert(f);
    return s;
}

// The plate with a block, and a probing cut through both placed on the block.
struct TrialPart : SolidPart {
    TsDbObjectId probe;

    explicit TrialPart(bool history) : SolidPart(1, history)
    {
        static const bool registered = (FwTrialProbeFeature::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        probe = addFeature(new FwTrialProbeFeature(DbRef__TsFwPart(part), true, -10, -10, 6), "Probe1");
        connectThrough<TsFwDepEdgeFeatureOrdering>(probe, block);
        EXPECT_EQ(update(), Fw::eOk);
        FwTrialProbeFeature::seen = nullptr;
    }
    TsMeDGrNodeTsMeDbRefArray trial(const TsDbObjectId& seed)
    {
        TsMeDGrNodeTsMeDbRefArray failing;
        withMgr([&](TsFwDepMgr* m) { m->findComputeAffectedNodes(refs({seed}), failing); });
        return failing;
    }
};

TEST(TrialUpdate, FeaturesComputeOnACopyRolledBackBeforeTheTrialAndThePartKeepsItsBody)
{
    for (const bool history : {true, false}) {
        SCOPED_TRACE(history ? "with history" : "without history");
        TrialPart f(history);
        const Snapshot before = snapshot(f.body());
        ASSERT_GT(before.volume, kPlate);

        // A trial of the block's failure: the part's body goes back before the
        // block for the trial's copy, and the features after the block compute
        // on it (the hole, then the probe, which sees the plate with the hole).
        TsMeDGrNodeTsMeDbRefArray failing = f.trial(f.block);
        EXPECT_EQ(failing.length(), 1);
        EXPECT_TRUE(failing.contains(f.block));
        ASSERT_NE(FwTrialProbeFeature::seen, nullptr);
        EXPECT_NE(FwTrialProbeFeature::seen, before.body);
        EXPECT_NEAR(FwTrialProbeFeature::seenVolume, kPlate - kPi * 4 * 4 * 10, 1e-3);
        EXPECT_TRUE(snapshot(f.body()) == before);
        EXPECT_EQ(f.peekMgr()->modelState(), FwModelState::Stable);

        // A feature that fails in the trial is named, and the part's body is
        // left alone as well.
        f.with<FwTestSolidFeature>(f.probe, [](FwTestSolidFeature* x) { x->setSize(-1); });
        failing = f.trial(f.block);
        EXPECT_EQ(failing.length(), 2);
        EXPECT_TRUE(failing.contains(f.probe));
        EXPECT_TRUE(snapshot(f.body()) == before);
        EXPECT_EQ(f.flags(f.probe) & (TsFwDepNode::kComputeFailed | TsFwDepNode::kMarked), 0u);
    }
}

} // namespace
