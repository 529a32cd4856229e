// Part bodies written to a kernel file inside a "KVACISOUT" command: the file
// carries none of the modeller's attributes, the parts keep theirs.
#include "PartFixture.h"

#include "app/FwKernelFileOut.h"

#include "acisutil/ATTRIB_FW.h"
#include "depid/ATTRIB_BASE_STAG.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsRnCommandRunner.h>

#include <gkr/api.h>
#include <gkr/savres.h>

#include <fstream>
#include <iterator>

namespace {

// Stamps numbered attributes on the surfaces of a box part, writes the part to a kernel file,
// restores the file from memory and counts the attributes on both sides. The count in the file has
// to be 0 and the count on the part unchanged. A registered command is a plain function without
// parameters, so the part and the file name go in through these globals and the status and the
// number of bodies come back through them. A test therefore sets the first two before it runs the
// command and reads the others afterwards.
TsDbObjectId gPart;
std::string gFile;
Fw::Status gStatus = Fw::eOk;
int gWritten = 0;

// Runs inside the command, so the writer sees KVACISOUT as the active command. The result is
// stored rather than checked, and the test looks at it after the command has ended.
void runWrite() { gStatus = FwApp::writePartBodies({gPart}, gFile, gWritten); }

// The modeller's attributes on the body's surfaces, where its face tags live.
int modellerAttributes(ENTITY* body)
{
    ENTITY_LIST scan;
    get_all_surfaces(body, scan);
    int n = 0;
    // Counts attributes, not surfaces: a surface with two of them adds 2 to the sum.
    for (ENTITY* e = scan.first(); e; e = scan.next())
        for (ATTRIB* a = find_attrib(e, get_ATTRIB_FW_TYPE()); a; a = find_next_attrib(a, get_ATTRIB_FW_TYPE()))
            ++n;
    return n;
}

class KernelFileOut : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        // The base fixture has to be set up first; TearDown removes the group before the base is
        // torn down, so the next test can add the same command name again.
        tsedRegCmds()->addCommand("FWTESTS", "KVACISOUT", "KVACISOUT", TsRx::kModal, &runWrite);
    }
    void TearDown() override
    {
        tsedRegCmds()->removeGroup("FWTESTS");
        PartFixture::TearDown();
    }
};

TEST_F(KernelFileOut, TheFileCarriesNoModellerAttributesAndThePartKeepsItsOwn)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    int before = 0;
    {
        // The write access is limited to this scope and has ended when the command opens the part
        // itself.
        DbRef__TsFwPart open(part.id(), TsDb::kForWrite);
        ENTITY_LIST surfaces;
        get_all_surfaces(open->getBody(), surfaces);
        // A box has six surfaces, so the numbers run from 1 to 6. An attribute attaches itself to
        // the entity given to its constructor and belongs to it from then on.
        int n = 0;
        for (ENTITY* e = surfaces.first(); e; e = surfaces.next())
            new ATTRIB_BASE_STAG(e, ++n);
        before = modellerAttributes(open->getBody());
    }
    // With no attributes on the part, the 0 expected from the file would prove nothing.
    ASSERT_GT(before, 0);
    gPart = part.id();
    gFile = file("part.sat");
    // The command's own success says nothing about the writing, so the stored status is checked
    // next.
    ASSERT_TRUE(command({"KVACISOUT"}));
    ASSERT_EQ(gStatus, Fw::eOk);
    EXPECT_EQ(gWritten, 1);

    // Read in binary mode, so that no byte is translated before the kernel gets the data.
    std::ifstream in(gFile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    ENTITY_LIST restored;
    ASSERT_TRUE(api_restore_entity_list(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), restored).ok());
    int bodies = 0;
    for (ENTITY* e = restored.first(); e; e = restored.next())
        if (auto* body = dynamic_cast<BODY*>(e)) {
            ++bodies;
            EXPECT_EQ(modellerAttributes(body), 0);
            // The edges are 10 long, so the volume is 10 * 10 * 10 = 1000: the attributes went but
            // the shape stayed.
            EXPECT_NEAR(volume(body), 1000, 1e-6);
            // The restored body belongs to the test, not to a part of the drawing, and is deleted
            // here.
            api_del_entity(body);
        }
    EXPECT_EQ(bodies, 1);
    DbRef__TsFwPart open(part.id(), TsDb::kForRead);
    EXPECT_EQ(modellerAttributes(open->getBody()), before);
}

TEST_F(KernelFileOut, NoPartsNoFolderAndNoOtherObject)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    // Starts at 7, so the 0 after the call shows that the count is reset even when nothing is
    // written.
    int written = 7;
    EXPECT_EQ(FwApp::writePartBodies({}, file("none.sat"), written), Fw::eGenericError);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(FwApp::writePartBodies({part.id()}, mTmp.string(), written), Fw::eGenericError);
    // Model space is a valid object but no part; the refusal comes without leaving a file behind.
    EXPECT_EQ(FwApp::writePartBodies({db()->modelSpaceId()}, file("space.sat"), written), Fw::eGenericError);
    EXPECT_FALSE(std::filesystem::exists(file("space.sat")));
    EXPECT_EQ(FwApp::writePartBodies({part.id()}, "", written), Fw::eGenericError);
}

// The host's kernel-file commands: ACISOUT writes the part's body without the
// modeller's attributes (the command bracket strips them from what is written,
// never from the part), ACISIN reads it back as a plain solid of the same volume.
TEST_F(KernelFileOut, HostKernelFileCommandsWriteWithoutModellerAttributesAndReadBack)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    int before = 0;
    {
        DbRef__TsFwPart open(part.id(), TsDb::kForWrite);
        ENTITY_LIST surfaces;
        get_all_surfaces(open->getBody(), surfaces);
        int n = 0;
        for (ENTITY* e = surfaces.first(); e; e = surfaces.next())
            new ATTRIB_BASE_STAG(e, ++n);
        before = modellerAttributes(open->getBody());
    }
    ASSERT_GT(before, 0);
    const std::string out = file("host.sat");
    // L picks the last object made, which is the box part.
    ASSERT_TRUE(command({"ACISOUT", "L", "", out}));
    {
        std::ifstream in(out, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ENTITY_LIST restored;
        ASSERT_TRUE(
            api_restore_entity_list(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), restored).ok());
        ASSERT_EQ(restored.iteration_count(), 1);
        auto* body = dynamic_cast<BODY*>(restored.first());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(modellerAttributes(body), 0);
        api_del_entity(body);
    }
    {
        DbRef__TsFwPart open(part.id(), TsDb::kForRead);
        EXPECT_EQ(modellerAttributes(open->getBody()), before);
    }
    // Counted before the import; the solid read back has to raise the number.
    const std::size_t objects = db()->objectIds().size();
    ASSERT_TRUE(command({"ACISIN", out}));
    EXPECT_GT(db()->objectIds().size(), objects);
    // A file that is no kernel file, or a folder, adds nothing.
    std::ofstream(file("text.sat")) << "not a kernel file";
    for (const std::string& bad : {file("text.sat"), mTmp.string(), file("missing.sat")}) {
        SCOPED_TRACE(bad);
        const std::size_t count = db()->objectIds().size();
        // The outcome of the runner is read directly, because here the command is expected not to
        // reach its normal end.
        EXPECT_NE(TsRnCommandRunner::runWith({"ACISIN", bad}), TsRnCommandRunner::kEnded);
        EXPECT_EQ(db()->objectIds().size(), count);
    }
}

} // namespace
