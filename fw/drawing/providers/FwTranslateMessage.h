#pragma once
// Texts of the host's message file through its translation service
// ("KVGTRANSSVC" of the service dictionary).
#include <string>

namespace FwDataProviders {
// The message's text; empty when the service is missing or refuses the expression.
std::string translateMessage(const char* expression);
} // namespace FwDataProviders
