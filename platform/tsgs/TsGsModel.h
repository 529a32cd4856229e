#pragma once
// A graphics model: the objects drawn through it, by the views that show them.
#include <tsdb/TsDbObjectId.h>

#include <vector>

class TsGsModel {
public:
    const std::vector<TsDbObjectId>& objects() const { return mObjects; }

private:
    friend class TsGsView;
    std::vector<TsDbObjectId> mObjects;
};
