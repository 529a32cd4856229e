#pragma once
// The modeller's client dimension of a drawing view: the drawing manager's id
// (owner part, parameter, source object) with the chain of combines through
// which the part is shown and whether the part is mirrored. Its kinds build
// the host dimension; recording it with its parameter is shared here.
#include "sketch/TsFwSketchGeomRes.h"

#include <kd/TsKdClientDimId.h>

class TsFwClientDimId : public TsKdClientDimId {
public:
    // What `addParameterData` answers when the data cannot be recorded.
    static constexpr int kParameterDataFailed = 7000;

    TsFwClientDimId(const TsDbObjectId& owner, const TsDbObjectId& parameter, const TsDbObjectId& source,
                    FwCombineChain instancePath);

    const FwCombineChain& instancePath() const { return mPath; }
    bool mirrored() const { return mMirrored; }
    void setMirrored(bool on) { mMirrored = on; }

    // Marks the host dimension with the owner part and the parameter (the
    // sketch-dimension extended data); 7000 when that fails, else 0.
    int addParameterData(const TsDbObjectId& dimension) override;

protected:
    // Moves a built dimension to where the instance path shows the part;
    // false when the path cannot be followed or the dimension does not move.
    bool moveByInstancePath(const TsDbObjectId& dimension) const;

private:
    FwCombineChain mPath;
    bool mMirrored = false;
};
