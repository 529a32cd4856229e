#pragma once
// A 40 x 30 x 20 box part (z from 0 to 20) made as the extrusion command makes it, with
// the split classes registered: its faces by direction, a step on its top, split lines,
// and splits made from traits.
#include "HoleTestSupport.h"

#include "depid/ATTRIB_FACE_MERGE_LISTENER.h"
#include "depid/ATTRIB_FACE_SPLIT_CMD_LISTENER.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/TsFwFaceId.h"
#include "feature/FwObjectRead.h"
#include "feature/toolbody/TsFwSplitBody.h"
#include "feature/toolbody/TsFwSplitFaces.h"
#include "feature/toolbody/TsFwSplitFeatTraits.h"
#include "profile/TsFwSplitLine.h"
#include "sketch/commands/FwSketchFromSelection.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>

#include <cmath>
#include <vector>

struct SplitBox : HolePlate {
    SplitBox() : HolePlate(40, 30)
    {
        static const bool registered = (TsFwSplitFeatTraits::desc(), TsFwSplitBody::desc(), TsFwSplitFaces::desc(),
                                        TsFwFaceId::desc(), TsFwSplitLine::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    std::vector<FACE*> faces() const
    {
        FwObjectRead<TsFwPart> p(part);
        ENTITY_LIST list;
        api_get_faces(p->getBody(), list);
        std::vector<FACE*> out;
        for (ENTITY* f = list.first(); f != nullptr; f = list.next())
            out.push_back(static_cast<FACE*>(f));
        return out;
    }
    // The planar face whose outward normal is n.
    FACE* faceFacing(const unit_vector& n) const
    {
        for (FACE* f : faces()) {
            unit_vector m;
            if (planar_face_normal(f, m) && (m % n) > 0.999)
                return f;
        }
        return nullptr;
    }
    // A 20 x 30 x 10 block joined on the top over x 0..20 (z 20..30): 30000 in all.
    void addStep()
    {
        const TsGePoint3d c[] = {{0, 0, 20}, {20, 0, 20}, {20, 30, 20}, {0, 30, 20}};
        std::vector<TsDbObjectId> rect;
        for (int k = 0; k < 4; ++k)
            rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        DbRef<TsFwClosedProfile2d> sketch;
        ASSERT_EQ(makeSketchFromCurves(rect, sketch), Fw::eOk);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(TsFwVolFeatWithTrim::kBlind);
        traits.setOperationType(TsFwVolumeFeat::kJoin);
        traits.setDepth("10");
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        ASSERT_EQ(TsFwVolFeatWithTrim::make(traits, feature), Fw::eOk);
        ASSERT_EQ(update(), Fw::eOk);
    }
    // The planar face whose outward normal is n and which lies at x.
    FACE* faceFacingAt(const unit_vector& n, double x) const
    {
        for (FACE* f : faces()) {
            unit_vector m;
            if (planar_face_normal(f, m) && (m % n) > 0.999 &&
                std::fabs(static_cast<const plane&>(f->geometry()->equation()).root_point.x() - x) < 1e-9)
                return f;
        }
        return nullptr;
    }
    // A split line of the part along a line of the drawing's XY plane.
    TsDbObjectId splitLine(const TsGePoint3d& from, const TsGePoint3d& to)
    {
        const TsDbObjectId line = add(new TsDbLine(from, to));
        DbRef<TsFwConstraintGroup> group;
        EXPECT_EQ(makeConstraintGroupForSketch(std::vector<TsDbObjectId>{line}, TsGeMatrix3d(), group), Fw::eOk);
        TsFwProfileDescriptorTsMePtrList descriptors;
        EXPECT_EQ(TsFwSplitLine::selectProfile(group, descriptors), 1);
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        const TsDbObjectId planeId = install(p);
        return install(new TsFwSplitLine(DbRef__TsFwPart(part), planeId, group, descriptors));
    }
    FACE* top() const { return faceFacing(unit_vector(0, 0, 1)); }
    TsFwSplitFeatTraits traits(bool body) const
    {
        TsFwSplitFeatTraits t(DbRef__TsFwPart(part), 0);
        t.setSplitBody(body ? 1 : 0);
        return t;
    }
    Fw::Status splitBody(const TsFwSplitFeatTraits& t, TsDbObjectId& made)
    {
        DbRef<TsFwSplitBody> out;
        const Fw::Status st = TsFwSplitBody::make(out, t);
        made = out.id();
        return st;
    }
    Fw::Status splitFaces(const TsFwSplitFeatTraits& t, TsDbObjectId& made)
    {
        DbRef<TsFwSplitFaces> out;
        const Fw::Status st = TsFwSplitFaces::make(out, t);
        made = out.id();
        return st;
    }
    // Faces whose surface carries a SURFMOD_ID tag naming the feature.
    int facesModifiedBy(const TsDbObjectId& feature) const
    {
        int n = 0;
        for (FACE* f : faces())
            FwDepId::eachTag<ATTRIB_SMODTAG>(f->geometry(), ATTRIB_SMODTAG_TYPE, [&](ATTRIB_SMODTAG* t) {
                n += t->feature().id() == feature ? 1 : 0;
            });
        return n;
    }
    bool listenersLeft() const
    {
        for (FACE* f : faces())
            if (findFaceSplitListener(f) != nullptr ||
                FwDepId::firstTag<ATTRIB_FACE_MERGE_LISTENER>(f, ATTRIB_FACE_MERGE_LISTENER::typeCode()) != nullptr)
                return true;
        return false;
    }
};
