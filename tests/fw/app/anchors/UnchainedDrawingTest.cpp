// A drawing saved before the features that build a part's body were chained in
// order: the features follow one another only through their inputs, so an update
// after a parameter change may compute a cut before the plate it cuts. The open
// gives such a part the chain, once, in the order of its features.
#include "HostSessionSupport.h"

#include "depmgr/TsFwDepEdgeFeatureOrdering.h"

#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>

#include <utility>
#include <vector>

namespace {

// The plate of kDimensionedPlateScript (part 1E), its width given to w = 40, and a
// hole of radius 1 cut Midplane 30 through it: 7214.6018 - 10 pi = 7183.1859.
const std::string kModel = std::string(kDimensionedPlateScript) + "KVPARAM New Part w 40\n"
                                                                  "KVPARAM Edit Part d0 w\n"
                                                                  "KVUPDATE\n"
                                                                  "CIRCLE 5,5 1\n"
                                                                  "KVSKETCH L \"\"\n"
                                                                  "KVEXTRUDE \"\" Cut Midplane 30 0 No\n";

class UnchainedDrawing : public HostSessionFixture {
protected:
    // The feature-ordering edges the drawing file holds.
    static int links(const std::string& path)
    {
        return count(path, "SELECT count(*) FROM objects WHERE class='TsFwDepEdgeFeatureOrdering'");
    }
};

// Takes every feature-ordering edge out of the drawing's graph, as drawings of
// the older modeller were saved.
void unchain(TsDbDatabase* db)
{
    std::vector<TsDbObjectId> edges;
    std::vector<std::pair<TsDbObjectId, TsDbObjectId>> joined; // a node and its predecessor
    for (const TsDbObjectId& id : db->objectIds()) {
        if (id.isErased())
            continue;
        if (TsFwDepEdgeFeatureOrdering::cast(tsmePeekObject(id)) != nullptr)
            edges.push_back(id);
        if (const TsMeDGrNode* node = tsmePeekNode(id))
            for (const TsMeDGrConnection& c : node->predecessorConnections())
                if (!c.edge.isNull() && TsFwDepEdgeFeatureOrdering::cast(tsmePeekObject(c.edge)) != nullptr)
                    joined.emplace_back(id, c.node);
    }
    for (const auto& [node, input] : joined) {
        TsMeWriteAccess access(node);
        ASSERT_NE(TsMeDGrNode::cast(access.object()), nullptr);
        TsMeDGrNode::cast(access.object())->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(input));
    }
    for (const TsDbObjectId& id : edges) {
        TsMeWriteAccess access(id);
        ASSERT_NE(access.object(), nullptr);
        access.object()->erase();
    }
}

TEST_F(UnchainedDrawing, TheOpenChainsThePartsFeaturesOnceSoAParameterChangeKeepsTheCut)
{
    const std::string made = file("made.dwg"), old = file("old.dwg"), saved = file("saved.dwg"),
                      again = file("again.dwg");
    const std::string first = host(kModel + "MASSPROP 1E \"\"\nSAVEAS " + made + "\nQUIT\n");
    ASSERT_NE(first.find("Volume:        7183.1859"), std::string::npos) << first;
    const int chained = links(made);
    ASSERT_GT(chained, 0);

    std::string error;
    TsApDocument* doc = TsApDocManager::instance().openDocument(made, &error);
    ASSERT_NE(doc, nullptr) << error;
    unchain(doc->database());
    ASSERT_EQ(doc->database()->saveAs(old.c_str()), Tsrn::eOk);
    TsApDocManager::instance().closeAll();
    ASSERT_EQ(links(old), 0);

    // w = 50 widens the plate by 10 x 20 x 10; the cut stays: 9183.1859.
    const std::string opened = host("OPEN " + old + "\nKVPARAM Edit Part w 50\nKVUPDATE\nMASSPROP 1E \"\"\nSAVEAS " +
                                    saved + "\nQUIT\n");
    EXPECT_NE(opened.find("Volume:        9183.1859"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("Failed"), std::string::npos) << opened;
    EXPECT_EQ(links(saved), chained);
    // Opened again, the part keeps the one chain it has.
    const std::string reopened =
        host("OPEN " + saved + "\nKVUPDATE\nMASSPROP 1E \"\"\nSAVEAS " + again + "\nQUIT\n");
    EXPECT_NE(reopened.find("Volume:        9183.1859"), std::string::npos) << reopened;
    EXPECT_EQ(links(again), chained);
}

} // namespace
