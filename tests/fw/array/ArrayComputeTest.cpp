// Feature arrays on a 40 x 40 x 10 plate centred on the origin: the instance numbering
// and placement from the part's parameters, and the instance compute of a
// through cut copied into the array's sub-model, with the module-wide
// instance state it publishes and always takes back.
#include "PartTestSupport.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwArrayInstance.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "drawing/providers/TsFwFeatureArrayDataProvider.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/pattern/TsFwPolarFeatArray.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "feature/pattern/TsFwRectangularFeatArray.h"
#include "feature/localmod/TsFwFaceTaperFeat.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/FwArrayInput.h"
#include "part/FwPartTags.h"
#include "part/TsFwPart.h"
#include "sketch/FwSketchDimXdata.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/geometry.h>
#include <gkr/transf.h>
#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDb3PointAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbText.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeDGraphReplicate.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// What a copy saw when it computed.
struct Seen {
    long instance = 0; // of the innermost array link on the manager's list; 0 without one
    // The module-wide instance transform at that moment, which is the identity outside an array
    // compute.
    TsGeMatrix3d xform;
    bool context = false;
};

// Answers -1 for a missing body or a failed measurement, a value that no expected volume can
// match, so the comparison in the test fails.
double bodyVolume(BODY* body)
{
    mass_props props;
    return body != nullptr && api_body_mass_pr(body, props).ok() ? props.volume : -1.0;
}

// Walks the whole chain of parent links and keeps the number of the last array link, so with
// nested arrays the innermost one wins. Since 0 is the number of the base's own place, which an
// array does not compute, it is free to stand for no array.
long currentArrayInstance()
{
    long instance = 0;
    for (const TsFwParentFeatureId* l = TsFwDepMgr::currentParentFeatureIdList().start(); l; l = l->next())
        if (l->isArrayParent())
            instance = static_cast<const TsFwArrayParentFeatureId*>(l)->instanceId();
    return instance;
}

} // namespace

// A cut of a cylinder of radius r through the part at (x, y), moved by the
// array instance being computed; its new faces are named with the manager's
// current parent links. Fails at instance `failAt` (never at 0), and with its
// cylinder made when the cylinder misses the part (5026).
class FwArrayTestCut : public TsFwConstructionFeat {
    TSRX_DECLARE_MEMBERS(FwArrayTestCut);

public:
    FwArrayTestCut() = default;
    FwArrayTestCut(const DbRef__TsFwPart& part, double x, double y, double r)
        : TsFwConstructionFeat(part, true), mX(x), mY(y), mR(r)
    {}
    // Notes the published instance state, builds a cylinder, moves it by the instance transform,
    // subtracts it from the part's body and names the faces the cut made. The instance is read
    // from the module-wide state, not from the context argument, so the same code serves the base
    // cut, where the transform is the identity, and a copy, where the array has published its
    // instance first.
    Fw::Status compute(const TsFwComputeContext& ctx) override
    {
        if (Fw::Status st = TsFwFeature::compute(ctx); st != Fw::eOk)
            return st;
        Seen seen;
        FwDepId::copyArrayInstanceTransform(seen.xform);
        seen.context = FwDepId::activeFeatureArrayContext();
        seen.instance = currentArrayInstance();
        // Logged before the forced failure below, so that a failing copy still counts as tried.
        // The tests on failures compare the size of this log with the number of instances.
        log.push_back(seen);
        if (failAt != 0 && seen.instance == failAt)
            return Fw::eGenericError;
        TsMeWriteAccess access(partId());
        auto* part = TsFwPart::cast(access.object());
        BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
        if (body == nullptr)
            return Fw::ePredecessorsFailed;
        // The faces the body has before the cut. After the subtraction, a face that is not in this
        // list is one the cut made.
        ENTITY_LIST before;
        api_get_faces(body, before);
        BODY* tool = nullptr;
        // Three equal radii make the frustum a plain cylinder. Its height of 40 is well above the
        // plate's 10, so the hole goes right through.
        outcome ok = api_make_frustum(40, mR, mR, mR, tool);
        if (ok.ok()) {
            // The axis stays along z under the instance transforms used here.
            const TsGePoint3d at = TsGePoint3d(mX, mY, -20).transformBy(seen.xform);
            // Moving without turning is enough: the cylinder is round, so a polar turn shows only
            // in where its axis lands. With the base at (-15, -15), a turn of 180 degrees puts the
            // axis at (15, 15).
            ok = api_apply_transf(tool, translate_transf(vector(at.x, at.y, at.z)));
        }
        if (!ok.ok())
            return Fw::eAcisError;
        // A tool off the part fails with the tool made (the rollback takes it).
        const box partBox = get_body_box(body), toolBox = get_body_box(tool);
        // Compares x and y alone, because the cylinder runs through the plate in z. Example: the
        // base at x = -15 moved by two columns of 20 has its axis at 25 and its low side at 23,
        // beyond the plate's edge at 20, so the copy fails with 5026 and not with a cut that
        // removes nothing.
        if (toolBox.low().x() > partBox.high().x() || toolBox.high().x() < partBox.low().x() ||
            toolBox.low().y() > partBox.high().y() || toolBox.high().y() < partBox.low().y())
            return Fw::Status(5026);
        ok = api_subtract(tool, body);
        if (!ok.ok())
            return Fw::eAcisError;
        ENTITY_LIST after;
        api_get_faces(body, after);
        // Numbers the new faces from 1 within one compute. One copy is computed for several
        // instances and so gives the same feature id each time; the parent links tell the
        // instances apart, and this number the faces inside an instance.
        int surfaceId = 0;
        for (ENTITY* f = after.first(); f; f = after.next())
            if (before.lookup(f) < 0)
                new ATTRIB_STAG(static_cast<FACE*>(f)->geometry(), TsFwDepMgr::currentParentFeatureIdList(),
                                DbRef__TsFwFeature(objectId()), ++surfaceId);
        return Fw::eOk;
    }
    // Carries position and radius into a copy. Without this the copy in the sub-model would keep
    // the defaults, a hole of radius 1 at the origin, and the volumes would not come out. A source
    // of another class leaves the values alone, and the base class still does its part.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override
    {
        const auto* from = dynamic_cast<const FwArrayTestCut*>(&source);
        if (from != nullptr) {
            mX = from->mX;
            mY = from->mY;
            mR = from->mR;
        }
        return TsFwConstructionFeat::replicateFrom(source, resolver);
    }
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override
    {
        // The three values follow the base class's record, and are written only if that went
        // without error. dwgInFields reads them in the same order, x, y, radius, so a change here
        // must be made there too, or a reopened drawing would compute other holes.
        if (TsFwConstructionFeat::dwgOutFields(filer) == Tsrn::eOk) {
            filer->writeDouble(mX);
            filer->writeDouble(mY);
            filer->writeDouble(mR);
        }
        return filer->filerStatus();
    }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override
    {
        if (TsFwConstructionFeat::dwgInFields(filer) == Tsrn::eOk) {
            filer->readDouble(&mX);
            filer->readDouble(&mY);
            filer->readDouble(&mR);
        }
        return filer->filerStatus();
    }
    double mX = 0, mY = 0, mR = 1;
    // Static, because the array computes a copy that the tests hold no pointer to. Entries stand
    // in the order of computing, and the fixture's constructor empties the list.
    static inline std::vector<Seen> log;
    static inline long failAt = 0;
};

// A node outside the array that a copy reads: keeps the last pattern transform it was given.
class FwArrayTestProbe : public TsFwDepNode {
    TSRX_DECLARE_MEMBERS(FwArrayTestProbe);

public:
    // An empty reference: the probe belongs to no part and enters the graph through addGraphNode
    // alone.
    DbRef__TsFwPart part() const override { return DbRef__TsFwPart(); }
    Fw::Status compute(const TsFwComputeContext&) override { return Fw::eOk; }
    void setPatternTransform(const TsGeMatrix3d& xform) override
    {
        // The last transform matters as much as the count. Once an array has computed, it must
        // have handed its inputs the identity again, and expectNoInstanceState reads that from
        // here.
        last = xform;
        ++given;
    }
    static inline TsGeMatrix3d last;
    static inline int given = 0;
};

TSRX_DXF_DEFINE_MEMBERS(FwArrayTestCut, TsFwConstructionFeat, 25, 0, 0, "FWARRAYTESTCUT", "FwArrayTests");
TSRX_DXF_DEFINE_MEMBERS(FwArrayTestProbe, TsFwDepNode, 25, 0, 0, "FWARRAYTESTPROBE", "FwArrayTests");

