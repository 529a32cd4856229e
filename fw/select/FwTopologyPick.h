#pragma once
// Turning a pick into faces and edges of a part instance's body: the faces a
// view ray through the cursor crosses (for a pick over no entity), and the
// faces and edges behind the host's selection marker of a picked part.
#include "depmgr/FwStatus.h"
#include "part/FwPartPick.h"
#include "part/TsFwPartInstance.h"

#include <gkr/transf.h>
#include <tsge/TsGeVector3d.h>

namespace FwSelect {
// Statuses of the topology picks beside Fw::Status's own.
constexpr Fw::Status kNoPointOnFace = static_cast<Fw::Status>(5026);
constexpr Fw::Status kManyFaces = static_cast<Fw::Status>(5041);
// The current document's active part instance (empty without one), which the
// active-part-only picks compare with.
TsFwPartInstance activePartInstance();
} // namespace FwSelect

class EDGE;
class ENTITY_LIST;
class FwSelection;
class FwSelectionSet;
class FACE;
class VERTEX;

// A pick of a part (or of a part inside block references) at a point, without
// a selection marker: it names no face or edge, so the view ray through the
// pick point decides what is under it, as for a pick over no entity.
bool isMarkerlessPartPick(const TsFwPickInfo& record);
// A record naming a part, picked directly or inside block references.
bool isPartRecord(const TsFwPickInfo& record);
// A pick over the model: no record (a point over nothing), or a part picked at
// a point, whose marker names the face or edge under it. Callers resolve the
// marker first and may still look along the view ray through the point.
bool isModelPick(const TsFwPickList& picks);
// A pick inside the faces of a part: no record, or parts picked at a point whose
// markers name faces, no edge. The faces the view ray through the point crosses
// are the candidates (the user may cycle past the nearest to a hidden one).
bool isPickInsideFaces(const TsFwPickList& picks);

// Face kinds of a face mask: 1 plane, 2 cone, 4 sphere, 8 torus, 16 any other
// surface (255: every face). A face without a surface never passes.
bool faceMatchesTypeMask(const FACE* face, int mask);
// Edge kinds: 1 straight, 2 circle, 4 ellipse, 16 any other curve.
bool edgeMatchesTypeMask(const EDGE* edge, int mask);

// The view direction from the viewer into the scene in world coordinates
// (VIEWDIR and the UCS origin taken to the world); false when the host cannot
// tell or the direction is not finite.
bool getViewDirection(TsGeVector3d& direction);
// The pick box's half size in drawing units (PICKBOX pixels of SCREENSIZE over
// VIEWSIZE, times 1.414); 0 when the host cannot tell.
double getPickBoxSize();

// The faces of the instance's body hit by the view ray through the cursor
// (ray radius 0.001), appended nearest first: 0 when some were found, 5000
// when none or the part has no body, 5001 when the kernel's ray test failed.
Fw::Status getFacesUnderCursor(ENTITY_LIST& faces, const TsFwPartInstance& instance, int faceMask,
                               const TsGePoint3d& cursor);
// The first edge behind a record's marker that passes the mask, with the
// instance of its part: 0, or 5000 when no record gives one.
Fw::Status getEdgeFromPick(const TsFwPickList& picks, EDGE*& edge, TsFwPartInstance& instance, int edgeMask,
                           int activeOnly, int allowExternal);
// A face: in cursor mode (useCursor, no records) the faces under the cursor
// of the visible instances; else the faces of a picked edge (several only with
// allowSeveral, else 5041), else the face behind a record's marker. Between
// several faces the user chooses. 0, 5000, 5014 (cancelled) or 5041.
Fw::Status getFaceFromPick(const TsFwPickList& picks, FACE*& face, TsFwPartInstance& instance, int faceMask,
                           int activeOnly, int useCursor, int allowSeveral, int allowExternal);
// Lets the user walk the candidate faces (highlighted in turn) and accept one:
// 0 with the face, 5014 when cancelled, 5000 for an empty list.
Fw::Status chooseFaceFromList(const TsFwPartInstance& instance, const ENTITY_LIST& candidates, FACE*& face);

