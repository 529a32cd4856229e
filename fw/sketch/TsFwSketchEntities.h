#pragma once
// The host curve entities that sketches make: host lines, arcs, circles,
// ellipses and splines with a drag connector, which joins a grip edit of the
// entity to a drag of its whole sketch. Until a sketch can be dragged the
// connector joins nothing: the grip moves the entity itself and the sketch
// reactor hears of the change. Nothing of the connector is filed.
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

class TsFwConstraintGroup;

// Links a sketch entity's grip edit to a drag of its sketch.
class DragConnector {
public:
    DragConnector() = default;
    // The constraint group a drag of this entity would move; none can be
    // dragged yet, so the entity is never joined.
    bool join(const TsDbEntity*) { return false; }
    bool isJoined() const { return false; }
};

#define FW_SKETCH_ENTITY_MEMBERS_(CLASS)                                                   \
    FW_DECLARE_DATABASE_MEMBERS(CLASS);                                                    \
    std::uint32_t setAttributes(TsGiDrawableTraits* traits) const override;                \
    DragConnector& dragConnector() { return mDragConnector; }                              \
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
};

// The answer of isA for a line, arc or circle: the host class while the
// current command is one of `commands` and the entity is not open for write.
TsRxClass* sketchEntityClass(const TsDbEntity* entity, TsRxClass* own, TsRxClass* host,
                             std::initializer_list<const char*> commands);
