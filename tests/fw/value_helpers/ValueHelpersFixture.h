#pragma once
// A drawing with an active part whose scope holds len = 12 and a global g1 = 7, the
// modeller's internal interface handed to the toolkit, the assistant's dialog data
// cleared, and "@dialog" lines queued for the next dialogs.
#include "PartTestSupport.h"

#include "app/TsFwInternalApi.h"
#include "params/TsFwParam.h"

#include <string>
#include <vector>

struct ValueHelpersFixture : PartFixture {
    TsFwInternalApi api;
    DbRef<TsFwParam> len, g1;

    ValueHelpersFixture();
    ~ValueHelpersFixture();
    // The part made active (or none).
    void setActive(bool on);
    // The dialog lines the next dialogs take, the output so far cleared.
    static void queue(const std::vector<std::string>& lines);
    static std::string printed();
    // A parameter's expression text.
    static std::string textOf(const DbRef<TsFwParam>& p);
    // The assistant's dialog data, as the registry holds it.
    static void clearDialogData();
    static void setDialogData(const char* key, int value);
    static void setDialogData(const char* key, const std::string& value);
    static bool dialogData(const char* key, int& value);
};
