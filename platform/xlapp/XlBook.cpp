/*
 * Keeps a workbook in memory as sheets of sparse cells, works out their formulas and moves the
 * whole to and from an xlsx file. A cell holds what was entered as one string, and a leading "="
 * makes it a formula unless the cell's number format is "@". Results are not stored: text() and
 * number() evaluate on demand, and a reference to another formula cell goes back through
 * Sheet::evaluate one level deeper. Reading unpacks the zip parts and fills cells through
 * cellForWrite(); writing walks the same cells and stores the computed number beside each formula.
 */
#include "XlBook.h"

#include <fileio/FileIoCheck.h>
#include <fileio/FileIoReplace.h>

#include <pugixml.hpp>
#include <xlsxwriter.h>
#include <zip.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace xl {

namespace {

// Used on both sides of a sheet name comparison, so "sheet1" finds "Sheet1".
std::string upper(std::string s)
{
    // toupper is undefined for negative values, so a plain char has to pass through unsigned char
    // first.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Callers test this before looking for a leading "=", because a text cell holding "=1+1" is those
// four characters and not a formula.
bool isTextFormat(const Cell& c) { return c.numberFormat == "@"; }

// Succeeds when the whole string is one finite number: "12.5" passes, "12abc", "inf" and "" do
// not. On failure out keeps its old value.
bool parseNumber(const std::string& s, double& out)
{
    // strtod would skip leading white space and accept " 12", so that case is refused beforehand.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0])))
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Stopping short of the end means trailing characters; an overflowing number such as 1e999
    // comes back infinite and is refused too.
    if (end != s.c_str() + s.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

// Arithmetic of formulas: + - * / ^, parentheses, unary minus, numbers and
// references to cells of the same sheet. Referencing cycles and runaway depth fail.
class Evaluator {
public:
    // Keeps references to the sheet and the text, so both must outlive the evaluator;
    // Sheet::evaluate holds the text in a local for that reason.
    Evaluator(const Sheet& sheet, const std::string& text, int depth) : mSheet(sheet), mText(text), mDepth(depth) {}
    // Good for one call, since the read position is not reset. Input left over after a complete
    // sum, as in "1+2)", makes the formula fail.
    bool run(double& out)
    {
        if (!sum(out))
            return false;
        skip();
        return mPos == mText.size() && std::isfinite(out);
    }

private:
    void skip()
    {
        while (mPos < mText.size() && mText[mPos] == ' ')
            ++mPos;
    }
    // Lowest level of a recursive descent: sum calls product, product calls power, power calls
    // unary, unary calls primary, and a parenthesis in primary starts again at sum. Working in a
    // loop groups from the left, so 10-4-3 is 6-3 = 3.
    bool sum(double& out)
    {
        if (!product(out))
            return false;
        for (;;) {
            skip();
            if (mPos >= mText.size() || (mText[mPos] != '+' && mText[mPos] != '-'))
                return true;
            const char op = mText[mPos++];
            double r = 0.0;
            if (!product(r))
                return false;
            out = op == '+' ? out + r : out - r;
        }
    }
    bool product(double& out)
    {
        if (!power(out))
            return false;
        for (;;) {
            skip();
            if (mPos >= mText.size() || (mText[mPos] != '*' && mText[mPos] != '/'))
                return true;
            const char op = mText[mPos++];
            double r = 0.0;
            // A zero divisor fails the whole formula here, so the caller sees an error and not an
            // infinity.
            if (!power(r) || (op == '/' && r == 0.0))
                return false;
            out = op == '*' ? out * r : out / r;
        }
    }
    // The operand is read by unary first, so a sign binds tighter than the power: -2^2 is (-2)^2 =
    // 4.
    bool power(double& out)
    {
        if (!unary(out))
            return false;
        skip();
        if (mPos < mText.size() && mText[mPos] == '^') {
            ++mPos;
            double r = 0.0;
            if (!power(r))
                return false;
            out = std::pow(out, r);
        }
        // pow can give NaN or infinity, for example for (-8)^0.5; stopping here keeps such a value
        // out of the rest of the calculation.
        return std::isfinite(out);
    }
    // Calls itself for repeated signs, so --5 is 5.
    bool unary(double& out)
    {
        skip();
        if (mPos < mText.size() && (mText[mPos] == '-' || mText[mPos] == '+')) {
            const bool neg = mText[mPos++] == '-';
            if (!unary(out))
                return false;
            if (neg)
                out = -out;
            return true;
        }
        return primary(out);
    }
    // Reads a parenthesised sum, a number or a cell reference; whatever fits none of these fails
    // the formula.
    bool primary(double& out)
    {
        skip();
        if (mPos >= mText.size())
            return false;
        if (mText[mPos] == '(') {
            ++mPos;
            if (!sum(out))
                return false;
            skip();
            if (mPos >= mText.size() || mText[mPos] != ')')
                return false;
            ++mPos;
            return true;
        }
        const std::size_t start = mPos;
        if (std::isdigit(static_cast<unsigned char>(mText[mPos])) || mText[mPos] == '.') {
            char* end = nullptr;
            out = std::strtod(mText.c_str() + start, &end);
            mPos = static_cast<std::size_t>(end - mText.c_str());
            // strtod leaves end at the start when it can convert nothing, so a lone "." is refused
            // here.
            return mPos > start;
        }
        // Takes the longest run that could be a reference, such as $B$2. A function name like SUM
        // stops at its parenthesis, has no row digits and so fails in parseCellReference.
        while (mPos < mText.size() && (std::isalnum(static_cast<unsigned char>(mText[mPos])) || mText[mPos] == '$'))
            ++mPos;
        int row = 0, column = 0;
        if (!parseCellReference(mText.substr(start, mPos - start), row, column))
            return false;
        const Cell* c = mSheet.cell(row, column);
        // A missing or empty cell counts as 0 inside a formula, whereas Sheet::number reports
        // failure for the same cell.
        if (c == nullptr || c->formula.empty()) {
            out = 0.0;
            return true;
        }
        // The extra level is what ends a cycle: if A1 holds "=A1", each round adds one until
        // Sheet::evaluate refuses the depth.
        if (!isTextFormat(*c) && c->formula[0] == '=')
            return mSheet.evaluate(c->formula, out, mDepth + 1);
        // A constant takes part if it reads as a number, also in a text cell: "5" counts as 5,
        // while "abc" fails the formula.
        return parseNumber(c->formula, out);
    }

    const Sheet& mSheet;
    const std::string& mText;
    // Number of references followed to get here; 0 for the formula the caller asked about.
    int mDepth;
    std::size_t mPos = 0;
};

// A lookup that does not create the cell; null means nothing was ever stored at that place.
const Cell* Sheet::cell(int row, int column) const
{
    const auto it = mCells.find({row, column});
    return it == mCells.end() ? nullptr : &it->second;
}

// Creates a default cell when there is none, so use cell() for reading, or empty cells will pile
// up and be written to the file.
Cell& Sheet::cellForWrite(int row, int column) { return mCells[{row, column}]; }

bool Sheet::evaluate(const std::string& formula, double& out, int depth) const
{
    // Deeper than any table needs means the references go round.
    if (depth > 64 || formula.empty() || formula[0] != '=')
        return false;
    const std::string body = formula.substr(1);
    return Evaluator(*this, body, depth).run(out);
}

// What the cell shows: constants come back as entered, without applying the number format, and a
// formula that cannot be worked out gives #VALUE!.
std::string Sheet::text(int row, int column) const
{
    const Cell* c = cell(row, column);
    if (c == nullptr)
        return "";
    if (isTextFormat(*c) || c->formula.empty() || c->formula[0] != '=')
        return c->formula;
    double v = 0.0;
    return evaluate(c->formula, v, 0) ? formatNumber(v) : "#VALUE!";
}

// False for a missing, empty or text cell and for a formula that fails; callers must then not rely
// on out.
bool Sheet::number(int row, int column, double& out) const
{
    const Cell* c = cell(row, column);
    if (c == nullptr || isTextFormat(*c))
        return false;
    if (!c->formula.empty() && c->formula[0] == '=')
        return evaluate(c->formula, out, 0);
    return parseNumber(c->formula, out);
}

// A new book starts with one sheet; Book::read has to clear it before adding the sheets of the
// file.
Book::Book() { addSheet("Sheet1"); }

// Ignores case and returns null when no name matches. The book keeps ownership of the sheet.
Sheet* Book::sheet(const std::string& name)
{
    for (auto& s : mSheets)
        if (upper(s->name()) == upper(name))
            return s.get();
    return nullptr;
}

Sheet& Book::addSheet(const std::string& name)
{
    // Sheets are held through unique_ptr, so the returned reference stays good when later sheets
    // are added.
    mSheets.push_back(std::make_unique<Sheet>(name));
    return *mSheets.back();
}

// Takes A1 style references with optional $ signs and sets row and column, counted from 1, on
// success alone.
bool parseCellReference(const std::string& ref, int& row, int& column)
{
    std::size_t i = 0;
    if (i < ref.size() && ref[i] == '$')
        ++i;
    long long c = 0;
    const std::size_t letters = i;
    // Letters are base 26 digits running from 1 to 26: "AB" is 1*26+2 = 28. Stopping after four
    // keeps the value small; a fifth letter is then found where a digit must be, and the reference
    // fails.
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])) && i - letters < 4)
        c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i++])) - 'A' + 1);
    if (i == letters)
        return false;
    if (i < ref.size() && ref[i] == '$')
        ++i;
    const std::size_t digits = i;
    long long r = 0;
    // Eight digits at most, so r cannot overflow; a ninth is left over and fails the length test
    // below.
    while (i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])) && i - digits < 8)
        r = r * 10 + (ref[i++] - '0');
    if (i == digits || i != ref.size() || r < 1 || r > kMaxRow || c < 1 || c > kMaxColumn)
        return false;
    row = static_cast<int>(r);
    column = static_cast<int>(c);
    return true;
}

