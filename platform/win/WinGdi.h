#pragma once
// Fonts and glyph outlines. Installed TrueType fonts (the *.ttf/*.ttc files under the
// folders of FW_FONT_PATH, ':'-separated, else /usr/share/fonts and ~/.fonts) are read
// with FreeType. There is no screen: a device context only holds the selected font, and
// one device unit is one font design unit when a font is made at its em height.
#include <win/WinTypes.h>

struct HDC__;
typedef HDC__* HDC;
typedef void* HGDIOBJ;
typedef HGDIOBJ HFONT;

#define LF_FACESIZE 32
#define TRUETYPE_FONTTYPE 0x0004
#define DEVICE_FONTTYPE 0x0002
#define RASTER_FONTTYPE 0x0001
#define DEFAULT_CHARSET 1
#define ANSI_CHARSET 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define GGO_METRICS 0
#define GGO_NATIVE 2
#define GGO_GLYPH_INDEX 0x0080
#define GDI_ERROR 0xFFFFFFFFu
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2
#define TT_PRIM_CSPLINE 3

#pragma pack(push, 1)
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
#pragma pack(pop)
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes in drawings");

struct TEXTMETRICA {
    LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth,
        tmWeight, tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
    BYTE tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar, tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily,
        tmCharSet;
};

struct NEWTEXTMETRICA : TEXTMETRICA {
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};

struct FONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};

struct NEWTEXTMETRICEXA {
    NEWTEXTMETRICA ntmTm;
    FONTSIGNATURE ntmFontSig;
};

struct ENUMLOGFONTEXA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[64];
    BYTE elfStyle[32];
    BYTE elfScript[32];
};

// Called once per family (EnumFontFamilies) or face (EnumFontFamiliesEx); a zero
// answer stops the enumeration, whose result is the last answer.
typedef int (*FONTENUMPROCA)(const LOGFONTA* logFont, const TEXTMETRICA* metric, DWORD fontType, LPARAM lParam);

struct FIXED {
    WORD fract;
    short value;
};
struct POINTFX {
    FIXED x, y;
};
struct MAT2 {
    FIXED eM11, eM12, eM21, eM22;
};
struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    struct {
        LONG x, y;
    } gmptGlyphOrigin;
    short gmCellIncX;
    short gmCellIncY;
};
struct TTPOLYGONHEADER {
    DWORD cb;
    DWORD dwType;
    POINTFX pfxStart;
};
struct TTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1];
};

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// Families in name order; family null: every family, else the faces of that family.
int EnumFontFamiliesA(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam);
// The metric handed to proc is a NEWTEXTMETRICEXA (ntmTm.ntmSizeEM the em size). An
// empty face name enumerates every family; otherwise the faces of that family.
int EnumFontFamiliesExA(HDC hdc, const LOGFONTA* logFont, FONTENUMPROCA proc, LPARAM lParam, DWORD flags);
// A font for the face name (case-insensitive; regular style preferred, bold/italic
// chosen by lfWeight and lfItalic). lfHeight < 0 is the em height in device units, > 0
// the cell height, 0 a default. Null when no installed face has the name.
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// A table of the selected font (table: its tag as the four characters in memory order,
// 0 for the whole file). With a null buffer or size 0, the table's size.
DWORD GetFontData(HDC hdc, DWORD table, DWORD offset, LPVOID buffer, DWORD size);
// GGO_METRICS or GGO_NATIVE (optionally with GGO_GLYPH_INDEX) of the selected font,
// in device units. Only the identity transform is supported (else GDI_ERROR).
DWORD GetGlyphOutlineA(HDC hdc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, LPVOID buffer,
                       const MAT2* mat);

// The headless main window (a handle that is never shown).
HWND winMainWindow();
// Forget the font list (tests change FW_FONT_PATH).
void winReloadFonts();
