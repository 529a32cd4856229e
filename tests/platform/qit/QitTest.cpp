/*
 * Exercises the toolkit's basic parts: blank texts, resource libraries, entity types registered by
 * bit, command input, messages and the shared API object. Much of the state is shared by the whole
 * process, namely the type registry, the script depth, the queue of answers, the output text and
 * the API pointer, so the tests clear or undo what they touch. A command asks its fields in the
 * order they were added and takes the answers from the TsRnInput queue, first in, first out.
 */
#include <qit/CI_Command.h>
#include <qit/CI_Msg.h>
#include <qit/CI_SelectionSet.h>
#include <qit/CI_Str.h>
#include <qit/CResUtil.h>
#include <vmekcom/FormwellComApi.h>
#include <vmekcom/FwEntityTypes.h>

#include <tsdb/TsRxClass.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <win/WinRes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Registration needs a function that is not null; what it returns plays no part in these tests.
void* makeSelection(TsDbEntity*) { return nullptr; }

TEST(ToolkitText, OnlyEmptyTextsAndBlanksAreBlank)
{
    // The list type is spelled out because nullptr and the string literals would deduce different
    // element types. A null text counts as blank, and the message replaces it, as a null pointer
    // must not be streamed.
    for (const char* blank : std::initializer_list<const char*>{"", " ", "\t \r\n", nullptr})
        EXPECT_TRUE(CI_Str(blank).isBlank()) << (blank ? blank : "null");
    for (const char* text : {"S", " x ", "0", "\t."})
        EXPECT_FALSE(CI_Str(text).isBlank()) << text;
}

TEST(ResourceLibraries, LoadByNameOrFailClearly)
{
    // The process id keeps runs at the same time from sharing, and deleting, one another's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qit-res-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    winAddModuleSearchPath(dir.c_str());
    EXPECT_EQ(CResUtil::loadResourceDLL("noSuchRes.dll"), nullptr);
    EXPECT_EQ(CResUtil::loadResourceDLL(""), nullptr);
    EXPECT_EQ(CResUtil::loadResourceDLL(nullptr), nullptr);
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before the load is tried. Unreadable content has to give null just as a missing file does.
    std::ofstream(dir / "broken.res") << "not a compiled resource file";
    EXPECT_EQ(CResUtil::loadResourceDLL("broken.dll"), nullptr);
    CResUtil::freeResourceDLL(nullptr); // harmless
    std::filesystem::remove_all(dir);
}

TEST(SelectionSet, EntityTypesByBit)
{
    const TsRxClass* cls = TsRxObject::desc();
    EXPECT_FALSE(CI_SelectionSet::registerEntityType(FW_FORMWELL_PART, nullptr, &makeSelection));
    EXPECT_FALSE(CI_SelectionSet::registerEntityType(FW_FORMWELL_PART, cls, nullptr));
    // The two refused calls, one without a class and one without a function, must not leave a
    // half-filled entry.
    EXPECT_EQ(CI_SelectionSet::entityType(FW_FORMWELL_PART), nullptr);
    EXPECT_TRUE(CI_SelectionSet::registerEntityType(FW_FORMWELL_PART, cls, &makeSelection));
    EXPECT_TRUE(CI_SelectionSet::registerEntityType(FW_FORMWELL_PART, cls, &makeSelection)); // replaces
    EXPECT_EQ(CI_SelectionSet::entityTypes().size(), 1u);
    EXPECT_EQ(CI_SelectionSet::entityType(FW_FORMWELL_PART)->cls, cls);
    // The registry outlives the test, so the entry is taken out again; a second removal finds
    // nothing and says so.
    EXPECT_TRUE(CI_SelectionSet::unregisterEntityType(FW_FORMWELL_PART));
    EXPECT_FALSE(CI_SelectionSet::unregisterEntityType(FW_FORMWELL_PART));
}

