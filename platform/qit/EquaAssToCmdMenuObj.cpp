/*
 * Swaps a prompt's typed answer for an equation that a pluggable runner supplies. Each object
 * installs its own offer() as the answer filter and keeps the filter and the active object it
 * displaced, so living objects form a stack. They must be destroyed in reverse order of creation,
 * or what is restored would not match the objects still alive.
 */
#include <qit/EquaAssToCmdMenuObj.h>

#include <qit/CI_EQAssistant.h>

#include <tsrn/TsEdAnswerFilter.h>
#include <tsrn/TsUtil.h>

#include <cctype>

namespace {
EquaAssToCmdMenuObj* gActive = nullptr;

EquaAssToCmdMenuObj::Runner& runner()
{
    static EquaAssToCmdMenuObj::Runner r;
    return r;
}

// The two numberings differ, so a cast will not do: 1 becomes kGlobal, which is 3. Unlisted
// numbers and 0 become kNoVariables, which still offers the assistant.
InputField::EquaAsstType kindOf(int paramType)
{
    switch (paramType) {
    case 1:
        return InputField::kGlobal;
    case 2:
        return InputField::kLocal;
    case 3:
        return InputField::kLocalAndGlobal;
    default:
        return InputField::kNoVariables;
    }
}

// "EQ" up to "EQuation", any case, blanks around allowed.
bool asksForAssistant(const std::string& answer)
{
    const std::size_t from = answer.find_first_not_of(" \t");
    const std::size_t to = answer.find_last_not_of(" \t");
    if (from == std::string::npos)
        return false;
    const std::string word = answer.substr(from, to - from + 1);
    static const std::string keyword = "equation";
    // "eq" and "equation" pass; "e" and "equations" stay ordinary answers.
    if (word.size() < 2 || word.size() > keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(word[i])) != keyword[i])
            return false;
    return true;
}
} // namespace

// mOuter reads gActive here, before the body replaces it with this object.
EquaAssToCmdMenuObj::EquaAssToCmdMenuObj(int paramType, CI_Bitfield assoc)
    : mType(paramType), mAssoc(assoc), mField("Value", kindOf(paramType), assoc),
      mInitEquation(CI_UiContext::takeInitEquation()), mOuter(gActive)
{
    gActive = this;
    mOuterFilter = tsedSetAnswerFilter([this](std::string& answer) { return offer(answer); });
}

EquaAssToCmdMenuObj::~EquaAssToCmdMenuObj()
{
    tsedSetAnswerFilter(std::move(mOuterFilter));
    gActive = mOuter;
}

const EquaAssToCmdMenuObj* EquaAssToCmdMenuObj::active() { return gActive; }

void EquaAssToCmdMenuObj::setRunner(Runner r) { runner() = std::move(r); }

int EquaAssToCmdMenuObj::offer(std::string& answer)
{
    if (!asksForAssistant(answer))
        return 0;
    if (!runner()) {
        tsutPrintf("\nNo equation assistant is loaded.");
        return 1;
    }
    std::string equation;
    // The constructor took the equation out of the context, so it is put back before every run.
    CI_UiContext::setInitEquation(mInitEquation);
    const bool ran = runner()(mField, equation);
    CI_UiContext::takeInitEquation(); // a runner that did not take it leaves none behind
    // A cancelled run or an empty equation leaves the answer untouched and asks again.
    if (!ran || equation.empty())
        return 1;
    answer = equation;
    return 0;
}
