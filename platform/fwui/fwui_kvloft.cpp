#include "fwui_kvloft.h"
#include "fwui_input.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "feature/TsFwFeatureDisplay.h"
#include "feature/localmod/FwEdgeSel.h"
#include "feature/localmod/FwEdgeSelSet.h"
#include "feature/sweeploft/TsFwLoftFeat.h"
#include "feature/sweeploft/TsFwLoftFeatTraits.h"
#include "feature/sweeploft/FwLoftLoopPick.h"
#include "feature/sweeploft/XSectUtil.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/extrude/FwToolBodyInputs.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsdb/TdsName.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {
constexpr const char* kCommand = "KVLOFT";

bool is(const std::string& answer, const char* keyword) { return strcasecmp(answer.c_str(), keyword) == 0; }

// The sketch or sketched work point of the part the pick names; null for anything else.
TsDbObjectId sectionOfPick(const DbRef<TsFwPart>& part, const TsDbObjectId& picked)
{
    {
        DbRef<TsDbObject> e(picked, TsDb::kForRead);
        if (const auto* display = e.isOpen() ? TsFwFeatureDisplay::cast(e.get()) : nullptr) {
            const TsDbObjectId feature = display->feature().id();
            e.release();
            DbRef<TsDbObject> f(feature, TsDb::kForRead);
            const auto* point = f.isOpen() ? TsFwWorkPointSketch::cast(f.get()) : nullptr;
            return point != nullptr && point->partId() == part.id() ? feature : TsDbObjectId();
        }
    }
    return fwui::sketchOfPick(part, picked);
}

// The loops that use an edge, in the order its coedges list them, those of
// planar faces only (no other loop can be a section).
void planarLoopsOf(EDGE* edge, ENTITY_LIST& loops)
{
    ENTITY_LIST coedges;
    api_get_coedges(edge, coedges);
    for (ENTITY* c = coedges.first(); c != nullptr; c = coedges.next()) {
        LOOP* loop = static_cast<COEDGE*>(c)->loop();
        FACE* face = loop != nullptr ? loop->face() : nullptr;
        if (face != nullptr && face->geometry() != nullptr && face->geometry()->equation().type() == plane_type)
            loops.add(loop);
    }
}

// Loop: an edge of the active part, then one of the loops beside it, offered in
// turn by the section helper (highlighted; Next offers the other). Null when none
// is taken (the reason told, by the helper where it is its own); `cancelled` set on
// a cancel. A section the input refuses comes back with `why` set.
TsFwLoftXsection* pickLoop(const XSectUtil& helper, bool& cancelled, TsFwLoftFeatTraits::ViolationDesc& why)
{
    cancelled = false;
    why = TsFwLoftFeatTraits::kNoViolation;
    FwEdgeSelSet set("\nSelect an edge of the loop: ", "Edges", 1, 0, CI_Bitfield(0), 0, 1);
    if (set.input() == 0) {
        cancelled = TsRnCommandRunner::cancelled() || TsRnInput::instance().exhausted();
        if (!cancelled)
            tsutPrintf("\nNo edge of the active part picked.");
        return nullptr;
    }
    EDGE* edge = nullptr;
    const auto* sel = set.selections().empty() ? nullptr : dynamic_cast<FwEdgeSel*>(set.selections().back().get());
    if (sel == nullptr || !sel->getEdge(edge) || edge == nullptr) {
        tsutPrintf("\nNo edge of the active part picked.");
        return nullptr;
    }
    ENTITY_LIST loops;
    planarLoopsOf(edge, loops);
    if (loops.count() == 0) {
        tsutPrintf("\nRefused: the edge lies on no planar face.");
        return nullptr;
    }
    EDGE* chosen = nullptr;
    LOOP* offered = nullptr;
    if (helper.promptEdgeLoop(loops, edge, chosen, offered) == 0 || offered == nullptr) {
        cancelled = true;
        return nullptr;
    }
    TsFwLoftXsection* made = nullptr;
    why = helper.make(made, offered->face(), chosen);
    return made;
}

