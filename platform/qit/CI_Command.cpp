/*
 * Holds a command's fields and asks for them in the order added. getUserInput sends each entry
 * down one of three paths: a selection set runs its own input, a real field stores the typed text,
 * and a yes/no field repeats its question until the answer fits. Answers are stored as they come,
 * so a cancel keeps those already given. The bracket depth is one counter shared by all commands.
 */
#include "CI_Command.h"
#include "CI_Msg.h"
#include "CI_SelectionSet.h"
#include "InputField.h"

#include <tsrn/TsEdInput.h>

#include <cctype>

namespace {
int gDepth = 0;

// True when answer is a beginning of word, ignoring case: "Y" and "ye" match "yes". Reaching the
// end of word first, as with "yess", is a mismatch, and that test also stops reads past its
// terminator.
bool startsWith(const std::string& answer, const char* word)
{
    if (answer.empty())
        return false;
    for (std::size_t i = 0; i < answer.size(); ++i)
        if (word[i] == 0 ||
            std::tolower(static_cast<unsigned char>(answer[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}
} // namespace

CI_Logical::CI_Logical(const char* prompt, const char* name, int type, int initial)
    : mType(type), mPrompt(prompt ? prompt : ""), mName(name ? name : ""), mValue(initial != 0)
{}

CI_Real::CI_Real(const char* prompt, const char* name, const char* initial)
    : mPrompt(prompt ? prompt : ""), mName(name ? name : ""), mText(initial ? initial : "")
{}

const CI_Real* CI_Command::findReal(const std::string& name) const
{
    for (const Field& f : mFields)
        if (f.real != nullptr && f.real->name() == name)
            return f.real;
    return nullptr;
}

CI_Command::CI_Command(const char* name, CI_Bitfield services) : mName(name ? name : ""), mServices(services) {}

void CI_Command::add(InputField* field)
{
    if (field == nullptr)
        return;
    // The field keeps a pointer to this very object, which must stay in place while the field uses
    // it.
    field->setCommand(this);
    mInputFields.push_back(field);
}

InputField* CI_Command::findField(const std::string& name) const
{
    for (InputField* f : mInputFields)
        if (f->name() == name)
            return f;
    return nullptr;
}

int CI_Command::getUserInput()
{
    // Checked before any prompt, so a refused command asks nothing and changes no field.
    if (!mInputFields.empty()) {
        CI_Msg::error(("command " + mName + ": value fields are not asked on the command line here").c_str());
        return 0;
    }
    for (const Field& f : mFields) {
        if (f.set != nullptr) {
            // A set that was filled can still stop the command through goingToNextCB.
            if (f.set->input() == 0 || f.set->goingToNextCB() == 0)
                return 0;
            continue;
        }
        if (f.real != nullptr) {
            char answer[133] = {};
            const std::string prompt = f.real->prompt() + " <" + f.real->text() + ">: ";
            const int rc = tsedGetString(0, prompt.c_str(), answer);
            if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
                return 0;
            // Enter and an empty answer both keep the text shown in the prompt.
            if (rc != TSRT_NONE && answer[0] != '\0')
                f.real->setDefault(answer);
            continue;
        }
        CI_Logical* field = f.logical;
        if (field->type() != 2) {
            CI_Msg::error(("logical field " + field->name() + ": only type 2 (yes/no) is offered").c_str());
            return 0;
        }
        const std::string prompt = field->prompt() + (field->value() ? " [Yes/No] <Yes>: " : " [Yes/No] <No>: ");
        for (;;) {
            tsedInitGet(0, "Yes No");
            char answer[133] = {};
            const int rc = tsedGetKword(prompt.c_str(), answer);
            // Enter keeps the value the prompt offered as its default.
            if (rc == TSRT_NONE)
                break;
            if (rc != TSRT_NORM && rc != TSRT_KWORD)
                return 0;
            if (startsWith(answer, "yes")) {
                field->setValue(true);
                break;
            }
            if (startsWith(answer, "no")) {
                field->setValue(false);
                break;
            }
        }
    }
    return 1;
}

void CI_Command::tdsBegin() { ++gDepth; }
void CI_Command::tdsEnd()
{
    // An end without a begin leaves the depth at zero, so the next begin still counts as 1.
    if (gDepth > 0)
        --gDepth;
}
int CI_Command::tdsDepth() { return gDepth; }
