#pragma once
// A filter of the answers to string prompts (tsedGetString, tsedGetStringB): what the
// command menu offers while a value is asked. Given the answer, 0 takes it (as the
// filter may have replaced it), 1 asks the same prompt again. Not applied to its own
// prompts while it runs, nor to entity picks and keyword prompts. Returns the filter
// it replaces; an empty one removes it.
#include <functional>
#include <string>

using TsEdAnswerFilter = std::function<int(std::string& answer)>;
TsEdAnswerFilter tsedSetAnswerFilter(TsEdAnswerFilter filter);
