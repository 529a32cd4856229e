#pragma once
// Completing an open sketch with edges of the part: the user picks model
// edges, which come into the sketch's group as geometry bound to them, and
// the loop (mode 0, a closed profile) or the path (mode 1, a split line) the
// sketch then forms is found. The user-interface module installs the pick
// (the sketch commands' pick loop).
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/TsFwConstrainedGeometry.h"

#include <functional>

class TsFwConstraintGroup;

namespace FwProfile {

enum PartEdgeMode { kCloseProfile = 0, kSplitLine = 1 };

// Fills the descriptors and the geometry made of the edges; answers 0, 5000
// or 5014 when the edges do not complete the sketch, anything else when
// nothing was picked.
using PartEdgePicker = std::function<Fw::Status(const DbRef<TsFwConstraintGroup>&, TsFwConstrainedGeometryTsMeDbRefArray&,
                                                TsFwProfileDescriptorTsMePtrList&, int mode)>;
void setPartEdgePicker(PartEdgePicker picker);

// The installed pick, inside a kernel bulletin board; 5024 without one.
Fw::Status pickPartEdgesForProfile(const DbRef<TsFwConstraintGroup>& group, TsFwConstrainedGeometryTsMeDbRefArray& newGeometry,
                                   TsFwProfileDescriptorTsMePtrList& out, int mode);

} // namespace FwProfile
