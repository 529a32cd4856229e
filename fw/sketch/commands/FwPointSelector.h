#pragma once
// Snapping to sketch points while the cursor moves: the end points of the sketch
// curves of a set of profiles and the centres of their circles, arcs and ellipses.
// Each cursor move shoots a ray from the viewer through the cursor at the profiles'
// point-display wires (in world coordinates) and at a lone vertex on every centre,
// and marks the vertex it finds. The command that owns the selector then asks for
// the marked point and the sketch point there.
#include "select/FwMouseHook.h"
#include "sketch/TsFwConstrainedGeometry.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>

#include <vector>

class BODY;
class EDGE;
class ENTITY;
class VERTEX;
class TsFwPickList;

class PointSelector : public MouseHook {
public:
    // Features that are not profiles are passed over.
    explicit PointSelector(const std::vector<TsDbObjectId>& features);
    PointSelector(const PointSelector&) = delete;
    PointSelector& operator=(const PointSelector&) = delete;
    ~PointSelector() override;

    using MouseHook::onMouseMove;
    void onMouseMove(const TsGePoint3d& cursor) override;

    // The marked point: a curve end in sketch coordinates, a centre in world
    // coordinates. False when nothing is marked.
    bool getVertex(TsGePoint3d& point) const;
    // The marked point in world coordinates.
    bool getWorldVertex(TsGePoint3d& point) const;
    // True when the marked vertex is a curve centre.
    bool isEllipseCenter() const;
    // The constrained point of the sketch at the marked point: the geometry itself
    // when it is a point, else a point held on it by a point-on-curve constraint.
    bool getConstrainedPoint(const DbRef<TsFwConstrainedGeometry>& geometry,
                             DbRef<TsFwConstrainedGeometry>& point) const;

    // The cursor goes to the pick point (the scripted pick passes through the hooks);
    // a marked vertex then becomes the pick point. True when a vertex is marked.
    bool snapPick(TsFwPickList& picks);

    // The point symbol over the marked vertex: the host has no screen, so it is kept
    // as the state a display would show (shown, where, colour).
    bool symbolShown() const { return mSymbolShown; }
    const TsGePoint3d& symbolPoint() const { return mSymbolPoint; }
    int symbolColor() const { return mSymbolColor; }
    // How often the symbol was drawn over a newly marked vertex.
    int symbolDraws() const { return mSymbolDraws; }
    int profileCount() const { return static_cast<int>(mProfiles.size()); }

private:
    struct Centre {
        BODY* body = nullptr; // a body of one vertex
        EDGE* edge = nullptr; // the circular or elliptical edge whose centre it marks
    };
    void addArcCenters(BODY* body);
    void select(VERTEX* vertex);
    void clearSelection();
    bool isCentre(const VERTEX* vertex) const;
    // The profile whose wire holds the vertex; -1 for none.
    int profileOf(const VERTEX* vertex) const;

    std::vector<TsDbObjectId> mProfiles;
    std::vector<BODY*> mWires;          // one per profile, null when it gives none
    std::vector<TsGeMatrix3d> mToWorld; // per profile: part instance times local to world
    std::vector<Centre> mCentres;
    std::vector<ENTITY*> mTargets;
    VERTEX* mSelected = nullptr;
    double mPickRadius = 0;
    bool mSymbolShown = false;
    TsGePoint3d mSymbolPoint;
    int mSymbolColor = 0;
    int mSymbolDraws = 0;
};
