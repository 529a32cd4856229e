// Paper-space cut lines over a parent view: coordinates bound to projected
// geometry follow it, the validators, the model-space wire, erase and clone.
#include "ProfileTestSupport.h"
#include "SketchGeomSupport.h"

#include "profile/FwSectionLink.h"
#include "profile/PSCutlineValidator.h"
#include "profile/TsFwPSCutline.h"

#include <kd/TsKdDwgView.h>
#include <kd/TsKdScope.h>
#include <kd/TsKdSection.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGePoint2d.h>

#include <gtest/gtest.h>

namespace {

// A parent view at half scale shifted by (100, 50) on the sheet, showing a
// hole (circle r 3 at model (10,10): sheet (105,55)) and an edge from model
// (0,-20) to (20,-20) (sheet (100,40) to (110,40), middle (105,40)); a
// section view looking along model +y; a section of that view.
struct ViewedCutline : ProfileFixture {
    // The three form a chain: the section is made on the view, and the view names the parent.
    // Clearing the parent of the view therefore cuts the section off from the projected geometry.
    TsDbObjectId parent, view, section;
    // Ids of the two entities within the parent's display, kept so that a test can find and move
    // them later.
    std::int32_t hole = 0, edge = 0;
    ViewedCutline()
    {
        static const bool registered =
            (TsFwPSCutline::desc(), TsFwAlignedSecPSCutline::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        auto* p = new TsKdDwgView;
        // The scaling applies first and the shift second: model (10,10) becomes (5,5) and then
        // sheet (105,55). In the other order the shift would be halved too.
        p->setModelToPaper(TsGeMatrix3d::translation({100, 50, 0}) * TsGeMatrix3d::scaling(0.5));
        EXPECT_EQ(db->addTsDbObject(parent, p), Tsrn::eOk);
        hole = p->getDisplay()->addViewEntity(std::make_unique<TsKdViewEdgeCircle>(TsGePoint3d(10, 10, 0), 3.0));
        edge = p->getDisplay()->addViewEntity(
            std::make_unique<TsKdViewEdgeLine>(TsGePoint3d(0, -20, 0), TsGePoint3d(20, -20, 0)));
        p->close();
        auto* v = new TsKdDwgView;
        EXPECT_EQ(db->addTsDbObject(view, v), Tsrn::eOk);
        v->setParentView(parent);
        // The validators judge a cut against this direction, so on the sheet a segment running in
        // y lies along the view and one running in x lies across it.
        v->setViewDirection(TsGeVector3d(0, 1, 0));
        v->close();
        auto* s = new TsKdSection(view, 0);
        EXPECT_EQ(db->addTsDbObject(section, s), Tsrn::eOk);
        s->close();
    }
    // C selects the plain or the aligned cut line. A bulge belongs to the segment that starts at
    // its vertex, and a list shorter than the points leaves the remaining segments straight.
    template <class C = TsFwPSCutline>
    TsDbObjectId cutline(const std::vector<TsGePoint2d>& points, TsDbObjectId& pline,
                         const std::vector<double>& bulges = {})
    {
        auto* p = new TsDbPolyline(0);
        for (unsigned i = 0; i < points.size(); ++i)
            EXPECT_EQ(p->addVertexAt(i, points[i], i < bulges.size() ? bulges[i] : 0.0), Tsrn::eOk);
        pline = addToModelSpace(db, p);
        TsDbObjectId id;
        auto* c = new C(pline);
        EXPECT_EQ(db->addTsDbObject(id, c), Tsrn::eOk);
        // Through its section the cut line reaches the view and the parent view, which validity
        // and the wire depend on.
        c->setOwningSection(section);
        c->close();
        return id;
    }
    // Moves the geometry in model coordinates, so sheet positions change by half as much. With the
    // default edgeY the edge stays where the constructor put it. The parent is closed again on
    // return, before a cut line evaluates against it.
    void moveParentEntities(const TsGePoint3d& holeCentre, double edgeY = -20)
    {
        DbRef<TsKdDwgView> p(parent, TsDb::kForWrite);
        dynamic_cast<TsKdViewEdgeCircle*>(p->getDisplay()->findViewEntity(hole))->setCenter(holeCentre);
        dynamic_cast<TsKdViewEdgeLine*>(p->getDisplay()->findViewEntity(edge))
            ->set(TsGePoint3d(0, edgeY, 0), TsGePoint3d(20, edgeY, 0));
    }
};

TEST(PaperSpaceCutlineView, BoundCoordinatesFollowTheHoleAndTheEdgeMiddleAndCarryAlongAxisSegments)
{
    ViewedCutline f;
    TsDbObjectId pline;
    // A staircase: its second vertex on the hole's x, its first near the edge in y.
    const TsDbObjectId id = f.cutline({{90, 40.001}, {105, 40.001}, {105, 70}, {120, 70}}, pline);
    DbRef<TsFwPSCutline> c(id, TsDb::kForWrite);
    // Binding takes the section view, while the update further down takes the parent view whose
    // geometry is followed.
    ASSERT_EQ(c->polyline2PSCutline(f.view), Fw::eOk);
    EXPECT_EQ(c->vertices()[1].x.kind, TsFwPSCutline::kBound) << "x bound to the hole's centre";
    // The vertex lies at 40.001 and the edge at 40 on the sheet, so a coordinate need not match
    // exactly to be bound.
    EXPECT_EQ(c->vertices()[0].y.kind, TsFwPSCutline::kBound) << "y bound to the edge";
    // This vertex has the same x of 105 as the bound one before it. It can stay free because the
    // vertical segment between them carries it along.
    EXPECT_EQ(c->vertices()[2].x.kind, TsFwPSCutline::kFree) << "one binding per pass";

    // The hole moves 4 right (sheet x 107), the edge 4 down (sheet y 38).
    f.moveParentEntities(TsGePoint3d(14, 10, 0), -24);
    // Evaluates the bound references, spreads the results along the axis-parallel segments and
    // writes the vertices to the polyline. The hole gives 14 / 2 + 100 = 107 and the edge gives
    // -24 / 2 + 50 = 38.
    ASSERT_EQ(c->PSCutline2Polyline(f.parent), Tsrn::eOk);
    EXPECT_DOUBLE_EQ(c->vertices()[1].x.coordinate, 107);
    EXPECT_DOUBLE_EQ(c->vertices()[2].x.coordinate, 107) << "the vertical segment moves along";
    EXPECT_DOUBLE_EQ(c->vertices()[0].y.coordinate, 38);
    EXPECT_DOUBLE_EQ(c->vertices()[1].y.coordinate, 38) << "the horizontal segment moves along";
    c.release();
    DbRef<TsDbPolyline> p(pline, TsDb::kForRead);
    TsGePoint2d v2;
    ASSERT_EQ(p->getPointAt(2, v2), Tsrn::eOk);
    EXPECT_DOUBLE_EQ(v2.x, 107);
    // Writing the shape back also ends the hiding that began when the cut line took the shape
    // over.
    EXPECT_EQ(p->visibility(), TsDb::kVisible);
}

TEST(PaperSpaceCutlineView, BoundAnchorsFileWithTheirReferenceAndAnErasedCutlineLetsThemGo)
{
    ViewedCutline f;
    TsDbObjectId pline;
    const TsDbObjectId id = f.cutline({{90, 60}, {105, 60}, {105, 70}}, pline);
    DbRef<TsFwPSCutline> c(id, TsDb::kForWrite);
    ASSERT_EQ(c->polyline2PSCutline(f.view), Fw::eOk);
    ASSERT_EQ(c->vertices()[1].x.kind, TsFwPSCutline::kBound);
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(c->dwgOutFields(&out), Tsrn::eOk);
    TsFwPSCutline back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    ASSERT_EQ(back.vertices()[1].x.kind, TsFwPSCutline::kBound);
    // The hole moves after the record was read, so a result of 16 can come only from evaluating
    // the reference again, not from a filed position.
    f.moveParentEntities(TsGePoint3d(16, 10, 0));
    // The pointer is borrowed; the reference still belongs to the vertex of the cut line that was
    // read back.
    TsRfGeom* ref = back.vertices()[1].x.reference.get();
    ASSERT_TRUE(ref->evaluate()) << "the read reference follows the hole";
    // The reference answers in model coordinates, hence 16 and not the sheet position 108. The
    // cast relies on the binding being to the circle.
    EXPECT_DOUBLE_EQ(static_cast<TsRfCircArc*>(ref)->center().x, 16);

    ASSERT_EQ(c->erase(), Tsrn::eOk);
    // The reference object still exists after the erase and can be asked, but it no longer
    // evaluates. The copy read back above holds a reference of its own.
    EXPECT_FALSE(c->vertices()[1].x.reference->evaluate()) << "an erased cut line's references are let go";
}

TEST(PaperSpaceCutlineView, ValidatorsRefuseWhatMakesNoSection)
{
    ViewedCutline f;
    // One drawn line and the expected verdict. The aligned flag picks the class, since the two
    // classes accept different shapes.
    struct Case {
        const char* name;
        bool aligned;
        std::vector<TsGePoint2d> points;
        std::vector<double> bulges;
        bool valid;
    };
    // For the aligned cases take the legs from the bend. The vee has legs (-10,10) and (10,10),
    // one on each side of the view direction and both running with it, so it passes. Points
    // (90,50), (100,60), (110,62) give (-10,-10) and (10,2), one against the view and one with it,
    // so they are refused.
    const Case cases[] = {
        {"straight across the view", false, {{90, 60}, {120, 60}}, {}, true},
        {"staircase with parallel ends", false, {{90, 60}, {100, 60}, {100, 70}, {120, 70}}, {}, true},
        {"an arc segment", false, {{90, 60}, {120, 60}}, {0.5}, false},
        {"ends not parallel", false, {{90, 60}, {100, 60}, {100, 70}}, {}, false},
        {"along the viewing direction", false, {{90, 40}, {90, 70}}, {}, false},
        {"aligned: a vee opening along the view", true, {{90, 70}, {100, 60}, {110, 70}}, {}, true},
        {"aligned: both legs to one side", true, {{90, 70}, {100, 60}, {95, 80}}, {}, false},
        {"aligned: bent across", true, {{90, 60}, {100, 60}, {110, 70}}, {}, true},
        {"aligned: three segments", true, {{90, 60}, {100, 60}, {110, 70}, {120, 70}}, {}, false},
        {"aligned: collinear", true, {{90, 60}, {100, 60}, {110, 60}}, {}, false},
        {"aligned: legs on both sides", true, {{90, 50}, {100, 60}, {110, 62}}, {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TsDbObjectId pline;
        const TsDbObjectId id = k.aligned ? f.cutline<TsFwAlignedSecPSCutline>(k.points, pline, k.bulges)
                                          : f.cutline(k.points, pline, k.bulges);
        // The check runs without a preceding polyline2PSCutline call, so the verdict does not
        // depend on vertices taken over earlier.
        DbRef<TsFwPSCutline> c(id, TsDb::kForRead);
        EXPECT_EQ(c->cutlineValid(), k.valid);
    }
    // The aligned legs' check on its own (the section pick uses it in model space).
    const TsGeVector3d d(0, 1, 0);
    EXPECT_EQ(FwProfile::alignedLegsMessage({-1, 0, 0}, {-2, 0, 0}, d), 2336u);
    // These legs lie on one line as well, yet the answer is 2337 and not 2336: one runs against
    // the view and the other with it, and that takes precedence here.
    EXPECT_EQ(FwProfile::alignedLegsMessage({-1, -1, 0}, {1, 1, 0}, d), 2337u);
    EXPECT_EQ(FwProfile::alignedLegsMessage({-1, 1, 0}, {1, 1, 0}, d), 0u);
    // Both legs run with the view, but both lie on its left, so they do not open around the view
    // direction.
    EXPECT_EQ(FwProfile::alignedLegsMessage({-1, 1, 0}, {-1, 2, 0}, d), 2338u);
    EXPECT_EQ(FwProfile::alignedLegsMessage({0, 1, 0}, {1, 1, 0}, d), 0u) << "a leg along the view";
}

TEST(PaperSpaceCutlineView, TheWireRunsInModelSpaceAndNeedsAValidLineAndAParentView)
{
    ViewedCutline f;
    TsDbObjectId pline;
    const TsDbObjectId id = f.cutline({{90, 60}, {120, 60}}, pline);
    DbRef<TsFwPSCutline> c(id, TsDb::kForWrite);
    ASSERT_EQ(c->polyline2PSCutline(f.view), Fw::eOk);
    {
        // The inner scope closes the polyline before the cut line reads it for the wire.
        DbRef<TsDbPolyline> p(pline, TsDb::kForWrite);
        p->setVisibility(TsDb::kVisible); // being edited: read again
        // The last point moves from 120 to 130 without another polyline2PSCutline call. The wire
        // length checked below shows whether the edit was picked up.
        p->setPointAt(1, TsGePoint2d(130, 60));
    }
    // The caller owns the returned body and has to delete it.
    BODY* wire = c->getWireBody();
    ASSERT_NE(wire, nullptr);
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    ASSERT_EQ(edges.count(), 1);
    EDGE* e = static_cast<EDGE*>(edges[0]);
    EXPECT_NEAR(e->length(), 80, 1e-9) << "40 on the sheet at half scale";
    // The sheet point (90,60) goes back through the view transform: (90 - 100) * 2 = -20 and (60 -
    // 50) * 2 = 20.
    EXPECT_NEAR(e->start_pos().x(), -20, 1e-9);
    EXPECT_NEAR(e->start_pos().y(), 20, 1e-9);
    api_del_entity(wire);

    c->setOwningSection(TsDbObjectId());
    EXPECT_EQ(c->getWireBody(), nullptr) << "no section";
    // The section is restored so that the next null wire can be due to the missing parent view
    // alone.
    c->setOwningSection(f.section);
    {
        DbRef<TsKdDwgView> v(f.view, TsDb::kForWrite);
        v->setParentView(TsDbObjectId());
    }
    EXPECT_EQ(c->getWireBody(), nullptr) << "no parent view";
}

TEST(PaperSpaceCutlineView, TheAlignedVariantTiesItsBendToANearbyHole)
{
    ViewedCutline f;
    TsDbObjectId pline;
    const TsDbObjectId id = f.cutline<TsFwAlignedSecPSCutline>({{90, 60}, {105.0001, 55}, {110, 70}}, pline);
    // Opened through the base type, so the calls below have to reach the aligned variant's own
    // behaviour by virtual dispatch.
    DbRef<TsFwPSCutline> c(id, TsDb::kForWrite);
    ASSERT_EQ(c->polyline2PSCutline(f.view), Fw::eOk);
    // The bend is 0.0001 off the hole's centre at (105,55). Both of its coordinates are bound, so
    // it follows the hole in x and in y, while the outer end stays free.
    EXPECT_EQ(c->vertices()[1].x.kind, TsFwPSCutline::kBound);
    EXPECT_EQ(c->vertices()[1].y.kind, TsFwPSCutline::kBound);
    EXPECT_EQ(c->vertices()[0].x.kind, TsFwPSCutline::kFree);
    f.moveParentEntities(TsGePoint3d(20, 16, 0));
    // The centre (20,16) lands on the sheet at 20 / 2 + 100 = 110 and 16 / 2 + 50 = 58.
    c->updateVertexCoordinates(f.parent);
    EXPECT_DOUBLE_EQ(c->vertices()[1].x.coordinate, 110);
    EXPECT_DOUBLE_EQ(c->vertices()[1].y.coordinate, 58);
}

TEST(PaperSpaceCutlineView, ACloneTakesItsPolylineAlongUnlessTheDrawingForbidsIt)
{
    ViewedCutline f;
    TsDbObjectId pline;
    const TsDbObjectId id = f.cutline({{90, 60}, {120, 60}}, pline);
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // The permission is a setting of the drawing, so each pass sets it explicitly before
        // cloning.
        tskdSetDeepCloneValid(f.db, allowed);
        TsDbIdMapping map(f.db, f.db, TsDb::kDcCopy);
        DbRef<TsFwPSCutline> c(id, TsDb::kForRead);
        TsDbObject* clone = nullptr;
        // The status is eOk in both passes. A caller learns that cloning was forbidden from the
        // null clone pointer and not from the status.
        EXPECT_EQ(c->deepClone(nullptr, clone, map, 1), Tsrn::eOk);
        EXPECT_EQ(clone != nullptr, allowed);
        // The mapping tells whether the polyline was cloned too; a refused clone must not leave a
        // polyline copy behind.
        EXPECT_EQ(!map.lookup(pline).isNull(), allowed);
        if (clone != nullptr)
            clone->close();
    }
}

// The id-translation filer reads into the existing vertex records, which
// keep their update state; any other filer reads new records.
TEST(PaperSpaceCutlineView, TheIdFilerReadsIntoTheExistingVertexRecords)
{
    ViewedCutline f;
    TsDbObjectId pline;
    const TsDbObjectId id = f.cutline({{90, 40.001}, {105, 40.001}, {105, 70}}, pline);
    DbRef<TsFwPSCutline> c(id, TsDb::kForWrite);
    ASSERT_EQ(c->polyline2PSCutline(f.view), Fw::eOk);
    // This update marks the bound coordinates as computed, the state that is watched through the
    // reads below.
    ASSERT_EQ(c->PSCutline2Polyline(f.parent), Tsrn::eOk);
    ASSERT_TRUE(c->vertices()[1].x.valid) << "the bound coordinate was computed in this update";
    // The order matters: the id filer must come first, because the undo filer replaces the vertex
    // records and the mark is gone from then on.
    for (TsDb::FilerType type : {TsDb::kIdFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(type);
        TsDbDwgFiler out(type, f.db);
        ASSERT_EQ(c->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(type, f.db);
        in.setBuffer(out.buffer());
        // The object reads its own record back into itself, so whatever was not filed survives
        // only if the vertex record is kept.
        ASSERT_EQ(c->dwgInFields(&in), Tsrn::eOk);
        ASSERT_EQ(c->vertices().size(), 3u);
        EXPECT_EQ(c->vertices()[1].x.kind, TsFwPSCutline::kBound);
        EXPECT_EQ(c->vertices()[1].x.valid, type == TsDb::kIdFiler);
    }
    // A translated record of another length is damaged: refused, nothing changes.
    TsDbDwgFiler shorter(TsDb::kIdFiler, f.db);
    {
        // This cut line names the same polyline but never took over its vertices, so its record
        // does not have the three that the receiving object holds.
        TsFwPSCutline two(pline);
        ASSERT_EQ(two.dwgOutFields(&shorter), Tsrn::eOk);
    }
    TsDbDwgFiler in(TsDb::kIdFiler, f.db);
    in.setBuffer(shorter.buffer());
    EXPECT_EQ(c->dwgInFields(&in), Tsrn::eInvalidInput);
    EXPECT_EQ(c->vertices().size(), 3u);
}

// What a section does with its cut through the link: validity, moving,
// showing for an edit over the parent view, and the wire it cuts with.
TEST(PaperSpaceCutlineView, ASectionLinkActsOnItsPaperSpaceCutline)
{
    ViewedCutline f;
    // A link with no cut line set. Its methods have to cope with the null id, and it counts as
    // valid although it yields no wire and nothing to show.
    const FwProfile::SectionLink none;
    EXPECT_TRUE(none.cutlineValid()) << "nothing to check without a cut line";
    EXPECT_FALSE(none.showForEditing(f.section));
    EXPECT_EQ(none.cutWire(), nullptr);

    TsDbObjectId pline;
    FwProfile::SectionLink link;
    link.psCutline = f.cutline({{90, 60}, {120, 60}}, pline);
    {
        // The cut line is closed again at the end of this scope, because the link opens it by id
        // in the calls that follow.
        DbRef<TsFwPSCutline> c(link.psCutline, TsDb::kForWrite);
        ASSERT_EQ(c->polyline2PSCutline(f.view), Fw::eOk);
    }
    EXPECT_TRUE(link.cutlineValid());
    link.move(TsGeVector3d(0, 5, 0));
    {
        DbRef<TsFwPSCutline> c(link.psCutline, TsDb::kForRead);
        EXPECT_DOUBLE_EQ(c->vertices()[0].y.coordinate, 65) << "moved on the sheet";
    }

    // The symbol that marks the cut hides while the polyline is shown for editing.
    const TsDbObjectId symbol = addToModelSpace(f.db, new TsDbCircle(TsGePoint3d(0, 0, 0), {0, 0, 1}, 1));
    {
        DbRef<TsKdSection> s(f.section, TsDb::kForWrite);
        s->setSectionSymbol(symbol);
        DbRef<TsKdDwgView> v(f.view, TsDb::kForWrite);
        // Cleared beforehand, so that finding the flag set afterwards shows that showForEditing
        // asked for the update.
        v->setNeedsUpdate(false);
    }
    EXPECT_TRUE(link.showForEditing(f.section));
    // The temporary reference closes at the end of the statement, so the symbol is not held open
    // during the later calls.
    EXPECT_EQ(DbRef<TsDbEntity>(symbol, TsDb::kForRead)->visibility(), TsDb::kInvisible);
    EXPECT_TRUE(DbRef<TsKdDwgView>(f.view, TsDb::kForRead)->needsUpdate());
    {
        DbRef<TsDbPolyline> p(pline, TsDb::kForRead);
        TsGePoint2d first;
        ASSERT_EQ(p->getPointAt(0, first), Tsrn::eOk);
        EXPECT_DOUBLE_EQ(first.y, 65) << "the polyline shows the moved cut line";
    }

    // As with getWireBody, the body belongs to the caller, who deletes it.
    BODY* wire = link.cutWire();
    ASSERT_NE(wire, nullptr) << "the paper-space cut line's wire";
    api_del_entity(wire);

    // A section whose view lost its parent cannot show the cut line.
    {
        DbRef<TsKdDwgView> v(f.view, TsDb::kForWrite);
        v->setParentView(TsDbObjectId());
    }
    EXPECT_FALSE(link.showForEditing(f.section));
    EXPECT_EQ(link.cutWire(), nullptr);
}

// Bound references are filed in the layout of the drawing manager's scope
// version of the drawing: an older scope writes and reads the older layout.
TEST(PaperSpaceCutlineView, BoundReferencesFileInTheScopesLayout)
{
    ViewedCutline f;
    TsDbObjectId pline;
    const TsDbObjectId id = f.cutline({{90, 40.001}, {105, 40.001}, {105, 70}}, pline);
    DbRef<TsFwPSCutline> c(id, TsDb::kForWrite);
    ASSERT_EQ(c->polyline2PSCutline(f.view), Fw::eOk);
    ASSERT_EQ(c->vertices()[1].x.kind, TsFwPSCutline::kBound);
    // A lambda without a result, because ASSERT_EQ returns from the function it stands in with no
    // value.
    auto fileOut = [&](TsDbDwgFiler& out) { ASSERT_EQ(c->dwgOutFields(&out), Tsrn::eOk); };
    // Reads under whichever scope version is set at the moment of the call. The kind is looked up
    // only after a successful read, since a refused record may leave no vertex to index; -1 stands
    // for that case.
    auto readBack = [&](const TsDbDwgFiler& out) {
        TsFwPSCutline back;
        TsDbDwgFiler in(TsDb::kFileFiler, f.db);
        in.setBuffer(out.buffer());
        const Tsrn::ErrorStatus es = back.dwgInFields(&in);
        return std::make_pair(es, es == Tsrn::eOk ? back.vertices()[1].x.kind : -1);
    };
    ASSERT_TRUE(tskdSetScopeDatabaseVersion(f.db, 1));
    TsDbDwgFiler older(TsDb::kFileFiler, f.db);
    fileOut(older);
    // This read has to come before the version changes, because the layout follows the scope and
    // not the record.
    const auto inOlder = readBack(older);
    EXPECT_EQ(inOlder.first, Tsrn::eOk);
    EXPECT_EQ(inOlder.second, TsFwPSCutline::kBound);
    ASSERT_TRUE(tskdSetScopeDatabaseVersion(f.db, TsRfGeom::kCurrentScopeVersion));
    TsDbDwgFiler current(TsDb::kFileFiler, f.db);
    fileOut(current);
    EXPECT_GT(current.buffer().size(), older.buffer().size()) << "the current layout carries more";
    EXPECT_EQ(readBack(current).second, TsFwPSCutline::kBound);
    // The same bytes were accepted while the scope was at version 1, so the refusal comes from the
    // change of scope alone.
    EXPECT_NE(readBack(older).first, Tsrn::eOk) << "the older layout read as the current one is refused";
    EXPECT_FALSE(tskdSetScopeDatabaseVersion(f.db, 3)) << "a layout the library does not know";
}

} // namespace
