// How far to-plane, from-to and through extrusions sweep their profiles: the depth to
// a plane from the profile, the plane and the draft; the trial sweeps that confirm it;
// the searches of drafted through cuts (walls that taper inward meet); and the older
// search a feature of a drawing before release 5 falls back to.
#include "../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/extrude/FwToolBodyDepth.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionFromTo.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <gkr/sweep.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
constexpr double kDeg = M_PI / 180;
constexpr double kPlate = 40.0 * 40.0 * 10.0;

// A closed polygon at z = 0, covered: a one-face sheet.
BODY* polygonSheet(const std::vector<position>& corners)
{
    std::vector<position> pts = corners;
    pts.push_back(corners.front());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire).ok());
    EXPECT_TRUE(api_cover_wires(wire).ok());
    return wire;
}

BODY* polygonWire(const std::vector<position>& corners)
{
    std::vector<position> pts = corners;
    pts.push_back(corners.front());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire).ok());
    return wire;
}

BODY* circleSheet(const position& centre, double radius)
{
    EDGE* circle = nullptr;
    EXPECT_TRUE(api_curve_arc(centre, radius, 0, 2 * M_PI, circle).ok());
    EDGE* edges[] = {circle};
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(1, edges, wire).ok());
    api_del_entity(circle);
    EXPECT_TRUE(api_cover_wires(wire).ok());
    return wire;
}

const std::vector<position> kRectangle = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
// A diamond: its corner at x = 0 has a half angle of atan(1/2).
const std::vector<position> kDiamond = {{0, 1, 0}, {2, 0, 0}, {4, 1, 0}, {2, 2, 0}};

double volumeOf(BODY* b)
{
    mass_props m;
    return b != nullptr && api_body_mass_pr(b, m).ok() ? m.volume : -1;
}

// The 4 x 2 rectangle swept h with the draft (positive inward): tapered inward it
// closes where its 2 wide side does; tapered outward it grows with sharp corners.
double taperedRectangle(double h, double draft)
{
    const double t = std::tan(std::fabs(draft));
    if (draft >= 0) {
        const double top = draft > 0 ? std::fmin(h, 1 / t) : h;
        return 8 * top - 6 * t * top * top + 4.0 / 3 * t * t * top * top * top;
    }
    return 8 * h + 6 * t * h * h + 4.0 / 3 * t * t * h * h * h;
}

FACE* firstFace(BODY* b)
{
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    return static_cast<FACE*>(faces.first());
}
} // namespace

