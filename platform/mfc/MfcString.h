/*
 * Holds text in one std::string and puts the MFC string calls on top of it. Text enters through
 * constructors, assignment and appends, where a null C string counts as empty, and leaves as a C
 * pointer or as the std::string itself. Lengths and indexes are int, so the inline code checks for
 * negative values before converting to size_t. Implicit conversions to and from const char* let
 * callers mix both kinds of string.
 */
#pragma once
// Strings of the MFC stand-in (narrow, multi-byte build).
#include <win/WinTypes.h>

#include <cstdarg>
#include <string>

class CString {
public:
    CString() = default;
    CString(const char* s) : m(s ? s : "") {}
    // Takes exactly length bytes, zeros included, so s must have that many readable; a negative
    // length gives an empty string.
    CString(const char* s, int length) : m(s ? std::string(s, static_cast<size_t>(length < 0 ? 0 : length)) : "") {}
    CString(char c, int repeat = 1) : m(static_cast<size_t>(repeat < 0 ? 0 : repeat), c) {}
    CString(const std::string& s) : m(s) {}
    CString(const wchar_t* s);

    // Counts bytes, so a multi-byte character adds more than one.
    int GetLength() const { return static_cast<int>(m.size()); }
    bool IsEmpty() const { return m.empty(); }
    void Empty() { m.clear(); }
    // Out-of-range indexes give '\0' (reads) or are ignored (writes).
    char GetAt(int i) const { return i >= 0 && i < GetLength() ? m[static_cast<size_t>(i)] : '\0'; }
    // Writing '\0' does not shorten the string: GetLength stays the same, though readers of the C
    // pointer stop there.
    void SetAt(int i, char c)
    {
        if (i >= 0 && i < GetLength())
            m[static_cast<size_t>(i)] = c;
    }
    char operator[](int i) const { return GetAt(i); }
    // The pointer belongs to this object and must not be kept past its next change or its
    // destruction.
    operator const char*() const { return m.c_str(); }
    const char* GetString() const { return m.c_str(); }
    const std::string& str() const { return m; }

    // A writable buffer of at least minLength characters; ReleaseBuffer(-1) takes the
    // length up to the first zero.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // The attribute counts the hidden this as argument 1, so format is 2 and the checked values
    // start at 3.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    // Loads string id from the current resource library; false (and empty) when absent.
    BOOL LoadString(UINT id);

    CString& operator=(const char* s)
    {
        m = s ? s : "";
        return *this;
    }
    CString& operator+=(const CString& s)
    {
        m += s.m;
        return *this;
    }
    CString& operator+=(const char* s)
    {
        m += s ? s : "";
        return *this;
    }
    CString& operator+=(char c)
    {
        m += c;
        return *this;
    }
    void Append(const char* s) { *this += s; }
    void AppendChar(char c) { m += c; }

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    // Same order as Compare; no locale rules are applied.
    int Collate(const char* s) const { return Compare(s); }

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;
    // -1 when not found.
    int Find(char c, int start = 0) const;
    int Find(const char* s, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;
    // Next token after pos (updated; -1 at the end).
    CString Tokenize(const char* delims, int& pos) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char c);
    CString& Trim(const char* set);
    CString& TrimLeft();
    CString& TrimLeft(char c);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char c);
    CString& TrimRight(const char* set);
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char c);
    int Insert(int index, char c);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

private:
    std::string m;
};

// The mixed overloads are needed because CString also converts to const char*. Without the char
// form, for example, a + 'x' would be ambiguous with built-in pointer arithmetic.
CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);
bool operator==(const CString& a, const CString& b);
// Likewise, a == "x" would be ambiguous with comparing two pointers if only the CString pair
// existed.
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator>(const CString& a, const CString& b);
