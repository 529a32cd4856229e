#pragma once
// Work feature commands of the front end: KVWORKPLANE and KVWORKAXIS.
#include <tsdb/TsDbObjectId.h>

#include <string>

class FACE;
class TsEdCommandStack;
class TsFwPart;
template <class T>
class DbRef;

namespace fwui {
// The work axis on the centre line of a cylindrical (or conical) face of the part,
// shown and pickable when shown; null with the reason in why.
TsDbObjectId faceAxis(const DbRef<TsFwPart>& part, FACE* face, bool shown, std::string& why);
// The same for a face picked now.
TsDbObjectId pickFaceAxis(const DbRef<TsFwPart>& part, bool shown, std::string& why);
} // namespace fwui

void registerKvWork(TsEdCommandStack* stack, const char* group);
