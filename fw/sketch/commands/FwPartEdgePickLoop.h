#pragma once
// The user picks edges of the active part one at a time to close an open
// sketch (mode 0) or to extend a split line (mode 1); Enter hands them all to
// the edge projection. Installed as the profile's part-edge pick.
#include "depmgr/FwStatus.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/TsFwConstrainedGeometry.h"

class TsFwConstraintGroup;

// 0 when the projection took the edges, 5000 when it did not, 5021 for Enter
// before any edge, 5014 when cancelled (nothing reaches the sketch). Picks of
// another part instance (messages 25, 27) or of no part edge (26) are refused
// and asked again. Highlights and previews are taken off on every exit.
Fw::Status pickPartEdgesInModel(const DbRef<TsFwConstraintGroup>& group, TsFwConstrainedGeometryTsMeDbRefArray& geometry,
                                TsFwProfileDescriptorTsMePtrList& out, int mode);
