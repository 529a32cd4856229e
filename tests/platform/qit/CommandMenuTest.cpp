// The command menu's equation assistant while a value is asked, the context menu of a
// value edit, and the text and list fields a command finds by name.
#include <qit/CI_EQAssistant.h>
#include <qit/CI_ListEx.h>
#include <qit/CI_String.h>
#include <qit/EquaAssToCmdMenuObj.h>
#include <qit/KlvAddMenuObject.h>

#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Replaces the equation assistant by a scripted one for the life of a test. Lines pushed to
// TsRnInput play the user's typing, answers holds what the assistant returns, and ran logs each
// run.
struct MenuFixture {
    std::vector<std::string> ran; // the kinds and equations the runner saw
    std::vector<std::string> answers;
    MenuFixture()
    {
        TsRnInput::instance().clear();
        // The runner keeps a pointer to this object, so the fixture must stay where it is, and the
        // destructor has to take the runner away.
        EquaAssToCmdMenuObj::setRunner([this](InputField& field, std::string& equation) {
            ran.push_back(std::to_string(field.convertEquaAsstTypeToBitfield().bits()));
            // With no answers left the run counts as cancelled. An empty answer is a cancel as
            // well, but it is used up.
            if (answers.empty())
                return false;
            equation = answers.front();
            answers.erase(answers.begin());
            return !equation.empty();
        });
    }
    ~MenuFixture()
    {
        EquaAssToCmdMenuObj::setRunner(nullptr);
        TsRnInput::instance().clear();
    }
    // Asks one prompt and turns the outcome into text: the input itself, "<enter>" for an empty
    // reply, or the result code in angle brackets.
    static std::string ask()
    {
        char text[256] = {};
        const int rc = tsedGetStringB(1, "\nValue: ", text, sizeof text);
        return rc == TSRT_NORM ? text : rc == TSRT_NONE ? "<enter>" : "<" + std::to_string(rc) + ">";
    }
};
} // namespace

TEST(CommandMenu, TheAssistantAnswersForTheValueWhileTheMenuLives)
{
    MenuFixture f;
    for (const char* line : {"EQ", "eQuAtIoN", "equ", "5", "EQ"})
        TsRnInput::instance().push(line);
    // The first EQ gives "d0*2". At the second prompt "eQuAtIoN" meets the empty answer, so the
    // prompt reads on, and "equ" gives "7". "5" is no keyword and passes as typed, and the last EQ
    // is read after the menu has gone.
    f.answers = {"d0*2", "", "7"};
    {
        const EquaAssToCmdMenuObj menu(3, ASSOC_TYPE_LINEAR);
        EXPECT_EQ(EquaAssToCmdMenuObj::active(), &menu);
        EXPECT_EQ(MenuFixture::ask(), "d0*2");
        // An assistant closed without an equation asks the prompt again.
        EXPECT_EQ(MenuFixture::ask(), "7") << "after a cancelled run, the next EQ";
        EXPECT_EQ(MenuFixture::ask(), "5");
    }
    EXPECT_EQ(EquaAssToCmdMenuObj::active(), nullptr);
    EXPECT_EQ(MenuFixture::ask(), "EQ") << "no menu: the text as typed";
    EXPECT_EQ(f.ran, (std::vector<std::string>{"6", "6", "6"})) << "local and global names";
}

TEST(CommandMenu, TheInnermostMenuOffersAndTheOuterComesBack)
{
    MenuFixture f;
    for (const char* line : {"EQ", "EQ", "E", "EQUATIONS"})
        TsRnInput::instance().push(line);
    f.answers = {"a", "b"};
    const EquaAssToCmdMenuObj outer(1, ASSOC_TYPE_LINEAR);
    {
        const EquaAssToCmdMenuObj inner(2, ASSOC_TYPE_ANGULAR);
        EXPECT_EQ(MenuFixture::ask(), "a");
    }
    EXPECT_EQ(MenuFixture::ask(), "b");
    // The inner menu's kind 2 arrives as 2 and the outer one's kind 1 as 4. The kind 3 of the test
    // above combines both to 6.
    EXPECT_EQ(f.ran, (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(MenuFixture::ask(), "E") << "too short for the keyword";
    EXPECT_EQ(MenuFixture::ask(), "EQUATIONS") << "longer than the keyword";
}

// The prompt's initial equation (a dimension's expression) opens every run of the
// assistant at that prompt, also the one after a cancel; none is left behind.
TEST(CommandMenu, EachRunOpensOnThePromptsInitialEquation)
{
    MenuFixture f;
    std::vector<std::string> opened;
    EquaAssToCmdMenuObj::setRunner([&](InputField&, std::string& equation) {
        // Taking the equation empties it, so finding "d0/2" again in the second run shows that the
        // prompt supplies it anew for each run.
        opened.push_back(CI_UiContext::takeInitEquation());
        // The first run is cancelled, which makes the same prompt read the second EQ.
        equation = opened.size() == 1 ? "" : "d0/2+5";
        return !equation.empty();
    });
    for (const char* line : {"EQ", "EQ"})
        TsRnInput::instance().push(line);
    CI_UiContext::setInitEquation("d0/2");
    {
        const EquaAssToCmdMenuObj menu(3, ASSOC_TYPE_LINEAR);
        EXPECT_EQ(MenuFixture::ask(), "d0/2+5");
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"d0/2", "d0/2"}));
    EXPECT_EQ(CI_UiContext::takeInitEquation(), "");
}

