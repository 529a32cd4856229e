#pragma once
#include <string>

// Text of a string of the module's resource library (empty when it has none).
std::string fwResourceText(unsigned id);
