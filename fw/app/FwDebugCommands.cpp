// The maintenance and debug commands that print the model's state: the
// dependency graph, the nodes in dependency order, the database check, kernel
// dumps of a picked body, a part's history and the version stamps. None of
// them changes the model.
#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/FwDebugFile.h"
#include "app/TsFwAppl.h"
#include "app/TsFwService.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwFeature.h"
#include "history/TsFwHistoryStream.h"
#include "part/FwPartCommands.h"
#include "part/FwPartPick.h"
#include "part/TsFwPart.h"
#include "select/FwHighlight.h"
#include "select/FwTopologyPick.h"

#include <gkr/attrib.h>
#include <gkr/entity.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsme/TsImSysVarManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsUtil.h>

#include <strings.h>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace {

// The place of each graph member in the graph's node set, which the graph
// print shows as the node's index.
std::unordered_map<TsDbObjectId, int> memberIndex(const TsFwDepMgr& mgr)
{
    // Maps each node's id to its position, so a position can be found without searching the node
    // set for each print. Should an id occur twice, emplace() keeps the first position.
    std::unordered_map<TsDbObjectId, int> index;
    const TsMeDGrNodeTsMeDbRefSet& nodes = mgr.getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i)
        index.emplace(nodes[i].id(), i);
    return index;
}

void printMember(const TsFwDepMgr& mgr, const std::unordered_map<TsDbObjectId, int>& index, const TsDbObjectId& id)
{
    // An id that is not in the graph's node set prints nothing. This lets onKvTopSort pass feature
    // ids straight from the part without first checking that they are graph members.
    const auto at = index.find(id);
    if (at != index.end())
        mgr.print(nullptr, at->second, 0);
}

DbRef<TsFwPart> activePart()
{
    // When the application object cannot be opened the result is a null reference, not an error.
    // The caller then tries to open a null id and has to test isOpen().
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    return appl.open(TsDb::kForRead) == Tsrn::eOk ? appl->activePart() : DbRef<TsFwPart>();
}

// "KVCOMPSV" of the application object of the drawing; 1 (streams not filed)
// when it cannot be read.
int compressSetting(TsDbDatabase* db)
{
    int value = 1;
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (appl.open(TsDb::kForRead) == Tsrn::eOk) {
        DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForRead);
        if (vars.isOpen())
            vars->readIntSysVar("KVCOMPSV", value);
    }
    return value;
}

// Asks whether to dump the history; 1 yes, 0 no, -1 cancelled.
int askDumpHistory()
{
    // Pressing Enter comes back as TSRT_NONE and takes the default shown in the prompt, Yes. Any
    // other code except TSRT_NORM counts as a cancel, which the caller turns into an abort rather
    // than a No.
    tsedInitGet(0, messageOrDefault("Yes No", 122, 15));
    char answer[133] = {};
    const int rc =
        tsedGetKword(messageOrDefault("\nPart has history. Do you want to dump it? [Yes/No] <Yes>: ", 122, 16), answer);
    if (rc == TSRT_NONE)
        return 1;
    if (rc != TSRT_NORM)
        return -1;
    return strcasecmp(answer, "Yes") == 0 ? 1 : 0;
}

} // namespace

// Follows the pattern of the commands here: a failed begin() returns at once with nothing to undo,
// while after a successful one an early exit has to close the bracket, with abort() on a failure.
void onKvDbgDepMgr()
{
    if (!FwCommandBracket::begin())
        return;
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(nullptr).id(), TsDb::kForRead);
    if (!mgr.isOpen()) {
        FwCommandBracket::abort();
        return;
    }
    // Passes -1 where printMember() passes a node's position, so this call is not tied to one
    // member of the graph.
    mgr->print(nullptr, -1, 0);
    // Releases the manager before end(), so that it is no longer open for read when the command
    // finishes.
    mgr.release();
    FwCommandBracket::end();
}

void onKvTopSort()
{
    if (!FwCommandBracket::begin())
        return;
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(nullptr).id(), TsDb::kForRead);
    if (!mgr.isOpen()) {
        FwCommandBracket::abort();
        return;
    }
    const auto index = memberIndex(*mgr.get());
    TsMeDGrNodeTsMeDbRefArray ordered;
    // No starting nodes are passed and edge nodes are included, unlike the call in the delete
    // command, which starts from a given set and excludes them.
    mgr->findAffectedNodes(&ordered, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
    // The lines come out in dependency order, but each shows the node's place in the graph's own
    // set. If the order starts with the nodes at places 3 and 0, index 3 is printed first and then
    // index 0.
    for (int i = 0; i < ordered.length(); ++i)
        printMember(*mgr.get(), index, ordered[i].id());
    tsutPrintf("%s", messageOrDefault("\n\n********* Feature List *************\n", 122, 23));
    // Without an active part this open fails, the heading above stands alone and the command still
    // ends normally.
    DbRef<TsFwPart> part(activePart().id(), TsDb::kForRead);
    if (part.isOpen()) {
        // The features are held by reference, so the part stays open until the loop is done.
        const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
        for (int i = 0; i < features.length(); ++i)
            printMember(*mgr.get(), index, features[i].id());
    }
    part.release();
    mgr.release();
    FwCommandBracket::end();
}

