// A controller that keeps each node's glyphs between shows: after each kind of
// change its redisplay shows, item by item, what a display working out every
// node shows, and it works out again only the nodes the change reaches.
#include "PartTestSupport.h"
#include "SketchGeomSupport.h"
#include "StaircaseCorners.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/FwSketchGlyphCache.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintDisplay.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "sketch/TsFwVirtualLine.h"
#include "sketch/commands/FwParametricDimension.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/DbUtil.h>
#include <tsme/TsImSysVarManager.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
using Ctl = TsFwSketchDisplayController;

struct KeptGlyphsFixture : PartFixture {
    KeptGlyphsFixture()
    {
        static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    ~KeptGlyphsFixture() { FwSketchGlyphCache::setEnabled(true); }

    TsDbObjectId staircase(int n)
    {
        const std::vector<TsDbObjectId> ids = staircaseLines(n, [&](TsDbEntity* e) { return add(e); });
        DbRef<TsFwClosedProfile2d> s;
        EXPECT_EQ(makeSketchFromCurves(ids, s), Fw::eOk);
        return s.id();
    }
    static TsDbObjectId groupOf(const TsDbObjectId& sketch)
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        return s->refConstraintGroup().id();
    }
    static std::vector<TsDbObjectId> nodes(const TsDbObjectId& sketch, bool points)
    {
        DbRef<TsFwConstraintGroup> g(groupOf(sketch), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray all;
        g->getGeometryNodes(all);
        std::vector<TsDbObjectId> out;
        for (int i = 0; i < all.length(); ++i) {
            DbRef<TsFwConstrainedGeometry> n(all[i].id(), TsDb::kForRead);
            const bool point = n->DCM_type() == DCM_POINT;
            const bool line = n->DCM_type() == DCM_LINE;
            DbRef<TsFwVirtualBoundedLine> bounded(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
            if (points ? point : line && bounded.isOpen())
                out.push_back(all[i].id());
        }
        return out;
    }
    // A new constraint of kind C on the nodes (g2 may be null).
    template <class C>
    TsDbObjectId constrain(const TsDbObjectId& sketch, const TsDbObjectId& g1, const TsDbObjectId& g2)
    {
        auto* c = new C;
        TsDbObjectId id;
        db->addTsDbObject(id, c);
        c->close();
        DbRef<TsFwConstraintGroup> g(groupOf(sketch), TsDb::kForWrite);
        EXPECT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(id), DbRef<TsFwConstrainedGeometry>(g1),
                                       DbRef<TsFwConstrainedGeometry>(g2), nullptr, true),
                  Fw::eOk);
        return id;
    }
    // Moves the end of a line node's record (its start stays).
    static void moveEnd(const TsDbObjectId& node, const TsGeVector3d& by)
    {
        DbRef<TsFwConstrainedGeometry> n(node, TsDb::kForRead);
        DbRef<TsFwVirtualBoundedLine> v(n->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        ASSERT_TRUE(v.isOpen());
        const TsGePoint3d a = v->startPoint(), b = v->endPoint() + by;
        v->setEndPoint(b);
        ASSERT_EQ(v->setLine(TsGeLine3d(a, b - a)), Tsrn::eOk);
    }
    void setSysVar(const char* name, int value)
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        ASSERT_EQ(appl.open(TsDb::kForRead), Tsrn::eOk);
        DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
        ASSERT_EQ(vars->writeIntSysVar(name, value), 0);
    }
};

