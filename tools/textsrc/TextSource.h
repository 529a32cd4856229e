#pragma once
// Reading of the tools' line-based text sources: one entry a line, "<key><TAB><text>",
// the text with C escapes; blank lines and lines starting with '#' are skipped.
#include <istream>
#include <string>
#include <string_view>

namespace TextSrc {

enum class Escapes {
    Basic,    // \n \t \r \\ \" \' \0
    Extended  // Basic and \a \b \f \v \xHH
};

// Decodes the escapes of `in` into `out`. On a bad escape answers false and, when error
// is given, says why ("trailing backslash", "unknown escape \q").
bool unescape(std::string_view in, std::string& out, Escapes set, std::string* error = nullptr);

// The meaningful lines of a source: carriage returns stripped, blank and comment lines
// skipped; lineNo() is the number of the line last answered, counting every line.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}
    bool next(std::string& line);
    int lineNo() const { return lineNo_; }

private:
    std::istream& in_;
    int lineNo_ = 0;
};

// Splits "<key><TAB><text>" at the first TAB; false when there is none.
bool splitAtTab(const std::string& line, std::string& key, std::string& text);

}  // namespace TextSrc
