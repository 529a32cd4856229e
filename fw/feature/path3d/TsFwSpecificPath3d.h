#pragma once
// The computation object of a 3D path: everything that depends on the kind of path
// (a helix, a chain of part edges, ...). The path feature owns one, files it after
// its run-time class name and forwards its path queries to it. The kinds register
// their makers by path type; a kind not registered yet answers 5024.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"
#include "feature/path3d/TsFwPath3dTraits.h"

#include <tsdb/TsRxObject.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDBString.h>

#include <vector>

class DGrNodeResolveDb;
class ENTITY;
class TsDbDwgFiler;
class TsFwDepNode;
class TsFwParam;
class TsFwPath3dFeat;
class TsMeDGrNode;
class law;
class path_sweep_options;
class position;
class transf;
class unit_vector;

class TsFwSpecificPath3d : public TsRxObject {
    FW_DECLARE_MEMBERS(TsFwSpecificPath3d);

    using PathType = TsFwPath3dTraits::PathType;
    using Maker = TsFwSpecificPath3d* (*)(const DbRef<TsFwPath3dFeat>& owner);

    // A kind's folder registers the maker of its kind when the module loads.
    static void registerKind(PathType type, Maker maker);
    // A new object of the kind for the owner: 5024 for a kind whose maker is not
    // registered (out left as it was), 6 for a value that names no kind.
    static Fw::Status make(PathType type, const DbRef<TsFwPath3dFeat>& owner, TsFwSpecificPath3d*& out);
    // The object of the input's kind with the input applied as at creation. A
    // failure of the apply deletes the new object (it removes what it bound first).
    static Fw::Status make(const DbRef<TsFwPath3dFeat>& owner, const TsFwPath3dTraits& traits,
                           TsFwSpecificPath3d*& out);

    TsFwSpecificPath3d() = default;
    explicit TsFwSpecificPath3d(const DbRef<TsFwPath3dFeat>& owner) : mOwner(owner) {}
    TsFwSpecificPath3d(const TsFwSpecificPath3d& other) : TsRxObject(), mOwner(other.mOwner) {}
    TsFwSpecificPath3d& operator=(const TsFwSpecificPath3d& other)
    {
        mOwner = other.mOwner;
        return *this;
    }
    ~TsFwSpecificPath3d() override = default;

    const DbRef<TsFwPath3dFeat>& owningFeature() const { return mOwner; }
    void setOwningFeature(const DbRef<TsFwPath3dFeat>& owner) { mOwner = owner; }

    // --- the operations of every kind, in slot order --------------------------------
    virtual int audit() { return 1; }
    virtual Fw::Status getConsumedSketch(std::vector<TsDbObjectId>&) const { return Fw::eOk; }
    virtual void blank() {}
    virtual void unblank() {}
    // The owner reference (file and undo filers only); a kind files its own fields after.
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    virtual Fw::Status replicateNode(DGrNodeResolveDb* resolver, const TsFwSpecificPath3d& source, int pass);
    virtual Fw::Status compute() { return Fw::eOk; }
    // Points along the path for its display.
    virtual Fw::Status getPtsOnPath(std::vector<TsGePoint3d>& points, double deviation) const = 0;
    virtual Tsrn::ErrorStatus setScaleFlag() = 0;
    virtual void list() const = 0;
    virtual Fw::Status getPathStart(position& start) const = 0;
    virtual Fw::Status getPathStartTangentVector(unit_vector& tangent) const = 0;
    // A new input of the kind for the owner's part (the caller deletes it).
    virtual Fw::Status makeTraits(TsFwPath3dTraits*& traits, int flag) const = 0;
    // A new edge or wire along the path (the caller deletes its body).
    virtual Fw::Status getPathEntity(ENTITY*& entity, const law* pathLaw, bool nameEdges) const = 0;
    virtual Fw::Status getPathSweepOptions(path_sweep_options& options, const law* pathLaw) const = 0;
    virtual int isClosed() const = 0;
    virtual const char* userName() const = 0;
    virtual const char* uiName() const = 0;
    virtual Fw::Status transformBy(const TsGeMatrix3d&) { return Fw::eOk; }
    // A law of the path point: null and 5000 here.
    virtual Fw::Status getPathLaw(law*& out) const;
    virtual void consume() {}
    virtual void unconsume() {}
    virtual Fw::Status applyTraits(const TsFwPath3dTraits&, int /*creating*/) { return Fw::eOk; }
    // The kind and the edited feature.
    virtual Fw::Status getTraits(TsFwPath3dTraits& traits, int flag) const;
    // Removes the object's inputs from the graph before it is replaced.
    virtual Fw::Status unInstall() = 0;
    virtual PathType pathType() const = 0;

    // --- the owner and the graph -----------------------------------------------------
    // The owner depends on input from now on; 5000 without owner.
    Fw::Status connectToNode(const DbRef<TsFwDepNode>& input) const;
    // The owner stops depending on node (erased too with erase); 5000 without owner.
    Fw::Status disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase) const;
    // Binds a value of the path to a parameter of the owner's part: a new parameter
    // (the scope's next name) on which the owner depends when parameter is null, a
    // new expression when its text changed; 5032 for an empty text, 5005 for one
    // that does not evaluate or cannot be set.
    Fw::Status setParameter(const TsMeDBString& expression, DbRef<TsFwParam>& parameter) const;
    // Whether a feature array computes an instance whose transform (out) is not
    // the identity.
    static bool isDuringArrayCompute(transf& out);

protected:
    DbRef<TsFwPath3dFeat> mOwner;
};