namespace {

// A hole of radius 2 through the plate of thickness 10 removes 2 * 2 * 10 * pi, which is the 40 *
// kPi per hole in the volumes below. The plate itself is 40 * 40 * 10 = 16000.
constexpr double kPi = std::numbers::pi;


// Adds a work plane, named parameters and the steps that turn a cut into an array to the plate of
// PartFixture. Parameters are remembered by name, so a test can change a count or spacing of an
// array it has already built by calling param() again.
struct ArrayFixture : PartFixture, ::testing::Test {
    std::map<std::string, DbRef<TsFwParam>> params;
    DbRef<TsFwDatumOrientedPlane> plane;
    TsDbObjectId probe;
    // Held by the fixture and not by cutAndArray, so that the pointer given to setSubModelInfo
    // stays valid after cutAndArray has returned.
    std::unique_ptr<DGrNodeInputResolveDb> resolver;

    // The set-up is in the constructor and not in SetUp because the test of the saved drawing
    // makes a fixture as a local object, for which the test framework does not call SetUp.
    ArrayFixture()
    {
        // Registers both test classes once per process: the static is initialised by the first
        // fixture alone, and the class hierarchy is built after both descriptors have been asked
        // for.
        static const bool registered =
            (FwArrayTestCut::desc(), FwArrayTestProbe::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        FwArrayTestCut::log.clear();
        FwArrayTestCut::failAt = 0;
        FwArrayTestProbe::given = 0;
        planeAt(TsGeMatrix3d());
    }
    void planeAt(const TsGeMatrix3d& m)
    {
        // Each call adds one more plane feature and points the plane member at it. The earlier
        // plane stays in the part, so an array must be set up after this call to lie on the new
        // plane.
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(m), Tsrn::eOk);
        plane.setId(addFeature(p, nullptr));
    }
    DbRef<TsFwParam> param(const std::string& name, const std::string& text)
    {
        // A known name changes the existing parameter in place and recomputes it, so an array that
        // already uses it sees the new text. Two arrays built with the same names therefore share
        // their values, and the tests that compare several grids use each one before they ask for
        // the next.
        auto it = params.find(name);
        if (it != params.end()) {
            DbRef<TsFwParam> p(it->second.id(), TsDb::kForWrite);
            EXPECT_TRUE(p.isOpen());
            p->setNewValue(text, 0);
            p->recursiveCompute();
            return it->second;
        }
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        DbRef<TsFwParam> made;
        // The new parameter is made in the part's own scope. A text that cannot be made into a
        // parameter is reported here with its name, before it shows up as a puzzling count or
        // spacing.
        EXPECT_EQ(TsFwParam::make(made, name, p->paramScope(), text), Fw::eOk) << name << " = " << text;
        return params[name] = made;
    }
    // An array not yet built: counts and spacings only (for numbering and placement).
    std::unique_ptr<TsFwRectangularFeatArray> grid(const char* rows, const char* columns,
                                                   const char* rowSpacing = "5", const char* columnSpacing = "10")
    {
        auto a = std::make_unique<TsFwRectangularFeatArray>();
        a->setRectangularArrayParam(plane, param("rows", rows), param("rowSpacing", rowSpacing),
                                    param("columns", columns), param("columnSpacing", columnSpacing));
        return a;
    }

    // A cut of the plate read by a probe node, then an array of it: the cut
    // replicated into a sub-model, its inputs handed to the array.
    TsDbObjectId cutAndArray(TsFwFeatureArray* made, const std::function<void(TsFwFeatureArray*)>& setParams,
                             TsDbObjectId* baseOut = nullptr)
    {
        // The probe is the input that the cut reads from outside the group to be copied. It must
        // be in the database and in the graph before the cut can be connected to it.
        auto* pr = new FwArrayTestProbe;
        db->addTsDbObject(probe, pr);
        pr->close();
        withMgr([&](TsFwDepMgr* m) { m->addGraphNode(DbRef<TsMeDGrNode>(probe)); });
        // At (-15, -15) the base leaves room for a grid: with 2 rows and 3 columns 10 apart the
        // holes sit at x = -15, -5 and 5 and at y = -15 and -5, all on the plate and clear of one
        // another.
        const TsDbObjectId base = addFeature(new FwArrayTestCut(DbRef__TsFwPart(part), -15, -15, 2), "Cut1");
        withNode(base, [&](TsFwDepNode* n) { n->connectNode(DbRef<TsMeDGrNode>(probe)); });
        withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->updateModel(1, 0, nullptr), Fw::eOk); });
        // The base's own compute has just written to the log. Emptying it here lets the tests
        // count the copies from zero.
        FwArrayTestCut::log.clear();

        TsDbObjectId sub;
        auto* g = new TsMeDGraph;
        db->addTsDbObject(sub, g);
        g->close();
        resolver = std::make_unique<DGrNodeInputResolveDb>(DbRef<TsMeDGraph>(mgr));
        // The probe is outside the group, so the copy's link to it needs something to hold on to
        // in the sub-model. That placeholder is gone once the array is connected: the test of the
        // array's inputs finds the copy as the sub-model's one node.
        resolver->setInputPlaceholders(true);
        TsMeDGrNodeTsMeDbRefArray group;
        group.append(DbRef<TsMeDGrNode>(base));
        EXPECT_EQ(tsmeReplicateGraph(*peekMgr(), &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes, group,
                                     *resolver, DbRef<TsMeDGraph>(sub)),
                  TsMe::eOk);
        // The resolver knows which new node stands for which old one. This id of the copy is
        // needed twice: for the flag just below and for the array's feature order.
        const TsDbObjectId copy = resolver->refNewNode(DbRef<TsMeDGrNode>(base), 1).id();
        EXPECT_FALSE(copy.isNull());
        withNode(copy, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->setArrayBaseFeatureFlag(); });

        const TsDbObjectId array = addFeature(made, "Array1");
        withNode(array, [&](TsFwDepNode* n) {
            auto* a = static_cast<TsFwFeatureArray*>(n);
            // The array is first told its sub-model, its base, the order of its copies and its
            // parameters. The fixing and connecting calls follow, when there are inputs to link; a
            // test that sets parameters of its own does so through setParams, in between.
            a->setSubModelInfo(DbRef<TsMeDGraph>(sub), resolver.get());
            a->setArrayInfo(DbRef__TsFwFeature(base));
            a->addToFeatureOrder(DbRef__TsFwFeature(copy));
            setParams(a);
            EXPECT_EQ(a->fixInputNodes(), Fw::eOk);
            EXPECT_EQ(a->connectFeatureArray(), Fw::eOk);
            // Ties the array to the base cut itself, beside the inputs that the copies read.
            EXPECT_EQ(a->connectDepNode(DbRef__TsFwDepNode(base)), Fw::eOk);
            a->insertArrayParentBeforeChildren();
        });
        if (baseOut != nullptr)
            *baseOut = base;
        return array;
    }
    TsDbObjectId cutAndArray(const char* rows, const char* columns, const char* rowSpacing,
                             const char* columnSpacing, TsDbObjectId* baseOut = nullptr)
    {
        // The parameters are set from a callback because the array must already be a feature of
        // the part, with its copies known, when it receives them. The cast back is sound as the
        // array made here is a rectangular one.
        return cutAndArray(
            new TsFwRectangularFeatArray(DbRef__TsFwPart(part)),
            [&](TsFwFeatureArray* a) {
                static_cast<TsFwRectangularFeatArray*>(a)->setRectangularArrayParam(
                    plane, param("rows", rows), param("rowSpacing", rowSpacing), param("columns", columns),
                    param("columnSpacing", columnSpacing));
            },
            baseOut);
    }
    // A work axis through root along dir.
    DbRef<TsFwDatumAxis> axis(const TsGePoint3d& root, const TsGeVector3d& dir)
    {
        // The direction may have another length than one, and unit_vector is given plain
        // components, so it is brought to length one first.
        const TsGeVector3d d = dir.normal();
        return DbRef<TsFwDatumAxis>(addFeature(
            new TsFwDatumAxisAbs(DbRef__TsFwPart(part), straight(position(root.x, root.y, root.z),
                                                                 unit_vector(d.x, d.y, d.z)),
                                 0, 0),
            nullptr));
    }
    std::unique_ptr<TsFwPolarFeatArray> polar(const char* count, TsFwPolarFeatArray::PolarAngleType type,
                                              const char* angle, const DbRef<TsFwDatumAxis>& around)
    {
        // Like grid, an array that is not in the part, for numbering and placement. A null angle
        // gives an empty parameter reference, with which the tests show which angle types read the
        // angle and which do not.
        auto a = std::make_unique<TsFwPolarFeatArray>();
        a->SetPolarArrayParam(param("count", count), type, angle != nullptr ? param("angle", angle) : DbRef<TsFwParam>(),
                              DbRef<TsFwWorkPointSketch>(), around, true, DbRef<TsFwWorkPointSketch>(), plane);
        return a;
    }
    // The update ran the array into a failure: the manager answers it, or
    // takes it in and marks the array failed.
    bool failedUpdate(const TsDbObjectId& array)
    {
        const Fw::Status st = update();
        // Looked up after the update, because the failed mark is set while the array computes.
        const auto* n = TsFwDepNode::cast(tsmePeekObject(array));
        return st != Fw::eOk || (n != nullptr && n->computeFailed());
    }
    Fw::Status update()
    {
        Fw::Status st = Fw::eOk;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    double partVolume() const
    {
        // A part that cannot be opened gives -1, as a missing body does in bodyVolume.
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? bodyVolume(p->getBody()) : -1.0;
    }
    // Nothing after an array compute reads an instance.
    void expectNoInstanceState(const char* when) const
    {
        // The instance state is module-wide, so whatever an array leaves behind would move the
        // next feature that computes. Transform, context flag, parent links and parent array are
        // checked one by one, and the probe last, since a node given a pattern transform keeps it
        // by itself.
        TsGeMatrix3d m;
        FwDepId::copyArrayInstanceTransform(m);
        EXPECT_TRUE(m == TsGeMatrix3d()) << when;
        EXPECT_FALSE(FwDepId::activeFeatureArrayContext()) << when;
        EXPECT_EQ(TsFwDepMgr::currentParentFeatureIdList().nbrParents(), 0) << when;
        EXPECT_EQ(TsFwFeatureArray::pParentArrayFeature(), nullptr) << when;
        EXPECT_TRUE(FwArrayTestProbe::last == TsGeMatrix3d()) << when;
    }
};

