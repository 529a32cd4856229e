/*
 * Sends list text through one replaceable function pointer, which is never null: setting null
 * restores standard output, and the previous printer is returned.
 */
#include <tsdb/entities/TsDbListOutput.h>

#include <cstdio>

namespace {
void printToStdout(const char* text)
{
    std::fputs(text, stdout);
}
TsDbListPrinter gPrinter = &printToStdout;
} // namespace

TsDbListPrinter tsdbSetListPrinter(TsDbListPrinter printer)
{
    TsDbListPrinter old = gPrinter;
    gPrinter = printer ? printer : &printToStdout;
    return old;
}

void tsdbListPrint(const std::string& text)
{
    gPrinter(text.c_str());
}
