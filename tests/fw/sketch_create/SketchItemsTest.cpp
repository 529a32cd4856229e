// What each kind of selected host entity becomes in a new sketch: records made,
// the entity's handle kept through the swap to the sketch entity, refusals named
// and counted, and a refused selection list leaving the drawing as it was.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPartInstance.h"
#include "sketch/TsFwSketchEntities.h"
#include "sketch/TsFwVirtualGeometry.h"
#include "sketch/commands/FwSketchFromSelection.h"
#include "sketch/commands/FwSketchItems.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyFaceMesh.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsme/SelectionSet.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {
// Feeds host entities to collectSketchItems and to its list and selection-set variants, then
// compares the sketch records made, the text printed and the class that the entity's id names
// afterwards. ItemsFixture supplies a drawing with an active part and the helpers that reduce
// records and ids to short strings. Converting an entity can replace or erase it, so handles,
// points and counts must be read before the call under test. Printed text gathers in one shared
// output object, which is cleared before a call whose messages are checked. The list variant
// undoes its work on a refusal, while the set variant keeps what it could convert.
constexpr double kTwoPi = 6.283185307179586;

struct ItemsFixture : PartFixture {
    // Setup sits in the constructor because the tests create the fixture as a plain local
    // variable. The output is cleared last so that messages from the setup do not show up in
    // printed().
    ItemsFixture()
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        TsRnOutput::instance().clear();
    }
    TsDbObjectId lwPolyline(const std::vector<TsGePoint2d>& pts, const std::vector<double>& bulges, bool closed)
    {
        auto* p = new TsDbPolyline;
        // Vertices beyond the end of the bulge list get 0, a straight segment, so an empty list
        // means straight sides throughout. A bulge belongs to the segment that starts at its
        // vertex.
        for (std::size_t i = 0; i < pts.size(); ++i)
            p->addVertexAt(static_cast<unsigned>(i), pts[i], i < bulges.size() ? bulges[i] : 0.0);
        p->setClosed(closed);
        return add(p);
    }
    // The records' classes, in order, as their short names.
    static std::string kinds(const std::vector<TsDbObjectId>& records)
    {
        // A record that cannot be opened becomes "?", and a class without a short name appears
        // under its full name, so a mismatch shows in the failure text what was really made.
        std::string out;
        for (const TsDbObjectId& r : records) {
            DbRef<TsDbObject> o(r, TsDb::kForRead);
            const std::string n = o.isOpen() ? o->isA()->name() : "?";
            const std::string shortName = n == "TsFwVirtualBoundedLineTsrn"      ? "line"
                                          : n == "TsFwVirtualArcTsrn"            ? "arc"
                                          : n == "TsFwVirtualCircleTsrn"         ? "circle"
                                          : n == "TsFwVirtualEllipseTsrn"        ? "ellipse"
                                          : n == "TsFwVirtualBoundedEllipseTsrn" ? "ellipse-arc"
                                          : n == "TsFwVirtualBoundedSplineTsrn"  ? "spline"
                                                                                 : n;
            out += (out.empty() ? "" : " ") + shortName;
        }
        return out;
    }
    static std::string className(const TsDbObjectId& id)
    {
        // An id that no longer opens for reading is reported as "erased", the word the table below
        // uses for an entity replaced by several records.
        DbRef<TsDbObject> o(id, TsDb::kForRead);
        return o.isOpen() ? o->isA()->name() : "erased";
    }
    static std::string handleOf(const TsDbObjectId& id)
    {
        DbRef<TsDbObject> o(id, TsDb::kForRead);
        return o.isOpen() ? o->getDbHandle().toString() : "";
    }
    int collect(const TsDbObjectId& id, std::vector<TsDbObjectId>& records)
    {
        // The collector takes a TdsName, so the id is converted first. Both matrices are the
        // identity, which leaves sketch and world coordinates the same.
        TdsName name = {0, 0};
        EXPECT_EQ(tsdbGetTdsName(name, id), Tsrn::eOk);
        return collectSketchItems(name, TsGeMatrix3d(), TsGeMatrix3d(), records);
    }
    int modelSpaceCount() const
    {
        // Opened through a raw pointer rather than a DbRef, so both the iterator's delete and the
        // record's close have to be done by hand.
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForRead);
        int n = 0;
        TsDbBlockTableRecordIterator* it = nullptr;
        ms->newIterator(it);
        for (; !it->done(); it->step())
            ++n;
        delete it;
        ms->close();
        return n;
    }
};

// Returns the text gathered since the last clear, not just that of the latest call.
std::string printed() { return TsRnOutput::instance().text(); }
} // namespace

