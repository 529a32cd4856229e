#pragma once
// Command-line input the front-end commands share: a sketch of the active part by
// one of its curves, keywords and numbers within limits.
#include "feature/FwAddFeature.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <string>

class TsDbDatabase;
class TsFwDepMgr;
class TsFwFeature;
class TsFwPart;
template <class T>
class DbRef;
class FACE;

namespace fwui {
// The application's active part; null without one.
DbRef<TsFwPart> activePart();
// The closed-profile sketch of the part holding the picked curve; with Enter, the
// part's last one. Null when there is none or the pick is cancelled.
TsDbObjectId pickSketch(const DbRef<TsFwPart>& part, const char* prompt);
// The same, also taking the keywords: a keyword typed comes back in `keyword`
// (the id is then null); a pick or Enter leaves `keyword` empty.
TsDbObjectId pickSketch(const DbRef<TsFwPart>& part, const char* prompt, const char* keywords, std::string& keyword);
// An open profile of the part on the drawing's XY plane from curves selected now
// ("Select objects:"): one chain, open at both ends, or with severalChains as many
// separate chains as the curves make. Null with the reason in why when the curves
// make none (closedWhy when they close a loop).
TsDbObjectId makeOpenProfile(const DbRef<TsFwPart>& part, const char* closedWhy, std::string& why,
                             bool severalChains = false);
// A keyword of the list (first letters suffice); the default on Enter; empty on cancel.
std::string askKeyword(const char* prompt, const char* keywords, const char* dflt);
// A number typed within [lo, hi]; refused with the limits (divided by factor, with
// the unit) named until one is. False on cancel.
bool askNumber(const char* prompt, double lo, double hi, double factor, const char* unit, double dflt, double& out);
// Join, Cut or Intersect, offering dflt on Enter; empty on cancel.
std::string askOperation(const std::string& dflt);
// The volume feature's operation type for a keyword of askOperation.
int operationType(const std::string& op);
// Yes or No (the default) for flipping the direction; empty on cancel.
std::string askFlip();
// Whether the part has a solid yet (an empty part's first solid becomes its base).
bool partHasBody(const DbRef<TsFwPart>& part);
// A point typed or picked; false on cancel.
bool askPoint(const char* prompt, const double* base, TsGePoint3d& out);
// A direction typed as x,y,z (Enter keeps the given one); refused until it is finite
// and not zero. False on cancel.
bool askNormal(const char* prompt, TsGeVector3d& out);
// A work plane of the part through the point with the normal; null on failure.
TsDbObjectId addWorkPlane(const DbRef<TsFwPart>& part, const TsGePoint3d& at, const TsGeVector3d& normal);
using ::addFeature;
// A face of the part picked over the model ("Select the <what> face: "); an empty
// answer on success, else why the command stops.
std::string pickPartFace(const DbRef<TsFwPart>& part, const std::string& what, FACE*& out);
} // namespace fwui
