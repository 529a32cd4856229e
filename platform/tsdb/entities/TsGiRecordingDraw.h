/*
 * Declares the recorded primitive and the context that collects it. One object plays the draw
 * context, the geometry, the traits and the viewport at once, so a trait set through one interface
 * is seen by the next primitive drawn through another. A host sets the regeneration type, abort
 * flag, deviation and view beforehand, calls drawEntity, then reads primitives(). Records pile up
 * over several drawEntity calls until clear().
 */
#pragma once
#include <string>
#include <vector>
#include <tsdb/entities/TsGiWorldDraw.h>

// One recorded primitive, in world coordinates (model transforms applied).
struct TsGiPrimitive {
    // The kind tells which fields below were filled in; the others keep their defaults.
    enum Kind { kPolyline, kPolygon, kCircle, kCircularArc, kText, kXline, kRay };
    Kind kind = kPolyline;
    std::vector<TsGePoint3d> points; // polyline/polygon vertices; xline/ray: two points
    TsGePoint3d center;              // circle, arc; text position
    // Already scaled by the model transform, as is the text height.
    double radius = 0.0;
    // Stays at +z for a polyline drawn without a normal, and for polygons, xlines and rays.
    TsGeVector3d normal{0.0, 0.0, 1.0};
    TsGeVector3d startVector{1.0, 0.0, 0.0}; // arc start direction; text direction
    // In radians, about the normal above; a circle records a full turn.
    double sweepAngle = 0.0;
    TsGiArcType arcType = kTsGiArcSimple;
    std::string text;
    double height = 0.0;
    // Traits in force when the primitive was drawn.
    short color = 256;
    TsDbObjectId layer;
    TsDbObjectId linetype;
    // A nested entity's -2 has been replaced by the reference's weight before it gets here.
    int lineWeight = -1;
    std::intptr_t marker = 0;
    TsDbObjectId entity; // innermost entity being drawn (null for a non-resident one)
    int depth = 0;       // nesting of block references
};