void onKvDbCheck()
{
    if (!FwCommandBracket::begin())
        return;
    // Any nonzero result counts as valid. A defective database is a finding, not a failure of the
    // command, so both answers lead to end().
    if (TsFwService::isDBValid(4) != 0)
        tsutPrintf("\nNo pre-FCS defects were detected in the Formwell database.");
    else
        tsutPrintf("\nFormwell database is defective.");
    FwCommandBracket::end();
}

void onKvDebugBody()
{
    if (!FwCommandBracket::begin())
        return;
    bool cancelled = false;
    // Cancelling and finding no body are told apart by the flag: a cancel ends the command
    // quietly, while a null body without a cancel is reported and aborted further down.
    ENTITY* body = pickBodyToCheck(cancelled);
    if (cancelled) {
        FwCommandBracket::end();
        return;
    }
    FwDebugFile file;
    // open() has already aborted the bracket when it returns false, so a second abort() must not
    // follow here. The face and edge commands rely on the same rule.
    if (!file.open())
        return;
    if (body == nullptr) {
        // The file is already open at this point, so it is closed here, and a temporary one is
        // deleted without being printed.
        file.discard();
        tsutPrintf("\nUnable to get valid body from part");
        FwCommandBracket::abort();
        return;
    }
    debug_entity(body, file.get());
    // Closing comes before end() because close() is also what prints a temporary report on the
    // command line.
    file.close();
    FwCommandBracket::end();
}

// The face is dumped with its surface. Its normal is not shown: the host
// stand-in draws no transient graphics.
void onKvDebugFace()
{
    if (!FwCommandBracket::begin())
        return;
    FACE* face = nullptr;
    TsFwPartInstance instance;
    if (pickFace(face, instance, nullptr, 255, 1, nullptr) != Fw::eOk || face == nullptr) {
        tsutPrintf("%s\n", messageOrDefault("\nUnable to pick face", 122, 2));
        FwCommandBracket::abort();
        return;
    }
    {
        // Swaps the picked face for the part's logical one when there is one. If the part does not
        // open, or the result is not a FACE, the picked face is kept. The inner block closes the
        // part before the highlighting starts.
        DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
        if (part.isOpen())
            if (auto* logical = dynamic_cast<FACE*>(part->toLogical(face)))
                face = logical;
    }
    // From here on every exit has to switch the highlight off again, with the same face pointer
    // and instance.
    FwSelect::highlightSubEnt(face, instance, 1);
    FwDebugFile file;
    if (!file.open()) {
        FwSelect::highlightSubEnt(face, instance, 0);
        return;
    }
    face->debug_ent(file.get());
    debug_entity(face->geometry(), file.get());
    file.close();
    FwSelect::highlightSubEnt(face, instance, 0);
    FwCommandBracket::end();
}