// The sections picked in order until Enter: each refused pick is told and asked
// again. False when the command is cancelled.
bool pickSections(const DbRef<TsFwPart>& part, TsFwLoftFeatTraits& traits, const XSectUtil& helper)
{
    for (;;) {
        const int n = traits.getXsectionCount();
        const std::string prompt = "\nSelect section " + std::to_string(n + 1) +
                                   " (a curve of a sketch or a work point) [Loop]" + (n >= 2 ? " <done>: " : ": ");
        tds_name ent = {0, 0};
        double pt[3] = {0, 0, 0};
        tsedInitGet(0, "Loop");
        const int rc = tsedEntSel(prompt.c_str(), ent, pt);
        if (rc == TSRT_CANCEL)
            return false;
        if (rc == TSRT_NONE)
            return true;
        TsFwLoftXsection* made = nullptr;
        TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
        if (rc == TSRT_KWORD) {
            bool cancelled = false;
            made = pickLoop(helper, cancelled, why);
            if (cancelled)
                return false;
            if (why != TsFwLoftFeatTraits::kNoViolation) {
                tsutPrintf("\nRefused: %s.", TsFwLoftFeatTraits::violationText(why));
                continue;
            }
            if (made == nullptr)
                continue;
        } else {
            TsDbObjectId picked;
            if (rc == TSRT_NORM)
                tsdbGetObjectId(picked, ent);
            const TsDbObjectId sketch = picked.isNull() ? picked : sectionOfPick(part, picked);
            if (sketch.isNull()) {
                tsutPrintf("\nThe selection is no sketch or work point of the active part.");
                continue;
            }
            if (TsFwLoftXsection::make(sketch, 1, traits, made) != Fw::eOk || made == nullptr) {
                tsutPrintf("\nThe selection cannot be a section.");
                continue;
            }
        }
        const std::unique_ptr<TsFwLoftXsection> section(made);
        if (!TsFwLoftFeatTraits::validAsXsection(*section, why) || !traits.isValidForAppend(*section, why) ||
            traits.appendXsection(*section) != Fw::eOk) {
            tsutPrintf("\nRefused: %s.", TsFwLoftFeatTraits::violationText(why == TsFwLoftFeatTraits::kNoViolation
                                                                              ? TsFwLoftFeatTraits::kAlreadyInLoft
                                                                              : why));
            continue;
        }
    }
}

const char* kindName(TsFwLoftFeatTraits::LoftGeometryType type)
{
    return type == TsFwLoftFeatTraits::kLinear ? "Linear" : type == TsFwLoftFeatTraits::kClosed ? "Closed" : "Cubic";
}

// The loft's kind, asked until the sections allow it (each refusal told). False
// when cancelled.
bool askKind(TsFwLoftFeatTraits& traits, const std::string& current)
{
    const std::string prompt = "\nLoft kind [Linear/Cubic/Closed] <" + current + ">: ";
    for (;;) {
        const std::string kind = fwui::askKeyword(prompt.c_str(), "Linear Cubic Closed", current.c_str());
        if (kind.empty())
            return false;
        const auto type = is(kind, "Linear")   ? TsFwLoftFeatTraits::kLinear
                          : is(kind, "Closed") ? TsFwLoftFeatTraits::kClosed
                                               : TsFwLoftFeatTraits::kCubic;
        TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
        if (traits.isValidForLoftGeometryType(type, why)) {
            traits.setLoftType(type);
            return true;
        }
        tsutPrintf("\nRefused: %s.", TsFwLoftFeatTraits::violationText(why));
    }
}

// Tangency at each end an edge loop ends (not for a linear loft, nor at a closed
// loft's end): Off, or Face with its weight and angle. False when cancelled.
bool askTangency(TsFwLoftFeatTraits& traits)
{
    for (int isStart : {1, 0}) {
        TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
        if (!traits.isValidForTangency(why, isStart)) {
            traits.resetWeightsAnglesAndTangents(isStart);
            continue;
        }
        const char* end = isStart ? "start" : "end";
        const bool on = isStart ? traits.isTangentToFaceStartOn() : traits.isTangentToFaceEndOn();
        const std::string prompt = std::string("\nTangency at the ") + end + " [Off/Face] <" + (on ? "Face" : "Off") + ">: ";
        const std::string answer = fwui::askKeyword(prompt.c_str(), "Off Face", on ? "Face" : "Off");
        if (answer.empty())
            return false;
        if (is(answer, "Off")) {
            traits.resetWeightsAnglesAndTangents(isStart);
            continue;
        }
        double weight = 1, angle = 90;
        const auto scope = FwToolBodyInputs::scopeOf(traits.getPart());
        if (TsFwParam::evaluate(weight, traits.getWeight(isStart), scope) != Fw::eOk || !std::isfinite(weight))
            weight = 1;
        if (TsFwParam::evaluate(angle, traits.getAngle(isStart), scope) != Fw::eOk || !std::isfinite(angle))
            angle = 90;
        const std::string weightPrompt = "\nWeight <" + TsFwParam::printNumber(weight) + ">: ";
        const std::string anglePrompt = "\nAngle <" + TsFwParam::printNumber(angle) + ">: ";
        if (!fwui::askNumber(weightPrompt.c_str(), 1e-6, 1e6, 1.0, "", weight, weight) ||
            !fwui::askNumber(anglePrompt.c_str(), 0, 180, 1.0, " degrees", angle, angle))
            return false;
        if (traits.setWeight(TsFwParam::printNumber(weight), isStart) != Fw::eOk ||
            traits.setAngle(TsFwParam::printNumber(angle), isStart) != Fw::eOk)
            return false;
        traits.setTangentToFace(isStart, true);
    }
    return true;
}