// Where the instance puts the origin, which shows the movement alone. A failed transform gives a
// point far away, so that the comparison fails and names both points.
TsGePoint3d placed(const TsFwRectangularFeatArray& a, std::uint32_t instance)
{
    TsGeMatrix3d m;
    if (a.arrayInstanceTransform(instance, m) != Fw::eOk)
        return TsGePoint3d(1e9, 1e9, 1e9);
    return TsGePoint3d(0, 0, 0).transformBy(m);
}

// An instance number holds the row in its upper 16 bits and the column in its lower 16: 0x20001 is
// row 2, column 1. The order runs through the rows of a column before the next column. The base's
// place 0 is left out, and so are the independent instances, which leaves 3 * 2 - 1 = 5 for the
// first case and 4 for the second.
TEST_F(ArrayFixture, RectangularInstancesRunColumnByColumnFromTheBaseAtRowAndColumnZero)
{
    struct Case {
        const char *rows, *columns;
        std::vector<std::int32_t> independent;
        std::vector<std::uint32_t> order;
    };
    const Case cases[] = {
        {"3", "2", {}, {0x10000, 0x20000, 0x1, 0x10001, 0x20001}},
        {"3", "2", {0x10001}, {0x10000, 0x20000, 0x1, 0x20001}},
        {"1", "1", {}, {}},
        {"2.9", "1", {}, {0x10000}}, // counts are integer parts
        {"1", "3", {0x2}, {0x1}},
    };
    for (const Case& c : cases) {
        const auto a = grid(c.rows, c.columns);
        // Independent instances are places the array no longer makes a copy for. They drop out of
        // the order and out of the count, and the others keep their numbers.
        for (std::int32_t n : c.independent)
            a->addIndependentInstance(n);
        std::vector<std::uint32_t> order;
        EXPECT_EQ(a->instanceOrder(order), Fw::eOk) << c.rows << " x " << c.columns;
        EXPECT_EQ(order, c.order) << c.rows << " x " << c.columns;
        EXPECT_EQ(a->nNumInstances(), static_cast<int>(c.order.size())) << c.rows << " x " << c.columns;
    }
    // A count that is no count refuses the compute before any instance.
    for (const char* bad : {"-1", "1e300", "70000"}) {
        // The three texts fail in different ways: -1 is negative, 1e300 is beyond the range of an
        // int, and 70000 is more than the 65535 that the 16 bits of a row can hold.
        const auto a = grid(bad, "2");
        std::vector<std::uint32_t> order;
        EXPECT_NE(a->instanceOrder(order), Fw::eOk) << bad;
        EXPECT_TRUE(order.empty()) << bad;
        EXPECT_EQ(a->nNumInstances(), 0) << bad;
    }
    int row = 0, column = 0;
    TsFwRectangularFeatArray::rowCol(0x20001, row, column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    // Packing is the inverse of rowCol: 2 * 0x10000 + 1 gives 0x20001.
    EXPECT_EQ(TsFwRectangularFeatArray::nInstanceCount(2, 1), 0x20001u);
}

TEST_F(ArrayFixture, AnInstanceMovesColumnSpacingsAlongThePlaneXAndRowSpacingsAlongItsY)
{
    EXPECT_EQ(placed(*grid("3", "2", "5", "10"), 0), TsGePoint3d(0, 0, 0));
    // Row 2, column 1: one column spacing of 10 along x and two row spacings of 5 along y give
    // (10, 10). A negative spacing, as in the next line, turns the direction round.
    EXPECT_EQ(placed(*grid("3", "2", "5", "10"), 0x20001), TsGePoint3d(10, 10, 0));
    EXPECT_EQ(placed(*grid("3", "2", "-5", "-10"), 0x10001), TsGePoint3d(-10, -5, 0));
    // A plane turned a quarter about Z and raised: its x is the model's y.
    TsGeMatrix3d turned;
    turned.setToAlignCoordSys(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0),
                              TsGeVector3d(0, 0, 1), TsGePoint3d(0, 0, 7), TsGeVector3d(0, 1, 0),
                              TsGeVector3d(-1, 0, 0), TsGeVector3d(0, 0, 1));
    planeAt(turned);
    // The plane's x is the model's y and its y is the model's -x. One column of 10 thus goes to y
    // = 10 and one row of 5 to x = -5. The plane's height of 7 does not show.
    EXPECT_EQ(placed(*grid("3", "2", "5", "10"), 0x10001), TsGePoint3d(-5, 10, 0)); // a vector: the plane's origin adds nothing
    // A spacing that cannot be read fails the transform.
    TsFwRectangularFeatArray unread;
    // The row spacing is left empty while the instance asked for, 0x1, lies in row 0, where that
    // spacing would be multiplied by zero. The transform must fail all the same and not pass over
    // the unread value.
    unread.setRectangularArrayParam(plane, param("rows", "2"), DbRef<TsFwParam>(), param("columns", "2"),
                                    param("columnSpacing", "10"));
    TsGeMatrix3d m;
    EXPECT_NE(unread.arrayInstanceTransform(0x1, m), Fw::eOk);
}

TEST_F(ArrayFixture, ARectangularArrayOfACutCutsEveryInstanceAndNamesItsFaces)
{
    const TsDbObjectId array = cutAndArray("2", "3", "10", "10");
    // Connecting the array cuts nothing yet. Up to the update the part has the base's hole alone.
    EXPECT_DOUBLE_EQ(partVolume(), 16000 - 40 * kPi);
    ASSERT_EQ(update(), Fw::eOk);
    // 2 x 3 holes of radius 2 through 10.
    EXPECT_NEAR(partVolume(), 16000 - 6 * 40 * kPi, 1e-6);
    // Five entries for six places, since the base has cut its own hole and is not computed again
    // as a copy.
    ASSERT_EQ(FwArrayTestCut::log.size(), 5u);
    const std::uint32_t order[] = {0x10000, 0x1, 0x10001, 0x2, 0x10002};
    for (std::size_t i = 0; i < 5; ++i) {
        const Seen& s = FwArrayTestCut::log[i];
        EXPECT_EQ(s.instance, long(order[i])) << i;
        int row = 0, column = 0;
        TsFwRectangularFeatArray::rowCol(order[i], row, column);
        // The transform must agree with the number: 0x10002 is row 1, column 2, so the origin goes
        // to (20, 10).
        EXPECT_EQ(TsGePoint3d(0, 0, 0).transformBy(s.xform), TsGePoint3d(10 * column, 10 * row, 0)) << i;
        EXPECT_FALSE(s.context) << i; // a cut of no termination of its own finds nothing per instance
    }
    // The primary input was moved for the copies and given back the identity.
    EXPECT_GE(FwArrayTestProbe::given, 5);
    expectNoInstanceState("after the array computed");
    // Every hole's faces name their instance through a link of this array.
    std::map<long, int> facesByInstance;
    {
        // Goes from the faces to their tags and from a tag to its chain of parent links. A link
        // counts if it is an array link and names this array, so that links of other parents do
        // not get in.
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        for (ENTITY* f = faces.first(); f; f = faces.next()) {
            ENTITY_LIST tags;
            collectStagAttribs(static_cast<FACE*>(f)->geometry(), tags);
            for (ENTITY* t = tags.first(); t; t = tags.next())
                for (const TsFwParentFeatureId* l = static_cast<ATTRIB_STAG*>(t)->featureId().parentFeatures().start();
                     l; l = l->next())
                    if (l->isArrayParent() && l->feature().id() == array)
                        ++facesByInstance[static_cast<const TsFwArrayParentFeatureId*>(l)->instanceId()];
        }
    }
    // Five and not six: the faces of the base's hole were named outside the array and carry no
    // link to it.
    EXPECT_EQ(facesByInstance.size(), 5u);
    for (const std::uint32_t n : order)
        EXPECT_GE(facesByInstance[long(n)], 1) << std::hex << n;
}

