/*
 * Implements CString on top of one std::string, m, which the methods edit in place or copy parts
 * from. Positions and counts are int, with -1 for "not found", and are checked or clamped before
 * they reach std::string, which would throw on a start past the end. Most null text arguments
 * count as empty. Direct writing goes through GetBuffer, then ReleaseBuffer to set the length
 * again.
 */
#include <mfc/MfcApp.h>
#include <mfc/MfcString.h>
#include <win/WinFile.h>
#include <win/WinRes.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <utility>

CString::CString(const wchar_t* s) : m(winNarrow(s)) {}

// The string really grows to minLength: after GetBuffer(10) on "ab" the length is 10 until
// ReleaseBuffer cuts it. The pointer holds only until the string next changes.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m.resize(static_cast<size_t>(minLength), '\0');
    // One more zero beyond the end keeps the buffer terminated.
    m.reserve(m.size() + 1);
    return m.data();
}

char* CString::GetBufferSetLength(int length)
{
    m.resize(static_cast<size_t>(length < 0 ? 0 : length), '\0');
    return m.data();
}

// A negative length means up to the first zero in the buffer; a length beyond the current one is
// ignored.
void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        m.resize(std::strlen(m.c_str()));
    else if (newLength <= GetLength())
        m.resize(static_cast<size_t>(newLength));
}

void CString::FormatV(const char* format, va_list args)
{
    if (format == nullptr) {
        m.clear();
        return;
    }
    // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the
    // writing pass.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        m.clear();
        return;
    }
    // Formatting goes to a separate buffer, with one byte more for the zero, so an argument may
    // point into this string's own text; m changes only at the end.
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), format, args);
    buf.resize(static_cast<size_t>(n));
    m = buf;
}

void CString::Format(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    FormatV(format, ap);
    va_end(ap);
}

void CString::AppendFormat(const char* format, ...)
{
    // The tail is formatted apart, so this string stays intact while the arguments are read.
    CString tail;
    va_list ap;
    va_start(ap, format);
    tail.FormatV(format, ap);
    va_end(ap);
    m += tail.m;
}

BOOL CString::LoadString(UINT id)
{
    // Cleared first, so a failed load leaves an empty string rather than the old text.
    m.clear();
    HINSTANCE res = AfxGetResourceHandle();
    if (res == nullptr)
        return FALSE;
    char buf[4096];
    const int n = LoadStringA(res, id, buf, sizeof buf);
    // An empty resource string answers FALSE just like a missing one.
    if (n <= 0)
        return FALSE;
    m.assign(buf, static_cast<size_t>(n));
    return TRUE;
}

