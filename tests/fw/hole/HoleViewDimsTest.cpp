// What a drawing view asks of a hole for the dimensions it can show: a hole on
// a work point whose axis points along the view hands the question to its work
// point; other holes and other views offer nothing.
#include "HoleTestSupport.h"

#include "feature/extrude/FwFeatureViewDims.h"
#include "feature/extrude/TsFwFeatDimId.h"

#include <vector>

namespace {

// The work points asked, each answering with one id of the feature placed on it.
std::vector<TsDbObjectId> gAsked;

int oneDimension(const TsDbObjectId& point, const TsGeVector3d& view, const TsDbObjectId& feature,
                 const FwCombineChain& path, TsKdClientDimIdPtrArray& ids)
{
    gAsked.push_back(point);
    ids.push_back(std::make_unique<TsFwFeatDimId>(view, TsDbObjectId(), TsDbObjectId(), feature, path));
    return 1;
}

} // namespace

TEST(HoleViewDims, AHoleOnAWorkPointOffersItsPointsDimensionsToAViewAlongItsAxis)
{
    HolePlate g;
    const TsDbObjectId plane = g.workPlane(position(0, 0, 20), unit_vector(0, 0, -1));
    const TsDbObjectId point = g.install(new FixedWorkPoint(DbRef__TsFwPart(g.part), position(50, 25, 20)));
    const TsDbObjectId onPoint =
        g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough,
                                   DbRef<TsFwDatumPlane>(plane), DbRef<TsFwDatumPoint>(point), 0, g.sizes({}), 0, 0));
    const TsDbObjectId sketched = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(25, 25), {});
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();

    FwFeatureViewDims::setWorkPointDimIds(&oneDimension);
    struct Row {
        const char* what;
        TsDbObjectId hole;
        TsGeVector3d view;
        int ids;
    };
    const Row rows[] = {
        {"looking down the axis", onPoint, TsGeVector3d(0, 0, -1), 1},
        {"looking up the axis", onPoint, TsGeVector3d(0, 0, 1), 1},
        {"looking from the side", onPoint, TsGeVector3d(1, 0, 0), 0},
        {"a hole on a sketched work point", sketched, TsGeVector3d(0, 0, 1), 0},
        {"the plate, no hole", g.plate, TsGeVector3d(0, 0, 1), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        gAsked.clear();
        FwCombineChain path;
        TsKdClientDimIdPtrArray ids;
        EXPECT_EQ(FwFeatureViewDims::collectFeatureDimensionIds(r.hole, path, TsGeVector3d(), r.view, ids), r.ids);
        EXPECT_EQ(static_cast<int>(ids.size()), r.ids);
        EXPECT_EQ(gAsked, r.ids == 1 ? std::vector<TsDbObjectId>{point} : std::vector<TsDbObjectId>{});
    }
    // Without a work point kind that has dimensions nothing is offered.
    FwFeatureViewDims::setWorkPointDimIds(nullptr);
    FwCombineChain path;
    TsKdClientDimIdPtrArray ids;
    EXPECT_EQ(FwFeatureViewDims::collectFeatureDimensionIds(onPoint, path, TsGeVector3d(), TsGeVector3d(0, 0, 1), ids),
              0);
}
