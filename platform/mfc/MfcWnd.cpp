#include <mfc/MfcWnd.h>

#include <cerrno>
#include <sys/stat.h>

CWnd* AfxGetMainWnd()
{
    static CWnd main(winMainWindow());
    return &main;
}

BOOL CStdioFile::Open(const char* fileName, UINT flags, CFileException* error)
{
    Close();
    if (fileName == nullptr || *fileName == '\0') {
        if (error)
            error->m_cause = CFileException::badPath;
        return FALSE;
    }
    const bool write = flags & (modeWrite | modeReadWrite);
    const bool create = flags & modeCreate;
    const bool keep = flags & modeNoTruncate;
    const char* mode;
    if (!write)
        mode = "rb";
    else if (create && !keep)
        mode = (flags & modeReadWrite) ? "w+b" : "wb";
    else
        mode = "r+b";
    m_file = std::fopen(fileName, mode);
    if (m_file == nullptr && write && create && keep)
        m_file = std::fopen(fileName, "w+b");   // no-truncate on a missing file creates it
    if (m_file == nullptr) {
        if (error) {
            error->m_cause = errno == ENOENT ? CFileException::fileNotFound
                             : errno == EACCES ? CFileException::accessDenied
                                               : CFileException::genericException;
            error->m_lOsError = errno;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    if (write && keep)
        std::fseek(m_file, 0, SEEK_END);
    m_path = fileName;
    return TRUE;
}

BOOL CStdioFile::ReadString(CString& line)
{
    line.Empty();
    if (m_file == nullptr)
        return FALSE;
    int c;
    bool any = false;
    std::string s;
    while ((c = std::fgetc(m_file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        s += static_cast<char>(c);
    }
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
    line = s.c_str();
    return any ? TRUE : FALSE;
}

void CStdioFile::WriteString(const char* text)
{
    if (m_file == nullptr)
        AfxThrowFileException(CFileException::genericException, -1, m_path);
    if (text && std::fputs(text, m_file) == EOF)
        AfxThrowFileException(CFileException::diskFull, errno, m_path);
}

void CStdioFile::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void CStdioFile::Flush()
{
    if (m_file)
        std::fflush(m_file);
}

unsigned long long CStdioFile::SeekToEnd()
{
    if (m_file == nullptr)
        return 0;
    std::fseek(m_file, 0, SEEK_END);
    return static_cast<unsigned long long>(std::ftell(m_file));
}

void CStdioFile::SeekToBegin()
{
    if (m_file)
        std::fseek(m_file, 0, SEEK_SET);
}

unsigned long long CStdioFile::GetLength() const
{
    struct stat st;
    if (m_file == nullptr || ::fstat(fileno(m_file), &st) != 0)
        return 0;
    return static_cast<unsigned long long>(st.st_size);
}
