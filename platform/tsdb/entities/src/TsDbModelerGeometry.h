#pragma once
// Internal: the kernel body a body entity holds (not part of the public entity API).
#include <cstdint>
#include <vector>
#include <tsdb/TsrnErrorStatus.h>

class ENTITY;
class TsDbDwgFiler;

// A kernel body behind an opaque pointer plus the bytes it was filed as. The bytes are
// written back unchanged until the kernel (through its hooks) restores a body from them;
// after that the body is saved afresh.
class TsDbModelerGeometry {
public:
    TsDbModelerGeometry() = default;
    TsDbModelerGeometry(const TsDbModelerGeometry&) = delete;
    TsDbModelerGeometry& operator=(const TsDbModelerGeometry&) = delete;
    ~TsDbModelerGeometry();

    // The body, restored from the filed bytes on first use when the kernel is there.
    ENTITY* body() const;
    // Takes ownership; the previous body is deleted through the kernel's hook.
    void setBody(ENTITY* body);
    // Takes the new body and gives the previous one back undeleted.
    ENTITY* exchange(ENTITY* body);
    bool isNull() const { return mBody == nullptr && mBytes.empty(); }
    bool hasBytesOnly() const { return mBody == nullptr && !mBytes.empty(); }
    const std::vector<std::uint8_t>& bytes() const { return mBytes; }

    Tsrn::ErrorStatus write(TsDbDwgFiler* filer) const;
    // Writes another body in the form write() gives the held one.
    static Tsrn::ErrorStatus writeBody(TsDbDwgFiler* filer, ENTITY* body);
    Tsrn::ErrorStatus read(TsDbDwgFiler* filer);
    // Current bytes (saving the body through the kernel when it is loaded).
    Tsrn::ErrorStatus currentBytes(std::vector<std::uint8_t>& out) const;

private:
    mutable ENTITY* mBody = nullptr;
    std::vector<std::uint8_t> mBytes;
};
