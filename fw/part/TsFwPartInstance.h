#pragma once
// One occurrence of a part in the drawing: the part, the chain of block
// references from the part out to model space (element 0 is the part itself,
// element 1 the innermost block reference) and the transform of that chain.
// A value: copied freely, filed inside the objects that hold it.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/DbRef.h>
#include "app/TsFwVersion.h"
#include "depmgr/FwStatus.h"

#include <vector>

class TsDbDwgFiler;
class TsDbDxfFiler;
class TsDbObject;
class TsFwPart;

class TsFwPartInstance {
public:
    TsFwPartInstance() = default;
    // The part alone: path [part id] (empty for a null part), identity transform.
    explicit TsFwPartInstance(const DbRef<TsFwPart>& part);
    // An empty path becomes the part's id alone.
    TsFwPartInstance(const DbRef<TsFwPart>& part, const std::vector<TsDbObjectId>& path);
    TsFwPartInstance(const TsFwPartInstance& other) = default;
    TsFwPartInstance& operator=(const TsFwPartInstance& other) = default;
    // The part alone: path [part id], identity transform.
    TsFwPartInstance& operator=(const DbRef<TsFwPart>& part);
    virtual ~TsFwPartInstance();

    const DbRef<TsFwPart>& part() const { return mPart; }
    // Replaces the part; the path stays, the transform becomes the identity.
    void setPart(const DbRef<TsFwPart>& part);
    const std::vector<TsDbObjectId>& idArray() const { return mPath; }
    void setIdArray(const std::vector<TsDbObjectId>& path);

    bool operator==(const TsFwPartInstance& other) const;
    bool operator!=(const TsFwPartInstance& other) const { return !(*this == other); }
    // Equal to a part only when the instance names the part without any
    // occurrence (empty path).
    int operator==(const DbRef<TsFwPart>& part) const;
    int operator!=(const DbRef<TsFwPart>& part) const { return *this == part ? 0 : 1; }

    // Null part, empty path, identity transform.
    void clear();
    // Hides or shows the occurrence: a nested one through the assembly
    // modeller, otherwise the part itself with its work features.
    void blank();
    void unblank();
    // Copies the source into the destination of the running deep clone, part
    // and path mapped through the clone's id map; 1010 (and this instance
    // cleared) when the part or a block reference has no counterpart.
    int replicateNode(const TsFwPartInstance& source);
    // One empty instance for the whole module.
    static const TsFwPartInstance& emptyInstance();

    // Recomputes the transform from the block references of the path: 0 when it
    // is unchanged, else 1 after write-enabling `owner` (for undo) and storing it.
    int updateTransform(TsDbObject* owner = nullptr);
    // The cached transform; with mirror set, a mirrored part's is followed by
    // the negation of z.
    void transform(TsGeMatrix3d& m) const { m = mTransform; }
    void transform(TsGeMatrix3d& m, int mirror) const;
    const TsGeMatrix3d& cachedTransform() const { return mTransform; }

    int isValidIgnoreVisibility() const;
    int isVisible() const;
    int isValid() const { return isValidIgnoreVisibility() && isVisible(); }

    // Redraws the block references of the path, innermost first; 0 when one
    // does not open, is erased or is invisible.
    int drawInstance() const;
    // Redraws the part and every block reference through which it is seen (each
    // once). With sketchOnly, only while the active part holds a sketch still
    // to be consumed. 0 for a null part.
    static int drawAllInstances(const DbRef<TsFwPart>& part, int sketchOnly);

    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    // Not filed in DXF: both answer 1.
    virtual Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer);
    virtual Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const;

private:
    TsGeMatrix3d computeTransform() const;

    DbRef<TsFwPart> mPart;
    std::vector<TsDbObjectId> mPath;
    TsGeMatrix3d mTransform;
};

// Every occurrence of every part that reaches the working drawing's model
// space, through block references and loaded external references. 0, or 5000
// without a current drawing.
Fw::Status getAllPartInsts(std::vector<TsFwPartInstance>& out);
