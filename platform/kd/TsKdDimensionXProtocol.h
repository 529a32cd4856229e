#pragma once
// The protocol through which the library asks a host dimension's class how the
// dimension's text shows in drawing views, and links a dimension to the parameter
// that drives it. A modelling module attaches its implementation to the dimension
// class (queryX finds it); the defaults do nothing.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

class TsDbDimension;
class TsDbObject;

class TsKdDimensionXProtocol : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsKdDimensionXProtocol);

    // Display modes of a dimension's text in a view: 0 its own text (or the
    // measurement), 1 the driving parameter's name, 2 name=expression.
    virtual void setDimViewDisplay(TsDbDimension* dimension, int mode);
    virtual void refreshDimViewDisplay(TsDbDimension* dimension);
    virtual void attachDimensionData(bool isParameter, TsDbObject* object, const TsDbObjectId& part,
                                     const TsDbObjectId& parameter);
};
