// The dimensions a part offers a drawing view: the sketch dimensions of its
// consumed sketches lying flat in the view, each built by its constraint and
// recorded with its parameter; through the drawing manager's view as well.
#include "DrawingFixture.h"

#include "drawing/FwClientDimensions.h"
#include "ScopedExtension.h"

#include "drawing/TsFwDrawAppXProtocol.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/TsFwConstrDimId.h"
#include "sketch/TsFwDimInfo.h"

#include <kd/TsKdClientDimDef.h>
#include <kd/TsKdClientDims.h>
#include <kd/TsKdDwgView.h>
#include <tsdb/entities/TsDbRotatedDimension.h>

namespace {
// kTop and kFront serve as viewing directions, kX as the view's horizontal on the sheet.
const TsGeVector3d kTop(0, 0, -1), kFront(0, 1, 0), kX(1, 0, 0);

// The first vector is the view's horizontal, the second the direction of view. The path stays
// empty, so the part counts as shown directly and not through an assembly instance; the ids' own
// path is expected to be empty for that reason.
TsKdClientDimIdPtrArray collect(const DrawingFixture& f, const TsGeVector3d& first, const TsGeVector3d& second)
{
    TsKdClientDimIdPtrArray ids;
    FwCombineChain path;
    FwDrawing::getClientDimensionsFromSketches(f.part, path, first, second, ids);
    return ids;
}

// Keeps order and duplicates, so comparing the result with a list checks the order of the
// dimensions too.
std::vector<TsDbObjectId> sources(const TsKdClientDimIdPtrArray& ids)
{
    std::vector<TsDbObjectId> out;
    for (const auto& id : ids)
        out.push_back(id->source());
    return out;
}
} // namespace

TEST(ClientDimensions, OnlyAConsumedSketchFacingTheViewOffersItsDimensions)
{
    DrawingFixture f;
    // Has to come before the extrusion, which consumes the sketch; the same call after it gives
    // two ids.
    EXPECT_TRUE(collect(f, kX, kTop).empty()) << "a sketch no feature consumed";
    DbRef<TsFwVolFeatWithTrim> cut;
    ASSERT_EQ(f.extrude(0, "3", cut), Fw::eOk);
    const TsKdClientDimIdPtrArray top = collect(f, kX, kTop);
    EXPECT_EQ(sources(top), (std::vector<TsDbObjectId>{f.horizontal, f.ordinate}))
        << "the dimensions in the group's order; no geometric constraint";
    const auto* id = dynamic_cast<const TsFwConstrDimId*>(top.at(0).get());
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->owner(), f.part);
    EXPECT_EQ(id->sketch(), f.sketch.id());
    DbRef<TsFwExplicitConstr> c(f.horizontal, TsDb::kForRead);
    // The id refers to the parameter object that holds the constraint's value, not to a copy of
    // the number.
    EXPECT_EQ(id->parameter(), c->refparamConstraintValue().id());
    EXPECT_TRUE(id->instancePath().empty());
    EXPECT_FALSE(id->mirrored());
    c.release();
    // Looking from below is as flat as from above; a front view sees it edge-on.
    EXPECT_EQ(collect(f, kX, -kTop).size(), 2u);
    // Ids of other kinds may turn up in a front view, so the test looks at the type of each id
    // instead of expecting an empty array.
    for (const auto& id : collect(f, kX, kFront))
        EXPECT_EQ(dynamic_cast<const TsFwConstrDimId*>(id.get()), nullptr) << "no sketch dimension edge-on";
}

TEST(ClientDimensions, OrdinatesNeedTheSketchAxisAlongOrAcrossTheViewsHorizontal)
{
    DrawingFixture f;
    DbRef<TsFwVolFeatWithTrim> cut;
    ASSERT_EQ(f.extrude(0, "3", cut), Fw::eOk);
    EXPECT_EQ(sources(collect(f, TsGeVector3d(0, 1, 0), kTop)).size(), 2u) << "across";
    // The horizontal is turned by 45 degrees here, so the sketch axis lies neither along nor
    // across it; the viewing direction is unchanged and the sketch is still flat in the view.
    EXPECT_EQ(sources(collect(f, TsGeVector3d(1, 1, 0).normal(), kTop)), std::vector<TsDbObjectId>{f.horizontal})
        << "turned: the ordinate is left out, the distance stays";
}

