#pragma once
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

#include <vector>

class TsDbFullSubentPath;
class TsGeMatrix3d;
class TsGePoint3d;

class VmekComUtil {
public:
    // Help file of the product's commands and script functions.
    static const char* helpFile();

    // The faces of body entities (3D solids, bodies, parts) that the view line through a
    // pick point (world coordinates) crosses, as full sub-entity paths (face i of a body
    // as index i), the face nearest the viewer first; all of them with allHits, else the
    // first alone. paths is a new array (delete[]) or null when count is 0.
    // These entities lie in model space; one that is erased, not a body or holds none is
    // passed over. eOk, also when no face lies under the point; eInvalidInput for a point
    // not finite or beyond 1e10.
    static Tsrn::ErrorStatus getFacesFromPick(const std::vector<TsDbObjectId>& entities, const TsGePoint3d& pick,
                                              TsDbFullSubentPath*& paths, int& count, bool allHits);
    // The same for one entity shown through block references: path names them from the
    // outermost in and ends with the entity (empty: the entity in model space), toWorld
    // is the product of their block transforms. eInvalidInput besides for a path that
    // does not end with the entity, a transform that is not finite or is singular, and
    // an entity that is erased or not a body.
    static Tsrn::ErrorStatus getFacesFromPick(const TsDbObjectId& entity, const TsGePoint3d& pick,
                                              const std::vector<TsDbObjectId>& path, const TsGeMatrix3d& toWorld,
                                              TsDbFullSubentPath*& paths, int& count, bool allHits);
};
