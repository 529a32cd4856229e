#pragma once
// The plate of the hole tests (z from 0 to 20) with what the face-draft tests share:
// its faces by their middles, draft input as the draft command fills it, the volume,
// whether the body is named and what a draft must leave unset.
#include "HoleTestSupport.h"

#include "depid/ATTRIB_OWNTAG.h"
#include "depid/StagCursor.h"
#include "feature/localmod/TsFwEdgeTaper.h"
#include "feature/localmod/TsFwFaceTaperFeat.h"
#include "feature/localmod/TsFwFaceTaperTraits.h"
#include "feature/localmod/TsFwFillet.h"
#include "feature/localmod/TsFwSpecificTaper.h"

#include <gkr/taper.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

inline const double kT5 = std::tan(5 * 3.14159265358979323846 / 180);

// a b h - (a + b) t h^2 + 4/3 t^2 h^3: four sides drafted about the bottom, pull +z.
inline double fourSides(double a, double b, double h, double t)
{
    return a * b * h - (a + b) * t * h * h + 4.0 / 3 * t * t * h * h * h;
}

struct DraftPlate : HolePlate {
    explicit DraftPlate(double wide = 40, double length = 30, bool dimensionWidth = false)
        : HolePlate(wide, length, dimensionWidth), a(wide), b(length)
    {
        static const bool registered =
            (TsFwFaceTaperFeat::desc(), TsFwPlaneTaper::desc(), TsFwShadowTaper::desc(), TsFwEdgeTaper::desc(),
             TsFwFaceTaperTraits::desc(), TsFwFillet::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    double a, b;
    BODY* body() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getBody();
    }
    FACE* faceAt(const position& mid) const
    {
        for (ENTITY* e : body()->entities(GK_FACE))
            if ((static_cast<FACE*>(e)->bound().mid() - mid).len() < 1e-6)
                return static_cast<FACE*>(e);
        return nullptr;
    }
    EDGE* edgeAt(const position& mid) const
    {
        for (ENTITY* e : body()->entities(GK_EDGE))
            if ((static_cast<EDGE*>(e)->mid_pos() - mid).len() < 1e-6)
                return static_cast<EDGE*>(e);
        return nullptr;
    }
    FACE* bottom() const { return faceAt({a / 2, b / 2, 0}); }
    FACE* top() const { return faceAt({a / 2, b / 2, 20}); }
    FACE* right() const { return faceAt({a, b / 2, 10}); }
    ENTITY_LIST sides() const
    {
        ENTITY_LIST out;
        for (const position& m : {position(a, b / 2, 10), position(0, b / 2, 10), position(a / 2, 0, 10),
                                   position(a / 2, b, 10)})
            out.add(faceAt(m));
        return out;
    }
    // Draft input as the draft command fills it: the bottom face as draft plane, pulled up.
    TsFwFaceTaperTraits traits(const ENTITY_LIST& faces, const char* angle = "5",
                               int type = TsFwFaceTaperTraits::kPlaneDraft) const
    {
        TsFwFaceTaperTraits t(DbRef__TsFwPart(part), 0);
        t.setDraftType(static_cast<TsFwFaceTaperTraits::DraftType>(type));
        EXPECT_EQ(t.setDraftPlane(bottom(), DbRef<TsFwDatumPlane>()), Fw::eOk);
        t.setDrawDirection(0);
        t.setChaseTangency(0);
        t.setAngle(angle, 0);
        EXPECT_EQ(t.addDraftFaces(faces, 0), Fw::eOk);
        return t;
    }
    // An edge draft of each face about its edges, pulled up from the bottom face.
    TsFwFaceTaperTraits edgeTraits(const std::vector<std::pair<FACE*, std::vector<EDGE*>>>& faces,
                                   const char* angle = "5") const
    {
        TsFwFaceTaperTraits t = traits(ENTITY_LIST(), angle, TsFwFaceTaperTraits::kEdgeDraft);
        for (const auto& [face, edges] : faces) {
            EXPECT_EQ(t.addDraftFace(face, 0), Fw::eOk);
            ENTITY_LIST list;
            for (EDGE* e : edges)
                list.add(e);
            EXPECT_EQ(t.addTaperEdgesForFace(face, list), Fw::eOk);
        }
        return t;
    }
    TsDbObjectId draft(const ENTITY_LIST& faces, const char* angle = "5", int type = TsFwFaceTaperTraits::kPlaneDraft)
    {
        DbRef<TsFwFaceTaperFeat> made;
        EXPECT_EQ(TsFwFaceTaperFeat::make(traits(faces, angle, type), made), Fw::eOk);
        return made.id();
    }
    // A cut of the rectangle (x0, y0) - (x1, y1) through the plate, updated.
    TsDbObjectId cutThrough(double x0, double y0, double x1, double y1)
    {
        const TsGePoint3d c[] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        std::vector<TsDbObjectId> rect;
        for (int k = 0; k < 4; ++k)
            rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        DbRef<TsFwClosedProfile2d> sketch;
        EXPECT_EQ(makeSketchFromCurves(rect, sketch), Fw::eOk);
        TsFwExtrusionTraits t(DbRef__TsFwPart(part), 0);
        t.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        t.setTrimType(TsFwVolFeatWithTrim::kThrough);
        t.setOperationType(TsFwVolumeFeat::kCut);
        t.setDepth("1");
        t.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        EXPECT_EQ(TsFwVolFeatWithTrim::make(t, feature), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        return feature.id();
    }
    double volume() const { return bodyVolume(body()); }
    // Every face's surface carries a surface tag and every edge curve an owner tag.
    bool named() const
    {
        for (ENTITY* e : body()->entities(GK_FACE))
            if (StagCursor(static_cast<FACE*>(e)->geometry()).attribIteratorAtEnd())
                return false;
        for (ENTITY* e : body()->entities(GK_EDGE))
            if (findOwnerTag(static_cast<EDGE*>(e)->geometry()) == nullptr)
                return false;
        return true;
    }
    static void expectNothingLeftSet()
    {
        EXPECT_EQ(TsFwSpecificTaper::computedTaper(), nullptr);
        EXPECT_EQ(gkr_vent_face_hook_set(), nullptr);
        EXPECT_EQ(gkr_tweak_completion_hook_set(), nullptr);
    }
    static std::string printed()
    {
        const std::string text = TsRnOutput::instance().text();
        TsRnOutput::instance().clear();
        return text;
    }
};

