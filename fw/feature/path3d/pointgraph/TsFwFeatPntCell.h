#pragma once
// A table cell that carries a work point besides its text: the reference column of
// a row tied to a work point reads and writes the work point through it.
#include "feature/path3d/pointgraph/TsFwPointTable.h"

#include <tsme/DbRef.h>

class TsFwFeature;

class TsFwFeatPntCell : public TsFwCell {
    FW_DECLARE_DATABASE_MEMBERS(TsFwFeatPntCell);

    TsFwFeatPntCell() = default;
    explicit TsFwFeatPntCell(const DbRef<TsFwFeature>& feature) : mFeature(feature) {}
    const DbRef<TsFwFeature>& getFeature() const { return mFeature; }
    void setFeature(const DbRef<TsFwFeature>& feature) { mFeature = feature; }

private:
    DbRef<TsFwFeature> mFeature;
};
