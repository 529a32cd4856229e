// A sketch of four host lines through the host's commands: drawn with LINE,
// saved and opened again, one line moved with MOVE, the model updated with
// KVUPDATE and the lines listed; then a line erased and the erasure undone.
#include "PartFixture.h"
#include "SketchGeomSupport.h"

#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "sketch/TsFwConstrainedSketch.h"

#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

// Sketches are filed under the names of their kinds; the tests have their own.
class FwSessionTestSketch : public TsFwConstrainedSketch {
    TSRX_DECLARE_MEMBERS(FwSessionTestSketch);

public:
    FwSessionTestSketch() = default;
    FwSessionTestSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group)
        : TsFwConstrainedSketch(part, plane, group)
    {}
    // A sketch of lines, as profiles are: it keeps what is left of them when one is erased.
    bool isProfile() const override { return true; }
};
TSRX_DXF_DEFINE_MEMBERS(FwSessionTestSketch, TsFwConstrainedSketch, 25, 0, 0, "FWSESSIONTESTSKETCH", "FwSketchTests");

namespace {
std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }

class SketchSession : public PartFixture {
protected:
    TsDbObjectId sketch, group;
    std::vector<TsDbObjectId> lines;

    void SetUp() override
    {
        PartFixture::SetUp();
        static const bool registered = (FwSessionTestSketch::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    TsDbObjectId install(const DbRef__TsFwPart& part, TsFwFeature* f, const char* name)
    {
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        EXPECT_NE(f->addToDatabase(&ctx), nullptr);
        f->setName(name);
        const TsDbObjectId id = f->objectId();
        f->close();
        installAtEnd(part, id);
        return id;
    }
    // A part with a sketch on its xy plane made of four host lines of a
    // 10 x 5 rectangle (bottom, right, left, top: the top is drawn last);
    // the bottom and left lines are fixed, the ends merged.
    void drawSketch()
    {
        const DbRef__TsFwPart part = boxPart("0,0,-10", "10,5,-1");
        auto* plane = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(plane->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        const TsDbObjectId planeId = install(part, plane, "SketchPlane1");
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db(), group), Tsrn::eOk);
        g->close();
        sketch = install(part, new FwSessionTestSketch(part, planeId, DbRef<TsFwConstraintGroup>(group)), "Sketch1");
        const char* ends[4][2] = {{"0,0", "10,0"}, {"10,0", "10,5"}, {"0,5", "0,0"}, {"10,5", "0,5"}};
        std::vector<TsDbObjectId> nodes;
        for (const auto& e : ends) {
            EXPECT_TRUE(command({"LINE", e[0], e[1], ""}));
            lines.push_back(lastEntity());
            nodes.push_back(addCurveNode(db(), group, addRecord<TsFwVirtualBoundedLineTsrn>(db(), lines.back(), group)));
        }
        EXPECT_EQ(mergeEndPoints(db(), group, nodes).size(), 4u);
        fixNode(db(), group, nodes[0]);
        fixNode(db(), group, nodes[2]);
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForWrite);
        EXPECT_EQ(s->plantReactor(), Fw::eOk);
    }
    // The ids of the same objects in the drawing now open.
    void followInto()
    {
        for (TsDbObjectId* id : {&sketch, &group})
            EXPECT_EQ(db()->getTsDbObjectId(*id, false, id->handle()), Tsrn::eOk);
        for (TsDbObjectId& id : lines)
            EXPECT_EQ(db()->getTsDbObjectId(id, false, id.handle()), Tsrn::eOk);
    }
    int geometryCount() const
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        g->getGeometryNodes(nodes);
        return nodes.length();
    }
};
} // namespace

