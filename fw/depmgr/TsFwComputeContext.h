#pragma once
// The role in which a node is computed: the instance transform, the chain of
// parent features through which the compute was reached, and whether a
// caller computing several instances may go on after one fails. Nodes test
// the class of the context they get (normal, tool body, instance).
#include "app/FwRxClass.h"
#include "feature/TsFwParentFeatureIdList.h"

#include <tsdb/TsRxObject.h>
#include <tsge/TsGeMatrix3d.h>

class BODY;
class TsFwPart;
class box;
template <class T>
class DbRef;

class TsFwComputeContext : public TsRxObject {
    FW_DECLARE_MEMBERS(TsFwComputeContext);

    TsFwComputeContext() = default;
    TsFwComputeContext(const TsFwComputeContext& other);
    // Copies transform, list and flag; the class of the target stays.
    TsFwComputeContext& operator=(const TsFwComputeContext& other);
    ~TsFwComputeContext() override;

    virtual const TsGeMatrix3d& instanceTransform() const { return mTransform; }
    virtual const TsFwParentFeatureIdList& parentFeatureIdList() const { return mParents; }
    bool permitComputeFailures() const { return mPermitFailures; }

    // The body features cut and add to: the first tool body a computing
    // pattern stacked, else the part's body. 5000 (body null) when there is none.
    static Fw::Status getRootBlankBody(const DbRef<TsFwPart>& part, BODY*& body);
    // The kernel box of that body, untransformed; 5000 without one.
    static Fw::Status getRootBlankBodyBox(const DbRef<TsFwPart>& part, box& out);

protected:
    TsFwComputeContext(const TsGeMatrix3d& transform, const TsFwParentFeatureIdList& parents, bool permit);

private:
    TsGeMatrix3d mTransform;
    TsFwParentFeatureIdList mParents;
    bool mPermitFailures = false;
};
