// What the application object does once its drawing has been opened: the
// active part it chooses, and none while a paper-space layout is current.
#include "../../part/PartFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwService.h"

#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

namespace {

class Restore : public PartFixture {
protected:
    // A drawing holding one part and no active part, saved and opened again.
    TsDbObjectId savedWithoutActivePart()
    {
        const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
        EXPECT_FALSE(part.isNull());
        {
            DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
            EXPECT_TRUE(appl.isOpen());
            appl->clearActivePart();
        }
        EXPECT_EQ(db()->saveAs(file("p.dwg").c_str()), Tsrn::eOk);
        TsApDocManager::instance().closeAll();
        return part.id();
    }
    DbRef<TsFwPart> activePartAfterOpen()
    {
        EXPECT_NE(TsApDocManager::instance().openDocument(file("p.dwg")), nullptr);
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForRead);
        EXPECT_TRUE(appl.isOpen());
        return appl.isOpen() ? appl->activePart() : DbRef<TsFwPart>();
    }
    static void setShort(const char* name, short v)
    {
        resbuf rb{};
        rb.restype = TSRT_SHORT;
        rb.resval.rint = v;
        ASSERT_EQ(tsedSetVar(name, &rb), TSRT_NORM);
    }
};

TEST_F(Restore, AnOpenedDrawingWithoutAnActivePartActivatesOneOfItsParts)
{
    savedWithoutActivePart();
    const DbRef<TsFwPart> active = activePartAfterOpen();
    ASSERT_FALSE(active.isNull());
    EXPECT_EQ(active.id().database(), db());
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForRead);
    EXPECT_TRUE(appl->activePartInst().isValid());
}

TEST_F(Restore, InPaperSpaceNoPartIsChosen)
{
    savedWithoutActivePart();
    setShort("TILEMODE", 0);
    setShort("CVPORT", 1);
    EXPECT_TRUE(activePartAfterOpen().isNull());
}

} // namespace