TEST_F(ArrayFixture, AFailingCopyLeavesItsInstanceOutNamingItAndTheOthersStay)
{
    const TsDbObjectId array = cutAndArray("2", "3", "10", "10");
    TsRnOutput::instance().clear();
    // A failing copy does not fail the update. The array gives up that one place, reports it and
    // goes on, so the update still answers eOk.
    FwArrayTestCut::failAt = 0x10001; // the third instance computed
    ASSERT_EQ(update(), Fw::eOk);
    // Every instance was tried: the four others are cut beside the base.
    ASSERT_EQ(FwArrayTestCut::log.size(), 5u);
    // The base and four copies: five holes.
    EXPECT_NEAR(partVolume(), 16000 - 5 * 40 * kPi, 1e-6);
    const std::string said = TsRnOutput::instance().text();
    // Rows and columns in the message count from 0, as in the instance number, so 0x10001 is told
    // as row 1, column 1.
    EXPECT_NE(said.find("The instance at row 1, column 1 of Array1 cannot be made."), std::string::npos) << said;
    EXPECT_EQ(said.find("row 0, column 1"), std::string::npos) << said;
    expectNoInstanceState("after a copy failed");
    // A count that cannot be read fails before any instance, state untouched.
    FwArrayTestCut::log.clear();
    FwArrayTestCut::failAt = 0;
    // Changes the parameter that the built array already uses. The array is queued by hand after
    // that, so that the update is sure to compute it.
    param("rows", "-2");
    withNode(array, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->queueForUpdate(); });
    EXPECT_TRUE(failedUpdate(array));
    // The base cut may or may not compute again in this update, and does so with instance 0. What
    // must not appear is an entry with another number, which would mean that a copy ran in spite
    // of the refused count.
    EXPECT_TRUE(FwArrayTestCut::log.empty() ||
                std::all_of(FwArrayTestCut::log.begin(), FwArrayTestCut::log.end(),
                            [](const Seen& s) { return s.instance == 0; }));
    expectNoInstanceState("after a refused count");
}

// The third column of a 2 x 3 array 20 apart runs off the plate (x = 25):
// its copies cut nothing, are rolled back alone and named; the other four
// instances are cut. Moved back on (10 apart), every instance is cut.
TEST_F(ArrayFixture, AnInstanceOffThePartIsLeftOutAndCutOnceItIsMovedBackOn)
{
    keepPersistentHistory();
    const TsDbObjectId array = cutAndArray("2", "3", "10", "20");
    TsRnOutput::instance().clear();
    ASSERT_EQ(update(), Fw::eOk);
    // Four holes at x = -15 and 5, in two rows. The copies of column 2 would be at x = 25 and take
    // nothing from the body.
    EXPECT_NEAR(partVolume(), 16000 - 4 * 40 * kPi, 1e-6);
    const std::string said = TsRnOutput::instance().text();
    for (const char* text : {"row 0, column 2 of Array1 cannot be made.", "row 1, column 2 of Array1 cannot be made."})
        EXPECT_NE(said.find(text), std::string::npos) << said;
    EXPECT_EQ(said.find("column 1 of Array1"), std::string::npos) << said;
    // The line that names the instance is followed by the error text for 5026, the status the cut
    // returned, so the cause reaches the user along with the place.
    EXPECT_NE(said.find(std::string("cannot be made.\nError : ") + TsFwErrorMgr::getErrorMessage(Fw::Status(5026)).c_str()),
              std::string::npos)
        << said;
    expectNoInstanceState("after instances off the part");
    FwArrayTestCut::log.clear();
    param("columnSpacing", "10");
    withNode(array, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->queueForUpdate(); });
    ASSERT_EQ(update(), Fw::eOk);
    // The copies that failed before are cut now: a failure leaves out an instance for one compute
    // and does not make it independent.
    EXPECT_NEAR(partVolume(), 16000 - 6 * 40 * kPi, 1e-6);
    // And off again, then every instance off: the array fails, the base stands.
    param("columnSpacing", "20");
    withNode(array, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->queueForUpdate(); });
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(partVolume(), 16000 - 4 * 40 * kPi, 1e-6);
    // At 50 apart the nearest copies are at x = 35 or y = 35, off the plate, so none of the five
    // succeeds. Then the array itself counts as failed, unlike above, where some copies were left.
    param("rowSpacing", "50");
    param("columnSpacing", "50");
    withNode(array, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->queueForUpdate(); });
    EXPECT_TRUE(failedUpdate(array));
    EXPECT_NEAR(partVolume(), 16000 - 40 * kPi, 1e-6);
    expectNoInstanceState("after every instance failed");
}

// A face draft of a drawing before 7.0.0.5 carries its edge repair in the bit
// that marks an array's base copy: by class, it is no array base.
TEST_F(ArrayFixture, AFaceDraftsEdgeRepairBitIsNoArrayBase)
{
    // The base's id is taken out as well, but the checks below turn on the copy in the sub-model,
    // which is the node the array calls its new base.
    TsDbObjectId base;
    const TsDbObjectId array = cutAndArray("1", "2", "10", "10", &base);
    const auto* a = TsFwRectangularFeatArray::cast(tsmePeekObject(array));
    ASSERT_NE(a, nullptr);
    const TsDbObjectId copy = a->rNewBaseFeature().id();
    ASSERT_FALSE(copy.isNull());
    // An old face draft in the part, and its copy taken into the array after the cut.
    const TsDbObjectId draft = addFeature(new TsFwFaceTaperFeat(DbRef__TsFwPart(part)), "Draft1");
    withNode(draft, [](TsFwDepNode* n) { static_cast<TsFwFaceTaperFeat*>(n)->setKLV70EdgeTaperFeatRepairOn(); });
    TsDbObjectId draftCopy;
    {
        // Put together by hand as an array would hold it: in the database, marked as being in an
        // array and with the repair bit on. Flag and membership are then the same as on a true
        // base copy, and the class is the one difference left.
        auto* d = new TsFwFaceTaperFeat;
        db->addTsDbObject(draftCopy, d);
        d->setKLV70EdgeTaperFeatRepairOn();
        d->setIsInArray();
        d->close();
    }
    // Added after the cut's copy, so the feature order now holds two features with the same bit
    // set.
    withNode(array, [&](TsFwDepNode* n) { static_cast<TsFwFeatureArray*>(n)->addToFeatureOrder(DbRef__TsFwFeature(draftCopy)); });
    const auto* old = TsFwFeature::cast(tsmePeekObject(draft));
    const auto* oldCopy = TsFwFeature::cast(tsmePeekObject(draftCopy));
    // Reads the bit as it stands, whatever the class. The judgement is in isNewBase, which the
    // array uses to find its base among its copies.
    EXPECT_EQ(old->bIsArrayBaseFeature(), 1); // the bit as filed
    EXPECT_FALSE(a->isNewBase(old));     // outside an array
    EXPECT_TRUE(oldCopy->isInArray());   // the bit in an array...
    EXPECT_FALSE(a->isNewBase(oldCopy)); // ...of another class than the base
    EXPECT_TRUE(a->isNewBase(TsFwFeature::cast(tsmePeekObject(copy))));
    EXPECT_EQ(a->rNewBaseFeature().id(), copy);
    // The terminals are taken from the base copy. If the draft were mistaken for the base, its
    // copy would turn up here.
    TsFwDepNodeTsMeDbRefArray terminals;
    a->getNewBaseFeatureTerminals(terminals);
    ASSERT_GT(terminals.length(), 0);
    EXPECT_NE(terminals[0].id(), draftCopy);
}

