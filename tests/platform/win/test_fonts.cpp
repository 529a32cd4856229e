// Font enumeration and glyph outlines of the installed TrueType fonts.
#include <win/Win.h>

#include "WinTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reached by the enumeration callback through its LPARAM, so it must outlive the EnumFontFamiliesA
// call.
struct Families {
    std::vector<std::string> trueType;
};

// Keeps the face names of TrueType fonts only, as the outline calls below need one. Returning 1
// goes on with the enumeration; 0 would end it.
int collect(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM p)
{
    if (type & TRUETYPE_FONTTYPE)
        reinterpret_cast<Families*>(p)->trueType.push_back(lf->lfFaceName);
    return 1;
}

// The enumeration returns its callback's last value, which carries the em size out without a
// result struct. A negative lfHeight means character height rather than cell height, so a font
// made with it has one device unit per design unit. The cast holds only for TrueType fonts.
int emHeight(const LOGFONTA*, const TEXTMETRICA* tm, DWORD, LPARAM)
{
    return -static_cast<int>(reinterpret_cast<const NEWTEXTMETRICEXA*>(tm)->ntmTm.ntmSizeEM);
}

// Polygons and records of a GGO_NATIVE buffer; false when the sizes do not add up.
bool parse(const std::vector<char>& buf, int& polygons, int& records)
{
    polygons = records = 0;
    size_t pos = 0;
    while (pos < buf.size()) {
        TTPOLYGONHEADER h;
        if (buf.size() - pos < sizeof h)
            return false;
        // Copied out because a char buffer gives no promise of the header's alignment.
        std::memcpy(&h, buf.data() + pos, sizeof h);
        // cb covers the header and its records. It is held against the bytes left before it serves
        // as the end of the inner loop.
        if (h.dwType != TT_POLYGON_TYPE || h.cb < sizeof h || h.cb > buf.size() - pos)
            return false;
        size_t r = pos + sizeof h;
        while (r < pos + h.cb) {
            WORD type, count;
            std::memcpy(&type, buf.data() + r, 2);
            std::memcpy(&count, buf.data() + r + 2, 2);
            if ((type != TT_PRIM_LINE && type != TT_PRIM_QSPLINE) || count == 0)
                return false;
            // A record is two 2-byte fields followed by 8 bytes per point: 3 points take 4 + 24 =
            // 28 bytes.
            r += 4 + 8 * count;
            ++records;
        }
        // The records must fill the polygon exactly; one running past its end makes the buffer
        // malformed.
        if (r != pos + h.cb)
            return false;
        pos += h.cb;
        ++polygons;
    }
    return true;
}

} // namespace

