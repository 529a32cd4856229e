// Moving features in the active part's list: which targets are offered, what
// travels with the moved feature, the body recomputed in the new order, and
// refused or failed moves that leave list, graph and body as they were.
#include "SolidPartSupport.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwUpdateFailureInfo.h"
#include "feature/FwFeatureReorder.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <tsdb/TsRxClass.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A feature that needs a face another feature made (as a feature placed on a
// face does) but records no graph input for it: it fails when that feature has
// not computed before it.
class FwTestProbeFeature : public TsFwConstructionFeat {
    TSRX_DECLARE_MEMBERS(FwTestProbeFeature);

public:
    FwTestProbeFeature() = default;
    FwTestProbeFeature(const DbRef__TsFwPart& part, const TsDbObjectId& needs)
        : TsFwConstructionFeat(part, true), mNeeds(needs)
    {
    }
    const char* uiName() const override { return "Probe"; }
    Fw::Status compute(const TsFwComputeContext& ctx) override
    {
        Fw::Status st = TsFwFeature::compute(ctx);
        if (st != Fw::eOk)
            return st;
        DbRef<TsFwPart> part(partId(), TsDb::kForRead);
        ENTITY_LIST faces;
        api_get_faces(part.isOpen() ? part->getBody() : nullptr, faces);
        for (ENTITY* f = faces.first(); f; f = faces.next())
            for (ATTRIB* a = find_attrib(static_cast<FACE*>(f)->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE); a;
                 a = find_next_attrib(a, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
                if (static_cast<ATTRIB_STAG*>(a)->featureId().leafFeature().id() == mNeeds)
                    return Fw::eOk;
        return Fw::eGenericError;
    }
    TsDbObjectId mNeeds;
};

TSRX_DXF_DEFINE_MEMBERS(FwTestProbeFeature, TsFwConstructionFeat, 25, 0, 0, "FWTESTPROBEFEATURE",
                        "FwFeatureReorderTests");

struct ReorderReactor : TsImAppReactor {
    std::vector<std::pair<TsDbObjectId, TsDbObjectId>> moves;
    void onFeatureReordered(const Id& feature, const Id& target, ImReactorContext) override
    {
        moves.emplace_back(feature, target);
    }
};

// A plate with blocks B0..B4 and a hole H through B3 that depends on it.
struct ReorderPart : PartFixture {
    std::map<std::string, TsDbObjectId> ids;

    ReorderPart()
    {
        static const bool registered = (FwTestProbeFeature::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            DbRef<TsFwPart> p(part, TsDb::kForWrite);
            p->initHistoryStream();
            p->historyStream()->makePersistent(0);
            // The stream starts on the plate: the body before the first feature.
            p->historyStream()->attach(p->getBody());
            FwHistory::currentHistoryMgr().clearCurrentDelta();
        }
        const DbRef__TsFwPart pr(part);
        add("B0", new FwTestSolidFeature(pr, false, -15, -15, 6));
        add("B1", new FwTestSolidFeature(pr, false, -15, 12, 6));
        add("B2", new FwTestSolidFeature(pr, false, 12, -15, 6));
        add("B3", new FwTestSolidFeature(pr, false, 8, 8, 10));
        add("H", new FwTestSolidFeature(pr, true, 8, 8, 4));
        add("B4", new FwTestSolidFeature(pr, false, 0, 0, 4));
        EXPECT_EQ(connect(ids["H"], ids["B3"]), Fw::eOk);
        {
            DbRef<TsFwPart> p(part, TsDb::kForWrite);
            p->fixupOrderingEdges(nullptr);
        }
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(DbRef<TsFwPart>(part));
        appl->attachAppReactor(&reorders);
    }
    ~ReorderPart()
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        if (appl.open(TsDb::kForWrite) == Tsrn::eOk)
            appl->removeAppReactor(&reorders);
    }
    ReorderReactor reorders;
    void add(const std::string& name, TsFwFeature* f) { ids[name] = addFeature(f, name.c_str()); }
    DbRef__TsFwFeature ref(const std::string& name) { return DbRef__TsFwFeature(ids.at(name)); }
    std::string order() const
    {
        std::string out;
        for (const TsDbObjectId& id : features()) {
            const auto* f = TsFwFeature::cast(tsmePeekObject(id));
            out += std::string(out.empty() ? "" : " ") + (f ? f->name() : "?");
        }
        return out;
    }
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        TsFwUpdateFailureInfo* info = nullptr;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, &info); });
        delete info;
        return st;
    }
    BODY* body() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getBody();
    }
    // The features in the order of the history states their last computes made.
    std::string computeOrder() const
    {
        std::map<int, std::string> byState;
        for (const auto& [name, id] : ids)
            if (TsFwHistoryState* s = peek(id)->historyState())
                byState[s->index()] = name;
        std::string out;
        for (const auto& [index, name] : byState)
            out += std::string(out.empty() ? "" : " ") + name;
        return out;
    }
    std::string predecessorsOf(const std::string& name) const
    {
        TsMeDGrNodeTsMeDbRefArray preds;
        peek(ids.at(name))->getPredecessors(&TsMeDGraph::bIncludeEdgeNodes, preds);
        std::string out;
        for (int i = 0; i < preds.length(); ++i)
            for (const auto& [n, id] : ids)
                if (id == preds[i].id())
                    out += n + " ";
        return out;
    }
};

