// The host dimension entity of a bound sketch dimension: after every solve it
// sits on the solved points and shows the text the display mode asks for; the
// extended data names the part and the parameter.
#include "SketchFixture.h"

#include "app/TsFwAppl.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwDistanceConstr.h"

#include <kd/TsKdClientDimDef.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsme/KlvxAlignedDimension.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeEntityVisibility.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeWriteAccess.h>
#include <win/WinReg.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;
using ConsRef = DbRef<TsFwGeomConstraint>;

struct HostFixture : SketchFixture {
    GeomRef a = addPoint(0, 0), b = addPoint(3, 1);
    DbRef<TsFwParam> p;
    TsDbObjectId entity, dimension;
    TsDbObjectId part; // a part in model space for the extended data to name

    HostFixture()
    {
        constrain<TsFwFixedConstraint>(a);
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(db).id()));
        EXPECT_EQ(TsFwParam::make(p, "d0", mgr->globalScope(), "5"), Fw::eOk);
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        auto* made = new TsFwPart;
        EXPECT_EQ(ms->appendTsDbEntity(part, made), Tsrn::eOk);
        made->close();
        ms->close();
    }
    template <class Host>
    Host* addHost()
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        auto* d = new Host;
        d->setXLine1Point(TsGePoint3d(0, 0, 0));
        d->setXLine2Point(TsGePoint3d(3, 1, 0));
        d->setDimLinePoint(TsGePoint3d(0, -2, 0));
        ms->appendTsDbEntity(entity, d);
        ms->close();
        return d; // open for write
    }
    // A dimension of kind C on a new host dimension of class Host.
    template <class C, class Host>
    void dimensioned()
    {
        Host* host = addHost<Host>();
        EXPECT_EQ(addParameterData(TsDbObjectId(), p, host), Fw::eGenericError); // no part, no data
        host->close();
        TdsName name = {0, 0};
        ASSERT_EQ(tsdbGetTdsName(name, entity), Tsrn::eOk);
        auto* c = new C(p, name);
        db->addTsDbObject(dimension, c);
        c->close();
        ASSERT_EQ(checkAndAddConstraint(ConsRef(dimension), a, b, groupRef(), 1, 1, 1), Fw::eOk);
    }
    void setMode(int mode)
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        ASSERT_EQ(appl.open(TsDb::kForRead), Tsrn::eOk);
        DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
        ASSERT_EQ(vars->writeIntSysVar("KVDIMDISPMODE", mode), 0);
    }
    template <class Host>
    DbRef<Host> host() const
    {
        return DbRef<Host>(entity, TsDb::kForRead);
    }
};
} // namespace

TEST(HostDimensions, TheHostDimensionFollowsEverySolve)
{
    HostFixture f;
    f.dimensioned<TsFwHorizontalDistanceConstr, TsDbRotatedDimension>();
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    EXPECT_EQ(f.host<TsDbRotatedDimension>()->xLine2Point(), f.pointOf(f.b));
    EXPECT_NEAR(f.host<TsDbRotatedDimension>()->measurement(), 5.0, 1e-9);
    EXPECT_EQ(f.host<TsDbRotatedDimension>()->dimensionText(), "<>");
    // A parameter change re-solves and the host shows the new value.
    {
        DbRef<TsFwParam> w(f.p.id(), TsDb::kForWrite);
        ASSERT_EQ(w->setNewValue("7", 0), Fw::eOk);
        w->recursiveCompute();
    }
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    EXPECT_NEAR(f.host<TsDbRotatedDimension>()->measurement(), 7.0, 1e-9);
    // Every rewrite leaves the one visibility marker.
    const ResBufList marker = f.host<TsDbRotatedDimension>()->xData("VMEK_NO_VIS");
    ASSERT_EQ(marker.items().size(), 2u);
    EXPECT_EQ(marker.items()[1].code, 1070);
    EXPECT_EQ(marker.items()[1].asInt(), 1);
}

