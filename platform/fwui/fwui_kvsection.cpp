// KVCUTLINE and KVBREAKLINE make the active part's cut line or break line from host
// curves; KVDWGVIEW's "Section" makes a section view of a parent view through the
// section factories: full, half and offset sections along a cut line seen square to
// the parent view (the viewer's side chosen by the flip question), aligned sections
// along a cut line of two legs seen square to the first, and a breakout of
// a view down to a depth point. Each prints the section's handle and type.
#include "fwui_kvsection.h"

#include "fwui_input.h"
#include "fwui_kvsectionpicks.h"

#include "drawing/sections/FwAlignedSectionFactory.h"
#include "drawing/sections/FwSectionFactories.h"
#include "drawing/sections/FwSectionPicks.h"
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
#include <tsrn/TsUtil.h>

#include <cmath>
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
    DbRef<TsDbEntity> e(f.viewed, TsDb::kForRead);
    const auto* m = e.isOpen() ? dynamic_cast<const TsDbModelerEntity*>(e.get()) : nullptr;
    const auto* body = m != nullptr ? dynamic_cast<const BODY*>(m->body()) : nullptr;
    if (body == nullptr)
        return false;
    const box b = body->bound();
    f.lo = TsGePoint3d(b.low().x(), b.low().y(), b.low().z());
    f.hi = TsGePoint3d(b.high().x(), b.high().y(), b.high().z());
    return true;
}

std::string vecText(const TsGeVector3d& v)
{
    char s[96];
    const auto z = [](double a) { return std::fabs(a) < 5e-7 ? 0.0 : a; };
    std::snprintf(s, sizeof s, "%g,%g,%g", z(v.x), z(v.y), z(v.z));
    return s;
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
    for (;;) {
        const std::string k = fwui::askKeyword(("\nSection looks along " + vecText(d) + " [Accept/Flip] <Accept>: ").c_str(),
                                               "Accept Flip", "Accept");
        if (k.empty())
            return false;
        if (k == "Accept")
            break;
        d = -d;
    }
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
    for (;;) {
        const std::string k = fwui::askKeyword(("\nSection looks along " + vecText(d) + " [Accept/Flip] <Accept>: ").c_str(),
                                               "Accept Flip", "Accept");
        if (k.empty())
            return false;
        if (k == "Flip") {
            d = -d;
            continue;
        }
        // The legs must open away from the viewer, both on one side.
        const unsigned message = FwProfile::alignedLegsMessage(legs.start - legs.bend, legs.end - legs.bend, d);
        if (message == 0)
            break;
        tsutPrintf("\n%s", alignedRefusal(message).c_str());
    }
    return placeSection(db, parent, TsKdSection::kAligned, cut, d, false, made);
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
    TsGePoint3d depth;
    TsGeVector3d depthNormal = vf.z;
    for (;;) {
        tsedInitGet(0, "Workplane");
        double p[3] = {0, 0, 0};
        const int rc = tsedGetPoint(nullptr, "\nDepth point or [Workplane]: ", p);
        if (rc == TSRT_KWORD) {
            if (!fwui::pickDepthWorkPlane(vf.direction, vf.lo, vf.hi, depth, depthNormal))
                return false;
            break;
        }
        if (rc != TSRT_NORM || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return false;
        depth.set(p[0], p[1], p[2]);
        if (fwui::depthInsidePart(vf.direction, vf.lo, vf.hi, depth))
            break;
        tsutPrintf("\nThe depth plane must pass through the part.");
    }
    FwSections::installFactories();
    auto* factory = dynamic_cast<TsFwBreakoutSectionFactory*>(TsKdSectionFactory::factory(TsKdSection::kBreakout));
    if (factory == nullptr) {
        refuse("No breakout factory is registered.");
        return false;
    }
    factory->setDepthPlane(depth, depthNormal);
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
        fwui::askKeyword("\nSection [Full/Half/Offset/Breakout/Aligned/Radial] <Full>: ",
                         "Full Half Offset Breakout Aligned Radial", "Full");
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
}