TEST(ToolBodyDepth, TheDepthToAPlaneFollowsTheProfileThePlaneAndTheDraft)
{
    const double t = std::tan(10 * kDeg);
    // The diamond's corner runs out along its bisector 1 / sin(atan(1/2)) times as
    // fast as a wall does.
    const double cornerLean = t / std::sin(std::atan(0.5));
    struct Case {
        const char* name;
        int profile; // 0 rectangle, 1 diamond, 2 circle of radius 1 at (2, 1)
        position root;
        vector normal;
        double draft; // kernel sign: positive inward
        double depth;
    } const cases[] = {
        // A plane across the direction: the plain distance, whatever the draft.
        {"level plane", 0, {0, 0, 5}, {0, 0, 1}, 0, 5},
        {"level plane, inward draft", 0, {0, 0, 5}, {0, 0, 1}, 20 * kDeg, 5},
        {"level plane, outward draft", 0, {0, 0, 5}, {0, 0, -1}, -20 * kDeg, 5},
        {"level plane behind the profile", 0, {0, 0, -3}, {0, 0, 1}, 0, 3},
        // z = 3 - x over the rectangle (x 0 to 4): highest over x = 0.
        {"sloping plane", 0, {0, 0, 3}, {1, 0, 1}, 0, 3},
        {"sloping plane, outward draft", 0, {0, 0, 3}, {1, 0, 1}, -10 * kDeg, 3 / (1 - t)},
        {"sloping plane, inward draft", 0, {0, 0, 3}, {1, 0, 1}, 10 * kDeg, 3 / (1 + t)},
        // z = -3 - x lies behind: the direction turns and the far end is x = 4.
        {"sloping plane behind the profile", 0, {0, 0, -3}, {1, 0, 1}, 0, 7},
        {"sloping plane behind, outward draft", 0, {0, 0, -3}, {1, 0, 1}, -10 * kDeg, 7 / (1 - t)},
        // The diamond's corners are followed where its drafted walls meet.
        {"diamond, outward draft", 1, {0, 0, 3}, {1, 0, 1}, -10 * kDeg, 3 / (1 - cornerLean)},
        {"diamond, inward draft", 1, {0, 0, 3}, {1, 0, 1}, 10 * kDeg, 3 / (1 + t)},
        // A circle has no corner: its box's near side at x = 1 leans out as a wall.
        {"circle, outward draft", 2, {0, 0, 3}, {1, 0, 1}, -10 * kDeg, 2 / (1 - t)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* sheet = c.profile == 0   ? polygonSheet(kRectangle)
                      : c.profile == 1 ? polygonSheet(kDiamond)
                                       : circleSheet(position(2, 1, 0), 1);
        double depth = -1;
        EXPECT_EQ(FwToolBodyDepth::nullToolBodyDepthToPlane(sheet, plane(c.root, normalise(c.normal)), firstFace(sheet),
                                                            vector(0, 0, 2), c.draft, depth),
                  Fw::eOk);
        EXPECT_NEAR(depth, c.depth, 1e-9);
        api_del_entity(sheet);
    }
}

TEST(ToolBodyDepth, APlaneAlongTheDirectionCannotBeReachedWithoutDraft)
{
    BODY* sheet = polygonSheet(kRectangle);
    double depth = -1;
    EXPECT_EQ(FwToolBodyDepth::nullToolBodyDepthToPlane(sheet, plane(position(0, 0, 0), unit_vector(1, 0, 0)),
                                                        firstFace(sheet), vector(0, 0, 1), 0, depth),
              5026);
    EXPECT_EQ(FwToolBodyDepth::nullToolBodyDepthToPlane(sheet, plane(position(0, 0, 0), unit_vector(1, 0, 0)), nullptr,
                                                        vector(0, 0, 1), 0, depth),
              Fw::eGenericError);
    api_del_entity(sheet);
}

TEST(ToolBodyDepth, ATrialSweepCoversTheWireAndSweepsItInPlace)
{
    // 45 degrees inward: the 4 x 2 rectangle closes 1 above its plane, and the kernel
    // closes the walls there rather than failing.
    struct Case {
        const char* name;
        bool bowTie;
        double draft, depth;
        bool sweeps;
    } const cases[] = {
        {"no draft", false, 0, 3, true},
        {"inward, before the walls meet", false, 45 * kDeg, 0.5, true},
        {"inward, past where the walls meet", false, 45 * kDeg, 2, true},
        {"outward", false, -45 * kDeg, 2, true},
        {"two outlines apart", false, 0, 3, true},
        {"no depth", false, 0, 0, false},
        {"a wire crossing itself", true, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* wire = c.bowTie ? polygonWire({{0, 0, 0}, {4, 2, 0}, {4, 0, 0}, {0, 2, 0}}) : polygonWire(kRectangle);
        const bool apart = std::string(c.name) == "two outlines apart";
        if (apart) {
            BODY* other = polygonWire({{10, 0, 0}, {14, 0, 0}, {14, 2, 0}, {10, 2, 0}});
            ASSERT_TRUE(api_combine_body(other, wire).ok());
        }
        BODY* given = wire;
        sweep_options options;
        options.set_draft_angle(c.draft);
        const Fw::Status st = FwToolBodyDepth::sweepProfileByDepth(wire, options, unit_vector(0, 0, 1), c.depth);
        EXPECT_EQ(st, c.sweeps ? Fw::eOk : Fw::eAcisError);
        EXPECT_EQ(wire, given);
        if (c.sweeps) {
            // The kernel's ridge where the walls closed is good to 1e-5.
            EXPECT_NEAR(volumeOf(wire), (apart ? 2 : 1) * taperedRectangle(c.depth, c.draft),
                        c.depth * c.draft > 1 ? 1e-5 : 1e-6);
        } else {
            // Still the bare wire it was: the failed cover is rolled back.
            ENTITY_LIST faces;
            api_get_faces(wire, faces);
            EXPECT_EQ(faces.count(), 0);
            EXPECT_TRUE(wire->lump() == nullptr);
        }
        api_del_entity(wire);
    }
}

TEST(ToolBodyDepth, TheSearchesKeepTheDeepestDepthThatSweeps)
{
    // Trials that sweep up to a limit (none: never; huge: always), counted.
    struct Case {
        const char* name;
        bool older, wallsMeet;
        double limit, start;
        Fw::Status status;
        double low, high;
        int trials;
    } const cases[] = {
        {"through: the first trial sweeps", false, false, 1e9, 10, Fw::eOk, 10, 10, 1},
        // 5, 2.5, 3.75, 3.125, 3.4375, 3.28125, 3.359375, 3.3203125, 3.30078125, 3.291015625
        {"through: bisected below the limit", false, false, 3.3, 10, Fw::eOk, 3.291015625, 3.291015625, 11},
        {"through: nothing sweeps", false, false, -1, 10, Fw::eAcisError, 0, 0, 11},
        {"older: the start sweeps", true, false, 1e9, 230, Fw::eOk, 230, 230, 1},
        {"older: halved, then bisected", true, false, 50, 230, Fw::eOk, 50 - 1e-6, 50, -1},
        {"older: nothing sweeps", true, false, -1, 230, Fw::eAcisError, 0, 0, 11},
        {"older, walls meet: halved, then bisected", true, true, 1.19, 2.665, Fw::eOk, 1.19 - 1e-6, 1.19, -1},
        {"older, walls meet: doubled, then bisected", true, true, 1.19, 0.5, Fw::eOk, 1.19 - 1e-6, 1.19, -1},
        {"older, walls meet: every doubling sweeps", true, true, 1e9, 0.5, Fw::eOk, 0.5, 0.5, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int trials = 0;
        const FwToolBodyDepth::Trial sweeps = [&](double d) {
            ++trials;
            return d <= c.limit;
        };
        double depth = c.start;
        const Fw::Status st = c.older ? FwToolBodyDepth::olderSearch(sweeps, c.start, c.wallsMeet, depth)
                                      : FwToolBodyDepth::deepestSweep(sweeps, depth);
        EXPECT_EQ(st, c.status);
        EXPECT_GE(depth, c.low - 1e-12);
        EXPECT_LE(depth, c.high + 1e-12);
        if (c.trials >= 0)
            EXPECT_EQ(trials, c.trials);
    }
}

namespace {
// The 40 x 40 x 10 plate (z from -5 to 5) with a 4 x 2 rectangle sketched at z = 0.
struct DepthFixture : PartFixture {
    DbRef<TsFwClosedProfile2d> sketch;

    DepthFixture()
    {
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBlindExtrusion::desc(), TsFwThruExtrusion::desc(),
             TsFwToPlaneExtrusion::desc(), TsFwExtrusionFromTo::desc(), TsFwDatumPlaneAbs::desc(),
             TsFwExtrusionTraits::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        }
        std::vector<TsDbObjectId> curves;
        for (int k = 0; k < 4; ++k) {
            const position& a = kRectangle[k];
            const position& b = kRectangle[(k + 1) % 4];
            curves.push_back(add(new TsDbLine(TsGePoint3d(a.x(), a.y(), 0), TsGePoint3d(b.x(), b.y(), 0))));
        }
        EXPECT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        TsRnOutput::instance().clear();
    }
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    TsFwBoundInfo* levelPlane(double z)
    {
        const TsDbObjectId id = addFeature(
            new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), plane(position(0, 0, z), unit_vector(0, 0, 1)), 4, 0, 0),
            nullptr);
        TsFwBoundInfo* bound = nullptr;
        EXPECT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(id), bound), Fw::eOk);
        return bound;
    }
    // A cut of the rectangle with the draft (degrees, positive inward) up to one
    // level plane, or from-to between two; the feature marked as read from a drawing
    // before release 5 when asked.
    Fw::Status cut(std::vector<double> planes, const char* draft, bool pre50)
    {
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(planes.size() == 1 ? 1 : 5);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        EXPECT_EQ(traits.setDraftAngle(draft), Fw::eOk);
        TsFwBoundInfoTsMePtrArray bounds;
        for (double z : planes)
            bounds.push_back(levelPlane(z));
        TsFwTrimBrep* trim = nullptr;
        EXPECT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
        trim->setBoundInfo(bounds);
        traits.setTrimBrep(trim);
        DbRef<TsFwVolFeatWithTrim> made;
        Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        traits.setTrimBrep(nullptr);
        for (TsFwBoundInfo* b : bounds)
            delete b;
        if (st != Fw::eOk)
            return st;
        if (pre50) {
            DbRef<TsFwVolFeatWithTrim> f(made.id(), TsDb::kForWrite);
            f->setFlagBitOn(TsFwVolFeatWithTrim::kPreKLV50Feature);
        }
        return update();
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return volumeOf(p->getBody());
    }
    DbRef<TsFwPart> partRef() const { return DbRef<TsFwPart>(part); }
};
} // namespace