// One row per kind of entity: what collectSketchItems answers, which records it
// makes, what is printed, and what the entity's handle names afterwards.
TEST(SketchItems, EachKindOfEntityBecomesItsRecordsOrIsRefusedByName)
{
    struct Row {
        const char* what;
        std::function<TsDbObjectId(ItemsFixture&)> make;
        // 1 means the entity was accepted, even if it yields no record, as with a line of no
        // length; 0 means it was refused.
        int answer;
        const char* records;
        const char* said;       // printed, or "" for nothing
        // A single record keeps the id alive under a sketch class, several records leave it
        // erased, and no record leaves the host's class in place.
        const char* classAfter; // the class the entity's id names afterwards
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Row> rows = {
        {"line", [](ItemsFixture& f) { return f.add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0))); }, 1,
         "line", "", "TsFwLine"},
        {"line of no length",
         [](ItemsFixture& f) { return f.add(new TsDbLine(TsGePoint3d(1, 1, 0), TsGePoint3d(1, 1, 0))); }, 1, "", "",
         "TsDbLine"},
        {"closed lightweight polyline with a bulge",
         [](ItemsFixture& f) {
             // The bulge of 1, a half circle, sits on vertex 1, so the second side from (4,0) to
             // (4,2) is the arc. Closing adds the fourth segment back to (0,0), hence "line arc
             // line line".
             return f.lwPolyline({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, {0, 1, 0, 0}, true);
         },
         1, "line arc line line", "", "erased"},
        {"heavy 2D polyline",
         [](ItemsFixture& f) {
             // The final true closes the polyline, so three vertices give three lines.
             return f.add(new TsDb2dPolyline(TsDb::k2dSimplePoly, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, 0.0, true));
         },
         1, "line line line", "", "erased"},
        {"spline through fit points",
         [](ItemsFixture& f) {
             return f.add(new TsDbSpline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}));
         },
         1, "spline", "", "TsFwSpline"},
        {"spline of two equal control points",
         [](ItemsFixture& f) {
             // The second and third control points are both (1,1,0), and that alone is what this
             // row varies: the knots are a regular clamped set, 4 points + degree 3 + 1 = 8.
             return f.add(new TsDbSpline(3, false, false, false, {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {3, 0, 0}},
                                         {0, 0, 0, 0, 1, 1, 1, 1}, {}));
         },
         0, "", "Invalid spline curve for sketch.", "TsDbSpline"},
        {"ellipse closed at 2pi",
         [](ItemsFixture& f) {
             // The parameter range covers the full turn, so the record is a whole ellipse.
             return f.add(
                 new TsDbEllipse(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(2, 0, 0), 0.5, 0, kTwoPi));
         },
         1, "ellipse", "", "TsFwEllipse"},
        {"ellipse open by 1e-9",
         [](ItemsFixture& f) {
             // Falling short of the full turn by as little as 1e-9 already gives a bounded record,
             // so the closing test is tighter than that. The entity itself becomes a TsFwEllipse
             // in both rows.
             return f.add(new TsDbEllipse(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(2, 0, 0), 0.5, 0,
                                          kTwoPi - 1e-9));
         },
         1, "ellipse-arc", "", "TsFwEllipse"},
        {"polyface mesh", [](ItemsFixture& f) { return f.add(new TsDbPolyFaceMesh); }, 0, "",
         "Invalid item type for sketch: TsDbPolyFaceMesh", "TsDbPolyFaceMesh"},
        {"polyline with a NaN bulge",
         [nan](ItemsFixture& f) {
             // One bad segment refuses the whole polyline: the other two sides are plain lines,
             // yet no record remains and the entity keeps its class.
             return f.lwPolyline({{0, 0}, {4, 0}, {4, 2}}, {nan, 0, 0}, true);
         },
         0, "", "no finite curve", "TsDbPolyline"},
        {"polyline with a bulge of 1e300",
         [](ItemsFixture& f) {
             // This bulge is finite, but its square is not: the radius chord*(1+b*b)/(4*b) needs
             // 1e600, beyond the range of a double. Testing the input for NaN or infinity would
             // not catch it.
             return f.lwPolyline({{0, 0}, {4, 0}, {4, 2}}, {1e300, 0, 0}, true);
         },
         0, "", "no finite curve", "TsDbPolyline"},
        {"polyline of one vertex",
         [](ItemsFixture& f) {
             // One vertex makes no segment. That counts as accepted with nothing to do, so there
             // is no message and the polyline stays.
             return f.lwPolyline({{1, 1}}, {}, false);
         },
         1, "", "", "TsDbPolyline"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a fixture of its own, so an entity converted by one row cannot affect the
        // next.
        ItemsFixture f;
        const TsDbObjectId id = row.make(f);
        // Taken before collecting, because the swap to a sketch entity is required to carry this
        // handle over.
        const std::string handle = f.handleOf(id);
        TsRnOutput::instance().clear();
        std::vector<TsDbObjectId> records;
        EXPECT_EQ(f.collect(id, records), row.answer);
        EXPECT_EQ(ItemsFixture::kinds(records), row.records);
        // Silence is checked exactly, while a message only has to contain the expected text.
        if (*row.said == '\0')
            EXPECT_EQ(printed(), "");
        else
            EXPECT_NE(printed().find(row.said), std::string::npos) << printed();
        EXPECT_EQ(ItemsFixture::className(id), row.classAfter);
        // An erased entity cannot be opened to read its handle, so those rows skip the comparison.
        if (std::string(row.classAfter) != "erased")
            EXPECT_EQ(f.handleOf(id), handle);
    }
}