// What an edit shows in model space: the aligned dimensions as (from, to)
// pairs and the texts.
struct Shown {
    std::vector<std::pair<TsGePoint3d, TsGePoint3d>> dimensions;
    std::vector<std::string> texts;
    std::vector<TsDbObjectId> parameters; // each entity's, in the order made
    std::vector<std::array<TsGePoint3d, 3>> angles; // centre, first and second points
};
// Reads back what a display left in the drawing, sorted by kind. If model space cannot be opened
// the result is empty, which the size checks in the tests then report.
Shown shownIn(TsDbDatabase* db)
{
    Shown out;
    TsDbBlockTableRecord* space = nullptr;
    if (tsdbOpenObject(space, db->modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
        return out;
    // The ids are copied out and the space is closed before the entities are opened one after
    // another.
    const std::vector<TsDbObjectId> ids = space->entityIds(false);
    space->close();
    for (const TsDbObjectId& id : ids) {
        DbRef<TsDbObject> open(id, TsDb::kForRead);
        const TsDbObject* o = open.isOpen() ? open.get() : nullptr;
        TsDbObjectId owner, parameter;
        // Asked of each entity before its kind is looked at, so dimensions and texts share one
        // list of parameters in the order they were made.
        if (getParameterFromDimension(o, owner, parameter) == Fw::eOk)
            out.parameters.push_back(parameter);
        if (const auto* d = TsDb3PointAngularDimension::cast(o))
            out.angles.push_back({d->centerPoint(), d->xLine1Point(), d->xLine2Point()});
        if (const auto* d = TsDbAlignedDimension::cast(o))
            out.dimensions.emplace_back(d->xLine1Point(), d->xLine2Point());
        else if (const auto* t = TsDbText::cast(o))
            out.texts.push_back(t->textString());
    }
    return out;
}

// A face of the body that names the instance of the array.
FACE* faceOfInstance(const TsDbObjectId& part, const TsDbObjectId& array, long instance)
{
    // Returns the first face that fits, or null when the instance cut nothing. The face belongs to
    // the part's body, so the tests look for it after an update and not before.
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    ENTITY_LIST faces;
    api_get_faces(p->getBody(), faces);
    for (ENTITY* f = faces.first(); f; f = faces.next()) {
        ENTITY_LIST tags;
        collectStagAttribs(static_cast<FACE*>(f)->geometry(), tags);
        for (ENTITY* t = tags.first(); t; t = tags.next())
            for (const TsFwParentFeatureId* l = static_cast<ATTRIB_STAG*>(t)->featureId().parentFeatures().start(); l;
                 l = l->next())
                if (l->isArrayParent() && l->feature().id() == array &&
                    static_cast<const TsFwArrayParentFeatureId*>(l)->instanceId() == instance)
                    return static_cast<FACE*>(f);
    }
    return nullptr;
}

TEST_F(ArrayFixture, AnEditShowsTheSpacingsFromThePickedInstanceAndBothCounts)
{
    // Each spacing is drawn from the picked instance to a neighbour: to the row or column before
    // it, or to the next one if it is in the first. From (0, 2) the row goes up to 1, +10 in y,
    // and the column back to 1, -10 in x.
    struct Case {
        const char *rows, *columns;
        std::uint32_t picked;
        std::vector<TsGeVector3d> to; // each dimension's far end, from the picked instance
    };
    const Case cases[] = {
        // (0, 2): rows 0 to 1, columns 2 to 1
        {"2", "3", 0x2, {TsGeVector3d(0, 10, 0), TsGeVector3d(-10, 0, 0)}},
        // (1, 1): rows 1 to 0, columns 1 to 0
        {"2", "3", 0x10001, {TsGeVector3d(0, -10, 0), TsGeVector3d(-10, 0, 0)}},
    };
    const TsDbObjectId array = cutAndArray("2", "3", "10", "10");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " x " + c.columns);
        param("rows", c.rows);
        param("columns", c.columns);
        withNode(array, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->queueForUpdate(); });
        ASSERT_EQ(update(), Fw::eOk);
        FACE* face = faceOfInstance(part, array, long(c.picked));
        ASSERT_NE(face, nullptr);
        // The test cut has no sketch: the anchor is the pick, moved to the instance.
        const TsGePoint3d pick(1, 2, 10);
        int row = 0, column = 0;
        TsFwRectangularFeatArray::rowCol(c.picked, row, column);
        // The anchor follows the picked instance: for 0x2 the pick (1, 2, 10) moves by two columns
        // to (21, 2, 10), for 0x10001 by one of each to (11, 12, 10).
        const TsGePoint3d at = pick + TsGeVector3d(10 * column, 10 * row, 0);
        withNode(array, [&](TsFwDepNode* n) {
            EXPECT_EQ(static_cast<TsFwFeature*>(n)->displayDimensions(face, pick, TsGeMatrix3d()), Fw::eOk);
        });
        const Shown shown = shownIn(db);
        ASSERT_EQ(shown.dimensions.size(), c.to.size());
        for (std::size_t i = 0; i < c.to.size(); ++i) {
            EXPECT_EQ(shown.dimensions[i].first, at) << i;
            EXPECT_EQ(shown.dimensions[i].second, at + c.to[i]) << i;
        }
        // The texts have the form name=value, rows before columns.
        EXPECT_EQ(shown.texts, (std::vector<std::string>{std::string("rows=") + c.rows,
                                                         std::string("columns=") + c.columns}));
        // Each entity names the parameter it shows, so KVMODDIM reaches it.
        std::vector<TsDbObjectId> tied;
        // The expected order is that of drawing: row spacing, column spacing, then the two counts.
        // A case with a single dimension would have no row spacing to tie.
        if (c.to.size() == 2)
            tied.push_back(params["rowSpacing"].id());
        tied.push_back(params["columnSpacing"].id());
        tied.push_back(params["rows"].id());
        tied.push_back(params["columns"].id());
        EXPECT_EQ(shown.parameters, tied);
        // Must run before the next case, or its dimensions would add to those still in model space
        // and the counts would not fit.
        withNode(array, [&](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->undisplayDimensions(); });
        const Shown after = shownIn(db);
        EXPECT_TRUE(after.dimensions.empty());
        EXPECT_TRUE(after.texts.empty());
    }
}

// The polar array shows its angle between the picked turn and the one before
// it, about the centre, and its count; a full circle shows the count alone.
TEST_F(ArrayFixture, APolarEditShowsTheAngleFromThePickedTurnAndTheCount)
{
    const DbRef<TsFwDatumAxis> centre = axis(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1));
    const TsDbObjectId array = cutAndArray(new TsFwPolarFeatArray(DbRef__TsFwPart(part)), [&](TsFwFeatureArray* a) {
        static_cast<TsFwPolarFeatArray*>(a)->SetPolarArrayParam(
            param("count", "4"), TsFwPolarFeatArray::kStepAngle, param("angle", "90"), DbRef<TsFwWorkPointSketch>(),
            centre, true, DbRef<TsFwWorkPointSketch>(), plane);
    });
    ASSERT_EQ(update(), Fw::eOk);
    // Instance 2 is the turn by 180 degrees, which has its hole at (15, 15).
    FACE* face = faceOfInstance(part, array, 2);
    ASSERT_NE(face, nullptr);
    // The test cut has no sketch: the anchor is the pick on the plane, taken back to the base.
    withNode(array, [&](TsFwDepNode* n) {
        EXPECT_EQ(static_cast<TsFwFeature*>(n)->displayDimensions(face, TsGePoint3d(15, 15, 10), TsGeMatrix3d()),
                  Fw::eOk);
    });
    Shown shown = shownIn(db);
    ASSERT_EQ(shown.angles.size(), 1u);
    const auto near = [](const TsGePoint3d& a, const TsGePoint3d& b) { return a.distanceTo(b) < 1e-9; };
    EXPECT_TRUE(near(shown.angles[0][0], TsGePoint3d(0, 0, 0)));
    // The pick (15, 15, 10) dropped on the plane is (15, 15, 0), and turned back by 180 degrees it
    // gives the base point (-15, -15, 0). Turn 2 brings that to (15, 15, 0) again and turn 1, by
    // 90 degrees, to (15, -15, 0): the two ends of the angle.
    EXPECT_TRUE(near(shown.angles[0][1], TsGePoint3d(15, 15, 0))) << shown.angles[0][1].x << "," << shown.angles[0][1].y;
    EXPECT_TRUE(near(shown.angles[0][2], TsGePoint3d(15, -15, 0))) << shown.angles[0][2].x << "," << shown.angles[0][2].y;
    EXPECT_EQ(shown.texts, std::vector<std::string>{"count=4"});
    EXPECT_EQ(shown.parameters, (std::vector<TsDbObjectId>{params["angle"].id(), params["count"].id()}));
    withNode(array, [&](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->undisplayDimensions(); });
    shown = shownIn(db);
    EXPECT_TRUE(shown.angles.empty() && shown.texts.empty());
    // A full circle: the count alone.
    withNode(array, [&](TsFwDepNode* n) {
        // Only the angle type changes. No update runs here, so the body stays as it is and the
        // face found above can be used again.
        static_cast<TsFwPolarFeatArray*>(n)->SetPolarArrayParam(params["count"], TsFwPolarFeatArray::kFullCircle,
                                                                params["angle"], DbRef<TsFwWorkPointSketch>(), centre,
                                                                true, DbRef<TsFwWorkPointSketch>(), plane);
        EXPECT_EQ(static_cast<TsFwFeature*>(n)->displayDimensions(face, TsGePoint3d(15, 15, 10), TsGeMatrix3d()),
                  Fw::eOk);
    });
    shown = shownIn(db);
    EXPECT_TRUE(shown.angles.empty());
    EXPECT_EQ(shown.texts, std::vector<std::string>{"count=4"});
    withNode(array, [&](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->undisplayDimensions(); });
}

