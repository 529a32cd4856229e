// The group's graph as a Graphviz file, for diagnosing sketches.
#include "app/FwDebugFile.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsrn/TsUtil.h>

#include <set>
#include <string>

// Each node adds its own text to the three collections, which are then joined into one graph. With
// a null path the text goes to the command line instead of a file.
Fw::Status TsFwConstraintGroup::printDTFile(const char* label, const char* path) const
{
    assertReadEnabled();
    FILE* fp = nullptr;
    // Opening the file first reports a bad path before any node is visited.
    if (path != nullptr && (fp = openRegularFileForWriting(path, "wb")) == nullptr) {
        tsutPrintf("\nThe file %s cannot be opened for writing.", path);
        return Fw::eBadInput;
    }
    std::string nodes, cluster;
    // A set writes an edge once even if both of its end nodes report the same text.
    std::set<std::string> edges;
    int counter = 0;
    const auto& members = getGraphNodes();
    for (int i = 0; i < members.length(); ++i) {
        DbRef<TsMeUGrNode> n(members[i].id(), TsDb::kForRead);
        if (!n.isOpen())
            continue;
        // Curves are numbered in graph order and the datums get fixed negative values; points and
        // constraints keep -1. A line, a point and a second line give 0, -1 and 1.
        int index = -1;
        if (members[i].id() == mVerticalDatum.id())
            index = -10;
        else if (members[i].id() == mHorizontalDatum.id())
            index = -20;
        else if (TsFwConstrainedGeometry::cast(n.get()) != nullptr && TsFwConstrainedPoint::cast(n.get()) == nullptr)
            index = counter++;
        n->printDTFile(nodes, cluster, edges, index);
    }
    const std::string header =
        "\ngraph G {\n\tgraph[\n\t\tfontsize=20,\n\t\trankdir=LR,\n\t\torientation=landscape\n\t];\n\n";
    const std::string clusterHead =
        std::string("\nsubgraph cluster_0 {\n\tlabel=\"") + (label != nullptr ? label : "") + "\";\n";
    std::string out = header + nodes + clusterHead + cluster + "}\n\n";
    for (const std::string& e : edges)
        out += e + ";\n";
    out += "}";
    if (fp != nullptr) {
        std::fwrite(out.data(), 1, out.size(), fp);
        std::fclose(fp);
    } else {
        // The command line takes the text in pieces.
        for (std::size_t at = 0; at < out.size(); at += 128)
            tsutPrintf("%s", out.substr(at, 128).c_str());
    }
    return Fw::eOk;
}
