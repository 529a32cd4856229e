// The copy-sketch command on a part with a rectangle sketch: its refusals and
// cancels (each leaving the sketches and the UCS as they were), the copy going
// onto the sketch plane of the UCS, and the copy's own parameters.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/FwProfileMidpoint.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwPath2d.h"
#include "feature/toolbody/TsFwSplitFeat.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwVirtualGeometry.h"
#include "sketch/commands/FwCopySketch.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/TsRxClass.h>
#include <tsme/CommandData.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

int gStatus = -1;

struct CopySketchFixture : PartFixture {
    CopySketchFixture()
    {
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwPath2d::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    ~CopySketchFixture() { tsedSetCurrentUCS(TsGeMatrix3d()); }

    // The rectangle's lines: bottom, right, top, left.
    std::vector<TsDbObjectId> rectangle(double w, double h)
    {
        const TsGePoint3d c[] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
        std::vector<TsDbObjectId> ids;
        for (int k = 0; k < 4; ++k)
            ids.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        return ids;
    }
    TsDbObjectId sketchOf(const std::vector<TsDbObjectId>& curves)
    {
        DbRef<TsFwClosedProfile2d> s;
        EXPECT_EQ(makeSketchFromCurves(curves, s), Fw::eOk);
        return s.id();
    }
    // The part's closed-profile sketches, consumed or not.
    std::vector<TsDbObjectId> sketches() const
    {
        std::vector<TsDbObjectId> out;
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        TsFwFeatureTsMeDbRefArray found;
        p->getFeature(TsFwClosedProfile2d::desc(), found);
        for (int i = 0; i < found.length(); ++i)
            if (!tsmePeekObject(found[i].id())->isErased())
                out.push_back(found[i].id());
        return out;
    }
    // KVCOPYSKETCH with the answers; its status, what it printed in `printed`.
    int copy(const std::vector<std::string>& answers, std::string& printed)
    {
        for (const std::string& a : answers)
            TsRnInput::instance().push(a);
        TsRnOutput::instance().clear();
        gStatus = -1;
        TsRnCommandRunner::invoke("KVCOPYSKETCH", [] { gStatus = onCopySketch(); });
        TsRnInput::instance().clear();
        printed = TsRnOutput::instance().text();
        return gStatus;
    }
    static TsGeMatrix3d planeOf(const TsDbObjectId& sketch)
    {
        const auto* s = TsFwClosedProfile2d::cast(tsmePeekObject(sketch));
        DbRef<TsFwDatumOrientedPlane> plane(s != nullptr ? s->sketchPlane() : TsDbObjectId(), TsDb::kForRead);
        return plane.isOpen() ? plane->getTransform() : TsGeMatrix3d();
    }
    static TsGeMatrix3d moved(double x, double y, double z)
    {
        return TsGeMatrix3d::translation(TsGeVector3d(x, y, z));
    }
    static int count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST(CopySketch, RefusalsAndCancelsLeaveTheSketchesAndTheUcs)
{
    CopySketchFixture f;
    struct Row {
        const char* name;
        bool sketch;                         // the part has the rectangle sketch
        bool consumed;                       // ... and a feature consumes it
        TsGeMatrix3d ucs;                    // the UCS the command starts with
        std::vector<std::string> answers;
        const char* printed;                 // what the refusal says ("" for nothing)
        int prompts;                         // option prompts asked
    };
    TsGeMatrix3d turned;
    turned.setToRotation(M_PI / 6, TsGeVector3d(0, 0, 1));
    const std::vector<Row> rows = {
        {"no sketch plane", false, false, TsGeMatrix3d(), {}, "No active sketch plane, cannot copy sketch.", 0},
        {"UCS turned about z", true, false, turned, {}, "Current UCS does not match current sketch plane.", 0},
        {"cancel at the option", true, false, f.moved(0, 0, 10), {"^C"}, "", 1},
        {"unknown option asked again", true, false, TsGeMatrix3d(), {"Oops", "^C"}, "", 2},
        {"nothing unconsumed", true, true, TsGeMatrix3d(), {""}, "No sketch to copy.", 1},
        {"cancel at the centre", true, false, f.moved(0, 0, 10), {"", "^C"}, "", 1},
        {"Enter and bad points, then cancel", true, false, f.moved(0, 0, 10), {"", "", "1e400,0", "abc", "^C"},
         "Bad input. Try again.", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One unconsumed sketch at most, so that the Sketch option asks for no pick.
        for (const TsDbObjectId& s : f.sketches())
            f.with<TsFwClosedProfile2d>(s, [](TsFwClosedProfile2d* p) {
                if (!p->isConsumed())
                    p->consume();
            });
        if (row.sketch) {
            const TsDbObjectId s = f.sketchOf(f.rectangle(40, 20));
            if (row.consumed)
                f.with<TsFwClosedProfile2d>(s, [](TsFwClosedProfile2d* p) { p->consume(); });
        }
        const std::vector<TsDbObjectId> before = f.sketches();
        ASSERT_EQ(tsedSetCurrentUCS(row.ucs), Tsrn::eOk);
        std::string printed;
        EXPECT_EQ(f.copy(row.answers, printed), 1013) << printed;
        EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
        EXPECT_EQ(f.count(printed, "Enter an option [Feature/Sketch] <Sketch>: "), row.prompts) << printed;
        EXPECT_EQ(f.sketches(), before);
        EXPECT_TRUE(fwUCSToMatrix3d() == row.ucs);
    }
}

TEST(CopySketch, TheCopyLiesOnTheSketchPlaneOfTheUcsWithItsOwnParameters)
{
    CopySketchFixture f;
    const std::vector<TsDbObjectId> lines = f.rectangle(40, 20);
    const TsDbObjectId source = f.sketchOf(lines);
    DbRef<TsFwParam> width;
    std::string why;
    ASSERT_TRUE(dimensionBetween(f.db, lines[1], lines[3], "20,-5", width, why)) << why;

    // The UCS on the top of a part 10 high; the centre typed where the copy is wanted.
    ASSERT_EQ(tsedSetCurrentUCS(f.moved(0, 0, 10)), Tsrn::eOk);
    std::string printed;
    ASSERT_EQ(f.copy({"", "30,10,10", ""}, printed), 0) << printed;
    EXPECT_EQ(f.count(printed, "Sketch center: "), 2) << printed;
    EXPECT_TRUE(fwUCSToMatrix3d() == f.moved(0, 0, 10));
    const std::vector<TsDbObjectId> all = f.sketches();
    ASSERT_EQ(all.size(), 2u);
    const TsDbObjectId copied = all[0] == source ? all[1] : all[0];
    EXPECT_NEAR(f.planeOf(copied).translation().z, 10, 1e-9);
    EXPECT_NEAR(f.planeOf(source).translation().z, 0, 1e-9);

    // Centred at 30,10: the copy spans x 10..50.
    const auto span = [](const TsDbObjectId& sketch) {
        const position mid = profileMidpoint(DbRef<TsFwClosedProfile2d>(sketch));
        return mid;
    };
    EXPECT_NEAR(span(copied).x(), 30, 1e-6);
    EXPECT_NEAR(span(copied).y(), 10, 1e-6);
    EXPECT_NEAR(span(copied).z(), 10, 1e-6);

    // The copy reads a parameter of its own: the source's width changed moves only the source.
    TsDbObjectId copyParam;
    {
        DbRef<TsMeDGrNode> c(copied, TsDb::kForRead);
        TsMeDGrNodeTsMeDbRefArray inputs;
        c->getPredecessors(nullptr, inputs);
        for (int i = 0; i < inputs.length(); ++i)
            if (TsFwParam::cast(tsmePeekObject(inputs[i].id())) != nullptr)
                copyParam = inputs[i].id();
    }
    ASSERT_FALSE(copyParam.isNull());
    EXPECT_NE(copyParam, width.id());
    {
        DbRef<TsFwParam> w(width.id(), TsDb::kForWrite);
        ASSERT_EQ(w->setNewValue("50", 1), Fw::eOk);
    }
    f.withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->updateModel(1, 1, nullptr), Fw::eOk); });
    EXPECT_NEAR(span(copied).x(), 30, 1e-6);
    DbRef<TsFwParam> own(copyParam, TsDb::kForRead);
    double value = 0;
    ASSERT_EQ(own->getResult(value), Fw::eOk);
    EXPECT_NEAR(value, 40, 1e-9);
    DbRef<TsFwParam> changed(width.id(), TsDb::kForRead);
    ASSERT_EQ(changed->getResult(value), Fw::eOk);
    EXPECT_NEAR(value, 50, 1e-9);
}

