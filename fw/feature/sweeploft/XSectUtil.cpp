/*
 * Backs the editing of a loft's cross-sections: it turns picks into sections, draws highlights,
 * start-point grips and the loft direction, and takes sections out of the input or puts them back.
 * Nearly everything reads or changes the shared traits in mInput. Grips and the restore and delete
 * lists hold plain pointers to sections, so they must not be followed once the input has dropped
 * those sections. A moved grip changes the grip alone until setAllStartPoints() writes the choices
 * to the input.
 */
#include "feature/sweeploft/XSectUtil.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwFeatureId.h"
#include "feature/sweeploft/TsFwLoftFeat.h"
#include "feature/sweeploft/TsFwLoopUiObj.h"
#include "select/FwFeedbackGraphics.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <qit/CI_Msg.h>
#include <qit/CI_Util.h>
#include <qit/CToolTip.h>
#include <tsme/TsImPline.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>
#include <utility>

namespace {

// Guards points before they reach the graphics or the input; one infinite or NaN coordinate is
// enough to refuse the point.
bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The host colour of a grip: the system variable, GRIPHOT's own default when unset.
short gripColor(const char* variable, int fallback)
{
    const int c = TsRnSysVars::instance().getInt(variable, fallback);
    // Values outside 1 to 255 give the fallback: 0 and 256 both do, while 255 is kept.
    return static_cast<short>(c >= 1 && c <= 255 ? c : fallback);
}

} // namespace

XSectUtil::XSectUtil(TsFwLoftFeatTraits& input) : mInput(input) {}

XSectUtil::~XSectUtil()
{
    // Temporary graphics are taken down here, so none of them outlast this object.
    removeAllStartPoints();
    unhighlightAll();
    eraseDirection();
    eraseSectionSegs();
}

// --- refusals -----------------------------------------------------------------------

unsigned XSectUtil::violationMessageId(TsFwLoftFeatTraits::ViolationDesc why)
{
    // Several reasons share one text, such as 6, 7 and 19 with 2151. A reason without a case gives
    // 0, which violation() turns into an empty string.
    switch (static_cast<int>(why)) {
    case 1:
    case 35: return 2173;
    case 2: return 2174;
    case 3: return 2175;
    case 4: return 2181;
    case 5: return 2182;
    case 6:
    case 7:
    case 19: return 2151;
    case 8: return 2186;
    case 11: return 2156;
    case 13: return 2197;
    case 18: return 2187;
    case 20: return 2188;
    case 21: return 2178;
    case 22: return 2190;
    case 23: return 2191;
    case 25: return 2192;
    case 28: return 2193;
    case 29: return 2194;
    case 30: return 2195;
    case 31: return 2196;
    case 32: return 2198;
    case 33: return 2199;
    case 34: return 2185;
    default: return 0;
    }
}

std::string XSectUtil::violation(TsFwLoftFeatTraits::ViolationDesc why)
{
    const unsigned id = violationMessageId(why);
    return id == 0 ? std::string() : TsFwAppl::getMessage(id);
}

void XSectUtil::showViolation(TsFwLoftFeatTraits::ViolationDesc why) { CI_Msg::error(violation(why).c_str()); }

// --- picks --------------------------------------------------------------------------

namespace {

// The cast is unchecked, so the entity must be a LOOP or null; promptEdgeLoop() filters its
// candidates by identity first. A loop without a start coedge gives null.
EDGE* firstEdgeOf(ENTITY* loop)
{
    LOOP* l = static_cast<LOOP*>(loop);
    COEDGE* c = l != nullptr ? l->start() : nullptr;
    return c != nullptr ? c->edge() : nullptr;
}

// A resource text, or the words this build shows without one.
std::string messageOr(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    return text.empty() ? std::string(fallback) : text;
}

} // namespace

int XSectUtil::promptEdgeLoop(const ENTITY_LIST& loops, EDGE* picked, EDGE*& chosen) const
{
    LOOP* offered = nullptr;
    return promptEdgeLoop(loops, picked, chosen, offered);
}

