#pragma once
// Which point of a geometry is meant, filed as one byte. A curve record's
// implicit point names its start, end, centre or middle; a constraint names the
// first or second end of a line, or the geometry node itself (value 2).
enum TsFwImplicitPointType : unsigned char {
    kStartPoint = 0,
    kEndPoint = 1,
    kCenterPoint = 2,
    kMidPoint = 3,
    kTsFwLineStartPoint = kStartPoint,
    kTsFwLineEndPoint = kEndPoint,
    kTsFwGeometryItself = kCenterPoint,
};