// A copy from another drawing's part goes onto this drawing's current layer:
// every geometry record and every dimension records it, geometric
// constraints carry no layer.
TEST(CopySketch, ACopiedSketchTakesTheLayerGiven)
{
    CopySketchFixture f;
    const std::vector<TsDbObjectId> lines = f.rectangle(40, 20);
    const TsDbObjectId source = f.sketchOf(lines);
    DbRef<TsFwParam> width;
    std::string why;
    ASSERT_TRUE(dimensionBetween(f.db, lines[1], lines[3], "20,-5", width, why)) << why;
    TsDbObjectId layer;
    {
        TsDbLayerTable* table = nullptr;
        ASSERT_EQ(f.db->getLayerTable(table, TsDb::kForWrite), Tsrn::eOk);
        auto* record = new TsDbLayerTableRecord;
        record->setName("COPIES");
        ASSERT_EQ(table->add(layer, record), Tsrn::eOk);
        record->close();
        table->close();
    }
    const auto* sketch = TsFwConstrainedSketch::cast(tsmePeekObject(source));
    ASSERT_NE(sketch, nullptr);
    const DbRef<TsFwConstraintGroup> group = sketch->refConstraintGroup();
    setCopiedSketchLayer(group, layer);

    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        g->getGeometryNodes(geometry);
        g->getConstraintNodes(constraints);
    }
    int records = 0, dimensions = 0;
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(geometry[i].id(), TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> r(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        ASSERT_TRUE(r.isOpen());
        EXPECT_EQ(r->entityInfo().entLayerId(), layer);
        ++records;
    }
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForWrite);
        TsFwDimInfo* info = nullptr;
        if (c->dimInfo(info) != 0 && info != nullptr) {
            EXPECT_EQ(info->entLayerId(), layer);
            ++dimensions;
        }
    }
    EXPECT_GE(records, 4);
    EXPECT_EQ(dimensions, 1);
}