// The dimension line and a text the user placed keep their place relative to
// the measured points: when the value changes, when the whole sketch moves
// (a part moved, or centred in the block it was inserted with) and, for an
// aligned dimension, when the measured points turn.
TEST(HostDimensions, TheDimensionLineAndAPlacedTextFollowTheSolvedPoints)
{
    auto moveSketch = [](HostFixture& f, const TsGeVector3d& by) {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_TRUE(g.isOpen());
        g->setPartInstanceTrans(TsGeMatrix3d::translation(by));
        g->commitUpdate();
    };
    {
        HostFixture f;
        f.dimensioned<TsFwHorizontalDistanceConstr, TsDbRotatedDimension>();
        {
            DbRef<TsDbRotatedDimension> d(f.entity, TsDb::kForWrite);
            d->setTextPosition(TsGePoint3d(1, -3, 0));
        }
        ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
        // b went from 3 to 5 in x: the midpoint moved 1 along the measuring
        // direction; the dimension line stays 2 below the points.
        EXPECT_NEAR(f.host<TsDbRotatedDimension>()->dimLinePoint().y, -2.0, 1e-9);
        EXPECT_NEAR(f.host<TsDbRotatedDimension>()->textPosition().x, 2.0, 1e-9);
        EXPECT_NEAR(f.host<TsDbRotatedDimension>()->textPosition().y, -3.0, 1e-9);
        moveSketch(f, TsGeVector3d(0, 100, 0));
        EXPECT_NEAR(f.host<TsDbRotatedDimension>()->xLine1Point().y, 100.0, 1e-9);
        EXPECT_NEAR(f.host<TsDbRotatedDimension>()->dimLinePoint().y, 98.0, 1e-9);
        EXPECT_NEAR(f.host<TsDbRotatedDimension>()->textPosition().y, 97.0, 1e-9);
        EXPECT_NEAR(f.host<TsDbRotatedDimension>()->measurement(), 5.0, 1e-9);
    }
    {
        // The default text sits on the dimension line, between the extension lines.
        HostFixture f;
        f.dimensioned<TsFwLinearDistanceConstr, TsDbAlignedDimension>();
        ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
        const TsGePoint3d before = f.host<TsDbAlignedDimension>()->textPosition();
        const TsGePoint3d x1 = f.host<TsDbAlignedDimension>()->xLine1Point();
        const TsGePoint3d x2 = f.host<TsDbAlignedDimension>()->xLine2Point();
        // The aligned line turned with the points: the dimension line is as far
        // from them, across the new direction, as it was before the solve.
        const TsGeVector3d u = (x2 - x1).normal();
        const TsGeVector3d across = TsGeVector3d(0, 0, 1).crossProduct(u);
        const double oldOffset = (TsGePoint3d(0, -2, 0) - TsGePoint3d(1.5, 0.5, 0))
                                     .dotProduct(TsGeVector3d(0, 0, 1).crossProduct(TsGeVector3d(3, 1, 0).normal()));
        EXPECT_NEAR((f.host<TsDbAlignedDimension>()->dimLinePoint() - x1).dotProduct(across), oldOffset, 1e-9);
        moveSketch(f, TsGeVector3d(0, 100, 0));
        const TsGePoint3d after = f.host<TsDbAlignedDimension>()->textPosition();
        EXPECT_NEAR(after.x - before.x, 0.0, 1e-9);
        EXPECT_NEAR(after.y - before.y, 100.0, 1e-9);
    }
}

TEST(HostDimensions, TheTextFollowsTheDisplayMode)
{
    struct Case {
        int mode;
        const char* text;
    } const cases[] = {{0, "<>"}, {1, "d0"}, {2, "d0=5"}, {3, "5"}};
    HostFixture f;
    f.dimensioned<TsFwLinearDiameterConstr, TsDbAlignedDimension>();
    for (const Case& c : cases) {
        f.setMode(c.mode);
        ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
        EXPECT_EQ(f.host<TsDbAlignedDimension>()->dimensionText(), std::string("%%c") + c.text);
    }
    // A dimension the solver no longer holds is a reference: in parentheses.
    f.setMode(0);
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        g->suppressConstraint(ConsRef(f.dimension));
        g->commitUpdate();
    }
    EXPECT_EQ(f.host<TsDbAlignedDimension>()->dimensionText(), "%%c(<>)");
}

