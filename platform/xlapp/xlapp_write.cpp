// Writes a workbook of one sheet: xlapp_write <file> <cell>=<text>... (Sheet1).
#include <xlapp/XlBook.h>

#include <cstdio>
#include <string>

// Enters the arguments into the first sheet of a new workbook in memory and writes the file only
// once all of them have parsed, so a bad argument (exit code 2) leaves the target untouched; a
// failed write gives 1.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: xlapp_write <file> <cell>=<text>...\n");
        return 2;
    }
    xl::Book book;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first '=' splits the argument, so A1==B2 enters the formula =B2 in A1.
        const std::size_t eq = arg.find('=');
        int row = 0, column = 0;
        if (eq == std::string::npos || !xl::parseCellReference(arg.substr(0, eq), row, column)) {
            std::fprintf(stderr, "xlapp_write: %s is no <cell>=<text>\n", argv[i]);
            return 2;
        }
        book.sheets()[0]->setFormula(row, column, arg.substr(eq + 1));
    }
    std::string why;
    if (!book.write(argv[1], &why)) {
        std::fprintf(stderr, "xlapp_write: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
