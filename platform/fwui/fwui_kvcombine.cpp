/*
 * Asks at the command line for a tool part, an operation and whether the tool stays shown, then
 * adds a combine feature to the active part and updates the model. The answers are checked as they
 * come, and the feature is created only after the last one, so a refusal or cancel before that has
 * nothing to remove. The checks guard against a part feeding itself through its own combines and
 * against an intersection that would leave no solid.
 */
#include "fwui_kvcombine.h"
#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "feature/toolbody/TsFwParametricBoolean.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <tsdb/TdsName.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <set>
#include <string>
#include <strings.h>

namespace {

// True when `part` reaches `target` through the tool parts of its combines
// (a combine of target with part would then feed itself).
bool combinesPart(const TsDbObjectId& part, const TsDbObjectId& target, std::set<TsDbObjectId>& seen)
{
    // A part already visited is not walked again, so two routes to the same tool cost one walk and
    // a loop of combines still ends.
    if (!seen.insert(part).second)
        return false;
    DbRefTsMeValArray<TsFwPart> tools;
    {
        // The inner scope closes this part before the recursion opens others; only the list of
        // tools is carried on.
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        if (!p.isOpen())
            return false;
        p->getToolBodies(tools);
    }
    // If the tool T combines U, and U combines the active part A, then U is no match for A but the
    // call on U finds it, and true comes back up to T.
    for (int i = 0; i < tools.length(); ++i)
        if (tools[i].id() == target || combinesPart(tools[i].id(), target, seen))
            return true;
    return false;
}

// Whether the two parts' bodies meet (by their boxes first, then by volume).
bool bodiesMeet(const TsDbObjectId& a, const TsDbObjectId& b)
{
    DbRef<TsFwPart> pa(a, TsDb::kForRead), pb(b, TsDb::kForRead);
    BODY* ba = pa.isOpen() ? pa->getBody() : nullptr;
    BODY* bb = pb.isOpen() ? pb->getBody() : nullptr;
    // A missing body or box counts as not meeting.
    if (ba == nullptr || bb == nullptr || !(get_body_box(ba) && get_body_box(bb)))
        return false;
    BODY* ca = nullptr;
    BODY* cb = nullptr;
    // A failed copy says nothing about the shapes, so it counts as meeting and the operation is
    // not refused for it.
    if (!api_copy_body(ba, ca).ok())
        return true;
    if (!api_copy_body(bb, cb).ok()) {
        api_del_entity(ca);
        return true;
    }
    // Stays true if the intersection fails. Otherwise the common volume is read from `ca` and must
    // exceed 1e-9, so bodies that merely touch do not count as meeting.
    bool meet = true;
    if (api_intersect(cb, ca).ok()) {
        mass_props props;
        meet = api_body_mass_pr(ca, props).ok() && props.volume > 1e-9;
    }
    api_del_entity(ca);
    return meet;
}

// KVCOMBINE: the active part is combined with another part's body: the tool
// part picked is cut from it, joined to it, intersected with it, or becomes
// its base body. The tool is hidden unless kept.
void cmdKvCombine()
{
    const DbRef<TsFwPart> part = fwui::beginOnActivePart("KVCOMBINE");
    if (part.isNull())
        return;
    auto fail = [](const std::string& why) { fwui::endRefused("KVCOMBINE", why); };
    auto cancel = [] { fwui::endCancelled("KVCOMBINE"); };
    tds_name ent = {0, 0};
    double pt[3] = {0, 0, 0};
    const int rc = tsedEntSel("\nSelect the tool part: ", ent, pt);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return cancel();
    TsDbObjectId tool;
    if (rc != TSRT_NORM || tsdbGetObjectId(tool, ent) != Tsrn::eOk)
        return fail("nothing selected");
    {
        DbRef<TsFwPart> t(tool, TsDb::kForRead);
        if (!t.isOpen())
            return fail("the tool is not a part");
        if (t->getBody() == nullptr)
            return fail("the tool part has no solid");
    }
    // Needs its own test, because `combinesPart` compares the target with the tools of a part and
    // not with the part it starts from.
    if (tool == part.id())
        return fail("a part cannot be combined with itself");
    std::set<TsDbObjectId> seen;
    if (combinesPart(tool, part.id(), seen))
        return fail("the tool part already holds a combine of this part (status 5007)");
    const std::string op = fwui::askKeyword("\nOperation [Cut/Join/Intersect/Base] <Cut>: ",
                                            "Cut Join Intersect Base", "Cut");
    if (op.empty())
        return cancel();
    const auto type = strcasecmp(op.c_str(), "Join") == 0        ? TsFwVolumeFeat::kJoin
                      : strcasecmp(op.c_str(), "Intersect") == 0 ? TsFwVolumeFeat::kIntersect
                      : strcasecmp(op.c_str(), "Base") == 0      ? TsFwVolumeFeat::kBase
                                                                  : TsFwVolumeFeat::kCut;
    // Base is exempt, since the tool then supplies the body.
    if (type != TsFwVolumeFeat::kBase && !fwui::partHasBody(part))
        return fail("the part has no solid to combine with");
    // Join and Base skip this test. A cut that misses is only reported and goes on, while an
    // intersection that misses is refused.
    if ((type == TsFwVolumeFeat::kCut || type == TsFwVolumeFeat::kIntersect) && !bodiesMeet(part.id(), tool)) {
        if (type == TsFwVolumeFeat::kIntersect)
            return fail("the tool does not meet the part: the intersection would leave nothing");
        tsutPrintf("\nThe tool does not meet the part: the cut removes nothing.");
    }
    const std::string keep = fwui::askKeyword("\nTool part [Keep/Hide] <Hide>: ", "Keep Hide", "Hide");
    if (keep.empty())
        return cancel();
    auto* combine = new TsFwParametricBoolean(TsFwPartInstance(DbRef<TsFwPart>(part.id())),
                                              TsFwPartInstance(DbRef<TsFwPart>(tool)), type);
    // Until this succeeds the object belongs to this function and must be deleted; afterwards it
    // is the database's and is only closed.
    if (combine->addToDatabase(1) == nullptr) {
        delete combine;
        return fail("the combine could not be added");
    }
    // Has to come before `close`, while the feature is still open.
    if (strcasecmp(keep.c_str(), "Keep") != 0)
        combine->blank();
    combine->close();
    FwCommandBracket::end();
    onUpdateAll();
}

} // namespace

void registerKvCombine(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVCOMBINE", "KVCOMBINE", TsRx::kModal, &cmdKvCombine);
}
