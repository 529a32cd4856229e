#pragma once
// A work point; its kinds (by what places it) derive from it.
#include "feature/work/TsFwDatumFeat.h"

class position;

class TsFwDatumPoint : public TsFwDatumFeat {
    FW_DECLARE_MEMBERS(TsFwDatumPoint);

    // Feature mask bit of work points among a part's features.
    static constexpr unsigned long kWorkPointMask = 0x100000;

    TsFwDatumPoint() = default;
    // userCreated sets the work feature's user-created bit; withDisplay makes
    // its display entity when it is added to a database (for a kind that has one).
    TsFwDatumPoint(const DbRef__TsFwPart& part, int userCreated, int withDisplay);
    ~TsFwDatumPoint() override = default;

    // The point in part coordinates, moved by the feature-array instance being
    // computed when the node moves with it; false for a kind that has no
    // placement yet.
    bool getPoint(position& out) const;
    // The array instance being computed, given by a feature array (identity
    // outside its compute; not filed); getPoint applies it.
    void setPatternTransform(const TsGeMatrix3d& xform) override;
    TsGeMatrix3d matPatternTransform() const override;
    // Places the point; 5000 for a kind whose placement is computed.
    virtual Fw::Status setPoint(const position& p);
    unsigned long maskBit() const override { return kWorkPointMask; }

protected:
    // A kind that installs itself in its part only when asked (no display).
    TsFwDatumPoint(const DbRef__TsFwPart& part, bool install) : TsFwDatumFeat(part, 0, install) {}
    // The point as the kind places it, before any instance transform.
    virtual bool placedPoint(position& out) const;

private:
    TsGeMatrix3d mPatternTransform;
};
