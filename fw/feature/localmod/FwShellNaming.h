#pragma once
// The kernel side of a shell's compute: the faces tangent-connected to the open
// faces and to the faces with their own thickness, the hollow-face tags that follow
// every face through the kernel's shelling, and the naming of the result's faces.
#include "depmgr/FwStatus.h"

#include <vector>

class ENTITY;
class ENTITY_LIST;
class FACE;
class TsFwHollowFeat;

namespace FwLocalMod {

// The faces joined to the face across smooth edges, the face itself left out.
void tangentFaces(FACE* face, ENTITY_LIST& faces);

// Appends to `faces` the faces tangent-connected to those given (through smooth
// edges); 5000 when one of them has a thickness of its own.
Fw::Status includeTangentFaces(const TsFwHollowFeat& shell, ENTITY_LIST& faces);
// The same for faces with their own thickness: an added face takes the value of the
// face it was found from (values stay parallel to faces, values of unresolved
// faces stay at the end); 5000 when one of them is open.
Fw::Status includeTangentFaces(const TsFwHollowFeat& shell, std::vector<double>& values, ENTITY_LIST& faces);
// A hollow-face tag on every face of the body, open faces flagged; 6 when one cannot be made.
Fw::Status attachHollowFaceAttribs(ENTITY* body, const ENTITY_LIST& open);
// The kernel's callback for a wall made from a face: the wall's tag descends from the face's.
void hollowFaceCopyCallback(ENTITY* original, ENTITY* made);
// Names every face of the shelled body from its hollow-face tag and checks that every
// face and edge curve is named; 5000 when one is not.
Fw::Status nameShellFaces(ENTITY* body, const TsFwHollowFeat& shell);

} // namespace FwLocalMod
