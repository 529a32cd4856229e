// The active-part view filter (what it shows, how it maps picks into the part's
// coordinates, filing), the dimension protocol's
// display modes, and the hatch settings written through the hatch-pattern dialog.
#include "DrawingFixture.h"

#include "app/TsFwDbInfo.h"
#include "app/TsFwInternalApi.h"
#include "app/TsFwNamedAppl.h"
#include "app/TsFwVersion.h"
#include "drawing/protocols/FwDimViewMode.h"
#include "drawing/protocols/TsFwDimensionXProtocol.h"
#include "drawing/protocols/TsKdActivePartViewEntFilter.h"
#include "part/FwPartPick.h"
#include "sketch/FwSketchDimXdata.h"

#include <kd/TsKdViews.h>
#include <tsdb/ResBufList.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGePlane.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>
#include <numbers>

namespace {

// Checks drawing-side behaviour against a real in-memory database, with one fixture for each of
// three areas. ActivePartFilter and DimensionModes build on PartFixture, which supplies the
// database and the part, and hold what they add by object id. Their helpers open an object, act on
// it and let it go, so that the code under test can open the same object afterwards. HatchSettings
// needs no part: it works on system variables and on queued dialog input, so its tests must first
// put both into a known state.
struct ActivePartFilter : PartFixture, ::testing::Test {
    // A block reference at (100, 0, 0) of model space (the part reached through it).
    TsDbObjectId blockRef()
    {
        return addEntity(new TsDbBlockReference(TsGePoint3d(100, 0, 0), db->modelSpaceId()));
    }
    // Hands a heap-allocated entity over to the database and closes it, so callers go on with the
    // id and must neither delete nor close the pointer. The checks are EXPECT because the ASSERT
    // macros only work in functions that return void.
    TsDbObjectId addEntity(TsDbEntity* e)
    {
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        TsDbObjectId id;
        EXPECT_EQ(ms->appendEntityObject(id, e), Tsrn::eOk);
        ms->close();
        e->close();
        return id;
    }
    // Passing a null reference leaves the drawing without an active part. The write-open
    // application object goes out of scope on return, before a filter has to look the active part
    // up.
    void setActive(const DbRef<TsFwPart>& p)
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(p);
    }
};

TEST_F(ActivePartFilter, TakesTheActivePartOnceAndSaysSoWhenThereIsNone)
{
    setActive(DbRef<TsFwPart>(part));
    TsKdActivePartViewEntFilter filter;
    EXPECT_EQ(filter.filterKind(), 0);
    std::vector<TsDbObjectId> shown;
    filter.createViewEntities(shown);
    EXPECT_EQ(shown, std::vector<TsDbObjectId>{part});
    EXPECT_FALSE(filter.adjustTransformRequired()) << "a top-level part";
    // Another active part later: the filter keeps showing its own.
    setActive(DbRef<TsFwPart>());
    // Without this the entry from createViewEntities would still be in the vector, and the
    // comparison below could not show that updateViewEntities delivered the part itself.
    shown.clear();
    filter.updateViewEntities(shown);
    EXPECT_EQ(shown, std::vector<TsDbObjectId>{part});

    TsRnOutput::instance().clear();
    TsKdActivePartViewEntFilter none;
    shown.clear();
    none.createViewEntities(shown);
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(TsRnOutput::instance().text().find("Active part not found."), std::string::npos);
    // The next check compares the whole text, so the "not found" message has to go first. The
    // listing names one part even though this filter never got one.
    TsRnOutput::instance().clear();
    none.list();
    EXPECT_EQ(TsRnOutput::instance().text(), "One part represented\n");
}

