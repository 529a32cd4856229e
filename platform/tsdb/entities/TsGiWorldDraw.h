#pragma once
#include <tsdb/entities/TsGiSubEntityTraits.h>
#include <tsdb/entities/TsGiWorldGeometry.h>
#include <tsge/TsGePoint2d.h>

// Context of a regeneration that does not depend on the viewport.
class TsGiWorldDraw {
public:
    virtual ~TsGiWorldDraw() = default;
    virtual TsGiWorldGeometry& geometry() const = 0;
    virtual TsGiWorldGeometry& rawGeometry() const { return geometry(); }
    virtual TsGiSubEntityTraits& subEntityTraits() const = 0;
    virtual TsGiRegenType regenType() const = 0;
    virtual bool regenAbort() const = 0;
    virtual bool isDragging() const = 0;
    // Largest distance a chord may keep from the true curve, near a point.
    virtual double deviation(TsGiDeviationType type, const TsGePoint3d& point) const = 0;
    virtual int numberOfIsolines() const { return 4; }
};

// View of one viewport: its transforms and camera.
class TsGiViewport {
public:
    virtual ~TsGiViewport() = default;
    virtual TsGeMatrix3d modelToEyeTransform() const = 0;
    virtual TsGeMatrix3d eyeToModelTransform() const = 0;
    virtual TsGePoint3d cameraLocation() const = 0;
    virtual TsGePoint3d cameraTarget() const = 0;
    virtual TsGeVector3d viewDirection() const = 0; // from target to camera
    // Corners of the viewport in display coordinates.
    virtual void getViewportDcCorners(TsGePoint2d& lowerLeft, TsGePoint2d& upperRight) const = 0;

    void getModelToEyeTransform(TsGeMatrix3d& m) const { m = modelToEyeTransform(); }
    void getEyeToModelTransform(TsGeMatrix3d& m) const { m = eyeToModelTransform(); }
    void getCameraLocation(TsGePoint3d& p) const { p = cameraLocation(); }
    void getCameraTarget(TsGePoint3d& p) const { p = cameraTarget(); }
};

// Context of a regeneration for one viewport.
class TsGiViewportDraw : public TsGiWorldDraw {
public:
    virtual TsGiViewport& viewport() const = 0;
    virtual int viewportId() const = 0;
};
