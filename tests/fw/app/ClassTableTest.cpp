/*
 * Holds the class table against the run-time class registry, from both sides. One test checks the
 * table by itself, one goes from the registered initializers to their rows, and one goes from
 * class definitions found in the source text to the rows and on to the registry. The two registry
 * tests first run the initializers and then build the hierarchy, before looking up a class by
 * name, and unregister the classes at the end because the registry is shared.
 */
#include "app/FwClassTable.h"
#include "app/FwRxClass.h"

#include <tsdb/TsRxDictionary.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(ClassTable, RowsAreConsistent)
{
    std::size_t count = 0;
    const FwClassRow* rows = fwClassTable(&count);
    // The counts per form below add up to this: 298 + 2 + 76 + 26 + 3 = 405. A new row changes
    // this total and its form's count, and a row with a database name also changes the 300
    // distinct names.
    ASSERT_EQ(count, 405u);
    std::map<FwClassForm, int> perForm;
    std::set<std::string> names, dxfNames;
    for (std::size_t i = 0; i < count; ++i) {
        const FwClassRow& r = rows[i];
        ++perForm[r.form];
        EXPECT_TRUE(names.insert(r.className).second) << "duplicate class " << r.className;
        EXPECT_STRNE(r.className, r.parentName) << r.className;
        // Only these two forms carry a database name; in rows of the other forms it has to be
        // null.
        const bool filed = r.form == FwClassForm::Database || r.form == FwClassForm::Unguarded;
        EXPECT_EQ(r.dxfName != nullptr, filed) << r.className;
        if (r.dxfName) {
            EXPECT_TRUE(dxfNames.insert(r.dxfName).second) << "duplicate database name " << r.dxfName;
            // The cast matters: islower is undefined for a negative char value. Digits and
            // underscores pass, as only lower-case letters are refused.
            for (const char* p = r.dxfName; *p; ++p)
                EXPECT_FALSE(std::islower(static_cast<unsigned char>(*p))) << r.dxfName;
        }
    }
    EXPECT_EQ(perForm[FwClassForm::Database], 298);
    EXPECT_EQ(perForm[FwClassForm::Unguarded], 2);
    EXPECT_EQ(perForm[FwClassForm::RunTime], 76);
    EXPECT_EQ(perForm[FwClassForm::Constructible], 26);
    EXPECT_EQ(perForm[FwClassForm::DrawingViewExtension], 3);
    EXPECT_EQ(dxfNames.size(), 300u);

    const FwClassRow* display = fwClassRow("TsImFeatureDisplay");
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display->dxfName, "FWFEATUREDISPLAY");
    EXPECT_STREQ(fwClassAppName(*display), "TSME_MODULE_NAME");
    EXPECT_STREQ(fwClassAppName(*fwClassRow("TsFwPartTree")), "FormwellServices");
    EXPECT_EQ(fwClassAppName(*fwClassRow("TsFwXBody")), nullptr);
}

// Every class the module registers matches its row of the table.
TEST(ClassTable, RegisteredClassesMatchTheTable)
{
    initTsMeClasses(FW_APP_NAME);
    tsrxBuildClassHierarchy();
    for (const TsMeClassInitializer* init : tsmeClassInitializers(FW_APP_NAME)) {
        const FwClassRow* row = fwClassRow(init->className());
        ASSERT_NE(row, nullptr) << init->className() << " is not in the class table";
        EXPECT_STREQ(init->parentName(), row->parentName) << row->className;
        TsRxClass* cls = tsrxClassByName(row->className);
        ASSERT_NE(cls, nullptr) << row->className;
        EXPECT_STREQ(cls->parentName(), row->parentName) << row->className;
        // The table marks an absent name with null, the registry with an empty string.
        // EXPECT_STREQ treats those as different, hence the conversion, here and for the
        // application name.
        EXPECT_STREQ(cls->dxfName(), row->dxfName ? row->dxfName : "") << row->className;
        const char* app = fwClassAppName(*row);
        EXPECT_STREQ(cls->appName(), app ? app : "") << row->className;
        EXPECT_EQ(cls->proxyFlags(), row->form == FwClassForm::DrawingViewExtension ? 1 : 0) << row->className;
        // Run-time rows are the only ones whose class cannot be constructed by the registry.
        EXPECT_EQ(cls->constructor() != nullptr, row->form != FwClassForm::RunTime) << row->className;
        // An Unguarded row has a database name as Database rows do, but its class reports version
        // 0 instead of 25.
        EXPECT_EQ(cls->dwgVersion(), row->form == FwClassForm::Database ? 25 : 0) << row->className;
    }
    removeTsMeClasses(FW_APP_NAME);
}

// Every class defined (with a body, not only declared) in the module's
// sources, with the file that defines it.
std::map<std::string, std::string> classesDefinedInSources()
{
    namespace fs = std::filesystem;
    // The name is group 2. "class A : public B {" matches and yields A, while "class A;" does not,
    // since an opening brace must follow the name or base list, and the base list may not run
    // across a semicolon, brace or parenthesis.
    static const std::regex kDefinition(R"(\b(class|struct)\s+(\w+)\s*(final\s*)?(:[^;{()]*)?\{)");
    std::map<std::string, std::string> defined;
    const fs::path root = fs::path(FW_SOURCE_DIR) / "fw";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        // The iterator refers into the text, so the string has to be a named variable that
        // outlives the loop. emplace keeps the first file found when a name is defined more than
        // once.
        for (std::sregex_iterator it(source.begin(), source.end(), kDefinition), end; it != end; ++it)
            defined.emplace((*it)[2].str(), fs::relative(entry.path(), root).string());
    }
    return defined;
}

// A class of the table that the module defines is registered when the module
// loads, under the table's parent and database name; a class that nobody
// registers would be unknown to drawings and to isA.
TEST(ClassTable, EveryTableClassTheModuleDefinesIsRegisteredAsItsRowSays)
{
    const std::map<std::string, std::string> defined = classesDefinedInSources();
    // The scan sees the module's sources (a class outside the table).
    ASSERT_EQ(defined.count("TsFwService"), 1u) << "no class definitions found under " << FW_SOURCE_DIR << "/fw";

    initTsMeClasses(FW_APP_NAME);
    tsrxBuildClassHierarchy();
    std::size_t count = 0;
    const FwClassRow* rows = fwClassTable(&count);
    int tableClassesDefined = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const FwClassRow& row = rows[i];
        auto where = defined.find(row.className);
        if (where == defined.end())
            continue;
        ++tableClassesDefined;
        SCOPED_TRACE(std::string(row.className) + " defined in fw/" + where->second);
        TsRxClass* cls = tsrxClassByName(row.className);
        // Recorded without leaving the test, so one run lists all unregistered classes and still
        // reaches the removal at the end.
        if (!cls) {
            ADD_FAILURE() << row.className << " is not registered";
            continue;
        }
        EXPECT_STREQ(cls->parentName(), row.parentName);
        EXPECT_STREQ(cls->dxfName(), row.dxfName ? row.dxfName : "");
    }
    // An empty initializer list is acceptable only if no class of the table was found in the
    // sources.
    if (tableClassesDefined > 0)
        EXPECT_FALSE(tsmeClassInitializers(FW_APP_NAME).empty()) << "the module registers no class at all";
    removeTsMeClasses(FW_APP_NAME);
}

} // namespace
