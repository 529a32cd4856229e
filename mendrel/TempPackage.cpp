#include "TempPackage.h"

#include "PatchRunner.h"

#include <win/WinFile.h>

TempPackage::~TempPackage()
{
    if (!m_path.empty())
        DeleteFileW(m_path.c_str());
}

bool TempPackage::extract()
{
    std::wstring path;
    const bool ok = ExtractPatchPackage(path);
    m_path = path;   // a half-written file goes too
    return ok;
}