int CString::Compare(const char* s) const
{
    const int r = std::strcmp(m.c_str(), s ? s : "");
    // strcmp promises only the sign, so the result is brought to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const
{
    const int r = ::strcasecmp(m.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m.substr(m.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    // The count is limited by what remains after the clamped first, so the order matters: Mid(2,
    // 10) of "abc" gives "c".
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* set) const
{
    // When all characters are in the set, n is npos and substr takes the whole string; an empty
    // set gives an empty result.
    const size_t n = m.find_first_not_of(set ? set : "");
    return CString(m.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const
{
    const size_t n = m.find_first_of(set ? set : "");
    return CString(m.substr(0, n));
}

int CString::Find(char c, int start) const
{
    // A start equal to the length is allowed and simply finds nothing.
    if (start < 0 || start > GetLength())
        return -1;
    const size_t p = m.find(c, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* s, int start) const
{
    if (s == nullptr || start < 0 || start > GetLength())
        return -1;
    const size_t p = m.find(s, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char c) const
{
    const size_t p = m.rfind(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const
{
    const size_t p = m.find_first_of(set ? set : "");
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

// Walks the string through pos, which the caller starts at 0 and passes back unchanged. Runs of
// delimiters count as one: "a,,b" with "," gives "a" (pos 2), then "b" (pos 4), then an empty
// string with pos -1. Stop on pos -1, not on reaching the end, or the last token is lost.
CString CString::Tokenize(const char* delims, int& pos) const
{
    if (pos < 0 || pos >= GetLength()) {
        pos = -1;
        return CString();
    }
    const std::string d = delims ? delims : "";
    const size_t b = m.find_first_not_of(d, static_cast<size_t>(pos));
    if (b == std::string::npos) {
        pos = -1;
        return CString();
    }
    const size_t e = m.find_first_of(d, b);
    pos = e == std::string::npos ? GetLength() : static_cast<int>(e) + 1;
    return CString(m.substr(b, e == std::string::npos ? std::string::npos : e - b));
}

CString& CString::MakeUpper()
{
    m = winUpper(std::move(m));
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m.begin(), m.end());
    return *this;
}

static const char* kSpace = " \t\r\n\v\f";

CString& CString::TrimLeft(const char* set)
{
    const size_t b = m.find_first_not_of(set ? set : "");
    // With nothing but set characters b is npos and the whole string goes; an empty set trims
    // nothing.
    m.erase(0, b == std::string::npos ? m.size() : b);
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    const size_t e = m.find_last_not_of(set ? set : "");
    // Keeps the last character outside the set and cuts behind it; with none, everything is
    // erased.
    m.erase(e == std::string::npos ? 0 : e + 1);
    return *this;
}

CString& CString::TrimLeft() { return TrimLeft(kSpace); }
CString& CString::TrimRight() { return TrimRight(kSpace); }
CString& CString::TrimLeft(char c)
{
    const char s[2] = {c, '\0'};
    return TrimLeft(s);
}
CString& CString::TrimRight(char c)
{
    const char s[2] = {c, '\0'};
    return TrimRight(s);
}
CString& CString::Trim() { return TrimLeft().TrimRight(); }
CString& CString::Trim(char c) { return TrimLeft(c).TrimRight(c); }
CString& CString::Trim(const char* set) { return TrimLeft(set).TrimRight(set); }

int CString::Replace(char from, char to)
{
    int n = 0;
    for (char& c : m)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(const char* from, const char* to)
{
    // An empty search text would match at every position, so it is refused.
    if (from == nullptr || *from == '\0')
        return 0;
    // Copies are taken because from or to may point into this string, which the loop changes.
    const std::string f = from, t = to ? to : "";
    int n = 0;
    size_t p = 0;
    while ((p = m.find(f, p)) != std::string::npos) {
        m.replace(p, f.size(), t);
        // The search resumes behind the inserted text, so replacing "a" with "aa" in "aba" ends
        // with "aabaa" and a count of 2.
        p += t.size();
        ++n;
    }
    return n;
}

int CString::Remove(char c)
{
    const size_t before = m.size();
    m.erase(std::remove(m.begin(), m.end(), c), m.end());
    return static_cast<int>(before - m.size());
}

int CString::Insert(int index, char c)
{
    // An index out of range is moved to the nearer end, so -1 inserts at the front.
    index = std::clamp(index, 0, GetLength());
    m.insert(static_cast<size_t>(index), 1, c);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    index = std::clamp(index, 0, GetLength());
    m.insert(static_cast<size_t>(index), s ? s : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // Unlike Insert, an index out of range changes nothing; a count past the end deletes up to the
    // end.
    if (index >= 0 && index < GetLength() && count > 0)
        m.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const char* b) { return CString(a.str() + (b ? b : "")); }
CString operator+(const char* a, const CString& b) { return CString((a ? std::string(a) : std::string()) + b.str()); }
CString operator+(const CString& a, char b) { return CString(a.str() + b); }
CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.str()); }
// Two CStrings are compared over their full length, zeros inside included; the forms with const
// char* go through Compare, which stops at the first zero and takes null as empty.
bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }
bool operator>(const CString& a, const CString& b) { return a.str() > b.str(); }