// The drawing's audit of one object, as AUDIT runs it: its report lines.
std::vector<std::string> auditObject(const TsDbObjectId& id, bool fix)
{
    // With fix set the object may be changed or even erased by the audit; without it the findings
    // are only reported. An object that cannot be opened gives one line saying so, and the tests
    // can tell it by its text.
    TsDbAuditInfo info(fix);
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
        return {"cannot be opened"};
    obj->preAudit();
    obj->audit(&info);
    obj->close();
    return info.lines();
}

bool anyLineHas(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST_F(ArrayFixture, TheAuditDropsInputsAndInstancesADamagedArrayNamesAndKeepsTheRest)
{
    // (The array is damaged before its first compute: a compute of it alone
    // again rolls this fixture's part back past its test cut.)
    const TsDbObjectId array = cutAndArray("2", "3", "10", "10");
    // An input erased behind the array's back, and instances outside 2 x 3 beside (1, 1).
    TsDbObjectId erased;
    {
        auto* gone = new FwArrayTestProbe;
        db->addTsDbObject(erased, gone);
        // The node has been in the database, so its id is a real one, but it now leads to an
        // erased object.
        gone->erase(true);
        gone->close();
    }
    withNode(array, [&](TsFwDepNode* n) {
        auto* a = static_cast<TsFwFeatureArray*>(n);
        a->addSecondaryInput(DbRef<TsMeDGrNode>(erased));
        a->addIndependentInstance(0x10001);
        // Row 5, column 5 lies outside 2 rows and 3 columns. The other two numbers are places the
        // grid does have, and the audit must leave them alone.
        a->addIndependentInstance(0x50005);
        a->addIndependentInstance(0x2);
    });
    const auto* a = TsFwFeatureArray::cast(tsmePeekObject(array));
    // hasInstance asks whether the counts have the place. Being independent does not matter, so
    // 0x10001 is still there, and the base's place 0 counts too.
    EXPECT_EQ(a->hasInstance(0x50005), 0);
    EXPECT_EQ(a->hasInstance(0x10001), 1);
    EXPECT_EQ(a->hasInstance(0), 1);
    // Found without fixing, then fixed: a line each.
    EXPECT_EQ(auditObject(array, false).size(), 2u);
    // Finds the same two faults again, because the run without fixing changed nothing.
    const std::vector<std::string> lines = auditObject(array, true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(anyLineHas(lines, ", which is missing; it was dropped")) << lines[0];
    EXPECT_TRUE(anyLineHas(lines, "leaves out instance 00050005, which its counts do not have; it was dropped"))
        << lines[1];
    a = TsFwFeatureArray::cast(tsmePeekObject(array));
    EXPECT_FALSE(a->rsetSecondaryInputs().contains(erased));
    Int32TsMeValSet independent;
    a->getIndependentInstances(independent);
    // The set gives its values in ascending order, not in the order they were added.
    EXPECT_EQ(independent.values(), (std::vector<std::int32_t>{0x2, 0x10001}));
    // A second run has nothing to report, which shows that the first one repaired the array and
    // did not just say so.
    EXPECT_TRUE(auditObject(array, true).empty());
    // The array still computes: the base and three of the five other places.
    ASSERT_EQ(update(), Fw::eOk);
    // Six places less the two independent ones: the base and three copies.
    EXPECT_NEAR(partVolume(), 16000 - 4 * 40 * kPi, 1e-6);
}

TEST_F(ArrayFixture, AnArrayWithoutItsSubModelFailsSayingSoAndTheAuditErasesIt)
{
    const TsDbObjectId array = cutAndArray("2", "3", "10", "10");
    ASSERT_EQ(update(), Fw::eOk);
    withNode(array, [&](TsFwDepNode* n) {
        auto* a = static_cast<TsFwFeatureArray*>(n);
        // Erases the graph that holds the copies while the array still refers to it, as in a
        // damaged drawing.
        TsMeWriteAccess access(a->refSubModel().id());
        access.object()->erase(true);
    });
    TsRnOutput::instance().clear();
    withNode(array, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->queueForUpdate(); });
    EXPECT_TRUE(failedUpdate(array));
    EXPECT_NE(TsRnOutput::instance().text().find("the array's copies are missing"), std::string::npos)
        << TsRnOutput::instance().text();
    expectNoInstanceState("after an array without copies");
    const std::vector<std::string> lines = auditObject(array, true);
    // Without its copies the array cannot be repaired, so the audit erases the whole array where
    // it dropped single entries before.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("has no sub-model; it was erased"), std::string::npos) << lines[0];
    EXPECT_TRUE(array.isErased());
}

TEST_F(ArrayFixture, TheArrayDependsOnTheInputsOfItsCopiesAndTheSubModelOnNothingOutside)
{
    TsDbObjectId base;
    const TsDbObjectId array = cutAndArray("1", "2", "10", "10", &base);
    const auto* a = TsFwRectangularFeatArray::cast(tsmePeekObject(array));
    ASSERT_NE(a, nullptr);
    // The copy read the probe through the base's connection. That input now belongs to the array,
    // which is how a change outside reaches the copies.
    EXPECT_TRUE(a->rsetPrimaryInputs().contains(probe));
    const auto* sub = TsMeDGraph::cast(tsmePeekObject(a->refSubModel().id()));
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->nbrGraphNodes(), 1); // the copy alone: the placeholder went
    const TsMeDGrNode* copy = tsmePeekNode(sub->getGraphNodes()[0].id());
    ASSERT_NE(copy, nullptr);
    // No connection may leave the sub-model: the copies are computed by the array, once per
    // instance, and it is the array that holds the links to the outside.
    for (const TsMeDGrConnection& c : copy->predecessorConnections())
        EXPECT_TRUE(sub->isGraphNode(c.node)) << "a copy reads a node outside the sub-model";
    EXPECT_TRUE(copy->isFlagBitOn(TsFwDepNode::kInArray));
    // This link puts the probe before the array in the part's graph.
    EXPECT_TRUE(tsmePeekNode(array)->hasPredecessor(probe));
    EXPECT_EQ(a->rNewBaseFeature().id(), sub->getGraphNodes()[0].id());
    DbRef__TsFwFeature b;
    a->getArrayInfo(b);
    EXPECT_EQ(b.id(), base);
}

TEST_F(ArrayFixture, TheRecordCarriesTheArrayThroughFileAndUndoFilers)
{
    TsDbObjectId base;
    const TsDbObjectId array = cutAndArray("2", "3", "10", "10", &base);
    // One independent instance, so that the record has something in that list to carry.
    withNode(array, [](TsFwDepNode* n) { static_cast<TsFwFeatureArray*>(n)->addIndependentInstance(0x10002); });
    DbRef<TsFwRectangularFeatArray> a(array, TsDb::kForRead);
    ASSERT_TRUE(a.isOpen());
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, db);
        ASSERT_EQ(a->dwgOutFields(&out), Tsrn::eOk);
        // Starts empty and is not in the database. All it knows in the checks below comes from the
        // record.
        TsFwRectangularFeatArray back;
        // The same filer is read back, so it has to be set to its start after writing.
        out.seek(0);
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        DbRef__TsFwFeature b;
        back.getArrayInfo(b);
        EXPECT_EQ(b.id(), base);
        EXPECT_EQ(back.refSubModel().id(), a->refSubModel().id());
        EXPECT_TRUE(back.rsetPrimaryInputs().contains(probe));
        ASSERT_EQ(back.getFeatureOrder().length(), 1);
        EXPECT_EQ(back.getFeatureOrder()[0].id(), a->getFeatureOrder()[0].id());
        Int32TsMeValSet independent;
        back.getIndependentInstances(independent);
        EXPECT_TRUE(independent.contains(0x10002));
        // 2 * 3 places less the base and the independent instance 0x10002. The count can be worked
        // out only if the parameters were read back as well.
        EXPECT_EQ(back.nNumInstances(), 4); // the grid's counts and spacings came along
        TsGeMatrix3d m;
        ASSERT_EQ(back.arrayInstanceTransform(0x10001, m), Fw::eOk);
        EXPECT_EQ(TsGePoint3d(0, 0, 0).transformBy(m), TsGePoint3d(10, 10, 0));
    }
    // A record cut short is refused.
    TsDbDwgFiler shortRecord(TsDb::kUndoFiler, db);
    // One number and then the end: reading runs out in the middle of the record, and this must
    // come back as an error.
    shortRecord.writeInt32(7);
    shortRecord.seek(0);
    TsFwRectangularFeatArray refused;
    EXPECT_NE(refused.dwgInFields(&shortRecord), Tsrn::eOk);
}

