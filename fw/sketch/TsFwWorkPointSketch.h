#pragma once
// A sketched work point: a sketch whose group holds the work point's own
// point (a free work-point record), drawn by a display entity of its own in
// the block that owns the part. Other sketches and features take its position
// in part coordinates; a feature that uses it consumes it, which hides it and
// keeps it out of the part's work-point visibility.
#include "feature/TsFwFeatureDisplay.h"
#include "sketch/TsFwConstrainedSketch.h"

class position;

class TsFwWorkPointSketch : public TsFwConstrainedSketch {
    FW_DECLARE_DATABASE_MEMBERS(TsFwWorkPointSketch);

    // Feature mask bit of sketched work points among a part's features.
    static constexpr unsigned long kWorkPointMask = 0x80000;

    TsFwWorkPointSketch() = default;
    TsFwWorkPointSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                        const DbRef<TsFwConstraintGroup>& group)
        : TsFwConstrainedSketch(part, plane, group)
    {}

    // The display entity; null when the work point has none.
    const DbRef<TsFwFeatureDisplay>& display() const { return mDisplay; }
    // Makes the display entity in the block that owns the part entity (model
    // space without one); 0, or the host's status. Twice keeps the first.
    Fw::Status makeDisplay();
    // The work point's own point in its group; null without one.
    DbRef<TsFwConstrainedGeometry> workPointNode() const;
    // The position in part coordinates; false without a point or placement.
    bool getPoint(position& out) const;
    // The array instance being computed, given by a feature array (identity
    // outside its compute; not filed); getPoint applies it.
    void setPatternTransform(const TsGeMatrix3d& xform) override;
    TsGeMatrix3d matPatternTransform() const override;
    // Opens the display for write, so that the host draws it again on close.
    void refreshDisplay();

    void blank() override;
    void unblank() override;
    // The display entity lights up (whatever the instance: it is drawn once).
    void highlight(TsFwPartInstance&) override;
    void unhighlight(TsFwPartInstance&) override;
    void consume() override;
    void unconsume() override;
    // The point is scaled about the sketch origin.
    Tsrn::ErrorStatus scaleSketch(double factor) override;
    // A work point has no profile loop, so no model edge.
    bool bHasModelEdge(const TsMeDGrNodeTsMeDbRefArray&) const override { return false; }
    unsigned long maskBit() const override { return kWorkPointMask; }
    // The display entity (hidden or not).
    void collectDisplayEntities(DbRefTsMeValSet<TsDbEntity>& out) override;
    // A cross at the point.
    void drawDisplay(TsGiWorldDraw* wd) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // Erasing the work point erases its display.
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    void setDisplayVisible(bool visible);

    DbRef<TsFwFeatureDisplay> mDisplay;
    TsGeMatrix3d mPatternTransform;
};
