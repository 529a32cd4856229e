#include "app/TsFwExtrusionInput.h"

#include "app/TsFwAppl.h"

namespace {
// The resource text, or a plain name of the same option when the library has none.
std::string resourceOr(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    return text.empty() ? std::string(fallback) : text;
}
} // namespace

TsFwExtrusionInput::TsFwExtrusionInput()
    : mThicknessOper(resourceOr(4056, "Single")), mOperation(resourceOr(4004, "Join")),
      mTermination(resourceOr(4008, "Blind"))
{}