TEST(ClientDimensions, AnIdBuildsItsConstraintsDimensionAndRecordsItsParameter)
{
    DrawingFixture f;
    DbRef<TsFwVolFeatWithTrim> cut;
    ASSERT_EQ(f.extrude(0, "3", cut), Fw::eOk);
    TsKdClientDimIdPtrArray ids = collect(f, kX, kTop);
    ASSERT_FALSE(ids.empty());
    auto* id = static_cast<TsFwConstrDimId*>(ids[0].get());
    // The caller owns the definition, while the dimension itself is a database object that both
    // the definition and the id name by its object id.
    std::unique_ptr<TsKdClientDimDef> def(id->buildDimDefinition(f.db));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type(), 1) << "horizontal";
    EXPECT_EQ(id->dimension(), def->dimension());
    {
        // Built on the sketch where the part is shown directly (identity path).
        DbRef<TsDbRotatedDimension> d(def->dimension(), TsDb::kForRead);
        ASSERT_TRUE(d.isOpen());
        EXPECT_EQ(d->xLine1Point(), TsGePoint3d(0, 0, 0));
        EXPECT_EQ(d->xLine2Point(), TsGePoint3d(4, 0, 0));
        // From (0, 0, 0) to (4, 0, 0) along x: 4.
        EXPECT_NEAR(d->measurement(), 4.0, 1e-9);
    }
    // The two references start at the same points as the dimension's extension lines, in the same
    // order.
    ASSERT_NE(def->reference(0), nullptr);
    EXPECT_EQ(def->reference(0)->geometry().start, TsGePoint3d(0, 0, 0));
    EXPECT_EQ(def->reference(1)->geometry().start, TsGePoint3d(4, 0, 0));
    // Zero means success. The dimension opened for reading above is closed by the end of its block
    // before this call records the parameter on it.
    EXPECT_EQ(id->addParameterData(def->dimension()), 0);
    {
        DbRef<TsDbRotatedDimension> d(def->dimension(), TsDb::kForRead);
        EXPECT_EQ(sketchDimParamName(d.get()), "width");
    }
    EXPECT_EQ(id->addParameterData(TsDbObjectId()), TsFwClientDimId::kParameterDataFailed);
    // A second build replaces the id's dimension.
    std::unique_ptr<TsKdClientDimDef> again(id->buildDimDefinition(f.db));
    ASSERT_NE(again, nullptr);
    // The first definition is still held, so two distinct dimensions are compared; the id follows
    // the later one.
    EXPECT_NE(again->dimension(), def->dimension());
    EXPECT_EQ(id->dimension(), again->dimension());
}

TEST(ClientDimensions, AnIdBuildsNothingForAnotherConstraintOrAnInfoNotDrawn)
{
    DrawingFixture f;
    DbRef<TsFwVolFeatWithTrim> cut;
    ASSERT_EQ(f.extrude(0, "3", cut), Fw::eOk);
    // The group's first node is no dimension.
    TsFwGeomConstraintTsMeDbRefArray all;
    {
        DbRef<TsFwClosedProfile2d> s(f.sketch.id(), TsDb::kForRead);
        ASSERT_EQ(s->getDrawableConstraints(all), Fw::eOk);
    }
    TsDbObjectId geometric;
    // Stops at the first constraint that is neither of the fixture's two dimensions.
    for (int i = 0; i < all.length() && geometric.isNull(); ++i)
        if (all[i].id() != f.horizontal && all[i].id() != f.ordinate)
            geometric = all[i].id();
    // Without this check a null id would also build nothing, and the test would pass for the wrong
    // reason.
    ASSERT_FALSE(geometric.isNull());
    // Made by hand, bypassing the collection that leaves such constraints out, so the refusal has
    // to come from the build itself.
    TsFwConstrDimId other(f.part, TsDbObjectId(), geometric, f.sketch.id(), {});
    EXPECT_EQ(other.buildDimDefinition(f.db), nullptr);
    EXPECT_TRUE(other.dimension().isNull());
    {
        DbRef<TsFwExplicitConstr> c(f.horizontal, TsDb::kForWrite);
        TsFwDimInfo* info = nullptr;
        ASSERT_EQ(c->dimInfo(info), 1);
        // The info is reached through the constraint, so it is changed while that is open for
        // writing; the block closes it before the build.
        info->setDrawingView(false);
    }
    // The same constraint builds a dimension in the test before; only the flag differs.
    TsFwConstrDimId hidden(f.part, TsDbObjectId(), f.horizontal, f.sketch.id(), {});
    EXPECT_EQ(hidden.buildDimDefinition(f.db), nullptr);
    EXPECT_TRUE(hidden.dimension().isNull());
}

TEST(ClientDimensions, ATopViewOfThePartShowsItsSketchDimensions)
{
    DrawingFixture f;
    DbRef<TsFwVolFeatWithTrim> cut;
    ASSERT_EQ(f.extrude(0, "3", cut), Fw::eOk);
    TsFwDrawAppXProtocol protocol;
    TsKdClientDimIdPtrArray none;
    // Called directly, before the protocol is registered: a sketch is a live object but no part,
    // and the null id below is no object at all. Both calls share one array, so the check after
    // them covers both.
    EXPECT_EQ(protocol.getClientDimensions(f.sketch.id(), kX, kTop, none), Tsrn::eInvalidInput) << "no part";
    EXPECT_EQ(protocol.getClientDimensions(TsDbObjectId(), kX, kTop, none), Tsrn::eInvalidInput);
    EXPECT_TRUE(none.empty());
    TsDbObjectId view;
    std::vector<std::unique_ptr<TsKdClientDimDef>> defs;
    {
        // Creating the view and retrieving its dimensions both stay inside this block, where the
        // protocol is attached to the part's class.
        const ScopedExtension scoped(TsFwPart::desc(), TsKdDrawAppXProtocol::desc(), &protocol);
        ASSERT_EQ(tskdCreateView(f.db, f.part, kTop, view), TsMe::eOk);
        EXPECT_EQ(tskdRetrieveClientDimensions(view, defs), TsMe::eOk);
    }
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0]->type(), 1);
    EXPECT_EQ(defs[1]->type(), 9) << "the ordinate";
    DbRef<TsKdDwgView> v(view, TsDb::kForRead);
    // The view keeps its own list of the dimensions, in the order of the definitions, so its first
    // entry is the horizontal distance.
    ASSERT_EQ(v->clientDimensions().size(), 2u);
    DbRef<TsDbDimension> shown(v->clientDimensions()[0], TsDb::kForRead);
    EXPECT_EQ(sketchDimParamName(shown.get()), "width") << "recorded with its parameter";
}
