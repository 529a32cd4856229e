#pragma once
// Making and updating drawing views of model objects on a layout. A view shows the
// hidden-line projection of its object's body (a part, a host solid or body) at its
// scale and place on the layout's sheet; its curves keep their keys across updates
// while their source (object path and sub-entity, visibility, order) survives.
#include "TsKdDwgView.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <string>
#include <vector>

class TsDbDatabase;
class TsKdViewEntityFilter;

// The sheet of a layout without a size of its own: A3 across, in millimetres, its lower
// left corner at 0,0 (a layout's size: tsrnLayoutSheet).
constexpr double kTsKdSheetWidth = 420.0;
constexpr double kTsKdSheetHeight = 297.0;
// A body with more faces than this is not projected (the command reports the limit).
constexpr std::size_t kTsKdMaxViewFaces = 20000;

struct TsKdViewOptions {
    int hiddenLineMode = 1; // 0: hidden curves not drawn
    bool tangentEdges = false;
    TsKdDwgView::HlrMethod method = TsKdDwgView::kHlrExact;
    // The view's automatic centre lines (views made from a parent take the parent's).
    bool centerLines = false;
    // Thread annotations (views made from a parent take the parent's).
    bool threads = true;
};

// Statuses are the engine's (TsMe): eOk; eFail with `why` for what the caller gave
// (a direction or scale out of range, a point off the sheet, an object without a body,
// a parent that is not a view) or a projection that failed; nothing is made then.

// A base view of `object` looking along `direction` at `scale` (0 < scale <= 1000),
// the centre of the object's extents at `paperPoint` on the layout `layout`.
int tskdCreateBaseView(TsDbDatabase* database, const TsDbObjectId& object, const TsGeVector3d& direction, double scale,
                       const TsGePoint3d& paperPoint, const TsDbObjectId& layout, const TsKdViewOptions& options,
                       TsDbObjectId& view, std::string& why);
// A base view of the first object `filter` gives when asked (pre, create, post);
// the filter (new, taken in every case) is added to the drawing and owned by the
// view, which asks it again at each update. Nothing is made, the filter neither,
// when it gives no object.
int tskdCreateFilteredBaseView(TsDbDatabase* database, TsKdViewEntityFilter* filter, const TsGeVector3d& direction,
                               double scale, const TsGePoint3d& paperPoint, const TsDbObjectId& layout,
                               const TsKdViewOptions& options, TsDbObjectId& view, std::string& why);
// A base view of `object` turned as the orientation (in the drawing already;
// TsKdBaseViewOr.h) says: looking against its z axis, its x axis across the
// sheet. The view owns the orientation and follows it at each update. Nothing is
// made (the orientation left as it is) for one that does not open or is no turn.
int tskdCreateOrientedBaseView(TsDbDatabase* database, const TsDbObjectId& object, const TsDbObjectId& orientation,
                               double scale, const TsGePoint3d& paperPoint, const TsDbObjectId& layout,
                               const TsKdViewOptions& options, TsDbObjectId& view, std::string& why);
// Adds a view a kind makes itself (placed, its object and layout set; taken in every
// case) to the drawing and projects it; one that cannot be projected is taken out.
int tskdAddAndProjectView(TsDbDatabase* database, TsKdDwgView* view, TsDbObjectId& id, std::string& why);
// A view projected from `parent` to the side of it where `paperPoint` lies (right,
// left, above or below, whichever the point is farthest toward), aligned with it.
int tskdCreateProjectedView(const TsDbObjectId& parent, const TsGePoint3d& paperPoint, TsDbObjectId& view,
                            std::string& why);
// An auxiliary view looking square to the parent's paper direction at `angle`
// (radians; an edge's direction on the sheet), on the side where the point lies.
int tskdCreateAuxView(const TsDbObjectId& parent, double angle, const TsGePoint3d& paperPoint, TsDbObjectId& view,
                      std::string& why);
// An isometric view from a corner of the parent's frame: corner 1 to 8 is right (odd)
// or left, top (1, 2, 5, 6) or bottom, toward the parent's viewer (1 to 4) or away.
int tskdCreateIsoView(const TsDbObjectId& parent, int corner, const TsGePoint3d& paperPoint, TsDbObjectId& view,
                      std::string& why);

// A section view of `parent` looking along `direction` (in the parent's plane), placed
// at the point in line with the parent on the side its viewer stands on; hidden curves
// off. It is not projected yet: the caller gives it its section (tskdSectionView).
int tskdCreateSectionView(const TsDbObjectId& parent, const TsGeVector3d& direction, const TsGePoint3d& paperPoint,
                          TsDbObjectId& view, std::string& why);
// Gives the view its section and projects it cut; on failure the view keeps the
// section it had.
int tskdSectionView(const TsDbObjectId& view, const TsDbObjectId& section, std::string& why);

// Recomputes the view's curves from its object's body. On failure (no body, an object
// that does not open, the projection failing) the view keeps its curves, is marked for
// update and remembers why (lastUpdateError); eFail with `why`.
int tskdUpdateView(const TsDbObjectId& view, std::string& why);
// The views of the drawing (dictionary order).
std::vector<TsDbObjectId> tskdViews(TsDbDatabase* database);
// The views of the drawing whose object is one of `objects`, updated; failures named
// in `failed` (view handle and why).
int tskdUpdateViewsOf(TsDbDatabase* database, const std::vector<TsDbObjectId>& objects,
                      std::vector<std::string>& failed);

// Curves of a view counted as its sheet shows them (pieces continuing one another on
// one line, circle or ellipse count once).
struct TsKdCurveCounts {
    int lines = 0, circles = 0, arcs = 0, ellipses = 0, splines = 0;
    int total() const { return lines + circles + arcs + ellipses + splines; }
};
TsKdCurveCounts tskdCountCurves(const TsKdDwgView* view, bool hidden);

// The cut copy of the body a sectioned view shows, while the view's annotations and
// notes are being made by its update (its curves name the copy's edges and faces);
// null for any other view or at any other time.
class BODY;
BODY* tskdViewCutBodyInUpdate(const TsDbObjectId& view);