TEST_F(ActivePartFilter, SetViewEntitiesTakesExactlyOnePart)
{
    const TsDbObjectId line = addEntity(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    TsDbObjectId id;
    auto* filter = new TsKdActivePartViewEntFilter;
    // The database takes the filter over here, which is why the test ends with close() and not
    // with delete.
    ASSERT_EQ(db->addTsDbObject(id, filter), Tsrn::eOk);
    std::vector<TsDbObjectId> out;
    EXPECT_EQ(filter->setViewEntities({}, out), 1000);
    // The number of ids counts, not the number of different parts: the same part given twice is
    // refused like an empty set. A single id that is not a part, such as the line, is refused with
    // the same 1000.
    EXPECT_EQ(filter->setViewEntities({part, part}, out), 1000);
    EXPECT_EQ(filter->setViewEntities({line}, out), 1000);
    EXPECT_TRUE(filter->instance().part().isNull()) << "a refused set changes nothing";
    EXPECT_EQ(filter->setViewEntities({part}, out), 0);
    EXPECT_EQ(out, std::vector<TsDbObjectId>{part});
    EXPECT_EQ(filter->instance().part().id(), part);
    filter->close();
}

TEST_F(ActivePartFilter, MapsPicksPlanesAndAxesThroughTheInverseOfTheOccurrence)
{
    TsKdActivePartViewEntFilter filter{DbRef<TsFwPart>(part)};
    const TsDbObjectId ref = blockRef();
    // The occurrence is given as the part and the reference that places it. The reference stands
    // at x = 100, so the cached transform carries 100 in its x translation, and the adjust calls
    // below apply the inverse.
    filter.pofRestructureKLV4(part, ref);
    EXPECT_TRUE(filter.adjustTransformRequired());
    EXPECT_NEAR(filter.instance().cachedTransform()(0, 3), 100, 1e-12);

    TsGePlane plane(TsGePoint3d(110, 5, 0), TsGeVector3d(0, 0, 1));
    filter.adjustPlane(plane);
    // 110 in model space less the reference's 100 gives 10 in the part. A pure translation leaves
    // the normal as it was.
    EXPECT_NEAR(plane.pointOnPlane().x, 10, 1e-12);
    EXPECT_NEAR(plane.normal().z, 1, 1e-12);
    TsGeLine3d axis(TsGePoint3d(100, 0, 0), TsGeVector3d(0, 1, 0));
    filter.adjustAxis(axis);
    EXPECT_NEAR(axis.pointOnLine().x, 0, 1e-12);

    TsFwPickList picks;
    picks.pickPoint = TsGePoint3d(120, 3, 0);
    TsFwPickInfo nested;
    // A pick through a block reference: the outer entity is the reference, the part is the nested
    // one, and the path leads through the reference. Adjusting has to collapse this to the part
    // with an empty path, while the marker stays 7 and the pick point goes from x = 120 to 20.
    nested.entity = ref;
    nested.subEntity = part;
    nested.path = {ref};
    nested.marker = 7;
    picks.records = {nested};
    filter.adjustPicklist(picks);
    EXPECT_NEAR(picks.pickPoint.x, 20, 1e-12);
    ASSERT_EQ(picks.length(), 1);
    EXPECT_EQ(picks[0].entity, part) << "the part alone, in its own coordinates";
    EXPECT_TRUE(picks[0].path.empty());
    EXPECT_EQ(picks[0].marker, 7);
    // The list's view transform takes up the inverse as well, hence -100 and not 100.
    EXPECT_NEAR(picks.viewTransform(0, 3), -100, 1e-12);

    // The path runs from the innermost object outwards, part first and then the reference. Only
    // the reference is dropped; the face index 3 still means the same face of the part.
    TsDbFullSubentPath path(std::vector<TsDbObjectId>{part, ref}, TsDbSubentId(TsDb::kFaceSubentType, 3));
    filter.adjustSubentPath(path);
    EXPECT_EQ(path.objectIds(), std::vector<TsDbObjectId>{part});
    EXPECT_EQ(path.subentId().index(), 3);

    // A top-level part works in model space as it is.
    TsKdActivePartViewEntFilter top{DbRef<TsFwPart>(part)};
    TsGePlane same(TsGePoint3d(110, 5, 0), TsGeVector3d(0, 0, 1));
    top.adjustPlane(same);
    EXPECT_NEAR(same.pointOnPlane().x, 110, 1e-12);
}

TEST_F(ActivePartFilter, FilesTheOccurrence)
{
    TsKdActivePartViewEntFilter filter{DbRef<TsFwPart>(part)};
    const TsDbObjectId ref = blockRef();
    filter.pofRestructureKLV4(part, ref);
    TsDbDwgFiler out(TsDb::kFileFiler, db);
    ASSERT_EQ(filter.dwgOutFields(&out), Tsrn::eOk);
    TsKdActivePartViewEntFilter back;
    TsDbDwgFiler in(TsDb::kFileFiler, db);
    // A second filer on the same bytes reads from the start, and a fresh filter takes them in, so
    // nothing can be left over from the one that wrote.
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.instance().idArray(), (std::vector<TsDbObjectId>{part, ref}));
    EXPECT_TRUE(back.adjustTransformRequired());
}

