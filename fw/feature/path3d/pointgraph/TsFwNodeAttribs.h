#pragma once
// The per-point data of a point graph: the attribute classes attached to position
// nodes. Numeric data comes in pairs: the parameter variant (named parameters of the
// part, in the path's graph) and the string variant (expression texts, in the input's
// editable copy). Copies between the two graphs go through the graph operation's
// contexts (0 path to input, 1 array instance, 2 input to path, 3 write, 4 read).
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeDBString.h>
#include <tsme/TsMeDirectedGraph.h>

#include <cstdint>
#include <set>

class TsFwParam;
class TsGeMatrix3d;
class TsMeAuditContext;
class TsFwPointListDAG;
class TsFwPositionGraphNode;

class TsFwDirectedGNodeAttrib : public TsMeDirectedGraphNodeAttrib {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDirectedGNodeAttrib);

    virtual Fw::Status setScaleFlag() { return Fw::eOk; }
    virtual Fw::Status transformBy(const TsGeMatrix3d&) { return Fw::eOk; }
    virtual Fw::Status scanRefs(std::set<TsDbObjectId>&) const { return Fw::eOk; }
    // 1: nothing to repair here.
    virtual int audit(TsMeAuditContext*, TsFwPointListDAG*) { return 1; }
    virtual int resolveReferences(TsMeDirectedGraphOperation&, DGrNodeResolveDb*) { return 0; }
    // Releases the parameters it holds from the path.
    virtual Fw::Status disconnectAndErase(TsFwPointListDAG*, TsFwPositionGraphNode*) { return Fw::eOk; }
};

// The coordinate texts of an absolute node in the editable graph.
class TsFwXYZGNodeAttrib : public TsFwDirectedGNodeAttrib {
    FW_DECLARE_DATABASE_MEMBERS(TsFwXYZGNodeAttrib);

    TsFwXYZGNodeAttrib() = default;
    TsFwXYZGNodeAttrib(double x, double y, double z);

    void getString(int index, TsMeDBString& out) const;
    // 5000 (nothing stored) when the text does not evaluate.
    Fw::Status setString(int index, const TsMeDBString& text);
    void setValue(int index, double v);
    Fw::Status getValue(int index, double& v) const;
    void copyTexts(const TsFwXYZGNodeAttrib& from);
    // No counterpart in any context.
    int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNodeAttrib*& out) const override;

private:
    TsMeDBString mText[3];
};

// The name value T of the wire's edges at the node (T - 1 its arc or corner vertex,
// T the segment leaving it).
class TsFwEdgeTagGNodeAttrib : public TsFwDirectedGNodeAttrib {
    FW_DECLARE_DATABASE_MEMBERS(TsFwEdgeTagGNodeAttrib);

    TsFwEdgeTagGNodeAttrib() = default;
    explicit TsFwEdgeTagGNodeAttrib(std::uint32_t tag) : mTag(tag) {}
    std::uint32_t tag() const { return mTag; }
    void setTag(std::uint32_t tag) { mTag = tag; }

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNodeAttrib& source) override;
    int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNodeAttrib*& out) const override;

private:
    std::uint32_t mTag = 0;
};

// Links a node of the editable graph to the path node it was copied from. Flag 1:
// inserted in the input; flag 2: the row changed its kind.
class TsFwTrackingGNodeAttrib : public TsFwDirectedGNodeAttrib {
    FW_DECLARE_DATABASE_MEMBERS(TsFwTrackingGNodeAttrib);

    enum : std::uint32_t { kInserted = 1, kKindChanged = 2 };
    TsFwTrackingGNodeAttrib() = default;
    TsFwTrackingGNodeAttrib(TsMeDirectedGraphNode* own, TsMeDirectedGraphNode* tracked, std::uint32_t flags)
        : mOwn(own), mTracked(tracked), mFlags(flags)
    {
    }
    TsMeDirectedGraphNode* trackedNode() const { return mTracked; }
    TsMeDirectedGraphNode* ownNode() const { return mOwn; }
    void setOwnNode(TsMeDirectedGraphNode* n) { mOwn = n; }
    bool isFlagSet(std::uint32_t bits) const { return (mFlags & bits) != 0; }
    std::uint32_t flags() const { return mFlags; }
    // Whether the bit was set already.
    bool setFlag(std::uint32_t bits);
    int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNodeAttrib*& out) const override;

private:
    TsMeDirectedGraphNode* mOwn = nullptr;
    TsMeDirectedGraphNode* mTracked = nullptr;
    std::uint32_t mFlags = 0;
};

// The fillet at a polyline corner: its radius (by the variant) and the working values
// the polyline graph computes at each fit.
class TsFwFilletGNodeAttrib : public TsFwDirectedGNodeAttrib {
    FW_DECLARE_MEMBERS(TsFwFilletGNodeAttrib);

    double setback() const { return mSetback; }
    void setSetback(double d) { mSetback = d; }
    double segmentLength() const { return mSegmentLength; }
    void setSegmentLength(double d) { mSegmentLength = d; }
    double azimuth() const { return mAzimuth; }
    double elevation() const { return mElevation; }
    void setAngles(double azimuth, double elevation) { mAzimuth = azimuth, mElevation = elevation; }
    void setAzimuth(double a) { mAzimuth = a; }

    virtual void getString(TsMeDBString& out) const = 0;
    virtual Fw::Status getValue(double& r) const = 0;
    virtual Fw::Status setValue(double r) = 0;
    // Radius 0 (no fillet) or a fillet that was applied.
    bool isValid() const;

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;

protected:
    void copyWorkingValues(const TsFwFilletGNodeAttrib& from);

private:
    double mSetback = 0;
    double mSegmentLength = 0;
    double mAzimuth = 0;
    double mElevation = 0;
};

class TsFwFilletStringGNodeAttrib : public TsFwFilletGNodeAttrib {
    FW_DECLARE_DATABASE_MEMBERS(TsFwFilletStringGNodeAttrib);

    TsFwFilletStringGNodeAttrib() = default;
    explicit TsFwFilletStringGNodeAttrib(double radius);

    void getString(TsMeDBString& out) const override { out = mRadius; }
    // 5000 (nothing stored) when the text does not evaluate; any value is taken.
    Fw::Status setString(const TsMeDBString& text);
    Fw::Status getValue(double& r) const override;
    Fw::Status setValue(double r) override;
    void copyFillet(const TsFwFilletStringGNodeAttrib& from);

    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNodeAttrib& source) override;
    int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNodeAttrib*& out) const override;

private:
    TsMeDBString mRadius = "0.0";
};

class TsFwFilletParamGNodeAttrib : public TsFwFilletGNodeAttrib {
    FW_DECLARE_DATABASE_MEMBERS(TsFwFilletParamGNodeAttrib);

    const DbRef<TsFwParam>& radiusParameter() const { return mRadius; }
    void getString(TsMeDBString& out) const override;
    Fw::Status getValue(double& r) const override;
    // 5005 when the parameter does not take it.
    Fw::Status setValue(double r) override;

    Fw::Status setScaleFlag() override;
    Fw::Status scanRefs(std::set<TsDbObjectId>& refs) const override;
    // A fillet that lost its parameter gets one of "0.0" back.
    int audit(TsMeAuditContext* context, TsFwPointListDAG* graph) override;
    int resolveReferences(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb) override;
    Fw::Status disconnectAndErase(TsFwPointListDAG* graph, TsFwPositionGraphNode* node) override;

    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                  const TsMeDirectedGraphNodeAttrib& source) override;
    int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNodeAttrib*& out) const override;

private:
    DbRef<TsFwParam> mRadius;
};
