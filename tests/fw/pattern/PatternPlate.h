/*
 * Builds the part that the pattern tests start from and measures it. The constructor makes a part,
 * makes it active, then extrudes the plate and cuts the hole; every extrusion goes from curves to
 * a closed sketch to a feature and ends in a model update, so the body is current when an id comes
 * back. Tests then add features or a pattern and compare the body's volume with sums of the two
 * constants. Failures come back as null ids, statuses or a volume of -1.
 */
#pragma once
// A 100 x 60 x 10 plate with a hole of radius 5 cut through at (10, 10), and a
// small grid schedule (columns along x, rows along y) to pattern its features.
#include "PartTestSupport.h"
#include "PatternTestSupport.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternComputeData.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "part/FwPartTags.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <gtest/gtest.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsRnOutput.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

// 60000, the volume before any cut.
inline constexpr double kPlate = 100.0 * 60.0 * 10.0;
// About 785.40. Expected volumes subtract whole multiples of it, which holds only while holes
// neither overlap nor cross the plate's edge.
inline constexpr double kHole = M_PI * 25.0 * 10.0; // radius 5 through 10

// The sketch plane the feature was sketched on.
inline TsDbObjectId sketchPlaneOf(const TsDbObjectId& feature)
{
    // A feature without a consumed sketch, or one whose first sketch is not a TsFwSketchFeat,
    // gives a null id.
    TsFwFeatureTsMeDbRefArray sketches;
    DbRef<TsFwFeature> f(feature, TsDb::kForRead);
    if (!f.isOpen() || f->getConsumedSketch(sketches) != Fw::eOk || sketches.length() == 0)
        return TsDbObjectId();
    DbRef<TsFwFeature> s(sketches[0].id(), TsDb::kForRead);
    const auto* sketch = s.isOpen() ? TsFwSketchFeat::cast(s.get()) : nullptr;
    return sketch != nullptr ? sketch->sketchPlane() : TsDbObjectId();
}

inline double bodyVolume(BODY* body)
{
    mass_props m;
    // A missing body and a failed measurement both give -1, which no real volume can equal.
    return body != nullptr && api_body_mass_pr(body, m).ok() ? m.volume : -1;
}

struct PatternPlate : GraphFixture {
    TsDbObjectId part;
    TsDbObjectId plate;
    TsDbObjectId hole;
    // Set by each makePattern call, so a test with two patterns must save the first id.
    TsDbObjectId pattern;

    Fw::Status update(int report = 0)
    {
        // Remains the result if withMgr does not run the function.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, report, nullptr); });
        return st;
    }
    // Returns a null id when the sketch, the feature or the update fails.
    TsDbObjectId extrude(const std::vector<TsDbObjectId>& curves, int kind, int op, const char* d)
    {
        DbRef<TsFwClosedProfile2d> sketch;
        if (makeSketchFromCurves(curves, sketch) != Fw::eOk)
            return TsDbObjectId();
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(kind);
        traits.setOperationType(op);
        traits.setDepth(d);
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        if (TsFwVolFeatWithTrim::make(traits, feature) != Fw::eOk || update() != Fw::eOk)
            return TsDbObjectId();
        return feature.id();
    }
    // By default a through cut: its depth of "1" does not limit it, and the hole goes through all
    // 10 of the plate.
    TsDbObjectId circle(double x, double y, double r, int kind = TsFwVolFeatWithTrim::kThrough,
                        int op = TsFwVolumeFeat::kCut, const char* depth = "1")
    {
        return extrude({add(new TsDbCircle(TsGePoint3d(x, y, 0), TsGeVector3d(0, 0, 1), r))}, kind, op, depth);
    }
    PatternPlate()
    {
        // Runs once per process, before any object is made. The hierarchy is built last, after the
        // classes have been registered.
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBlindExtrusion::desc(), TsFwThruExtrusion::desc(),
             TsFwExtrusionTraits::desc(), FwTestGridSched::rxInit(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            TsFwDepNodeDbContext ctx(db, nullptr, 1);
            part = TsFwPart::make(&ctx, nullptr, db->modelSpaceId()).id();
        }
        update();
        {
            // The block closes the application object before the first extrusion starts.
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            appl.open(TsDb::kForWrite);
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        }
        const TsGePoint3d c[] = {{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}};
        std::vector<TsDbObjectId> rect;
        // The modulo closes the outline: the fourth line runs from c[3] back to c[0].
        for (int k = 0; k < 4; ++k)
            rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        // The base must come first, since the hole needs a body to cut.
        plate = extrude(rect, TsFwVolFeatWithTrim::kBlind, TsFwVolumeFeat::kBase, "10");
        hole = circle(10, 10, 5);
    }
    // A pattern of the features by the schedule, added after them and depending on them.
    Fw::Status makePattern(const std::vector<TsDbObjectId>& features, FwTestGridSched* schedule, int report = 0)
    {
        return makeTestPattern(*this, part, features, schedule, pattern, report);
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? bodyVolume(p->getBody()) : -1;
    }
    // Text gathered by the output object, streamed into assertions to explain a failed update.
    std::string output() const { return TsRnOutput::instance().text(); }
};