// A drawing older than 1.2.0.19 filed the filter's part alone (the engine's reference
// filing), without its occurrence: it reads as the part at top level.
TEST_F(ActivePartFilter, AnOlderDrawingFiledThePartAloneAndReadsItAtTopLevel)
{
    {
        TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
        ASSERT_NE(info, nullptr);
        TsFwNamedAppl* record = nullptr;
        ASSERT_EQ(tsdbOpenObject(record, info->getNamedAppl(), TsDb::kForWrite), Tsrn::eOk);
        record->version = TsFwVersion(1, 2, 0, 18);
        record->close();
        info->clearAppl();
    }
    ASSERT_TRUE(TsFwAppl::getDatabaseVersion(db) < TsFwVersion(1, 2, 0, 19));

    // The old layout by hand: the base filter's fields (model changed), the part as the
    // engine's reference (no external anchor, then the id), and a value after it.
    TsKdActivePartViewEntFilter base;
    base.setModelHasChanged(true);
    TsDbDwgFiler out(TsDb::kFileFiler, db);
    // The qualified call bypasses the virtual override, which would go on to write this filter's
    // own fields. The two writes after it stand in for those fields in the old layout.
    ASSERT_EQ(base.TsKdViewEntityFilter::dwgOutFields(&out), Tsrn::eOk);
    out.writeBool(false);
    out.writeSoftPointerId(part);
    out.writeInt32(4711);

    TsKdActivePartViewEntFilter back;
    TsDbDwgFiler in(TsDb::kFileFiler, db);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_TRUE(back.modelHasChanged());
    EXPECT_EQ(back.instance().idArray(), (std::vector<TsDbObjectId>{part}));
    TsGeMatrix3d m;
    back.instance().transform(m);
    EXPECT_TRUE(m.isIdentity());
    EXPECT_FALSE(back.adjustTransformRequired());
    std::int32_t after = 0;
    // Reading 4711 here proves that the old branch consumed exactly the fields that were filed.
    // One field too many or too few would shift everything that follows the filter in a drawing.
    ASSERT_EQ(in.readInt32(&after), Tsrn::eOk);
    EXPECT_EQ(after, 4711);
}

TEST_F(ActivePartFilter, AViewOfTheActivePartFollowsThatPart)
{
    setActive(DbRef<TsFwPart>(part));
    TsDbObjectId view;
    std::string why;
    ASSERT_EQ(tskdCreateFilteredBaseView(db, new TsKdActivePartViewEntFilter, {0, 0, -1}, 1, {200, 150, 0},
                                         db->paperSpaceId(), {}, view, why),
              TsMe::eOk)
        << why;
    DbRef<TsKdDwgView> v(view, TsDb::kForRead);
    ASSERT_TRUE(v.isOpen());
    EXPECT_EQ(v->viewedObject(), part);
    DbRef<TsKdViewEntityFilter> f(v->getFilter(), TsDb::kForRead);
    ASSERT_TRUE(f.isOpen());
    EXPECT_EQ(f->filterKind(), 0);
    // Seen along z, the plate shows only the four edges of its square outline.
    EXPECT_EQ(tskdCountCurves(v.get(), false).total(), 4);

    setActive(DbRef<TsFwPart>());
    TsDbObjectId none;
    EXPECT_EQ(tskdCreateFilteredBaseView(db, new TsKdActivePartViewEntFilter, {0, 0, -1}, 1, {200, 150, 0},
                                         db->paperSpaceId(), {}, none, why),
              TsMe::eFail);
    EXPECT_EQ(why, "the view's filter gives no object");
}

// A host dimension of the part's sketch: "FW_SKETCHDIM" naming the part and its
// parameter "width" (= 40).
struct DimensionModes : PartFixture, ::testing::Test {
    TsDbObjectId dim;
    DbRef<TsFwParam> width;
    TsFwDimensionXProtocol protocol;
    // The parameter is made in a block of its own so that the part is no longer held open when
    // addParameterData is given its id. The dimension stays open until that data is on it.
    // Failures are reported with EXPECT since ASSERT cannot be used in a constructor.
    DimensionModes()
    {
        {
            DbRef<TsFwPart> p(part, TsDb::kForRead);
            EXPECT_EQ(TsFwParam::make(width, "width", p->paramScope(), "40"), Fw::eOk);
        }
        auto* d = new TsDbAlignedDimension({0, 0, 0}, {40, 0, 0}, {20, -5, 0});
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        EXPECT_EQ(ms->appendEntityObject(dim, d), Tsrn::eOk);
        ms->close();
        EXPECT_EQ(addParameterData(part, width, d), Fw::eOk);
        d->close();
    }
    // Runs fn on the dimension open for write.
    template <class Fn>
    void with(Fn fn)
    {
        DbRef<TsDbDimension> d(dim, TsDb::kForWrite);
        ASSERT_TRUE(d.isOpen());
        fn(d.get());
    }
    std::string text()
    {
        DbRef<TsDbDimension> d(dim, TsDb::kForRead);
        return d->dimensionText();
    }
    // Returns whether the dimension carries any display data at all; mode is -1 when there is no
    // item 1070. A caller should therefore test the result before it trusts the mode.
    bool stored(std::int64_t& mode)
    {
        DbRef<TsDbDimension> d(dim, TsDb::kForRead);
        const ResBufList l = d->xData(kDimViewDispApp);
        const TsResBufItem* v = l.find(1070);
        mode = v != nullptr ? v->asInt() : -1;
        return !l.isEmpty();
    }
};

