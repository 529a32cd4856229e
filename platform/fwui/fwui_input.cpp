/*
 * Asks at the command line for what a modelling command needs, such as sketches, numbers,
 * keywords, faces and edges, and adds open profiles and work planes to the drawing. A command
 * starts with beginOnActivePart and hands the part it gets to the pick functions, which turn down
 * sketches, faces and work planes of other parts. Results come back either as a null id with an
 * optional cancelled flag, or as a string that is empty on success and otherwise holds the reason
 * to stop. The command then ends through endCancelled or endRefused, which abort the bracket.
 * Nothing is remembered here between calls; lasting state is in the bracket, the command runner
 * and the drawing.
 */
#include "fwui_input.h"
#include "fwui_value_help.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/TsFwVolumeFeat.h"
#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/localmod/FwEdgeSel.h"
#include "feature/localmod/FwEdgeSelSet.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwTopologyPick.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/commands/FwSketchFromSelection.h"
#include "feature/FwAddFeature.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/TsFwProfileDescriptor.h"

#include <gkr/entity_list.h>
#include <qit/InputField.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsme/SelectionSet.h>
#include <tsdb/TdsName.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace fwui {

void endCancelled(const char* command)
{
    FwCommandBracket::abort();
    // There is no TsRnCommandRunner::fail here, unlike in tellRefused: that call is what makes the
    // command a failure, and printing alone does not.
    tsutPrintf("\n%s: cancelled.", command);
}

void endRefused(const char* command, const std::string& why)
{
    FwCommandBracket::abort();
    tellRefused(command, why);
}

void tellRefused(const char* command, const std::string& why)
{
    tsutPrintf("\n%s: %s.\n", command, why.c_str());
    TsRnCommandRunner::fail(std::string(command) + ": " + why);
}

void failIfRefused(const char* command)
{
    // Both tests are needed: a refused bracket in a command whose prompt was cancelled counts as a
    // cancel and must not fail the command.
    if (FwCommandBracket::lastRefused() && !TsRnCommandRunner::cancelled())
        TsRnCommandRunner::fail(std::string(command) + ": refused");
}

DbRef<TsFwPart> activePart()
{
    DbRef<TsFwPart> part;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    // When the application object cannot be opened, part stays null, so callers see the same
    // result as for no active part.
    if (appl.open(TsDb::kForRead) == Tsrn::eOk)
        part = appl->activePart();
    return part;
}

DbRef<TsFwPart> beginOnActivePart(const char* command)
{
    // Without a bracket there is nothing to abort, so this path returns null without calling
    // endRefused.
    if (!FwCommandBracket::begin())
        return DbRef<TsFwPart>();
    DbRef<TsFwPart> part = activePart();
    // The bracket is open by now and has to be aborted, which endRefused does. A caller that gets
    // null just returns and must not end the command a second time.
    if (part.isNull())
        endRefused(command, "no active part");
    return part;
}

namespace {
// The sketch of the part whose group holds the picked entity; with none picked,
// the part's last sketch.
TsDbObjectId sketchHolding(const DbRef<TsFwPart>& part, const TsDbObjectId& picked)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    const TsFwFeatureTsMeDbRefArray& features = p->getAllFeatures();
    // Runs from the newest feature to the oldest, so that with nothing picked the first sketch met
    // is the last one made. For the features sketch A, solid, sketch B, solid, index 3 is skipped
    // and B is returned at index 2.
    for (int i = features.length() - 1; i >= 0; --i) {
        DbRef<TsDbObject> f(features[i].id(), TsDb::kForRead);
        const auto* profile = f.isOpen() ? TsFwClosedProfile2d::cast(f.get()) : nullptr;
        if (profile == nullptr)
            continue;
        if (picked.isNull())
            return features[i].id();
        // Membership is decided by the sketch's constraint group, not by the profile. An entity
        // that is in no group of the part lets the loop run out and gives null.
        DbRef<TsFwConstraintGroup> g(profile->refConstraintGroup().id(), TsDb::kForRead);
        DbRef<TsDbObject> e(picked, TsDb::kForRead);
        if (g.isOpen() && e.isOpen() && g->isInConstGroup(e.get()))
            return features[i].id();
    }
    return TsDbObjectId();
}
} // namespace

TsDbObjectId sketchOfPick(const DbRef<TsFwPart>& part, const TsDbObjectId& picked)
{
    // A null pick is returned at once, because sketchHolding reads null as a request for the
    // part's last sketch.
    return picked.isNull() ? picked : sketchHolding(part, picked);
}

