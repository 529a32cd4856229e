/*
 * Keeps a link to an outside file and works out where that file is. getFullPath prefers the
 * session's redirection to the filed path, and makeWritable acts on whatever getFullPath gives.
 * The two filer methods handle key, kind and path in the same order after the base class's data,
 * an order that must stay matched.
 */
#include "TsMeExternalFile.h"
#include "MeUtil.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

TSRX_DXF_DEFINE_MEMBERS(TsMeExternalFile, TsMeObject, 25, 0, 0, "TSMEEXTERNALFILE", "TsMe");

namespace {
// A path longer than any file system takes means a damaged record.
constexpr std::size_t kMaxPathBytes = 4096;
} // namespace

TsMeExternalFile::TsMeExternalFile(std::string key, int kind, std::string path)
    : mKey(std::move(key)), mKind(kind), mPath(std::move(path))
{
}

TsMeExternalFile::~TsMeExternalFile() = default;

void TsMeExternalFile::setPath(const std::string& path)
{
    assertWriteEnabled();
    // Has to come before the assignment, while the old path is still in place.
    backup();
    mPath = path;
}

void TsMeExternalFile::redirect(const std::string& copyPath) { mRedirect = copyPath; }

bool TsMeExternalFile::makeWritable() const
{
    const std::string path = getFullPath();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The mask 07777 drops the file type bits and keeps the other permissions: a mode of 0100444
    // is changed to 0644.
    if ((st.st_mode & S_IWUSR) == 0 && ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return false;
    // The owner's bit does not help a process run by another user, so the system is asked for the
    // final answer.
    return ::access(path.c_str(), W_OK) == 0;
}

std::string TsMeExternalFile::getFullPath() const
{
    namespace fs = std::filesystem;
    const std::string& given = mRedirect.empty() ? mPath : mRedirect;
    if (given.empty())
        return given;
    const fs::path p(given);
    if (p.is_absolute())
        return p.lexically_normal().string();
    fs::path base;
    const TsDbDatabase* db = database();
    // A drawing without a file name, or whose name has no folder part, leaves base empty for the
    // fallback below.
    if (db != nullptr && db->filename() != nullptr && *db->filename() != '\0')
        base = fs::path(db->filename()).parent_path();
    if (base.empty()) {
        std::error_code ec;
        // The error_code form does not throw; on failure base stays empty and the result remains
        // relative.
        base = fs::current_path(ec);
    }
    // Normalised as text only, without following links: "../tables/x.csv" beside /jobs/a/part.dwg
    // gives /jobs/tables/x.csv.
    return (base / p).lexically_normal().string();
}

Tsrn::ErrorStatus TsMeExternalFile::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    MeUtil::writeTsMeString(filer, mKey);
    filer->writeInt32(mKind);
    MeUtil::writeTsMeString(filer, mPath);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsMeExternalFile::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Read into locals, so that a failed or refused record leaves the members as they were.
    std::string key, path;
    std::int32_t kind = 0;
    MeUtil::readTsMeString(filer, key);
    filer->readInt32(&kind);
    MeUtil::readTsMeString(filer, path);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // An embedded null would cut the path short at c_str(). The error is set on the filer too, so
    // that later checks of its status see it.
    if (path.size() > kMaxPathBytes || path.find('\0') != std::string::npos) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    mKey = std::move(key);
    mKind = kind;
    mPath = std::move(path);
    return Tsrn::eOk;
}
