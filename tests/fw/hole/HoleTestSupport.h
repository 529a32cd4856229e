/*
 * Builds a small part in a drawing database and lets tests add work points, parameters and holes
 * to it, then measure the result. The constructor leaves an updated plate in the active part. A
 * test next makes a work point, hands its id to hole(), which turns the size texts into
 * parameters, and calls update() to have the hole cut. The measuring methods share the part's id
 * and open the part anew on each call, so they see the body as it then stands. Builders report
 * trouble through non-fatal expectations, so a test carries on after one fails.
 */
#pragma once
// A 100 x 50 x 20 plate (z from 0 to 20) made as the extrusion command makes it,
// sketched work points on its faces, size parameters and holes on them.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/work/TsFwDatumPoint.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualPointWorkPoint.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "sketch/commands/FwDimLookup.h"
#include "sketch/commands/FwParametricDimension.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gtest/gtest.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

// Matches the default 100 by 50 plate; a HolePlate built with another width or length needs its
// own figure.
inline constexpr double kPlateVolume = 100.0 * 50.0 * 20.0;

inline double bodyVolume(BODY* body)
{
    mass_props m;
    // -1 covers both a missing body and a failed calculation. No real volume is negative, so a
    // comparison with an expected volume fails instead of passing by chance.
    return body != nullptr && api_body_mass_pr(body, m).ok() ? m.volume : -1;
}

// Hole sizes as expression texts; an empty text leaves the parameter out.
struct HoleSizes {
    // These defaults suit the 20 thick plate: a counterbore of 5 leaves 15 of bore, and a blind
    // hole of 8 stops inside. Tests lean on them when they pass {}.
    std::string dia = "10", depth = "8", pointAngle = "118", ctDia = "18", ctDepth = "5", ctAngle = "90";
    std::string majorDia, tapDrillDia, tapDepth;
};

// A work point at a fixed place (the kinds that place themselves are work features' own).
class FixedWorkPoint : public TsFwDatumPoint {
public:
    FixedWorkPoint(const DbRef__TsFwPart& part, const position& at) : TsFwDatumPoint(part, 0, 0), mAt(at) {}
    // Succeeds without asking any other object, so the point stays where the test put it whatever
    // happens to the part.
    bool placedPoint(position& out) const override
    {
        out = mAt;
        return true;
    }
    position mAt;
};

struct HolePlate : GraphFixture {
    TsDbObjectId part;
    TsDbObjectId plate;
    // The width's parameter when the sketch's width was dimensioned.
    DbRef<TsFwParam> width;