TsDbObjectId pickSketch(const DbRef<TsFwPart>& part, const char* prompt, bool* cancelled)
{
    tds_name ent = {0, 0};
    double pt[3] = {0, 0, 0};
    const int rc = tsedEntSel(prompt, ent, pt);
    if (cancelled != nullptr)
        *cancelled = rc == TSRT_CANCEL;
    // An error answers null like a cancel but leaves the cancelled flag false, so the caller can
    // tell them apart. Enter passes on with picked still null and so gets the last sketch.
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return TsDbObjectId();
    TsDbObjectId picked;
    if (rc == TSRT_NORM)
        tsdbGetObjectId(picked, ent);
    return sketchHolding(part, picked);
}

std::string pickPartSketch(const DbRef<TsFwPart>& part, const char* prompt, TsDbObjectId& out)
{
    bool cancelled = false;
    out = pickSketch(part, prompt, &cancelled);
    // Tested before the id, since a cancel gives a null id too and would otherwise be told as a
    // missing sketch.
    if (cancelled)
        return "cancelled";
    return out.isNull() ? "no sketch of the active part selected" : "";
}

TsDbObjectId pickSketchOrEnter(const DbRef<TsFwPart>& part, const char* prompt, bool& entered, bool* cancelled)
{
    tds_name ent = {0, 0};
    double pt[3] = {0, 0, 0};
    const int rc = tsedEntSel(prompt, ent, pt);
    entered = rc == TSRT_NONE;
    if (cancelled != nullptr)
        *cancelled = rc == TSRT_CANCEL;
    // Enter stops here with a null id, unlike in pickSketch: the entered flag leaves the choice of
    // a default to the caller.
    if (rc != TSRT_NORM)
        return TsDbObjectId();
    TsDbObjectId picked;
    tsdbGetObjectId(picked, ent);
    return picked.isNull() ? picked : sketchHolding(part, picked);
}

TsDbObjectId pickSketch(const DbRef<TsFwPart>& part, const char* prompt, const char* keywords, std::string& keyword,
                        bool* cancelled)
{
    keyword.clear();
    // Sets the keywords for the tsedEntSel call below, so no other prompt may come between the
    // two.
    tsedInitGet(0, keywords);
    tds_name ent = {0, 0};
    double pt[3] = {0, 0, 0};
    const int rc = tsedEntSel(prompt, ent, pt);
    if (cancelled != nullptr)
        *cancelled = rc == TSRT_CANCEL;
    if (rc == TSRT_KWORD) {
        // The pick call reports only that a keyword was typed; its text has to be fetched
        // separately.
        char answer[133] = {};
        tsedGetInput(answer);
        keyword = answer;
        return TsDbObjectId();
    }
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return TsDbObjectId();
    TsDbObjectId picked;
    if (rc == TSRT_NORM)
        tsdbGetObjectId(picked, ent);
    return sketchHolding(part, picked);
}

