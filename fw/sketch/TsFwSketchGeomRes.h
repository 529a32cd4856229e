#pragma once
// Resolvers of sketch geometry for the drawing modules' geometric references:
// the point, line, circle or arc, or ellipse of one solver node of a sketch,
// in the coordinates of the part that shows the sketch, moved by the
// transform of the combine chain through which that part is seen. Each query
// computes the geometry again and keeps it in the base's state; a changed
// answer marks the state changed.
#include "app/FwRxClass.h"

#include <kd/TsDbGeomRes.h>
#include <tsme/DbRef.h>

#include <vector>

class TsFwConstrainedCircle;
class TsFwConstrainedEllipse;
class TsFwConstrainedGeometry;
class TsFwConstrainedLine;
class TsFwConstrainedPoint;
class TsFwConstrainedSketch;
class TsFwVirtualGeometry;
class TsGeCircArc3d;
class TsGeEllipArc3d;
class TsGeLine3d;
class TsGeLineSeg3d;
class TsRfGeom;

// The combine features through which a part is seen in another, in chain order.
using FwCombineChain = std::vector<TsDbObjectId>;

namespace FwCombine {
// The placement through the chain's combines (FwCombineQueries::chainTransform):
// identity for an empty chain; eFail for a chain through what is no combine.
int computeTransform(const FwCombineChain& chain, TsGeMatrix3d& out);
} // namespace FwCombine

// The fields and the behaviour the four sketch resolvers share.
class FwSketchResolverRefs {
public:
    DbRef<TsFwConstrainedSketch> sketch;
    DbRef<TsFwConstrainedGeometry> node;
    FwCombineChain chain;

    // Sketch and node references and the chain; the chain is absent from files
    // of drawings older than 2.0.0.29.
    void write(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus read(TsDbDwgFiler* filer);
    // 1 unless the sketch, its constraint group and the node all open and
    // none is erased.
    int deleted() const;
    // The successors of the sketch (unless asked for another part's id and
    // `stopForOtherPart`) and the chain; nothing at all for another part when
    // `skipChainForOtherPart`.
    void dependencies(const TsDbObjectId& forId, bool skipChainForOtherPart, std::vector<TsDbObjectId>& out) const;
    // Drawings older than 3.0.0.4 named the constraint group: its sketch, or none.
    void convertGroupReference();
    // The sketch's part; null when the sketch does not open.
    TsDbObjectId partOfSketch() const;
    // Steps 1 to 3 of every query: the node's virtual geometry open for read
    // and the sketch-to-part matrix. `unloadedCheck` gives 1033 for a
    // reference in an unloaded external reference.
    int open(bool unloadedCheck, DbRef<TsFwVirtualGeometry>& geometry, TsGeMatrix3d& toPart) const;
};

// Shared steps of the resolvers around their own geometry: the adjuster
// transform, the state comparison and the chain transform.
namespace FwSketchResolve {
// Applies the adjuster and refreshes the resolver's state from `fresh`.
int refreshState(TsDbGeomRes& resolver, std::unique_ptr<TsRfGeomState> fresh, bool quiet, int& changed);
// The chain transform of the resolver's chain; eFail when it cannot be computed.
int chainTransform(const FwCombineChain& chain, TsGeMatrix3d& out);
} // namespace FwSketchResolve

class TsFwSketchPointRes : public TsDbGeomRes {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwSketchPointRes);

    TsFwSketchPointRes() = default;
    TsFwSketchPointRes(const DbRef<TsFwConstrainedSketch>& sketch, const DbRef<TsFwConstrainedPoint>& node,
                       const FwCombineChain& chain);

    // A new resolver of the node in `database`, bound to `reference` (a TsRfPoint).
    static int make(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                    const DbRef<TsFwConstrainedPoint>& node, const FwCombineChain& chain, TsRfGeom* reference);

    DbRef<TsFwConstrainedPoint> constrainedGeom() const;
    const DbRef<TsFwConstrainedSketch>& sketch() const { return mRefs.sketch; }
    const FwCombineChain& chain() const { return mRefs.chain; }

    int pointAr(TsGePoint3d& out, TsRfContext* context);

    int updateState(int& changed, const TsDbObject* object, int flag, bool quiet, TsRfContext* context) override;
    int attachReactor(const TsDbObjectId&, TsRfContext*) override { return TsMe::eNotSupported; }
    int detachReactor() override { return TsMe::eNotSupported; }
    int objectWasDeleted(int& deleted, TsRfContext* context) override;
    int getEntity(TsDbObjectId& entity, int& count, std::vector<std::vector<TsDbObjectId>>*& paths,
                  int& flag) override;
    int getDependencies(const TsDbObjectId& forId, std::vector<TsDbObjectId>& out) override;
    int highLightType() const override { return 1; }
    int geomObject(TsGeEntity3d*& out, TsRfContext* context) override;
    int copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext* context) override;
    int isEquivalentEnt(const TsDbGeomRes* other, int& equivalent) const override;
    int displayRep(double deviation, std::vector<TsGePoint3d*>& out) override;
    void postRestore() override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    FwSketchResolverRefs mRefs;
};

