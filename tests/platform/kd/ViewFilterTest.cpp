// Views made through a view filter (the selection filter of the library), the model
// dimensions a view shows placed on its layout as paper-space dimensions, and picking
// a view edge on the sheet.
#include <kd/TsKdPaperDims.h>
#include <kd/TsKdViewEntityFilter.h>
#include <kd/TsKdViewPick.h>
#include <kd/TsKdViews.h>

#include <gkr/api.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>
#include <gkrbridge/gkrbridge.h>
#include <tsdb/ResBufList.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Each test gets a drawing of its own with two solids in model space, known by id because add
// closes what it appends. The tests open an object briefly and close it again before handing its
// id to a tskd function.
struct FilteredViews : ::testing::Test {
    TsDbDatabase db;
    TsDbObjectId plate, box;
    void SetUp() override
    {
        gkrbridge_install_host_hooks();
        BODY* b = nullptr;
        // Both bodies are centred on the origin, so the plate spans x -20 to 20, y -10 to 10 and z
        // -5 to 5, and the box -15 to 15 each way.
        EXPECT_TRUE(api_make_cuboid(40, 20, 10, b).ok());
        plate = add(b);
        BODY* c = nullptr;
        EXPECT_TRUE(api_make_cuboid(30, 30, 30, c).ok());
        box = add(c);
    }
    // A null space id stands for model space, since a default argument cannot read the member db.
    // The entity is closed here, so the caller goes on with the returned id and not with the
    // pointer.
    TsDbObjectId add(TsDbEntity* e, const TsDbObjectId& space = TsDbObjectId())
    {
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, space.isNull() ? db.modelSpaceId() : space, TsDb::kForWrite), Tsrn::eOk);
        TsDbObjectId id;
        EXPECT_EQ(ms->appendEntityObject(id, e), Tsrn::eOk);
        ms->close();
        e->close();
        return id;
    }
    // Wraps a kernel body in a solid and hands it to the overload above; the pointer type, ENTITY
    // or TsDbEntity, decides which add runs.
    TsDbObjectId add(ENTITY* body)
    {
        auto* s = new TsDb3dSolid;
        EXPECT_EQ(s->setBody(body), Tsrn::eOk);
        return add(s);
    }
    // Looks straight down and centres the view at (100, 200) on the sheet. The filter is handed
    // over for good: no test deletes it, not even when the creation fails.
    int make(TsKdViewEntityFilter* filter, TsDbObjectId& view, std::string& why, double scale = 1)
    {
        return tskdCreateFilteredBaseView(&db, filter, {0, 0, -1}, scale, {100, 200, 0}, db.paperSpaceId(), {}, view,
                                          why);
    }
    // With no type given, the object is opened as a view. The caller closes it.
    template <class T = TsKdDwgView>
    T* open(const TsDbObjectId& id, TsDb::OpenMode mode = TsDb::kForRead)
    {
        T* o = nullptr;
        EXPECT_EQ(tsdbOpenObject(o, id, mode), Tsrn::eOk);
        return o;
    }
    int visible(const TsDbObjectId& id)
    {
        TsKdDwgView* v = open(id);
        const int n = tskdCountCurves(v, false).total();
        v->close();
        return n;
    }
};

