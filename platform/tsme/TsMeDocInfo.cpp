/*
 * Matches a path to one of a document's loaded databases by normalised text, trying the host
 * drawing before its references.
 */
#include "TsMeDocInfo.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsRnXrefs.h>

#include <filesystem>
#include <system_error>

TsMeDocInfo::~TsMeDocInfo() = default;

bool TsMeDocInfo::hasLegacyData(TsDbDatabase*) { return false; }

namespace {

std::string normalised(const char* path)
{
    if (path == nullptr || *path == '\0')
        return std::string();
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    // Purely textual: /a/b/../c.dwg becomes /a/c.dwg, but symbolic links are not resolved.
    return ec ? std::string() : p.lexically_normal().string();
}

} // namespace

TsDbDatabase* TsMeDocInfo::getDatabaseByOriginalPath(const char* path) const
{
    const std::string wanted = normalised(path);
    TsDbDatabase* host = mDoc.hostDatabase();
    // Empty also stands for a failed conversion; without this test it would match a database with
    // no file name.
    if (wanted.empty() || host == nullptr)
        return nullptr;
    if (normalised(host->filename()) == wanted)
        return host;
    TsDbDatabase* found = nullptr;
    TsRnXrefs::forEachReferenceBlock(host, TsDb::kForRead, [&](TsDbBlockTableRecord* btr) {
        TsDbDatabase* xref = btr->xrefDatabase();
        // The callback cannot stop the walk, so the null test keeps the first match.
        if (found == nullptr && xref != nullptr && normalised(xref->filename()) == wanted)
            found = xref;
    });
    return found;
}
