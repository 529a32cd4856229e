/*
 * Wraps a vector of CString behind int indexes, with valid as the shared range check. SetAtGrow
 * and InsertAt lengthen the array with empty strings to reach an index past the end, while SetAt
 * and RemoveAt leave it alone. Negative indexes change nothing.
 */
#pragma once
// String arrays of the MFC stand-in. Index errors are ignored on writes and give an
// empty string on reads (never undefined behaviour).
#include <mfc/MfcString.h>

#include <algorithm>
#include <vector>

class CStringArray {
public:
    int GetSize() const { return static_cast<int>(m.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m.empty(); }
    // Gives -1 for an empty array.
    int GetUpperBound() const { return GetSize() - 1; }
    void SetSize(int size, int growBy = -1) { m.resize(static_cast<size_t>(size < 0 ? 0 : size)); }

    CString GetAt(int i) const { return valid(i) ? m[static_cast<size_t>(i)] : CString(); }
    void SetAt(int i, const char* s)
    {
        if (valid(i))
            m[static_cast<size_t>(i)] = s;
    }
    // Grows the array when i is past the end.
    void SetAtGrow(int i, const char* s)
    {
        if (i < 0)
            return;
        if (i >= GetSize())
            m.resize(static_cast<size_t>(i) + 1);
        m[static_cast<size_t>(i)] = s;
    }
    CString& ElementAt(int i);
    CString& operator[](int i) { return ElementAt(i); }
    CString operator[](int i) const { return GetAt(i); }

    int Add(const char* s)
    {
        m.emplace_back(s);
        return GetSize() - 1;
    }
    int Add(const CString& s)
    {
        m.push_back(s);
        return GetSize() - 1;
    }
    // Returns the index of the first appended string, which is the old size.
    int Append(const CStringArray& other)
    {
        const int first = GetSize();
        m.insert(m.end(), other.m.begin(), other.m.end());
        return first;
    }
    void Copy(const CStringArray& other) { m = other.m; }
    void InsertAt(int i, const char* s, int count = 1)
    {
        if (i < 0 || count <= 0)
            return;
        // Inserting at 5 into 3 strings first adds two empty ones, so the new string lands at
        // index 5.
        if (i > GetSize())
            m.resize(static_cast<size_t>(i));
        m.insert(m.begin() + i, static_cast<size_t>(count), CString(s));
    }
    void RemoveAt(int i, int count = 1)
    {
        if (!valid(i) || count <= 0)
            return;
        // Removing 10 from index 3 of 5 strings is cut to 2, keeping the erase range inside the
        // vector.
        const int n = std::min(count, GetSize() - i);
        m.erase(m.begin() + i, m.begin() + i + n);
    }
    void RemoveAll() { m.clear(); }

private:
    bool valid(int i) const { return i >= 0 && i < GetSize(); }
    std::vector<CString> m;
    CString mScratch;
};

inline CString& CStringArray::ElementAt(int i)
{
    if (valid(i))
        return m[static_cast<size_t>(i)];
    // Emptied on each bad index, since a caller may have written through the reference returned
    // earlier.
    mScratch.Empty();
    return mScratch;
}