// An open profile on the drawing's XY plane from the selected curves: one
// chain, open at both ends, or several when asked. Null (told in why) when the
// curves make none.
TsDbObjectId makeOpenProfile(const DbRef<TsFwPart>& part, const char* closedWhy, std::string& why, bool severalChains)
{
    // Works in stages: selection, constraint group, chains, plane feature, profile feature. Each
    // early return has to release what is held at that point: the selection set until the group is
    // made, then the descriptors until they are handed to the profile.
    tds_name ss = {0, 0};
    if (const int rc = tsedSSGet(nullptr, nullptr, nullptr, nullptr, ss); rc != TSRT_NORM) {
        why = rc == TSRT_CANCEL ? "cancelled" : "no curve selected";
        return TsDbObjectId();
    }
    TsDbDatabase* db = tsrnCurrentDatabase();
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (db == nullptr || appl.open(TsDb::kForRead) != Tsrn::eOk) {
        tsedSSFree(ss);
        why = "no drawing";
        return TsDbObjectId();
    }
    const DbRef<TsFwDepMgr> mgr = appl->depMgr();
    // Released as soon as the manager is taken, so that the application object is not held open
    // while features are added.
    appl.release();
    // The default matrix is the identity, which means the drawing's XY plane. The same placement
    // goes to the group and to the plane feature, so the curves and their plane agree.
    const TsGeMatrix3d placement;
    DbRef<TsFwConstraintGroup> group;
    DbRef<TsFwDatumOrientedPlane> unused;
    const Fw::Status made = makeConstraintGroupForSketch(SelectionSet(ss), placement, group, unused);
    // Freed before the status is looked at, so that success and failure both release it.
    tsedSSFree(ss);
    if (made != Fw::eOk) {
        why = "the selection holds no curve that can be sketched";
        return TsDbObjectId();
    }
    TsFwProfileDescriptorTsMePtrList descriptors;
    const Fw::Status chains = KlvxOpenProfile::selectProfileWithStatus(group, descriptors);
    // No chain is refused in either mode, while two descriptors pass with severalChains and are
    // refused without it. The list holds plain pointers, so they are deleted one by one.
    if (chains != Fw::eOk || descriptors.empty() || (descriptors.size() > 1 && !severalChains)) {
        for (auto* d : descriptors)
            delete d;
        why = chains == Fw::Status(5149) ? closedWhy
              : severalChains            ? "the curves make no open chain"
                                         : "the curves make no single open chain";
        return TsDbObjectId();
    }
    auto* plane = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part.id()), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
    plane->setTransform(placement);
    // The plane goes in before the profile, which is built with the plane's id.
    const TsDbObjectId planeId = addFeature(db, mgr, plane);
    if (planeId.isNull()) {
        for (auto* d : descriptors)
            delete d;
        why = "no sketch plane could be made";
        return TsDbObjectId();
    }
    const TsDbObjectId id =
        addFeature(db, mgr, new KlvxOpenProfile(DbRef__TsFwPart(part.id()), planeId, group, descriptors));
    // From here on a null result can leave features already added to the drawing. The caller has
    // to end through an abort, as endRefused does, to take them out again.
    if (id.isNull()) {
        why = "no open profile could be made";
        return id;
    }
    // Written back first (a spline keeps the sketch's form), then the profile
    // hears edits and erasures of its curves from now on.
    solveConstraintGroup(group, false);
    DbRef<KlvxOpenProfile> profile(id, TsDb::kForWrite);
    if (!profile.isOpen() || profile->plantReactor() != Fw::eOk) {
        why = "the open profile cannot hear its curves";
        return TsDbObjectId();
    }
    return id;
}

std::string askKeyword(const char* prompt, const char* keywords, const char* dflt)
{
    tsedInitGet(0, keywords);
    char answer[133] = {};
    const int rc = tsedGetKword(prompt, answer);
    // Enter is the only answer that gives the default. An empty result means that the prompt was
    // stopped, so dflt must not be empty, or the two could not be told apart.
    if (rc == TSRT_NONE)
        return dflt;
    return rc == TSRT_NORM ? std::string(answer) : std::string();
}

namespace {
// The prompt with the default between its last "<" and ">" replaced by the number.
std::string withDefault(const std::string& prompt, double value)
{
    const std::size_t a = prompt.rfind('<');
    const std::size_t b = a == std::string::npos ? a : prompt.find('>', a);
    // One test covers both a missing "<" and a missing ">", since b takes over npos from a. The
    // cut below keeps both brackets: in "Depth <10>: " only the 10 is replaced.
    if (b == std::string::npos)
        return prompt;
    return prompt.substr(0, a + 1) + TsFwParam::printNumber(value) + prompt.substr(b);
}
} // namespace

