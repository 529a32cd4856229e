#pragma once
// Prompts that pick a work feature (through its display entity), and the
// pick-or-make prompts that either pick one of the active part or make a new
// one there: on a world plane, a world axis or the current UCS chosen by
// keyword, or on a planar face, a straight edge or a cylindrical face picked.
//
// Every prompt asks again after an answer that picks nothing usable (with a
// message), once per answer: a script that runs out of answers cancels.
// Enter gives 5021 and a cancel 5014 unless said otherwise.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPartInstance.h"

#include <tsge/TsGePoint3d.h>

class FACE;
class TsFwDatumAxis;
class TsFwDatumPlane;
class TsFwDatumPoint;

namespace FwSelect {
// A work feature picked where only the active part's may be.
constexpr int kNotActivePartMessage = 1103;
} // namespace FwSelect

// A work plane, work axis or sketched work point picked ("Select work
// feature: " without a prompt). 0 with it; 5000 for a pick over nothing with
// allowNone. A feature of another part than the active one with activeOnly
// is refused (message 1103) and asked again.
Fw::Status pickDatumPlane(DbRef<TsFwDatumPlane>& plane, const char* prompt, int activeOnly, TsGePoint3d* pickPoint,
                          int allowNone);
Fw::Status pickDatumAxis(DbRef<TsFwDatumAxis>& axis, const char* prompt, int activeOnly, TsGePoint3d* pickPoint,
                         int allowNone);
Fw::Status pickWorkPoint(DbRef__TsFwFeature& point, const char* prompt, int activeOnly, TsGePoint3d* pickPoint,
                         int allowNone);

// A face of the active part (any kind: cycling between the faces under the
// cursor) or a work plane (of the active part with activeOnly, else of any
// part). 0 with the face (and its instance, when asked) or the plane, the
// other output null; 5014 when cancelled. Enter is asked again, or with
// allowNone gives 5021.
Fw::Status pickDatumPlaneOrFace(FACE*& face, DbRef<TsFwDatumPlane>& plane, const char* prompt, int activeOnly,
                                TsGePoint3d* pickPoint, TsFwPartInstance* faceInstance = nullptr, int allowNone = 0);

// A work plane of the active part, picked or made: worldXy, worldYz, worldZx
// (the world planes) and Ucs (the current UCS's XY plane) make a fixed work
// plane that lies where the world (or UCS) plane lies, whatever the part's
// placement; a planar face picked makes a work plane on it that follows it.
// 0 with the plane, 5021 for Enter, 5014 when cancelled, 5000 for another
// keyword of the caller.
Fw::Status pickOrMakeDatumPlane(DbRef<TsFwDatumPlane>& plane, TsGePoint3d* pickPoint);
// A work axis of the active part, picked or made: worldX, worldY, worldZ
// make a fixed axis along the world axis; a straight edge picked makes a
// fixed axis along it, a cylindrical (conical, toroidal) face one on its
// centre line that follows the face. 0 with the axis (null for a pick over
// nothing with allowNone), 5014 when cancelled, 5000 for another keyword.
Fw::Status pickOrMakeDatumAxis(DbRef<TsFwDatumAxis>& axis, TsGePoint3d* pickPoint, int allowNone);
// A work point of the active part picked. A vertex picked would make a work
// point on it, a kind this build has no class for: it is told so and asked
// again. 0 with the point (null for a pick over nothing with allowNone), 5021
// for Enter, 5014 when cancelled.
Fw::Status pickOrMakeDatumPoint(DbRef<TsFwDatumPoint>& point, TsGePoint3d* pickPoint, int allowNone);

// A new work axis of the part on the centre line of the face (a face of its
// body that has one), shown when asked; null with the reason otherwise.
TsDbObjectId makeFaceAxis(const TsDbObjectId& part, FACE* face, bool shown, std::string& why);