// A host dimension of another class than the kind keeps is left as it is;
// the geometry is written back all the same.
TEST(HostDimensions, AHostDimensionOfTheWrongClassIsLeftAlone)
{
    HostFixture f;
    f.dimensioned<TsFwHorizontalDistanceConstr, TsDbAlignedDimension>();
    const GeomRef after = f.addPoint(9, 9); // a node after the dimension in the graph
    f.constrain<TsFwPointCoincidenceConstr>(f.b, after);
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    EXPECT_NEAR(f.pointOf(f.b).x, 5.0, 1e-9);
    EXPECT_NEAR(f.pointOf(after).x, 5.0, 1e-9);
    EXPECT_EQ(f.host<TsDbAlignedDimension>()->xLine2Point(), TsGePoint3d(3, 1, 0));
    EXPECT_EQ(f.host<TsDbAlignedDimension>()->dimensionText(), "");
}

TEST(HostDimensions, ExtendedDataNamesThePartAndTheParameter)
{
    HostFixture f;
    TsDbRotatedDimension* host = f.addHost<TsDbRotatedDimension>();
    // Any object with a handle stands for the part here.
    EXPECT_EQ(addParameterData(f.group, f.p, host), Fw::eOk);
    EXPECT_EQ(sketchDimParamName(host), "d0");
    const ResBufList data = host->xData(kSketchDimApp);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(std::get<std::string>(data.items()[1].value), f.group.handle().toString());
    // Written again, the group is replaced, not repeated.
    EXPECT_EQ(addParameterData(f.group, f.p, host), Fw::eOk);
    EXPECT_EQ(host->xData(kSketchDimApp).size(), 3u);
    host->close();
}

// A part in an external reference's drawing is named through the
// reference's block record in the dimension's drawing, and found through it.
TEST(HostDimensions, ExtendedDataOfAnExternalPartNamesTheReferenceBlock)
{
    HostFixture f;
    TsDbDatabase xref;
    TsDbObjectId part;
    auto* stand = new TsFwPart;
    ASSERT_EQ(xref.addTsDbObject(part, stand), Tsrn::eOk);
    stand->close();

    ResBufList direct;
    ASSERT_EQ(setSketchDimXdata(part, "d0", f.db, direct), Fw::eOk);
    EXPECT_EQ(direct.size(), 3u) << "no reference block: the part's handle alone";

    TsDbBlockTable* blocks = nullptr;
    ASSERT_EQ(f.db->getBlockTable(blocks, TsDb::kForWrite), Tsrn::eOk);
    auto* xrefBlock = new TsDbBlockTableRecord;
    xrefBlock->setName("PLANT");
    xrefBlock->setIsFromExternalReference(true);
    xrefBlock->setXrefDatabase(&xref);
    TsDbObjectId blockId;
    ASSERT_EQ(blocks->add(blockId, xrefBlock), Tsrn::eOk);
    xrefBlock->close();
    blocks->close();
    xref.setXrefBlockId(blockId);

    TsDbRotatedDimension* host = f.addHost<TsDbRotatedDimension>();
    ResBufList data = host->xData(kSketchDimApp);
    ASSERT_EQ(setSketchDimXdata(part, "d0", f.db, data), Fw::eOk);
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data.items()[3].code, 1005);
    EXPECT_EQ(std::get<std::string>(data.items()[3].value), blockId.handle().toString());
    ASSERT_EQ(host->setXData(data), Tsrn::eOk);
    TsDbObjectId foundPart, param;
    EXPECT_EQ(getParameterFromDimension(host, foundPart, param), Fw::eOk);
    EXPECT_EQ(foundPart, part) << "found in the referenced drawing";
    host->close();
    xref.setXrefBlockId(TsDbObjectId());
}