// Returns 1 when a loop is accepted or is the sole candidate, and 0 when there is none or the
// prompt ends otherwise. After a prompt that was not accepted, chosen and offeredLoop still hold
// the last loop offered, so callers must go by the result.
int XSectUtil::promptEdgeLoop(const ENTITY_LIST& loops, EDGE* picked, EDGE*& chosen, LOOP*& offeredLoop) const
{
    chosen = nullptr;
    offeredLoop = nullptr;
    std::vector<ENTITY*> candidates;
    for (int i = 0; i < loops.count(); ++i)
        if (ENTITY* e = loops[i]; e != nullptr && e->identity() == LOOP_TYPE)
            candidates.push_back(e);
    if (candidates.empty())
        return 0;
    std::size_t offered = 0;
    if (picked != nullptr) {
        // The loops that use the edge (those of its coedges); the last candidate
        // when none is listed.
        ENTITY_LIST coedges, using_;
        api_get_coedges(picked, coedges);
        for (int i = 0; i < coedges.count(); ++i)
            if (auto* c = static_cast<COEDGE*>(coedges[i]); c != nullptr && c->loop() != nullptr)
                using_.add(c->loop());
        offered = candidates.size() - 1;
        // Starts the cycle at the first candidate that uses the picked edge, so the likeliest loop
        // is offered first.
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (using_.lookup(candidates[i]) >= 0) {
                offered = i;
                break;
            }
    }
    int result = 1;
    if (candidates.size() > 1) {
        CI_Cursor cycling(3);
        const std::string label = messageOr(2153, "Loop");
        const std::string prompt = messageOr(2154, "Accept this loop or go to the next");
        for (;;) {
            ENTITY_LIST edges;
            api_get_edges(candidates[offered], edges);
            mInput.highlightEntityList(edges, 1);
            const CI_Util::Answer answer = CI_Util::labelAcceptPrompt(label.c_str(), prompt.c_str(), "Next");
            // The highlight goes off before the answer is looked at, so no way out of the loop
            // leaves it on.
            mInput.highlightEntityList(edges, 0);
            if (answer == CI_Util::kAccepted)
                break;
            if (answer != CI_Util::kKeyword) {
                result = 0;
                break;
            }
            // Next wraps round: with 3 candidates, index 2 goes to (2 + 1) % 3 = 0.
            offered = (offered + 1) % candidates.size();
        }
    }
    offeredLoop = static_cast<LOOP*>(candidates[offered]);
    chosen = firstEdgeOf(candidates[offered]);
    return result;
}

// On success the caller owns section. A null section with kNoViolation means the error was already
// shown here; a null section with another reason leaves the message to the caller. Callers
// therefore have to test section as well as the reason.
TsFwLoftFeatTraits::ViolationDesc XSectUtil::make(TsFwLoftXsection*& section, FACE* face, EDGE* edge) const
{
    section = nullptr;
    TsFwLoftXsection* made = nullptr;
    if (TsFwLoftXsection::make(edge, face, 0, mInput, made) != Fw::eOk || made == nullptr) {
        delete made;
        CI_Msg::error(messageOr(2149, "The edge loop cannot be made into a cross-section.").c_str());
        return TsFwLoftFeatTraits::kNoViolation;
    }
    TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
    if (!TsFwLoftFeatTraits::validAsXsection(*made, why)) {
        delete made;
        return why;
    }
    section = made;
    return TsFwLoftFeatTraits::kNoViolation;
}

// --- highlighting -------------------------------------------------------------------

XSectUtil::SectionKey XSectUtil::keyOf(const TsFwLoftXsection& section)
{
    // Loop sections, and those without a sketch, are known by address; the others by sketch id, so
    // two section objects made from one sketch share a highlight.
    if (section.isLoop() || section.sketch().isNull())
        return {&section, TsDbObjectId()};
    return {nullptr, section.sketch()};
}

