/*
 * Finds the faces of body entities that the view line through a pick point crosses. Both pick
 * calls check their input, let facesOf collect hits with a depth along the view direction, and
 * give the list to handOut, which sorts it and allocates the caller's array. The outputs are
 * cleared before the first check, so a refused call leaves null and 0.
 */
#include "VmekComUtil.h"

#include <tsdb/entities/TsDbModelerEntity.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsrn/TsEdMisc.h>

#include <algorithm>
#include <cmath>

const char* VmekComUtil::helpFile() { return "fwhelp.chm"; }

namespace {

struct FaceHit {
    TsDbFullSubentPath path;
    double depth = 0;
};

// The faces one body entity shows under the pick, with their depth along the view.
// False when the entity cannot be read or holds no body to test.
bool facesOf(const TsDbObjectId& id, const std::vector<TsDbObjectId>& path, const TsGeMatrix3d& toWorld,
             const TsGePoint3d& pick, const TsGeVector3d& dir, std::vector<FaceHit>& out)
{
    TsDbEntity* e = nullptr;
    if (id.isNull() || id.isErased() || tsdbOpenObject(e, id, TsDb::kForRead) != Tsrn::eOk)
        return false;
    const auto* body = dynamic_cast<const TsDbModelerEntity*>(e);
    std::vector<TsDbBodyRayHit> edges, faces;
    // Needs an invertible toWorld: the path overload refuses a singular one beforehand, and the
    // list overload passes the identity.
    const TsGeMatrix3d toLocal = toWorld.inverse();
    const bool ok = body != nullptr && body->rayHits(toLocal * pick, toLocal * dir, 0, edges, faces) == Tsrn::eOk;
    e->close();
    // A hit is in body space, so it goes back to world space before its offset from the pick is
    // projected on dir. With the pick at z 0 and dir (0,0,-1), a hit at z 5 gets depth -5 and
    // sorts before one at z 2 with -2.
    for (const TsDbBodyRayHit& h : faces)
        out.push_back({TsDbFullSubentPath(path, h.id), (toWorld * h.at - pick).dotProduct(dir)});
    return ok;
}

Tsrn::ErrorStatus handOut(std::vector<FaceHit>& hits, TsDbFullSubentPath*& paths, int& count, bool allHits)
{
    // Stable, so faces at equal depth keep the order in which their entities were given.
    std::stable_sort(hits.begin(), hits.end(), [](const FaceHit& a, const FaceHit& b) { return a.depth < b.depth; });
    if (!allHits && hits.size() > 1)
        hits.resize(1);
    count = static_cast<int>(hits.size());
    paths = hits.empty() ? nullptr : new TsDbFullSubentPath[hits.size()];
    for (std::size_t i = 0; i < hits.size(); ++i)
        paths[i] = hits[i].path;
    return Tsrn::eOk;
}

} // namespace

Tsrn::ErrorStatus VmekComUtil::getFacesFromPick(const std::vector<TsDbObjectId>& entities, const TsGePoint3d& pick,
                                                TsDbFullSubentPath*& paths, int& count, bool allHits)
{
    paths = nullptr;
    count = 0;
    if (!tsrnPickable(pick))
        return Tsrn::eInvalidInput;
    const TsGeVector3d dir = tsrnViewDirection();
    std::vector<FaceHit> hits;
    // The result is ignored on purpose: an entity that cannot be read adds no hits and the others
    // still count.
    for (const TsDbObjectId& id : entities)
        facesOf(id, {id}, TsGeMatrix3d::kIdentity, pick, dir, hits);
    return handOut(hits, paths, count, allHits);
}

Tsrn::ErrorStatus VmekComUtil::getFacesFromPick(const TsDbObjectId& entity, const TsGePoint3d& pick,
                                                const std::vector<TsDbObjectId>& pathIn, const TsGeMatrix3d& toWorld,
                                                TsDbFullSubentPath*& paths, int& count, bool allHits)
{
    paths = nullptr;
    count = 0;
    if (!tsrnPickable(pick) || entity.isNull() || (!pathIn.empty() && pathIn.back() != entity))
        return Tsrn::eInvalidInput;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(toWorld(i, j)))
                return Tsrn::eInvalidInput;
    if (toWorld.isSingular())
        return Tsrn::eInvalidInput;
    const std::vector<TsDbObjectId> path = pathIn.empty() ? std::vector<TsDbObjectId>{entity} : pathIn;
    std::vector<FaceHit> hits;
    if (!facesOf(entity, path, toWorld, pick, tsrnViewDirection(), hits))
        return Tsrn::eInvalidInput;
    return handOut(hits, paths, count, allHits);
}