// A drawing view gets a distance dimension's host dimension and references
// to its two points in the part's model space; without a host dimension one is
// made and placed for the view, and the dimension does not keep it.
TEST(HostDimensions, ADrawingViewGetsTheHostAndTheTwoPoints)
{
    HostFixture f;
    f.dimensioned<TsFwHorizontalDistanceConstr, TsDbRotatedDimension>();
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->setLocalToWorldTrans(TsGeMatrix3d::translation({10, 0, 0})), Tsrn::eOk);
    }
    TsDbObjectId sketch;
    auto* s = new TsFwConstrainedSketch(DbRef__TsFwPart(), TsDbObjectId(), f.groupRef());
    ASSERT_EQ(f.db->addTsDbObject(sketch, s), Tsrn::eOk);
    s->close();
    const DbRef<TsFwConstrainedSketch> sketchRef(sketch);
    TsDbObjectId shown;
    {
        DbRef<TsFwExplicitConstr> dim(f.dimension, TsDb::kForWrite);
        std::unique_ptr<TsKdClientDimDef> def(dim->buildDrawingDimDefn(f.db, sketchRef, {}, shown));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->type(), 1);
        EXPECT_EQ(shown, f.entity);
        const auto* first = dynamic_cast<const TsRfPoint*>(def->reference(0));
        const auto* second = dynamic_cast<const TsRfPoint*>(def->reference(1));
        ASSERT_TRUE(first != nullptr && second != nullptr);
        EXPECT_EQ(first->point(), TsGePoint3d(10, 0, 0));
        EXPECT_EQ(second->point().x, 15) << "the solved point, 5 along x, in model space";
        dim->blank();
    }
    DbRef<TsFwExplicitConstr> dim(f.dimension, TsDb::kForWrite);
    std::unique_ptr<TsKdClientDimDef> def(dim->buildDrawingDimDefn(f.db, sketchRef, {}, shown));
    ASSERT_NE(def, nullptr);
    EXPECT_NE(shown, f.entity);
    TdsName kept = {1, 1};
    dim->getTdsName(kept);
    EXPECT_TRUE(tdsNameNull(kept)) << "the dimension does not keep the view's host";
    DbRef<TsDbRotatedDimension> made(shown, TsDb::kForRead);
    ASSERT_TRUE(made.isOpen());
    EXPECT_EQ(made->xLine1Point(), TsGePoint3d(10, 0, 0)) << "placed on the sketch";
    EXPECT_EQ(def->dimension(), shown);

    // A plain distance has no host dimension and offers no definition.
    auto* plain = new TsFwDistanceConstr(f.p);
    TsDbObjectId plainId;
    f.db->addTsDbObject(plainId, plain);
    EXPECT_EQ(plain->buildDrawingDimDefn(f.db, sketchRef, {}, shown), nullptr);
    plain->close();
}

// A copy starts from the look its source's host dimension has now, also
// when the host was moved since the dimension last captured it.
TEST(HostDimensions, ACopyStartsFromTheHostsCurrentLook)
{
    HostFixture f;
    f.dimensioned<TsFwHorizontalDistanceConstr, TsDbRotatedDimension>();
    {
        DbRef<TsDbRotatedDimension> h(f.entity, TsDb::kForWrite);
        ASSERT_EQ(h->setDimLinePoint(TsGePoint3d(0, -7, 0)), Tsrn::eOk);
    }
    SketchResolverDb resolver;
    DbRef<TsFwConstraintGroup> copy;
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
        ASSERT_EQ(g->replicateConstraintGroup(&resolver, &copy), Fw::eOk);
    }
    TsDbObjectId copied;
    {
        DbRef<TsFwConstraintGroup> c(copy.id(), TsDb::kForRead);
        const auto& nodes = c->getGraphNodes();
        for (int i = 0; i < nodes.length(); ++i)
            if (TsFwHorizontalDistanceConstr::cast(tsmePeekObject(nodes[i].id())) != nullptr)
                copied = nodes[i].id();
    }
    ASSERT_FALSE(copied.isNull());
    DbRef<TsFwExplicitConstr> dim(copied, TsDb::kForWrite);
    ASSERT_EQ(dim->dimCreate(f.db->modelSpaceId()), Fw::eOk);
    TdsName name = {0, 0};
    dim->getTdsName(name);
    TsDbObjectId made;
    ASSERT_EQ(tsdbGetObjectId(made, name), Tsrn::eOk);
    ASSERT_NE(made, f.entity);
    DbRef<TsDbRotatedDimension> h(made, TsDb::kForRead);
    ASSERT_TRUE(h.isOpen());
    EXPECT_EQ(h->dimLinePoint().y, -7);
}

