/*
 * Exercises the MFC-style layer through its public calls: strings and string arrays, string
 * resources and exceptions, menus and text files, and window message dispatch. Message boxes and
 * popup menus are answered by handlers that the tests install, so no user is needed. Those
 * handlers and the resource handle are process-wide state, which a test has to put back before it
 * ends. The window test relies on order: a window must be created before it can be posted to, and
 * posted messages wait for AfxPumpMessages.
 */
#include <mfc/Mfc.h>
#include <win/Win.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST(CStringTest, EditingAndSearching)
{
    CString s("  Hello, World  ");
    s.Trim();
    EXPECT_EQ(s, "Hello, World");
    // Positions count from 0, so W is at 7. The search for o from 5 skips the one at 4 and finds
    // 8, and a start past the 12 characters finds nothing.
    EXPECT_EQ(s.Find("World"), 7);
    EXPECT_EQ(s.Find('o', 5), 8);
    EXPECT_EQ(s.Find('o', 99), -1);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Right(5), "World");
    EXPECT_EQ(s.Mid(7, 100), "World");   // counts past the end are clamped
    // A negative start is moved to 0 while the count stays 2, which gives "He".
    EXPECT_EQ(s.Mid(-3, 2), "He");
    EXPECT_EQ(s.Left(-1), "");
    CString u = s;
    EXPECT_EQ(u.MakeUpper(), "HELLO, WORLD");
    EXPECT_EQ(s.CompareNoCase("hello, world"), 0);
    EXPECT_LT(s.Compare("Help"), 0);
    // Replace and Remove change s in place and return how many characters they hit. From here the
    // string runs "HeLLo, WorLd", "Heo, Word", ">Heo, Word", and Delete(1, 2) then takes out "He".
    EXPECT_EQ(s.Replace("l", "L"), 3);
    EXPECT_EQ(s, "HeLLo, WorLd");
    EXPECT_EQ(s.Remove('L'), 3);
    s.Insert(0, '>');
    s.Delete(1, 2);
    EXPECT_EQ(s, ">o, Word");
    EXPECT_EQ(s.GetAt(100), '\0');

    int pos = 0;
    CString line("a, b,,c");
    std::vector<std::string> tokens;
    // Tokenize sets pos to -1 once no token is left, so the test on pos comes after the call and
    // "c" is still collected. A run of delimiters counts as one, hence no empty token between the
    // two commas.
    for (CString t = line.Tokenize(", ", pos); pos != -1; t = line.Tokenize(", ", pos))
        tokens.push_back(t.GetString());
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));

    CString f;
    f.Format("%s %d %.2f", "x", 42, 1.5);
    f.AppendFormat("|%s", CString("y").GetString());
    EXPECT_EQ(f, "x 42 1.50|y");
    // The buffer is written behind the string's back. ReleaseBuffer measures the text again up to
    // its terminator, taking the length from 11 to 5.
    char* b = f.GetBuffer(64);
    std::strcpy(b, "short");
    f.ReleaseBuffer();
    EXPECT_EQ(f.GetLength(), 5);
    EXPECT_EQ(CString("a") + 'b' + "c" + CString("d"), "abcd");
}

TEST(CStringArrayTest, BoundsAreSafe)
{
    CStringArray a;
    a.Add("one");
    a.Add(CString("two"));
    a.InsertAt(1, "mid");
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[1], "mid");
    // The count of 10 is cut to the three elements present.
    a.RemoveAt(0, 10);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetAt(5), "");
    // SetAt does not grow the array, so an index past the end is dropped. SetAtGrow(2) extends it
    // to three elements instead.
    a.SetAt(5, "ignored");
    EXPECT_EQ(a.GetSize(), 0);
    a.SetAtGrow(2, "grown");
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a.GetAt(2), "grown");
}