TEST(ToolBodyDepth, TheThroughSearchReachesThroughThePartOrWhereInwardWallsMeet)
{
    DepthFixture f;
    // The plate's farthest corner lies 5 from the sketch plane either way; walls at 40
    // degrees inward meet within half the rectangle's diagonal over tan 40 (2.66).
    const double meet40 = 0.5 * std::sqrt(20.0) / std::tan(40 * kDeg);
    // Four times the diagonal of the plate's box (the rectangle lies inside it).
    const double boxes = 4 * std::sqrt(40.0 * 40 + 40 * 40 + 10 * 10);
    struct Case {
        const char* name;
        bool older, bowTie;
        double draft;
        Fw::Status status;
        double depth;
    } const cases[] = {
        {"slight inward draft", false, false, 5 * kDeg, Fw::eOk, 5.0001},
        {"outward draft", false, false, -30 * kDeg, Fw::eOk, 5.0001},
        {"strong inward draft", false, false, 40 * kDeg, Fw::eOk, meet40 + 0.0001},
        {"a wire crossing itself", false, true, 5 * kDeg, Fw::eAcisError, 0},
        {"older: inward walls meet", true, false, 40 * kDeg, Fw::eOk, meet40},
        {"older: outward draft", true, false, -10 * kDeg, Fw::eOk, boxes},
        {"older: a wire crossing itself", true, true, -10 * kDeg, Fw::eAcisError, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* wire = c.bowTie ? polygonWire({{0, 0, 0}, {4, 2, 0}, {4, 0, 0}, {0, 2, 0}}) : polygonWire(kRectangle);
        sweep_options options;
        options.set_draft_angle(c.draft);
        double depth = -1;
        const unit_vector up(0, 0, 1);
        EXPECT_EQ(c.older ? FwToolBodyDepth::searchToolBodyDepthPre50(f.partRef(), wire, options, up, depth)
                          : FwToolBodyDepth::searchThroughToolBodyDepth(f.partRef(), wire, options, up, depth),
                  c.status);
        EXPECT_NEAR(depth, c.depth, 1e-9);
        EXPECT_TRUE(wire->lump() == nullptr); // the trials swept copies
        api_del_entity(wire);
    }
}

TEST(ToolBodyDepth, DraftedCutsToPlanesReachThePlanes)
{
    // The rectangle tapered inward by 40 degrees closes 1.19 above its plane: the
    // tool stops there short of a plane at 3 (both ways for from-to).
    const double closed40 = taperedRectangle(3, 40 * kDeg);
    struct Case {
        const char* name;
        std::vector<double> planes; // one: to plane; two: from-to (from, to)
        const char* draft;
        double removed;
        Fw::Status status = Fw::eOk;
    } const cases[] = {
        {"to plane, no draft", {3}, "0", 8 * 3},
        {"to plane, inward draft", {3}, "10", taperedRectangle(3, 10 * kDeg)},
        {"to plane, outward draft", {3}, "-10", taperedRectangle(3, -10 * kDeg)},
        {"to plane beyond the plate, outward", {8}, "-10", taperedRectangle(5, -10 * kDeg)},
        {"to plane where the walls meet first", {3}, "40", closed40},
        {"from-to between work planes", {-2, 3}, "0", 8 * 5},
        {"from-to between work planes, inward",
         {-2, 3},
         "10",
         taperedRectangle(3, 10 * kDeg) + taperedRectangle(2, 10 * kDeg)},
        // A tool closed both ways before either plane cannot be trimmed: refused,
        // the plate kept whole.
        {"from-to where the walls meet first", {-2, 3}, "40", 0, Fw::eAcisError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepthFixture f;
        ASSERT_EQ(f.cut(c.planes, c.draft, false), c.status) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6 * kPlate);
    }
}

namespace {
// The to-plane sweep depth of the rectangle's sheet for a new feature (marked as read
// from a drawing before release 5 when asked) up to the plane, with the draft.
Fw::Status toPlaneDepth(DepthFixture& f, const plane& pl, double draft, bool older, double& depth)
{
    TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
    traits.setTrimType(1);
    traits.setOperationType(TsFwVolumeFeat::kCut);
    const TsDbObjectId planeId = f.addFeature(new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), pl, 4, 0, 0), nullptr);
    TsFwBoundInfo* bound = nullptr;
    EXPECT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), bound), Fw::eOk);
    TsFwTrimBrep* trim = nullptr;
    EXPECT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
    trim->setBoundInfo({bound});
    traits.setTrimBrep(trim);
    DbRef<TsFwVolFeatWithTrim> made;
    EXPECT_EQ(TsFwVolFeatWithTrim::make(traits, made), Fw::eOk);
    if (older) {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
        feat->setFlagBitOn(TsFwVolFeatWithTrim::kPreKLV50Feature);
    }
    BODY* sheet = polygonSheet(kRectangle);
    sweep_options options;
    options.set_draft_angle(draft);
    const Fw::Status st = TsFwToPlaneExtrusion::getToolBodyDepth(
        DbRef__TsFwFeature(made.id()), traits, TsFwComputeAsNormalContext::defaultContext(), options, sheet,
        unit_vector(0, 0, 1), firstFace(sheet), vector(0, 0, 1), depth);
    api_del_entity(sheet);
    traits.setTrimBrep(nullptr);
    delete bound;
    return st;
}
} // namespace