// A polyline's segments keep their place in space whichever way its normal points.
TEST(SketchItems, APolylineTurnedAwayFromTheSketchKeepsItsSegmentsInPlace)
{
    ItemsFixture f;
    auto* p = new TsDbPolyline;
    p->addVertexAt(0, TsGePoint2d(0, 0));
    // The bulge applies from (4,0) to (4,4). The polyline is left open, so its three vertices give
    // two segments, a line and an arc.
    p->addVertexAt(1, TsGePoint2d(4, 0), 1.0);
    p->addVertexAt(2, TsGePoint2d(4, 4));
    p->setNormal(TsGeVector3d(0, 0, -1));
    const TsDbObjectId id = f.add(p);
    std::vector<TsGePoint3d> before;
    {
        // World points are read from the polyline itself, since with the normal turned over its
        // plane coordinates need not equal world x and y. The block closes it again before collect
        // works on it.
        DbRef<TsDbPolyline> pl(id, TsDb::kForRead);
        for (unsigned i = 0; i < 3; ++i) {
            TsGePoint3d w;
            pl->getPointAt(i, w);
            before.push_back(w);
        }
    }
    std::vector<TsDbObjectId> records;
    ASSERT_EQ(f.collect(id, records), 1);
    ASSERT_EQ(ItemsFixture::kinds(records), "line arc");
    DbRef<TsFwVirtualGeometry> first(records[0], TsDb::kForWrite);
    DbRef<TsDbEntity> e;
    ASSERT_EQ(first->sketchEntity(e), Fw::eOk);
    DbRef<TsDbLine> line(e.id(), TsDb::kForRead);
    ASSERT_TRUE(line.isOpen());
    EXPECT_TRUE(line->startPoint().isEqualTo(before[0]));
    EXPECT_TRUE(line->endPoint().isEqualTo(before[1]));
    // The arc still runs between the same two vertices.
    DbRef<TsFwVirtualGeometry> second(records[1], TsDb::kForWrite);
    DbRef<TsDbEntity> a;
    ASSERT_EQ(second->sketchEntity(a), Fw::eOk);
    DbRef<TsDbArc> arc(a.id(), TsDb::kForRead);
    ASSERT_TRUE(arc.isOpen());
    TsGePoint3d s, t;
    arc->getStartPoint(s);
    arc->getEndPoint(t);
    // An arc's direction depends on its normal, so its start and end may come out swapped against
    // the polyline's order. Either order is accepted as long as the two points match.
    EXPECT_TRUE((s.isEqualTo(before[1]) && t.isEqualTo(before[2])) ||
                (s.isEqualTo(before[2]) && t.isEqualTo(before[1])));
}

