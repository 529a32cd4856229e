#pragma once
// The protocol extensions through which the referencing library asks a
// sketch resolver for its point, line, arc or ellipse. The sketch folder
// hands their makers to the module's protocol-extension holder at load. They
// are plain implementations of the protocol classes, with no run-time class
// of their own.
#include <kd/TsRfXGeom.h>

class TsFwSketchPointResXPoint : public TsRfXPoint {
public:
    int point(const TsDbObject* object, TsGePoint3d& out, TsRfContext* context) const override;
};

class TsFwSketchLineResXLine : public TsRfXLine {
public:
    int line(const TsDbObject* object, TsGeLine3d& out, TsRfContext* context) const override;
};

class TsFwSketchCircArcResXCircArc : public TsRfXCircArc {
public:
    int arc(const TsDbObject* object, TsGeCircArc3d& out, TsRfContext* context) const override;
};

class TsFwSketchEllipseResXEllipse : public TsRfXEllipse {
public:
    int ellipseArc(const TsDbObject* object, TsGeEllipArc3d& out, TsRfContext* context) const override;
};

class TsFwPartSketchPlaneAxisResXLine : public TsRfXLine {
public:
    int line(const TsDbObject* object, TsGeLine3d& out, TsRfContext* context) const override;
};

namespace FwSketchResX {
// Gives rows 1 to 5 of the protocol-extension holder their makers (once).
void install();
} // namespace FwSketchResX