TEST(CommandMenu, AContextMenuItemHandsItsValueToTheEdit)
{
    KlvAddMenuObject menu;
    std::string taken, why;
    menu.setOnValue([&] { taken = menu.value(); });
    EXPECT_FALSE(menu.popUp("Assoc", why)) << "no association offered";
    menu.allowPopUpAssocToAndMeasureOpts(ASSOC_TYPE_LINEAR, ASSOC_TYPE_LINEAR);
    EXPECT_FALSE(menu.popUp("Assoc", why)) << "nobody to ask";
    // Captured by reference, so clearing it further down changes what the chooser hands over.
    std::string give = "len";
    menu.setChooser([&](const std::string& item, std::string& value) {
        value = give;
        return item == "Assoc";
    });
    // The item is found whatever the case, and the chooser gets the menu's own spelling: it
    // compares with "Assoc" exactly.
    EXPECT_TRUE(menu.popUp("assoc", why)) << why;
    EXPECT_EQ(taken, "len");
    EXPECT_FALSE(menu.popUp("Measure", why));
    EXPECT_EQ(why, "no menu item Measure");
    taken.clear();
    give.clear();
    EXPECT_TRUE(menu.popUp("Assoc", why)) << "nothing picked is no failure";
    EXPECT_EQ(taken, "");
}

TEST(CommandFields, TextAndListFieldsFoundByName)
{
    CI_Command cmd("T", CI_Bitfield());
    // At most five characters are taken, so "abcdef" with six is refused. A space is refused at
    // any length, while an empty text is accepted.
    CI_String text("name", "Name", "abc", 5, 0);
    CI_ListEx list("kind", "Kind");
    CI_Member a("A"), b("B"), c("C");
    // The command works with the addresses of the fields, so a lookup returns these very objects.
    cmd.add(&text);
    cmd.add(&list);
    EXPECT_EQ(cmd.findField("name"), &text);
    EXPECT_EQ(cmd.findField("kind"), &list);
    EXPECT_EQ(cmd.findField("Name"), nullptr) << "found by name, not label";
    EXPECT_EQ(text.command(), &cmd);
    std::string why;
    EXPECT_FALSE(text.validate("abcdef", why));
    EXPECT_FALSE(text.validate("a b", why));
    EXPECT_TRUE(text.validate("", why));
    EXPECT_FALSE(text.setValueByUser("a b", why));
    CI_Str value;
    text.getValueAs(value);
    EXPECT_EQ(value.str(), "abc") << "a refused text changes nothing";

    list.add(&a);
    // The last argument names the member to insert behind, and an empty one means the front. The
    // list goes from A to A, C and then to B, A, C.
    EXPECT_TRUE(list.addAfter(&c, CI_Str(), true, CI_Str("A")));
    EXPECT_TRUE(list.addAfter(&b, CI_Str(), true, CI_Str()));
    EXPECT_FALSE(list.addAfter(&b, CI_Str(), true, CI_Str())) << "listed once";
    std::string order;
    for (const CI_Member* m : list.members())
        order += m->label();
    EXPECT_EQ(order, "BAC");
    // A value has to be the label of a listed member, so D is refused. C is accepted, and removing
    // that member then leaves the list without a value.
    EXPECT_FALSE(list.setValueAs(CI_Str("D")));
    EXPECT_TRUE(list.setValueAs(CI_Str("C")));
    EXPECT_TRUE(list.remove("C"));
    EXPECT_FALSE(list.getValueAs(value)) << "the value went with its member";
    // A command holding such fields does not ask them on the command line.
    TsRnOutput::instance().clear();
    EXPECT_EQ(cmd.getUserInput(), 0);
}
