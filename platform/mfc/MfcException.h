#pragma once
// Exceptions of the MFC stand-in. They are thrown as pointers made with new and
// released with Delete(), as the system's code expects.
#include <mfc/MfcString.h>
#include <win/WinUser.h>

class CException {
public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}
    virtual ~CException() = default;
    // Copies the description into buffer; FALSE when there is none.
    virtual BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const;
    // Shows the description in a message box (answered by the host).
    virtual int ReportError(UINT type = MB_OK, UINT messageId = 0) const;
    void Delete()
    {
        if (m_bAutoDelete)
            delete this;
    }

protected:
    virtual const char* description() const { return nullptr; }
    BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
protected:
    const char* description() const override { return "Out of memory."; }
};

class CNotSupportedException : public CException {
protected:
    const char* description() const override { return "Operation not supported."; }
};

class CInvalidArgException : public CException {
protected:
    const char* description() const override { return "Invalid argument."; }
};

class CUserException : public CException {};

class CFileException : public CException {
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };
    explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
    {
    }
    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;

protected:
    const char* description() const override;

private:
    mutable CString mText;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);
