#pragma once
// The 40 x 40 x 10 plate part (centred at the origin) with a 2D path drawn on the
// XY sketch plane and a circle profile on a plane across the path's start, and
// sweeps of the circle along the path made as the sweep command makes them.
#include "ProfileTestSupport.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/sweeploft/TsFwBasicSweep.h"
#include "feature/sweeploft/TsFwSweepTraits.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwDatumPointPathStart.h"
#include "profile/TsFwPath2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

constexpr double kPlate = 40.0 * 40.0 * 10.0;

struct SweepFixture : ProfileFixture {
    DbRef<TsFwClosedProfile2d> profile;
    DbRef<TsFwPath2d> path;
    std::vector<TsDbObjectId> pathCurves;

    SweepFixture()
    {
        static const bool registered = (TsFwPath2d::desc(), TsFwDatumPointPathStart::desc(), TsFwBasicSweep::desc(),
                                        TsFwSweepTo::desc(), TsFwSweepFromTo::desc(), TsFwSweepTraits::desc(),
                                        TsFwDatumPlaneAbs::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }

    // A circle of radius r centred at `at` on the plane facing along `normal`.
    Fw::Status circleProfile(const position& at, const unit_vector& normal, double r)
    {
        const TsDbObjectId circle = add(
            new TsDbCircle(TsGePoint3d(at.x(), at.y(), at.z()), TsGeVector3d(normal.x(), normal.y(), normal.z()), r));
        const unit_vector x =
            normalise(std::fabs(normal.z()) < 0.9 ? vector(0, 0, 1) * normal : vector(1, 0, 0) * normal);
        const unit_vector y = normalise(normal * x);
        TsGeMatrix3d m;
        m.setCoordSystem(TsGePoint3d(at.x(), at.y(), at.z()), TsGeVector3d(x.x(), x.y(), x.z()),
                         TsGeVector3d(y.x(), y.y(), y.z()), TsGeVector3d(normal.x(), normal.y(), normal.z()));
        return makeSketchFromCurves({circle}, profile, nullptr, TsDbObjectId(), m);
    }

    // A path along the chain of curve nodes (on the XY sketch plane), from its first point.
    void path2d(const std::vector<TsDbObjectId>& curves, bool closed = false)
    {
        pathCurves = curves;
        const TsMeUGrNodeTsMeDbRefArray loop = loopOf(curves, closed);
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(loop)};
        auto* p = new TsFwPath2d(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d);
        path.setId(addFeature(p, "Path1"));
        DbRef<TsFwPath2d> open(path.id(), TsDb::kForWrite);
        open->setStartPoint(DbRef<TsFwConstrainedPoint>(loop[0].id()));
    }

    std::unique_ptr<TsFwSweepTraits> traits(int kind, int operation,
                                            TsFwSweepTraits::SweepMethod method = TsFwSweepTraits::kNormal,
                                            const char* draft = "0")
    {
        auto t = std::make_unique<TsFwSweepTraits>(DbRef__TsFwPart(part), 0);
        t->setProfile(DbRef<TsFwClosedProfile2d>(profile.id()));
        t->setPath(path);
        t->setTrimType(kind);
        t->setOperationType(operation);
        t->setSweepMethod(method);
        EXPECT_EQ(t->setDraftAngle(draft), Fw::eOk);
        return t;
    }

    // The tool body the traits build on their own, its volume and face count; -1 when none.
    double toolVolume(TsFwSweepTraits& t, int* faces = nullptr, Fw::Status* status = nullptr)
    {
        TsFwVolTrimComputeData data;
        data.setOwnsBodies(true);
        data.setContext(TsFwComputeAsNormalContext::defaultContext());
        const Fw::Status st = TsFwBasicSweep::makeToolBodyFromTraits(t, data);
        if (status != nullptr)
            *status = st;
        if (st != Fw::eOk || data.toolBody() == nullptr)
            return -1;
        if (faces != nullptr) {
            ENTITY_LIST list;
            api_get_faces(data.toolBody(), list);
            *faces = list.count();
        }
        mass_props m;
        return api_body_mass_pr(data.toolBody(), m).ok() ? m.volume : -1;
    }

    // A sweep of the traits with bounds on work planes (from-to: the from-plane first).
    Fw::Status sweep(TsFwSweepTraits& t, DbRef<TsFwVolFeatWithTrim>& made, const std::vector<::plane>& planes = {})
    {
        std::vector<TsFwBoundInfo*> bounds;
        if (!planes.empty()) {
            for (const ::plane& pl : planes) {
                const TsDbObjectId id = addFeature(new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), pl, 4, 0, 0), nullptr);
                TsFwBoundInfo* bound = nullptr;
                EXPECT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(id), bound), Fw::eOk);
                bounds.push_back(bound);
            }
            TsFwTrimBrep* trim = nullptr;
            EXPECT_EQ(TsFwTrimBrep::make(&t, DbRef__TsFwFeature(), trim), Fw::eOk);
            trim->setBoundInfo(bounds);
            t.setTrimBrep(trim);
        }
        const Fw::Status st = TsFwVolFeatWithTrim::make(t, made);
        t.setTrimBrep(nullptr);
        for (TsFwBoundInfo* b : bounds)
            delete b; // the feature keeps copies
        return st != Fw::eOk ? st : update();
    }

    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    BODY* body() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getBody();
    }
    double volume() const
    {
        mass_props m;
        return body() != nullptr && api_body_mass_pr(body(), m).ok() ? m.volume : -1;
    }
};