TEST_F(DimensionModes, ModesSetTheTextAndModeZeroIsNeverStored)
{
    std::int64_t mode = 0;
    with([&](TsDbDimension* d) { protocol.setDimViewDisplay(d, 1); });
    EXPECT_EQ(text(), "width");
    ASSERT_TRUE(stored(mode));
    EXPECT_EQ(mode, 1);
    with([&](TsDbDimension* d) { protocol.setDimViewDisplay(d, 2); });
    EXPECT_EQ(text(), "width=40");
    ASSERT_TRUE(stored(mode));
    EXPECT_EQ(mode, 2);
    // The same mode again only applies it: a text changed meanwhile is put back.
    with([&](TsDbDimension* d) { d->setDimensionText("edited"); });
    with([&](TsDbDimension* d) { protocol.setDimViewDisplay(d, 2); });
    EXPECT_EQ(text(), "width=40");
    // Mode 0: the dimension's own text back and no display data left.
    with([&](TsDbDimension* d) { protocol.setDimViewDisplay(d, 0); });
    EXPECT_EQ(text(), "");
    EXPECT_FALSE(stored(mode));
}

TEST_F(DimensionModes, AStoredValueOutOfRangeRefreshesAsModeZero)
{
    with([&](TsDbDimension* d) {
        // Setting mode 1 first creates the data, so that find(1070) has an item to change. The
        // edited list must go back through setXData before the refresh. 7 is none of the modes 0,
        // 1 and 2, and the text comes out as mode 0 gives it.
        protocol.setDimViewDisplay(d, 1);
        ResBufList l = d->xData(kDimViewDispApp);
        l.find(1070)->value = std::int64_t(7);
        ASSERT_EQ(d->setXData(l), Tsrn::eOk);
        protocol.refreshDimViewDisplay(d);
    });
    EXPECT_EQ(text(), "");
    with([&](TsDbDimension* d) {
        ResBufList l = d->xData(kDimViewDispApp);
        // This relies on the refresh above having left the data in place: falling back to mode 0
        // does not erase it, as setting mode 0 does. With 2 stored, the next refresh shows name
        // and value again.
        l.find(1070)->value = std::int64_t(2);
        ASSERT_EQ(d->setXData(l), Tsrn::eOk);
        protocol.refreshDimViewDisplay(d);
    });
    EXPECT_EQ(text(), "width=40");
}

TEST_F(DimensionModes, ModeZeroWithoutDataTurnsAParameterTextIntoTheMeasurement)
{
    struct Case {
        const char* before;
        const char* after;
    };
    // Of these four only "width=40", the exact form that mode 2 writes, becomes the measurement
    // "<>". Added blanks, a text around "<>" and the name of another parameter count as the user's
    // own text and stay.
    const Case cases[] = {{"width=40", "<>"}, {"width = 40", "width = 40"}, {"<> mm", "<> mm"}, {"height=3", "height=3"}};
    for (const Case& c : cases) {
        with([&](TsDbDimension* d) {
            d->setDimensionText(c.before);
            protocol.setDimViewDisplay(d, 0);
        });
        EXPECT_EQ(text(), c.after) << c.before;
        std::int64_t mode = 0;
        EXPECT_FALSE(stored(mode)) << c.before;
    }
}

