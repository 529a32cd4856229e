#pragma once
// The host's SVG writer (SVGOUT's) drawing a layout's paper space on its sheet.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>

#include <string>
#include <vector>

class TsDbDatabase;

// A curve drawn on the sheet besides the layout's entities: points on the paper, an
// SVG class naming its kind ("visible", "hidden"; dimensions get "dim"), dashed or not.
// With text, the curve is that text written at its first point.
struct TsRnSvgCurve {
    std::vector<TsGePoint3d> points;
    bool closed = false;
    std::string cssClass;
    bool dashed = false;
    std::string text;
    double textHeight = 2.5;
};

// The sheet in millimetres, its lower left corner at 0,0 of the paper.
struct TsRnSvgSheet {
    double width = 0, height = 0;
};

// Writes one self-contained SVG file: an XML header, width and height in millimetres,
// a viewBox in paper units, white background, the entities of the paper-space record
// `space` and the curves. False with why (nothing written) for a layout that does not
// open, a sheet without size, a coordinate that is not a number or a file that cannot
// be written.
bool tsrnWriteSheetSvg(TsDbDatabase* db, const TsDbObjectId& space, const std::vector<TsRnSvgCurve>& curves,
                       const TsRnSvgSheet& sheet, const std::string& file, std::string& why);
