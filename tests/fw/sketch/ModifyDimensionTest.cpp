// The modify-dimension command on a sketch of a part: the value typed drives the
// parameter and the sketch follows; refused values change nothing; a value the
// sketch cannot take is taken back; the command's answers by how it ended.
#include "PartTestSupport.h"
#include "SketchFixture.h"

#include "app/TsFwAppl.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwExplicitConstr.h"
#include "sketch/commands/FwDimKinds.h"
#include "sketch/commands/FwDimLookup.h"
#include "sketch/commands/FwSketchDimEntities.h"
#include "sketch/commands/FwDimValueText.h"
#include "sketch/commands/FwModifyDimension.h"
#include "sketch/commands/FwViewDimensionText.h"
#include "sketch/FwDimDisplayText.h"

#include <tsdb/ResBufList.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

#include <numbers>

class ModDimTestSketch : public TsFwConstrainedSketch {
    TSRX_DECLARE_MEMBERS(ModDimTestSketch);

public:
    ModDimTestSketch() = default;
    ModDimTestSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group)
        : TsFwConstrainedSketch(part, plane, group)
    {}
};
TSRX_DXF_DEFINE_MEMBERS(ModDimTestSketch, TsFwConstrainedSketch, 25, 0, 0, "FWMODDIMTESTSKETCH", "FwSketchTests");

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;

// A part with a sketch of two points: a fixed, b at a horizontal distance driven by
// the part parameter d0 = 5, shown by a host dimension marked as a sketch dimension.
struct ModDimFixture : PartFixture {
    TsDbObjectId group, sketch, dimension, hostDim;
    GeomRef a, b;
    DbRef<TsFwParam> param;

    ModDimFixture()
    {
        static const bool registered =
            (ModDimTestSketch::desc(), TestSketchPoint::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        const TsDbObjectId plane = addFeature(p, "SketchPlane1");
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
        g->close();
        sketch = addFeature(new ModDimTestSketch(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group)),
                            "Sketch1");
        a = addPoint(0, 0);
        b = addPoint(3, 1);
        constrain(new TsFwFixedConstraint, a);
        EXPECT_EQ(makeLinearDimensionParam(param, DbRef<TsFwPart>(part), "5"), Fw::eOk);
        with<TsFwConstrainedSketch>(sketch, [&](TsFwConstrainedSketch* s) {
            return s->connectDepNode(DbRef__TsFwDepNode(param.id()));
        });
        // the host dimension, marked, and the constraint bound to it
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        auto* d = new TsDbRotatedDimension;
        d->setXLine1Point(TsGePoint3d(0, 0, 0));
        d->setXLine2Point(TsGePoint3d(3, 1, 0));
        d->setDimLinePoint(TsGePoint3d(0, -2, 0));
        ms->appendTsDbEntity(hostDim, d);
        ms->close();
        EXPECT_EQ(addParameterData(part, param, d), Fw::eOk);
        d->close();
        TdsName name = {0, 0};
        tsdbGetTdsName(name, hostDim);
        dimension = constrain(new TsFwHorizontalDistanceConstr(param, name), a, b);
        EXPECT_EQ(solve(), Fw::eUnderConstrained);
        TsRnOutput::instance().clear();
    }
    GeomRef addPoint(double x, double y)
    {
        auto* p = new TestSketchPoint;
        p->mPoint = TsGePoint3d(x, y, 0);
        TsDbObjectId rid, nid;
        db->addTsDbObject(rid, p);
        p->close();
        auto* n = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(rid));
        db->addTsDbObject(nid, n);
        n->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addGeometryNode(GeomRef(nid)), Fw::eOk);
        return GeomRef(nid);
    }
    TsDbObjectId constrain(TsFwGeomConstraint* c, const GeomRef& g1, const GeomRef& g2 = GeomRef())
    {
        TsDbObjectId id;
        db->addTsDbObject(id, c);
        c->close();
        EXPECT_EQ(checkAndAddConstraint(DbRef<TsFwGeomConstraint>(id), g1, g2, DbRef<TsFwConstraintGroup>(group), 1, 1, 1),
                  Fw::eOk);
        return id;
    }
    Fw::Status solve() { return solveConstraintGroup(DbRef<TsFwConstrainedSketch>(sketch), 0, true); }
    double bx() const
    {
        DbRef<TsFwConstrainedGeometry> n(b.id(), TsDb::kForRead);
        DbRef<TsFwVirtualPoint> p(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        return p->thePoint().x;
    }
    std::string text() const
    {
        DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
        return p->valueString();
    }
    std::string pick() const { return DbRef<TsDbObject>(hostDim, TsDb::kForRead)->objectId().handle().toString(); }
    // Runs the command on the answers; its result.
    Fw::Status run(std::initializer_list<std::string> answers)
    {
        for (const std::string& s : answers)
            TsRnInput::instance().push(s);
        const Fw::Status r = modifyDimensions(false);
        TsRnInput::instance().clear();
        return r;
    }
    bool said(const char* piece) const { return TsRnOutput::instance().text().find(piece) != std::string::npos; }
};
} // namespace