TEST_F(DimensionModes, ADimensionOfNoSketchIsNeverChangedAndAttachLinksOrUnlinks)
{
    DbRef<TsDbDimension> plain(dim, TsDb::kForWrite);
    // Unlinking removes the sketch data that the fixture attached. The text set next is the one
    // that mode 0 would turn into "<>" on a linked dimension, so finding it unchanged shows that
    // the missing link stops all three calls.
    protocol.attachDimensionData(false, plain.get(), TsDbObjectId(), TsDbObjectId());
    EXPECT_TRUE(plain->xData(kSketchDimApp).isEmpty());
    plain->setDimensionText("width=40");
    protocol.setDimViewDisplay(plain.get(), 1);
    protocol.setDimViewDisplay(plain.get(), 0);
    protocol.refreshDimViewDisplay(plain.get());
    EXPECT_EQ(plain->dimensionText(), "width=40");
    EXPECT_TRUE(plain->xData(kDimViewDispApp).isEmpty());
    protocol.attachDimensionData(true, plain.get(), part, width.id());
    EXPECT_EQ(sketchDimParamName(plain.get()), "width");
    // A null dimension must simply be passed over; there is nothing to compare, the call only has
    // to return.
    protocol.attachDimensionData(true, nullptr, part, width.id());
}

struct HatchSettings : ::testing::Test {
    void SetUp() override { set("ANSI31", 1, 0, 1, 0); }
    // One resbuf serves all five variables, so restype has to change together with the union
    // member being filled. The name is copied because rstring points to non-const characters, and
    // the copy must live until tsedSetVar returns.
    static void set(const char* name, double scale, double angle, double spacing, short twice)
    {
        resbuf rb{};
        rb.restype = TSRT_REAL;
        rb.resval.rreal = scale;
        tsedSetVar("HPSCALE", &rb);
        rb.resval.rreal = angle;
        tsedSetVar("HPANG", &rb);
        rb.resval.rreal = spacing;
        tsedSetVar("HPSPACE", &rb);
        rb.restype = TSRT_SHORT;
        rb.resval.rint = twice;
        tsedSetVar("HPDOUBLE", &rb);
        std::string n = name;
        rb.restype = TSRT_STR;
        rb.resval.rstring = n.data();
        tsedSetVar("HPNAME", &rb);
    }
    // Joins the five values into one string, each followed by a blank; after SetUp that is "ANSI31
    // 1.0000 0.0000 1.0000 0 ". Reals are cut to four decimals so that they compare as text. A
    // string value belongs to the caller and is freed once copied.
    static std::string vars()
    {
        std::string out;
        for (const char* v : {"HPNAME", "HPSCALE", "HPANG", "HPSPACE", "HPDOUBLE"}) {
            resbuf rb{};
            tsedGetVar(v, &rb);
            char s[64];
            if (rb.restype == TSRT_STR) {
                out += rb.resval.rstring;
                std::free(rb.resval.rstring);
            } else if (rb.restype == TSRT_SHORT) {
                out += std::to_string(rb.resval.rint);
            } else {
                std::snprintf(s, sizeof s, "%.4f", rb.resval.rreal);
                out += s;
            }
            out += " ";
        }
        return out;
    }
    // Drops whatever an earlier dialog left unread, then queues the lines for the next one. A
    // directive that is not accepted is reported with its text.
    static void queue(const std::vector<std::string>& lines)
    {
        TsRnInput::instance().clear();
        for (const std::string& l : lines)
            EXPECT_TRUE(TsRnInput::instance().runDirective("dialog " + l)) << l;
    }
};

TEST_F(HatchSettings, OkWritesTheFiveVariablesAndCancelNone)
{
    TsFwInternalApi api;
    set("NET", 2, std::numbers::pi / 2, 4, 1);
    queue({"show 103", "type 101 ANSI37", "type 102 0.5", "type 103 30", "click 105", "ok"});
    EXPECT_EQ(api.editHatchSettings(nullptr), 1);
    // The angle is typed in degrees and stored in radians: 30 becomes 0.5236. The click turns the
    // double setting from 1 to 0, and the spacing, which nobody typed, keeps its 4.
    EXPECT_EQ(vars(), "ANSI37 0.5000 0.5236 4.0000 0 ");

    // Values are typed before the cancel, so the unchanged variables show that the dialog writes
    // on ok and not while it is being filled in.
    queue({"type 101 DOTS", "type 102 9", "cancel"});
    EXPECT_EQ(api.editHatchSettings(nullptr), 0);
    EXPECT_EQ(vars(), "ANSI37 0.5000 0.5236 4.0000 0 ");
    // No line left: cancelled, nothing written.
    TsRnInput::instance().clear();
    EXPECT_EQ(api.editHatchSettings(nullptr), 0);
    EXPECT_EQ(vars(), "ANSI37 0.5000 0.5236 4.0000 0 ");
}

} // namespace