bool askNumber(const char* prompt, double lo, double hi, double factor, const char* unit, double dflt, double& out)
{
    // The field the value helpers fill: a length, or an angle where the unit says so.
    const bool angle = unit != nullptr && std::strstr(unit, "degree") != nullptr;
    CI_Distance field(prompt, lo, hi, false, angle ? ASSOC_TYPE_ANGULAR : ASSOC_TYPE_LINEAR,
                      InputField::kLocalAndGlobal);
    field.setEvaluator(&evaluateInActivePart);
    std::string shown = prompt;
    double current = dflt;
    for (;;) {
        char text[133] = {};
        const int rc = tsedGetString(0, shown.c_str(), text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        // The default is returned without a range check, so the caller's dflt has to lie within
        // the limits. A value from a helper was checked before it was stored in current.
        if (rc == TSRT_NONE || text[0] == '\0') {
            out = current;
            return true;
        }
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        // The whole text has to be a number: "12x" leaves end at the x and is not taken. strtod
        // also reads "inf" and "nan", which isfinite keeps out.
        if (end != text && *end == '\0' && std::isfinite(v) && v >= lo && v <= hi) {
            out = v;
            return true;
        }
        // Assoc or EQuation: the value they give becomes the prompt's default.
        if (const std::string keyword = valueHelpKeyword(text); !keyword.empty()) {
            std::string given;
            double value = 0;
            // A helper's value is not returned at once but offered as the new default, for the
            // user to accept with Enter. If the helper fails or its value is out of range, the
            // earlier default stands and the question is asked again.
            if (runValueHelp(keyword, field, given) && field.valueOf(given, value) && value >= lo && value <= hi) {
                current = value;
                shown = withDefault(prompt, value);
            }
            continue;
        }
        tsutPrintf("\nThe value must be a number from %g to %g%s.", lo / factor, hi / factor, unit);
    }
}

std::string askOperation(const std::string& dflt)
{
    return askKeyword(("\nOperation [Join/Cut/Intersect] <" + dflt + ">: ").c_str(), "Join Cut Intersect",
                      dflt.c_str());
}

int operationType(const std::string& op)
{
    // Whatever is neither Cut nor Intersect becomes Join, an empty string included, so a cancelled
    // askOperation has to be caught before this call.
    return strcasecmp(op.c_str(), "Cut") == 0         ? TsFwVolumeFeat::kCut
           : strcasecmp(op.c_str(), "Intersect") == 0 ? TsFwVolumeFeat::kIntersect
                                                      : TsFwVolumeFeat::kJoin;
}

std::string partOperation(const DbRef<TsFwPart>& part, const std::string& op, int& operation)
{
    // Written before the checks, so operation holds a value even when the answer is a refusal; use
    // it only when the returned string is empty.
    operation = operationType(op);
    if (partHasBody(part))
        return "";
    if (operation != TsFwVolumeFeat::kJoin)
        return "the part has no solid to cut or intersect yet";
    operation = TsFwVolumeFeat::kBase;
    return "";
}

std::string askFlip() { return askKeyword("\nFlip direction [Yes/No] <No>: ", "Yes No", "No"); }

bool partHasBody(const DbRef<TsFwPart>& part)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    // A part that cannot be opened counts as having no solid.
    return p.isOpen() && p->isMaterialized();
}

// A point typed or picked; false on cancel.
bool askPoint(const char* prompt, const double* base, TsGePoint3d& out)
{
    double p[3] = {0, 0, 0};
    // Any answer other than a point gives false, Enter included, and out then keeps its old value.
    if (tsedGetPoint(base, prompt, p) != TSRT_NORM || !std::isfinite(p[0]) || !std::isfinite(p[1]) ||
        !std::isfinite(p[2]))
        return false;
    out.set(p[0], p[1], p[2]);
    return true;
}

// A direction typed as x,y,z (Enter keeps the given one); refused until it is finite
// and not zero. False on cancel.
bool askNormal(const char* prompt, TsGeVector3d& out)
{
    for (;;) {
        char text[133] = {};
        const int rc = tsedGetString(0, prompt, text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        // Enter succeeds without writing out, so the caller has to put the default direction there
        // before the call.
        if (rc == TSRT_NONE || text[0] == '\0')
            return true;
        double v[3] = {0, 0, 0};
        char tail = 0;
        // The extra %c catches text after the third number: "0,0,1" converts 3 items and passes,
        // "0,0,1x" converts 4 and "0,0" only 2. The sum of absolute values turns down 0,0,0, which
        // has no direction.
        if (std::sscanf(text, "%lf,%lf,%lf%c", &v[0], &v[1], &v[2], &tail) == 3 && std::isfinite(v[0]) &&
            std::isfinite(v[1]) && std::isfinite(v[2]) && std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) > 1e-12) {
            // Stored at the length typed; addWorkPlane brings it to unit length.
            out.set(v[0], v[1], v[2]);
            return true;
        }
        tsutPrintf("\nThe normal must be three finite numbers x,y,z, not all 0.");
    }
}

// A work plane of the part through the point with the normal; null on failure.
TsDbObjectId addToDrawing(TsFwFeature* feature)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    TsDbDatabase* db = tsrnCurrentDatabase();
    if (db == nullptr || appl.open(TsDb::kForRead) != Tsrn::eOk) {
        // This function owns the feature from the call on. It deletes it here because addFeature,
        // which otherwise takes it over, is not reached.
        delete feature;
        return TsDbObjectId();
    }
    const DbRef<TsFwDepMgr> mgr = appl->depMgr();
    appl.release();
    return addFeature(db, mgr, feature);
}

TsDbObjectId addWorkPlane(const DbRef<TsFwPart>& part, const TsGePoint3d& at, const TsGeVector3d& normal)
{
    // The normal may have any length but zero: 0,0,5 becomes 0,0,1 here.
    return addToDrawing(new TsFwDatumPlaneAbs(
        DbRef__TsFwPart(part.id()), plane(position(at.x, at.y, at.z), normalise(vector(normal.x, normal.y, normal.z))),
        4, 0, 0));
}

