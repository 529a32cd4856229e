#pragma once
// The library's cutting of sectioned views. The view's bodies are copied, the copies
// cut with tool bodies (the originals stay as they were), and the faces each cut made
// are found through a mark the library puts on every face of a tool before the
// subtraction: the boolean carries a face's entity, and its attributes with it, to
// its images (pieces of a split face are marked too). Those of them that are planar
// and face the viewer are hatched.
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <string>
#include <utility>
#include <vector>

class BODY;
class box;
class FACE;
class TsKdDwgView;
class TsKdSection;

// The box around the blanks (model space); false when there is no blank.
bool tskdBlanksBox(const std::vector<BODY*>& blanks, box& all);
// Marks every face of the tool as a cut face to be (and its pieces).
void tskdMarkToolFaces(BODY* tool);
bool tskdIsCutFace(const FACE* face);
// Subtracts the tool (consumed, its faces marked first) from the blank; false when
// the kernel refuses (the blank is then as it was and the tool is deleted).
bool tskdSubtractTool(BODY* tool, BODY* blank);

// The library's offset tool: the cut line's points (model space, in order) seen
// along the parent view's direction `parentDir`, its first and last segments
// lengthened beyond `lo`..`hi` (the bodies' box) so that no face of the tool lies on
// a face of a body, closed on the viewer's side (against `viewDir`) and swept
// through the box along `parentDir`. A half cut keeps to the start side of the
// plane through the line's middle, square to it (one segment only). Null with
// `why` for a line of fewer than two points or of segments of no length, end
// segments not square to the view direction, or a view direction not square to
// the parent's.
BODY* tskdOffsetTool(const std::vector<TsGePoint3d>& points, const TsGeVector3d& viewDir,
                     const TsGeVector3d& parentDir, const TsGePoint3d& lo, const TsGePoint3d& hi, bool half,
                     std::string& why);

// The wire's vertices in chain order (model space); empty for no wire.
std::vector<TsGePoint3d> tskdWirePoints(BODY* wire);

// The library's own cut of a section (TsKdSection::applyToolBodiesToBlankBodies):
// the section's cut-line wire made an offset tool for the view and its parent, one
// copy subtracted from each blank. TsKdSection::kCutOk or kCutFailed with `why`.
int tskdOffsetCut(const TsKdSection& section, const TsKdDwgView& view, std::vector<BODY*>& blanks,
                  std::string& why);

// The hatch of a cut body seen along `viewDir`: its cut faces that are planar and
// face the viewer (normal against the view direction within 1e-6); regions are the
// sets of such faces joined by shared edges; the area is the faces' own.
struct TsKdHatch {
    int regions = 0;
    double area = 0;
    int cutFaces = 0; // every face the cut made, hatched or seen edge-on
};
TsKdHatch tskdHatchOf(BODY* body, const TsGeVector3d& viewDir, std::vector<FACE*>* hatched = nullptr);

// The hatch pattern of section views: lines at `angle` (radians, to the sheet's x
// axis) `spacing` apart on the sheet (millimetres). False (the last pattern kept) for
// a spacing not above 0 or above 1000, or numbers that are not finite.
bool tskdSetHatchPattern(double spacing, double angle);
double tskdHatchSpacing();
double tskdHatchAngle();
// No face gets more hatch lines than this; one that would is left unhatched.
constexpr int kTsKdMaxHatchLines = 100000;

// The hatch lines of the faces (planar, facing the viewer) seen with the sheet axes x
// and y at `scale`: segments in model space on the faces, clipped to each face's
// boundary (even-odd, holes left out). False when a face would need more than
// kTsKdMaxHatchLines lines (that face gets none).
using TsKdSegment = std::pair<TsGePoint3d, TsGePoint3d>;
bool tskdHatchLines(const std::vector<FACE*>& faces, const TsGeVector3d& x, const TsGeVector3d& y, double scale,
                    std::vector<TsKdSegment>& out);
