#pragma once
#include <string>

// FW_SOURCE_DIR and FW_BINARY_DIR come from support/TestPaths.h, forced into every test program.
namespace fwtest {

// A file of the source tree, by its path from the tree's root ("examples/demo.scr").
inline std::string sourcePath(const std::string& relative) { return std::string(FW_SOURCE_DIR) + "/" + relative; }

// A test fixture file, by its path below tests/ ("fw/app/module_frame.scr").
inline std::string fixturePath(const std::string& relative) { return sourcePath("tests/" + relative); }

// A built file: programs, modules and support files land in bin/ ("bin/tsrn").
inline std::string buildPath(const std::string& relative) { return std::string(FW_BINARY_DIR) + "/" + relative; }

} // namespace fwtest
