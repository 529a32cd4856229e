/*
 * Asks at the command line for what a fillet or chamfer needs, hands the answers to the document's
 * kvFilletCommand object and prints the parameters that come out. Both commands open a command
 * bracket, get the part and edges through startBlend and read their sizes through askSize. The
 * kvFilletCommand object keeps its kind and radii between runs, so the fillet paths that fail put
 * the old kind back. Its calls have an order: kind and edges before the radius displays, displays
 * read before they are destroyed, sizes before makeFillet, cleanup after it. askChamferSettings
 * and editRadiusPoints can also be called from outside, and the second changes an existing fillet
 * directly, without that object.
 */
#include "fwui_kvfillet.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "feature/FwObjectRead.h"
#include "feature/localmod/FwBlendSize.h"
#include "feature/localmod/FwChamferInput.h"
#include "feature/localmod/FwEdgeSel.h"
#include "feature/localmod/FwEdgeSelSet.h"
#include "feature/localmod/FwFilletChain.h"
#include "feature/localmod/TsFwFillet.h"
#include "feature/localmod/kvFilletCommand.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <strings.h>

namespace {
constexpr const char* kFillet = "KVFILLET";
constexpr const char* kChamfer = "KVCHAMFER";
// Returned by askChamferSettings when a question is cancelled. It must stay different from 0,
// which means that the record was filled.
constexpr int kCancelled = 5014;

using FwLocalMod::SizeKind;

// Letter case is ignored, so "point" and "Point" choose the same branch.
bool is(const std::string& answer, const char* keyword) { return strcasecmp(answer.c_str(), keyword) == 0; }

// A size typed as a number or an expression of the part's parameters; Enter takes
// the text offered. A size refused is told and asked again. False on cancel.
bool askSize(const std::string& what, const std::string& offered, const TsDbObjectId& scope, SizeKind kind,
             std::string& out)
{
    // Only a text that gives a value is offered (a first fillet's default is a label).
    double now = 0;
    // The tests run left to right: an empty text or the kNotGiven label never reaches the
    // evaluation, and isfinite reads a value only after the evaluation has succeeded.
    const bool offer = !offered.empty() && offered != kvFilletCommand::kNotGiven &&
                       TsFwParam::evaluate(now, offered, DbRef<TsFwParamScope>(scope)) == Fw::eOk && std::isfinite(now);
    const std::string prompt = "\n" + what + (offer ? " <" + offered + ">" : std::string()) + ": ";
    for (;;) {
        // Cleared on every round, so that a call which writes nothing leaves an empty text and not
        // the answer refused before.
        char text[133] = {};
        const int rc = tsedGetString(0, prompt.c_str(), text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        // Enter and an empty text both stand for the offer. With nothing to offer the answer stays
        // empty, and the question is put again below.
        const std::string answer = rc == TSRT_NONE || text[0] == '\0' ? (offer ? offered : std::string()) : text;
        if (answer.empty()) {
            tsutPrintf("\nType a number or an expression of the part's parameters.");
            continue;
        }
        // An offered text goes through this check too: above it was only shown to give a finite
        // number, not to suit the kind of size asked for. The out argument is written only after
        // the check passes, so on cancel the caller's string is unchanged.
        const Fw::Status st = FwLocalMod::checkBlendSizeText(answer, scope, kind);
        if (st == Fw::eOk) {
            out = answer;
            return true;
        }
        // The size check tells its own refusals; an evaluation failure is told here.
        if (st != Fw::eBadInput)
            tsutPrintf("\n\"%s\" gives no value: type a number or an expression of the part's parameters.",
                       answer.c_str());
    }
}

// Opens the part for reading just long enough to fetch the id of its parameter scope. A part that
// cannot be opened gives a null id.
TsDbObjectId scopeOf(const DbRef<TsFwPart>& part)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    return p.isOpen() ? p->paramScope().id() : TsDbObjectId();
}

// "radius d2 = 5, ..." of the sizes of the fillet made last.
std::string sizeNames(const TsDbObjectId& made, const char* const* what, int count)
{
    std::string names;
    FwObjectRead<TsFwFillet> fillet(made);
    // Stops at the shorter of the fillet's radii and the caller's labels, so a constant fillet
    // with one radius may be given two labels. If the fillet cannot be opened the loop does not
    // run and the result is empty.
    for (int i = 0; fillet && i < fillet->nRadii() && i < count; ++i) {
        FwObjectRead<TsFwParam> p(fillet->rRadiusValue(i).id());
        // A parameter that cannot be opened is left out. The comma depends on the text gathered so
        // far and not on i, so a skipped first entry leaves no leading comma.
        if (p)
            names += std::string(names.empty() ? "" : ", ") + what[i] + " " + p->name() + " = " + p->valueString();
    }
    return names;
}

// The common start of both commands: the active part with a body and its picked
// edges that can be blended. Empty on success, else why (kCancelled on cancel).
std::string startBlend(DbRef<TsFwPart>& part, ENTITY_LIST& edges, bool& cancelled)
{
    // A cancel gives back a text as well as setting this flag. Callers therefore test the text
    // first, to see whether to stop, and then the flag, to choose between the cancelled and the
    // refused ending.
    cancelled = false;
    part = fwui::activePart();
    if (part.isNull())
        return "no active part";
    if (!fwui::partHasBody(part))
        return "the part has no solid";
    if (!fwui::pickEdges(edges, "an edge of the active part", nullptr)) {
        cancelled = true;
        return "cancelled";
    }
    if (kvFilletCommand::checkEdges(edges) != Fw::eOk)
        return "none of the edges picked can be blended";
    return std::string();
}

// The names returned must match the keywords that cmdKvFillet lists, because the result is passed
// there as the default answer. A kind not tested here reads as Constant.
const char* filletKindName(int kind)
{
    return kind == TsFwFillet::kTwoEnds      ? "TwoEnds"
           : kind == TsFwFillet::kFixedWidth ? "FixedWidth"
           : kind == TsFwFillet::kPerChain   ? "PerChain"
           : kind == TsFwFillet::kVariable   ? "Variable"
                                             : "Constant";
}

// A variable fillet's radii: one at each vertex of the chain of edges, then, point by
// point, radii at places picked on its edges (5 to 95 percent of an edge, no two
// within 5 percent), each shown as a radius display while the command runs. Empty on
// success, else why ("cancelled" on cancel).
std::string askVariableRadii(kvFilletCommand& input, const ENTITY_LIST& edges, const TsDbObjectId& scope)
{
    // The chain puts the edges in order and numbers their vertices. Building it first means that
    // edges which form no single chain are refused before the input object is given them or a
    // display is made.
    FwLocalMod::FilletChain chain;
    if (!chain.build(edges))
        return "the edges do not run end to end as one chain";
    input.setEdgeList(edges);
    if (input.makeRadiusDisplays() == 0)
        return "the radius labels cannot be shown";
    // The first vertex is offered the remembered radius, each later one the radius just typed.
    // With 2 typed at vertex 1, Enter at vertex 2 gives 2 again.
    std::string offered = input.radius(1, TsFwFillet::kVariable, 0);
    for (int i = 0; i < chain.vertexCount(); ++i) {
        const position& v = chain.vertices[i];
        char what[160];
        std::snprintf(what, sizeof what, "Radius at vertex %d (%s,%s,%s)", i + 1, TsFwParam::printNumber(v.x()).c_str(),
                      TsFwParam::printNumber(v.y()).c_str(), TsFwParam::printNumber(v.z()).c_str());
        std::string r;
        if (!askSize(what, offered, scope, SizeKind::kLength, r))
            return "cancelled";
        // The vertex index serves as the display index, so this relies on the displays standing in
        // the same order as the chain's vertices. The prompt counts from 1, the index from 0.
        input.setDisplayRadius(i, r);
        offered = r;
    }
    // Picked points are taken as UCS coordinates and moved to world coordinates, in which the edge
    // geometry is measured. If the UCS cannot be read, they are used as they come.
    TsGeMatrix3d ucs;
    if (tsedGetCurrentUCS(ucs) != Tsrn::eOk)
        ucs.setToIdentity();
    for (;;) {
        // An empty answer ends the loop with success, so the vertex radii and points given so far
        // are kept.
        const std::string more = fwui::askKeyword("\nRadius points [Point] <done>: ", "Point", "");
        if (more.empty() || !is(more, "Point"))
            return std::string();
        TsGePoint3d picked;
        if (!fwui::askPoint("\nPoint on an edge of the fillet: ", nullptr, picked)) {
            tsutPrintf("\nNo point: no radius point added.");
            continue;
        }
        picked.transformBy(ucs);
        // The chain's edge nearest the point.
        const position at(picked.x, picked.y, picked.z);
        int edge = -1;
        double nearest = 0;
        for (int i = 0; i < static_cast<int>(chain.edges.size()); ++i) {
            position foot;
            chain.edges[i]->geometry()->equation().point_perp(at, foot);
            // The first edge is taken whatever its distance, which gives nearest a real value to
            // compare with. The comparison is strict, so of two equally near edges the earlier in
            // the chain stays: distances 4, 1.5 and 1.5 choose index 1.
            if (edge < 0 || (foot - at).len() < nearest)
                edge = i, nearest = (foot - at).len();
        }
        // The count before adding is also the index of the display about to be added: with four
        // displays present, the new one is number 4 counted from 0. If the count has not grown
        // afterwards, there is no new display to ask a radius for.
        const int before = static_cast<int>(input.radiusDisplays().size());
        if (edge < 0 || input.addRadiusDisplays(chain.edges[edge], picked) == 0) {
            tsutPrintf("\nThe point is on no edge of the fillet.");
            continue;
        }
        if (static_cast<int>(input.radiusDisplays().size()) == before)
            continue;
        std::string r;
        if (!askSize("Radius at the point", offered, scope, SizeKind::kLength, r)) {
            // Cancelling here drops just the display added in this round. The command goes on with
            // the radii already given.
            input.delRadiusDisplay(before);
            continue;
        }
        // The offer is not moved on here, so every added point is offered the radius of the last
        // vertex.
        input.setDisplayRadius(before, r);
    }
}

// Declared ahead because makeVariable needs it, while the definition stands further down where
// this unnamed namespace is opened again.
std::string radiusPointNames(const TsFwFillet& fillet, std::vector<double>& at);

// The variable branch of KVFILLET, which runs to the end of the command by itself. The kind is set
// before the questions because the displays are made for the kind in force, and both failing exits
// set it back to wasType.
void makeVariable(kvFilletCommand& input, const ENTITY_LIST& edges, const TsDbObjectId& scope)
{
    const int wasType = input.filletType();
    input.setFilletType(TsFwFillet::kVariable);
    if (const std::string why = askVariableRadii(input, edges, scope); !why.empty()) {
        input.cleanup(1);
        input.setFilletType(wasType);
        // The text "cancelled" is what tells a cancel from a refusal, so it must stay the same as
        // the one askVariableRadii returns.
        return why == "cancelled" ? fwui::endCancelled(kFillet) : fwui::endRefused(kFillet, why);
    }
    // The radii typed so far were stored in the displays. They have to be turned into radius
    // points before the displays are destroyed on the next line.
    input.radiusPointsFromDisplays();
    input.destroyRadiusDisplays(1);
    // Taken before makeFillet and cleanup, so that the first text is still at hand after the input
    // has been cleaned up.
    const std::vector<std::string> texts = input.radiusPointTexts();
    const Fw::Status st = input.makeFillet();
    input.cleanup(1);
    if (st != Fw::eOk) {
        input.setFilletType(wasType);
        return fwui::endRefused(kFillet, "the fillet could not be made or computed; nothing is made");
    }
    // The radius of the first point becomes the first radius of the record, which the next fillet
    // offers.
    if (!texts.empty())
        input.setRadius(texts.front(), std::string());
    FwCommandBracket::end();
    std::vector<double> at;
    FwObjectRead<TsFwFillet> fillet(input.lastMade());
    const std::string names = fillet ? radiusPointNames(*fillet.operator->(), at) : std::string();
    tsutPrintf("\nFillet made: radii %s.", names.c_str());
}

// KVFILLET: a fillet of picked edges of the active part, its sizes made part
// parameters and the model updated; one that cannot be computed is undone.
void cmdKvFillet()
{
    // Every way out after this point closes the command: success through FwCommandBracket::end,
    // the others through fwui::endRefused or fwui::endCancelled. A new early return must do the
    // same.
    if (!FwCommandBracket::begin())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kFillet, why); };
    kvFilletCommand* input = kvFilletCommand::documentInput();
    if (input == nullptr)
        return fail("the drawing has no modeller data");
    DbRef<TsFwPart> part;
    ENTITY_LIST edges;
    bool cancelled = false;
    if (const std::string why = startBlend(part, edges, cancelled); !why.empty())
        return cancelled ? fwui::endCancelled(kFillet) : fail(why);
    const TsDbObjectId scope = scopeOf(part);

    const char* last = filletKindName(input->filletType());
    const std::string kind = fwui::askKeyword(
        ("\nFillet kind [Constant/TwoEnds/FixedWidth/PerChain/Variable] <" + std::string(last) + ">: ").c_str(),
        "Constant TwoEnds FixedWidth PerChain Variable", last);
    // Enter yields the kind used last, which is never an empty text, so an empty answer here can
    // be taken as a cancel.
    if (kind.empty())
        return fwui::endCancelled(kFillet);
    const int type = is(kind, "TwoEnds")      ? TsFwFillet::kTwoEnds
                     : is(kind, "FixedWidth") ? TsFwFillet::kFixedWidth
                     : is(kind, "PerChain")   ? TsFwFillet::kPerChain
                     : is(kind, "Variable")   ? TsFwFillet::kVariable
                                              : TsFwFillet::kConstant;
    // Leaves before the saving and restoring below, since makeVariable looks after the kind
    // itself.
    if (type == TsFwFillet::kVariable)
        return makeVariable(*input, edges, scope);
    // The document's record keeps the answers, offered again next time; a refused
    // or cancelled fillet leaves it as it was.
    const int wasType = input->filletType();
    const std::string wasFirst = input->radius(1, wasType, 0);
    // Ends the command after a cancel or a refusal, with the kind and first radius put back to the
    // values saved above. Every exit between here and a successful makeFillet has to go through
    // it, because the questions below already change the input object.
    const auto giveUp = [&](bool cancelled, const std::string& why) {
        input->cleanup(1);
        input->setFilletType(wasType);
        input->setRadius(wasFirst, std::string());
        return cancelled ? fwui::endCancelled(kFillet) : fail(why);
    };
    // A two-end fillet's radii stand at the ends of its chain, a per-chain one's at
    // the middle of each edge, shown while they are asked (a chain that cannot be
    // ordered shows none).
    const bool labelled = type == TsFwFillet::kTwoEnds || type == TsFwFillet::kPerChain;
    std::string first, second;
    // Read for the kind just chosen, not for the one used last. It may be the kNotGiven label,
    // which askSize does not offer.
    const std::string offered = input->radius(1, type, 0);
    if (labelled) {
        // makeRadiusDisplays takes no arguments and works from the input object, so the kind and
        // the edges go in first. Its count is not checked, as the radii can be asked without
        // displays.
        input->setFilletType(type);
        input->setEdgeList(edges);
        input->makeRadiusDisplays();
    }
    if (!askSize(type == TsFwFillet::kFixedWidth ? "Fillet width"
                 : type == TsFwFillet::kTwoEnds  ? "Start radius"
                 : type == TsFwFillet::kPerChain ? "Radius of chain 1"
                                                 : "Fillet radius",
                 offered, scope, SizeKind::kLength, first))
        return giveUp(true, "");
    if (type == TsFwFillet::kTwoEnds) {
        input->setDisplayRadius(0, first);
        std::string end = input->radius(2, type, 0);
        // With no end radius remembered, the start radius just typed is offered, so Enter gives
        // equal radii at both ends.
        if (end == kvFilletCommand::kNotGiven)
            end = first;
        if (!askSize("End radius", end, scope, SizeKind::kLength, second))
            return giveUp(true, "");
        const int displays = static_cast<int>(input->radiusDisplays().size());
        // Display 0 belongs to the start and the last one to the end. With one display or none
        // there is no separate end display to set, and the radius is kept in second alone.
        if (displays > 1)
            input->setDisplayRadius(displays - 1, second);
    }
    // A per-chain fillet asks one radius for each further tangent chain, the first offered.
    std::vector<std::string> further;
    if (type == TsFwFillet::kPerChain) {
        input->setChainRadius(1, first);
        const int chains = input->chainCount();
        // Chains are numbered from 1 and the first is already answered, so further[0] belongs to
        // chain 2. Three chains give one radius in first and two in further.
        for (int chain = 2; chain <= chains; ++chain) {
            std::string r;
            if (!askSize("Radius of chain " + std::to_string(chain), first, scope, SizeKind::kLength, r))
                return giveUp(true, "");
            input->setChainRadius(chain, r);
            further.push_back(r);
        }
    }
    input->destroyRadiusDisplays(1);

    // For the constant and fixed-width kinds this is where the kind is first set. The radii follow
    // it, and all of them must be in place before makeFillet runs.
    input->setFilletType(type);
    input->setRadius(first, std::string());
    if (type == TsFwFillet::kTwoEnds)
        input->setFurtherRadii({second});
    else if (type == TsFwFillet::kPerChain)
        input->setFurtherRadii(further);
    input->setEdgeList(edges);
    const Fw::Status st = input->makeFillet();
    input->cleanup(0);
    if (st != Fw::eOk)
        return giveUp(false, "the fillet could not be made or computed; nothing is made");
    FwCommandBracket::end();
    static const char* const kWhat[] = {"radius", "end radius"};
    static const char* const kWidth[] = {"width"};
    // One label for the first chain and one for each further chain, so that sizeNames reports them
    // all. For the other kinds the vector has a single entry and is not used.
    const std::vector<const char*> kChains(further.size() + 1, "radius");
    tsutPrintf("\nFillet made: %s.",
               type == TsFwFillet::kPerChain
                   ? sizeNames(input->lastMade(), kChains.data(), static_cast<int>(kChains.size())).c_str()
                   : sizeNames(input->lastMade(), type == TsFwFillet::kFixedWidth ? kWidth : kWhat, 2).c_str());
}