TEST_F(FilteredViews, AViewShowsWhatItsFilterGivesAtEveryUpdateAndFilesTheFilter)
{
    TsDbObjectId view;
    std::string why;
    ASSERT_EQ(make(new TsKdSelectViewEntFilter({plate}), view, why), TsMe::eOk) << why;
    TsKdDwgView* v = open(view);
    // The id is taken while the view is open, because the filter is an object of the drawing and
    // is opened on its own below.
    const TsDbObjectId filter = v->getFilter();
    EXPECT_EQ(v->viewedObject(), plate);
    v->close();
    ASSERT_FALSE(filter.isNull());
    auto* f = open<TsKdViewEntityFilter>(filter, TsDb::kForWrite);
    EXPECT_EQ(f->filterKind(), TsKdViewEntityFilter::kSelection);
    EXPECT_EQ(f->ownerId(), view) << "the view owns its filter";
    std::vector<TsDbObjectId> out;
    // An empty selection is answered with 1000, an accepted one with 0.
    EXPECT_EQ(f->setViewEntities({}, out), 1000);
    EXPECT_EQ(f->setViewEntities({box}, out), 0);
    f->close();
    // Seen from above, the 40 x 20 plate and the 30 x 30 box are both a rectangle of four lines.
    // The count cannot tell them apart, so viewedObject is checked after the update.
    EXPECT_EQ(visible(view), 4);

    // The update asks the filter again: the view now shows the box.
    ASSERT_EQ(tskdUpdateView(view, why), TsMe::eOk) << why;
    v = open(view);
    EXPECT_EQ(v->viewedObject(), box);
    // The view's fields go through a file filer into a loose TsKdBaseView, which must come back
    // with the same filter id and no need of an update.
    TsDbDwgFiler out2(TsDb::kFileFiler);
    ASSERT_EQ(v->dwgOutFields(&out2), Tsrn::eOk);
    v->close();
    TsKdBaseView back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out2.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.getFilter(), filter);
    EXPECT_FALSE(back.needsUpdate());

    // The filter's object erased: the view keeps its curves and says why.
    TsDbObject* gone = open<TsDbObject>(box, TsDb::kForWrite);
    gone->erase();
    gone->close();
    EXPECT_EQ(tskdUpdateView(view, why), TsMe::eFail);
    EXPECT_EQ(why, "the view's filter gives no object");
    v = open(view);
    EXPECT_TRUE(v->needsUpdate());
    v->close();
    EXPECT_EQ(visible(view), 4);
}

TEST_F(FilteredViews, AFilterGivingNothingMakesNoViewAndLeavesNoFilter)
{
    // Counted after SetUp has added the two solids, so an equal count at the end means that
    // neither a view nor a filter stayed behind.
    const std::size_t before = db.numObjects();
    TsDbObjectId view;
    std::string why;
    EXPECT_EQ(make(new TsKdSelectViewEntFilter(), view, why), TsMe::eFail);
    EXPECT_EQ(why, "the view's filter gives no object");
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(tskdViews(&db).empty());
    // A refused scale drops the filter too.
    EXPECT_EQ(make(new TsKdSelectViewEntFilter({plate}), view, why, 0), TsMe::eFail);
    EXPECT_EQ(db.numObjects(), before) << "nothing left in the drawing";
}