TEST(ModifyDimension, TheDimensionLeadsToItsPartParameterAndSketch)
{
    ModDimFixture f;
    DbRef<TsFwPart> part;
    DbRef<TsFwParam> param;
    DbRef<TsFwFeature> feature;
    ASSERT_EQ(getParameterFromDimension(f.hostDim, part, param, feature), Fw::eOk);
    EXPECT_EQ(part.id(), f.part);
    EXPECT_EQ(param.id(), f.param.id());
    EXPECT_EQ(feature.id(), f.sketch);
    EXPECT_EQ(findDependentSketches(f.param), std::vector<TsDbObjectId>{f.sketch});
    // an entity without the marker leads nowhere
    EXPECT_EQ(getParameterFromDimension(f.group, part, param, feature), Fw::eGenericError);
}

TEST(ModifyDimension, ANewValueDrivesTheSketch)
{
    ModDimFixture f;
    ASSERT_NEAR(f.bx(), 5, 1e-9);
    EXPECT_EQ(f.run({f.pick(), "7", ""}), Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_EQ(f.text(), "7");
    EXPECT_NEAR(f.bx(), 7, 1e-9);
    EXPECT_TRUE(f.said("New value for dimension <5>"));
}

// Each refused answer says why and keeps the value; the command goes on to the next pick.
TEST(ModifyDimension, RefusedValuesChangeNothing)
{
    struct Case {
        const char* value;
        const char* message;
    } const cases[] = {
        {"-1", "less than 0.000000 are not allowed"},
        {"1e300", "greater than"},
        {"(1e300*1e300)-(1e300*1e300)", ""},  // not a number: the evaluation refuses it
        {"nosuch+1", ""},  // a name the scope does not know: refused by the evaluation
        {"   ", ""},       // blank: nothing typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ModDimFixture f;
        EXPECT_EQ(f.run({f.pick(), c.value, ""}), Fw::eNoInput);
        EXPECT_EQ(f.text(), "5");
        EXPECT_NEAR(f.bx(), 5, 1e-9);
        EXPECT_TRUE(f.said(c.message));
    }
}

TEST(ModifyDimension, AValueTheSketchCannotTakeIsTakenBack)
{
    ModDimFixture f;
    // zero passes the range test but no solve takes a distance of zero
    EXPECT_EQ(f.run({f.pick(), "0", ""}), Fw::eNoInput);
    EXPECT_TRUE(f.said("Reverting to previous dimension value."));
    EXPECT_EQ(f.text(), "5");
    EXPECT_NEAR(f.bx(), 5, 1e-9);
    EXPECT_EQ(f.solve(), Fw::eUnderConstrained);
}

TEST(ModifyDimension, AnswersByHowItEnded)
{
    ModDimFixture f;
    EXPECT_EQ(f.run({""}), Fw::eNoInput);
    EXPECT_EQ(f.run({"^C"}), Fw::eCancelled);
    // a pick that is no dimension is refused and asked again
    TsDbBlockTableRecord* ms = nullptr;
    tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite);
    TsDbObjectId line;
    auto* l = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
    ms->appendTsDbEntity(line, l);
    l->close();
    ms->close();
    const std::string notDim = line.handle().toString();
    EXPECT_EQ(f.run({notDim, ""}), Fw::eNoInput);
    EXPECT_TRUE(f.said("No dimension selected"));
    EXPECT_EQ(f.run({f.pick(), "6", f.pick(), "6.5", "^C"}), Fw::eCancelled);
    EXPECT_EQ(f.text(), "6.5");
    // Drawing mode asks for a dimension as the model does.
    EXPECT_EQ(modifyDimensions(true), Fw::eNoInput);
    EXPECT_FALSE(f.said("not available in this build"));
}