// What a shown glyph entity stands for and where, compared exactly.
struct Item {
    bool tag;
    TsDbObjectId reference;
    double at[3], normal[3], direction[3], size;
    std::string text;
    bool operator==(const Item& o) const
    {
        for (int k = 0; k < 3; ++k)
            if (at[k] != o.at[k] || normal[k] != o.normal[k] || direction[k] != o.direction[k])
                return false;
        return tag == o.tag && reference == o.reference && size == o.size && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& out, const Item& i)
{
    return out << (i.tag ? "tag " : "glyph ") << i.text << " at " << i.at[0] << "," << i.at[1] << " size " << i.size;
}

std::vector<Item> shownBy(const Ctl& c)
{
    std::vector<Item> out;
    for (const TsDbObjectId& id : c.displayedEntities()) {
        DbRef<TsFwConstraintDisplayBase> g(id, TsDb::kForRead);
        if (!g.isOpen())
            continue;
        const TsGePoint3d p = g->point();
        const TsGeVector3d n = g->normal(), d = g->direction();
        out.push_back({TsFwConstraintDisplayTag::cast(g.get()) != nullptr, g->reference(), {p.x, p.y, p.z},
                       {n.x, n.y, n.z}, {d.x, d.y, d.z}, g->size(), g->text()});
    }
    return out;
}

// What a display that works out every node shows of the sketch.
std::vector<Item> workedOutAll(const TsDbObjectId& sketch)
{
    FwSketchGlyphCache::setEnabled(false);
    std::vector<Item> items;
    {
        Ctl c;
        c.resetDisplay(sketch, Ctl::kAllTypes);
        items = shownBy(c);
    }
    FwSketchGlyphCache::setEnabled(true);
    return items;
}

// A table of changes, applied one after another to one sketch shown by one
// controller, each followed by a redisplay: the glyphs shown are those of a
// display working everything out, and the nodes worked out again are those
// the change reaches (all of them where the size or the placement changed).
TEST(KeptGlyphs, EachChangeShowsWhatAFullDisplayShowsAndWorksOutOnlyWhatItReaches)
{
    KeptGlyphsFixture f;
    const TsDbObjectId s = f.staircase(12);
    const std::vector<TsDbObjectId> lines = KeptGlyphsFixture::nodes(s, false);
    const std::vector<TsDbObjectId> points = KeptGlyphsFixture::nodes(s, true);
    ASSERT_EQ(lines.size(), 12u);
    ASSERT_GE(points.size(), 12u) << "a point node at each corner";
    const std::size_t all = lines.size() + points.size();
    // The corner where lines[1] ends: the point node whose glyph sits on the
    // outer bisector of lines[1] and lines[2].
    TsDbObjectId corner;
    TsDbObjectId fix;
    TsDbObjectId parallel;
    TsDbObjectId added;
    std::unique_ptr<DbRef<TsFwConstrainedGeometry>> held;

    Ctl kept;
    kept.resetDisplay(s, Ctl::kAllTypes);
    ASSERT_EQ(shownBy(kept), workedOutAll(s));

    struct Case {
        const char* name;
        std::function<void()> change;
        std::size_t least, most; // nodes worked out again
    };
    const Case cases[] = {
        {"nothing changed", [] {}, 0, 0},
        {"a line moved", [&] { KeptGlyphsFixture::moveEnd(lines[3], TsGeVector3d(0, 4, 0)); }, 1, 6},
        {"a constraint added on two lines",
         [&] { parallel = f.constrain<TsFwParallelConstr>(s, lines[0], lines[4]); }, 2, 6},
        {"a fix added on a corner point",
         [&] {
             // The corner point where lines[5] meets lines[6].
             for (const TsDbObjectId& p : points) {
                 DbRef<TsFwConstrainedPoint> n(p, TsDb::kForRead);
                 DbRef<TsFwConstrainedGeometry> l5(lines[5], TsDb::kForRead);
                 DbRef<TsFwVirtualBoundedLine> v(l5->refTsFwVirtualGeometry().id(), TsDb::kForRead);
                 if (n->thePoint().isEqualTo(v->endPoint()))
                     corner = p;
             }
             ASSERT_FALSE(corner.isNull());
             fix = f.constrain<TsFwFixedConstraint>(s, corner, TsDbObjectId());
         },
         1, 3},
        {"a neighbour of the fixed point turned",
         [&] { KeptGlyphsFixture::moveEnd(lines[6], TsGeVector3d(0, 7, 0)); }, 2, 6},
        {"the parallel erased",
         [&] {
             DbRef<TsFwConstraintGroup> g(KeptGlyphsFixture::groupOf(s), TsDb::kForWrite);
             EXPECT_EQ(g->eraseConstraintNode(DbRef<TsFwGeomConstraint>(parallel), 1), Fw::eOk);
         },
         2, 6},
        {"a move undone",
         [&] {
             f.db->beginUndoStep();
             KeptGlyphsFixture::moveEnd(lines[8], TsGeVector3d(3, 0, 0));
             f.db->endUndoStep();
             // Shown moved, then undone: only the object hears of the undo.
             kept.resetDisplay(s, Ctl::kAllTypes);
             ASSERT_EQ(f.db->undo(), Tsrn::eOk);
         },
         1, 6},
        {"a move in an aborted transaction",
         [&] {
             ASSERT_EQ(f.db->startTransaction(), Tsrn::eOk);
             KeptGlyphsFixture::moveEnd(lines[10], TsGeVector3d(0, -2, 0));
             kept.resetDisplay(s, Ctl::kAllTypes);
             ASSERT_EQ(f.db->abortTransaction(), Tsrn::eOk);
         },
         1, 6},
        {"a line added to the sketch (numbered after the others)",
         [&] {
             const TsDbObjectId group = KeptGlyphsFixture::groupOf(s);
             const TsDbObjectId e = addToModelSpace(f.db, new TsDbLine(TsGePoint3d(-40, 0, 0), TsGePoint3d(-40, 30, 0)));
             added = addCurveNode(f.db, group, addRecord<TsFwVirtualBoundedLineTsrn>(f.db, e, group));
             parallel = f.constrain<TsFwParallelConstr>(s, added, lines[2]);
         },
         2, 6},
        {"a line's node held open for write (left out of the list)",
         [&] { held = std::make_unique<DbRef<TsFwConstrainedGeometry>>(lines[7], TsDb::kForWrite); }, 0, all},
        {"the line's node closed again", [&] { held.reset(); }, 0, all},
        {"the added line's node erased (the numbers after it close up)",
         [&] {
             DbRef<TsFwConstraintGroup> g(KeptGlyphsFixture::groupOf(s), TsDb::kForWrite);
             EXPECT_EQ(g->eraseConstraintNode(DbRef<TsFwGeomConstraint>(parallel), 1), Fw::eOk);
             EXPECT_EQ(g->eraseGeometryNode(DbRef<TsFwConstrainedGeometry>(added)), Fw::eOk);
         },
         1, all},
        {"the display size changed", [&] { f.setSysVar("KVCONDSPSZ", 9); }, all, all},
        {"the sketch placed elsewhere",
         [&] {
             DbRef<TsFwConstraintGroup> g(KeptGlyphsFixture::groupOf(s), TsDb::kForWrite);
             TsGeMatrix3d m;
             m.setToTranslation(TsGeVector3d(5, -3, 0));
             EXPECT_EQ(g->setLocalToWorldTrans(m * g->matLocalToWorldTrans()), Tsrn::eOk);
         },
         all, all},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.change();
        const std::uint64_t before = FwSketchGlyphCache::nodesWorkedOut();
        kept.resetDisplay(s, Ctl::kAllTypes);
        const std::uint64_t workedOut = FwSketchGlyphCache::nodesWorkedOut() - before;
        const std::vector<Item> shown = shownBy(kept), expected = workedOutAll(s);
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], expected[i]) << "item " << i;
        EXPECT_GE(workedOut, k.least);
        EXPECT_LE(workedOut, k.most);
    }
}

