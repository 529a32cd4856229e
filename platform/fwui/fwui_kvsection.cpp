// KVCUTLINE and KVBREAKLINE make the active part's cut line or break line from host
// curves; KVDWGVIEW's "Section" makes a section view of a parent view through the
// section factories: full, half and offset sections along a cut line seen square to
// the parent view (the viewer's side chosen by the flip question), aligned sections
// along a cut line of two legs seen square to the first, and a breakout of
// a view down to a depth point, and base views turned by a profile and cut along
// it (edge-on to a cut line's sketch, square to a break line's plane). Each prints
// the section's handle and type.
#include "fwui_kvsection.h"

#include "fwui_gref.h"
#include "fwui_input.h"
#include "fwui_kvsectionpicks.h"

#include "drawing/sections/FwAlignedSectionFactory.h"
#include "drawing/sections/FwRadialSectionFactory.h"
#include "drawing/sections/FwSectionFactories.h"
#include "drawing/sections/FwSectionPicks.h"
#include "drawing/sections/TsFwBaseViewOr.h"
#include "drawing/sections/TsFwSectionSymEdit.h"
#include "part/TsFwBase.h"
#include "profile/FwProfilePick.h"
#include "profile/PSCutlineValidator.h"
#include "profile/TsFwBreakline.h"
#include "profile/TsFwCutLine.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdViews.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbModelerEntity.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnLayouts.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>
#include <string>

