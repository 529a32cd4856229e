/*
 * Sets up a plate with a block and a hole through both, and measures the resulting body by volume,
 * faces and tags. The constructor only adds the features; update() computes them into the body.
 * With history, rollBackBefore() returns to an earlier state, from which the next update()
 * computes again.
 */
#include "SolidPartSupport.h"

#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwUpdateFailureInfo.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>

double volumeOf(BODY* b)
{
    mass_props p;
    return b && api_body_mass_pr(b, p).ok() ? p.volume : -1;
}

int faceCount(BODY* b)
{
    ENTITY_LIST faces;
    if (b != nullptr)
        api_get_faces(b, faces);
    return faces.count();
}

// rfind from position 0 matches only at the start: "Block1/" counts "Block1/2" but not "edge of
// Block1". Equal tags each count.
std::size_t count(const std::multiset<std::string>& tags, const std::string& prefix)
{
    std::size_t n = 0;
    for (const std::string& t : tags)
        n += t.rfind(prefix, 0) == 0;
    return n;
}

SolidPart::SolidPart(int persistent, bool history)
{
    if (history) {
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        p->initHistoryStream();
        p->setBaseBody(p->getBody()); // the stream starts on the plate
        p->historyStream()->makePersistent(persistent);
    }
    block = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), false, 5, 5, 20), "Block1");
    hole = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), true, 5, 5, 8), "Hole1");
    // The hole has to follow the block to cut through both: 16000 + 4000 - cut(8) leaves about
    // 18994.7.
    connectThrough<TsFwDepEdgeFeatureOrdering>(hole, block);
    // What setting up the part did to its body belongs to the plate: the
    // stream's start is the state the features start from.
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    if (history)
        base = stream()->currentState();
    // Only the notices go; the feature list stays, so Block1 is index 0 and Hole1 index 1.
    reactor.heard.clear();
}

BODY* SolidPart::body() const
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    return p->getBody();
}

TsFwHistoryStream* SolidPart::stream() const
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    return p->historyStream();
}

Fw::Status SolidPart::update()
{
    // Starts as an error, so that an update that never ran does not pass for a good one.
    Fw::Status st = Fw::eGenericError;
    TsFwUpdateFailureInfo* info = nullptr;
    withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, &info); });
    delete info;
    return st;
}

void SolidPart::rollBackBefore(const TsDbObjectId& feature)
{
    // Needs a part with history, as base is null otherwise. For the hole, the block must have been
    // computed, since its state is the one returned to.
    TsFwHistoryState* s = feature == block ? base : peek(block)->historyState();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(stream()->changeState(s, 1), 1);
}

std::multiset<std::string> tagsOf(BODY* body)
{
    std::multiset<std::string> out;
    ENTITY_LIST faces, edges;
    api_get_faces(body, faces);
    // One surface can carry several tags, and each is listed, such as "Block1/1"; a feature that
    // cannot be found shows as "?".
    for (ENTITY* f = faces.first(); f; f = faces.next())
        for (ATTRIB* a = find_attrib(static_cast<FACE*>(f)->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE); a;
             a = find_next_attrib(a, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE)) {
            const TsFwFeatureId& id = static_cast<ATTRIB_STAG*>(a)->featureId();
            const auto* leaf = TsFwFeature::cast(tsmePeekObject(id.leafFeature().id()));
            out.insert(std::string(leaf ? leaf->name() : "?") + "/" + std::to_string(id.surfaceId()));
        }
    api_get_edges(body, edges);
    // Edges whose curve has no owner tag are left out.
    for (ENTITY* e = edges.first(); e; e = edges.next())
        if (const ATTRIB_OWNTAG* t = findOwnerTag(static_cast<EDGE*>(e)->geometry())) {
            const auto* f = TsFwFeature::cast(tsmePeekObject(t->feature().id()));
            out.insert(std::string("edge of ") + (f ? f->name() : "?"));
        }
    return out;
}
