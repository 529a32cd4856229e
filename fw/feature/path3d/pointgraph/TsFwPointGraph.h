#pragma once
// The point graph of polyline and spline paths: a directed graph of position nodes
// (edges run from a reference node to the nodes placed relative to it) with an
// ordered list giving the order of the points along the path. TsFwParametricPointDAG
// adds the owning path computation object and the work plane that places the
// graph's local frame in the part.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"
#include "feature/path3d/pointgraph/FwPositionFeatureMap.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDirectedGraph.h>

#include <set>
#include <utility>
#include <vector>

class TsFwCnstrRelativeGNode;
class TsFwDatumOrientedPlane;
class TsFwFeature;
class TsFwDepNode;
class TsFwParam;
class TsFwPositionGraphNode;
class TsFwSpecificPath3d;
class TsFwTrackingGNodeAttrib;
class TsMeAuditContext;
class TsMeDGrNode;
class TsMeDBString;

class TsFwPointListDAG : public TsMeDirectedGraph {
    FW_DECLARE_MEMBERS(TsFwPointListDAG);

    TsFwPointListDAG() = default;
    ~TsFwPointListDAG() override;

    int deleteNodes() override;
    // Only a relative node takes an incoming edge (1000 otherwise); its old edge goes
    // first and it records the new reference.
    int addEdge(TsMeDirectedGraphNode* reference, TsMeDirectedGraphNode* node) override;
    int removeEdge(TsMeDirectedGraphNode* reference, TsMeDirectedGraphNode* node) override;
    int removeNode(TsMeDirectedGraphNode* node, bool erase) override;
    // The graph record, then the ordered list by node names.
    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    // Contexts 0 to 2: the engine copy, then the target's list in the source's order;
    // context 2 also drops from the target the nodes no longer listed.
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb) override;

    // Node positions in dependency order; relative nodes after their reference.
    virtual Fw::Status evaluate();
    virtual Fw::Status setScaleFlag();
    virtual Fw::Status transformBy(const TsGeMatrix3d& m);
    virtual Fw::Status scanRefs(std::set<TsDbObjectId>& refs) const;
    virtual int audit(TsMeAuditContext* context);
    virtual int resolveReferences(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb);
    // Parameter setting during a copy back into the path: 5000 without an owner path.
    virtual Fw::Status setParameter(const TsMeDBString& text, DbRef<TsFwParam>& param) const;
    virtual Fw::Status connectToNode(const DbRef<TsFwDepNode>& node) const;
    virtual Fw::Status disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase) const;

    // --- the ordered list ----------------------------------------------------------
    int numNodes() const { return static_cast<int>(mList.size()); }
    const std::vector<TsFwPositionGraphNode*>& nodeList() const { return mList; }
    Fw::Status nodeAt(int index, TsFwPositionGraphNode*& node) const;
    Fw::Status indexOfNode(const TsMeDirectedGraphNode* node, int& index) const;
    // Before position index; index == count appends; beyond: 5000, list unchanged.
    Fw::Status insertNodeAt(int index, TsFwPositionGraphNode* node);
    Fw::Status neighbours(const TsMeDirectedGraphNode* node, TsFwPositionGraphNode*& previous,
                          TsFwPositionGraphNode*& next, bool closed) const;
    Fw::Status replaceTableGraphNode(const TsMeDirectedGraphNode* oldNode, TsFwPositionGraphNode* newNode);
    // The one attribute of node derived from type: 5000 (null) for none or several.
    Fw::Status getNodeAttribOfType(TsMeDirectedGraphNodeAttrib*& out, const TsRxClass* type,
                                   const TsMeDirectedGraphNode* node) const;
    template <class A>
    A* attribOf(const TsMeDirectedGraphNode* node) const
    {
        TsMeDirectedGraphNodeAttrib* a = nullptr;
        return getNodeAttribOfType(a, A::desc(), node) == Fw::eOk ? static_cast<A*>(a) : nullptr;
    }
    // Positions in list order, each times transform when given.
    void getNodePositions(std::vector<TsGePoint3d>& points, const TsGeMatrix3d* transform = nullptr) const;
    // Attaches to each target copy of the source's listed nodes a tracking attribute
    // naming the source node.
    Fw::Status addTrackingAttribs(TsMeDirectedGraphOperation& op);
    // The single tracking attribute of a node; null when it has none or several.
    TsFwTrackingGNodeAttrib* trackingOf(const TsMeDirectedGraphNode* node) const;

protected:
    std::vector<TsFwPositionGraphNode*> mList;
};