// The vertices of the first section that has a wire; 0 when none has.
int vertexCount(const TsFwLoftFeatTraits& traits)
{
    for (const auto& s : traits.sections()) {
        if (s->isReclaimed() || (!s->isProfile() && !s->isLoop()))
            continue;
        BODY* wire = nullptr;
        if (s->makeWire(wire) != Fw::eOk || wire == nullptr)
            return 0;
        ENTITY_LIST edges;
        api_get_edges(wire, edges);
        api_del_entity(wire);
        return edges.count();
    }
    return 0;
}

// Where each section with a grip starts (the helper's grips, made for the
// twist chosen), by its place among the sections in use.
void tellStartPoints(const TsFwLoftFeatTraits& traits, const XSectUtil& helper)
{
    int place = 0;
    for (const auto& s : traits.sections()) {
        if (s->isReclaimed())
            continue;
        ++place;
        for (const auto& grip : helper.grips()) {
            if (grip->section != s.get())
                continue;
            const TsGePoint3d& p = grip->point;
            const auto shown = [](double v) { return std::fabs(v) < 5e-5 ? 0.0 : v; };
            tsutPrintf("\nSection %d starts at %.4f,%.4f,%.4f.", place, shown(p.x), shown(p.y), shown(p.z));
        }
    }
}

// Every grip after the first moved `shift` vertices on from its section's natural
// start, and the moved ones handed to the loft as its start points (no twist).
// False, nothing changed, when a section after the first takes no start point
// of its own (an edge loop): the twist turns those.
bool handStartPoints(TsFwLoftFeatTraits& traits, XSectUtil& helper, int shift)
{
    const auto& grips = helper.grips();
    for (std::size_t i = 1; i < grips.size(); ++i)
        if (!grips[i]->section->isValidForStartPointSpec())
            return false;
    traits.setTwistType(0);
    if (shift == 0) {
        helper.restoreAllToNatural();
        return true;
    }
    for (std::size_t i = 1; i < grips.size(); ++i) {
        TsFwLoftXsection& section = *grips[i]->section;
        traits.invalidateStartPointSpecFor(section);
        BODY* wire = nullptr;
        if (section.makeWire(wire, shift) != Fw::eOk || wire == nullptr)
            continue;
        COEDGE* first = wire->wire() != nullptr ? wire->wire()->coedge() : nullptr;
        if (first != nullptr && first->start() != nullptr) {
            const position p = first->start()->coords();
            helper.changeStartPoint(TsGePoint3d(p.x(), p.y(), p.z()), &section);
        }
        api_del_entity(wire);
    }
    return helper.setAllStartPoints() == Fw::eOk;
}

// The start points, shown as grips while asked: each Next begins every section
// after the first one vertex further on (after the last vertex the first again);
// Accept keeps them. False when cancelled. Sections of one vertex have no choice
// to offer. After each Next that leaves a twist, where each section starts is
// told. The way the loft runs and its end sections are shown until Accept; the
// grips stay until the helper goes, on every way out of the command.
bool askStartPoints(TsFwLoftFeatTraits& traits, XSectUtil& helper)
{
    const int n = vertexCount(traits);
    if (n < 2)
        return true;
    // The way the loft runs and its two end sections are shown beside the grips.
    helper.showDirection();
    helper.showSectionSegs();
    helper.addAllStartPoints();
    // Counted from each section's natural start: a loft read back with chosen starts
    // goes on from where its second section starts.
    const auto& grips = helper.grips();
    int shift = grips.size() > 1 && grips[1]->userSpecified != 0 ? grips[1]->section->startShift() : traits.getTwist();
    for (;;) {
        const std::string answer =
            fwui::askKeyword("\nStart points [Next/Accept] <Accept>: ", "Next Accept", "Accept");
        if (answer.empty())
            return false;
        if (is(answer, "Accept")) {
            helper.eraseDirection();
            helper.eraseSectionSegs();
            return true;
        }
        const int twist = (shift + 1) % n;
        shift = twist;
        if (!handStartPoints(traits, helper, twist)) {
            traits.setTwistType(twist);
            helper.addAllStartPoints();
        }
        if (twist == 0)
            tsutPrintf("\nEvery section begins at its own first vertex.");
        else
            tsutPrintf("\nEach section after the first begins %d %s on.", twist, twist == 1 ? "vertex" : "vertices");
        if (twist != 0)
            tellStartPoints(traits, helper);
    }
}

