/*
 * Checks the message texts of TsFwErrorMgr and the kernel error it keeps beside them. The table
 * test goes by status number alone. The other test holds two documents open and switches between
 * them, because an error is registered, retrieved and cleared for the current document.
 */
#include "GraphTestSupport.h"

#include "depmgr/TsFwErrorMgr.h"

#include <gkr/outcome.h>
#include <tsrn/TsApDocManager.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ErrorMessages, TableGivesTextsSharedTextsAndUnknown)
{
    // Several statuses may share a text, as 5017, 5018 and 5020 do. Numbers without a text of
    // their own, such as 5054 or -1, give the unknown text.
    struct Case {
        int status;
        const char* text;
    } cases[] = {
        {0, "No error."},
        {5000, "Generic error."},
        {5007, "Cyclic dependency."},
        {5017, "Dependency resolution failure."},
        {5018, "Dependency resolution failure."},
        {5020, "Dependency resolution failure."},
        {5055, "Invalid parameter name."},
        {5106, "Geometry of a path segment invalid for the profile parallel sweep"},
        {5151, "Termination failed for the specified open profile."},
        {5054, "Unknown error."},
        {5063, "Unknown error."},
        {5101, "Unknown error."},
        {5103, "Unknown error."},
        {-1, "Unknown error."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TsFwErrorMgr::getErrorMessage(static_cast<Fw::Status>(c.status)).str(), c.text) << c.status;
}

TEST(ErrorMessages, KernelErrorIsKeptPerDocumentAndJoinsTheText)
{
    loadModuleOnce();
    TsApDocManager& dm = TsApDocManager::instance();
    GraphFixture one, two;
    TsApDocument* first = one.doc;
    TsApDocument* second = two.doc;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Each fixture makes its document current, so after two of them the second is current and the
    // first has to be chosen explicitly.
    dm.setCurDocument(first);
    TsFwErrorMgr::registerAcisError(outcome(GKR_BOOLEAN_FAILED));
    EXPECT_EQ(TsFwErrorMgr::retrieveAcisError(), GKR_BOOLEAN_FAILED);
    EXPECT_EQ(TsFwErrorMgr::getErrorMessage(Fw::eAcisError).str(),
              std::string("Error: ") + find_err_mess(GKR_BOOLEAN_FAILED));
    EXPECT_EQ(TsFwErrorMgr::getErrorMessage(Fw::ePatternCompositeToolBody).str(),
              std::string("Unable to apply Pattern composite toolbody.") + find_err_mess(GKR_BOOLEAN_FAILED));

    dm.setCurDocument(second);
    // Nothing was registered for this document, so it answers 0 and the text joins the kernel's
    // message for 0.
    EXPECT_EQ(TsFwErrorMgr::retrieveAcisError(), 0);
    EXPECT_EQ(TsFwErrorMgr::getErrorMessage(Fw::eAcisError).str(), std::string("Error: ") + find_err_mess(0));

    dm.setCurDocument(first);
    EXPECT_EQ(TsFwErrorMgr::retrieveAcisError(), GKR_BOOLEAN_FAILED);
    TsFwErrorMgr::clearAcisError();
    EXPECT_EQ(TsFwErrorMgr::retrieveAcisError(), 0);
}

} // namespace
