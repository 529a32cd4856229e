#pragma once
// Visual feedback of the commands that leaves the drawing as it is: kernel edges drawn
// as temporary polylines, vectors or (on request) host lines, arrows on the corners of
// a plane, the erasure of display entities, and the flush that draws changed bodies
// now and leaves no trace of that drawing in the kernel's history. Errors are not
// reported: an edge that cannot be sampled is simply not drawn.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>

#include <vector>

class EDGE;
class ENTITY_LIST;
class TsDbEntity;
class TsImLinearArrow;
class TsImPline;
class plane;

namespace FwSelect {

// One polyline per list entry (removed entries included) into out, each edge with
// sample points drawn in the colour; an empty list leaves out as it was. The caller
// erases the array with clear_edgeset.
void draw_edgeset(const ENTITY_LIST& edges, short color, TsImPline*& out);
// The same with every edge carried by m first (the edge itself does not move).
void draw_edgeset(const ENTITY_LIST& edges, const TsGeMatrix3d& m, short color, TsImPline*& out);
// Deletes the array (each polyline taken off the screen); null afterwards.
void clear_edgeset(TsImPline*& plines);

// The edge's samples into the polyline, drawn in the colour when there are two or more.
void draw_edge(EDGE* edge, short color, TsImPline& pline);
void draw_edge(EDGE* edge, short color, const TsGeMatrix3d& m, TsImPline& pline);
// The edge as temporary vectors in user coordinates, or (makeLines nonzero) as host
// lines of the colour in model space whose ids are appended to lines (which must
// then be given; without it nothing is made).
void draw_edge(EDGE* edge, short color, int makeLines, std::vector<TsDbObjectId>* lines);

// Five arrows along the plane's normal (reversed when flip is nonzero), scale 0.15:
// on corners 0 to 3, then on the centre (the middle of corners 0 and 2).
void draw_plane_outline_arrows(const plane& pl, const TsGePoint3d corners[4], TsImLinearArrow arrows[5], int flip);

// Erases every display entity of the array in order, empties it and flushes.
void eraseDisplays(DbRefTsMeValArray<TsDbEntity>& displays);
void undisplayConstraints(DbRefTsMeValArray<TsDbEntity>& displays);

// Draws what changed now. With DISPSILH 1 the host's delete-bulletins setting is held
// off meanwhile; it and the kernel (the board the flush opens, rolled back to where it
// stood) are put back on every path, an exception of the drawing included.
void FwFlushGraphics();

// The edge's sample points in model space (see the kernel's edge sampling).
std::vector<TsGePoint3d> edgeSamples(EDGE* edge);

} // namespace FwSelect
