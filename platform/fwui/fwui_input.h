#pragma once
// Command-line input the front-end commands share: a sketch of the active part by
// one of its curves, keywords and numbers within limits.
#include "feature/FwAddFeature.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <functional>
#include <string>

class TsDbDatabase;
class TsFwDepMgr;
class TsFwFeature;
class TsFwPart;
template <class T>
class DbRef;
class FACE;
class EDGE;
class ENTITY_LIST;

namespace fwui {
// How a command of this module ends when it does not run to its end; both undo
// what the command did (FwCommandBracket::abort).
// A cancel (Escape, "^C" in a script) ends the command at once: "<NAME>: cancelled."
// is told and the command is no failure, so a script goes on.
void endCancelled(const char* command);
// A refusal tells why ("<NAME>: <why>.") and fails the command, so a script stops
// there unless the line before the command is "@fails".
void endRefused(const char* command, const std::string& why);
// The same for a command whose changes were already undone (a failed update).
void tellRefused(const char* command, const std::string& why);
// After a modeller command that tells its own refusals: when it was refused (its
// bracket refused, no prompt cancelled) the command fails as above.
void failIfRefused(const char* command);
// The application's active part; null without one.
DbRef<TsFwPart> activePart();
// How a command working on the active part starts: its bracket begun and the part
// taken. Null when the command cannot go on; it has then ended (refused with
// "no active part" when there is none).
DbRef<TsFwPart> beginOnActivePart(const char* command);
// The closed-profile sketch of the part holding the picked entity; null when none does.
TsDbObjectId sketchOfPick(const DbRef<TsFwPart>& part, const TsDbObjectId& picked);
// The closed-profile sketch of the part holding the picked curve; with Enter, the
// part's last one. Null when there is none or the pick is cancelled (then
// `cancelled`, when given, is set).
TsDbObjectId pickSketch(const DbRef<TsFwPart>& part, const char* prompt, bool* cancelled = nullptr);
// The same, also taking the keywords: a keyword typed comes back in `keyword`
// (the id is then null); a pick or Enter leaves `keyword` empty.
TsDbObjectId pickSketch(const DbRef<TsFwPart>& part, const char* prompt, const char* keywords, std::string& keyword,
                        bool* cancelled = nullptr);
// The same, telling the outcome as pickPartFace does: an empty answer with the
// sketch in `out`, else why the command stops ("cancelled" for a cancel).
std::string pickPartSketch(const DbRef<TsFwPart>& part, const char* prompt, TsDbObjectId& out);
// The same; Enter answers null with entered set (the caller's default).
TsDbObjectId pickSketchOrEnter(const DbRef<TsFwPart>& part, const char* prompt, bool& entered,
                               bool* cancelled = nullptr);
// An open profile of the part on the drawing's XY plane from curves selected now
// ("Select objects:"): one chain, open at both ends, or with severalChains as many
// separate chains as the curves make. Null with the reason in why when the curves
// make none (closedWhy when they close a loop; "cancelled" for a cancel).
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
// The operation a volume feature of the part is made with for the keyword: the
// first solid of an empty part becomes its base body, so there Join is kBase and
// Cut or Intersect is refused. An empty answer on success, else why.
std::string partOperation(const DbRef<TsFwPart>& part, const std::string& op, int& operation);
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
// A new feature added to the current drawing through its manager; null on failure
// (the feature is deleted).
TsDbObjectId addToDrawing(TsFwFeature* feature);
// A face of the part picked over the model ("Select the <what> face: "); an empty
// answer on success, else why the command stops ("cancelled" for a cancel).
std::string pickPartFace(const DbRef<TsFwPart>& part, const std::string& what, FACE*& out);
// A work plane of the part picked ("Select the <what> work plane: "); an empty
// answer on success, else why the command stops ("cancelled" for a cancel).
std::string pickPartWorkPlane(const DbRef<TsFwPart>& part, const std::string& what, TsDbObjectId& out);
// Edges of the active part picked one at a time until Enter ("Select <what>: "): a
// pick of no edge of the active part, or one refuse answers a reason for (told), is
// asked again; an edge picked twice is kept once. False on cancel.
bool pickEdges(ENTITY_LIST& edges, const std::string& what, const std::function<std::string(EDGE*)>& refuse);
// The bounds a termination keyword needs, each taken by `ask(what, face)`: one
// ("termination") for Toplane or Toface, two ("from", "to") for Fromto, where each
// is first asked to be a plane or a face. `ask` answers as pickPartFace does; the
// first answer that stops the command is returned ("cancelled" for a cancel), else
// an empty one. Other keywords ask nothing.
std::string askBounds(const std::string& term,
                      const std::function<std::string(const std::string& what, bool face)>& ask);
} // namespace fwui
