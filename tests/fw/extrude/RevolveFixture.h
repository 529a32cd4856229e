#pragma once
// A plate part (40 x 40 x 10, z from -5 to 5) with a sketched rectangle and a
// separate sketch line as its revolution axis, and revolutions cut from it.
#include "../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include "feature/extrude/TsFwRevolutionFromTo.h"
#include "feature/extrude/TsFwToFaceRevolution.h"
#include "feature/volume/TsFwIntersectionResolver.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwTrimBrep.h"

#include <tsrn/TsRnInput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

constexpr double kPlate = 40.0 * 40.0 * 10.0;

struct RevolveFixture : PartFixture {
    DbRef<TsFwClosedProfile2d> sketch;

    // The rectangle x 0..4, y lo..hi at z = 0, and a separate line from a to b as the
    // axis (the axis is the whole line through them).
    RevolveFixture(double lo, double hi, TsGePoint3d a, TsGePoint3d b)
    {
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBasicRevolution::desc(), TsFwAngleRevolution::desc(),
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
        const TsDbObjectId axis = add(new TsDbLine(a, b));
        curves.push_back(axis);
        EXPECT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk);
        DbRef<TsFwClosedProfile2d> p(sketch.id(), TsDb::kForWrite);
        DbRef<TsFwConstraintGroup> g(p->refConstraintGroup().id(), TsDb::kForRead);
        const DbRef<TsFwConstrainedGeometry> line = g->refFindHostEntity(axis);
        EXPECT_FALSE(line.isNull());
        EXPECT_EQ(p->setRevolutionAxis(DbRef<TsFwConstrainedLine>(line.id())), Fw::eOk);
        p.release();
        g.release();
        EXPECT_EQ(update(), Fw::eOk);
        TsRnOutput::instance().clear();
    }
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    Fw::Status revolve(int kind, const char* angle, bool flip, DbRef<TsFwVolFeatWithTrim>& made)
    {
        TsFwRevolutionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(kind);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        EXPECT_EQ(traits.setAngle(angle), Fw::eOk);
        if (flip)
            traits.setFlipOn();
        const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        return st != Fw::eOk ? st : update();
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
    // Whether the point at y = 1.5 cos(t), z = 1.5 sin(t) (t in degrees, x = 2) is
    // still material of the part.
    bool solidAt(double t) const
    {
        const double r = t * M_PI / 180;
        point_containment in = point_unknown;
        EXPECT_TRUE(api_point_in_body(position(2, 1.5 * std::cos(r), 1.5 * std::sin(r)), body(), in).ok());
        return in == point_inside;
    }
};

// The plate's face lying in the level z.
inline FACE* plateFaceAt(const RevolveFixture& f, double z)
{
    for (ENTITY* e : f.body()->entities(GK_FACE)) {
        const box b = static_cast<FACE*>(e)->bound();
        if (std::fabs(b.low().z() - z) < 1e-6 && std::fabs(b.high().z() - z) < 1e-6)
            return static_cast<FACE*>(e);
    }
    return nullptr;
}

// A cut of the given kind (3 to a face, 7 to the next, 5 from one face to another)
// ending at the plate's faces at the levels given.
inline Fw::Status revolveToFaces(RevolveFixture& f, int kind, int operation, const std::vector<double>& levels, bool flip,
                          const std::vector<std::string>& choices, DbRef<TsFwVolFeatWithTrim>& made)
{
    static const bool registered =
        (TsFwToFaceRevolution::desc(), TsFwRevolutionFromTo::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    TsFwRevolutionTraits traits(DbRef__TsFwPart(f.part), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
    traits.setTrimType(kind);
    traits.setOperationType(operation);
    if (flip)
        traits.setFlipOn();
    // Each face is worked out on the plate as it stands (the start first); a face
    // met in several places takes the candidate the prompt accepts.
    std::vector<std::unique_ptr<TsFwBoundInfo>> bounds;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        TsFwBoundInfo* bound = nullptr;
        FACE* face = plateFaceAt(f, levels[k]);
        EXPECT_NE(face, nullptr) << levels[k];
        if (face == nullptr || TsFwBoundInfo::make(*face, 0, bound) != Fw::eOk)
            return Fw::eGenericError;
        bounds.emplace_back(bound);
        const int isFrom = kind == 5 && k == 0 ? 1 : 0;
        for (std::string accept : choices)
            TsRnInput::instance().push(accept);
        Fw::Status st = traits.setBoundsInfoStage1(*bound, isFrom);
        TsFwTrimBrep* trim = nullptr;
        if (st == Fw::eOk && (st = traits.getTrimBrep(trim)) == Fw::eOk)
            st = FwVolume::chooseTerminationCandidate(*trim);
        if (st == Fw::eOk)
            st = traits.setBoundsInfoStage2(*bound, isFrom);
        TsRnInput::instance().clear();
        if (st != Fw::eOk)
            return st;
    }
    const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
    traits.setTrimBrep(nullptr);
    return st != Fw::eOk ? st : f.update();
}
