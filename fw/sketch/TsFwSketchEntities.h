#pragma once
// The host curve entities that sketches make: host lines, arcs, circles,
// ellipses and splines with a drag connector, which joins a grip edit of the
// entity to a drag of its whole sketch. Outside a sketch drag the grip moves
// the entity itself and the sketch reactor hears of the change. Nothing of
// the connector is filed.
//
// During some host editing commands ("EXTEND", "FILLET", "STRETCH") a line,
// arc or circle opened for read answers the host class, so those commands
// treat it as a plain host entity.
#include "app/FwRxClass.h"

#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbSpline.h>

#include <vector>

class TsFwConstraintGroup;

// Links a sketch entity's grip edit to a drag of its sketch: while the host's
// grip stretch ("GRIP_STRETCH") moves a grip of an entity that a sketch of
// the active part uses, the sketch is dragged instead and the entity itself
// stays; ESC (key 27) during the drag cancels it. Not filed.
class DragConnector {
public:
    DragConnector() = default;
    ~DragConnector();
    DragConnector(const DragConnector&) : DragConnector() {}
    DragConnector& operator=(const DragConnector&) { return *this; }

    // The connector of a sketch entity, null for other entities.
    static DragConnector* of(TsDbEntity* entity);
    // The grip stretch runs and the entity is joined, or can be, to a sketch drag.
    bool isSketchGripStretch(const TsDbEntity* entity) const;
    bool isConnected() const { return !mGroup.isNull(); }
    // The constraint group being dragged (null while idle).
    const TsDbObjectId& constraintGroup() const { return mGroup; }
    // 1 when ESC was pressed during the drag.
    int isCancelled() const;
    // While joined to a sketch drag: the group draws the step's preview
    // (true); false when not joined, and the entity draws itself.
    bool draw(TsGiWorldDraw* wd) const;
    // Forgets the group and stops listening for ESC.
    void disconnect();
    // A grip move of the entity (open for write) by offset from the grip's
    // start: true when a sketch drag took it (the entity is left unmoved).
    bool gripMove(TsDbEntity* entity, const std::vector<int>& indices, const TsGeVector3d& offset);

private:
    TsDbObjectId mGroup;
};

#define FW_SKETCH_ENTITY_MEMBERS_(CLASS)                                                   \
    FW_DECLARE_DATABASE_MEMBERS(CLASS);                                                    \
    std::uint32_t setAttributes(TsGiDrawableTraits* traits) const override;                \
    DragConnector& dragConnector() { return mDragConnector; }                              \
    Tsrn::ErrorStatus moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset) override; \
    TsDbEntity* cloneMeForDragging() override;                                             \
    bool worldDraw(TsGiWorldDraw* wd) const override;                                      \
                                                                                           \
private:                                                                                   \
    DragConnector mDragConnector;                                                          \
                                                                                           \
public:

class TsFwLine : public TsDbLine {
    FW_SKETCH_ENTITY_MEMBERS_(TsFwLine)
    TsFwLine() = default;
    TsFwLine(const TsGePoint3d& start, const TsGePoint3d& end) : TsDbLine(start, end) {}
};

class TsFwArc : public TsDbArc {
    FW_SKETCH_ENTITY_MEMBERS_(TsFwArc)
    TsFwArc() = default;
    // The normal is along z; the record that makes the arc sets its real normal.
    TsFwArc(const TsGePoint3d& centre, double radius, double startAngle, double endAngle)
        : TsDbArc(centre, radius, startAngle, endAngle)
    {}
};

class TsFwCircle : public TsDbCircle {
    FW_SKETCH_ENTITY_MEMBERS_(TsFwCircle)
    TsFwCircle() = default;
    TsFwCircle(const TsGePoint3d& centre, const TsGeVector3d& normal, double radius) : TsDbCircle(centre, normal, radius) {}
};

class TsFwEllipse : public TsDbEllipse {
    FW_SKETCH_ENTITY_MEMBERS_(TsFwEllipse)
    TsFwEllipse() = default;
    TsFwEllipse(const TsGePoint3d& centre, const TsGeVector3d& unitNormal, const TsGeVector3d& majorAxis, double ratio,
                double startParam, double endParam)
        : TsDbEllipse(centre, unitNormal, majorAxis, ratio, startParam, endParam)
    {}
};

class TsFwSpline : public TsDbSpline {
    FW_SKETCH_ENTITY_MEMBERS_(TsFwSpline)
    TsFwSpline() = default;
    // In a sketch of the active part whose record keeps fit points, the grips
    // are the record's points (end handles and fit points); else the host's.
    Tsrn::ErrorStatus getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                    std::vector<int>& geomIds) const override;
    using TsDbSpline::getGripPoints;
    TsFwSpline(const std::vector<TsGePoint3d>& fitPoints, const TsGeVector3d& startTangent,
               const TsGeVector3d& endTangent, int order, double fitTolerance)
        : TsDbSpline(fitPoints, startTangent, endTangent, order, fitTolerance)
    {}
    TsFwSpline(int degree, bool rational, bool closed, bool periodic, const std::vector<TsGePoint3d>& controlPoints,
               const std::vector<double>& knots, const std::vector<double>& weights, double controlPtTol,
               double knotTol)
        : TsDbSpline(degree, rational, closed, periodic, controlPoints, knots, weights, controlPtTol, knotTol)
    {}
};

// The answer of isA for a line, arc or circle: the host class while the
// current command is one of `commands` and the entity is not open for write.
TsRxClass* sketchEntityClass(const TsDbEntity* entity, TsRxClass* own, TsRxClass* host,
                             std::initializer_list<const char*> commands);
