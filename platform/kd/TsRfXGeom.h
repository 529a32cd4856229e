#pragma once
// Protocol classes through which the referencing library asks any object for
// its point, line, circle or arc, or ellipse: a client module attaches an
// implementation to its resolver class (queryX on the object's class finds
// it). Each answers an engine status (TsMe::Status).
#include <tsdb/TsRxObject.h>

class TsDbObject;
class TsGeCircArc3d;
class TsGeEllipArc3d;
class TsGeLine3d;
class TsGePoint3d;
class TsRfContext;

class TsRfXPoint : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsRfXPoint);
    virtual int point(const TsDbObject* object, TsGePoint3d& out, TsRfContext* context) const = 0;
};

class TsRfXLine : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsRfXLine);
    virtual int line(const TsDbObject* object, TsGeLine3d& out, TsRfContext* context) const = 0;
};

class TsRfXCircArc : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsRfXCircArc);
    virtual int arc(const TsDbObject* object, TsGeCircArc3d& out, TsRfContext* context) const = 0;
};

class TsRfXEllipse : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsRfXEllipse);
    virtual int ellipseArc(const TsDbObject* object, TsGeEllipArc3d& out, TsRfContext* context) const = 0;
};