struct ReorderCase {
    const char* name;
    const char* move;
    const char* target;
    int possible;
    TsMe::Status status;
    const char* order; // after the reorder
};

} // namespace

TEST(FeatureReorder, MovesTakeAlongWhatMustStayOnTheirSideAndRecomputeTheBody)
{
    const char* kStart = "B0 B1 B2 B3 H B4";
    const ReorderCase cases[] = {
        {"down past an independent feature", "B1", "B2", 1, TsMe::eOk, "B0 B2 B1 B3 H B4"},
        {"up past independent features", "B4", "B2", 1, TsMe::eOk, "B0 B1 B4 B2 B3 H"},
        {"up takes its input along", "H", "B2", 1, TsMe::eOk, "B0 B1 B3 H B2 B4"},
        {"down takes its dependent along", "B3", "B4", 1, TsMe::eOk, "B0 B1 B2 B4 B3 H"},
        {"onto itself", "B2", "B2", 1, TsMe::eOk, kStart},
        {"up in front of its own input", "H", "B3", 0, TsMe::eFail, kStart},
        {"down behind its own dependent", "B3", "H", 0, TsMe::eFail, kStart},
    };
    for (const ReorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReorderPart f;
        ASSERT_EQ(f.update(), Fw::eOk);
        ASSERT_EQ(f.order(), kStart);
        const double volume = volumeOf(f.body());

        EXPECT_EQ(bIsReorderPossible(f.ref(c.move), f.ref(c.target)), c.possible);
        EXPECT_EQ(bOnFeatureReorder(f.ref(c.move), f.ref(c.target)), c.status);
        EXPECT_EQ(f.order(), c.order);
        // Only a done reorder is announced.
        EXPECT_EQ(f.reorders.moves.size(), c.status == TsMe::eOk ? 1u : 0u);
        // The body is recomputed in the new order; the blocks do not overlap, so
        // it keeps its volume.
        if (c.status == TsMe::eOk && std::string(c.order) != kStart)
            EXPECT_EQ(f.computeOrder(), c.order);
        EXPECT_NEAR(volumeOf(f.body()), volume, 1e-6);
        EXPECT_NE(f.predecessorsOf("H").find("B3"), std::string::npos);
        EXPECT_EQ(f.update(), Fw::eOk); // nothing left pending
    }
}

TEST(FeatureReorder, ARefusedOrFailedMoveLeavesListGraphAndBodyAsTheyWere)
{
    ReorderPart f;
    // P needs a face of B2 without saying so in the graph: the move is offered,
    // but the update in the new order fails.
    f.add("P", new FwTestProbeFeature(DbRef__TsFwPart(f.part), f.ids["B2"]));
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForWrite);
        p->fixupOrderingEdges(nullptr);
    }
    ASSERT_EQ(f.update(), Fw::eOk);
    const std::string order = f.order();
    const std::string preds = f.predecessorsOf("P");
    const double volume = volumeOf(f.body());

    ASSERT_EQ(bIsReorderPossible(f.ref("P"), f.ref("B1")), 1);
    EXPECT_EQ(bOnFeatureReorder(f.ref("P"), f.ref("B1")), static_cast<TsMe::Status>(Fw::eGenericError));
    EXPECT_EQ(f.order(), order);
    EXPECT_EQ(f.predecessorsOf("P"), preds);
    EXPECT_NEAR(volumeOf(f.body()), volume, 1e-6);
    EXPECT_TRUE(f.reorders.moves.empty());

    // A feature of no active part is refused before anything changes.
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->clearActivePart();
    }
    EXPECT_EQ(bIsReorderPossible(f.ref("B4"), f.ref("B2")), 0);
    EXPECT_EQ(bOnFeatureReorder(f.ref("B4"), f.ref("B2")), TsMe::eFail);
    EXPECT_EQ(f.order(), order);
}

TEST(FeatureReorder, MovingBackUndoesAReorder)
{
    ReorderPart f;
    ASSERT_EQ(f.update(), Fw::eOk);
    const std::string order = f.order();
    const double volume = volumeOf(f.body());
    ASSERT_EQ(bOnFeatureReorder(f.ref("B3"), f.ref("B4")), TsMe::eOk);
    ASSERT_EQ(f.order(), "B0 B1 B2 B4 B3 H");
    // B4 back behind the hole.
    ASSERT_EQ(bOnFeatureReorder(f.ref("B4"), f.ref("H")), TsMe::eOk);
    EXPECT_EQ(f.order(), order);
    EXPECT_EQ(f.computeOrder(), order);
    EXPECT_NEAR(volumeOf(f.body()), volume, 1e-6);
}