    // The status starts as an error and is replaced inside the callback, so a callback that never
    // runs can't look like a successful update.
    Fw::Status update(int report = 0)
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, report, nullptr); });
        return st;
    }
    explicit HolePlate(double wide = 100, double length = 50, bool dimensionWidth = false)
    {
        // A static initialiser, so registration happens once per process however many plates are
        // made. The desc() calls come before tsrxBuildClassHierarchy() because the hierarchy is
        // built from the classes registered by then.
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBlindExtrusion::desc(), TsFwThruExtrusion::desc(),
             TsFwExtrusionTraits::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            // The block closes the context and the reference made with it before update() runs;
            // just the id is kept.
            TsFwDepNodeDbContext ctx(db, nullptr, 1);
            part = TsFwPart::make(&ctx, nullptr, db->modelSpaceId()).id();
        }
        update();
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            appl.open(TsDb::kForWrite);
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        }
        const TsGePoint3d c[] = {{0, 0, 0}, {wide, 0, 0}, {wide, length, 0}, {0, length, 0}};
        std::vector<TsDbObjectId> rect;
        for (int k = 0; k < 4; ++k)
            rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        DbRef<TsFwClosedProfile2d> sketch;
        EXPECT_EQ(makeSketchFromCurves(rect, sketch), Fw::eOk);
        std::string why;
        if (dimensionWidth)
            EXPECT_TRUE(dimensionBetween(db, rect[3], rect[1], "0,-10", width, why)) << why;
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(TsFwVolFeatWithTrim::kBlind);
        traits.setOperationType(TsFwVolumeFeat::kBase);
        // With no draft the walls are upright, so the volume is exactly width * length * 20, as
        // kPlateVolume assumes.
        traits.setDepth("20");
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        EXPECT_EQ(TsFwVolFeatWithTrim::make(traits, feature), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        plate = feature.id();
    }

    // The feature's compute on the body as it stands, rolled back.
    Fw::Status statusOf(const TsDbObjectId& feature)
    {
        Fw::Status st = Fw::eGenericError;
        api_bb_begin();
        withNode(feature, [&](TsFwDepNode* n) { st = n->compute(TsFwComputeAsNormalContext::defaultContext()); });
        // A failing outcome is built on purpose: ending the bulletin with it makes the kernel roll
        // back what compute did, even when compute succeeded. The feature's own status is kept
        // separately in st.
        outcome undo(GKR_NOT_SUPPORTED);
        api_bb_end(undo);
        return st;
    }
    // Takes a newly allocated feature, gives it to the database and closes it. The name is set
    // while the object is still open, and the id is read before close(), after which the pointer
    // must not be used.
    TsDbObjectId install(TsFwFeature* f, const char* name = nullptr)
    {
        TsFwDepNodeDbContext ctx(db, nullptr, 1);
        EXPECT_NE(f->addToDatabase(&ctx), nullptr);
        if (name != nullptr)
            f->setName(name);
        const TsDbObjectId id = f->objectId();
        f->close();
        return id;
    }
    // A sketched work point at (x, y) of a sketch plane at height z whose normal is +z.
    TsDbObjectId workPoint(double x, double y, double z = 20)
    {
        // The plane and the constraint group share this matrix, so the sketch point (x, y, 0)
        // lands at (x, y, z) in the part: workPoint(25, 25) lies at (25, 25, 20), on the top face.
        const TsGeMatrix3d m = TsGeMatrix3d::translation(TsGeVector3d(0, 0, z));
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(m), Tsrn::eOk);
        const TsDbObjectId plane = install(p);
        TsDbObjectId group;
        auto* g = new TsFwConstraintGroup(m, TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
        g->close();
        const TsDbObjectId sketch =
            install(new TsFwWorkPointSketch(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group)));
        TsDbObjectId rid, nid;
        // The order follows the references: the record names the sketch, and the constrained point
        // names the record, so each must be in the database before the next is made.
        auto* record =
            new TsFwVirtualPointWorkPointFree(TsFwWorkPtRefId(DbRef__TsFwFeature(sketch)), TsGePoint3d(x, y, 0));
        db->addTsDbObject(rid, record);
        record->close();
        auto* n = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(rid));
        db->addTsDbObject(nid, n);
        n->close();
        {
            DbRef<TsFwConstraintGroup> gr(group, TsDb::kForWrite);
            EXPECT_EQ(gr->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nid)), Fw::eOk);
        }
        // The sketch's id is the one hole() expects, not that of the plane, the group or the
        // point.
        return sketch;
    }
    // A work plane of the part.
    TsDbObjectId workPlane(const position& root, const unit_vector& normal)
    {
        return install(new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), plane(root, normal), 0, 0, 0));
    }
    DbRef<TsFwParam> param(const std::string& text)
    {
        if (text.empty())
            return DbRef<TsFwParam>();
        DbRef<TsFwParamScope> scope;
        {
            DbRef<TsFwPart> p(part, TsDb::kForRead);
            scope = p->paramScope();
        }
        std::string name;
        {
            DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
            name = s->getNextName();
        }
        DbRef<TsFwParam> out;
        EXPECT_EQ(TsFwParam::make(out, name, scope, text), Fw::eOk) << text;
        return out;
    }
    // Makes fresh parameters on each call, so two holes built from the same HoleSizes don't share
    // any. Names are drawn in the order of these calls.
    TsFwHoleFeat::Sizes sizes(const HoleSizes& s)
    {
        TsFwHoleFeat::Sizes out;
        out.holeDia = param(s.dia);
        out.holeDepth = param(s.depth);
        out.drillPointAngle = param(s.pointAngle);
        out.ctDia = param(s.ctDia);
        out.ctDepth = param(s.ctDepth);
        out.ctAngle = param(s.ctAngle);
        out.majorDia = param(s.majorDia);
        out.tapDrillDia = param(s.tapDrillDia);
        out.tapDepth = param(s.tapDepth);
        return out;
    }
    // A hole going down into the plate from a work point on its top face.
    TsDbObjectId hole(TsFwHoleFeat::HoleType type, int termination, const TsDbObjectId& point, const HoleSizes& s,
                      const TsDbObjectId& termPlane = TsDbObjectId(), FACE* termFace = nullptr)
    {
        // Two constructors: the one for kToPlane and kToFace takes the terminating face and plane,
        // while for other terminations termFace and termPlane are ignored. The hole is only
        // installed here; the body changes at the next update().
        const DbRef<TsFwWorkPointSketch> wp(point);
        auto* h = termination == TsFwHoleFeat::kToPlane || termination == TsFwHoleFeat::kToFace
                      ? new TsFwHoleFeat(DbRef__TsFwPart(part), type, termination, wp, 1, sizes(s), termFace,
                                         DbRef<TsFwDatumPlane>(termPlane), 0, 0)
                      : new TsFwHoleFeat(DbRef__TsFwPart(part), type, termination, wp, 1, sizes(s), 0, 0);
        return install(h);
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? bodyVolume(p->getBody()) : -1;
    }
    // 0 when the part has no body. A plain plate has 6 faces.
    int faceCount() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST faces;
        if (p.isOpen() && p->getBody() != nullptr)
            api_get_faces(p->getBody(), faces);
        return faces.count();
    }
    // The surface ids the feature's tags carry on the part's faces.
    std::multiset<long> surfaceIds(const TsDbObjectId& feature) const
    {
        // A multiset, so an id found on two faces counts twice. Tags are looked up on a face's
        // geometry, and the inner loop walks the whole chain because one surface can carry tags of
        // several features; those of other features are skipped.
        std::multiset<long> out;
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST faces;
        if (!p.isOpen() || p->getBody() == nullptr)
            return out;
        api_get_faces(p->getBody(), faces);
        for (int i = 0; i < faces.count(); ++i) {
            ENTITY* s = static_cast<FACE*>(faces[i])->geometry();
            for (ATTRIB* a = find_attrib(s, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE); a != nullptr;
                 a = find_next_attrib(a, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE)) {
                const auto* tag = static_cast<ATTRIB_STAG*>(a);
                if (tag->featureId().leafFeature().id() == feature)
                    out.insert(tag->featureId().surfaceId());
            }
        }
        return out;
    }
    // The plate's planar face lying at height z (null without one).
    FACE* faceAtHeight(double z) const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST faces;
        if (!p.isOpen() || p->getBody() == nullptr)
            return nullptr;
        api_get_faces(p->getBody(), faces);
        for (int i = 0; i < faces.count(); ++i) {
            auto* face = static_cast<FACE*>(faces[i]);
            const surface& s = face->geometry()->equation();
            if (s.type() != plane_type)
                continue;
            const auto& pl = static_cast<const plane&>(s);
            // Accepts normals pointing up or down, so top and bottom faces both qualify. On a
            // horizontal plane any point has the plane's height, so the root point's z is enough.
            // The first match wins, and the pointer belongs to the body as it stands.
            if (std::fabs(std::fabs(pl.normal.z()) - 1) < 1e-9 && std::fabs(pl.root_point.z() - z) < 1e-9)
                return face;
        }
        return nullptr;
    }
    std::string output() const { return TsRnOutput::instance().text(); }
};