TEST(ArraySaved, ASavedArrayReopensAndComputesTheSameVolume)
{
    const std::string path = tempDir() + "/array_saved.dwg";
    {
        // The fixture is used here without the test framework, so the pure virtual TestBody has to
        // be given a body. The block ends before the file is opened again, and the first drawing
        // is gone by then.
        struct Saving : ArrayFixture {
            void TestBody() override {}
        } f;
        f.cutAndArray("2", "3", "10", "10");
        ASSERT_EQ(f.update(), Fw::eOk);
        ASSERT_NEAR(f.partVolume(), 16000 - 6 * 40 * kPi, 1e-6);
        ASSERT_EQ(f.db->saveAs(path.c_str()), Tsrn::eOk);
    }
    // Drops the entries of the first drawing, so what follows was computed in the reopened one.
    FwArrayTestCut::log.clear();
    GraphFixture g(path);
    TsDbObjectId part, array;
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    // The ids of the first drawing mean nothing in this one, so the part and its array are found
    // by looking through model space.
    for (const TsDbObjectId& id : ms->entityIds())
        if (DbRef<TsFwPart> p(id, TsDb::kForRead); p.isOpen()) {
            part = id;
            for (int i = 0; i < p->getAllFeatures().length(); ++i)
                if (TsFwRectangularFeatArray::cast(tsmePeekObject(p->getAllFeatures()[i].id())) != nullptr)
                    array = p->getAllFeatures()[i].id();
        }
    ms->close();
    ASSERT_FALSE(array.isNull());
    const auto* a = TsFwRectangularFeatArray::cast(tsmePeekObject(array));
    EXPECT_EQ(a->nNumInstances(), 5);
    ASSERT_EQ(a->getFeatureOrder().length(), 1);
    EXPECT_NE(TsFwFeature::cast(tsmePeekObject(a->getFeatureOrder()[0].id())), nullptr);
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        // Read before any update: this is the body as it was saved, not one computed again.
        EXPECT_NEAR(bodyVolume(p->getBody()), 16000 - 6 * 40 * kPi, 1e-6);
    }
    // The column spacing changed in the reopened drawing: the copies compute
    // again from the sub-model and inputs the drawing kept.
    DbRef<TsFwDatumOrientedPlane> plane;
    DbRef<TsFwParam> rows, rowSpacing, columns, columnSpacing;
    a->getRectangularArrayParam(plane, rows, rowSpacing, columns, columnSpacing);
    {
        // The names kept by the first fixture are gone, so the parameter is reached through the
        // array. It is closed at the end of the block, ahead of the update that reads it.
        DbRef<TsFwParam> spacing(columnSpacing.id(), TsDb::kForWrite);
        ASSERT_TRUE(spacing.isOpen());
        spacing->setNewValue("12", 0);
        spacing->recursiveCompute();
    }
    g.withNode(array, [](TsFwDepNode* n) { static_cast<TsFwFeature*>(n)->queueForUpdate(); });
    g.withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->updateModel(1, 0, nullptr), Fw::eOk); });
    ASSERT_GE(FwArrayTestCut::log.size(), 5u);
    const Seen& last = FwArrayTestCut::log.back();
    // The last place in the order is row 1, column 2: 2 * 12 = 24 along x and 10 along y.
    EXPECT_EQ(last.instance, 0x10002);
    EXPECT_EQ(TsGePoint3d(0, 0, 0).transformBy(last.xform), TsGePoint3d(24, 10, 0));
    TsGeMatrix3d m;
    ASSERT_EQ(a->arrayInstanceTransform(0x2, m), Fw::eOk);
    EXPECT_EQ(TsGePoint3d(0, 0, 0).transformBy(m), TsGePoint3d(24, 0, 0));
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    // The volume does not change, as the holes at x = -15, -3 and 9 are all still on the plate and
    // do not touch.
    EXPECT_NEAR(bodyVolume(p->getBody()), 16000 - 6 * 40 * kPi, 1e-6);
}

TEST_F(ArrayFixture, PolarInstancesTurnBySteps_TheAngleTypeSaysHowTheAngleIsRead)
{
    const DbRef<TsFwDatumAxis> z = axis(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1));
    using T = TsFwPolarFeatArray;
    struct Case {
        const char* count;
        T::PolarAngleType type;
        const char* angle;
        std::vector<double> degrees; // of instances 1 .. count - 1
    };
    // The type decides the step. A full circle divides 360 by the count, 360 / 6 = 60, and pays no
    // heed to the 999. A whole angle runs from the base to the last instance, so it is divided by
    // the count less one: 90 / 3 = 30. The two step types take the angle as it is.
    const Case cases[] = {
        {"6", T::kFullCircle, "999", {60, 120, 180, 240, 300}},
        {"4", T::kWholeAngle, "90", {30, 60, 90}},
        {"3", T::kStepAngle, "45", {45, 90}},
        {"3", T::kLegacyStep, "45", {45, 90}},
        {"1", T::kWholeAngle, "90", {}},
        {"6", T::kFullCircle, nullptr, {60, 120, 180, 240, 300}}, // the angle is not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " type " + std::to_string(int(c.type)));
        const auto a = polar(c.count, c.type, c.angle, z);
        std::vector<std::uint32_t> order;
        ASSERT_EQ(a->instanceOrder(order), Fw::eOk);
        ASSERT_EQ(order.size(), c.degrees.size());
        EXPECT_EQ(a->nNumInstances(), int(c.degrees.size()));
        for (std::size_t i = 0; i < order.size(); ++i) {
            // A polar instance number is simply the turn, counted from 1, with no row and column
            // packed into it. Turn 0 is the base.
            EXPECT_EQ(order[i], i + 1);
            TsGeMatrix3d m;
            ASSERT_EQ(a->arrayInstanceTransform(order[i], m), Fw::eOk);
            const double r = c.degrees[i] * std::numbers::pi / 180;
            EXPECT_EQ(TsGePoint3d(10, 0, 0).transformBy(m), TsGePoint3d(10 * std::cos(r), 10 * std::sin(r), 0))
                << c.degrees[i];
        }
    }
    // An angle that cannot be read fails the transform with its status.
    const auto unread = polar("3", T::kStepAngle, nullptr, z);
    TsGeMatrix3d m = TsGeMatrix3d::translation(TsGeVector3d(1, 2, 3));
    // The same missing angle that a full circle did without is an error for a step.
    EXPECT_NE(unread->arrayInstanceTransform(1, m), Fw::eOk);
    // An axis in the plane's directions never meets it: 5026.
    const auto parallel = polar("3", T::kStepAngle, "45", axis(TsGePoint3d(0, 0, 5), TsGeVector3d(1, 0, 0)));
    // The plane is the xy plane and the axis runs along x at a height of 5, so there is no point
    // where it goes through the plane to serve as the centre. The two checks together pin the name
    // to the number 5026.
    EXPECT_EQ(parallel->arrayInstanceTransform(1, m), T::kAxisParallel);
    EXPECT_EQ(parallel->arrayInstanceTransform(1, m), Fw::Status(5026));
}

TEST_F(ArrayFixture, APolarArrayOfACutCutsEveryTurn)
{
    const DbRef<TsFwDatumAxis> centre = axis(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1));
    cutAndArray(new TsFwPolarFeatArray(DbRef__TsFwPart(part)), [&](TsFwFeatureArray* a) {
        static_cast<TsFwPolarFeatArray*>(a)->SetPolarArrayParam(
            param("count", "4"), TsFwPolarFeatArray::kStepAngle, param("angle", "90"), DbRef<TsFwWorkPointSketch>(),
            centre, true, DbRef<TsFwWorkPointSketch>(), plane);
    });
    ASSERT_EQ(update(), Fw::eOk);
    // Holes at (-15, -15), (15, -15), (15, 15) and (-15, 15).
    EXPECT_NEAR(partVolume(), 16000 - 4 * 40 * kPi, 1e-6);
    ASSERT_EQ(FwArrayTestCut::log.size(), 3u);
    // Entry 1 is the second turn, by 180 degrees, which takes the base at (-15, -15) to the
    // opposite corner.
    EXPECT_EQ(TsGePoint3d(-15, -15, 0).transformBy(FwArrayTestCut::log[1].xform), TsGePoint3d(15, 15, 0));
    expectNoInstanceState("after the polar array computed");
}

