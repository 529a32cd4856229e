#pragma once
// Further editor services: running commands from code, the main and document windows,
// and window-message hooks.
#include <tsrn/TsRnCodes.h>
#include <win/WinUser.h>

#include <cstdint>
#include <vector>

// Runs a command with its answers, given as (type, value) pairs ended by 0: TSRT_STR
// text, TSRT_SHORT/TSRT_LONG integers, TSRT_REAL reals, TSRT_POINT/TSRT_3DPOINT points
// (or a TSRT_LB list of two or three numbers), TSRT_NONE or TSRT_NIL an Enter. The
// answers are the command's whole input. TSRT_NORM when the command ended or was
// cancelled, TSRT_ERROR otherwise (unknown, failed, refused).
int tsedCommand(int type, ...);
// The same with a result-buffer list.
int tsedCmd(const resbuf* args);

// Window handles of the host (never shown; stable for the process).
HWND tdsw_tsrnMainWnd();
HWND tdsw_tsrnDocWnd();

// Message hooks. A watch hook sees each message; a filter hook may consume it by
// returning true. Registering returns false for a null or already registered hook.
typedef void (*TsEdWatchWinMsgFn)(const MSG* msg);
typedef bool (*TsEdFilterWinMsgFn)(MSG* msg);
bool tsedRegisterWatchWinMsg(TsEdWatchWinMsgFn fn);
bool tsedRemoveWatchWinMsg(TsEdWatchWinMsgFn fn);
bool tsedRegisterFilterWinMsg(TsEdFilterWinMsgFn fn);
bool tsedRemoveFilterWinMsg(TsEdFilterWinMsgFn fn);
// Host side: hands a message to the filters (stopping at the first that consumes it)
// and then, unless consumed, to the watchers. Returns true when consumed.
bool tsrnDispatchWinMsg(MSG& msg);

// Object snap of a point: modes "_end", "_mid", "_cen", "_qua", "_nea", "_ins", "_per"
// (with or without "_", several separated by commas). The nearest snap point of any
// entity of the current space within the aperture (APERTURE pixels at the current view
// size) wins. TSRT_NORM with result, TSRT_ERROR when nothing is in reach or a mode is
// unknown.
int tsedOsnap(const double* point, const char* mode, double* result);

class TsDbObjectId;
class TsGeMatrix3d;
class TsGePoint3d;
class TsGeVector3d;
// The entity of the current space that passes nearest the point within the pick box
// (PICKBOX pixels at the current view size), looking along the view direction; a body
// (3D solid, body, part) is also picked where its faces lie under the point and no
// entity passes within the box (the face nearest the viewer wins). False when none is
// found, or the point is not finite or beyond 1e10. An entity shown by a block
// reference (an attached reference's too) picks the block reference; nested then names
// the entities below it, outermost first, down to the one hit (empty when the hit is no
// nested entity). marker receives the selection marker of the hit (0 when none).
bool tsrnPickAt(const double* point, TsDbObjectId& picked, std::vector<TsDbObjectId>* nested = nullptr,
                std::intptr_t* marker = nullptr);
// The selection marker of what lies under a pick (a world point) on the entity, drawn
// under toWorld (the product of its block transforms): on a body the edge passing
// within the pick box nearest the viewer (its marker i, as the body draws it), else the
// first face the view line crosses (face i as -i); on other entities the marker of the
// line drawn nearest within the box. 0 when nothing lies there, the entity cannot be
// read, or the point is not finite or beyond 1e10.
std::intptr_t tsrnMarkerAt(const TsDbObjectId& id, const TsGeMatrix3d& toWorld, const double* point);
// The view direction (from the viewer into the drawing, unit length): VIEWDIR reversed.
TsGeVector3d tsrnViewDirection();
// Whether picks skip the exact test of an entity that cannot answer: a circle, arc,
// line, point or body whose bounding sphere lies beyond the pick box, or an entity
// whose nearest point (asked without a marker: off bodies the answer does not hang on
// it) is none or lies beyond. On by default; the answers are the same either way.
// Returns the setting before.
bool tsrnPickBounds(bool on);
// How many entities the last pick at a point tested exactly.
std::size_t tsrnPickExactTests();
// How many entities the last pick at a point looked at past the bounding spheres and
// the pass-over tests (those without a sphere, and those within reach).
std::size_t tsrnPickPastBounds();
// How many entities the last pick at a point opened. A circle, arc, line or point
// whose bound an earlier pick read, unchanged since (its change stamp), is not opened
// when that bound puts it beyond the pick box.
std::size_t tsrnPickOpens();
// A point a pick may use: finite and within 1e10.
bool tsrnPickable(const TsGePoint3d& p);
