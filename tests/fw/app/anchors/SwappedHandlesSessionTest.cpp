// A host session on a modelled drawing whose cut feature and a sketch
// constraint swapped handles in the file: the open names the part's feature
// that is a constraint and updates nothing; AUDIT names it, and with "Yes" the
// two go back in place, so the part lists its cut again, updates to the
// hand-worked volume and is saved and opened again clean.
#include "HostSessionSupport.h"

namespace {

class SwappedHandlesSession : public HostSessionFixture {};

// Texts in the order the session prints them.
void expectInOrder(const std::string& text, std::initializer_list<const char*> pieces)
{
    std::size_t at = 0;
    for (const char* piece : pieces) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n---\n" << text;
        at = found + std::string(piece).size();
    }
}

TEST_F(SwappedHandlesSession, ACutSwappedWithAConstraintIsNamedOnOpenAndPutBackByTheAudit)
{
    // A 40 x 20 x 10 plate (part 1D) with a hole of radius 3 cut through it:
    // 8000 - 90 pi = 7717.2567.
    const std::string made = file("made.dwg"), mended = file("mended.dwg");
    host("LINE 0,0,0 40,0,0 \"\"\nLINE 40,0,0 40,20,0 \"\"\nLINE 40,20,0 0,20,0 \"\"\nLINE 0,20,0 0,0,0 \"\"\n"
         "KVNEW\n\nKVSKETCH ALL \"\"\nKVEXTRUDE \"\" Join Blind 10 0 No\nCIRCLE 10,10,0 3\nKVSKETCH L \"\"\n"
         "KVEXTRUDE \"\" Cut Through 0 No\nSAVEAS " +
         made + "\nQUIT\n");
    const std::string cut = "(SELECT max(handle) FROM objects WHERE class='TsFwVolFeatWithTrim')";
    const std::string constraint = "(SELECT min(handle) FROM objects WHERE class='TsFwPointCurveConstr')";
    damage(made,
           "CREATE TABLE pair AS SELECT " + cut + " AS a, " + constraint +
               " AS b;"
               "UPDATE objects SET handle = -handle WHERE handle IN (SELECT a FROM pair UNION SELECT b FROM pair);"
               "UPDATE objects SET handle = CASE -handle WHEN (SELECT a FROM pair) THEN (SELECT b FROM pair) "
               "ELSE (SELECT a FROM pair) END WHERE handle < 0;"
               "DROP TABLE pair;");

    const std::string first = host("OPEN " + made + "\nLIST 1D \"\"\nAUDIT N\nAUDIT Y\nLIST 1D \"\"\nKVUPDATE\n" +
                                   "MASSPROP 1D \"\"\nSAVEAS " + mended + "\nQUIT\n");
    expectInOrder(first,
                  {"The model refers to objects of the wrong kind", "for its feature, but it is a TsFwPointCurveConstr",
                   "Command: LIST", "Features :\n\nExtrusion Blind\n\nPart is active.", "Command: AUDIT",
                   "for its feature, but it is a TsFwPointCurveConstr", "Total errors found 1 fixed 0",
                   "Command: AUDIT", "were put back in place", "Total errors found 1 fixed 1", "Command: LIST",
                   "Extrusion Blind\nExtrusion Through", "Model updated.", "Volume:        7717.2567"});
    const std::string second = host("OPEN " + mended + "\nAUDIT N\nKVUPDATE\nMASSPROP 1D \"\"\nQUIT\n");
    EXPECT_EQ(second.find("wrong kind"), std::string::npos) << second;
    expectInOrder(second, {"Total errors found 0 fixed 0", "Model updated.", "Volume:        7717.2567"});
}

} // namespace