void onKvDebugEdge()
{
    if (!FwCommandBracket::begin())
        return;
    EDGE* edge = nullptr;
    TsFwPartInstance instance;
    if (pickEdge(edge, instance, nullptr, 255, 1, nullptr, 0) != Fw::eOk || edge == nullptr) {
        tsutPrintf("%s\n", messageOrDefault("\nUnable to pick edge", 122, 3));
        FwCommandBracket::abort();
        return;
    }
    FwSelect::highlightSubEnt(edge, instance, 1);
    // Both start as null, so a side that the call leaves unset is printed as a null pointer.
    FACE* first = nullptr;
    FACE* second = nullptr;
    edge_manifold_faces(edge, first, second);
    const CURVE* curve = edge->geometry();
    // These addresses are printed before the file prompt, so the user sees them even when the
    // prompt is cancelled.
    tsutPrintf("%s%p", messageOrDefault("EDGE: ", 122, 4), static_cast<const void*>(edge));
    if (curve != nullptr)
        tsutPrintf("%s%p", messageOrDefault("\nCURVE: ", 122, 24), static_cast<const void*>(curve));
    tsutPrintf("%s%p%s%p", messageOrDefault("\nEdge shared by FACE: ", 122, 5), static_cast<const void*>(first),
               messageOrDefault(" and FACE: ", 122, 6), static_cast<const void*>(second));
    FwDebugFile file;
    if (!file.open()) {
        FwSelect::highlightSubEnt(edge, instance, 0);
        return;
    }
    edge->debug_ent(file.get());
    // The tag is optional; an edge without this attribute simply gets no such section in the dump.
    if (const ATTRIB* tag = find_attrib(edge, get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
        tag->debug_ent(file.get());
    // Start and end are dumped independently. A closed edge, whose two ends are the same vertex,
    // therefore has its point dumped twice.
    if (edge->start() != nullptr)
        debug_entity(edge->start()->geometry(), file.get());
    if (edge->end() != nullptr)
        debug_entity(edge->end()->geometry(), file.get());
    if (curve != nullptr)
        debug_entity(curve, file.get());
    file.close();
    FwSelect::highlightSubEnt(edge, instance, 0);
    FwCommandBracket::end();
}

void onKvDbgHis()
{
    if (!FwCommandBracket::begin())
        return;
    DbRef<TsDbEntity> entity;
    TsFwPickInfo pick;
    TsFwPartInstance instance;
    // The second call needs the entity and pick data filled in by the first, and is not made when
    // the first fails.
    if (pickEntity(entity, pick, nullptr, nullptr) != Fw::eOk ||
        getPartFromPick(entity, pick, instance, 1) != Fw::eOk) {
        FwCommandBracket::abort();
        return;
    }
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    if (!part.isOpen()) {
        FwCommandBracket::abort();
        return;
    }
    // Disabled history is a valid answer to the question, so the command ends normally instead of
    // aborting.
    if (part->isHistoryDisabled()) {
        tsutPrintf("%s", messageOrDefault("\nHistory is disabled.", 122, 11));
        part.release();
        FwCommandBracket::end();
        return;
    }
    tsutPrintf("%s", messageOrDefault("\nHistory is enabled.", 122, 12));
    // Reads the setting from the part's own database. Nonzero means the streams are not filed with
    // the drawing.
    if (compressSetting(part->database()) != 0)
        tsutPrintf("%s", messageOrDefault("\nHistory is not persistent.", 122, 13));
    else
        tsutPrintf("%s", messageOrDefault("\nHistory is persistent.", 122, 14));
    const TsFwHistoryStream* stream = part->historyStream();
    if (stream == nullptr) {
        tsutPrintf("%s", messageOrDefault("\nPart does not have ACIS history", 122, 7));
        part.release();
        FwCommandBracket::end();
        return;
    }
    const int dump = askDumpHistory();
    if (dump < 0) {
        part.release();
        FwCommandBracket::abort();
        return;
    }
    // The total is a static member shared by all streams, so it is cleared to keep earlier runs
    // out of the figure printed below. It is cleared even if the user declines the dump.
    TsFwHistoryStream::mTotalSize = 0;
    if (dump == 1) {
        // An anonymous file of our own, printed on the command line.
        if (FILE* fp = std::tmpfile()) {
            stream->dump(fp);
            // Writing leaves the position at the end of the file, and printTextStream() reads on
            // from the current position, so without the rewind nothing would be printed.
            std::rewind(fp);
            printTextStream(fp);
            std::fclose(fp);
        }
    }
    // The stream was obtained from the open part, so the part is released only after the dump.
    part.release();
    tsutPrintf("\nMemory usage = %.0f KB", (TsFwHistoryStream::mTotalSize + 500) * 0.001);
    FwCommandBracket::end();
}

void onKvDebugPartVer()
{
    if (!FwCommandBracket::begin())
        return;
    // The message text serves as the format string, so a translated message has to keep two string
    // placeholders, version first and build date second.
    tsutPrintf(messageOrDefault("\nCurrent version %s built on %s", 122, 8), TsFwApplVersionInfo::kRelease,
               "Mar 11 2003");
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    if (appl.open(TsDb::kForRead) == Tsrn::eOk) {
        // v refers into the application object, so its strings are used only while appl is open.
        const TsFwApplVersionInfo& v = appl->version();
        tsutPrintf(messageOrDefault("\nDwg first written on %s with version %s", 122, 9), v.createdAt.c_str(),
                   v.createdBy.c_str());
        tsutPrintf(messageOrDefault("\nDwg last written on %s with version %s", 122, 10), v.savedAt.c_str(),
                   v.savedBy.c_str());
    }
    FwCommandBracket::end();
}
