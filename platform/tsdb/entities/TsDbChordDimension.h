#pragma once
#include <tsdb/entities/TsDbDimension.h>

// Common part of radial and diametric dimensions: measured from an inner point (the
// centre, or the far end of a diameter) to a chord point on the curve, with a leader
// running on past the chord point. Not a registered class: both register directly
// under the dimension class.
class TsDbChordDimension : public TsDbDimension {
public:
    TsGePoint3d chordPoint() const;
    Tsrn::ErrorStatus setChordPoint(const TsGePoint3d& p);
    double leaderLength() const;
    Tsrn::ErrorStatus setLeaderLength(double v);

    double measurement() const override;

protected:
    TsDbChordDimension() = default;
    TsDbChordDimension(const TsGePoint3d& innerPoint, const TsGePoint3d& chordPoint, double leaderLength,
                       const char* dimText, const TsDbObjectId& dimStyle);

    // What precedes the measurement in the text ("R", the diameter sign).
    virtual const char* textPrefix() const = 0;
    // Whether the inner point gets an arrow too (a diameter's far end).
    virtual bool arrowAtInnerPoint() const = 0;

    void buildGraphics(Graphics& g) const override;
    TsGePoint3d defaultTextPosition() const override;
    void transformDefinitionPoints(const TsGeMatrix3d& xform) override;
    // 10: inner point, 15: chord point, 40: leader length.
    bool dxfInItem(const TsResBufItem& item) override;

    TsGePoint3d mInnerPoint;
    TsGePoint3d mChordPoint;
    double mLeaderLength = 0.0;
};