// The list variant refuses at its third entity: the two lines before it stay the
// host's own lines, and no record is left in the drawing.
TEST(SketchItems, ARefusedSelectionListLeavesTheDrawingAsItWas)
{
    ItemsFixture f;
    const TsDbObjectId a = f.add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0)));
    const TsDbObjectId b = f.add(new TsDbLine(TsGePoint3d(4, 0, 0), TsGePoint3d(4, 4, 0)));
    const TsDbObjectId pl = f.lwPolyline({{0, 0}, {-4, 0}, {-4, -4}}, {}, false);
    const TsDbObjectId mesh = f.add(new TsDbPolyFaceMesh);
    // Counted once the four test entities are in, so any record left behind by the refused call
    // would raise the number.
    const int count = f.modelSpaceCount();
    const std::string ha = f.handleOf(a), hb = f.handleOf(b);
    std::vector<TsDbObjectId> records;
    // The mesh comes last, so the two lines and the polyline stand ahead of it in the list. They
    // must still end up with their host classes, and the caller's vector must be empty.
    EXPECT_EQ(collectSketchItemsFromSelection({a, b, pl, mesh}, TsGeMatrix3d(), TsGeMatrix3d(), records),
              kInvalidSketchItem);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(ItemsFixture::className(a), "TsDbLine");
    EXPECT_EQ(ItemsFixture::className(b), "TsDbLine");
    EXPECT_EQ(ItemsFixture::className(pl), "TsDbPolyline");
    EXPECT_EQ(f.handleOf(a), ha);
    EXPECT_EQ(f.handleOf(b), hb);
    EXPECT_EQ(f.modelSpaceCount(), count);
    DbRef<TsFwConstraintGroup> group;
    // The same refusal through the group builder: no group is handed out, and the line before the
    // mesh is again a host line.
    EXPECT_EQ(makeConstraintGroupForSketch(std::vector<TsDbObjectId>{a, mesh}, TsGeMatrix3d(), group),
              kInvalidSketchItem);
    EXPECT_TRUE(group.isNull());
    EXPECT_EQ(ItemsFixture::className(a), "TsDbLine");

    // Without the mesh every entity is taken.
    EXPECT_EQ(collectSketchItemsFromSelection({a, b, pl}, TsGeMatrix3d(), TsGeMatrix3d(), records), Fw::eOk);
    EXPECT_EQ(ItemsFixture::kinds(records), "line line line line");
    EXPECT_EQ(ItemsFixture::className(a), "TsFwLine");
}

// The plain set takes what it can: a mesh (named) and a dimension beside a
// polyline are filtered, a part is passed uncounted; the list passes a dimension
// without a word.
TEST(SketchItems, APlainSelectionCountsWhatItFilters)
{
    ItemsFixture f;
    const TsDbObjectId pl = f.lwPolyline({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, {}, true);
    const TsDbObjectId mesh = f.add(new TsDbPolyFaceMesh);
    const TsDbObjectId dim =
        f.add(new TsDbAlignedDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0), TsGePoint3d(2, -1, 0)));
    tds_name ss = {0, 0};
    ASSERT_EQ(tsrnMakeSelection({pl, mesh, dim}, ss), TSRT_NORM);
    std::vector<TsDbObjectId> records;
    long filtered = 0;
    // The answer reports the invalid mesh, yet the four sides of the rectangle are still in
    // records. A caller must not read this answer as "nothing was collected".
    EXPECT_EQ(collectSketchItemsFromSet(SelectionSet(ss), TsGeMatrix3d(), TsGeMatrix3d(), records, filtered),
              kInvalidSketchItem);
    // The mesh and the dimension make up the 2; the polyline was converted and is not counted.
    EXPECT_EQ(filtered, 2);
    EXPECT_EQ(ItemsFixture::kinds(records), "line line line line");
    EXPECT_NE(printed().find("TsDbPolyFaceMesh"), std::string::npos);
    tsedSSFree(ss);
    // Cleared by hand because the set variant left its four lines here, and the next check expects
    // an empty vector.
    records.clear();
    TsRnOutput::instance().clear();
    EXPECT_EQ(collectSketchItemsFromSelection({dim}, TsGeMatrix3d(), TsGeMatrix3d(), records), Fw::eOk);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(printed(), "");

    // The part (as ALL takes it) is passed and not counted among the items.
    tds_name only = {0, 0};
    // Three entities are selected, but the part does not count: the message speaks of 2 items, the
    // mesh and the line. The mesh is the 1 filtered, which leaves the line for the sketch.
    ASSERT_EQ(tsrnMakeSelection({mesh, f.add(new TsDbLine(TsGePoint3d(9, 9, 0), TsGePoint3d(9, 12, 0))), f.part}, only),
              TSRT_NORM);
    TsRnOutput::instance().clear();
    DbRef<TsFwConstraintGroup> group;
    DbRef<TsFwDatumOrientedPlane> plane;
    // Unlike collectSketchItemsFromSet above, building the group from a set answers eOk although
    // the mesh was filtered out; the count is reported in the printed text.
    EXPECT_EQ(makeConstraintGroupForSketch(SelectionSet(only), TsGeMatrix3d(), group, plane), Fw::eOk);
    EXPECT_NE(printed().find("2 items selected, 1 filtered"), std::string::npos) << printed();
    tsedSSFree(only);
}