// The reverse of parseCellReference, without $ signs.
std::string cellReference(int row, int column)
{
    std::string letters;
    // There is no zero digit, hence the c - 1: 28 gives 27 % 26 = 1, a "B", then 27 / 26 = 1, an
    // "A", making "AB".
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

// Finds the shortest decimal text that reads back as the same double, so 0.1 shows as 0.1 and not
// as 0.10000000000000001.
std::string formatNumber(double v)
{
    char buf[40];
    // At least the integer digits, so that 20 shows as 20 and not 2e+01.
    const double mag = std::fabs(v);
    // For 20, log10 is about 1.3, so whole is 2 and the first try already prints "20". Below 1 and
    // from 1e15 on the search starts at one digit.
    const int whole = mag >= 1.0 && mag < 1e15 ? static_cast<int>(std::floor(std::log10(mag))) + 1 : 1;
    // 17 significant digits are enough to bring back every double, so the loop ends with a usable
    // text.
    for (int digits = whole; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v)
            break;
    }
    return buf;
}

// --- workbook files ------------------------------------------------------------------

bool Book::write(const std::string& path, std::string* why) const
{
    // The callback fills the temporary path it is handed and reports success or a reason; it does
    // not touch the destination itself.
    return FileIoReplace::write(
        path,
        [this](const std::string& temp, std::string* reason) {
            lxw_workbook* wb = workbook_new(temp.c_str());
            if (wb == nullptr) {
                if (reason)
                    *reason = temp + ": cannot be written";
                return false;
            }
            // One format per combination of number format, lock and hidden flag.
            std::map<std::tuple<std::string, bool, bool>, lxw_format*> formats;
            // Formats belong to the workbook and last until workbook_close; the map merely shares
            // them, so thousands of like cells use one format.
            auto formatOf = [&](const Cell& c) -> lxw_format* {
                const auto key = std::make_tuple(c.numberFormat, c.locked, c.formulaHidden);
                auto it = formats.find(key);
                if (it != formats.end())
                    return it->second;
                lxw_format* f = workbook_add_format(wb);
                if (c.numberFormat != "General")
                    format_set_num_format(f, c.numberFormat.c_str());
                // Cells are locked by default in the library, so just the unlocked ones need a
                // call.
                if (!c.locked)
                    format_set_unlocked(f);
                if (c.formulaHidden)
                    format_set_hidden(f);
                formats.emplace(key, f);
                return f;
            };
            bool ok = true;
            for (const auto& s : mSheets) {
                lxw_worksheet* ws = workbook_add_worksheet(wb, s->name().c_str());
                if (ws == nullptr) {
                    ok = false;
                    break;
                }
                for (const auto& [at, c] : s->cells()) {
                    // Cells count from 1 here, the library from 0: A1 at (1, 1) goes to (0, 0).
                    const lxw_row_t r = static_cast<lxw_row_t>(at.first - 1);
                    const lxw_col_t col = static_cast<lxw_col_t>(at.second - 1);
                    lxw_format* f = formatOf(c);
                    double number = 0.0;
                    lxw_error e = LXW_NO_ERROR;
                    // The order matters: the text test comes before the "=" test, so a text cell
                    // holding "=1+1" is written as a string. Blank cells are written as well, to
                    // keep their format and lock.
                    if (c.formula.empty())
                        e = worksheet_write_blank(ws, r, col, f);
                    else if (isTextFormat(c))
                        e = worksheet_write_string(ws, r, col, c.formula.c_str(), f);
                    else if (c.formula[0] == '=')
                        e = worksheet_write_formula_num(ws, r, col, c.formula.c_str(), f,
                                                        s->number(at.first, at.second, number) ? number : 0.0);
                    else if (parseNumber(c.formula, number))
                        e = worksheet_write_number(ws, r, col, number, f);
                    else
                        e = worksheet_write_string(ws, r, col, c.formula.c_str(), f);
                    ok = ok && e == LXW_NO_ERROR;
                }
                if (s->protectedContents())
                    worksheet_protect(ws, nullptr, nullptr);
            }
            // Runs after a failed sheet or cell too, because closing is also what frees the
            // workbook and its formats.
            const lxw_error closed = workbook_close(wb);
            if ((!ok || closed != LXW_NO_ERROR) && reason)
                *reason = temp + ": the workbook could not be written";
            return ok && closed == LXW_NO_ERROR;
        },
        why);
}