void XSectUtil::highlight(const TsFwLoftXsection* section, int on)
{
    if (section == nullptr)
        return;
    const SectionKey key = keyOf(*section);
    // Any earlier highlight of the section goes first, so switching on twice replaces the drawing
    // and does not stack a second one that the map could not clear.
    if (auto it = mHighlights.find(key); it != mHighlights.end()) {
        FwSelect::clear_edgeset(it->second);
        mHighlights.erase(it);
    }
    if (on == 0 || section->isWorkPoint())
        return;
    BODY* wire = nullptr;
    if (section->makeWire(wire) != Fw::eOk || wire == nullptr)
        return;
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    TsImPline* plines = nullptr;
    FwSelect::draw_edgeset(edges, -1, plines);
    // The wire was made just for drawing; what stays is the polyline set, which the map keeps
    // until clear_edgeset.
    api_del_entity(wire);
    if (plines != nullptr)
        mHighlights.emplace(key, plines);
}

void XSectUtil::highlightXsection(const TsDbObjectId& object, int on)
{
    TsFwLoftXsection* made = nullptr;
    if (object.isNull() || TsFwLoftXsection::make(object, 1, mInput, made) != Fw::eOk || made == nullptr) {
        delete made;
        return;
    }
    // This section ends with the call, but the highlight of a sketch section is keyed by the
    // sketch id, so a later call for that sketch can still find and clear it.
    std::unique_ptr<TsFwLoftXsection> section(made);
    highlight(section.get(), on);
}

void XSectUtil::unhighlightAll()
{
    // The drawings have to be cleared before the map is emptied, because the map holds the
    // pointers needed to clear them.
    for (auto& [section, plines] : mHighlights)
        FwSelect::clear_edgeset(plines);
    mHighlights.clear();
}

void XSectUtil::highlightAll(int on)
{
    // Starting from nothing also removes highlights of sections that have since been reclaimed,
    // which the loop below skips.
    unhighlightAll();
    mHighlighted = on != 0;
    if (!mHighlighted)
        return;
    for (const auto& s : mInput.sections())
        if (!s->isReclaimed())
            highlight(s.get(), 1);
}

void XSectUtil::highlightAll()
{
    // Leaves highlighting on, whatever the state was before.
    highlightAll(0);
    highlightAll(1);
}

// --- start-point grips --------------------------------------------------------------

bool XSectUtil::getStartPointOn(const TsFwLoftXsection& section, TsGePoint3d& point, TsGeVector3d& normal,
                                bool& userSpecified) const
{
    userSpecified = false;
    if (!section.isProfile() && !section.isLoop())
        return false;
    // The skin joins the wires as given: the first one from its first vertex.
    bool first = false;
    // Looks for the first live profile or loop section; reclaimed sections and work points do not
    // count. If that is the given section, its wire is made without twist below.
    for (const auto& s : mInput.sections()) {
        if (s->isReclaimed() || (!s->isProfile() && !s->isLoop()))
            continue;
        first = s.get() == &section;
        break;
    }
    position root, n;
    // The plane is needed even for a point chosen by the user, since the grip is drawn with the
    // plane's normal.
    if (!section.getPlane(root, n))
        return false;
    if (section.hasStartPointSpec() && section.getStartPoint(point, userSpecified) == Fw::eOk && userSpecified) {
        normal = TsGeVector3d(n.x(), n.y(), n.z());
        return finite(point);
    }
    // Cleared again whatever the call above left in it, because from here on the point comes from
    // the wire.
    userSpecified = false;
    BODY* wire = nullptr;
    // The natural start is the first coedge's start vertex on the wire as made with the input's
    // twist, or with 0 for the first section.
    if (section.makeWire(wire, first ? 0 : mInput.getTwist()) != Fw::eOk || wire == nullptr)
        return false;
    WIRE* w = wire->wire();
    COEDGE* c = w != nullptr ? w->coedge() : nullptr;
    const bool found = c != nullptr && c->start() != nullptr;
    if (found) {
        const position p = c->start()->coords();
        point = TsGePoint3d(p.x(), p.y(), p.z());
        normal = TsGeVector3d(n.x(), n.y(), n.z());
    }
    api_del_entity(wire);
    return found && finite(point);
}