// KVCHAMFER: a chamfer of picked edges of the active part, as KVFILLET makes a fillet.
void cmdKvChamfer()
{
    if (!FwCommandBracket::begin())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kChamfer, why); };
    kvFilletCommand* input = kvFilletCommand::documentInput();
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (input == nullptr || info == nullptr)
        return fail("the drawing has no modeller data");
    DbRef<TsFwPart> part;
    ENTITY_LIST edges;
    bool cancelled = false;
    if (const std::string why = startBlend(part, edges, cancelled); !why.empty())
        return cancelled ? fwui::endCancelled(kChamfer) : fail(why);

    // Works on a copy, so a cancelled or refused chamfer leaves the remembered settings alone. The
    // copy is written back only after the chamfer has been made.
    FwChamferInput record(info->lastChamferInput());
    // Must come before askChamferSettings, which takes from the record the scope in which typed
    // expressions are evaluated.
    record.setScope(scopeOf(part));
    if (askChamferSettings(record) != 0)
        return fwui::endCancelled(kChamfer);
    // Asked only for a distance with an angle, and false for the other kinds. The side is not
    // stored in the record, so Left is offered each time.
    bool right = false;
    if (record.kind() == FwChamferInput::kDistanceAngle) {
        const std::string side =
            fwui::askKeyword("\nAngle measured on the face [Left/Right] <Left>: ", "Left Right", "Left");
        if (side.empty())
            return fwui::endCancelled(kChamfer);
        right = is(side, "Right");
    }
    input->setEdgeList(edges);
    const Fw::Status st = input->makeChamfer(record, right);
    input->cleanup(0);
    if (st != Fw::eOk)
        return fail("the chamfer could not be made or computed; nothing is made");
    FwCommandBracket::end();
    info->lastChamferInput() = record;
    static const char* const kEqual[] = {"distance"};
    static const char* const kTwo[] = {"first distance", "second distance"};
    static const char* const kAngle[] = {"distance", "angle"};
    const auto kind = record.kind();
    // The count must not exceed the labels in the array chosen: kEqual holds one, the other two
    // hold two each.
    tsutPrintf("\nChamfer made: %s.", sizeNames(input->lastMade(),
                                                kind == FwChamferInput::kEqual          ? kEqual
                                                : kind == FwChamferInput::kTwoDistances ? kTwo
                                                                                        : kAngle,
                                                kind == FwChamferInput::kEqual ? 1 : 2)
                                          .c_str());
}

