#include "app/TsFwRevolutionInput.h"

#include "app/TsFwAppl.h"

namespace {
// The resource text, or a plain name of the same option when the library has none.
std::string resourceOr(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    return text.empty() ? std::string(fallback) : text;
}
} // namespace

TsFwRevolutionInput::TsFwRevolutionInput()
    : mOperation(resourceOr(4103, "Join")), mTermination(resourceOr(4107, "Angle"))
{
}