// Leaves vertex untouched on failure, so a caller can keep its old point. A work point is refused,
// as there is no wire to search.
Fw::Status XSectUtil::getClosestVertexTo(const TsGePoint3d& pick, TsGePoint3d& vertex,
                                          const TsFwLoftXsection& section) const
{
    if (!finite(pick) || section.isWorkPoint())
        return Fw::eGenericError;
    BODY* wire = nullptr;
    const Fw::Status st = section.makeWire(wire);
    if (st != Fw::eOk || wire == nullptr) {
        if (wire != nullptr)
            api_del_entity(wire);
        // Several loops make no single wire to start on.
        return st == Fw::Status(35) || st == Fw::eOk ? Fw::eGenericError : st;
    }
    ENTITY_LIST wires;
    api_get_wires(wire, wires);
    bool found = false;
    TsGePoint3d best;
    // One wire exactly is required, as a start vertex on one of several would say nothing about
    // the others.
    if (wires.count() == 1 && wire->wire() != nullptr) {
        double nearest = 0;
        for (const COEDGE* c : wire->wire()->coedges()) {
            if (c == nullptr || c->start() == nullptr)
                continue;
            const position v = c->start()->coords();
            const TsGePoint3d p(v.x(), v.y(), v.z());
            const double d = (p - pick).length();
            // Strictly nearer: an equal distance keeps the vertex listed first.
            if (!found || d < nearest) {
                found = true;
                nearest = d;
                best = p;
            }
        }
    }
    // The nearest point was copied out by value, so the wire can go before the result is checked.
    api_del_entity(wire);
    if (!found || !finite(best))
        return Fw::eGenericError;
    vertex = best;
    return Fw::eOk;
}

void XSectUtil::drawGrip(StartPointGrip& grip)
{
    const bool profile = grip.section != nullptr && grip.section->isProfile();
    // Profile sections take GRIPCOLOR, with 150 as the fallback; the others take GRIPHOT, with 12.
    grip.symbol.setColor(profile ? gripColor("GRIPCOLOR", 150) : gripColor("GRIPHOT", 12));
    grip.symbol.setScale(kGripScale);
    grip.symbol.setBasePoint(grip.point);
    grip.symbol.setNormal(grip.normal);
    grip.symbol.draw();
}

void XSectUtil::addAllStartPoints()
{
    // The old grips go first, so a section cannot end up with two, and none still points at a
    // section from an earlier fill of the input.
    removeAllStartPoints();
    for (const auto& s : mInput.sections()) {
        if (s->isReclaimed() || s->isWorkPoint())
            continue;
        auto grip = std::make_unique<StartPointGrip>();
        bool user = false;
        // A section that yields no point simply has no grip; later calls for it find nothing in
        // gripOf() and do nothing.
        if (!getStartPointOn(*s, grip->point, grip->normal, user))
            continue;
        // The point and the flag at this moment are what undoStartPoints() goes back to, so they
        // stay fixed while the grip moves.
        grip->initialPoint = grip->point;
        grip->section = s.get();
        grip->userSpecifiedAtStart = grip->userSpecified = user ? 1 : 0;
        drawGrip(*grip);
        mGrips.push_back(std::move(grip));
    }
}

void XSectUtil::displayAllStartPoints()
{
    for (auto& g : mGrips)
        drawGrip(*g);
}

void XSectUtil::hideAllStartPoints()
{
    for (auto& g : mGrips)
        g->symbol.erase();
}

void XSectUtil::removeAllStartPoints()
{
    // The symbols are erased while the grips that own them still exist.
    hideAllStartPoints();
    mGrips.clear();
}

// The grip stays owned by mGrips; the pointer is good until the grips are removed. Sections match
// by address, so an equal copy of a section finds nothing.
XSectUtil::StartPointGrip* XSectUtil::gripOf(const TsFwLoftXsection* section) const
{
    for (const auto& g : mGrips)
        if (g->section == section)
            return g.get();
    return nullptr;
}