// Like filletKindName, this must return words from the keyword list it is offered with. A kind not
// tested here reads as Equal.
const char* chamferKindName(FwChamferInput::Kind kind)
{
    return kind == FwChamferInput::kTwoDistances    ? "TwoDistances"
           : kind == FwChamferInput::kDistanceAngle ? "DistanceAngle"
                                                    : "Equal";
}
} // namespace

// Fills the record from the user's answers and returns 0, or kCancelled. The setters run only
// after the last question, so a cancel halfway leaves the record as it was. The caller sets the
// scope beforehand.
int askChamferSettings(FwChamferInput& record)
{
    const char* last = chamferKindName(record.kind());
    const std::string kind =
        fwui::askKeyword(("\nChamfer kind [Equal/TwoDistances/DistanceAngle] <" + std::string(last) + ">: ").c_str(),
                         "Equal TwoDistances DistanceAngle", last);
    if (kind.empty())
        return kCancelled;
    const FwChamferInput::Kind type = is(kind, "TwoDistances")    ? FwChamferInput::kTwoDistances
                                      : is(kind, "DistanceAngle") ? FwChamferInput::kDistanceAngle
                                                                  : FwChamferInput::kEqual;
    const TsDbObjectId scope = record.scope();
    // The second distance and the angle start from the record's values, so a kind that does not
    // ask for the angle still keeps the old one for a later chamfer.
    std::string first, second = record.secondDistance(), angle = record.angle();
    if (!askSize(type == FwChamferInput::kTwoDistances ? "First distance" : "Distance", record.firstDistance(), scope,
                 SizeKind::kLength, first))
        return kCancelled;
    if (type == FwChamferInput::kTwoDistances &&
        !askSize("Second distance", record.secondDistance(), scope, SizeKind::kLength, second))
        return kCancelled;
    if (type == FwChamferInput::kDistanceAngle &&
        !askSize("Angle in degrees", record.angle(), scope, SizeKind::kAngle, angle))
        return kCancelled;
    record.setKind(type);
    // An equal chamfer stores its distance twice: 5 typed gives 5 and 5. A distance with an angle
    // keeps the earlier second distance, although it is not asked for.
    record.setDistances(first, type == FwChamferInput::kEqual ? first : second);
    record.setAngle(angle);
    return 0;
}

