// The group's graph as a Graphviz file.
#include "SketchFixture.h"

#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::string dotName(const DbRef<TsFwConstrainedGeometry>& g) { return "\"n" + g.id().handle().toString() + "\""; }
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(SketchDebugGraph, TwoLinesAndAPointAsAGraphvizFile)
{
    SketchFixture f;
    const auto a = f.addLine(0, 1, 1, 0.2), b = f.addLine(0, 3, 1, 1), p = f.addPoint(2, 2);
    f.constrain<TsFwHorizontalConstr>(a);
    f.constrain<TsFwPointCurveConstr>(p, b);
    const std::string dir = tempDir(), file = dir + "/sketch.dot";
    DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
    ASSERT_EQ(g->printDTFile("Sketch1", file.c_str()), Fw::eOk);
    const std::string dot = readAll(file);

    EXPECT_EQ(
        dot.rfind("\ngraph G {\n\tgraph[\n\t\tfontsize=20,\n\t\trankdir=LR,\n\t\torientation=landscape\n\t];\n\n", 0),
        0u);
    EXPECT_NE(dot.find("\nsubgraph cluster_0 {\n\tlabel=\"Sketch1\";\n"), std::string::npos);
    // Lines are numbered in graph order, the datums have their own marks, points none.
    const DbRef<TsFwConstrainedGeometry> h(g->refHorizontalDatum().id()), v(g->refVerticalDatum().id());
    EXPECT_NE(dot.find(dotName(h) + " [label=\"TsFwConstrainedLine -20\"]"), std::string::npos) << dot;
    EXPECT_NE(dot.find(dotName(v) + " [label=\"TsFwConstrainedLine -10\"]"), std::string::npos);
    EXPECT_NE(dot.find(dotName(a) + " [label=\"TsFwConstrainedLine 0\"]"), std::string::npos);
    EXPECT_NE(dot.find(dotName(b) + " [label=\"TsFwConstrainedLine 1\"]"), std::string::npos);
    EXPECT_NE(dot.find(dotName(p) + " [label=\"TsFwConstrainedPoint\"]"), std::string::npos);
    // Every connection once, after the cluster; the horizontal constraint
    // connects its line only (the datum is the solver's business).
    EXPECT_EQ(count(dot, " -- "), 3);
    EXPECT_EQ(count(dot, dotName(b) + ";\n"), 1); // in the cluster
    EXPECT_EQ(dot.substr(dot.size() - 3), ";\n}");

    // On the command line: the same text.
    TsRnOutput::instance().clear();
    ASSERT_EQ(g->printDTFile("Sketch1", nullptr), Fw::eOk);
    EXPECT_EQ(TsRnOutput::instance().text(), dot);

    // A folder is no file to write: refused with a message, nothing written.
    TsRnOutput::instance().clear();
    EXPECT_EQ(g->printDTFile("", dir.c_str()), Fw::eBadInput);
    EXPECT_NE(TsRnOutput::instance().text().find("cannot be opened for writing"), std::string::npos);
    // An empty label still makes a label line.
    ASSERT_EQ(g->printDTFile("", file.c_str()), Fw::eOk);
    EXPECT_NE(readAll(file).find("\tlabel=\"\";\n"), std::string::npos);
    std::filesystem::remove_all(dir);
}
