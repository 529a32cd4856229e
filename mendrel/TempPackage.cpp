/*
 * Ties the temporary package to an object's lifetime: extract records its path, and the destructor
 * deletes it.
 */
#include "TempPackage.h"

#include "PatchRunner.h"

#include <win/WinFile.h>

Mendrel::TempPackage::~TempPackage()
{
    if (!m_path.empty())
        DeleteFileW(m_path.c_str());
}

bool Mendrel::TempPackage::extract()
{
    std::wstring path;
    const bool ok = ExtractPatchPackage(path);
    m_path = path;   // a half-written file goes too
    return ok;
}