namespace {
// "at 0 d3 = 2, at 0.5 d5 = 4, ..." of the fillet's radius points in chain order.
std::string radiusPointNames(const TsFwFillet& fillet, std::vector<double>& at)
{
    DbRefTsMeValArray<TsFwParam> params;
    // Fills at and params side by side, entry i of each describing the same point. The positions
    // go back to the caller, and editRadiusPoints later chooses from them.
    fillet.radiusPoints(at, params);
    std::string names;
    for (int i = 0; i < params.length(); ++i) {
        FwObjectRead<TsFwParam> p(params[i].id());
        if (p)
            names += std::string(names.empty() ? "" : ", ") + "at " + TsFwParam::printNumber(at[i]) + " " + p->name() +
                     " = " + p->valueString();
    }
    return names;
}

// The interior point the user names by its number among the interior points.
bool askInteriorPoint(const std::vector<double>& at, double& position)
{
    std::vector<double> interior;
    for (double p : at)
        if (p != std::trunc(p))
            interior.push_back(p);
    if (interior.empty()) {
        tsutPrintf("\nThe fillet has no radius point between its vertices.");
        return false;
    }
    const std::string prompt = "\nRadius point number (1 to " + std::to_string(interior.size()) + ") <1>: ";
    double n = 1;
    // The number must be whole because it becomes an index. An answer such as 1.5 lies within the
    // limits but is turned down here, and the caller goes back to its menu.
    if (!fwui::askNumber(prompt.c_str(), 1, static_cast<double>(interior.size()), 1, "", 1, n) || n != std::trunc(n))
        return false;
    // Numbers start at 1 and the index at 0: with 0.5 and 1.25 listed, answer 2 gives 1.25.
    position = interior[static_cast<std::size_t>(n) - 1];
    return true;
}

// A place along edge `edge` asked in percent (the fraction offered), 5 to 95.
bool askPlace(int edge, double offered, double& position)
{
    const std::string prompt =
        "\nPlace along the edge in percent <" + TsFwParam::printNumber(std::round(offered * 1000) / 10) + ">: ";
    double percent = 0;
    if (!fwui::askNumber(prompt.c_str(), 5, 95, 1, "", offered * 100, percent))
        return false;
    // Edge 2 at 25 percent gives 2.25. The limits of 5 and 95 keep the result off the whole
    // numbers, so a point placed here is never taken for a vertex, and truncating it gives its
    // edge back.
    position = edge + percent / 100;
    return true;
}
} // namespace

