#pragma once
#include <cstddef>

// Registration forms of the module's classes.
enum class FwClassForm {
    Database,             // long form, guarded, drawing version 25
    Unguarded,            // short form, registered once without consulting the dictionary
    RunTime,              // short form, guarded, no pseudo-constructor
    Constructible,        // short form, guarded, with a pseudo-constructor
    DrawingViewExtension, // short form, guarded, proxy flags 1
};

// One row of the table of the module's registered classes.
struct FwClassRow {
    const char* className;
    const char* parentName;
    const char* dxfName; // null: no database name
    FwClassForm form;
};

// Every class the module registers, grouped by the subsystem that defines it.
// A class's FW_DEFINE_* registration must match its row.
const FwClassRow* fwClassTable(std::size_t* count);
const FwClassRow* fwClassRow(const char* className);
// Application name the row registers with.
const char* fwClassAppName(const FwClassRow& row);