// Draw context that records what entities draw, so that tests and the headless host can
// inspect or print it. drawEntity() applies the entity's properties, then asks it to draw
// itself (world draw, then viewport draw when world draw answers false).
class TsGiRecordingDraw : public TsGiViewportDraw,
                          public TsGiWorldGeometry,
                          public TsGiSubEntityTraits,
                          public TsGiViewport {
public:
    TsGiRecordingDraw();

    // Whole drawing of one entity; answers false when the regeneration was aborted.
    bool drawEntity(const TsDbEntity* entity);
    // The reference is to the live list: drawing more or calling clear() changes it and can
    // invalidate iterators, so copy what must last.
    const std::vector<TsGiPrimitive>& primitives() const { return mPrims; }
    // Drops the records only; traits, transforms, view and the abort flag stay as they are.
    void clear() { mPrims.clear(); }

    void setRegenType(TsGiRegenType t) { mRegenType = t; }
    void setDragging(bool on) { mDragging = on; }
    // Stays in force until switched off. While it is on, record() stores nothing and drawEntity()
    // answers false, except for a null entity.
    void setAbort(bool on) { mAbort = on; }
    // One value serves every deviation type and every point; see deviation() below.
    void setDeviation(double d) { mDeviation = d; }
    void setView(const TsGePoint3d& camera, const TsGePoint3d& target);

    // TsGiWorldDraw / TsGiViewportDraw
    TsGiWorldGeometry& geometry() const override { return *const_cast<TsGiRecordingDraw*>(this); }
    // The getters are const but must hand out an interface that can be changed, hence the cast.
    // The recorder must therefore not itself be defined const.
    TsGiSubEntityTraits& subEntityTraits() const override { return *const_cast<TsGiRecordingDraw*>(this); }
    TsGiRegenType regenType() const override { return mRegenType; }
    bool regenAbort() const override { return mAbort; }
    bool isDragging() const override { return mDragging; }
    double deviation(TsGiDeviationType, const TsGePoint3d&) const override { return mDeviation; }
    TsGiViewport& viewport() const override { return *const_cast<TsGiRecordingDraw*>(this); }
    int viewportId() const override { return 1; }

    // TsGiWorldGeometry
    bool circle(const TsGePoint3d& center, double radius, const TsGeVector3d& normal) override;
    bool circularArc(const TsGePoint3d& center, double radius, const TsGeVector3d& normal,
                     const TsGeVector3d& startVector, double sweepAngle, TsGiArcType arcType = kTsGiArcSimple) override;
    // The points are copied while they are transformed, so the caller's array need not outlive the
    // call.
    bool polyline(std::uint32_t nbPoints, const TsGePoint3d* points, const TsGeVector3d* normal = nullptr,
                  std::intptr_t baseSubEntMarker = -1) override;
    bool polygon(std::uint32_t nbPoints, const TsGePoint3d* points) override;
    // Width and oblique angle are accepted but not recorded.
    bool text(const TsGePoint3d& position, const TsGeVector3d& normal, const TsGeVector3d& direction, double height,
              double width, double oblique, const char* message) override;
    // Cuts the message to length and forwards to the overload above with the style's size, width
    // factor and slant. The raw flag has no effect on the record.
    bool text(const TsGePoint3d& position, const TsGeVector3d& normal, const TsGeVector3d& direction,
              const char* message, int length, bool raw, const TsGiTextStyle& style) override;
    bool xline(const TsGePoint3d& p1, const TsGePoint3d& p2) override;
    bool ray(const TsGePoint3d& basePoint, const TsGePoint3d& throughPoint) override;
    bool draw(const TsDbEntity* entity) override;
    bool pushModelTransform(const TsGeMatrix3d& xform) override;
    bool popModelTransform() override;
    TsGeMatrix3d modelToWorldTransform() const override;

    // TsGiSubEntityTraits
    void setColor(short colorIndex) override { mTraits.color = colorIndex; }
    // Gives the resolved colour while an entity draws itself: a nested member that inherits sees
    // the reference's colour here, not 0.
    short color() const override { return mTraits.color; }
    void setLayer(const TsDbObjectId& id) override { mTraits.layer = id; }
    TsDbObjectId layerId() const override { return mTraits.layer; }
    void setLineType(const TsDbObjectId& id) override { mTraits.linetype = id; }
    TsDbObjectId lineTypeId() const override { return mTraits.linetype; }
    void setLineWeight(int w) override { mTraits.lineWeight = w; }
    int lineWeight() const override { return mTraits.lineWeight; }
    void setLineTypeScale(double s) override { mTraits.ltScale = s; }
    double lineTypeScale() const override { return mTraits.ltScale; }
    // Applies to the primitives that follow within the same entity; drawEntity() starts each
    // entity at 0.
    void setSelectionMarker(std::intptr_t m) override { mTraits.marker = m; }
    std::intptr_t selectionMarker() const override { return mTraits.marker; }

    // TsGiViewport
    TsGeMatrix3d modelToEyeTransform() const override;
    // Worked out afresh on each call from the current camera and target.
    TsGeMatrix3d eyeToModelTransform() const override { return modelToEyeTransform().inverse(); }
    TsGePoint3d cameraLocation() const override { return mCamera; }
    TsGePoint3d cameraTarget() const override { return mTarget; }
    // Not normalized: its length is the distance from target to camera.
    TsGeVector3d viewDirection() const override { return mCamera - mTarget; }
    void getViewportDcCorners(TsGePoint2d& lowerLeft, TsGePoint2d& upperRight) const override
    {
        lowerLeft = mDcLowerLeft;
        upperRight = mDcUpperRight;
    }
    void setViewportDcCorners(const TsGePoint2d& lowerLeft, const TsGePoint2d& upperRight)
    {
        mDcLowerLeft = lowerLeft;
        mDcUpperRight = upperRight;
    }

private:
    // Properties in force for the next primitive. drawEntity() saves and restores them as a whole,
    // so a field added here is restored too, but record() must copy it for it to reach the
    // primitives.
    struct Traits {
        short color = 256;
        TsDbObjectId layer;
        TsDbObjectId linetype;
        int lineWeight = -1;
        double ltScale = 1.0;
        std::intptr_t marker = 0;
    };
    // Taken by value so that callers can move in their point lists. Answers true to stop.
    bool record(TsGiPrimitive prim);

    std::vector<TsGiPrimitive> mPrims;
    // Products of the nested model transforms, not the single ones, so the last entry alone maps
    // to world coordinates.
    std::vector<TsGeMatrix3d> mTransforms;
    // Ids of the entities being drawn, outermost first. It grows and shrinks in step with
    // mTraitStack, and its size gives the depth.
    std::vector<TsDbObjectId> mEntityStack;
    std::vector<Traits> mTraitStack;
    Traits mTraits;
    TsGiRegenType mRegenType = kTsGiStandardDisplay;
    bool mDragging = false;
    bool mAbort = false;
    double mDeviation = 0.01;
    // One unit above the default target, so the view has a direction before setView() is called.
    TsGePoint3d mCamera{0.0, 0.0, 1.0};
    TsGePoint3d mTarget;
    TsGePoint2d mDcLowerLeft{0.0, 0.0};
    TsGePoint2d mDcUpperRight{800.0, 600.0};
};