class TsFwParametricPointDAG : public TsFwPointListDAG {
    FW_DECLARE_DATABASE_MEMBERS(TsFwParametricPointDAG);

    TsFwParametricPointDAG() = default;

    const TsFwSpecificPath3d* owner() const { return mOwner; }
    void setOwner(const TsFwSpecificPath3d* owner) { mOwner = owner; }
    const DbRef<TsFwDatumOrientedPlane>& workPlane() const { return mWorkPlane; }
    // A graph without a work plane takes it; the same one is kept; another: 5000.
    Fw::Status setWorkPlane(const DbRef<TsFwDatumOrientedPlane>& plane);
    // The work plane's transform; 5000 without one.
    Fw::Status placementTransform(TsGeMatrix3d& m) const;
    Fw::Status inverseTransform(TsGeMatrix3d& m) const;
    // The placement, or the identity without a work plane.
    TsGeMatrix3d placementOrIdentity() const;

    Fw::Status setParameter(const TsMeDBString& text, DbRef<TsFwParam>& param) const override;
    Fw::Status connectToNode(const DbRef<TsFwDepNode>& node) const override;
    Fw::Status disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase) const override;
    Fw::Status scanRefs(std::set<TsDbObjectId>& refs) const override;
    int resolveReferences(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb) override;

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb) override;

    Fw::Status getSplineDefinitionPoints(std::vector<TsGePoint3d>& points, bool inPart) const;
    // The sketched work points the graph's points are tied to.
    void getConsumedSketch(std::vector<TsDbObjectId>& sketches) const;
    // Those not consumed yet become the path's.
    void consumeSketches() const;
    // Lets go of every parameter, work point and the work plane the path holds, then
    // of the nodes (kept when something could not be let go).
    Fw::Status releaseAll();

    // --- ties: what the editable graphs of polylines and splines share ---------------
    void setPositionFeatureMap(const FwPositionFeatureMap& map) { mFeaturePoints = map; }
    const FwPositionFeatureMap& positionFeatureMap() const { return mFeaturePoints; }
    // Whether the input offers the work point (only those made before the path).
    bool hasFeaturePoint(const DbRef<TsFwFeature>& feature) const;
    // Whether a relative point may be placed from the node.
    virtual bool canBeReference(const TsFwPositionGraphNode* node) const;
    // The node at rowIndex becomes node's reference; 5007 when it depends on node,
    // 5000 for a row that cannot be a reference.
    Fw::Status relateToRow(TsFwCnstrRelativeGNode* node, int rowIndex);
    // The first listed node that can be a reference and does not depend on node.
    Fw::Status findIndependentNode(const TsFwPositionGraphNode* node, TsFwPositionGraphNode*& found) const;
    // A new relative row at the node's place, relative to findIndependentNode's node
    // (5000 for none, or a node relative already); the point does not move.
    Fw::Status changeToConstrained(TsFwPositionGraphNode* node, TsFwPositionGraphNode*& replacement);
    // A new node tied to the work point takes the node's place, dependents, data and
    // tracking (its position until the next evaluation: the node's). 5123 for a work
    // point the input does not offer; 5000 for a node tied already.
    Fw::Status changeToFeaturePoint(const DbRef<TsFwFeature>& feature, TsFwPositionGraphNode* node,
                                    TsFwPositionGraphNode*& replacement);

protected:
    // The replacement (in the graph already) takes the node's dependents, list place,
    // tracking (flagged as a changed kind) and data (transferNodeAttributes); the node
    // is deleted.
    Fw::Status handOver(TsFwPositionGraphNode* node, TsFwPositionGraphNode* replacement);
    Fw::Status moveAttrib(const TsRxClass* type, TsFwPositionGraphNode* from, TsFwPositionGraphNode* to);
    // The data of the kind of graph that a replacing node takes over.
    virtual Fw::Status transferNodeAttributes(TsFwPositionGraphNode* from, TsFwPositionGraphNode* to);
    // Every node (with its texts, work point or position), edge, list place and
    // tracking of this editable graph into out, which has none; the other attributes
    // as copyNodeAttrib gives them. Nothing else of the graph.
    Fw::Status copyNodesInto(TsFwParametricPointDAG& out) const;
    // A copy of an attribute of this kind of graph; null: not copied.
    virtual TsMeDirectedGraphNodeAttrib* copyNodeAttrib(const TsMeDirectedGraphNodeAttrib& attrib) const;

    const TsFwSpecificPath3d* mOwner = nullptr;
    DbRef<TsFwDatumOrientedPlane> mWorkPlane;
    FwPositionFeatureMap mFeaturePoints;
};
