/*
 * Copies the body of each part, saves the copies into memory and only then hands the bytes to the
 * file writer, so a failure in the earlier stages leaves the file untouched.
 */
#include "app/FwKernelFileOut.h"

#include "app/FwPartCreation.h"
#include "part/TsFwPart.h"

#include <fileio/FileIoReplace.h>

#include <gkr/api.h>
#include <gkr/savres.h>

#include <filesystem>
#include <string_view>

namespace FwApp {

Fw::Status writePartBodies(const std::vector<TsDbObjectId>& parts, const std::string& file, int& written)
{
    written = 0;
    if (parts.empty() || file.empty())
        return Fw::eGenericError;
    std::vector<BODY*> copies;
    // The copies belong to this function: once one is made, each way out has to pass through here.
    auto dropCopies = [&copies] {
        for (BODY* b : copies)
            FwApp::deleteBody(b);
        copies.clear();
    };
    for (const TsDbObjectId& id : parts) {
        DbRef<TsFwPart> part(id, TsDb::kForRead);
        BODY* body = part.isOpen() ? part->getBody() : nullptr;
        BODY* copy = nullptr;
        // One bad part fails the whole call: if the third of three has no body, the two copies
        // already made are deleted.
        if (body == nullptr || !api_copy_body(body, copy).ok() || copy == nullptr) {
            dropCopies();
            return Fw::eGenericError;
        }
        copies.push_back(copy);
    }
    // A name that is a folder, device or pipe is refused before anything is written.
    std::error_code ec;
    // The error_code form reports a failure as a file type instead of throwing; a missing file
    // gives not_found and passes.
    const auto kind = std::filesystem::status(file, ec).type();
    if (kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::regular) {
        dropCopies();
        return Fw::eGenericError;
    }
    ENTITY_LIST list;
    for (BODY* b : copies)
        list.add(b);
    std::vector<uint8_t> data;
    const bool saved = api_save_entity_list(data, list).ok();
    dropCopies();
    if (!saved ||
        !FileIoReplace::write(file, std::string_view(reinterpret_cast<const char*>(data.data()), data.size())))
        return Fw::eGenericError;
    written = static_cast<int>(parts.size());
    return Fw::eOk;
}

} // namespace FwApp