TEST_F(SketchSession, AMovedLineIsSolvedBackIntoAClosedRectangle)
{
    drawSketch();
    ASSERT_EQ(db()->saveAs(file("rect.dwg").c_str()), Tsrn::eOk);
    ASSERT_TRUE(command({"OPEN", file("rect.dwg")}));
    followInto();

    ASSERT_TRUE(command({"MOVE", handle(lines[3]), "", "0,0", "0,2"}));
    {
        // The sketch's reactor heard of the move: the sketch waits for the update.
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForRead);
        bool queued = false;
        for (int i = 0; i < mgr->changedNodes().length(); ++i)
            queued = queued || mgr->changedNodes()[i].id() == sketch;
        EXPECT_TRUE(queued);
    }
    // The front end names the update command; here its handler runs as the command.
    ASSERT_EQ(TsRnCommandRunner::invoke("KVUPDATE", &onUpdateAll), TsRnCommandRunner::kEnded);
    TsRnOutput::instance().clear();
    ASSERT_TRUE(command({"LIST", handle(lines[0]), handle(lines[1]), handle(lines[2]), handle(lines[3]), ""}));
    const std::string listed = TsRnOutput::instance().text();
    for (const char* piece : {"from point, X=0.0000  Y=0.0000", "to point, X=10.0000  Y=0.0000",
                              "from point, X=10.0000  Y=0.0000", "to point, X=10.0000  Y=7.0000",
                              "from point, X=0.0000  Y=7.0000", "to point, X=0.0000  Y=0.0000",
                              "from point, X=10.0000  Y=7.0000", "to point, X=0.0000  Y=7.0000"})
        EXPECT_NE(listed.find(piece), std::string::npos) << piece << "\n" << listed;
}

TEST_F(SketchSession, AnErasedLineLeavesTheSketchAndUndoBringsItBack)
{
    drawSketch();
    const int before = geometryCount();
    ASSERT_TRUE(command({"ERASE", handle(lines[3]), ""}));
    EXPECT_TRUE(lines[3].isErased());
    // The top line and the two points only it and its neighbours shared stay
    // with the sketch only as far as the other lines hold them.
    EXPECT_LT(geometryCount(), before);
    ASSERT_TRUE(command({"U"}));
    EXPECT_FALSE(lines[3].isErased());
    EXPECT_EQ(geometryCount(), before);
}

// OOPS brings back what ERASE took, but not a line the sketch gave up: it stays
// erased and the sketch as the erase left it.
TEST_F(SketchSession, OopsLeavesAnErasedSketchLineErased)
{
    drawSketch();
    ASSERT_TRUE(command({"LINE", "20,20", "30,20", ""}));
    const TsDbObjectId plain = lastEntity();
    ASSERT_TRUE(command({"ERASE", handle(lines[3]), handle(plain), ""}));
    const int after = geometryCount();
    ASSERT_TRUE(command({"OOPS"}));
    EXPECT_FALSE(plain.isErased());
    EXPECT_TRUE(lines[3].isErased());
    EXPECT_EQ(geometryCount(), after);
}

TEST_F(SketchSession, CirclesArcsAndEllipsesDrawnAtTheCommandLineBecomeRecords)
{
    drawSketch();
    ASSERT_TRUE(command({"CIRCLE", "3,3", "2"}));
    const TsDbObjectId circle = addRecord<TsFwVirtualCircleTsrn>(db(), lastEntity(), group);
    ASSERT_TRUE(command({"ARC", "C", "0,0", "5,0", "A", "90"}));
    const TsDbObjectId arc = addRecord<TsFwVirtualArcTsrn>(db(), lastEntity(), group);
    ASSERT_TRUE(command({"ELLIPSE", "A", "C", "0,0", "6,0", "1", "0", "90"}));
    const TsDbObjectId ellArc = addRecord<TsFwVirtualBoundedEllipseTsrn>(db(), lastEntity(), group);
    DbRef<TsFwVirtualCircleTsrn> c(circle, TsDb::kForRead);
    EXPECT_TRUE(c->centerPoint().isEqualTo(TsGePoint3d(3, 3, 0)));
    EXPECT_NEAR(c->radius(), 2, 1e-9);
    DbRef<TsFwVirtualArcTsrn> a(arc, TsDb::kForRead);
    EXPECT_TRUE(a->startPoint().isEqualTo(TsGePoint3d(5, 0, 0)));
    EXPECT_TRUE(a->endPoint().isEqualTo(TsGePoint3d(0, 5, 0)));
    DbRef<TsFwVirtualBoundedEllipseTsrn> e(ellArc, TsDb::kForRead);
    EXPECT_TRUE(e->startPoint().isEqualTo(TsGePoint3d(6, 0, 0)));
    EXPECT_TRUE(e->endPoint().isEqualTo(TsGePoint3d(0, 1, 0)));
}
