#pragma once
// The client dimension of one sketch dimension: the dimension builds its own
// host dimension and references for the view (buildDrawingDimDefn), which is
// then moved to where the instance path shows the part.
#include "sketch/TsFwClientDimId.h"

class TsFwConstrainedSketch;
class TsFwExplicitConstr;

class TsFwConstrDimId : public TsFwClientDimId {
public:
    // The part, the dimension's parameter, the dimension and its sketch; the
    // id takes the part's mirrored flag.
    TsFwConstrDimId(const TsDbObjectId& part, const TsDbObjectId& parameter, const TsDbObjectId& constraint,
                    const TsDbObjectId& sketch, FwCombineChain instancePath);

    const TsDbObjectId& sketch() const { return mSketch; }
    // The host dimension of the last build; null before one succeeds.
    const TsDbObjectId& dimension() const { return mDimension; }

    // Null for a constraint that is no dimension, one without a dimension
    // info or whose info is not to be drawn, or when the dimension builds none.
    TsKdClientDimDef* buildDimDefinition(TsDbDatabase* database) override;

private:
    TsDbObjectId mSketch;
    TsDbObjectId mDimension;
};
