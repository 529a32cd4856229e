// The entity check: what is wrong with a body or one of its entities, written to a
// report and listed as the faulty entities.
#include "engine.h"

#include <BOPAlgo_ArgumentAnalyzer.hxx>
#include <BOPAlgo_CheckResult.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <gkr/api.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the engine's checks on a body or one of its entities and gathers each finding as a pair of
// entity and text. Three passes append to one shared list: shape validity, lumps that share
// volume, and, when the d3_checks option is set, crossing faces and tiny edges. Where a faulty
// shape has no entity of its own, the validity and interference passes blame the entity being
// checked. The entry point then reduces the list to distinct entities for the caller and, if
// asked, prints all findings.
struct problem {
    ENTITY* entity;
    std::string text;
};

const char* kind_name(gkr_kind k)
{
    // Indexed directly by gkr_kind, so the order here must follow the enumeration. A value outside
    // the range falls back to "entity".
    static const char* const names[GK_COUNT] = {"lump", "shell", "wire", "face", "loop", "coedge",
                                                "edge", "vertex", "surface", "curve", "point"};
    return k >= 0 && k < GK_COUNT ? names[k] : "entity";
}

// "face 3": the entity's kind and its place among the body's entities of that kind.
std::string entity_label(ENTITY* e)
{
    if (gkr_cast<BODY>(e))
        return "body";
    auto* t = gkr_cast<gkr_topology>(e);
    if (!t || !t->body()) return e->type_name();
    // Searches the body's list of each kind in turn. Places count from 1, so the first face is
    // "face 1". An entity without a body, or not found in any list, is labelled with its type
    // name.
    for (int k = 0; k < GK_COUNT; ++k) {
        const auto& v = t->body()->entities((gkr_kind)k);
        auto it = std::find(v.begin(), v.end(), e);
        if (it != v.end()) return std::string(kind_name((gkr_kind)k)) + " " + std::to_string(it - v.begin() + 1);
    }
    return e->type_name();
}

const char* status_text(BRepCheck_Status s)
{
    switch (s) {
    case BRepCheck_InvalidPointOnCurve: return "vertex off its curve";
    case BRepCheck_InvalidPointOnCurveOnSurface: return "vertex off its curve on the surface";
    case BRepCheck_InvalidPointOnSurface: return "vertex off its surface";
    case BRepCheck_No3DCurve: return "edge without a curve";
    case BRepCheck_InvalidCurveOnSurface: return "curve off its surface";
    case BRepCheck_FreeEdge: return "edge used by one face only";
    case BRepCheck_InvalidRange: return "edge range outside its curve";
    case BRepCheck_EmptyWire: return "empty loop";
    case BRepCheck_SelfIntersectingWire: return "loop crosses itself";
    case BRepCheck_NoSurface: return "face without a surface";
    case BRepCheck_InvalidWire: return "loop not closed";
    case BRepCheck_IntersectingWires: return "loops cross each other";
    case BRepCheck_InvalidImbricationOfWires: return "loops nested wrongly";
    case BRepCheck_EmptyShell: return "empty shell";
    case BRepCheck_UnorientableShape: return "shell cannot be oriented";
    case BRepCheck_NotClosed: return "shell not closed";
    case BRepCheck_NotConnected: return "shell not connected";
    case BRepCheck_BadOrientation: return "bad orientation";
    case BRepCheck_BadOrientationOfSubshape: return "bad orientation of a part";
    case BRepCheck_InvalidToleranceValue: return "invalid tolerance";
    case BRepCheck_EnclosedRegion: return "enclosed region";
    // Null tells validity_faults to print the status number instead, so a status without a text
    // still shows up in the report.
    default: return nullptr;
    }
}

// The first fault the engine recorded for a sub-shape, on its own or in the context of
// another shape; NoError when it has none.
BRepCheck_Status first_fault(const Handle(BRepCheck_Result)& r)
{
    // Faults on the shape itself win over those seen in the context of a parent, such as an edge
    // within a face. Only one is returned, so a shape with several faults adds a single line to
    // the validity findings.
    if (r.IsNull()) return BRepCheck_NoError;
    for (BRepCheck_Status s : r->Status())
        if (s != BRepCheck_NoError) return s;
    for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext())
        for (BRepCheck_Status s : r->StatusOnShape())
            if (s != BRepCheck_NoError) return s;
    return BRepCheck_NoError;
}

