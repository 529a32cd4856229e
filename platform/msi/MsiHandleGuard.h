#pragma once
// Closes an installer handle when the guard ends, if it is not 0.
#include <msi/Msi.h>

class MsiHandleGuard {
public:
    explicit MsiHandleGuard(MSIHANDLE handle = 0) : m_handle(handle) {}
    ~MsiHandleGuard()
    {
        if (m_handle != 0)
            MsiCloseHandle(m_handle);
    }
    MsiHandleGuard(const MsiHandleGuard&) = delete;
    MsiHandleGuard& operator=(const MsiHandleGuard&) = delete;
    MSIHANDLE get() const { return m_handle; }
    MSIHANDLE* out() { return &m_handle; }

private:
    MSIHANDLE m_handle;
};