TEST(Fonts, EnumerateCreateAndReadGlyphOutlines)
{
    HDC dc = GetDC(winMainWindow());
    ASSERT_NE(dc, nullptr);
    Families fam;
    EnumFontFamiliesA(dc, nullptr, collect, reinterpret_cast<LPARAM>(&fam));
    if (fam.trueType.empty()) {
        // GTEST_SKIP leaves the test at once, so the device context is released first.
        ReleaseDC(winMainWindow(), dc);
        GTEST_SKIP() << "no TrueType font installed";
    }
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", fam.trueType.front().c_str());
    // Asks for the em height of the family just named, then uses it as the height of the font to
    // create.
    lf.lfHeight = EnumFontFamiliesExA(dc, &lf, emHeight, 0, 0);
    ASSERT_LT(lf.lfHeight, 0);
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    ASSERT_NE(old, nullptr);

    // The cmap table of the font, read by its tag in memory order.
    DWORD cmapTag;
    std::memcpy(&cmapTag, "cmap", 4);
    // With no buffer the call only returns the size needed; the second call must then fill exactly
    // that many bytes. GetGlyphOutlineA is used in the same two steps below.
    const DWORD size = GetFontData(dc, cmapTag, 0, nullptr, 0);
    ASSERT_NE(size, GDI_ERROR);
    std::vector<unsigned char> cmap(size);
    ASSERT_EQ(GetFontData(dc, cmapTag, 0, cmap.data(), size), size);
    EXPECT_EQ(cmap[0] * 256 + cmap[1], 0);   // table version 0
    EXPECT_GT(cmap[2] * 256 + cmap[3], 0);   // numTables

    MAT2 identity{};
    // The value fields are the whole part of a fixed-point number, so this is 1.0 on the diagonal;
    // the braces above left the rest at 0.
    identity.eM11.value = identity.eM22.value = 1;
    GLYPHMETRICS gm;
    const DWORD n = GetGlyphOutlineA(dc, 'O', GGO_NATIVE, &gm, 0, nullptr, &identity);
    ASSERT_NE(n, GDI_ERROR);
    ASSERT_GT(n, 0u);
    std::vector<char> buf(n);
    ASSERT_EQ(GetGlyphOutlineA(dc, 'O', GGO_NATIVE, &gm, n, buf.data(), &identity), n);
    int polygons, records;
    ASSERT_TRUE(parse(buf, polygons, records));
    EXPECT_EQ(polygons, 2);   // outer and inner loop of O
    EXPECT_GT(gm.gmCellIncX, 0);
    EXPECT_GT(gm.gmBlackBoxY, 0u);
    // A space has metrics but no outline.
    EXPECT_EQ(GetGlyphOutlineA(dc, ' ', GGO_NATIVE, &gm, 0, nullptr, &identity), 0u);
    EXPECT_GT(gm.gmCellIncX, 0);
    MAT2 scaled = identity;
    scaled.eM11.value = 2;
    // Only the identity matrix is shown to work here; a scaling one is refused.
    EXPECT_EQ(GetGlyphOutlineA(dc, 'O', GGO_NATIVE, &gm, 0, nullptr, &scaled), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(dc, 'O', GGO_NATIVE, &gm, 4, buf.data(), &identity), GDI_ERROR);   // too small

    // The font must be out of the device context before it is deleted, so the earlier object goes
    // back in first.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_EQ(GetGlyphOutlineA(dc, 'O', GGO_NATIVE, &gm, 0, nullptr, &identity), GDI_ERROR);   // no font
    EXPECT_EQ(ReleaseDC(winMainWindow(), dc), 1);

    std::snprintf(lf.lfFaceName, LF_FACESIZE, "No Such Font Family");
    // An unknown family gives no font at all; no substitute is chosen.
    EXPECT_EQ(CreateFontIndirectA(&lf), nullptr);
}

namespace {
int countFamilies(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM p)
{
    ++*reinterpret_cast<int*>(p);
    return 1;
}
} // namespace

// Font files are outside input: damaged ones, folders named like fonts and files far
// beyond a font's size are passed over; nothing is listed or made from them.
TEST(Fonts, DamagedAndOversizedFontFilesAreNotRead)
{
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::is_regular_file(dejavu))
        GTEST_SKIP() << "no DejaVu Sans installed";
    TempDir dir;
    { std::ofstream(dir.file("Broken.ttf")) << "not a font at all"; }
    { std::ofstream(dir.file("Empty.ttf")); }
    std::filesystem::create_directory(dir.file("Folder.ttf"));
    // Starts as a sound copy, so the first count of 1 shows that the folder is searched and that
    // only the other three entries are passed over.
    std::filesystem::copy_file(dejavu, dir.file("Huge.ttf"));
    const char* old = std::getenv("FW_FONT_PATH");
    // Copied, since the pointer from getenv may not survive the setenv below.
    const std::string saved = old ? old : "";
    setenv("FW_FONT_PATH", dir.path.c_str(), 1);
    auto families = [] {
        // The fonts are loaded anew before each count, so that changes to the folder and the
        // variable are seen.
        winReloadFonts();
        int n = 0;
        HDC dc = GetDC(winMainWindow());
        EnumFontFamiliesA(dc, nullptr, &countFamilies, reinterpret_cast<LPARAM>(&n));
        ReleaseDC(winMainWindow(), dc);
        return n;
    };
    EXPECT_EQ(families(), 1);   // the whole font read as it is
    // One byte over 64 MiB. The font's data at the front is unchanged, so it is the size that
    // rules the file out.
    std::filesystem::resize_file(dir.file("Huge.ttf"), (64u << 20) + 1);   // sparse
    EXPECT_EQ(families(), 0);
    LOGFONTA lf{};
    std::strcpy(lf.lfFaceName, "Broken");
    EXPECT_EQ(CreateFontIndirectA(&lf), nullptr);
    if (old)
        setenv("FW_FONT_PATH", saved.c_str(), 1);
    else
        unsetenv("FW_FONT_PATH");
    // Loads the fonts of the restored path again, so later tests don't see the temporary folder's
    // list.
    winReloadFonts();
}