// A length typed in the drawing's architectural units is set as its decimal value.
TEST(ModifyDimension, ALengthInTheDrawingUnitsIsItsDecimalValue)
{
    ModDimFixture f;
    TsRnSysVars::instance().setInternal("LUNITS", TsRnVarValue::ofShort(4));
    const Fw::Status r = f.run({f.pick(), "4'2\"", ""});
    TsRnSysVars::instance().setInternal("LUNITS", TsRnVarValue::ofShort(2));
    EXPECT_EQ(r, Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_EQ(f.text(), "50");
    EXPECT_NEAR(f.bx(), 50, 1e-9);
}

TEST(ModifyDimension, ASuppressedDimensionIsRefused)
{
    ModDimFixture f;
    TdsName name = {0, 0};
    tsdbGetTdsName(name, f.hostDim);
    ASSERT_EQ(moveDimensionToSuppressedLayer(name, true), Fw::eOk);
    EXPECT_EQ(f.run({f.pick(), ""}), Fw::eNoInput);
    EXPECT_TRUE(f.said("Selected dimension has suppressed geometry and cannot be edited."));
    EXPECT_FALSE(f.said("New value for dimension"));
    EXPECT_EQ(f.text(), "5");
}

TEST(ModifyDimension, TheRangeTestNamesItsBound)
{
    ModDimFixture f;
    const DbRef<TsFwParamScope> scope = DbRef<TsFwParam>(f.param.id(), TsDb::kForRead)->paramScope();
    EXPECT_EQ(checkParamString("-0.5", scope, 0, kLargestDimension), Fw::eBadInput);
    EXPECT_TRUE(f.said("Dimension values less than 0.000000 are not allowed."));
    EXPECT_EQ(checkParamString("0", scope, 0, kLargestDimension), Fw::eOk);
    EXPECT_EQ(checkParamString("d0*2", scope, 0, kLargestDimension), Fw::eOk);
    EXPECT_EQ(checkParamString("d7", scope, 0, kLargestDimension), Fw::eBadInput);
}

// A replaced provisional dimension is hidden until its cycle ends: erased for
// good at a commit, left for the abort to bring back otherwise.
TEST(ReplacedDimensions, HiddenThenErasedOrLeft)
{
    ModDimFixture f;
    TdsName name = {0, 0}, other = {0, 0};
    tsdbGetTdsName(name, f.hostDim);
    tsdbGetTdsName(other, f.group);
    const auto visible = [&] {
        return DbRef<TsDbEntity>(f.hostDim, TsDb::kForRead)->visibility() == TsDb::kVisible;
    };
    FwDim::ReplacedList list;
    hideReplacedDimension(list, name);
    EXPECT_FALSE(visible());
    restoreReplacedDimension(list, other);  // not listed: nothing
    EXPECT_EQ(list.size(), 1u);
    restoreReplacedDimension(list, name);
    EXPECT_TRUE(visible());
    EXPECT_TRUE(list.empty());

    hideReplacedDimension(list, name);
    eraseReplacedDimensions(false, list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(DbRef<TsDbEntity>(f.hostDim, TsDb::kForRead).isOpen());

    hideReplacedDimension(list, name);
    eraseReplacedDimensions(true, list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(DbRef<TsDbEntity>(f.hostDim, TsDb::kForRead).isOpen());
    // erased already, or no name: nothing more, the normal code still
    EXPECT_EQ(eraseEntityByName(name), TSRT_NORM);
    const TdsName null = {0, 0};
    EXPECT_EQ(eraseEntityByName(null), TSRT_NORM);
    eraseReplacedDimensions(true, list);
}

// A UCS turned a quarter about z turns the dimension's text direction with it.
TEST(SketchDimEntities, AlignDimToUcsTurnsTheTextDirection)
{
    ModDimFixture f;
    TdsName name = {0, 0};
    tsdbGetTdsName(name, f.hostDim);
    TsGeMatrix3d ucs;
    ucs.setToRotation(std::numbers::pi / 2, TsGeVector3d(0, 0, 1), TsGePoint3d(0, 0, 0));
    ResBufList data(name);
    ASSERT_NE(data.find(50), nullptr);
    const double a0 = data.find(50)->asReal();
    alignDimToUCS(ucs, data);
    const ResBufList back(name);
    ASSERT_NE(back.find(51), nullptr);
    EXPECT_NEAR(back.find(51)->asReal(), 3 * std::numbers::pi / 2, 1e-12);
    double expected = a0 - 3 * std::numbers::pi / 2;
    if (expected < 0)
        expected += 2 * std::numbers::pi;
    EXPECT_NEAR(back.find(50)->asReal(), expected, 1e-12);
}

TEST(DimensionDisplayText, TextsByModeAndParentheses)
{
    struct Case {
        const char* expression;
        int mode;
        bool parenthesised;
        const char* text;
    } const cases[] = {
        {"5", 0, false, "<>"},
        {"5", 0, true, "(<>)"},
        {"5", 1, false, "d0"},
        {"5", 1, true, "(d0)"},
        {"=d1*2", 2, false, "d0=d1*2"}, // one "=", not two
        {"25", 2, false, "d0=25"},
        {"25", 2, true, "(d0=25)"},
        {"= 2*d1", 3, false, "2*d1"},   // the "=" first, then the blanks
        {" =2*d1", 3, false, "=2*d1"},  // a blank before the "=" keeps it
        {"5", 4, false, "kept"},
        {"5", -1, true, "kept"},
    };
    for (const Case& c : cases) {
        std::string text = "kept";
        buildParamDimensionText("d0", c.expression, c.mode, c.parenthesised, text);
        EXPECT_EQ(text, c.text) << c.expression << " mode " << c.mode;
    }
}

// A view shows the parameter in place of the value and gives the first text back.
TEST(DimensionDisplayText, AViewDimensionShowsTheParameterAndRestoresItsText)
{
    ModDimFixture f;
    auto dim = [&] { return DbRef<TsDbRotatedDimension>(f.hostDim, TsDb::kForWrite); };
    auto kept = [&] { return DbRef<TsDbRotatedDimension>(f.hostDim, TsDb::kForRead)->xData("FW_DIMVIEWTEXT"); };
    dim()->setDimensionText("A<>B");
    setViewDimensionText(dim().get(), 1);
    EXPECT_EQ(dim()->dimensionText(), "d0=5");
    setViewDimensionText(dim().get(), 2);
    EXPECT_EQ(dim()->dimensionText(), "5");
    ASSERT_EQ(kept().items().size(), 2u);
    EXPECT_EQ(kept().items()[1].asString(), "A<>B") << "the first text saved stays";
    setViewDimensionText(dim().get(), 7);
    EXPECT_EQ(dim()->dimensionText(), "5");
    setViewDimensionText(dim().get(), 0);
    EXPECT_EQ(dim()->dimensionText(), "A<>B");
    EXPECT_TRUE(kept().isEmpty());
    // Nothing saved: a text without "<>" goes back to the measured value.
    dim()->setDimensionText("plain");
    setViewDimensionText(dim().get(), 0);
    EXPECT_EQ(dim()->dimensionText(), "<>");
    // A host dimension without a parameter behind it is left alone.
    TsDbObjectId other;
    {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        auto* d = new TsDbRotatedDimension;
        d->setDimensionText("free");
        ms->appendTsDbEntity(other, d);
        ms->close();
        setViewDimensionText(d, 1);
        EXPECT_EQ(d->dimensionText(), "free");
        EXPECT_TRUE(d->xData("FW_DIMVIEWTEXT").isEmpty());
        d->close();
    }
}

TEST(DimensionDisplayText, ChangeDimDisplayTextWritesTheOverride)
{
    ModDimFixture f;
    TdsName name = {0, 0};
    tsdbGetTdsName(name, f.hostDim);
    ResBufList data(name);
    ASSERT_EQ(changeDimDisplayText("R<>", data), Tsrn::eOk);
    EXPECT_EQ(DbRef<TsDbRotatedDimension>(f.hostDim, TsDb::kForRead)->dimensionText(), "R<>");
}