TEST_F(FilteredViews, ModelDimensionsBecomePaperDimensionsThatMoveWithTheView)
{
    TsDbObjectId view;
    std::string why;
    ASSERT_EQ(make(new TsKdSelectViewEntFilter({plate}), view, why, 0.5), TsMe::eOk) << why;
    // A model dimension of the plate's width along its front edge.
    const TsDbObjectId dim = add(new TsDbAlignedDimension({0, 0, 0}, {40, 0, 0}, {20, -5, 0}));
    // Open for write, because the list of model dimensions is kept in the view. Setting it places
    // nothing yet; tskdPlaceViewDimensions does that once the view is closed.
    TsKdDwgView* v = open(view, TsDb::kForWrite);
    v->setClientDimensions({dim});
    const TsGePoint3d at = v->modelToPaper(TsGePoint3d(0, 0, 0));
    v->close();
    ASSERT_EQ(tskdPlaceViewDimensions(view, why), TsMe::eOk) << why;
    v = open(view);
    ASSERT_EQ(v->paperDimensions().size(), 1u);
    const TsDbObjectId first = v->paperDimensions().front();
    v->close();
    auto* paper = open<TsDbAlignedDimension>(first, TsDb::kForWrite);
    EXPECT_EQ(paper->ownerId(), db.paperSpaceId());
    EXPECT_NEAR(paper->xLine1Point().x, at.x, 1e-9);
    EXPECT_NEAR(paper->xLine1Point().y, at.y, 1e-9);
    // The model dimension spans x 0 to 40, and at scale 0.5 its copy spans 40 * 0.5 = 20 on the
    // sheet.
    EXPECT_NEAR(paper->measurement(), 20, 1e-9) << "half scale on the sheet";
    std::string shown;
    paper->formatMeasurement(shown, paper->measurement(), paper->dimensionText().c_str());
    // Only the first two characters are compared, so whatever follows the digits does not matter.
    EXPECT_EQ(shown.substr(0, 2), "40") << "the text says the model's value";
    // A display mode set on the sheet stays with the dimension when it moves.
    ASSERT_TRUE(db.registerApp("FW_DIMVIEWDISP"));
    ResBufList mode;
    // Group 1001 names the application and opens its data, and 1070 carries an integer. The name
    // is registered before data is stored under it.
    mode.append(1001, std::string("FW_DIMVIEWDISP"));
    mode.append(1070, std::int64_t(1));
    ASSERT_EQ(paper->setXData(mode), Tsrn::eOk);
    paper->close();

    // The view's update places them again: the old one goes, the new one moved.
    v = open(view, TsDb::kForWrite);
    // Scale and model reference stay as they were and the centre goes from (100, 200) to (150,
    // 200), so the dimension has to follow the view.
    ASSERT_TRUE(v->setPlacement({0, 0, -1}, {1, 0, 0}, 0.5, v->modelReference(), {150, 200, 0}));
    const TsGePoint3d moved = v->modelToPaper(TsGePoint3d(0, 0, 0));
    v->close();
    ASSERT_EQ(tskdUpdateView(view, why), TsMe::eOk) << why;
    // The update makes a new object and does not move the old one, so an id remembered from before
    // the update is dead. Read paperDimensions again for the current one.
    EXPECT_TRUE(first.isErased());
    v = open(view);
    ASSERT_EQ(v->paperDimensions().size(), 1u);
    const TsDbObjectId second = v->paperDimensions().front();
    v->close();
    paper = open<TsDbAlignedDimension>(second);
    EXPECT_NEAR(paper->xLine1Point().x, moved.x, 1e-9);
    // The display mode was set on the erased dimension, so finding it here means the update
    // carried the extended data over to the new object.
    const ResBufList kept = paper->xData("FW_DIMVIEWDISP");
    ASSERT_NE(kept.find(1070), nullptr);
    EXPECT_EQ(kept.find(1070)->asInt(), 1);
    paper->close();
}

TEST_F(FilteredViews, APickedViewEdgeGivesItsDirectionOnTheSheet)
{
    TsDbObjectId top;
    std::string why;
    ASSERT_EQ(make(new TsKdSelectViewEntFilter({plate}), top, why), TsMe::eOk) << why;
    TsKdDwgView* v = open(top);
    // The plate's front edge (y = -10) and its right edge (x = 20) on the sheet (the
    // cuboid is centred on the origin).
    const TsGePoint3d front = v->modelToPaper(TsGePoint3d(0, -10, 5));
    const TsGePoint3d right = v->modelToPaper(TsGePoint3d(20, 0, 5));
    v->close();
    double angle = 0;
    // Half a unit off the front edge is within the tolerance of 2, so the edge is found.
    ASSERT_EQ(tskdPickViewEdgeAngle(top, front + TsGeVector3d(0, 0.5, 0), 2, angle, why), TsMe::eOk) << why;
    // The sine is 0 for an angle of 0 and of pi alike, so the test does not depend on which way
    // the edge runs. The right edge below is treated the same with the absolute value.
    EXPECT_NEAR(std::sin(angle), 0, 1e-9);
    ASSERT_EQ(tskdPickViewEdgeAngle(top, right, 2, angle, why), TsMe::eOk) << why;
    EXPECT_NEAR(std::fabs(std::sin(angle)), 1, 1e-9);
    // Five units off is beyond the tolerance of 2, and the other edges are farther away still.
    EXPECT_EQ(tskdPickViewEdgeAngle(top, front + TsGeVector3d(0, 5, 0), 2, angle, why), TsMe::eFail);
    EXPECT_EQ(why, "no edge of the view lies there");
    EXPECT_EQ(tskdPickViewEdgeAngle(top, {std::nan(""), 0, 0}, 2, angle, why), TsMe::eFail);
}

} // namespace