TEST(ToolBodyDepth, ToAPlaneTheSweepRunsATenthPastItOrFallsBackForOlderFeatures)
{
    // Four times the diagonal of the plate's box (the rectangle lies inside it).
    const double boxes = 4 * std::sqrt(40.0 * 40 + 40 * 40 + 10 * 10);
    struct Case {
        const char* name;
        plane pl;
        double draft;
        bool older;
        Fw::Status status;
        double depth;
    } const cases[] = {
        // Across the direction: 1.1 times the distance, whatever the draft.
        {"level plane", plane(position(0, 0, 5), unit_vector(0, 0, 1)), 0, false, Fw::eOk, 5.5},
        {"level plane, inward draft", plane(position(0, 0, 5), unit_vector(0, 0, 1)), 20 * kDeg, false, Fw::eOk, 5.5},
        {"level plane, outward draft", plane(position(0, 0, 5), unit_vector(0, 0, 1)), -20 * kDeg, false, Fw::eOk, 5.5},
        // Along the direction (x = 1) the plane cannot be reached without draft: an
        // older feature takes the older through depth, a newer one answers 5026.
        {"plane along the direction", plane(position(1, 0, 0), unit_vector(1, 0, 0)), 0, false, Fw::Status(5026), 0},
        {"plane along the direction, older feature", plane(position(1, 0, 0), unit_vector(1, 0, 0)), 0, true, Fw::eOk,
         boxes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepthFixture f;
        double depth = -1;
        EXPECT_EQ(toPlaneDepth(f, c.pl, c.draft, c.older, depth), c.status);
        EXPECT_NEAR(depth, c.depth, 1e-9);
    }
}
