#include "SetPatchFeatures.h"

#include <msi/MsiHandleGuard.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kTextCapacity = 260;
// A feature list longer than this comes from a damaged or hostile table (a product has
// far fewer features); the action then refuses and the patch is not applied.
constexpr size_t kMaxListChars = 65536;
const char* const kListProperty[2] = {"REINSTALL", "ADDLOCAL"};

} // namespace

extern "C" __attribute__((visibility("default"))) UINT SetPatchFeatures(MSIHANDLE install)
{
    char productCode[kTextCapacity] = {};
    DWORD len = kTextCapacity;
    if (MsiGetPropertyA(install, "ProductCode", productCode, &len) != ERROR_SUCCESS)
        return ERROR_INSTALL_FAILURE;
    MsiHandleGuard database(MsiGetActiveDatabase(install));
    if (database.get() == 0)
        return ERROR_INSTALL_FAILURE;
    MsiHandleGuard view;
    if (MsiDatabaseOpenViewA(database.get(), "SELECT * FROM `NrvnPatchedFeature`", view.out()) != ERROR_SUCCESS)
        return ERROR_SUCCESS; // a patch without the table changes nothing
    if (MsiViewExecute(view.get(), 0) != ERROR_SUCCESS)
        return ERROR_SUCCESS;

    std::string lists[2];
    for (;;) {
        MsiHandleGuard record;
        const UINT fetched = MsiViewFetch(view.get(), record.out());
        if (fetched == ERROR_NO_MORE_ITEMS)
            break;
        if (fetched != ERROR_SUCCESS) {
            // The table could not be read to its end: a choice made from part of it is no choice.
            std::fprintf(stderr, "SetPatchFeatures: NrvnPatchedFeature could not be read to its end (%u)\n", fetched);
            return ERROR_INSTALL_FAILURE;
        }
        char feature[kTextCapacity] = {};
        len = kTextCapacity;
        if (MsiRecordGetStringA(record.get(), 1, feature, &len) != ERROR_SUCCESS)
            continue;
        if (MsiQueryFeatureStateA(productCode, feature) != INSTALLSTATE_LOCAL)
            continue;
        const int kind = MsiRecordGetInteger(record.get(), 2);
        if (kind != 0 && kind != 1)
            continue;
        lists[kind] += std::string(feature) + ",";
        if (lists[kind].size() > kMaxListChars) {
            std::fprintf(stderr, "SetPatchFeatures: the %s list passes %zu characters\n", kListProperty[kind],
                         kMaxListChars);
            return ERROR_INSTALL_FAILURE;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (lists[i].empty())
            continue;
        lists[i].pop_back();
        MsiSetPropertyA(install, kListProperty[i], lists[i].c_str());
    }
    return ERROR_SUCCESS;
}
