/*
 * Opens and closes C files, admitting regular files and, for modes that can write, names that do
 * not exist yet.
 */
#include <gkr/kernel_file.h>

#include <cstring>
#include <filesystem>
#include <system_error>

FILE* acis_fopen(const char* name, const char* mode) {
    if (name == nullptr || *name == '\0' || mode == nullptr || *mode == '\0') return nullptr;
    const bool writes = std::strpbrk(mode, "wa+") != nullptr;
    std::error_code ec;
    // With the error code, a failed status query yields another type instead of throwing.
    const auto kind = std::filesystem::status(name, ec).type();
    const bool usable = kind == std::filesystem::file_type::regular ||
                        (writes && kind == std::filesystem::file_type::not_found);
    return usable ? std::fopen(name, mode) : nullptr;
}

int acis_fclose(FILE* fp) { return fp == nullptr ? 0 : std::fclose(fp); }
