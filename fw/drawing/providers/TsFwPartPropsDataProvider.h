#pragma once
// The part's own keys for annotation formulas: "PART:SURFAREA" (the surface
// area of its body, "%f", measured by the mass-properties protocol) and, for a
// part with a design table, "PART:TVER" (the table's active version).
#include <tsme/DbRef.h>
#include <tsme/TsMeDataProvider.h>

class TsFwPart;

class TsFwPartPropsDataProvider : public TsMeDataProvider {
public:
    static constexpr const char* kSurfaceAreaKey = "PART:SURFAREA";
    static constexpr const char* kTableVersionKey = "PART:TVER";

    TsFwPartPropsDataProvider(const TsDbObjectId& part, const std::vector<TsDbObjectId>& path);

    bool hasDesignTable() const { return mHasDesignTable; }
    bool hasAttribute(const std::string& key) const override;
    // Empty when the part does not open, cannot be measured or the key is
    // another one.
    std::string getData(const std::string& key) const override;
    void listAttributes(std::vector<std::string>& out) const override;

private:
    // The part opened for read; false when it does not open as a part.
    bool open(DbRef<TsFwPart>& part) const;

    bool mHasDesignTable = false;
};