// Reads one pick from the user into the list: a record for a picked entity.
// A point answer on a part (directly or inside block references) picks the
// part with the host's selection marker of what lies under the point: the
// edge within the pick box nearest the viewer, else the first face the view
// ray meets, which the topology picks resolve. A point over anything else is
// a pick over the model: the records stay empty and the view ray through the
// point finds what lies under it. The host status: TSRT_NORM, TSRT_NONE
// (Enter), TSRT_KWORD (a keyword of the caller's tsedInitGet) or TSRT_CANCEL
// (also when no answer is left).
int readPickList(const char* prompt, TsFwPickList& picks);
// The same, but a point answer on any entity picks that entity, as an entity
// pick at the point would; only a point over no entity is a pick over the
// model.
int readEntityOrModelPick(const char* prompt, TsFwPickList& picks);
// Asks for a face until one is picked ("Select face: " without a prompt):
// the faces under the cursor, the faces of a picked edge or the face behind
// the pick's marker, the user choosing between several. 0 with the face and
// its instance, 5021 for no input, 5014 when cancelled.
Fw::Status pickFace(FACE*& face, TsFwPartInstance& instance, const char* prompt, unsigned short mask, int activeOnly,
                    TsGePoint3d* pickPoint);
// The edge of the instance's body nearest the view ray through the cursor,
// within the pick box (its distance from the ray in world units): 0, or 5000
// when none lies that near or the part has no body.
Fw::Status getEdgeUnderCursor(EDGE*& edge, const TsFwPartInstance& instance, int edgeMask, const TsGePoint3d& cursor,
                              double& distance);
// The view of a pick in the instance's own coordinates (view to part), as the
// kernel's outline computations take it: the pick's view transform when it
// carries one, else the current view direction (the host's point picks carry
// none). False when the host cannot tell.
bool getPickViewTransform(const TsFwPickList& picks, const TsFwPartInstance& instance, transf& view);
// The outline edge of a curved face, as the current view shows it, that
// passes within the pick box of the view ray through the pick ("DISPSILH"
// must be 1): the face behind the pick's marker, or for a pick that names no
// face (a point over the model) the first face with such an outline of the
// body of the instance passed in (the active part's when it is not valid).
// 0 with the instance, the face, the edge and the face's outline edges (the
// caller's: release them with loseSilhouetteEdge);
// 5000 when none (nothing left to release), 5001 when the kernel failed, or
// the face pick's own status.
Fw::Status getSilhouetteFromPick(const TsFwPickList& picks, int edgeMask, TsFwPartInstance& instance, FACE*& face,
                                 EDGE*& edge, ENTITY_LIST& silhouettes);

// The edge of a visible part (with activeOnly, of the active part) nearest the
// view ray through a point picked over the model, within the pick box: 0 with
// the edge and its instance, 5000 when none lies that near.
Fw::Status getEdgeUnderPickPoint(const TsGePoint3d& point, EDGE*& edge, TsFwPartInstance& instance, int mask,
                                 int activeOnly);
// Asks for an edge until one is picked ("Select edge: " without a prompt): the
// edge behind the pick's marker, or for a point over the model the edge of a
// visible part nearest the view ray through it. 0 with the edge and its
// instance (edge null for a pick over nothing with allowNone), 5021 for no
// input, 5014 when cancelled.
Fw::Status pickEdge(EDGE*& edge, TsFwPartInstance& instance, const char* prompt, unsigned short mask, int activeOnly,
                    TsGePoint3d* pickPoint, int allowNone);

// The vertex a pick means: the end of the picked edge (for a point over the
// model, the edge nearest the view ray) nearest the pick on the screen.
// choice 0: the nearer end, or none when the edge's middle is nearer still;
// 1 the start, 2 the end vertex (3 and 4 are refused). Closed edges have no
// vertex to offer. 0, or 5000.
Fw::Status getVertexFromPick(const TsFwPickList& picks, VERTEX*& vertex, TsFwPartInstance& instance, int activeOnly,
                             int choice);
// Asks for a vertex until one is picked ("Select vertex: " without a prompt):
// 0 with the vertex and its instance (vertex null for a pick over nothing
// with allowNone), 5021 for no input, 5014 when cancelled.
Fw::Status pickVertex(VERTEX*& vertex, TsFwPartInstance& instance, const char* prompt, int activeOnly,
                      TsGePoint3d* pickPoint, int allowNone);
// getSilhouetteFromPick for a face of a part reached through block
// references: the first record whose path holds a part inside references.
// 5000 when no record does.
Fw::Status getSilhouetteFromNestedPick(const TsFwPickList& picks, int edgeMask, TsFwPartInstance& instance, FACE*& face,
                                       EDGE*& edge, ENTITY_LIST& silhouettes);
// The outline edge of the face next to a selection's edge (the first face
// the set finds behind the selection's marker, in the instance) that passes
// within the pick box of the current view's line through the selection's
// pick point ("DISPSILH" must be 1). 0 with the face, the edge and the face's
// outline edges (the caller's); 5000 when none, 5001 when the kernel failed.
Fw::Status getSilhouetteFromSelection(FwSelectionSet* set, FwSelection* selection, TsFwPartInstance instance,
                                      FACE*& face, EDGE*& edge, ENTITY_LIST& silhouettes);
