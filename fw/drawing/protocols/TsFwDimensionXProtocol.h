#pragma once
// What host dimensions give the drawing manager's views, attached to the dimension
// class while the module is loaded: a sketch dimension's display mode, kept as
// extended data "FW_DIMVIEWDISP" (mode 0 never stored), applied to its text; and
// the link from a host dimension to its driving parameter.
#include "app/FwRxClass.h"

#include <kd/TsKdDimensionXProtocol.h>

class TsFwDimensionXProtocol : public TsKdDimensionXProtocol {
public:
    FW_DECLARE_MEMBERS(TsFwDimensionXProtocol);

    // Nothing for a dimension that is not a sketch's ("FW_SKETCHDIM").
    void setDimViewDisplay(TsDbDimension* dimension, int mode) override;
    // The stored mode applied again (a value out of 0..2 as 0).
    void refreshDimViewDisplay(TsDbDimension* dimension) override;
    // With isParameter the object records the parameter; else its sketch-dimension
    // data goes.
    void attachDimensionData(bool isParameter, TsDbObject* object, const TsDbObjectId& part,
                             const TsDbObjectId& parameter) override;
};