// Adds, moves and deletes radius points of an existing fillet until the menu gets an empty answer,
// then returns 0. Each change is made in the fillet at once and marked with setFeatureEdited.
// Giving up a single question returns to the menu without a change.
int editRadiusPoints(TsFwFillet& fillet)
{
    std::vector<double> at;
    // Besides printing the list, this call fills at, which askInteriorPoint needs for a move or a
    // delete.
    tsutPrintf("\nRadius points: %s.", radiusPointNames(fillet, at).c_str());
    // Typed radii are evaluated in the parameters of the part that owns the fillet, whichever part
    // is active.
    const TsDbObjectId scope = scopeOf(DbRef<TsFwPart>(fillet.partId()));
    TsGeMatrix3d ucs;
    if (tsedGetCurrentUCS(ucs) != Tsrn::eOk)
        ucs.setToIdentity();
    for (;;) {
        const std::string how =
            fwui::askKeyword("\nRadius points [Point/Move/Delete] <done>: ", "Point Move Delete", "");
        if (how.empty())
            return 0;
        if (is(how, "Point")) {
            TsGePoint3d picked;
            double near = 0;
            if (!fwui::askPoint("\nPoint on an edge of the fillet: ", nullptr, picked))
                continue;
            picked.transformBy(ucs);
            if (fillet.positionNearest(picked, near) != Fw::eOk) {
                tsutPrintf("\nThe fillet's edges cannot be found.");
                continue;
            }
            const int edge = static_cast<int>(std::trunc(near));
            double position = 0;
            std::string r;
            // The picked place is only an offer, held within the limits askPlace accepts: a
            // position of 1.98 gives edge 1 and offers 95 percent. The radius is asked only once a
            // place is given, and with no text offered, Enter alone asks again.
            if (!askPlace(edge, std::clamp(near - edge, 0.05, 0.95), position) ||
                !askSize("Radius at the point", "", scope, SizeKind::kLength, r))
                continue;
            if (fillet.addRadiusPoint(position, r) != Fw::eOk)
                tsutPrintf("\nA radius point lies within 5 percent of that place: nothing added.");
            else
                fillet.setFeatureEdited(true);
        } else {
            double old = 0;
            if (!askInteriorPoint(at, old))
                continue;
            if (is(how, "Delete")) {
                // The point is identified by its position, so the value must be the one read from
                // the fillet into at, not one worked out again.
                fillet.delEdgeParam(old);
                fillet.setFeatureEdited(true);
            } else {
                const int edge = static_cast<int>(std::trunc(old));
                double position = 0;
                // Only the fraction is asked for, so a point moves along its own edge and cannot
                // pass to a neighbouring one.
                if (!askPlace(edge, old - edge, position))
                    continue;
                if (fillet.setEdgeParam(old, position) == 0)
                    tsutPrintf("\nA radius point lies within 5 percent of that place: not moved.");
                else
                    fillet.setFeatureEdited(true);
            }
        }
        // Reading the points again also renews at, so the next move or delete uses positions the
        // fillet really has. The branches that continue earlier have changed nothing, and for them
        // the old list still holds.
        tsutPrintf("\nRadius points: %s.", radiusPointNames(fillet, at).c_str());
    }
}

// The command functions are local to this source, so the stack reaches them through the pointers
// passed here.
void registerKvFillet(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVFILLET", "KVFILLET", TsRx::kModal, &cmdKvFillet);
    stack->addCommand(group, "KVCHAMFER", "KVCHAMFER", TsRx::kModal, &cmdKvChamfer);
}