void XSectUtil::changeStartPoint(const TsGePoint3d& point, const TsFwLoftXsection* section)
{
    StartPointGrip* grip = section != nullptr ? gripOf(section) : nullptr;
    if (grip == nullptr || !finite(point))
        return;
    // Erased at the old point before the grip moves, then drawn at the new one.
    grip->symbol.erase();
    grip->point = point;
    grip->userSpecified = 1;
    drawGrip(*grip);
}

void XSectUtil::restoreGrip(StartPointGrip& grip)
{
    // The stored choice is dropped from the input first; otherwise getStartPointOn() would find it
    // again and return the user's point in place of the natural one.
    mInput.invalidateStartPointSpecFor(*grip.section);
    TsGePoint3d point;
    TsGeVector3d normal;
    bool user = false;
    if (getStartPointOn(*grip.section, point, normal, user)) {
        grip.point = point;
        grip.normal = normal;
        grip.userSpecified = user ? 1 : 0;
    } else {
        grip.userSpecified = 0; // the choice is dropped even where the input tells no point
    }
    drawGrip(grip);
}

void XSectUtil::restoreStartPointToNatural(const TsFwLoftXsection* section)
{
    if (StartPointGrip* grip = section != nullptr ? gripOf(section) : nullptr)
        restoreGrip(*grip);
}

void XSectUtil::restoreAllToNatural()
{
    for (auto& g : mGrips)
        restoreGrip(*g);
}

// Writes the user's points to the input and leaves sections with a natural start alone. A failure
// does not stop the rest; the first one is returned, so results of ok, 35 and 5000 give 35.
Fw::Status XSectUtil::setAllStartPoints()
{
    Fw::Status first = Fw::eOk;
    for (const auto& g : mGrips) {
        if (g->userSpecified == 0)
            continue;
        if (Fw::Status st = mInput.setStartPointFor(*g->section, g->point); st != Fw::eOk && first == Fw::eOk)
            first = st;
    }
    return first;
}

void XSectUtil::undoStartPoints()
{
    for (auto& g : mGrips) {
        // A point the user had chosen before the grips were made is written back to the input. If
        // that fails, or the start was natural, the grip falls back to the natural point.
        if (g->userSpecifiedAtStart != 0 && mInput.setStartPointFor(*g->section, g->initialPoint) == Fw::eOk) {
            g->symbol.erase();
            g->point = g->initialPoint;
            g->userSpecified = 1;
            drawGrip(*g);
        } else {
            restoreGrip(*g);
        }
    }
}

int XSectUtil::numUserSpecifiedStPnts() const
{
    int n = 0;
    for (const auto& g : mGrips)
        n += g->userSpecified != 0 ? 1 : 0;
    return n;
}

bool XSectUtil::hasUserSpecifiedStPoint(const TsFwLoftXsection* section) const
{
    const StartPointGrip* grip = section != nullptr ? gripOf(section) : nullptr;
    // False as well for a null section or one without a grip.
    return grip != nullptr && grip->userSpecified != 0;
}

// --- sections taken out and put back ----------------------------------------------------

void XSectUtil::getXsectionsToBeReclaimed()
{
    // Lists the sections that are live now, as plain pointers, for
    // restoreReclaimedXsectionsInTraits() to put back later.
    mToRestore.clear();
    for (const auto& s : mInput.sections())
        if (!s->isReclaimed())
            mToRestore.push_back(s.get());
}

void XSectUtil::addXsectionToDelete(TsFwLoftXsection* section)
{
    if (section != nullptr)
        mToDelete.push_back(section);
}

bool XSectUtil::isInInput(const TsFwLoftXsection* section) const
{
    // Compares addresses and does not look inside the section, so it can be asked about a pointer
    // whose section is already gone.
    for (const auto& s : mInput.sections())
        if (s.get() == section)
            return true;
    return false;
}

void XSectUtil::undeleteXsectionsInTraits()
{
    // The input may have dropped a section since it was listed: only its own are followed.
    for (TsFwLoftXsection* s : mToDelete)
        if (isInInput(s))
            mInput.unDoreClaimXsection(*s);
}