std::string pickPartWorkPlane(const DbRef<TsFwPart>& part, const std::string& what, TsDbObjectId& out)
{
    TsFwPickList picks;
    const std::string prompt = "\nSelect the " + what + " work plane: ";
    const int rc = readEntityOrModelPick(prompt.c_str(), picks);
    if (rc == TSRT_CANCEL)
        return "cancelled";
    DbRef__TsFwFeature feature;
    TsFwPartInstance instance;
    // The return code is tested first, so the pick list is searched for a plane only after a real
    // pick.
    if (rc != TSRT_NORM || getDatumPlaneFromPick(picks, feature, instance, 1) != Fw::eOk || feature.isNull())
        return "no " + what + " work plane picked";
    const auto* plane = TsFwDatumPlane::cast(tsmePeekObject(feature.id()));
    // The cast turns down features that are not work planes, and the part id turns down work
    // planes of other parts. Until both pass, out is left untouched.
    if (plane == nullptr || plane->partId() != part.id())
        return "the " + what + " work plane is not one of the active part";
    out = feature.id();
    return "";
}

std::string pickPartFace(const DbRef<TsFwPart>& part, const std::string& what, FACE*& out)
{
    out = nullptr;
    TsFwPartInstance instance;
    const std::string prompt = "\nSelect the " + what + " face: ";
    const Fw::Status st = pickFace(out, instance, prompt.c_str(), 255, 1, nullptr);
    if (st == Fw::eCancelled) {
        out = nullptr;
        return "cancelled";
    }
    if (st != Fw::eOk || out == nullptr)
        return "no " + what + " face picked";
    if (instance.part().id() != part.id()) {
        // pickFace has already filled out by now; it is cleared so that the caller is not left
        // with a face of another part.
        out = nullptr;
        return "the " + what + " face is not a face of the active part";
    }
    return "";
}

bool pickEdges(ENTITY_LIST& edges, const std::string& what, const std::function<std::string(EDGE*)>& refuse)
{
    for (;;) {
        const std::string prompt = "\nSelect " + what + (edges.iteration_count() == 0 ? ": " : " (Enter ends): ");
        FwEdgeSelSet set(prompt.c_str(), "Edges", 1, 0, CI_Bitfield(0), 0, 1);
        // No input can mean a cancel, a script that has run out, or Enter, and they are told apart
        // in this order. Without the exhausted test, a script with no edge picked would be asked
        // again without end. On false, edges picked so far stay in the list.
        if (set.input() == 0) {
            if (TsRnCommandRunner::cancelled() || TsRnInput::instance().exhausted())
                return false;
            if (edges.iteration_count() > 0)
                return true;
            tsutPrintf("\nNo edge picked yet: pick %s.", what.c_str());
            continue;
        }
        EDGE* edge = nullptr;
        // Each round makes a new selection set and looks at its last entry only, so one edge is
        // taken per prompt.
        const auto* sel = set.selections().empty() ? nullptr : dynamic_cast<FwEdgeSel*>(set.selections().back().get());
        if (sel == nullptr || !sel->getEdge(edge))
            continue;
        // An empty refuse function accepts every edge. A reason from it is told before the
        // duplicate check, and neither outcome ends the loop.
        if (const std::string why = refuse ? refuse(edge) : std::string(); !why.empty())
            tsutPrintf("\nThat edge is not taken: %s.", why.c_str());
        else if (edges.lookup(edge) >= 0)
            tsutPrintf("\nThat edge is picked already.");
        else
            edges.add(edge);
    }
}

std::string askBounds(const std::string& term,
                      const std::function<std::string(const std::string& what, bool face)>& ask)
{
    const bool fromTo = strcasecmp(term.c_str(), "Fromto") == 0;
    if (fromTo) {
        for (const char* what : {"from", "to"}) {
            const std::string prompt =
                std::string("\nTerminate the ") + (what[0] == 'f' ? "start" : "end") + " at [Plane/Face] <Plane>: ";
            const std::string kind = askKeyword(prompt.c_str(), "Plane Face", "Plane");
            if (kind.empty())
                return "cancelled";
            // The first bound that fails ends the sequence, so "to" is not asked for after "from"
            // was cancelled or refused.
            if (const std::string why = ask(what, strcasecmp(kind.c_str(), "Face") == 0); !why.empty())
                return why;
        }
        return "";
    }
    // Toface and Toplane share one call and differ only in the flag, so Toface leads to
    // ask("termination", true).
    const bool toFace = strcasecmp(term.c_str(), "Toface") == 0;
    if (toFace || strcasecmp(term.c_str(), "Toplane") == 0)
        return ask("termination", toFace);
    return "";
}

} // namespace fwui