void validity_faults(const TopoDS_Shape& root, BODY* body, ENTITY* checked, std::vector<problem>& out)
{
    BRepCheck_Analyzer a(root, Standard_True);
    if (a.IsValid()) return;
    bool named = false;
    // Goes from solids down to vertices, so faults of larger parts are reported first. The map
    // holds a shared edge or vertex once, and it isn't reported again for every face that uses it.
    for (TopAbs_ShapeEnum type : {TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE, TopAbs_WIRE, TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape subs;
        TopExp::MapShapes(root, type, subs);
        for (int i = 1; i <= subs.Extent(); ++i) {
            const BRepCheck_Status s = first_fault(a.Result(subs(i)));
            if (s == BRepCheck_NoError) continue;
            ENTITY* e = gkr_entity_of(body, subs(i));
            const char* text = status_text(s);
            out.push_back({e ? e : checked, text ? text : "engine check status " + std::to_string((int)s)});
            named = true;
        }
    }
    // The analyzer can reject the shape although none of the visited parts carries a fault. This
    // entry keeps such a shape from passing as valid.
    if (!named) out.push_back({checked, "invalid shape"});
}

double solid_volume(const TopoDS_Shape& s)
{
    GProp_GProps g;
    BRepGProp::VolumeProperties(s, g);
    return g.Mass();
}

// Lumps of one body must not share volume.
void overlapping_lumps(const TopoDS_Shape& root, BODY* body, std::vector<problem>& out)
{
    TopTools_IndexedMapOfShape solids;
    TopExp::MapShapes(root, TopAbs_SOLID, solids);
    std::vector<Bnd_Box> boxes(solids.Extent());
    // Shape maps count from 1 and the vector from 0, hence the shift by one here and in the pair
    // loop.
    for (int i = 1; i <= solids.Extent(); ++i) BRepBndLib::Add(solids(i), boxes[i - 1]);
    for (int i = 1; i <= solids.Extent(); ++i)
        for (int j = i + 1; j <= solids.Extent(); ++j) {
            // The common part of two solids is costly to compute, so pairs whose boxes lie apart
            // are skipped before it.
            if (boxes[i - 1].IsOut(boxes[j - 1])) continue;
            BRepAlgoAPI_Common common(solids(i), solids(j));
            if (!common.IsDone()) continue;
            const double least = std::min(solid_volume(solids(i)), solid_volume(solids(j)));
            // The limit scales with the smaller solid but never drops below 1e-9. Volumes of 8 and
            // 20 give a limit of 8e-9, while 0.5 and 20 give 1e-9. Lumps that only touch have no
            // common volume and pass.
            if (solid_volume(common.Shape()) <= 1e-9 * std::max(least, 1.0)) continue;
            ENTITY* a = gkr_entity_of(body, solids(i));
            ENTITY* b = gkr_entity_of(body, solids(j));
            // Both lumps are reported, each naming the other, so one overlap yields two findings.
            if (a) out.push_back({a, "overlaps " + (b ? entity_label(b) : std::string("another lump"))});
            if (b) out.push_back({b, "overlaps " + (a ? entity_label(a) : std::string("another lump"))});
        }
}

const char* interference_text(BOPAlgo_CheckStatus s)
{
    switch (s) {
    case BOPAlgo_SelfIntersect: return "crosses another part of the body";
    case BOPAlgo_TooSmallEdge: return "shorter than its tolerance";
    default: return "fails the extra checks";
    }
}

// The extra checks: faces that cross, edges too short for their tolerance.
void interference_faults(const TopoDS_Shape& root, BODY* body, ENTITY* checked, std::vector<problem>& out)
{
    BOPAlgo_ArgumentAnalyzer an;
    an.SetShape1(root);
    // Argument types matter only when preparing a boolean, so that test is off. Self-interference
    // and small edges are the two tests switched on.
    an.ArgumentTypeMode() = Standard_False;
    an.SelfInterMode() = Standard_True;
    an.SmallEdgeMode() = Standard_True;
    an.Perform();
    if (!an.HasFaulty()) return;
    // One result may list several shapes, such as both faces of a crossing, and each becomes a
    // finding of its own.
    for (const BOPAlgo_CheckResult& r : an.GetCheckResult())
        for (const TopoDS_Shape& s : r.GetFaultyShapes1()) {
            ENTITY* e = gkr_entity_of(body, s);
            out.push_back({e ? e : checked, interference_text(r.GetCheckStatus())});
        }
}

} // namespace

outcome api_check_entity(ENTITY* e, ENTITY_LIST& problems, FILE* report)
{
    if (!e) return outcome(GKR_NULL_ARGUMENT);
    // The owning body is needed to turn faulty shapes back into entities, even when only a part
    // such as a face is checked. The checks themselves run on that part's shape alone.
    BODY* body = gkr_cast<BODY>(e);
    if (!body)
        if (auto* t = gkr_cast<gkr_topology>(e))
            body = t->body();
    const TopoDS_Shape& root = gkr_cast<BODY>(e) ? gkr_body_root(body) : gkr_shape(e);
    if (root.IsNull() && !gkr_cast<BODY>(e))
        return outcome(GKR_WRONG_TYPE);
    const option_header* d3 = find_option("d3_checks");
    std::vector<problem> found;
    // A body without a shape skips the checks and counts as free of problems. One guard covers all
    // passes, so findings made before an engine error are kept.
    const int err = root.IsNull() ? 0 : gkr_guard([&] {
        validity_faults(root, body, e, found);
        overlapping_lumps(root, body, found);
        if (d3 && d3->count() != 0) interference_faults(root, body, e, found);
    });
    // A check the engine could not finish marks the entity itself as faulty.
    if (err) found.push_back({e, std::string("check failed: ") + find_err_mess(err)});
    std::vector<ENTITY*> faulty;
    // Keeps each entity once, in the order found. A face with two findings counts as one entity in
    // the summary but still gets two lines in the report.
    for (const problem& p : found)
        if (std::find(faulty.begin(), faulty.end(), p.entity) == faulty.end()) faulty.push_back(p.entity);
    // Entities are added to the caller's list, which isn't cleared first.
    for (ENTITY* f : faulty) problems.add(f);
    if (report) {
        std::fprintf(report, "Checking %s: ", entity_label(e).c_str());
        if (faulty.empty())
            std::fprintf(report, "no problems found\n");
        else
            std::fprintf(report, "%d %s with problems\n", (int)faulty.size(), faulty.size() == 1 ? "entity" : "entities");
        for (const problem& p : found) std::fprintf(report, "  %s: %s\n", entity_label(p.entity).c_str(), p.text.c_str());
        std::fflush(report);
    }
    // Finding problems, or a check that broke off, is still a successful call. Callers must look
    // at the list to learn whether the entity is sound.
    return outcome();
}