void XSectUtil::restoreReclaimedXsectionsInTraits()
{
    for (TsFwLoftXsection* s : mToRestore)
        if (!isInInput(s) || mInput.appendXsection(*s) != Fw::eOk)
            CI_Msg::error(messageOr(2169, "A section could not be put back into the loft.").c_str());
}

TsFwLoftFeatTraits::ViolationDesc XSectUtil::sectionOf(const TsDbObjectId& object, TsFwLoftXsection*& out) const
{
    out = nullptr;
    if (object.isNull())
        return TsFwLoftFeatTraits::kNotASection;
    // A named loop stands for the loop section of the input that carries it.
    TsFwLoopUiObj* loop = nullptr;
    // The object is opened just to learn whether it is a named loop, and closed at once.
    const bool isLoop = tsdbOpenObject(loop, object, TsDb::kForRead) == Tsrn::eOk;
    if (loop != nullptr)
        loop->close();
    if (isLoop) {
        for (const auto& s : mInput.sections())
            if (s->isLoop() && s->loopObject() == object)
                return TsFwLoftXsection::make(*s, out) == Fw::eOk ? TsFwLoftFeatTraits::kNoViolation
                                                                  : TsFwLoftFeatTraits::kNotASection;
        return TsFwLoftFeatTraits::kNotASection;
    }
    if (TsFwLoftXsection::make(object, 1, mInput, out) != Fw::eOk || out == nullptr) {
        delete out;
        out = nullptr;
        return TsFwLoftFeatTraits::kNotASection;
    }
    return TsFwLoftFeatTraits::kNoViolation;
}

// When out is given, it receives the section even if the answer is false, and the caller must
// delete it. It is null where no section could be made from the object, and why then says so.
bool XSectUtil::isValidForReclaim(const TsDbObjectId& object, TsFwLoftFeatTraits::ViolationDesc& why,
                                  TsFwLoftXsection** out) const
{
    if (out != nullptr)
        *out = nullptr;
    TsFwLoftXsection* made = nullptr;
    why = sectionOf(object, made);
    if (made == nullptr)
        return false;
    std::unique_ptr<TsFwLoftXsection> section(made);
    const bool ok = mInput.isValidForReclaim(*section, why);
    if (out != nullptr)
        *out = section.release();
    return ok;
}

bool XSectUtil::isValidForReclaim(const TsDbObjectId& object, TsFwLoftXsection** out) const
{
    TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
    return isValidForReclaim(object, why, out);
}

// Adds the object to an existing loft: check it, roll the input back, reclaim the section, apply
// the input to the feature and, if asked, update the model. Each step runs only when those before
// it succeeded, and the first failure is returned. A refused object has its reason shown and gives
// 5035.
Fw::Status XSectUtil::reClaimXsection(const TsDbObjectId& feature, const TsDbObjectId& object, bool update)
{
    TsFwLoftFeatTraits::ViolationDesc why = TsFwLoftFeatTraits::kNoViolation;
    TsFwLoftXsection* made = nullptr;
    const bool ok = isValidForReclaim(object, why, &made);
    // Takes ownership before ok is tested, since a refused object can still come with a section.
    std::unique_ptr<TsFwLoftXsection> section(made);
    if (!ok) {
        showViolation(why);
        return Fw::Status(5035);
    }
    const DbRef__TsFwFeature leaf(feature);
    // The input has to name the feature before rollback() is called, as that call is given no
    // feature itself.
    mInput.setFeatureId(TsFwFeatureId(TsFwParentFeatureIdList(), leaf, -1));
    mInput.setFeature(leaf);
    // Rolled back, the input is filled afresh from the feature: no grip may
    // outlive the sections it points at.
    removeAllStartPoints();
    if (Fw::Status st = mInput.rollback(0); st != Fw::eOk)
        return st;
    Fw::Status st = mInput.reClaimXsection(*section);
    if (st == Fw::eOk) {
        // The loft is open for write just within this block, so the reference is gone before the
        // model update below starts.
        DbRef<TsFwLoftFeat> loft(feature, TsDb::kForWrite);
        st = loft.isOpen() ? loft->apply(mInput, 0) : Fw::eGenericError;
    }
    if (st == Fw::eOk && update) {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(tsrnCurrentDatabase()).id(), TsDb::kForWrite);
        st = mgr.isOpen() ? mgr->updateModel(1, 0, nullptr) : Fw::eGenericError;
    }
    return st;
}

