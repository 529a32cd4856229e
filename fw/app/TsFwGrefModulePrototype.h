#pragma once
// What the modeller asks of the geometric-reference module, another module of
// the product family that keeps one object in each drawing under the named
// object "FW_GREF_MODULE": references of drawing views to the modeller's work
// planes, work points and model vertices. The modeller declares and calls the
// interface; the other module derives from it. Not creatable by name.
#include <tsdb/TsDbObject.h>
#include <tsme/DbRef.h>

#include <vector>

class TsDbDatabase;
class TsFwDatumPlane;
class TsFwDatumPoint;
class TsFwPart;
class TsGeMatrix3d;
class TsRfPlane;
class TsRfPoint;
class VERTEX;

class TsFwGrefModulePrototype : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsFwGrefModulePrototype);

    // The key the module's object is kept under.
    static constexpr const char* kNamedObjectKey = "FW_GREF_MODULE";
    // What a lookup answers for a drawing without the module's object.
    static constexpr int kNoModule = 1000;

    // Each fills the reference for the object of `part` seen through the
    // combines of `path` with the frame `matrix`; 0 on success. The caller
    // owns the reference and deletes it on any other status.
    virtual int makePlaneRef(TsDbDatabase* database, const TsDbObjectId& workPlane, const DbRef<TsFwPart>& part,
                             const TsGeMatrix3d& matrix, const std::vector<TsDbObjectId>& path,
                             TsRfPlane* reference) const = 0;
    virtual int makePointRef(TsDbDatabase* database, const TsDbObjectId& workPoint, const DbRef<TsFwPart>& part,
                             const TsGeMatrix3d& matrix, const std::vector<TsDbObjectId>& path,
                             TsRfPoint* reference) const = 0;
    virtual int makeVertexPointRef(TsDbDatabase* database, VERTEX* vertex, const DbRef<TsFwPart>& part,
                                   const TsGeMatrix3d& matrix, const std::vector<TsDbObjectId>& path,
                                   TsRfPoint* reference) const = 0;

    // The module's object of the drawing opened for read; kNoModule when the
    // drawing has none (or it is of another class).
    static int open(TsDbDatabase* database, DbRef<TsFwGrefModulePrototype>& out);
};

// The drawing's geometric-reference module fills the plane reference for the work
// plane of `part`, seen through the parametric booleans of `path` with the view
// matrix: what its plane-reference operation answers, or kNoModule (nothing else
// done) when the drawing has no "FW_GREF_MODULE" object. The caller owns the
// reference and deletes it on any status but 0.
int makePlaneRefFromGrefModule(TsDbDatabase* database, const DbRef<TsFwDatumPlane>& workPlane,
                               const DbRef<TsFwPart>& part, const TsGeMatrix3d& matrix,
                               const std::vector<TsDbObjectId>& path, TsRfPlane* reference);
// The same for a work point, through the module's point-reference operation.
int makePointRefFromGrefModule(TsDbDatabase* database, const DbRef<TsFwDatumPoint>& workPoint,
                               const DbRef<TsFwPart>& part, const TsGeMatrix3d& matrix,
                               const std::vector<TsDbObjectId>& path, TsRfPoint* reference);
