#pragma once
// An ordered list of recorded surface ids (feature ids). Filing writes the
// count and then each id in full; readers check the count against the data
// left before they allocate, and an id-translation read, which re-reads the
// entries in place, refuses a count that differs from the list's.
#include "feature/TsFwFeatureId.h"

#include <vector>

namespace Klvx::Fw {

class SurfaceIdResolverList {
public:
    SurfaceIdResolverList() = default;
    SurfaceIdResolverList(const SurfaceIdResolverList&) = default;
    SurfaceIdResolverList& operator=(const SurfaceIdResolverList&) = default;

    int length() const { return static_cast<int>(mIds.size()); }
    bool isEmpty() const { return mIds.empty(); }
    void append(const TsFwFeatureId& id) { mIds.push_back(id); }
    // The n-th id from the first; an empty id for an index out of range.
    const TsFwFeatureId& operator[](int n) const;
    TsFwFeatureId& at(int n) { return mIds.at(static_cast<std::size_t>(n)); }
    void clear() { mIds.clear(); }
    void removeAt(int n) { mIds.erase(mIds.begin() + n); }
    // Removes the first id equal to the given one; false when there is none.
    bool remove(const TsFwFeatureId& id);
    bool operator==(const SurfaceIdResolverList& other) const;

    auto begin() { return mIds.begin(); }
    auto end() { return mIds.end(); }
    auto begin() const { return mIds.begin(); }
    auto end() const { return mIds.end(); }

    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);

private:
    std::vector<TsFwFeatureId> mIds;
};

} // namespace Klvx::Fw

using Klvx::Fw::SurfaceIdResolverList;
// One recorded surface id, and the plain list that getSurfaceIdResolvers fills.
using TsFwSurfaceIdResolver = TsFwFeatureId;
using TsFwSurfaceIdResolverTsMeValList = std::vector<TsFwSurfaceIdResolver>;

namespace FwDepId {
// Reads a count of list entries written before them: refuses a count larger
// than the bytes the filer has left (a damaged record).
Tsrn::ErrorStatus readCount(TsDbDwgFiler* filer, std::uint32_t& count);
// Naming data travels with file, undo, id-translation, deep-clone and
// wblock-clone filers only.
bool filesNaming(const TsDbDwgFiler* filer);
// Kinds that read whole lists afresh (not in place).
bool readsFresh(const TsDbDwgFiler* filer);
} // namespace FwDepId
