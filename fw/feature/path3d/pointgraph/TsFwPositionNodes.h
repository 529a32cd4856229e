#pragma once
// The points of a polyline or spline path: nodes of its point graph whose class says
// where the position comes from. In the path's graph the numbers are named parameters
// of the part; in the input's editable copy they are expression texts (an absolute
// node keeps them in its XYZ attribute, a relative node becomes a relative row).
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDBString.h>
#include <tsme/TsMeDirectedGraph.h>

#include <set>

class TsFwParam;
class TsFwPointListDAG;
class TsGeMatrix3d;
class TsMeAuditContext;

class TsFwPositionGraphNode : public TsMeDirectedGraphNode {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPositionGraphNode);

    TsFwPositionGraphNode() = default;
    explicit TsFwPositionGraphNode(const TsGePoint3d& p) : mPosition(p) {}

    TsGePoint3d position() const { return mPosition; }
    void setPosition(const TsGePoint3d& p) { mPosition = p; }

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNode& source) override;
    // Fillets, edge tags (and the spline kinds); never XYZ or tracking.
    bool acceptsAttrib(const TsMeDirectedGraphNodeAttrib& attrib) const override;
    int fixupNodeRelations(TsMeDirectedGraphOperation& op, const TsMeDirectedGraphNode& source) override;

    virtual Fw::Status setScaleFlag() { return Fw::eOk; }
    // Positions scale by the matrix's uniform scale factor.
    virtual Fw::Status transformBy(const TsGeMatrix3d& m);
    virtual Fw::Status scanRefs(std::set<TsDbObjectId>&) const { return Fw::eOk; }
    virtual int resolveReferences(TsMeDirectedGraphOperation&, DGrNodeResolveDb*) { return 0; }
    // Releases the parameters it and its attributes hold from the path.
    virtual Fw::Status disconnectAndErase(TsFwPointListDAG* graph);
    // 1000 when node is not its reference.
    virtual int removeReference(TsMeDirectedGraphNode*) { return TsMeDGr::eRefused; }
    virtual Fw::Status setReference(TsMeDirectedGraphNode*) { return Fw::eGenericError; }
    virtual Fw::Status evaluate(const TsFwPointListDAG& graph) { return Fw::eGenericError; }

protected:
    static bool ownFieldsFiled(const TsDbDwgFiler* filer);
    TsGePoint3d mPosition;
};

class TsFwConstrainedPositionGNode : public TsFwPositionGraphNode {
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstrainedPositionGNode);

    TsFwConstrainedPositionGNode() = default;
    explicit TsFwConstrainedPositionGNode(const TsGePoint3d& p) : TsFwPositionGraphNode(p), mPrevious(p) {}
    TsGePoint3d previousPosition() const { return mPrevious; }
    void setPreviousPosition(const TsGePoint3d& p) { mPrevious = p; }

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNode& source) override;
    Fw::Status transformBy(const TsGeMatrix3d& m) override;
    Fw::Status evaluate(const TsFwPointListDAG& graph) override;

protected:
    TsGePoint3d mPrevious;
};

// A point at offsets from a reference node (parameters in the path's graph).
class TsFwCnstrRelativeGNode : public TsFwConstrainedPositionGNode {
    FW_DECLARE_DATABASE_MEMBERS(TsFwCnstrRelativeGNode);

    TsFwCnstrRelativeGNode() = default;
    explicit TsFwCnstrRelativeGNode(const TsGePoint3d& p) : TsFwConstrainedPositionGNode(p) {}

    TsFwPositionGraphNode* referenceNode() const { return mReference; }
    const DbRef<TsFwParam>& offsetParameter(int i) const { return mOffset[i]; }

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNode& source) override;
    int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNode*& out) const override;
    Fw::Status setScaleFlag() override;
    Fw::Status scanRefs(std::set<TsDbObjectId>& refs) const override;
    int resolveReferences(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb) override;
    Fw::Status disconnectAndErase(TsFwPointListDAG* graph) override;
    int removeReference(TsMeDirectedGraphNode* node) override;
    Fw::Status setReference(TsMeDirectedGraphNode* node) override;
    Fw::Status evaluate(const TsFwPointListDAG& graph) override;

    // The offset texts (the relative row's; here the parameters' expressions).
    virtual void offsetString(int index, TsMeDBString& out) const;
    // 5004 when the text does not evaluate, 5000 for an index other than 0 to 2.
    virtual Fw::Status setOffsetString(const TsMeDBString& text, int index);
    // The offsets from the position less the reference's position.
    Fw::Status setOffsetFromPrevious();

protected:
    TsFwPositionGraphNode* mReference = nullptr;
    DbRef<TsFwParam> mOffset[3];
};

// The relative node of the editable graph: offsets as texts.
class TsFwCnstrRelRowGNode : public TsFwCnstrRelativeGNode {
    FW_DECLARE_DATABASE_MEMBERS(TsFwCnstrRelRowGNode);

    TsFwCnstrRelRowGNode() = default;
    // Offsets from the position less the reference's.
    TsFwCnstrRelRowGNode(const TsGePoint3d& p, TsFwPositionGraphNode* reference);

    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNode& source) override;
    int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNode*& out) const override;
    Fw::Status evaluate(const TsFwPointListDAG& graph) override;
    void offsetString(int index, TsMeDBString& out) const override;
    Fw::Status setOffsetString(const TsMeDBString& text, int index) override;
    Fw::Status coordinateString(TsMeDBString& out, int index) const;
    // Position, previous position and texts of another row (not its reference).
    void copyRow(const TsFwCnstrRelRowGNode& from);

private:
    TsMeDBString mText[3];
};

// A point at fixed coordinates (parameters in the path's graph, an XYZ attribute in
// the editable one).
class TsFwAbsPosGNode : public TsFwPositionGraphNode {
    FW_DECLARE_DATABASE_MEMBERS(TsFwAbsPosGNode);

    TsFwAbsPosGNode() = default;
    explicit TsFwAbsPosGNode(const TsGePoint3d& p) : TsFwPositionGraphNode(p) {}
    const DbRef<TsFwParam>& coordinateParameter(int i) const { return mCoord[i]; }

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNode& source) override;
    int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNode*& out) const override;
    Fw::Status setScaleFlag() override;
    Fw::Status scanRefs(std::set<TsDbObjectId>& refs) const override;
    int resolveReferences(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb) override;
    Fw::Status disconnectAndErase(TsFwPointListDAG* graph) override;
    Fw::Status evaluate(const TsFwPointListDAG& graph) override;

private:
    DbRef<TsFwParam> mCoord[3];
};

// A spline point placed where the user put it (its position is its value; the curve
// is fitted through it or, in a control-point spline, it is a control point).
class TsFwFloatSplineGNode : public TsFwPositionGraphNode {
    FW_DECLARE_DATABASE_MEMBERS(TsFwFloatSplineGNode);

    TsFwFloatSplineGNode() = default;
    explicit TsFwFloatSplineGNode(const TsGePoint3d& p) : TsFwPositionGraphNode(p) {}
    // Without constrained neighbours the point stays where it is.
    Fw::Status evaluate(const TsFwPointListDAG&) override { return Fw::eOk; }
};
