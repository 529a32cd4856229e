/*
 * Turns exceptions into readable text and throws them. GetErrorMessage and ReportError both ask
 * the virtual description() for the text, so a derived class changes only that. The AfxThrow
 * functions throw pointers made with new, so the catcher releases them with Delete().
 */
#include <mfc/MfcException.h>

#include <cstring>

BOOL CException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    const char* d = description();
    if (buffer == nullptr || maxChars == 0)
        return FALSE;
    // An exception without a description, such as CUserException, leaves an empty string and
    // answers FALSE.
    if (d == nullptr) {
        buffer[0] = '\0';
        return FALSE;
    }
    // Long text is cut and still answers TRUE: with maxChars 5, "Out of memory." becomes "Out "
    // and its zero.
    const size_t n = std::min<size_t>(std::strlen(d), maxChars - 1);
    std::memcpy(buffer, d, n);
    buffer[n] = '\0';
    return TRUE;
}

int CException::ReportError(UINT type, UINT) const
{
    const char* d = description();
    return MessageBoxA(nullptr, d ? d : "An unknown error has occurred.", "", type);
}

const char* CFileException::description() const
{
    static const char* kText[] = {"No error.",
                                  "An unknown error occurred while accessing",
                                  "Cannot find",
                                  "Invalid path:",
                                  "Too many open files:",
                                  "Access denied:",
                                  "Invalid file:",
                                  "Cannot remove the current folder:",
                                  "Folder full:",
                                  "Seek error on",
                                  "Hardware I/O error on",
                                  "Sharing violation on",
                                  "Lock violation on",
                                  "Disk full while accessing",
                                  "Attempt to access beyond the end of"};
    // The cause indexes kText, so the table keeps the enum's order; a cause outside 0 to 14 reads
    // as genericException.
    const int c = m_cause >= 0 && m_cause <= endOfFile ? m_cause : genericException;
    // The text is kept in the mutable mText, so the returned pointer lasts until the next call or
    // the exception's end.
    mText.Format("%s %s.", kText[c], m_strFileName.IsEmpty() ? "the file" : m_strFileName.GetString());
    return mText.GetString();
}

void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowFileException(int cause, LONG osError, const char* fileName)
{
    throw new CFileException(cause, osError, fileName);
}