// The host entity's life: blanking captures and erases it and forgets its
// name, dimCreate makes it again from what was captured, with the extended
// data that names part and parameter; a host of the wrong class is refused.
TEST(HostDimensions, ABlankedHostDimensionIsMadeAgainFromItsInfo)
{
    HostFixture f;
    TsDbRotatedDimension* host = f.addHost<TsDbRotatedDimension>();
    host->setDimensionText("keep me");
    host->setTextPosition(TsGePoint3d(1, -3, 0));
    ASSERT_EQ(addParameterData(f.part, f.p, host), Fw::eOk);
    host->close();
    TdsName name = {0, 0};
    ASSERT_EQ(tsdbGetTdsName(name, f.entity), Tsrn::eOk);
    auto* c = new TsFwHorizontalDistanceConstr(f.p, name);
    f.db->addTsDbObject(f.dimension, c);
    c->close();
    {
        DbRef<TsFwExplicitConstr> d(f.dimension, TsDb::kForWrite);
        TsFwDimInfo* info = nullptr;
        ASSERT_EQ(d->dimInfo(info), 1);
        EXPECT_EQ(info->text(), "keep me");
        EXPECT_EQ(info->part().id(), f.part); // read from the extended data
        EXPECT_EQ(info->parameter().id(), f.p.id());
        d->blank();
        TdsName after = {0, 0};
        d->getTdsName(after);
        EXPECT_TRUE(tdsNameNull(after));
        d->blank(); // nothing left to blank
    }
    EXPECT_TRUE(f.entity.isErased());
    TsDbObjectId made;
    {
        DbRef<TsFwExplicitConstr> d(f.dimension, TsDb::kForWrite);
        ASSERT_EQ(d->dimCreate(f.db->modelSpaceId()), Fw::eOk);
        TdsName again = {0, 0};
        d->getTdsName(again);
        ASSERT_EQ(tsdbGetObjectId(made, again), Tsrn::eOk);
    }
    ASSERT_NE(made, f.entity);
    DbRef<TsDbRotatedDimension> back(made, TsDb::kForRead);
    ASSERT_TRUE(back.isOpen());
    EXPECT_EQ(back->xLine2Point(), TsGePoint3d(3, 1, 0));
    EXPECT_EQ(back->dimLinePoint(), TsGePoint3d(0, -2, 0));
    EXPECT_EQ(back->dimensionText(), "keep me");
    EXPECT_EQ(sketchDimParamName(back.get()), "d0");
    back.release();
    // A second create keeps the entity it has.
    DbRef<TsFwExplicitConstr> d(f.dimension, TsDb::kForWrite);
    EXPECT_EQ(d->dimCreate(f.db->modelSpaceId()), Fw::eOk);
    TdsName same = {0, 0};
    d->getTdsName(same);
    TsDbObjectId sameId;
    tsdbGetObjectId(sameId, same);
    EXPECT_EQ(sameId, made);
}

TEST(HostDimensions, AnInfoRefusesAHostOfAnotherClass)
{
    HostFixture f;
    TsDbAlignedDimension* aligned = f.addHost<TsDbAlignedDimension>();
    TsFwRotatedDimInfo info;
    EXPECT_EQ(info.capture(aligned, nullptr), Fw::eGenericError);
    EXPECT_EQ(info.restore(aligned), Fw::eGenericError);
    EXPECT_EQ(aligned->xLine2Point(), TsGePoint3d(3, 1, 0)); // unchanged
    aligned->close();
}