// What the three curve resolvers of sketch nodes share (no run-time class of
// its own: the drawing knows them as curve resolvers).
class TsFwSketchCurveRes : public TsDbCurveRes {
public:
    const DbRef<TsFwConstrainedSketch>& sketch() const { return mRefs.sketch; }
    const FwCombineChain& chain() const { return mRefs.chain; }

    int attachReactor(const TsDbObjectId&, TsRfContext*) override { return TsMe::eNotSupported; }
    int detachReactor() override { return TsMe::eNotSupported; }
    int objectWasDeleted(int& deleted, TsRfContext* context) override;
    int getEntity(TsDbObjectId& entity, int& count, std::vector<std::vector<TsDbObjectId>>*& paths,
                  int& flag) override;
    int getDependencies(const TsDbObjectId& forId, std::vector<TsDbObjectId>& out) override;
    int highLightType() const override { return 1; }
    int isEquivalentEnt(const TsDbGeomRes* other, int& equivalent) const override;
    void postRestore() override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    TsFwSketchCurveRes() = default;
    TsFwSketchCurveRes(const DbRef<TsFwConstrainedSketch>& sketch, const TsDbObjectId& node,
                       const FwCombineChain& chain);
    // Whether asking for another part's id lists nothing at all (arcs, ellipses).
    virtual bool skipsAllForOtherPart() const = 0;
    FwSketchResolverRefs mRefs;
};

class TsFwSketchLineRes : public TsFwSketchCurveRes {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwSketchLineRes);

    TsFwSketchLineRes() = default;
    TsFwSketchLineRes(const DbRef<TsFwConstrainedSketch>& sketch, const DbRef<TsFwConstrainedLine>& node,
                      const FwCombineChain& chain);
    static int make(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                    const DbRef<TsFwConstrainedLine>& node, const FwCombineChain& chain, TsRfGeom* reference);
    DbRef<TsFwConstrainedLine> constrainedGeom() const;

    int endPoints(TsGePoint3d& start, TsGePoint3d& end, const TsDbObject* object, TsRfContext* context) override;
    int lineAr(TsGeLine3d& out, TsRfContext* context);
    int lineSeg(TsGeLineSeg3d& out, TsRfContext* context);

    int updateState(int& changed, const TsDbObject* object, int flag, bool quiet, TsRfContext* context) override;
    int geomObject(TsGeEntity3d*& out, TsRfContext* context) override;
    int copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext* context) override;
    int displayRep(double deviation, std::vector<TsGePoint3d*>& out) override;

protected:
    bool skipsAllForOtherPart() const override { return false; }
};

class TsFwSketchCircArcRes : public TsFwSketchCurveRes {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwSketchCircArcRes);

    TsFwSketchCircArcRes() = default;
    TsFwSketchCircArcRes(const DbRef<TsFwConstrainedSketch>& sketch, const DbRef<TsFwConstrainedCircle>& node,
                         const FwCombineChain& chain);
    static int make(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                    const DbRef<TsFwConstrainedCircle>& node, const FwCombineChain& chain, TsRfGeom* reference);
    DbRef<TsFwConstrainedCircle> constrainedGeom() const;

    int endPoints(TsGePoint3d& start, TsGePoint3d& end, const TsDbObject* object, TsRfContext* context) override;
    int arc(TsGeCircArc3d& out, TsRfContext* context);

    int updateState(int& changed, const TsDbObject* object, int flag, bool quiet, TsRfContext* context) override;
    int geomObject(TsGeEntity3d*& out, TsRfContext* context) override;
    int copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext* context) override;
    int displayRep(double deviation, std::vector<TsGePoint3d*>& out) override;

protected:
    bool skipsAllForOtherPart() const override { return true; }
};

class TsFwSketchEllipseRes : public TsFwSketchCurveRes {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwSketchEllipseRes);

    TsFwSketchEllipseRes() = default;
    TsFwSketchEllipseRes(const DbRef<TsFwConstrainedSketch>& sketch, const DbRef<TsFwConstrainedEllipse>& node,
                         const FwCombineChain& chain);
    static int make(TsDbDatabase* database, const DbRef<TsFwConstrainedSketch>& sketch,
                    const DbRef<TsFwConstrainedEllipse>& node, const FwCombineChain& chain, TsRfGeom* reference);
    DbRef<TsFwConstrainedEllipse> constrainedGeom() const;

    int endPoints(TsGePoint3d& start, TsGePoint3d& end, const TsDbObject* object, TsRfContext* context) override;
    int ellipseArc(TsGeEllipArc3d& out, TsRfContext* context);

    int updateState(int& changed, const TsDbObject* object, int flag, bool quiet, TsRfContext* context) override;
    int geomObject(TsGeEntity3d*& out, TsRfContext* context) override;
    int copyResolver(TsDbObjectId& newId, TsDbDatabase* database, TsRfContext* context) override;
    int displayRep(double deviation, std::vector<TsGePoint3d*>& out) override;

protected:
    bool skipsAllForOtherPart() const override { return true; }
};
