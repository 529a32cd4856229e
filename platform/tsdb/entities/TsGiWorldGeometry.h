#pragma once
#include <cstdint>
#include <tsdb/entities/TsGi.h>
#include <tsdb/entities/TsGiTextStyle.h>
#include <tsge/TsGeMatrix3d.h>

class TsDbEntity;

// Primitives an entity draws. Each call answers true when drawing should stop (the
// regeneration was aborted), false to go on.
class TsGiWorldGeometry {
public:
    virtual ~TsGiWorldGeometry() = default;
    virtual bool circle(const TsGePoint3d& center, double radius, const TsGeVector3d& normal) = 0;
    virtual bool circularArc(const TsGePoint3d& center, double radius, const TsGeVector3d& normal,
                             const TsGeVector3d& startVector, double sweepAngle,
                             TsGiArcType arcType = kTsGiArcSimple) = 0;
    virtual bool polyline(std::uint32_t nbPoints, const TsGePoint3d* points, const TsGeVector3d* normal = nullptr,
                          std::intptr_t baseSubEntMarker = -1) = 0;
    virtual bool polygon(std::uint32_t nbPoints, const TsGePoint3d* points) = 0;
    virtual bool text(const TsGePoint3d& position, const TsGeVector3d& normal, const TsGeVector3d& direction,
                      double height, double width, double oblique, const char* message) = 0;
    // Text in a style; length -1 means the whole message; raw text is drawn without
    // translating its control codes.
    virtual bool text(const TsGePoint3d& position, const TsGeVector3d& normal, const TsGeVector3d& direction,
                      const char* message, int length, bool raw, const TsGiTextStyle& style) = 0;
    virtual bool xline(const TsGePoint3d& p1, const TsGePoint3d& p2) = 0;
    virtual bool ray(const TsGePoint3d& basePoint, const TsGePoint3d& throughPoint) = 0;
    // Draws another entity (a block's member) with the current model transform.
    virtual bool draw(const TsDbEntity* entity) = 0;

    virtual bool pushModelTransform(const TsGeMatrix3d& xform) = 0;
    virtual bool popModelTransform() = 0;
    virtual TsGeMatrix3d modelToWorldTransform() const = 0;

    bool worldLine(const TsGePoint3d points[2]) { return polyline(2, points); }
};
