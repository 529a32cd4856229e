#pragma once
// A plate part (40 x 40 x 10, z from -5 to 5) with a 4 x 2 rectangle sketched
// at z = 0 on the drawing's XY plane, dimensioned by a horizontal distance of
// its bottom line (parameter "width") and a y ordinate of its far corner ("height"),
// neither with a host dimension of its own; `extrude` consumes the sketch.
#include "../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwOrdinateDistanceConstr.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <vector>

struct DrawingFixture : PartFixture {
    DbRef<TsFwClosedProfile2d> sketch;
    TsDbObjectId horizontal, ordinate, axis;

    // The rectangle x 0..4, y lo..hi; `axisLine` adds the line (-1, lo)-(-1, hi)
    // as the revolution axis.
    explicit DrawingFixture(double lo = 0, double hi = 2, bool axisLine = false)
    {
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBlindExtrusion::desc(), TsFwMidplaneExtrusion::desc(),
             TsFwExtrusionTraits::desc(), TsFwBasicRevolution::desc(), TsFwAngleRevolution::desc(),
             TsFwMidplaneRevolution::desc(), TsFwRevolutionTraits::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        }
        const TsGePoint3d c[] = {{0, lo, 0}, {4, lo, 0}, {4, hi, 0}, {0, hi, 0}};
        std::vector<TsDbObjectId> curves;
        for (int k = 0; k < 4; ++k)
            curves.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        if (axisLine)
            curves.push_back(axis = add(new TsDbLine(TsGePoint3d(-1, lo, 0), TsGePoint3d(-1, hi, 0))));
        EXPECT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk);
        horizontal = dimension<TsFwHorizontalDistanceConstr>("width", "4", c[0], c[1]);
        ordinate = dimension<TsFwYOrdinateDistanceConstr>("height", std::to_string(hi - lo).c_str(), c[0], c[2]);
        if (axisLine) {
            DbRef<TsFwClosedProfile2d> p(sketch.id(), TsDb::kForWrite);
            DbRef<TsFwConstraintGroup> g(p->refConstraintGroup().id(), TsDb::kForRead);
            const DbRef<TsFwConstrainedGeometry> line = g->refFindHostEntity(axis);
            EXPECT_EQ(p->setRevolutionAxis(DbRef<TsFwConstrainedLine>(line.id())), Fw::eOk);
        }
        EXPECT_EQ(update(), Fw::eOk);
        TsRnOutput::instance().clear();
    }
    // A dimension of kind C between the sketch points at a and b, driven by a
    // new part parameter.
    template <class C>
    TsDbObjectId dimension(const char* name, const char* value, const TsGePoint3d& a, const TsGePoint3d& b)
    {
        DbRef<TsFwParam> p;
        {
            DbRef<TsFwPart> pt(part, TsDb::kForRead);
            EXPECT_EQ(TsFwParam::make(p, name, pt->paramScope(), value), Fw::eOk);
        }
        auto* c = new C(p, TdsName{0, 0});
        TsDbObjectId id;
        EXPECT_EQ(db->addTsDbObject(id, c), Tsrn::eOk);
        c->close();
        DbRef<TsFwConstraintGroup> group = groupRef();
        DbRef<TsFwConstrainedPoint> pa, pb;
        {
            DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
            pa = g->refFindPoint(a, 1e-6);
            pb = g->refFindPoint(b, 1e-6);
        }
        EXPECT_EQ(checkAndAddConstraint(DbRef<TsFwGeomConstraint>(id), DbRef<TsFwConstrainedGeometry>(pa.id()),
                                        DbRef<TsFwConstrainedGeometry>(pb.id()), group, 1, 1, 1),
                  Fw::eOk);
        return id;
    }
    DbRef<TsFwConstraintGroup> groupRef() const
    {
        DbRef<TsFwClosedProfile2d> p(sketch.id(), TsDb::kForRead);
        return DbRef<TsFwConstraintGroup>(p->refConstraintGroup().id());
    }
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // A blind (0) or midplane (4) cut of the sketch, `depth` deep.
    Fw::Status extrude(int kind, const char* depth, DbRef<TsFwVolFeatWithTrim>& made)
    {
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(kind);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        EXPECT_EQ(traits.setDepth(depth), Fw::eOk);
        const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        return st != Fw::eOk ? st : update();
    }
    // An angle (0) or midplane (4) revolution cut of the sketch about its axis line.
    Fw::Status revolve(int kind, const char* angle, DbRef<TsFwVolFeatWithTrim>& made)
    {
        TsFwRevolutionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(kind);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        EXPECT_EQ(traits.setAngle(angle), Fw::eOk);
        const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        return st != Fw::eOk ? st : update();
    }
};