// KVLOFT: a solid skinned through sketches (and a work point at an end) picked in
// order, joined to, cut from or intersected with the active part.
void cmdKvLoft()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart(kCommand);
    if (part.isNull())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    auto cancel = [] { fwui::endCancelled(kCommand); };
    TsFwLoftFeatTraits traits(DbRef__TsFwPart(part.id()), 0);
    // Declared after the input: its grips point at the input's sections.
    XSectUtil helper(traits);
    // Linear until the kind is asked: a work point closes no linear list early.
    traits.setLoftType(TsFwLoftFeatTraits::kCubic);
    if (!pickSections(part, traits, helper))
        return cancel();
    int count = 0;
    TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
    if (!traits.passesLoftSufficiencyTest(count, why))
        return fail(TsFwLoftFeatTraits::violationText(why));
    if (!askKind(traits, "Cubic") || !askTangency(traits) || !askStartPoints(traits, helper))
        return cancel();
    const std::string op = fwui::askOperation("Join");
    if (op.empty())
        return cancel();
    int operation = TsFwVolumeFeat::kJoin;
    if (const std::string reason = fwui::partOperation(part, op, operation); !reason.empty())
        return fail(reason);
    const std::string term =
        fwui::askKeyword("\nTermination [Path/Toplane/Toface/Fromto] <Path>: ", "Path Toplane Toface Fromto", "Path");
    if (term.empty())
        return cancel();
    // Each end at a work plane of the part or at a crossing of one of its faces;
    // from-to asks for the start's first.
    TsDbObjectId endPlane, startPlane;
    FACE* endFace = nullptr;
    FACE* startFace = nullptr;
    const bool fromTo = is(term, "Fromto");
    if (const std::string why = fwui::askBounds(term,
                                                [&](const std::string& what, bool face) {
                                                    const bool start = fromTo && what == "from";
                                                    const char* name = start ? "start" : "termination";
                                                    if (!face)
                                                        return fwui::pickPartWorkPlane(part, name, start ? startPlane : endPlane);
                                                    // The face pick tells a cancel as no face: it is a cancel.
                                                    const std::string refused =
                                                        fwui::pickPartFace(part, name, start ? startFace : endFace);
                                                    return refused.empty() || !TsRnCommandRunner::cancelled()
                                                               ? refused
                                                               : std::string("cancelled");
                                                });
        why == "cancelled")
        return cancel();
    else if (!why.empty())
        return fail(why);
    traits.setOperationType(operation);
    // The feature keeps its own copy of the bound.
    std::unique_ptr<TsFwBoundInfo> bound, startBound;
    if (!endPlane.isNull() || endFace != nullptr) {
        if (!traits.isValidForTermination(why))
            return fail(TsFwLoftFeatTraits::violationText(why));
        TsFwBoundInfo* given = nullptr;
        const Fw::Status made = endFace != nullptr ? TsFwBoundInfo::make(*endFace, 0, given)
                                                   : TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(endPlane), given);
        bound.reset(given);
        if (made != Fw::eOk || given == nullptr)
            return fail("the termination could not be taken");
        TsFwBoundInfo* from = nullptr;
        if (fromTo) {
            const Fw::Status fromMade = startFace != nullptr
                                            ? TsFwBoundInfo::make(*startFace, 0, from)
                                            : TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(startPlane), from);
            startBound.reset(from);
            if (fromMade != Fw::eOk || from == nullptr)
                return fail("the start could not be taken");
        }
        traits.setTrimType(fromTo              ? TsFwVolFeatWithTrim::kFromTo
                           : endFace != nullptr ? TsFwVolFeatWithTrim::kToFace
                                                : TsFwVolFeatWithTrim::kToPlane);
        TsFwTrimBrep* trim = nullptr;
        if (TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim) != Fw::eOk)
            return fail("the termination could not be taken");
        if (from != nullptr)
            trim->setBoundInfo({from, given});  // the start first
        else
            trim->setBoundInfo({given});
        traits.setTrimBrep(trim);
        // The skin is worked out against the part as it stands; a face it crosses
        // more than once asks which crossing ends (or begins) it. A cancel here
        // leaves nothing made; the traits free the trial skin once.
        for (auto [end, what] : {std::pair<TsFwBoundInfo*, const char*>{from, "start"}, {given, "termination"}}) {
            auto* onFace = dynamic_cast<TsFwToFaceAsBdInfo*>(end);
            if (onFace == nullptr)
                continue;
            Fw::Status picked = Fw::eOk;
            if (FwLoft::getUserInformation(traits, *onFace, &picked) != Fw::eOk) {
                if (picked == Fw::Status(5014))
                    return cancel();
                if (picked == Fw::Status(5026))
                    return fail(std::string("the loft does not reach the ") + what + " face");
                return fail(std::string("the ") + what + " face could not be set up (status " +
                            std::to_string(picked) + ")");
            }
        }
        traits.invalidateComputeStages();
    } else {
        traits.setTrimType(0);
    }
    helper.removeAllStartPoints();
    DbRef<TsFwLoftFeat> made;
    const Fw::Status st = TsFwLoftFeat::make(traits, made);
    traits.setTrimBrep(nullptr);
    bound.reset();
    startBound.reset();
    if (st != Fw::eOk)
        return fail("the loft could not be made (status " + std::to_string(st) + ")");
    // A loft that cannot be computed is not left behind as a failed feature.
    if (!updateAllOrUndoCommand())
        return fwui::tellRefused(kCommand, "the loft could not be computed; nothing is made");
    FwCommandBracket::end();
    tsutPrintf("\nLoft made.");
}
} // namespace