namespace {

// Owns the open zip, so the early returns in Book::read need no clean-up of their own. zip_discard
// closes it without writing anything back.
struct Archive {
    zip_t* zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
    // The part's text; false when it is missing, too large or unreadable.
    bool part(const std::string& name, std::string& out) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        // The size is checked before out is resized, so a huge declared size cannot cause a huge
        // allocation.
        if (zip_stat(zip, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartBytes)
            return false;
        zip_file_t* f = zip_fopen(zip, name.c_str(), 0);
        if (f == nullptr)
            return false;
        out.resize(static_cast<std::size_t>(st.size));
        const zip_int64_t n = out.empty() ? 0 : zip_fread(f, out.data(), out.size());
        zip_fclose(f);
        // A read error (-1) or a short read differs from the expected size and counts as failure.
        return n == static_cast<zip_int64_t>(out.size());
    }
};

// Sets the reason if the caller wants one; returning false lets it be used directly in a return.
bool fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

// One cell format from the styles part; the defaults apply to whatever the file leaves out.
struct Style {
    std::string numberFormat = "General";
    bool locked = true;
    bool hidden = false;
};

// Returns the formats in file order, since a cell's "s" attribute is a position in this list.
// Missing or unreadable styles give an empty list, and the cells then keep their defaults.
std::vector<Style> readStyles(const std::string& xml)
{
    std::vector<Style> styles;
    pugi::xml_document doc;
    if (xml.empty() || !doc.load_buffer(xml.data(), xml.size()))
        return styles;
    std::map<unsigned, std::string> custom;
    // Collected first, because the xf entries below refer to these codes by id.
    for (pugi::xml_node n : doc.child("styleSheet").child("numFmts").children("numFmt"))
        custom[n.attribute("numFmtId").as_uint()] = n.attribute("formatCode").as_string();
    for (pugi::xml_node xf : doc.child("styleSheet").child("cellXfs").children("xf")) {
        Style s;
        const unsigned id = xf.attribute("numFmtId").as_uint();
        if (id == 49)
            s.numberFormat = "@";
        else if (custom.count(id))
            s.numberFormat = custom[id];
        if (pugi::xml_node p = xf.child("protection")) {
            // An absent "locked" attribute means locked, so a protection element that sets just
            // "hidden" leaves the lock on.
            s.locked = p.attribute("locked").as_bool(true);
            s.hidden = p.attribute("hidden").as_bool(false);
        }
        styles.push_back(s);
    }
    return styles;
}

std::string textOf(pugi::xml_node si)
{
    // A shared or inline string: its text, or its runs' texts joined.
    if (pugi::xml_node t = si.child("t"))
        return t.text().as_string();
    std::string s;
    for (pugi::xml_node r : si.children("r"))
        s += r.child("t").text().as_string();
    return s;
}

} // namespace

