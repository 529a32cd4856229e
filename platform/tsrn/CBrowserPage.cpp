/*
 * Records browser commands in one process-wide list, made on first use and shared by the static
 * methods; null names and texts become empty ones.
 */
#include "CBrowserPage.h"

namespace {

std::vector<std::pair<std::string, std::string>>& commands()
{
    static std::vector<std::pair<std::string, std::string>> sent;
    return sent;
}

} // namespace

void CBrowserPage::browserCommand(const char* name, const char* text)
{
    commands().emplace_back(name != nullptr ? name : "", text != nullptr ? text : "");
}

const std::vector<std::pair<std::string, std::string>>& CBrowserPage::sent() { return commands(); }
void CBrowserPage::clearSent() { commands().clear(); }
