/*
 * Keeps a modeler body as a live kernel object, as filed bytes, or both after a restore. Reading
 * stores only bytes, and body() turns them into a live object on first demand. Once a live body
 * exists it is what gets written, saved afresh through the kernel. The body hooks shared by the
 * whole program are kept here too.
 */
#include "src/TsDbModelerGeometry.h"
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsDbBodyHooks.h>

namespace {
TsDbBodyHooks gBodyHooks;
}

// The table is copied, so the caller's own need not outlive the call.
void tsdbSetBodyHooks(const TsDbBodyHooks& hooks)
{
    gBodyHooks = hooks;
}

const TsDbBodyHooks& tsdbBodyHooks()
{
    return gBodyHooks;
}

TsDbModelerGeometry::~TsDbModelerGeometry()
{
    if (mBody && gBodyHooks.deleteBody)
        gBodyHooks.deleteBody(mBody);
}

ENTITY* TsDbModelerGeometry::body() const
{
    // A failed restore leaves mBody null and the bytes in place, so they can still be written and
    // a later call tries again.
    if (mBody == nullptr && !mBytes.empty() && tsdbKernelHooks().restoreEntity != nullptr) {
        TsDbDwgFiler in(TsDb::kFileFiler);
        in.setBuffer(mBytes);
        ENTITY* restored = nullptr;
        if (tsdbAcisRestoreEntityFromDwgFiler(&in, restored) == Tsrn::eOk)
            mBody = restored;
    }
    return mBody;
}

void TsDbModelerGeometry::setBody(ENTITY* body)
{
    // Setting the body already held must not delete it.
    if (mBody && mBody != body && gBodyHooks.deleteBody)
        gBodyHooks.deleteBody(mBody);
    mBody = body;
    mBytes.clear();
}

ENTITY* TsDbModelerGeometry::exchange(ENTITY* body)
{
    // Restores filed bytes first, so the caller receives that body before the bytes are cleared.
    ENTITY* old = this->body();
    mBody = body;
    mBytes.clear();
    return old;
}

namespace {
Tsrn::ErrorStatus savedBytes(ENTITY* body, std::vector<std::uint8_t>& out)
{
    TsDbDwgFiler tmp(TsDb::kFileFiler);
    const Tsrn::ErrorStatus es = tsdbAcisSaveEntityToDwgFiler(&tmp, body);
    if (es != Tsrn::eOk)
        return es;
    out = tmp.buffer();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus writeBytes(TsDbDwgFiler* filer, const std::vector<std::uint8_t>& bytes, Tsrn::ErrorStatus es)
{
    if (es != Tsrn::eOk) {
        // A body the kernel cannot save must not be replaced by stale bytes silently.
        filer->setFilerStatus(es);
        return es;
    }
    filer->writeBinaryChunk(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return filer->filerStatus();
}
} // namespace

Tsrn::ErrorStatus TsDbModelerGeometry::currentBytes(std::vector<std::uint8_t>& out) const
{
    if (mBody == nullptr) {
        out = mBytes;
        return Tsrn::eOk;
    }
    return savedBytes(mBody, out);
}

Tsrn::ErrorStatus TsDbModelerGeometry::writeBody(TsDbDwgFiler* filer, ENTITY* body)
{
    std::vector<std::uint8_t> bytes;
    // A null body is no error: it files an empty chunk.
    const Tsrn::ErrorStatus es = body != nullptr ? savedBytes(body, bytes) : Tsrn::eOk;
    return writeBytes(filer, bytes, es);
}

Tsrn::ErrorStatus TsDbModelerGeometry::write(TsDbDwgFiler* filer) const
{
    std::vector<std::uint8_t> bytes;
    const Tsrn::ErrorStatus es = currentBytes(bytes);
    return writeBytes(filer, bytes, es);
}

Tsrn::ErrorStatus TsDbModelerGeometry::read(TsDbDwgFiler* filer)
{
    std::vector<std::uint8_t> bytes;
    filer->readBinaryChunk(&bytes);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The old body is deleted only after the chunk was read without error, so a failed read
    // changes nothing.
    if (mBody && gBodyHooks.deleteBody)
        gBodyHooks.deleteBody(mBody);
    mBody = nullptr;
    mBytes = std::move(bytes);
    return Tsrn::eOk;
}