void XSectUtil::startSectionChanged() { mInput.resetWeightsAnglesAndTangents(1); }

void XSectUtil::endSectionChanged() { mInput.resetWeightsAnglesAndTangents(0); }

void XSectUtil::onBookendChanged(const TsFwLoftXsection& section)
{
    const TsFwLoftXsection* start = mInput.getStartXsection();
    const TsFwLoftXsection* end = mInput.getEndXsection();
    // Matches the same object or an equal one. A section that matches both ends is handled as the
    // start.
    if (start != nullptr && (start == &section || start->isEqualTo(section)))
        startSectionChanged();
    else if (end != nullptr && (end == &section || end->isEqualTo(section)))
        endSectionChanged();
}

// --- direction and section segments ---------------------------------------------------

void XSectUtil::eraseDirection()
{
    mArrow.reset();
    mCentres.reset();
}

void XSectUtil::showDirection()
{
    eraseDirection();
    std::vector<TsGePoint3d> centres;
    // Centres are gathered in input order, leaving out reclaimed sections and any without a finite
    // centre, so the line joins the neighbours that remain.
    for (const auto& s : mInput.sections()) {
        position c;
        if (!s->isReclaimed() && s->findXsectionCenter(c) && std::isfinite(c.x()) && std::isfinite(c.y()) &&
            std::isfinite(c.z()))
            centres.emplace_back(c.x(), c.y(), c.z());
    }
    if (centres.size() < 2)
        return;
    const TsGeVector3d along = centres[1] - centres[0];
    // Coinciding centres give length 0 and no direction, and would divide by zero below. Written
    // as a negation, the test also stops NaN.
    if (!(along.length() > 0))
        return;
    mCentres = std::make_unique<TsImPline>();
    mCentres->setPoints(centres);
    mCentres->setCloseEnds(mInput.getLoftType() == TsFwLoftFeatTraits::kClosed ? 1 : 0);
    mCentres->setColor(kDirectionColor);
    mCentres->draw();
    mArrow = std::make_unique<TsImLinearArrow>();
    mArrow->setPosition(centres[0]);
    // Scaled to unit length: centres (0,0,0) and (0,0,10) give a length of 10 and a normal of
    // (0,0,1).
    mArrow->setNormal(along / along.length());
    mArrow->setScale(kArrowScale);
    mArrow->setColor(kDirectionColor);
    mArrow->draw();
}

void XSectUtil::eraseSectionSegs()
{
    mStartSegs.clear();
    mEndSegs.clear();
}

void XSectUtil::showSectionSegs()
{
    // The old segments go first, so a call after an end section has changed does not add to the
    // earlier drawing.
    eraseSectionSegs();
    for (int isStart : {1, 0}) {
        const TsFwLoftXsection* s = isStart ? mInput.getStartXsection() : mInput.getEndXsection();
        BODY* wire = nullptr;
        // An end without a section or a wire is passed over, and the other end is still drawn. A
        // work point has no edges to show.
        if (s == nullptr || s->isWorkPoint() || s->makeWire(wire) != Fw::eOk || wire == nullptr)
            continue;
        ENTITY_LIST edges;
        api_get_edges(wire, edges);
        for (int i = 0; i < edges.count(); ++i) {
            auto* edge = dynamic_cast<EDGE*>(edges[i]);
            if (edge == nullptr)
                continue;
            auto pline = std::make_unique<TsImPline>();
            FwSelect::draw_edge(edge, isStart ? kStartSegColor : kEndSegColor, *pline);
            (isStart ? mStartSegs : mEndSegs).push_back(std::move(pline));
        }
        // The polylines stay in the lists after this; the wire served just to supply the edges.
        api_del_entity(wire);
    }
}
