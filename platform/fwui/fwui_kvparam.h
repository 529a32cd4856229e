#pragma once
// The KVPARAM command of the front end.
#include <cstdint>
#include <string>

class TsEdCommandStack;

namespace fwui {
// What a refused parameter or design-table operation's status means, in words.
std::string paramStatusWords(std::int32_t status);
// A refused operation of the command ("<COMMAND>: <what> refused: <words>.") fails the
// command, so a script stops there unless "@fails" precedes it. Nothing for status 0.
void reportParamStatus(const char* command, const char* what, std::int32_t status, const std::string& words = "");
} // namespace fwui

void registerKvParam(TsEdCommandStack* stack, const char* group);