TEST(MfcModule, LoadStringAndExceptionsThroughTheResourceLibrary)
{
    const fwtest::TempDir tmp;
    const std::filesystem::path& dir = tmp.path;
    std::filesystem::create_directories(dir / "src");
    std::ofstream(dir / "src/strings.txt") << "2007\tCannot open %s\n";
    const std::string cmd = std::string(FW_BINARY_DIR) + "/bin/rescomp " + (dir / "src").string() + " " +
                            (dir / "res.res").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The module is opened as res.dll although the resource compiler was given res.res; both share
    // the folder and the stem.
    HMODULE h = LoadLibraryA((dir / "res.dll").c_str());
    ASSERT_NE(h, nullptr);
    AfxSetResourceHandle(h);
    CString s;
    EXPECT_TRUE(s.LoadString(2007));
    EXPECT_EQ(s, "Cannot open %s");
    EXPECT_FALSE(s.LoadString(1));
    EXPECT_TRUE(s.IsEmpty());

    // Static, because the handler is a lambda without captures and could not reach an ordinary
    // local.
    static std::string shown;
    winSetMessageBoxHandler([](const char* text, const char*, UINT) {
        shown = text;
        return IDOK;
    });
    // The number is looked up through the current resource handle, so this has to run while the
    // library is still set.
    EXPECT_EQ(AfxMessageBox(2007, MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_EQ(shown, "Cannot open %s");

    try {
        AfxThrowFileException(CFileException::fileNotFound, 2, "part.dwg");
    } catch (CException* e) {
        char msg[128];
        EXPECT_TRUE(e->GetErrorMessage(msg, sizeof msg));
        EXPECT_STREQ(msg, "Cannot find part.dwg.");
        e->ReportError();
        EXPECT_EQ(shown, "Cannot find part.dwg.");
        // The exception arrives as a pointer and is released through Delete, after its last use.
        e->Delete();
    }
    winSetMessageBoxHandler(nullptr);
    // The handle is cleared before the library is freed, so that no later string lookup goes to an
    // unloaded module.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(h);

    AFX_EXTENSION_MODULE m;
    EXPECT_TRUE(AfxInitExtensionModule(m, nullptr));
    EXPECT_TRUE(m.bInitialized);
    AfxTermExtensionModule(m);
    EXPECT_FALSE(m.bInitialized);
    CWaitCursor wait;
    wait.Restore();
}

TEST(MfcWindows, MainWindowMenusAndTextFiles)
{
    CWnd* main = AfxGetMainWnd();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetSafeHwnd(), winMainWindow());

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 10, "&Edit");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 11, "Delete");
    menu.AppendMenu(MF_STRING, 12, "Suppress");
    EXPECT_EQ(menu.GetMenuItemCount(), 4u);
    winSetMenuHandler(nullptr);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, main), 0);   // dismissed without a handler
    static int offered = 0;
    winSetMenuHandler([](const char* const*, const std::uintptr_t* ids, int count) {
        offered = count;
        // Picks the last command offered. Of the four items 10 and 12 remain, so ids[1] is 12.
        return ids[count - 1];
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, main), 12);
    EXPECT_EQ(offered, 2);   // separator and greyed item are not offered
    winSetMenuHandler(nullptr);

    const fwtest::TempDir tmp;
    const std::string path = tmp.file("params.txt");
    {
        // The inner block destroys the writing object, which closes the file before it is opened
        // again for reading.
        CStdioFile f;
        CFileException e;
        ASSERT_TRUE(f.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText, &e));
        f.WriteString("d1 = 10 mm\r\n");
        f.WriteString("d2 = d1 * 2\n");
        f.WriteString("last");
    }
    CStdioFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CStdioFile::modeRead));
    CString line;
    std::vector<std::string> lines;
    // Both "\r\n" and "\n" are stripped, and a last line without a line end is still returned.
    while (f.ReadString(line))
        lines.push_back(line.GetString());
    EXPECT_EQ(lines, (std::vector<std::string>{"d1 = 10 mm", "d2 = d1 * 2", "last"}));
    f.Close();
    CFileException e;
    CStdioFile missing;
    EXPECT_FALSE(missing.Open(tmp.file("none.txt").c_str(), CStdioFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    try {
        missing.WriteString("x");
        ADD_FAILURE() << "writing a closed file must throw";
    } catch (CException* ex) {
        ex->Delete();
    }
}

namespace {
// A window class that handles moves itself and leaves the wheel to its base class.
class BaseWnd : public CWnd {
public:
    std::vector<std::string> log;

protected:
    afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint p)
    {
        log.push_back("base wheel " + std::to_string(delta) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
        // An unusual answer, so that the test can tell the handler's result from the default 0.
        return 7;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
protected:
    afx_msg void OnMouseMove(UINT flags, CPoint p)
    {
        log.push_back("move " + std::to_string(flags) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    DECLARE_MESSAGE_MAP()
};
// The second argument names the class whose map is searched next. The wheel is not listed here, so
// it is found in BaseWnd.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()
} // namespace

TEST(CWndTest, MessagesReachTheNearestHandlerInPostedOrderAndDieWithTheirWindow)
{
    DerivedWnd w;
    ASSERT_FALSE(w.PostMessage(WM_MOUSEMOVE)); // not made yet
    // Left and right are equal, and a window without width is refused.
    ASSERT_FALSE(w.Create(nullptr, "w", 0, RECT{0, 0, 0, 10}, nullptr, 0));
    ASSERT_TRUE(w.Create(nullptr, "w", 0, RECT{10, 10, 50, 40}, nullptr, 0));
    RECT r;
    w.GetClientRect(&r);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(CWnd::FromHandle(w.GetSafeHwnd()), &w);

    // The wheel distance travels in the high word of the first parameter, x and y in the low and
    // high words of the second. All are read back as signed 16-bit values, so -120 and -4 survive.
    w.PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(3, -4));
    w.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 6));
    EXPECT_TRUE(w.log.empty());
    // A sent message is handled at once and bypasses the queue, so the pump below still counts
    // two.
    EXPECT_EQ(w.SendMessage(WM_LBUTTONDOWN), 0); // nobody handles it: default answer
    EXPECT_EQ(AfxPumpMessages(), 2);
    EXPECT_EQ(w.log, (std::vector<std::string>{"base wheel -120 at 3,-4", "move 1 at 5,6"}));
    EXPECT_EQ(w.SendMessage(WM_MOUSEWHEEL), 7);

    w.Invalidate();
    w.UpdateWindow(); // the default paint handling validates
    EXPECT_FALSE(w.IsInvalid());

    {
        DerivedWnd gone;
        gone.Create(nullptr, "gone", 0, RECT{0, 0, 5, 5}, nullptr, 0);
        // Destroying the window discards its waiting message; otherwise the pump would count it or
        // call into a dead object.
        gone.PostMessage(WM_MOUSEMOVE);
    }
    EXPECT_EQ(AfxPumpMessages(), 0);
}
