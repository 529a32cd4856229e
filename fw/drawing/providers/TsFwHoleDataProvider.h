#pragma once
// The keys a hole gives annotation formulas ("Hole1:DIA", "Hole:TAPPED", ...):
// sizes as equations "=PART:<parameter>" so that a note follows the parameter,
// the rest as literal texts in the model's own units. The prefix "Hole" or the
// hole's name compares without regard to letter case, as do the suffixes.
#include "drawing/providers/TsFwFeatDataProvider.h"

class TsFwHoleFeat;

class TsFwHoleDataProvider : public TsFwFeatDataProvider {
public:
    // Suffix numbers of the key table.
    enum Key {
        kCtAngle, kCtDepth, kCtDia, kDepth, kDesc, kDia, kDrillDirection, kDrPntAngle, kFitClass, kNominal,
        kPitch, kPitchDesc, kStd, kTapDepth, kTapDrillDia, kTapMajDia, kTapMinDia, kTapped, kTermination,
        kThreadType, kType, kUnits
    };

    TsFwHoleDataProvider(const TsDbObjectId& hole, const std::vector<TsDbObjectId>& path);

    std::string typeName() const override { return "Hole"; }
    bool hasAttribute(const std::string& key) const override;
    // Empty for a key whose condition fails, a missing parameter or a hole that
    // no longer opens.
    std::string getData(const std::string& key) const override;
    // DRILLDIRECTION is served but never listed.
    void listAttributes(std::vector<std::string>& out) const override;

    // The table number of a suffix (any letter case), -1 for none.
    static int keyNumber(const std::string& suffix);
    // 0 blind or measured, 2 through or not measurable (to a face or plane: measured).
    static int depthKind(const TsFwHoleFeat& hole);
    // The generated description of a hole without one of its own.
    static std::string holeTypeText(const TsFwHoleFeat& hole);

private:
    const TsFwHoleFeat* hole() const;
    std::string value(const TsFwHoleFeat& hole, int key) const;
};
