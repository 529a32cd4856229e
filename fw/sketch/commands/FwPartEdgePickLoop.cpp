/*
 * Lets the user gather edges of the active part in a loop and hands them over in one batch, so the
 * sketch is not touched until Enter. Each accepted pick adds one record and one preview at the
 * same position of two lists. An ordinary edge is highlighted where it stands, while a silhouette
 * edge is drawn into its preview polyline. Enter with records on hand and a cancel both leave the
 * loop by a break, so they share the clean-up at the end.
 */
#include "sketch/commands/FwPartEdgePickLoop.h"

#include "app/msgfile/MessageFile.h"
#include "profile/FwProfileKernel.h"
#include "select/FwFeedbackGraphics.h"
#include "select/FwHighlight.h"
#include "select/FwModelEdgeRep.h"
#include "select/FwTopologyPick.h"
#include "sketch/commands/FwEdgeProjection.h"

#include <gkr/entity_list.h>
#include <gkr/topology.h>

#include <tsme/TsImPline.h>
#include <tsme/TsMeSilhouette.h>
#include <tsrn/TsRnCodes.h>

#include <memory>
#include <vector>

namespace {

constexpr int kAnyEdge = 255;

// Gives up the silhouette edges of a refused pick, which no record has taken over. The edges go
// before the list is cleared, because the loop reads them from it.
void releaseSilhouettes(ENTITY_LIST& silhouettes)
{
    silhouettes.init();
    for (ENTITY* e = silhouettes.next(); e != nullptr; e = silhouettes.next())
        loseSilhouetteEdge(static_cast<EDGE*>(e));
    silhouettes.clear();
}

} // namespace

Fw::Status pickPartEdgesInModel(const DbRef<TsFwConstraintGroup>& group, TsFwConstrainedGeometryTsMeDbRefArray& geometry,
                                TsFwProfileDescriptorTsMePtrList& out, int mode)
{
    const TsFwPartInstance active = FwSelect::activePartInstance();
    TsGeMatrix3d P;
    active.transform(P, 1);
    const char* prompt = mode == 0
                             ? messageOrDefault("\nSelect edge to close profile: ", 115, 24)
                             : messageOrDefault("\nSelect edge to include in splitline or press <ENTER> to accept: ",
                                                115, 79);
    const std::string ask = prompt;
    std::vector<std::unique_ptr<FwModelEdgeRep>> records;
    std::vector<std::unique_ptr<TsImPline>> previews;
    Fw::Status result = Fw::eCancelled;
    for (;;) {
        TsFwPickList picks;
        const int rc = readPickList(ask.c_str(), picks);
        // Enter before any edge can return directly: records and previews are filled together, so
        // there is no highlight to take off yet.
        if (rc == TSRT_NONE) {
            if (records.empty())
                return Fw::eNoInput;
            // This array borrows raw pointers; the records keep ownership and must live until
            // addEdgesToConsGroup has returned.
            FwModelEdgeRepPtrArray edges;
            for (auto& r : records)
                edges.push_back(r.get());
            ENTITY_LIST entities;
            // Whatever status the projection fails with is turned into eGenericError. The result
            // is stored and not returned here, so that the highlights still come off below.
            result = addEdgesToConsGroup(group, edges, entities, geometry, &out, mode) == Fw::eOk ? Fw::eOk
                                                                                                 : Fw::eGenericError;
            break;
        }
        if (rc != TSRT_NORM)
            break; // cancelled: 5014
        EDGE* edge = nullptr;
        TsFwPartInstance instance;
        // The edge is first sought in what was picked, and under the pick point only when the pick
        // list is empty. A pick that holds something but yields no edge goes on to the silhouette
        // test.
        const bool plain =
            (getEdgeFromPick(picks, edge, instance, kAnyEdge, 0, 1) == Fw::eOk && edge != nullptr) ||
            (picks.length() == 0 &&
             getEdgeUnderPickPoint(picks.pickPoint, edge, instance, kAnyEdge, 0) == Fw::eOk && edge != nullptr);
        if (plain) {
            if (!(instance == active)) {
                FwProfile::printMessage(25, "\nSelected edge is not in the active part.", 115);
                continue;
            }
            auto record = std::make_unique<FwModelEdgeRep>();
            record->set(picks, edge);
            FwSelect::highlightSubEnt(edge, active, 1);
            records.push_back(std::move(record));
            // The empty polyline keeps previews in step with records; the highlight is what shows
            // this edge.
            previews.push_back(std::make_unique<TsImPline>());
            continue;
        }
        FACE* face = nullptr;
        ENTITY_LIST silhouettes;
        if (getSilhouetteFromPick(picks, kAnyEdge, instance, face, edge, silhouettes) != Fw::eOk || edge == nullptr) {
            FwProfile::printMessage(26, "\nSelected object was not a part edge.", 115);
            continue;
        }
        if (!(instance == active)) {
            releaseSilhouettes(silhouettes);
            FwProfile::printMessage(27, "\nSelected edge is not in the active part.", 115);
            continue;
        }
        auto record = std::make_unique<FwModelEdgeRep>();
        record->set(picks, edge, face, silhouettes);
        auto preview = std::make_unique<TsImPline>();
        FwSelect::draw_edge(edge, 1, P, *preview);
        records.push_back(std::move(record));
        previews.push_back(std::move(preview));
    }
    // Silhouette edges were never highlighted, so they are passed over; their picture goes when
    // previews is cleared.
    for (auto& r : records)
        if (!r->isSilhouette())
            FwSelect::highlightSubEnt(r->edge(), active, 0);
    records.clear();
    previews.clear();
    return result;
}
