#pragma once
// The installed products a patch targets, in the order the patch lists them.
#include <memory>
#include <string>
#include <vector>

struct PatchTarget {
    std::wstring productCode;
    std::wstring targetVersion;      // the version the patch brings a product to
    std::wstring candidateVersions;  // the versions it applies to, ','-separated
    std::wstring productName;
    std::wstring language;           // a decimal locale id
    std::wstring installedVersion;
    std::wstring commandLine;        // the property command line handed to the installer
};

using PatchTargetList = std::vector<std::unique_ptr<PatchTarget>>;

// The process-wide list, built by RunPatch.
PatchTargetList& patchTargets();
// Empties the list.
void ClearProductList();