TEST_F(ArrayFixture, APolarTurnWhoseCopyFailsIsLeftOutNamingTheTurn)
{
    const DbRef<TsFwDatumAxis> centre = axis(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1));
    cutAndArray(new TsFwPolarFeatArray(DbRef__TsFwPart(part)), [&](TsFwFeatureArray* a) {
        static_cast<TsFwPolarFeatArray*>(a)->SetPolarArrayParam(
            param("count", "4"), TsFwPolarFeatArray::kStepAngle, param("angle", "90"), DbRef<TsFwWorkPointSketch>(),
            centre, true, DbRef<TsFwWorkPointSketch>(), plane);
    });
    // For a polar array this is the turn by 180 degrees. The message below therefore names one
    // number and not a row and a column.
    FwArrayTestCut::failAt = 2;
    TsRnOutput::instance().clear();
    ASSERT_EQ(update(), Fw::eOk);
    std::string seen;
    for (const Seen& s : FwArrayTestCut::log)
        seen += std::to_string(s.instance) + " ";
    // Turn 3 is still tried after turn 2 has failed, in the order of the numbers.
    EXPECT_EQ(seen, "1 2 3 ");
    EXPECT_NEAR(partVolume(), 16000 - 3 * 40 * kPi, 1e-6);
    EXPECT_NE(TsRnOutput::instance().text().find("Instance 2 of Array1 cannot be made."), std::string::npos)
        << TsRnOutput::instance().text();
    expectNoInstanceState("after a polar copy failed");
}

TEST_F(ArrayFixture, TheDataProviderAnswersTheTypeAndTheCountUnderBothNames)
{
    const TsDbObjectId array = cutAndArray("2", "3", "10", "10");
    // The space in the name matters: in a key it is written as an underscore, and the name with
    // the space finds nothing.
    withNode(array, [](TsFwDepNode* n) { EXPECT_EQ(static_cast<TsFwFeature*>(n)->setName("My Array"), 0); });
    TsFwFeatureArrayDataProvider provider(array);
    EXPECT_EQ(provider.typeName(), "Array");
    EXPECT_FALSE(provider.hasAttribute("FEAT:TYPE")) << "only the first provider of the part answers the type";
    provider.setAnswersType(true);
    // The count is that of the copies, 2 * 3 - 1 = 5, without the base. It answers to the
    // feature's own name in either case and to the type name Array, but not to COUNT with no name
    // before it.
    const std::pair<const char*, const char*> keys[] = {
        {"FEAT:TYPE", "20"}, {"My_Array:COUNT", "5"}, {"my_array:count", "5"}, {"Array:COUNT", "5"},
        {"My Array:COUNT", ""}, {"COUNT", ""},
    };
    for (const auto& [key, value] : keys) {
        EXPECT_EQ(provider.getData(key), value) << key;
        // hasAttribute must agree with getData: a key is there exactly when its text is not empty.
        EXPECT_EQ(provider.hasAttribute(key), *value != 0) << key;
    }
    withNode(array, [](TsFwDepNode* n) { static_cast<TsFwFeatureArray*>(n)->addIndependentInstance(0x1); });
    // The provider reads the array when it is asked, so the instance made independent just now is
    // already missing from the count.
    EXPECT_EQ(provider.getData("Array:COUNT"), "4");
    TsFwFeatureArrayDataProvider none(probe); // not an array
    none.setAnswersType(true);
    EXPECT_EQ(none.getData("FEAT:TYPE"), "");
}

} // namespace

namespace {

// A sketched work point that a copy reads (a hole's, a polar centre's) reports
// its point moved by the instance an array gave it, or with flag 0x400 by the
// module-wide instance; the identity gives it back where it was sketched.
TEST_F(ArrayFixture, ASketchedWorkPointReportsItsPointMovedByTheInstance)
{
    const TsDbObjectId sketch = addSketchedWorkPoint(plane.id(), TsGeMatrix3d(), TsGePoint3d(3, 4, 0));
    TsGeMatrix3d given, published;
    given.setToTranslation(TsGeVector3d(10, 0, 0));
    published.setToTranslation(TsGeVector3d(0, 20, 0));
    const auto set = [&](const TsGeMatrix3d& m, bool flag) {
        TsMeWriteAccess access(sketch);
        auto* wp = TsFwWorkPointSketch::cast(access.object());
        // The matrix is stored in both cases. The flag then says whether the point is moved by it
        // or by the module-wide instance.
        wp->setPatternTransform(m);
        flag ? wp->setPatternTransformFlag() : wp->clearPatternTransformFlag();
    };
    struct Case {
        const char* what;
        TsGeMatrix3d matrix;
        bool flag;
        double x, y;
    };
    // The point is sketched at (3, 4). The given matrix adds 10 in x and makes (13, 4). With the
    // flag set that matrix is passed over and the published 20 in y makes (3, 24).
    const Case cases[] = {
        {"given", given, false, 13, 4},
        {"flag: the module-wide instance", given, true, 3, 24},
        {"identity", TsGeMatrix3d(), false, 3, 4},
    };
    // Published by hand, in place of an array that is computing, and left in force for all three
    // cases, so that the unflagged ones show they do not take it.
    FwDepId::publishArrayInstance(published, false);
    for (const Case& c : cases) {
        set(c.matrix, c.flag);
        position at;
        const auto* wp = TsFwWorkPointSketch::cast(tsmePeekObject(sketch));
        ASSERT_TRUE(wp != nullptr && wp->getPoint(at)) << c.what;
        EXPECT_NEAR(at.x(), c.x, 1e-9) << c.what;
        EXPECT_NEAR(at.y(), c.y, 1e-9) << c.what;
    }
    // The published instance is module-wide and would otherwise go on into the tests that follow.
    FwDepId::resetArrayInstance();
}

TEST_F(ArrayFixture, MakeCopiesTheGroupIntoANewArrayAndLeavesNothingWhenItCannot)
{
    // Here the array is made by one call to make from a finished cut, without the steps of
    // cutAndArray, and it has to come to the same result.
    const TsDbObjectId base = addFeature(new FwArrayTestCut(DbRef__TsFwPart(part), -15, -15, 2), "Cut1");
    ASSERT_EQ(update(), Fw::eOk);
    const auto featureCount = [&] {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getAllFeatures().length();
    };
    const int before = featureCount();
    FwRectArrayInput values;
    // The values are given as texts; make turns them into parameters of its own, which are read
    // back below.
    values.numRows = CI_Str("2");
    values.rowSpacing = CI_Str("10");
    values.numColumns = CI_Str("3");
    values.columnSpacing = CI_Str("10");
    TsFwFeatureTsMeDbRefArray group;
    group.append(DbRef__TsFwFeature(base));
    TsDbObjectId made;
    // A group holding what cannot be arrayed makes nothing.
    TsFwFeatureTsMeDbRefArray refused = group;
    // A work plane cannot be arrayed. The group also holds the good cut, so this shows that one
    // unfit member refuses the whole group.
    refused.append(DbRef__TsFwFeature(plane.id()));
    EXPECT_NE(TsFwRectangularFeatArray::make(DbRef__TsFwPart(part), refused, plane, values, made), Fw::eOk);
    EXPECT_TRUE(made.isNull());
    EXPECT_EQ(featureCount(), before);

    ASSERT_EQ(TsFwRectangularFeatArray::make(DbRef__TsFwPart(part), group, plane, values, made), Fw::eOk);
    ASSERT_FALSE(made.isNull());
    // One feature more: the array. Its copies are in the sub-model and do not count among the
    // part's features.
    EXPECT_EQ(featureCount(), before + 1);
    FwArrayTestCut::log.clear();
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(partVolume(), 16000 - 6 * 40 * kPi, 1e-6);
    EXPECT_EQ(FwArrayTestCut::log.size(), 5u); // the five copies; the base stands as it was
    const auto* a = TsFwRectangularFeatArray::cast(tsmePeekObject(made));
    ASSERT_NE(a, nullptr);
    DbRef<TsFwParam> p, rows, rowSpacing, columns, columnSpacing;
    DbRef<TsFwDatumOrientedPlane> on;
    // Takes the parameters from the array itself, which shows that the texts arrived in the right
    // places: 3 columns, 10 apart.
    a->getRectangularArrayParam(on, rows, rowSpacing, columns, columnSpacing);
    EXPECT_EQ(on.id(), plane.id());
    EXPECT_EQ(TsFwFeatureArray::parameterText(columns.id()), "3");
    EXPECT_EQ(TsFwFeatureArray::parameterText(columnSpacing.id()), "10");
    expectNoInstanceState("after a made array computed");
}

} // namespace