// The Feature option and the UCS check's mirrored case: a feature handed over by
// the browser that stands for no sketch is told (37 for a kind that cannot be
// copied, 83 for a split without exactly one sketch) and a pick is asked
// instead; a mirrored part lets a UCS seen from the other side of its sketch
// plane pass, where a plain part refuses it (60). Cancelled, each leaves the
// sketches and the UCS as they were.
TEST(CopySketch, FeaturesThatStandForNoSketchAreToldAndPickedAgain)
{
    CopySketchFixture f;
    const TsDbObjectId source = f.sketchOf(f.rectangle(40, 20));
    ASSERT_FALSE(source.isNull());
    const TsDbObjectId block = f.addFeature(new FwTestSolidFeature(DbRef__TsFwPart(f.part), false, 0, 0, 5));
    const TsDbObjectId split = f.addFeature(new TsFwSplitFeat(DbRef__TsFwPart(f.part), false));
    TsGeMatrix3d flipped; // x kept, z reversed
    flipped.setToRotation(M_PI, TsGeVector3d(1, 0, 0));
    struct Row {
        const char* name;
        TsDbObjectId browser;
        bool mirrored;
        TsGeMatrix3d ucs;
        std::vector<std::string> answers;
        const char* printed;
        int picks; // feature picks asked
    };
    const std::vector<Row> rows = {
        {"a kind that cannot be copied", block, false, TsGeMatrix3d(), {"Feature", "^C"},
         "The picked feature must be an Extrusion, Revolution or Sweep Feature.", 1},
        {"a split without a sketch", split, false, TsGeMatrix3d(), {"Feature", "^C"},
         "Selected feature does not contain a sketch. Try again.", 1},
        {"the UCS from below on a plain part", TsDbObjectId(), false, flipped, {},
         "Current UCS does not match current sketch plane.", 0},
        {"the UCS from below on a mirrored part", TsDbObjectId(), true, flipped, {"Feature", "^C"}, "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            DbRef<TsFwPart> p(f.part, TsDb::kForWrite);
            ASSERT_TRUE(p.isOpen());
            p->setMirrored(row.mirrored);
        }
        if (!row.browser.isNull())
            CommandData::cmdData().addObjectId("KVBROWSERACTION", row.browser);
        const std::vector<TsDbObjectId> before = f.sketches();
        ASSERT_EQ(tsedSetCurrentUCS(row.ucs), Tsrn::eOk);
        std::string printed;
        EXPECT_EQ(f.copy(row.answers, printed), 1013) << printed;
        EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
        EXPECT_EQ(f.count(printed, "Current UCS does not match"), f.count(row.printed, "Current UCS does not match"))
            << printed;
        EXPECT_EQ(f.count(printed, "Select sketched feature:"), row.picks) << printed;
        EXPECT_FALSE(CommandData::cmdData().has("KVBROWSERACTION"));
        EXPECT_EQ(f.sketches(), before);
        EXPECT_TRUE(fwUCSToMatrix3d() == row.ucs);
        CommandData::cmdData().clearAll();
    }
}

} // namespace
