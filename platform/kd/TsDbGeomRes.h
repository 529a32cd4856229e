#pragma once
// Resolvers of persistent geometric references: database objects that a
// client module derives to tell the referencing library the current geometry
// of something the library does not know (a point: TsDbGeomRes, a curve:
// TsDbCurveRes), the objects it depends on, whether its target still exists
// and how to copy it. The base keeps the entity the geometry belongs to, the
// state object with the last answer, the reactor that watches the resolver
// and an optional insert adjuster whose transform moves every answer.
//
// Statuses are the engine's (TsMe::Status). An operation a resolver does not
// offer answers TsMe::eNotSupported.
#include "TsRfGeomState.h"

#include <tsdb/TsDbObjectId.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeStatus.h>

#include <memory>
#include <vector>

// Engine statuses (TsMe::Status values) that resolvers answer besides those
// of the engine's own table.
namespace TsRf {
enum Status : int {
    eNoMemory = 6,        // an allocation failed
    eNoEndPoints = 1014,  // the geometry has no end points (an unbounded curve)
    eNullReference = 1027, // a reference needed for the answer is null
    eExcluded = 1032      // the referenced object is excluded
};
} // namespace TsRf

class TsDbDatabase;
class TsGeEntity3d;
class TsGeMatrix3d;
class TsRfContext;

class TsDbGeomRes : public TsMeObject {
    TSRX_DECLARE_MEMBERS(TsDbGeomRes);

    ~TsDbGeomRes() override;

    // The entity the resolved geometry belongs to.
    const TsDbObjectId& entityId() const { return mEntity; }
    void setEntityId(const TsDbObjectId& entity);

    TsRfGeomState* state() const { return mState.get(); }
    void setState(std::unique_ptr<TsRfGeomState> state);
    // Marks the state changed (the next look of the referencing drawing sees it).
    void setChangedState();

    const TsDbObjectId& reactorId() const { return mReactor; }
    void setReactorId(const TsDbObjectId& reactor);

    const TsDbObjectId& adjusterId() const { return mAdjuster; }
    void setAdjusterId(const TsDbObjectId& adjuster);
    // Gives this resolver a copy of the other's adjuster (in this resolver's
    // database); none when the other has none. eFail when the other's adjuster
    // does not open or the copy is refused.
    int copyAdjuster(const TsDbGeomRes& other);
    // The adjuster's transform; identity and 0 without an adjuster. eFail when
    // it does not open, is erased or not valid; eNotSupported when its
    // transform is not a uniformly scaled orthogonal matrix.
    int adjusterTransform(TsGeMatrix3d& out) const;

    // Adds a new resolver to `database` (no owner); it is closed afterwards.
    // eFail when the database refuses it (the caller still owns it then).
    static int addToDatabase(TsDbDatabase* database, TsDbGeomRes* resolver, TsDbObjectId& id);

    // Computes the current geometry and refreshes the state; `changed` is 1
    // only when the state changed and `quiet` is false.
    virtual int updateState(int& changed, const TsDbObject* object, int flag, bool quiet, TsRfContext* context) = 0;
    virtual int attachReactor(const TsDbObjectId& reactor, TsRfContext* context);
    virtual int detachReactor();
    // Whether the geometry's target is gone; the base asks for its entity.
    virtual int objectWasDeleted(int& deleted, TsRfContext* context);
    // The entity to highlight: the base gives its entity and no path.
    virtual int getEntity(TsDbObjectId& entity, int& count, std::vector<std::vector<TsDbObjectId>>*& paths,
                          int& flag);
    // Objects whose change may change the answer; the base lists its entity.
    virtual int getDependencies(const TsDbObjectId& forId, std::vector<TsDbObjectId>& out);
    virtual int highLightType() const { return 0; }
    // A new geometry object of the answer (the caller owns it).
    virtual int geomObject(TsGeEntity3d*& out, TsRfContext* context) = 0;
    // A copy of this resolver in `database`, its id in `newId`.
    virtual int copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext* context) = 0;
    // The base: the same class and the same entity.
    virtual int isEquivalentEnt(const TsDbGeomRes* other, int& equivalent) const;
    // 0 while the entity opens and is not erased, else eFail.
    virtual int isValid() const;
    // Points that show the answer (the caller owns them).
    virtual int displayRep(double deviation, std::vector<TsGePoint3d*>& out);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    TsDbGeomRes() = default;
    explicit TsDbGeomRes(const TsDbObjectId& entity) : mEntity(entity) {}

private:
    TsDbObjectId mEntity;
    std::unique_ptr<TsRfGeomState> mState;
    TsDbObjectId mReactor;
    TsDbObjectId mAdjuster;
};

// A resolver of a curve: it may also answer its end points.
class TsDbCurveRes : public TsDbGeomRes {
    TSRX_DECLARE_MEMBERS(TsDbCurveRes);

    // The base: the curve has no end points (TsRf::eNoEndPoints).
    virtual int endPoints(TsGePoint3d& start, TsGePoint3d& end, const TsDbObject* object, TsRfContext* context);

protected:
    TsDbCurveRes() = default;
    explicit TsDbCurveRes(const TsDbObjectId& entity) : TsDbGeomRes(entity) {}
};

// Places referenced geometry of an inserted drawing in the referencing one:
// every answer of a resolver that holds it is moved by its transform.
class TsRfInsAdjuster : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsRfInsAdjuster);

    TsRfInsAdjuster() = default;
    explicit TsRfInsAdjuster(const TsGeMatrix3d& transform);
    ~TsRfInsAdjuster() override;

    bool isValid() const { return mValid; }
    void setValid(bool valid);
    // 0 and the transform, or eFail when not valid.
    virtual int getTransform(TsGeMatrix3d& out) const;
    void setTransform(const TsGeMatrix3d& transform);
    // Whether the adjuster may follow a watched object now (a reactor is
    // about to be attached): 0 while valid, else eFail.
    virtual int checkAttach() const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::unique_ptr<TsGeMatrix3d> mTransform;
    bool mValid = true;
};
