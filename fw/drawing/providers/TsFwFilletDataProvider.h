#pragma once
// The keys a fillet or chamfer gives annotation formulas, each an equation
// "=PART:<parameter>" of an entry of its size array: R1 for a constant fillet,
// DIST1 (and DIST2) for chamfers, DIST1 and R1 (the angle) for a chamfer by
// distance and angle. The prefix ("FILLET", "CHAMFER" or the name) must match
// exactly; the suffix compares without regard to letter case. Other kinds serve
// no key.
#include "drawing/providers/TsFwFeatDataProvider.h"

class TsFwFillet;

class TsFwFilletDataProvider : public TsFwFeatDataProvider {
public:
    // Read when the fillet does not open.
    static constexpr int kNoFillet = 9;

    TsFwFilletDataProvider(const TsDbObjectId& fillet, const std::vector<TsDbObjectId>& path);

    int filletType() const { return mFilletType; }
    // "FILLET" for type 0, "CHAMFER" for 1 to 4, "FILLET" for the kinds without keys.
    std::string typeName() const override;
    bool hasAttribute(const std::string& key) const override;
    std::string getData(const std::string& key) const override;
    void listAttributes(std::vector<std::string>& out) const override;

    // The suffixes of a fillet type, in size-array order (DIST1 before R1).
    static std::vector<std::string> suffixes(int filletType);

private:
    // The size-array entry a suffix reads; -1 when the type has no such key.
    int entryOf(const std::string& suffix) const;

    int mFilletType = kNoFillet;
};
