#pragma once
#include <string>

// Where entity list() output goes. The host routes it to its command line; the default
// writes to standard output.
using TsDbListPrinter = void (*)(const char* text);
TsDbListPrinter tsdbSetListPrinter(TsDbListPrinter printer);
void tsdbListPrint(const std::string& text);