namespace {
// A section's place (1 up) among those in use, asked; false when cancelled.
bool askPlace(const char* what, int count, int& place)
{
    const std::string prompt = std::string("\n") + what + " (1-" + std::to_string(count) + "): ";
    for (;;) {
        double v = 0;
        if (!fwui::askNumber(prompt.c_str(), 1, count, 1.0, "", 0, v))
            return false;
        if (v == std::floor(v) && v >= 1) {
            place = static_cast<int>(v);
            return true;
        }
        tsutPrintf("\nA place from 1 to %d.", count);
    }
}

// The sections edited before the options: Remove takes one out (kept, so that
// Add takes it back), Move gives one another place, Add picks more as KVLOFT
// does. False when cancelled.
bool editSections(const DbRef<TsFwPart>& part, TsFwLoftFeatTraits& traits, const XSectUtil& helper)
{
    for (;;) {
        const int count = traits.getXsectionCount();
        tsutPrintf("\nThe loft has %d section%s.", count, count == 1 ? "" : "s");
        const std::string answer =
            fwui::askKeyword("\nSections [Remove/Move/Add/Done] <Done>: ", "Remove Move Add Done", "Done");
        if (answer.empty())
            return false;
        if (is(answer, "Done"))
            return true;
        const int n = count;
        if (is(answer, "Add")) {
            if (!pickSections(part, traits, helper))
                return false;
            continue;
        }
        int from = 0, to = 0;
        if (!askPlace(is(answer, "Remove") ? "Section to remove" : "Section to move", n, from))
            return false;
        if (is(answer, "Remove")) {
            traits.reclaimXsection(from - 1);
            continue;
        }
        if (!askPlace("New place", n, to))
            return false;
        traits.moveXsection(from - 1, to - 1);
    }
}
} // namespace

int editLoftOptions(TsFwLoftFeat& feature)
{
    TsFwLoftFeatTraits traits(DbRef__TsFwPart(feature.partId()), 1);
    if (feature.getTraits(traits, 0) != Fw::eOk)
        return 5000;
    // Declared after the input: its grips point at the input's sections.
    XSectUtil helper(traits);
    if (!editSections(DbRef<TsFwPart>(feature.partId()), traits, helper))
        return 5014;
    int count = 0;
    TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
    if (!traits.passesLoftSufficiencyTest(count, why) || count < 2) {
        tsutPrintf("\nRefused: %s.", TsFwLoftFeatTraits::violationText(
                                         why != TsFwLoftFeatTraits::kNoViolation ? why : TsFwLoftFeatTraits::kOneSection));
        return 5032;
    }
    if (!askKind(traits, kindName(traits.getLoftType())) || !askTangency(traits) || !askStartPoints(traits, helper))
        return 5014;
    helper.removeAllStartPoints();
    return static_cast<int>(feature.apply(traits, 0));
}

void registerKvLoft(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVLOFT", "KVLOFT", TsRx::kModal, &cmdKvLoft);
}