// Saved and reopened, the dimension keeps its host's look and makes it again.
TEST(HostDimensions, TheInfoIsFiledWithItsDimension)
{
    const std::string file = tempDir() + "/diminfo.dwg";
    TsDbHandle dh;
    {
        HostFixture f;
        f.dimensioned<TsFwLinearDistanceConstr, TsDbAlignedDimension>();
        {
            DbRef<TsFwExplicitConstr> d(f.dimension, TsDb::kForWrite);
            d->dimCapture(); // 5000: this host names no part, the look is captured all the same
            d->blank();
        }
        dh = f.dimension.handle();
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    TsDbObjectId id;
    ASSERT_EQ(again.db->getTsDbObjectId(id, false, dh), Tsrn::eOk);
    DbRef<TsFwExplicitConstr> d(id, TsDb::kForWrite);
    ASSERT_TRUE(d.isOpen());
    ASSERT_EQ(d->dimCreate(again.db->modelSpaceId()), Fw::eOk);
    DbRef<TsDbDimension> host;
    ASSERT_EQ(d->dimEntity(host), Fw::eOk);
    auto* aligned = TsDbAlignedDimension::cast(host.get());
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(aligned->dimLinePoint(), TsGePoint3d(0, -2, 0));
    EXPECT_EQ(aligned->xLine2Point(), TsGePoint3d(3, 1, 0)); // as captured before the save
}

// The suppressed layer and back: the saved layer, else the part's, else "0".
TEST(HostDimensions, TheSuppressedLayerAndBack)
{
    HostFixture f;
    TsDbRotatedDimension* host = f.addHost<TsDbRotatedDimension>();
    ASSERT_EQ(addParameterData(f.part, f.p, host), Fw::eOk);
    TsDbLayerTable* layers = nullptr;
    ASSERT_EQ(f.db->getLayerTable(layers, TsDb::kForWrite), Tsrn::eOk);
    auto* mine = new TsDbLayerTableRecord;
    mine->setName("DIMS");
    TsDbObjectId dims;
    ASSERT_EQ(layers->add(dims, mine), Tsrn::eOk);
    mine->close();
    layers->close();
    host->setLayer(dims);
    host->close();
    TdsName name = {0, 0};
    ASSERT_EQ(tsdbGetTdsName(name, f.entity), Tsrn::eOk);
    const auto layerOf = [&] { return DbRef<TsDbEntity>(f.entity, TsDb::kForRead)->layer(); };

    ASSERT_EQ(moveDimensionToSuppressedLayer(name, false), Fw::eOk);
    EXPECT_EQ(layerOf(), TsFwAppl::TsFwSuppressedLayerName);
    EXPECT_TRUE(isDimensionSuppressed(name));
    EXPECT_EQ(DbRef<TsDbEntity>(f.entity, TsDb::kForRead)->visibility(), TsDb::kInvisible);
    ASSERT_EQ(restoreDimensionFromSuppressedLayer(name), Fw::eOk);
    EXPECT_EQ(layerOf(), "DIMS");
    EXPECT_EQ(DbRef<TsDbEntity>(f.entity, TsDb::kForRead)->visibility(), TsDb::kVisible);

    // The saved layer gone: "0" (the stand-in part has no layer of its own here).
    ASSERT_EQ(moveDimensionToSuppressedLayer(name, true), Fw::eOk);
    {
        DbRef<TsDbSymbolTableRecord> gone(dims, TsDb::kForWrite);
        ASSERT_EQ(gone->erase(), Tsrn::eOk);
    }
    ASSERT_EQ(restoreDimensionFromSuppressedLayer(name), Fw::eOk);
    EXPECT_EQ(layerOf(), "0");
    TdsName none = {0, 0};
    EXPECT_EQ(restoreDimensionFromSuppressedLayer(none), static_cast<Fw::Status>(5043));
}

// The suppressed layer is made in the suppress colour of the engine's
// configuration: 6 without a setting or with one that is no colour index.
TEST(HostDimensions, TheSuppressedLayerIsMadeInTheSuppressColour)
{
    fwtest::TempDir registry;
    ::setenv("FW_REGISTRY_DIR", registry.path.c_str(), 1);
    winRegistryReload();
    struct Case {
        const char* name;
        int setting; // 0: none
        short colour;
    };
    for (const Case c : {Case{"no setting", 0, 6}, Case{"configured", 3, 3}, Case{"out of range", 300, 6}}) {
        SCOPED_TRACE(c.name);
        TsMeRegistry config = TsMeRegistry::config("FeatureSuppression");
        if (c.setting == 0)
            config.remove("DefaultSuppressColor");
        else
            ASSERT_TRUE(config.set("DefaultSuppressColor", c.setting));
        HostFixture f;
        TsDbRotatedDimension* host = f.addHost<TsDbRotatedDimension>();
        ASSERT_EQ(addParameterData(f.group, f.p, host), Fw::eOk);
        host->close();
        TdsName name = {0, 0};
        ASSERT_EQ(tsdbGetTdsName(name, f.entity), Tsrn::eOk);
        ASSERT_EQ(moveDimensionToSuppressedLayer(name, true), Fw::eOk);
        DbRef<TsDbEntity> e(f.entity, TsDb::kForRead);
        DbRef<TsDbLayerTableRecord> layer(e->layerId(), TsDb::kForRead);
        ASSERT_TRUE(layer.isOpen());
        EXPECT_EQ(layer->colorIndex(), c.colour);
    }
    TsMeRegistry::config("FeatureSuppression").remove("DefaultSuppressColor");
}

// Shown again while its sketch's feature is suppressed, a dimension goes to
// the suppressed layer (hidden when versioned out); shown once the feature
// is back, it returns to its layer.
TEST(HostDimensions, UnblankFollowsTheFeaturesSuppression)
{
    HostFixture f;
    TsDbRotatedDimension* host = f.addHost<TsDbRotatedDimension>();
    ASSERT_EQ(addParameterData(f.part, f.p, host), Fw::eOk);
    host->close();
    TdsName name = {0, 0};
    ASSERT_EQ(tsdbGetTdsName(name, f.entity), Tsrn::eOk);
    auto* c = new TsFwHorizontalDistanceConstr(f.p, name);
    f.db->addTsDbObject(f.dimension, c);
    c->close();
    const auto layerOf = [&] { return DbRef<TsDbEntity>(f.entity, TsDb::kForRead)->layer(); };
    {
        DbRef<TsFwExplicitConstr> d(f.dimension, TsDb::kForWrite);
        d->setFeatVersioned();
        d->unblank();
    }
    EXPECT_EQ(layerOf(), TsFwAppl::TsFwSuppressedLayerName);
    EXPECT_EQ(DbRef<TsDbEntity>(f.entity, TsDb::kForRead)->visibility(), TsDb::kInvisible);
    {
        DbRef<TsFwExplicitConstr> d(f.dimension, TsDb::kForWrite);
        d->clearFeatExcluded();
        d->unblank();
    }
    EXPECT_EQ(layerOf(), "0");
    EXPECT_EQ(DbRef<TsDbEntity>(f.entity, TsDb::kForRead)->visibility(), TsDb::kVisible);
}

// The part behind a host dimension is read from its "FW_SKETCHDIM" group:
// the first handle names the part; anything else found there is no part, and
// the reference given is then left as it was.
TEST(HostDimensions, ThePartIsReadFromTheExtendedData)
{
    HostFixture f;
    TsDbObjectId gone;
    {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        auto* erased = new TsFwPart;
        ASSERT_EQ(ms->appendTsDbEntity(gone, erased), Tsrn::eOk);
        erased->erase();
        erased->close();
        ms->close();
    }
    const auto group = [](std::vector<std::string> handles) {
        ResBufList list;
        list.append(TsResBufItem(1001, std::string(kSketchDimApp)));
        list.append(TsResBufItem(1005, handles.at(0)));
        list.append(TsResBufItem(1000, std::string("d0")));
        for (std::size_t i = 1; i < handles.size(); ++i)
            list.append(TsResBufItem(1005, handles[i]));
        return list;
    };
    const std::string partHandle = f.part.handle().toString();
    struct Case {
        const char* name;
        ResBufList data;
        Fw::Status status;
    } const cases[] = {
        {"the part's handle", group({partHandle}), Fw::eOk},
        {"no group", ResBufList(), Fw::eGenericError},
        {"a handle of no part", group({f.group.handle().toString()}), Fw::eGenericError},
        {"a handle that names nothing", group({"FFFFFF"}), Fw::eGenericError},
        {"an erased part", group({gone.handle().toString()}), Fw::eGenericError},
        {"a second handle of no reference block", group({partHandle, f.group.handle().toString()}),
         Fw::eGenericError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DbRef<TsFwPart> found(f.entity);
        EXPECT_EQ(getPartFromXData(c.data, found, f.db), c.status);
        EXPECT_EQ(found.id(), c.status == Fw::eOk ? f.part : f.entity);
    }
    DbRef<TsFwPart> found;
    EXPECT_EQ(getPartFromXData(group({partHandle}), found, nullptr), Fw::eGenericError);
}

// A dimension on the suppressed layer whose extended data names no part
// stays where it is, hidden, and the restore says so.
TEST(HostDimensions, WithoutItsPartADimensionStaysOnTheSuppressedLayer)
{
    HostFixture f;
    TsDbRotatedDimension* host = f.addHost<TsDbRotatedDimension>();
    ASSERT_EQ(addParameterData(f.group, f.p, host), Fw::eOk); // a handle of no part
    host->close();
    TdsName name = {0, 0};
    ASSERT_EQ(tsdbGetTdsName(name, f.entity), Tsrn::eOk);
    ASSERT_EQ(moveDimensionToSuppressedLayer(name, false), Fw::eOk);
    EXPECT_EQ(restoreDimensionFromSuppressedLayer(name), Fw::eGenericError);
    DbRef<TsDbEntity> e(f.entity, TsDb::kForRead);
    EXPECT_EQ(e->layer(), TsFwAppl::TsFwSuppressedLayerName);
    EXPECT_EQ(e->visibility(), TsDb::kInvisible);
}

// Shown again, a bound dimension shows its host entity by name, also when the
// entity cannot go back to a layer of its part.
TEST(HostDimensions, UnblankShowsTheHostEntity)
{
    HostFixture f;
    TsDbRotatedDimension* host = f.addHost<TsDbRotatedDimension>();
    host->setVisibility(TsDb::kInvisible); // hidden, and naming no part
    host->close();
    TdsName name = {0, 0};
    ASSERT_EQ(tsdbGetTdsName(name, f.entity), Tsrn::eOk);
    auto* c = new TsFwHorizontalDistanceConstr(f.p, name);
    f.db->addTsDbObject(f.dimension, c);
    c->close();
    {
        DbRef<TsFwExplicitConstr> d(f.dimension, TsDb::kForWrite);
        d->unblank();
    }
    EXPECT_EQ(DbRef<TsDbEntity>(f.entity, TsDb::kForRead)->visibility(), TsDb::kVisible);
    const TdsName none = {0, 0};
    EXPECT_EQ(fwUnBlankEntity(none), TsMe::eFail);
}

// Saved and reopened, an engine dimension keeps its update matrix and flag,
// the dimension info that captured it keeps them too, and the host made again
// from the info after the reopen is an engine dimension with the same state.
TEST(HostDimensions, AnEngineDimensionsUpdateStateSurvivesSaveAndReopen)
{
    const std::string file = tempDir() + "/klvxdim.dwg";
    const TsGeMatrix3d moved = TsGeMatrix3d::translation(TsGeVector3d(0, 3, 0));
    TsDbHandle dh, hh;
    {
        HostFixture f;
        f.dimensioned<TsFwLinearDistanceConstr, KlvxAlignedDimension>();
        {
            DbRef<KlvxAlignedDimension> h(f.entity, TsDb::kForWrite);
            h->setUpdateMatrix(moved);
            h->setInitialised(true);
        }
        DbRef<TsFwExplicitConstr>(f.dimension, TsDb::kForWrite)->dimCapture();
        dh = f.dimension.handle();
        hh = f.entity.handle();
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    TsDbObjectId id, hostId;
    ASSERT_EQ(again.db->getTsDbObjectId(id, false, dh), Tsrn::eOk);
    ASSERT_EQ(again.db->getTsDbObjectId(hostId, false, hh), Tsrn::eOk);
    {
        DbRef<KlvxAlignedDimension> h(hostId, TsDb::kForRead);
        ASSERT_TRUE(h.isOpen()) << "read back as the engine's class";
        EXPECT_TRUE(h->isInitialised());
        EXPECT_EQ(h->getLastUpdateMatrix(), moved);
    }
    DbRef<TsFwExplicitConstr> d(id, TsDb::kForWrite);
    ASSERT_TRUE(d.isOpen());
    TsFwDimInfo* info = nullptr;
    ASSERT_EQ(d->dimInfo(info), 1);
    ASSERT_NE(info->lastUpdateMatrix(), nullptr);
    EXPECT_EQ(*info->lastUpdateMatrix(), moved);
    d->blank();
    ASSERT_EQ(d->dimCreate(again.db->modelSpaceId()), Fw::eOk);
    TdsName name = {0, 0};
    d->getTdsName(name);
    TsDbObjectId made;
    ASSERT_EQ(tsdbGetObjectId(made, name), Tsrn::eOk);
    DbRef<KlvxAlignedDimension> back(made, TsDb::kForRead);
    ASSERT_TRUE(back.isOpen());
    EXPECT_TRUE(back->isInitialised());
    EXPECT_EQ(back->getLastUpdateMatrix(), moved);
}
