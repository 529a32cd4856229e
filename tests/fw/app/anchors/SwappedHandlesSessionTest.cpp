// Host sessions on a modelled drawing whose objects swapped handles in the
// file (its cut feature and a sketch constraint; a sketch dimension and the
// sketch's constraint group): the open names the reference that reaches an
// object of the wrong kind and updates nothing; AUDIT names it, and with "Yes"
// the two go back in place, so the part lists its cut again, updates to the
// hand-worked volume and is saved and opened again clean.
#include "HostSessionSupport.h"

#include <filesystem>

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

TEST_F(SwappedHandlesSession, SwappedModellerObjectsAreNamedOnOpenAndPutBackByTheAudit)
{
    // A 40 x 20 x 10 plate (part 1D) with its width dimensioned and a hole of
    // radius 3 cut through it: 8000 - 90 pi = 7717.2567.
    const std::string made = file("made.dwg"), mended = file("mended.dwg");
    host("LINE 0,0,0 40,0,0 \"\"\nLINE 40,0,0 40,20,0 \"\"\nLINE 40,20,0 0,20,0 \"\"\nLINE 0,20,0 0,0,0 \"\"\n"
         "KVNEW\n\nKVSKETCH ALL \"\"\nKVPARDIM 0,10 40,10 20,-5 \"\"\n\"\"\n"
         "KVEXTRUDE \"\" Join Blind 10 0 No\nCIRCLE 10,10,0 3\nKVSKETCH L \"\"\n"
         "KVEXTRUDE \"\" Cut Through 0 No\nSAVEAS " +
         made + "\nQUIT\n");
    struct Case {
        const char* name;
        const char* first;  // the handle of one object, as SQL
        const char* second; // and of the other
        const char* named;  // what the open and the audit say
        const char* listed; // what LIST shows of the part's features before AUDIT Y
    };
    const Case cases[] = {
        {"a cut and a sketch constraint", "(SELECT max(handle) FROM objects WHERE class='TsFwVolFeatWithTrim')",
         "(SELECT min(handle) FROM objects WHERE class='TsFwPointCurveConstr')",
         "for its feature, but it is a TsFwPointCurveConstr", "Features :\n\nExtrusion Blind\n\nSketch plane "},
        {"a sketch dimension and its sketch's constraint group",
         "(SELECT min(handle) FROM objects WHERE class='TsFwHorizontalDistanceConstr')",
         "(SELECT min(handle) FROM objects WHERE class='TsFwConstraintGroup')",
         "for its constraint group, but it is a TsFwHorizontalDistanceConstr",
         "Features :\n\nExtrusion Blind\nExtrusion Through"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = file("damaged.dwg");
        std::filesystem::copy_file(made, damaged, std::filesystem::copy_options::overwrite_existing);
        damage(damaged, std::string("CREATE TABLE pair AS SELECT ") + c.first + " AS a, " + c.second +
                            " AS b;"
                            "UPDATE objects SET handle = -handle WHERE handle IN (SELECT a FROM pair UNION SELECT b "
                            "FROM pair);"
                            "UPDATE objects SET handle = CASE -handle WHEN (SELECT a FROM pair) THEN (SELECT b FROM "
                            "pair) ELSE (SELECT a FROM pair) END WHERE handle < 0;"
                            "DROP TABLE pair;");

        const std::string first = host("OPEN " + damaged + "\nLIST 1D \"\"\nAUDIT N\nAUDIT Y\nLIST 1D \"\"\n" +
                                       "KVUPDATE\nMASSPROP 1D \"\"\nSAVEAS " + mended + "\nQUIT\n");
        expectInOrder(first, {"The model refers to objects of the wrong kind", c.named, "Command: LIST", c.listed,
                              "Command: AUDIT", c.named, "Total errors found 1 fixed 0", "Command: AUDIT",
                              "were put back in place", "Total errors found 1 fixed 1", "Command: LIST",
                              "Extrusion Blind\nExtrusion Through", "Model updated.", "Volume:        7717.2567"});
        const std::string second = host("OPEN " + mended + "\nAUDIT N\nKVUPDATE\nMASSPROP 1D \"\"\nQUIT\n");
        EXPECT_EQ(second.find("wrong kind"), std::string::npos) << second;
        expectInOrder(second, {"Total errors found 0 fixed 0", "Model updated.", "Volume:        7717.2567"});
    }
}

} // namespace
