#pragma once
// A patch package written to a new temporary file, removed when the object ends, on every
// way out of a run.
#include <string>

namespace Mendrel {

class TempPackage {
public:
    TempPackage() = default;
    ~TempPackage();
    TempPackage(const TempPackage&) = delete;
    TempPackage& operator=(const TempPackage&) = delete;

    // Writes the program's package to a new, exclusively created temporary file.
    bool extract();
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;
};

} // namespace Mendrel
