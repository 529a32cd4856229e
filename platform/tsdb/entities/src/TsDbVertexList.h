#pragma once
// Internal: the vertex objects a heavy polyline owns (not part of the public entity API).
#include <functional>
#include <vector>
#include <tsdb/entities/TsDbVertex.h>

class TsDbDwgFiler;

class TsDbVertexList {
public:
    TsDbVertexList() = default;
    TsDbVertexList(const TsDbVertexList&) = delete;
    TsDbVertexList& operator=(const TsDbVertexList&) = delete;
    ~TsDbVertexList();

    // Adds the vertex after the others. With a database-resident owner the vertex joins
    // the database (open for write; the caller closes it); otherwise it waits, owned
    // here, until the owner is in a database and closes.
    Tsrn::ErrorStatus append(TsDbEntity* owner, TsDbObjectId& id, TsDbVertex* vertex);
    // Moves waiting vertices into the owner's database.
    void flush(TsDbEntity* owner);
    std::vector<TsDbObjectId> ids() const { return mIds; }
    std::size_t size() const { return mIds.size() + mPending.size(); }
    bool hasPending() const { return !mPending.empty(); }

    // Calls fn on every vertex in order, each open for read (false if one failed to open).
    bool forEach(const std::function<void(const TsDbVertex*)>& fn) const;
    // Calls fn on every vertex open for write.
    Tsrn::ErrorStatus forEachForWrite(const std::function<void(TsDbVertex*)>& fn);
    Tsrn::ErrorStatus eraseAll(bool erasing);

    void dwgOut(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgIn(TsDbDwgFiler* filer);
    // Copies of the vertices (not in a database) for a non-resident clone.
    void copyPendingFrom(const TsDbVertexList& other);

private:
    std::vector<TsDbObjectId> mIds;
    std::vector<TsDbVertex*> mPending;
};
