#pragma once
// The transient parameter object of the bend: the bend info (two driving parameters,
// the bend line, the flags), the defaults the values fall back on in the angle+radius
// combination, the bend geometry derived from the bend line, and the preview the bend
// command draws (arrows, flange line, bend line and the lumps to be bent). A value kind
// the current combination does not hold answers 5000 and is not set. Copies share no
// preview graphics.
#include "feature/TsFwFeatureTraits.h"
#include "feature/toolbody/FwBendInfo.h"

#include <gkr/position.h>
#include <gkr/vector.h>
#include <tsge/TsGeMatrix3d.h>

#include <memory>
#include <string>
#include <vector>

class TsFwBendFeat;
class FwBendPreview;

class TsFwBendTraits : public TsFwFeatureTraits {
    FW_DECLARE_MEMBERS(TsFwBendTraits);

    enum CombinationDesc { kAngleRadius = 0, kAngleWidth = 1, kRadiusWidth = 2 };
    enum ValueKind { kAngle = 0, kRadius = 1, kWidth = 2 };
    static constexpr Fw::Status kFailed = Fw::Status(5000);

    TsFwBendTraits();
    TsFwBendTraits(const DbRef__TsFwPart& part, int mode);
    // On the feature's part (mode 0), the feature edited, filled from it.
    explicit TsFwBendTraits(const DbRef<TsFwBendFeat>& feature);
    TsFwBendTraits(const TsFwBendTraits& other);
    TsFwBendTraits& operator=(const TsFwBendTraits& other);
    ~TsFwBendTraits() override;

    void reset() override;
    Fw::Status apply() const override;

    // --- combination and values --------------------------------------------------------
    int currentCombination() const;
    void setCurrentCombination(int c);
    Fw::Status get(double& value, int kind) const;
    Fw::Status get(std::string& value, int kind) const;
    Fw::Status getAngle(std::string& v) const { return get(v, kAngle); }
    Fw::Status getRadius(double& v) const { return get(v, kRadius); }
    Fw::Status getRadius(std::string& v) const { return get(v, kRadius); }
    Fw::Status getWidth(double& v) const { return get(v, kWidth); }
    Fw::Status getWidth(std::string& v) const { return get(v, kWidth); }
    Fw::Status getAngleInRadians(double& v) const;
    static void getMinMaxAngleValues(double& lo, double& hi);
    static void getMinMaxRadiusValues(double& lo, double& hi);
    static void getMinMaxWidthValues(double& lo, double& hi);
    double defaultAngle() const { return mDefaultAngle; }
    double defaultRadius() const { return mDefaultRadius; }

    // A text that does not evaluate makes no parameter; its status is returned.
    Fw::Status setAngle(const std::string& v) { return set(v, kAngle); }
    Fw::Status setRadius(const std::string& v) { return set(v, kRadius); }
    Fw::Status setWidth(const std::string& v) { return set(v, kWidth); }
    Fw::Status setAngle(double v);
    Fw::Status setRadius(double v);

    // --- bend line and geometry -----------------------------------------------------------
    // Start and end of the bend line's one straight edge; 5000 when there is none.
    Fw::Status get(std::vector<position>& points) const;
    // Root (the line's middle), axis (start to end, reversed by 0x01), bend direction
    // (the sketch normal, reversed by 0x02), radius and angle (radians).
    Fw::Status get(position& root, unit_vector& axis, unit_vector& direction, double& radius, double& angle) const;

    const FwBendInfo& bendInfo() const { return mInfo; }
    FwBendInfo& rBendInfo() { return mInfo; }
    void setBendInfo(const FwBendInfo& info) { mInfo = info; }
    const TsGeMatrix3d& partDefToWorld() const { return mPartDefToWorld; }
    void setPartDefToWorld(const TsGeMatrix3d& m) { mPartDefToWorld = m; }
    void setAxis(const DbRef<KlvxOpenProfile>& bendLine);

    // --- preview (drawn through the engine's transient symbols) -----------------------------
    void drawBendAxisSketch();
    void drawTempGraph();
    void eraseTempGraph();
    bool drawBendPieces();
    void eraseBendPieces();
    void eraseAllTempGraphics();
    void flipWidthArrow();
    void flipArcArrow();
    void flipArrows(const position& pick, const unit_vector& pickDir, bool allowArc, bool allowWidth);
    bool getBasePoint(position& point) const;
    // The preview's symbols, for the command and the tests (null before the first draw).
    const FwBendPreview* preview() const { return mPreview.get(); }

private:
    Fw::Status slotOf(int kind, DbRef<TsFwParam>*& slot);
    Fw::Status slotOf(int kind, const DbRef<TsFwParam>*& slot) const;
    Fw::Status set(const std::string& value, int kind);
    Fw::Status setParam(const std::string& value, DbRef<TsFwParam>& slot);
    FwBendPreview& previewObjects();

    FwBendInfo mInfo;
    TsGeMatrix3d mPartDefToWorld;
    std::unique_ptr<FwBendPreview> mPreview;
    double mDefaultAngle = 90.0;
    double mDefaultRadius = 1.0;
};