namespace {

constexpr const char* kCommand = "KVDWGVIEW";

void refuse(const std::string& text)
{
    tsutPrintf("\n%s\n", text.c_str());
    TsRnCommandRunner::fail(std::string(kCommand) + ": " + text);
}

void cmdKvCutLine()
{
    onSectionLineTDS(false);
    fwui::failIfRefused("KVCUTLINE");
}
void cmdKvBreakLine()
{
    onSectionLineTDS(true);
    fwui::failIfRefused("KVBREAKLINE");
}

// The symbol library's own edit of a section symbol, as the stand-in offers it: the
// section's label, one to eight letters or digits.
bool standardSymbolEdit(const TsDbObjectId& viewId)
{
    TsDbObjectId sectionId;
    {
        DbRef<TsKdDwgView> v(viewId, TsDb::kForRead);
        sectionId = v.isOpen() ? v->getSection() : TsDbObjectId();
    }
    std::string label;
    {
        DbRef<TsKdSection> s(sectionId, TsDb::kForRead);
        if (!s.isOpen())
            return false;
        label = s->label();
    }
    for (;;) {
        char text[133] = {};
        const int rc = tsedGetString(0, ("\nLabel <" + label + ">: ").c_str(), text);
        if (rc == TSRT_NONE || (rc == TSRT_NORM && text[0] == 0))
            return true;
        if (rc != TSRT_NORM)
            return false;
        const std::string answer = text;
        const bool ok = answer.size() <= 8 &&
                        std::all_of(answer.begin(), answer.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
        if (!ok) {
            tsutPrintf("\nA label is one to eight letters or digits.");
            continue;
        }
        DbRef<TsKdSection> s(sectionId, TsDb::kForWrite);
        if (!s.isOpen())
            return false;
        s->setLabel(answer);
        return true;
    }
}

// KVSECTIONSYM: edits a section symbol; the section that owns it takes the edit
// over when it can (a section along a drawn cut line gives the polyline back for
// editing), otherwise the symbol's standard edit runs.
void refuseSymbolEdit(const std::string& text)
{
    tsutPrintf("\n%s\n", text.c_str());
    TsRnCommandRunner::fail("KVSECTIONSYM: " + text);
}

void cmdKvSectionSym()
{
    tds_name ent{};
    if (tsedEntSel("\nSelect a section symbol: ", ent, nullptr) != TSRT_NORM)
        return;
    TsDbObjectId symbol;
    if (tsdbGetObjectId(symbol, ent) != Tsrn::eOk)
        symbol = TsDbObjectId();
    const TsDbObjectId viewId = TsFwSectionSymEdit::sectionViewId(symbol);
    if (viewId.isNull()) {
        refuseSymbolEdit("That is no symbol of a section view.");
        return;
    }
    TsDbObjectId sectionId;
    bool drawn = false;
    {
        DbRef<TsKdDwgView> v(viewId, TsDb::kForRead);
        sectionId = v->getSection();
        DbRef<TsKdSection> s(sectionId, TsDb::kForRead);
        drawn = s.isOpen() && s->usesPSpaceCutline();
    }
    bool standard = false;
    const TsFwSectionSymEdit edit([&](const TsDbObjectId&) {
        standard = true;
        return standardSymbolEdit(viewId);
    });
    if (!edit.editSymbol(symbol)) {
        refuseSymbolEdit("The symbol was not edited.");
        return;
    }
    if (standard) {
        DbRef<TsKdSection> s(sectionId, TsDb::kForRead);
        tsutPrintf("\nSection %s: label %s.\n", sectionId.handle().toString().c_str(), s->label().c_str());
    } else if (drawn) {
        tsutPrintf("\nSection %s: its drawn cut line is a polyline again; the view follows it at the next update.\n",
                   sectionId.handle().toString().c_str());
    } else {
        tsutPrintf("\nSection %s: its symbol follows its cut line; nothing to edit.\n",
                   sectionId.handle().toString().c_str());
    }
}

// The profile of a picked curve (or the profile picked itself); null after a cancel.
// `cancelled` tells a cancel from a pick of no profile.
TsDbObjectId pickProfile(const char* prompt, bool& cancelled, const char* keywords = nullptr,
                         std::string* keyword = nullptr)
{
    cancelled = false;
    tds_name ent{};
    if (keywords != nullptr)
        tsedInitGet(0, keywords);
    const int rc = tsedEntSel(prompt, ent, nullptr);
    if (rc == TSRT_KWORD && keyword != nullptr) {
        char text[64] = {};
        tsedGetInput(text);
        *keyword = text;
        return TsDbObjectId();
    }
    if (rc != TSRT_NORM) {
        cancelled = true;
        return TsDbObjectId();
    }
    TsDbObjectId id;
    if (tsdbGetObjectId(id, ent) != Tsrn::eOk)
        return TsDbObjectId();
    if (DbRef<TsFwProfile2d>(id, TsDb::kForRead).isOpen())
        return id;
    DbRef<TsFwProfile2d> profile;
    if (FwProfilePick::getAnyProfileFromEntity(id, profile) == Fw::eOk && !profile.isNull())
        return profile.id();
    // A cut line a section uses is consumed: found among those, so that it is told
    // apart from a pick of no cut line.
    std::vector<TsDbObjectId> used;
    FwProfilePick::getProfiles(TsDbObjectId(), TsFwProfile2d::desc(), true, used, id.database());
    for (const TsDbObjectId& p : used) {
        DbRef<TsFwProfile2d> sketch(p, TsDb::kForRead);
        if (sketch.isOpen() && FwProfilePick::isObjectInSketch(sketch->refConstraintGroup(), id, 0, 0))
            return p;
    }
    return TsDbObjectId();
}

struct ViewFrame {
    TsGeVector3d direction, z, x;
    TsDbObjectId layout;
    TsDbObjectId viewed;
    TsGePoint3d lo, hi; // the viewed body's box
    bool sectioned = false;
};

// The box of an object's body (model space); false without a body.
bool boxOf(const TsDbObjectId& object, TsGePoint3d& lo, TsGePoint3d& hi)
{
    DbRef<TsDbEntity> e(object, TsDb::kForRead);
    const auto* m = e.isOpen() ? dynamic_cast<const TsDbModelerEntity*>(e.get()) : nullptr;
    const auto* body = m != nullptr ? dynamic_cast<const BODY*>(m->body()) : nullptr;
    if (body == nullptr)
        return false;
    const box b = body->bound();
    lo = TsGePoint3d(b.low().x(), b.low().y(), b.low().z());
    hi = TsGePoint3d(b.high().x(), b.high().y(), b.high().z());
    return true;
}

bool frameOf(const TsDbObjectId& id, ViewFrame& f)
{
    DbRef<TsKdDwgView> v(id, TsDb::kForRead);
    if (!v.isOpen())
        return false;
    f.direction = v->viewDirection();
    v->getXZDirections(f.x, f.z);
    f.layout = v->getLayoutId();
    f.viewed = v->viewedObject();
    f.sectioned = v->isSectioned();
    v.release();
    return boxOf(f.viewed, f.lo, f.hi);
}

// The next free label: A, B, ... in the order sections were made.
std::string nextLabel(TsDbDatabase* db)
{
    int used = 0;
    for (const TsDbObjectId& id : tskdViews(db)) {
        DbRef<TsKdDwgView> v(id, TsDb::kForRead);
        if (!v.isOpen() || !v->isSectioned())
            continue;
        DbRef<TsKdSection> s(v->getSection(), TsDb::kForRead);
        if (s.isOpen() && !s->label().empty())
            ++used;
    }
    return std::string(1, static_cast<char>('A' + used % 26)) + (used >= 26 ? std::to_string(used / 26) : "");
}

void tellSection(const TsDbObjectId& section, const TsDbObjectId& view)
{
    DbRef<TsKdSection> s(section, TsDb::kForRead);
    DbRef<TsKdDwgView> v(view, TsDb::kForRead);
    if (!s.isOpen() || !v.isOpen())
        return;
    tsutPrintf("\nSection %s: type %d%s%s, view %s: %d visible curves, %d hatch region%s of area %.4f.",
               section.handle().toString().c_str(), s->sectionType(), s->isHalfCut() ? " (half)" : "",
               s->label().empty() ? "" : (", label " + s->label()).c_str(), view.handle().toString().c_str(),
               tskdCountCurves(v.get(), false).total(), v->hatchRegions(), v->hatchRegions() == 1 ? "" : "s",
               v->hatchArea());
    if (!v->sectionNote().empty())
        tsutPrintf("\nThe section view says: %s.", v->sectionNote().c_str());
}

// The section's label and side, the view projected cut, the symbol drawn in the
// parent view, and the line that tells what was made.
bool finishSectionView(TsDbDatabase* db, const TsDbObjectId& view, const TsDbObjectId& section, const TsGeVector3d& d,
                       bool half, TsDbObjectId& made)
{
    {
        DbRef<TsKdSection> s(section, TsDb::kForWrite);
        s->setHalfCut(half);
        s->setLabel(nextLabel(db));
        s->setSideVector(-d);
    }
    std::string why;
    if (tskdSectionView(view, section, why) != TsMe::eOk) {
        refuse("The section view could not be projected: " + why + ".");
        return false;
    }
    {
        DbRef<TsKdSection> s(section, TsDb::kForWrite);
        if (s.isOpen() && s->createSectionSymbol() != Tsrn::eOk)
            tsutPrintf("\nThe section has no symbol in its parent view.");
    }
    made = view;
    tellSection(section, view);
    return true;
}

// Asks the side the section view is seen from (`d` or its opposite) with an arrow
// at each point; false after a cancel.
bool acceptOrFlip(std::span<const TsGePoint3d> at, TsGeVector3d& d)
{
    bool flipped = false;
    return FwSections::promptFlipDirection(at, d, flipped) == 0;
}

void eraseObject(const TsDbObjectId& id)
{
    DbRef<TsDbObject> o(id, TsDb::kForWrite);
    if (o.isOpen())
        o->erase();
}

// The section view looking along `d`, placed where the user says, cut by a section
// of `type` along the cut line, with its label and symbol.
bool placeSection(TsDbDatabase* db, const TsDbObjectId& parent, int type, const TsDbObjectId& cut,
                  const TsGeVector3d& d, bool half, TsDbObjectId& made, const TsDbObjectId& polyline = TsDbObjectId(),
                  const TsFwPartInstance& instance = TsFwPartInstance())
{
    TsGePoint3d at;
    if (!fwui::askPoint("\nPlace the section view: ", nullptr, at))
        return false;
    TsDbObjectId view;
    std::string why;
    if (tskdCreateSectionView(parent, d, at, view, why) != TsMe::eOk) {
        refuse("The section view could not be made: " + why + ".");
        return false;
    }
    FwSections::installFactories();
    TsKdSectionFactory* factory = TsKdSectionFactory::factory(type);
    const TsDbObjectId section = !polyline.isNull() ? fwui::makePolylineSection(view, polyline, instance)
                                 : factory != nullptr ? factory->makeSection(view, {cut}, 0, nullptr, false)
                                                      : TsDbObjectId();
    if (section.isNull()) {
        DbRef<TsDbObject> v(view, TsDb::kForWrite);
        if (v.isOpen())
            v->erase();
        refuse("The section could not be made of that cut line.");
        return false;
    }
    return finishSectionView(db, view, section, d, half, made);
}

// Full, Half or Offset: a cut line of the part seen square to the parent view.
bool offsetSection(TsDbDatabase* db, const TsDbObjectId& parent, bool half, TsDbObjectId& made)
{
    ViewFrame pf;
    if (!frameOf(parent, pf)) {
        refuse("The parent view shows no part or solid with a body.");
        return false;
    }
    TsFwPartInstance instance;
    TsFwBase::activePartInstance(instance);
    TsDbObjectId cut, polyline;
    FwSections::CutLineFrame frame;
    for (;;) {
        bool cancelled = false;
        std::string keyword;
        cut = half ? pickProfile("\nSelect a cut line: ", cancelled)
                   : pickProfile("\nSelect a cut line or [Polyline]: ", cancelled, "Polyline", &keyword);
        if (keyword == "Polyline") {
            std::string why;
            if (fwui::pickSectionPolyline(parent, polyline, frame.first, why))
                break;
            if (!why.empty())
                refuse(why);
            return false;
        }
        if (cancelled)
            return false;
        unsigned message = cut.isNull() ? 2321u : FwSections::checkCutLine(cut, instance, {}, pf.direction);
        if (message == 0 && !FwSections::cutLineFrame(cut, instance, frame))
            message = 2321;
        if (message == 0 && half && frame.start.distanceTo(frame.end) > 0 &&
            std::fabs((frame.end - frame.start).normal().dotProduct(frame.first)) < 1 - 1e-9)
            message = 2322;
        if (message == 0)
            break;
        tsutPrintf("\n%s", FwSections::pickMessage(message));
        if (half && message == 2322)
            tsutPrintf(" A half section needs a cut line of one straight segment.");
    }
    // Seen square to the cut line's first segment, from the side the user keeps.
    TsGeVector3d d = pf.z.crossProduct(frame.first);
    if (d.length() < 1e-9) {
        refuse("The cut line runs along the parent view's direction.");
        return false;
    }
    d = d.normal();
    // The arrows stand on the cut line's ends; a drawn one's on the middle of the part.
    const TsGePoint3d ends[2] = {frame.start, frame.end};
    const TsGePoint3d middle = pf.lo + (pf.hi - pf.lo) * 0.5;
    if (!acceptOrFlip(polyline.isNull() ? std::span<const TsGePoint3d>(ends) : std::span<const TsGePoint3d>(&middle, 1), d))
        return false;
    return placeSection(db, parent, TsKdSection::kOffset, cut, d, half, made, polyline, instance);
}

// The text of a refusal of an aligned cut line.
std::string alignedRefusal(unsigned message)
{
    if (message == 2339)
        return "The bend of an aligned cut line must lie on the part seen from the parent view.";
    std::string text = message >= 2334 && message <= 2338 ? FwProfile::alignedMessageText(message)
                                                          : FwSections::pickMessage(message);
    return text.empty() || text[0] != '\n' ? text : text.substr(1);
}

// Asks the side an aligned section is seen from (`d` or its opposite, the arrow on
// the first leg's start) until the legs open away from the viewer, both on one side;
// false after a cancel.
bool askAlignedSide(const TsFwAlignedSection::Legs& legs, TsGeVector3d& d)
{
    for (;;) {
        bool flipped = false;
        if (FwSections::promptFlipDirection(legs.start, d, flipped) != 0)
            return false;
        const unsigned message = FwProfile::alignedLegsMessage(legs.start - legs.bend, legs.end - legs.bend, d);
        if (message == 0)
            return true;
        tsutPrintf("\n%s", alignedRefusal(message).c_str());
    }
}

// Aligned: a cut line of two legs meeting at a bend, seen square to its first leg.
bool alignedSection(TsDbDatabase* db, const TsDbObjectId& parent, TsDbObjectId& made)
{
    ViewFrame pf;
    if (!frameOf(parent, pf)) {
        refuse("The parent view shows no part or solid with a body.");
        return false;
    }
    TsFwPartInstance instance;
    TsFwBase::activePartInstance(instance);
    TsDbObjectId cut;
    TsFwAlignedSection::Legs legs;
    for (;;) {
        bool cancelled = false;
        cut = pickProfile("\nSelect a cut line of two legs: ", cancelled);
        if (cancelled)
            return false;
        const unsigned message =
            cut.isNull() ? 2321u : FwSections::checkAlignedCutLine(cut, instance, pf.direction, pf.lo, pf.hi, legs);
        if (message == 0)
            break;
        tsutPrintf("\n%s", alignedRefusal(message).c_str());
    }
    TsGeVector3d d = pf.z.crossProduct(legs.start - legs.bend);
    if (d.length() < 1e-9) {
        refuse("The cut line's first leg runs along the parent view's direction.");
        return false;
    }
    d = d.normal();
    if (!askAlignedSide(legs, d))
        return false;
    return placeSection(db, parent, TsKdSection::kAligned, cut, d, false, made);
}

// A base view turned by the orientation the factory makes of what was picked (the
// breakout's direction question is the factory's), asked for its scale and place,
// and cut by the section the factory makes for it. With `along` the view must look
// along it (an axis of the cut line's sketch). A labelled section gets its label,
// side `along` and symbol; a breakout is told as it is. A cancel leaves nothing.
bool placeBaseSection(TsDbDatabase* db, TsKdSectionFactory* factory, const TsGeVector3d* along, bool labelled,
                      const TsFwPartInstance& instance, TsDbObjectId& made)
{
    if (factory == nullptr || !fwui::ensureGrefModule(db)) {
        refuse("No section factory of that kind is registered.");
        return false;
    }
    TsDbObjectId orientation;
    const int rc = factory->makeBaseViewOrientation(TsDbObjectId(), orientation);
    if (rc == -5002)
        return false;
    if (rc != 5100) {
        refuse("The view cannot be turned to that profile.");
        return false;
    }
    if (along != nullptr) {
        DbRef<TsKdViewOrientation> o(orientation, TsDb::kForRead);
        TsGePoint3d origin;
        TsGeVector3d x, y, z;
        o->orientation().getCoordSystem(origin, x, y, z);
        if (!z.isCodirectionalTo(-*along)) {
            o.release();
            eraseObject(orientation);
            refuse("A base section view looks along an axis of the cut line's sketch.");
            return false;
        }
    }
    double scale = 1;
    TsGePoint3d at;
    if (!fwui::askNumber("\nScale <1>: ", 1e-6, 1000, 1, "", 1, scale) ||
        !fwui::askPoint("\nPlace the section view: ", nullptr, at)) {
        eraseObject(orientation);
        return false;
    }
    TsDbObjectId layout, view;
    tsrnLayoutRecord(db, tsrnCurrentLayout(db), layout);
    TsKdViewOptions options;
    options.hiddenLineMode = 0; // section views show no hidden curves unless asked
    options.centerLines = true;
    std::string why;
    if (tskdCreateOrientedBaseView(db, instance.part().id(), orientation, scale, at, layout, options, view, why) !=
        TsMe::eOk) {
        eraseObject(orientation);
        refuse("The view could not be made: " + why + ".");
        return false;
    }
    const TsDbObjectId section = factory->makeSectionInteractively(view, 0, false);
    if (section.isNull()) {
        eraseObject(view);
        auto* radial = dynamic_cast<TsFwRadialSectionFactory*>(factory);
        if (radial != nullptr && radial->lastRefusal() == "cancelled")
            return false;
        refuse("The section could not be made of that profile.");
        return false;
    }
    if (labelled) {
        TsGeVector3d d = along != nullptr ? *along : TsGeVector3d();
        if (along == nullptr) {
            DbRef<TsKdDwgView> v(view, TsDb::kForRead);
            d = v->viewDirection();
        }
        return finishSectionView(db, view, section, d, false, made);
    }
    if (tskdSectionView(view, section, why) != TsMe::eOk) {
        refuse("The view could not be projected with its breakout: " + why + ".");
        return false;
    }
    made = view;
    tellSection(section, view);
    return true;
}

// The breakout factory cut down to a depth: a point inside the part the plane
// square to `dir` passes through, or a work plane of the part facing `dir`
// (its own normal then). Null when the user cancels or no factory is registered.
TsFwBreakoutSectionFactory* breakoutFactoryAtDepth(const TsGeVector3d& dir, const TsGePoint3d& lo,
                                                   const TsGePoint3d& hi, const TsGeVector3d& normal)
{
    TsGePoint3d depth;
    TsGeVector3d depthNormal = normal;
    for (;;) {
        tsedInitGet(0, "Workplane");
        double p[3] = {0, 0, 0};
        const int rc = tsedGetPoint(nullptr, "\nDepth point or [Workplane]: ", p);
        if (rc == TSRT_KWORD) {
            if (!fwui::pickDepthWorkPlane(dir, lo, hi, depth, depthNormal))
                return nullptr;
            break;
        }
        if (rc != TSRT_NORM || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return nullptr;
        depth.set(p[0], p[1], p[2]);
        if (fwui::depthInsidePart(dir, lo, hi, depth))
            break;
        tsutPrintf("\nThe depth plane must pass through the part.");
    }
    FwSections::installFactories();
    auto* factory = dynamic_cast<TsFwBreakoutSectionFactory*>(TsKdSectionFactory::factory(TsKdSection::kBreakout));
    if (factory == nullptr) {
        refuse("No breakout factory is registered.");
        return nullptr;
    }
    factory->setDepthPlane(depth, depthNormal);
    return factory;
}

// A base view square to a break line's plane, broken out along it down to a depth
// point or work plane, from the side the direction question leaves.
bool baseBreakout(TsDbDatabase* db, const TsDbObjectId& brk, const TsFwPartInstance& instance, TsDbObjectId& made)
{
    TsGePoint3d lo, hi, centroid;
    TsGeVector3d n;
    if (!boxOf(instance.part().id(), lo, hi) || !FwSections::profileCentroid(brk, instance, centroid, n)) {
        refuse("The break line's part has no body or the break line no plane.");
        return false;
    }
    TsFwBreakoutSectionFactory* factory = breakoutFactoryAtDepth(n, lo, hi, n);
    if (factory == nullptr)
        return false;
    factory->setBaseViewPick(brk);
    return placeBaseSection(db, factory, nullptr, false, instance, made);
}

// A base view edge-on to a cut line of two legs, square to its first leg, cut along it
// with each leg's cut turned about the bend (the aligned factory's orientation).
bool baseAligned(TsDbDatabase* db, const TsDbObjectId& cut, const TsFwPartInstance& instance,
                 const TsFwAlignedSection::Legs& legs, const TsGeVector3d& normal, TsDbObjectId& made)
{
    TsGeVector3d d = normal.crossProduct(legs.start - legs.bend);
    if (d.length() < 1e-9) {
        refuse("The cut line's first leg runs along its sketch's normal.");
        return false;
    }
    d = d.normal();
    if (!askAlignedSide(legs, d))
        return false;
    FwSections::installFactories();
    auto* factory = dynamic_cast<TsFwAlignedSectionFactory*>(TsKdSectionFactory::factory(TsKdSection::kAligned));
    if (factory == nullptr) {
        refuse("No aligned section factory is registered.");
        return false;
    }
    // The orientation's z axis points to the viewer.
    factory->setBaseViewPick(cut, -d);
    return placeBaseSection(db, factory, &d, true, instance, made);
}

// A base view square to a work plane of the active part, turned on the sheet as the
// person says, and cut by it as a radial section from the side the person keeps.
bool baseRadial(TsDbDatabase* db, const TsFwPartInstance& instance, TsDbObjectId& made)
{
    if (instance.part().isNull()) {
        refuse("A radial section cuts the active part: there is none.");
        return false;
    }
    TsDbObjectId plane;
    TsGePoint3d root;
    TsGeVector3d normal;
    if (FwSections::chooseWorkPlaneInView("\nSelect the cutting work plane: ", instance.part().id(), {}, nullptr, plane,
                                          root, normal) != 5100)
        return false;
    FwSections::installFactories();
    auto* factory = dynamic_cast<TsFwRadialSectionFactory*>(TsKdSectionFactory::factory(TsKdSection::kRadial));
    if (factory == nullptr) {
        refuse("No radial section factory is registered.");
        return false;
    }
    factory->setBaseViewPick(plane);
    return placeBaseSection(db, factory, nullptr, true, instance, made);
}

// Base: a base view turned by a profile of the part and cut along it. A cut line
// whose ends run one way: seen edge-on to its sketch along one of its axes, square
// to its first segment (the offset factory's orientation, which the view follows as
// the sketch turns); a cut line of two legs: the same, cut as an aligned section; a
// break line: seen square to its plane and broken out.
bool baseSection(TsDbDatabase* db, TsDbObjectId& made)
{
    TsFwPartInstance instance;
    TsFwBase::activePartInstance(instance);
    TsDbObjectId cut;
    FwSections::CutLineFrame frame;
    TsGeVector3d d;
    for (;;) {
        bool cancelled = false;
        std::string keyword;
        cut = pickProfile("\nSelect a cut line, a break line or [Workplane]: ", cancelled, "Workplane", &keyword);
        if (keyword == "Workplane")
            return baseRadial(db, instance, made);
        if (cancelled)
            return false;
        if (TsFwBreakline::cast(DbRef<TsFwProfile2d>(cut, TsDb::kForRead).get()) != nullptr) {
            TsFwPartInstance at;
            const unsigned message = FwSections::profileInstance(cut, at)
                                         ? FwSections::checkBreakLine(cut, at, {})
                                         : 2341u;
            if (message == 0)
                return baseBreakout(db, cut, at, made);
            tsutPrintf("\n%s", FwSections::pickMessage(message));
            continue;
        }
        unsigned message = cut.isNull() ? 2321u : FwSections::checkCutLine(cut, instance, {}, {});
        if (message == 0 && !FwSections::cutLineFrame(cut, instance, frame))
            message = 2321;
        if (message == 2323 && FwSections::cutLineFrame(cut, instance, frame)) {
            // Ends that run apart: a cut line of two legs is cut as an aligned section.
            TsGePoint3d lo, hi;
            TsFwAlignedSection::Legs legs;
            const unsigned aligned =
                boxOf(instance.part().id(), lo, hi)
                    ? FwSections::checkAlignedCutLine(cut, instance, frame.normal, lo, hi, legs)
                    : 2321u;
            if (aligned == 0)
                return baseAligned(db, cut, instance, legs, frame.normal, made);
            if (aligned != 2334) {
                tsutPrintf("\n%s", alignedRefusal(aligned).c_str());
                continue;
            }
        }
        if (message == 0) {
            d = frame.normal.crossProduct(frame.first);
            if (d.length() > 1e-9)
                break;
            message = 2319;
        }
        tsutPrintf("\n%s", FwSections::pickMessage(message));
    }
    d = d.normal();
    const TsGePoint3d ends[2] = {frame.start, frame.end};
    if (!acceptOrFlip(ends, d))
        return false;
    FwSections::installFactories();
    auto* factory = dynamic_cast<TsFwOffsetSectionFactory*>(TsKdSectionFactory::factory(TsKdSection::kOffset));
    if (factory == nullptr) {
        refuse("No offset section factory is registered.");
        return false;
    }
    // The orientation's z axis points to the viewer.
    factory->setBaseViewPick(cut, -d);
    return placeBaseSection(db, factory, &d, true, instance, made);
}

// Breakout: a break line of the part, down to a depth point.
bool breakoutSection(TsDbDatabase*, const TsDbObjectId& viewId, TsDbObjectId& made)
{
    ViewFrame vf;
    if (!frameOf(viewId, vf)) {
        refuse("The view shows no part or solid with a body.");
        return false;
    }
    {
        DbRef<TsKdDwgView> v(viewId, TsDb::kForRead);
        if (TsKdBaseView::cast(v.get()) == nullptr && TsKdOrthoView::cast(v.get()) == nullptr) {
            refuse("A breakout is made in a base or projected view.");
            return false;
        }
    }
    if (vf.sectioned) {
        refuse("The view is sectioned already.");
        return false;
    }
    TsFwPartInstance instance;
    TsFwBase::activePartInstance(instance);
    TsDbObjectId brk;
    for (;;) {
        bool cancelled = false;
        brk = pickProfile("\nSelect a break line: ", cancelled);
        if (cancelled)
            return false;
        const unsigned message = brk.isNull() ? 2341u : FwSections::checkBreakLine(brk, instance, vf.direction);
        if (message == 0)
            break;
        tsutPrintf("\n%s", FwSections::pickMessage(message));
    }
    // The depth: a point the plane square to the view passes through, inside the
    // part, or a work plane of the part facing the view.
    TsFwBreakoutSectionFactory* factory = breakoutFactoryAtDepth(vf.direction, vf.lo, vf.hi, vf.z);
    if (factory == nullptr)
        return false;
    const TsDbObjectId section = factory->makeSection(viewId, {brk}, 0, nullptr, false);
    if (section.isNull()) {
        refuse("The breakout could not be made of that break line.");
        return false;
    }
    std::string why;
    if (tskdSectionView(viewId, section, why) != TsMe::eOk) {
        refuse("The view could not be projected with its breakout: " + why + ".");
        return false;
    }
    made = viewId;
    tellSection(section, viewId);
    return true;
}

} // namespace

TsDbObjectId kvPickSectionProfile(const char* prompt, bool& cancelled) { return pickProfile(prompt, cancelled); }
std::string kvNextSectionLabel(TsDbDatabase* db) { return nextLabel(db); }
void kvTellSection(const TsDbObjectId& section, const TsDbObjectId& view) { tellSection(section, view); }
bool kvFinishSectionView(TsDbDatabase* db, const TsDbObjectId& view, const TsDbObjectId& section,
                         const TsGeVector3d& d, bool half, TsDbObjectId& made)
{
    return finishSectionView(db, view, section, d, half, made);
}

bool kvDwgViewSection(TsDbDatabase* db, const std::function<bool(TsDbObjectId&)>& askParent, TsDbObjectId& made)
{
    const std::string kind =
        fwui::askKeyword("\nSection [Full/Half/Offset/Breakout/Aligned/Radial/BAse] <Full>: ",
                         "Full Half Offset Breakout Aligned Radial BAse", "Full");
    if (kind == "BAse")
        return baseSection(db, made);
    TsDbObjectId parent;
    if (kind.empty() || !askParent(parent))
        return false;
    if (kind == "Breakout")
        return breakoutSection(db, parent, made);
    if (kind == "Aligned")
        return alignedSection(db, parent, made);
    if (kind == "Radial")
        return kvRadialSection(db, parent, made);
    return offsetSection(db, parent, kind == "Half", made);
}

void registerKvSection(TsEdCommandStack* stack, const char* group)
{
    FwSections::installFactories();
    stack->addCommand(group, "KVCUTLINE", "KVCUTLINE", TsRx::kModal, &cmdKvCutLine);
    stack->addCommand(group, "KVBREAKLINE", "KVBREAKLINE", TsRx::kModal, &cmdKvBreakLine);
    stack->addCommand(group, "KVSECTIONSYM", "KVSECTIONSYM", TsRx::kModal, &cmdKvSectionSym);
}