TEST(CommandInput, ScriptBracketAndMessages)
{
    // The bracket nests, so two begins need two ends. The third end is one too many and must leave
    // the depth at 0, since a depth of -1 would swallow the next begin.
    CI_Command::tdsBegin();
    CI_Command::tdsBegin();
    EXPECT_EQ(CI_Command::tdsDepth(), 2);
    CI_Command::tdsEnd();
    CI_Command::tdsEnd();
    CI_Command::tdsEnd(); // never below zero
    EXPECT_EQ(CI_Command::tdsDepth(), 0);

    TsRnOutput::instance().clear();
    CI_Msg::error("No dependency manager");
    EXPECT_NE(TsRnOutput::instance().text().find("Error: No dependency manager"), std::string::npos);
    // A message that opens with a line break keeps its text on the prefix's line.
    TsRnOutput::instance().clear();
    // The leading line break moves in front of the prefix, and one more break closes the line.
    CI_Msg::error("\nThe model could not be updated.");
    EXPECT_EQ(TsRnOutput::instance().text(), "\nError: The model could not be updated.\n");
}

// Counts its living objects, so the test can tell that deleting through the base pointer ran this
// destructor and did not merely reset the pointer.
struct CountingApi : FormwellComApi {
    static int alive;
    CountingApi() { ++alive; }
    ~CountingApi() override { --alive; }
};
int CountingApi::alive = 0;

TEST(CommonApi, DestroyForgetsTheObject)
{
    FormwellComApi::mpFwComApi = new CountingApi;
    EXPECT_EQ(CountingApi::alive, 1);
    FormwellComApi::destroyApiPtr();
    EXPECT_EQ(CountingApi::alive, 0);
    EXPECT_EQ(FormwellComApi::mpFwComApi, nullptr);
    FormwellComApi::destroyApiPtr(); // nothing held: nothing to do
}

} // namespace

TEST(CommandInput, ValueFieldsAreFoundByName)
{
    CI_Command command("CMD", CI_Bitfield());
    CI_Real rows("Rows", "nroWsNOX _nroWsNOX", "1"), angle("Angle", "PolarangleNOX _PolarangleNOX");
    // The command keeps the address of the field and no copy: findReal returns that same address,
    // and a default set on the field later is seen through the command. The fields must therefore
    // outlive their use by the command.
    command.add(&rows);
    command.add(&angle);
    ASSERT_EQ(command.findReal("nroWsNOX _nroWsNOX"), &rows);
    EXPECT_EQ(command.findReal("PolarangleNOX _PolarangleNOX")->text(), "");
    // The key is the whole keyword text with both its words; a similar short name finds nothing.
    EXPECT_EQ(command.findReal("nrows"), nullptr);
    // The default may be an expression, which is kept as text and not evaluated. A null default
    // empties the text.
    rows.setDefault("3*d1");
    EXPECT_EQ(command.findReal("nroWsNOX _nroWsNOX")->text(), "3*d1");
    rows.setDefault(nullptr);
    EXPECT_EQ(rows.text(), "");
}

// Enter before any pick is an answer of its own only for a set that takes an empty
// answer: there the command goes on with nothing chosen, while a cancel (or no input
// left) still ends it. Elsewhere Enter ends the input as a cancel does.
TEST(SelectionSet, EnterIsAnEmptyAnswerWhereTheSetTakesOneAndCancelNever)
{
    // An input of 1 means that the command went on to its end, 0 that it was ended early. Only
    // Enter on a set that takes an empty answer gives 1.
    const struct {
        const char* answer;
        bool takesEmpty;
        int input;
    } cases[] = {
        {"", true, 1},
        {"^C", true, 0},
        {"", false, 0},
        {"^C", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("answer '") + c.answer + "', empty taken " + (c.takesEmpty ? "yes" : "no"));
        TsRnInput::instance().clear();
        TsRnInput::instance().push(c.answer);
        CI_SelectionSet set("\nSelect a polyline: ", "selSet", 0, 1, CI_Bitfield(static_cast<unsigned>(CI_LWPLINE)),
                            4, 0);
        set.setEnterAnswersEmpty(c.takesEmpty);
        CI_Logical after("Then", "then", 2, 1);
        // Starting from false, the field can turn true only by reading the Yes queued below.
        after.setValue(false);
        CI_Command command("tmpCmd", CI_Bitfield());
        command.add(&set);
        command.add(&after);
        TsRnInput::instance().push("Yes"); // reached only when the set lets the input go on
        EXPECT_EQ(command.getUserInput(), c.input);
        EXPECT_TRUE(set.selections().empty());
        EXPECT_EQ(after.value(), c.input == 1) << "the next field is asked only after an answer";
    }
    // Where the input ended early, the Yes was not read and is still queued; it would answer the
    // first question of a later test.
    TsRnInput::instance().clear();
}