// The kinds of glyph the controller shows (tags or not) are part of what the
// kept glyphs were made for.
TEST(KeptGlyphs, AnotherChoiceOfGlyphKindsWorksOutEveryNode)
{
    KeptGlyphsFixture f;
    const TsDbObjectId s = f.staircase(6);
    Ctl kept;
    kept.resetDisplay(s, Ctl::kAllTypes);
    std::uint64_t before = FwSketchGlyphCache::nodesWorkedOut();
    kept.resetDisplay(s, Ctl::kConstraintGlyphs);
    EXPECT_GT(FwSketchGlyphCache::nodesWorkedOut() - before, 6u);
    EXPECT_TRUE(std::none_of(kept.displayedEntities().begin(), kept.displayedEntities().end(), [](const TsDbObjectId& id) {
        return TsFwConstraintDisplayTag::cast(DbRef<TsFwConstraintDisplayBase>(id, TsDb::kForRead).get()) != nullptr;
    }));
    before = FwSketchGlyphCache::nodesWorkedOut();
    kept.resetDisplay(s, Ctl::kConstraintGlyphs);
    EXPECT_EQ(FwSketchGlyphCache::nodesWorkedOut() - before, 0u);
}

// KVPARDIM giving circles their diameters: the nodes whose glyphs are worked
// out for each dimension more are as many with 40 circles as with 10: the
// dimensioned circle's. So are the group members whose place in the node
// list is looked up.
TEST(KeptGlyphs, EachAddedDimensionWorksOutAsManyNodesWhateverTheSketchSize)
{
    struct Work {
        std::uint64_t nodes, listed;
    };
    const auto workedOut = [](int circles, int dimensions) {
        KeptGlyphsFixture f;
        f.setSysVar("KVRULEMODE", 0);
        std::vector<TsDbObjectId> ids;
        for (int i = 0; i < circles; ++i)
            ids.push_back(f.add(new TsDbCircle(TsGePoint3d(30.0 * i, 0, 0), TsGeVector3d(0, 0, 1), 10)));
        TsRnInput::instance().push("ALL");
        TsRnInput::instance().push("");
        TsRnCommandRunner::invoke("KVSKETCH", [] { onSketchTDS(); });
        TsRnInput::instance().clear();
        for (int i = 0; i < dimensions; ++i) {
            TsRnInput::instance().push(ids[static_cast<std::size_t>(i)].handle().toString());
            TsRnInput::instance().push(std::to_string(30.0 * i + 8) + ",8");
            TsRnInput::instance().push("");
        }
        TsRnInput::instance().push("");
        TsRnOutput::instance().clear();
        const std::uint64_t before = FwSketchGlyphCache::nodesWorkedOut(), listedBefore = FwSketchGlyphCache::membersListed();
        TsRnCommandRunner::invoke("KVPARDIM", [] { onParDimTDS(); });
        const Work n{FwSketchGlyphCache::nodesWorkedOut() - before, FwSketchGlyphCache::membersListed() - listedBefore};
        TsRnInput::instance().clear();
        int made = 0;
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, DbUtil::getMSpace(f.db), TsDb::kForRead), Tsrn::eOk);
        for (const TsDbObjectId& id : ms->entityIds(false))
            made += TsDbDimension::cast(DbRef<TsDbEntity>(id, TsDb::kForRead).get()) != nullptr ? 1 : 0;
        ms->close();
        EXPECT_EQ(made, dimensions) << TsRnOutput::instance().text();
        return n;
    };
    const Work small1 = workedOut(10, 1), small4 = workedOut(10, 4), large1 = workedOut(40, 1),
               large4 = workedOut(40, 4);
    const std::uint64_t small = small4.nodes - small1.nodes, large = large4.nodes - large1.nodes;
    EXPECT_EQ(small, large);
    // A diameter changes its circle's glyphs only; the centre point shows no
    // glyph of the circle's and is kept.
    EXPECT_EQ(small, 3u) << "the circle alone for each of the three dimensions more";
    // Each show looks up only the members the group gained since the last.
    EXPECT_EQ(small4.listed - small1.listed, large4.listed - large1.listed);
}
} // namespace