// Returns null with a reason on failure, and a partly filled book is dropped. The order is fixed
// by the references: relationships lead to the sheet parts, and cells point into the shared
// strings and styles, which must be loaded first.
std::unique_ptr<Book> Book::read(const std::string& path, std::string* why)
{
    std::string reason;
    if (FileIoCheck::check(path, kMaxFileBytes, &reason) != FileIoCheck::kOk) {
        fail(why, reason);
        return nullptr;
    }
    Archive a;
    int err = 0;
    a.zip = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (a.zip == nullptr) {
        fail(why, path + ": is not a workbook");
        return nullptr;
    }
    std::string workbookXml, relsXml, sharedXml, stylesXml;
    pugi::xml_document workbook, rels;
    if (!a.part("xl/workbook.xml", workbookXml) || !a.part("xl/_rels/workbook.xml.rels", relsXml) ||
        !workbook.load_buffer(workbookXml.data(), workbookXml.size()) ||
        !rels.load_buffer(relsXml.data(), relsXml.size())) {
        fail(why, path + ": is not a workbook");
        return nullptr;
    }
    std::vector<std::string> shared;
    if (a.part("xl/sharedStrings.xml", sharedXml)) {
        pugi::xml_document doc;
        if (!doc.load_buffer(sharedXml.data(), sharedXml.size())) {
            fail(why, path + ": the workbook is damaged (shared strings)");
            return nullptr;
        }
        // Strings without text are kept too, since cells refer to them by position and a gap would
        // shift the rest.
        for (pugi::xml_node si : doc.child("sst").children("si"))
            shared.push_back(textOf(si));
    }
    // The result is ignored because styles are optional: without them the text stays empty and
    // readStyles returns no formats.
    a.part("xl/styles.xml", stylesXml);
    const std::vector<Style> styles = readStyles(stylesXml);

    auto book = std::make_unique<Book>();
    book->mSheets.clear();
    for (pugi::xml_node s : workbook.child("workbook").child("sheets").children("sheet")) {
        const std::string rid = s.attribute("r:id").as_string();
        std::string target;
        // The sheet list gives just an id; the part's path is in the relationship with the same
        // id.
        for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
            if (rid == r.attribute("Id").as_string())
                target = r.attribute("Target").as_string();
        if (target.empty() || target.find("..") != std::string::npos) {
            fail(why, path + ": the workbook is damaged (sheet " + s.attribute("name").as_string() + ")");
            return nullptr;
        }
        // A target with a leading slash starts at the archive's root, others are relative to xl/:
        // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
        target = target[0] == '/' ? target.substr(1) : "xl/" + target;
        std::string sheetXml;
        pugi::xml_document doc;
        if (!a.part(target, sheetXml) || !doc.load_buffer(sheetXml.data(), sheetXml.size())) {
            fail(why, path + ": the workbook is damaged (sheet " + s.attribute("name").as_string() + ")");
            return nullptr;
        }
        Sheet& sheet = book->addSheet(s.attribute("name").as_string());
        pugi::xml_node ws = doc.child("worksheet");
        if (pugi::xml_node p = ws.child("sheetProtection"))
            sheet.protect(p.attribute("sheet").as_bool(false));
        for (pugi::xml_node row : ws.child("sheetData").children("row"))
            for (pugi::xml_node c : row.children("c")) {
                int r = 0, col = 0;
                if (!parseCellReference(c.attribute("r").as_string(), r, col)) {
                    fail(why, path + ": the workbook is damaged (cell " + c.attribute("r").as_string() + ")");
                    return nullptr;
                }
                Cell& cell = sheet.cellForWrite(r, col);
                const unsigned style = c.attribute("s").as_uint(0);
                // An index beyond the list leaves the cell's default format in place.
                if (style < styles.size()) {
                    cell.numberFormat = styles[style].numberFormat;
                    cell.locked = styles[style].locked;
                    cell.formulaHidden = styles[style].hidden;
                }
                const std::string type = c.attribute("t").as_string();
                // The formula wins over the stored result, which is dropped; text() and number()
                // work it out again.
                if (pugi::xml_node f = c.child("f"))
                    cell.formula = std::string("=") + f.text().as_string();
                else if (type == "s") {
                    // A missing value turns into the largest unsigned number, so the range test
                    // below catches it together with indexes that are too high.
                    const unsigned i = c.child("v").text().as_uint(~0u);
                    if (i >= shared.size()) {
                        fail(why, path + ": the workbook is damaged (cell " + c.attribute("r").as_string() + ")");
                        return nullptr;
                    }
                    cell.formula = shared[i];
                } else if (type == "inlineStr")
                    cell.formula = textOf(c.child("is"));
                else if (type == "b")
                    cell.formula = c.child("v").text().as_int() != 0 ? "TRUE" : "FALSE";
                else
                    cell.formula = c.child("v").text().as_string();
            }
    }
    if (book->mSheets.empty()) {
        fail(why, path + ": is not a workbook (no sheet)");
        return nullptr;
    }
    return book;
}

} // namespace xl
