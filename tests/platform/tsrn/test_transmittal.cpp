// The files transmittal of the host: the set takes each regular file once and
// tells the editor reactors of each new one, reactors add dependents and write
// report entries, and writing copies the set into the folder with the report.
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnTransmittal.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds `dependent` for every drawing (kind 0) and notes it under one entry.
struct DependentAdder : TsEditorReactor {
    std::string dependent;
    std::vector<int> statuses;
    int entry = -1;
    void fileAddedToTransmittal(ITransmittalFile* file, ITransmittalOperation* op) override
    {
        int kind = -1;
        file->get_fileType(&kind);
        if (kind != 0)
            return;
        const std::wstring path = tsrnWide(dependent);
        int status = -1;
        ITransmittalFile* added = nullptr;
        ASSERT_EQ(op->addFile(path.c_str(), nullptr, file, 1, &added, &status), S_OK);
        statuses.push_back(status);
        const std::wstring heading = tsrnWide("Dependents:\n"), line = tsrnWide("  " + dependent + "\n");
        if (entry == -1)
            op->addToReport(heading.c_str(), -1, &entry);
        op->addToReport(line.c_str(), entry, nullptr);
    }
};

TEST(Transmittal, FilesAreTakenOnceReactorsAddDependentsAndTheSetIsCopiedWithItsReport)
{
    fwtest::TempDir dir;
    const std::string drawing = dir.file("a.dwg"), sheet = dir.file("a.xlsx"), out = dir.file("out");
    writeFile(drawing, "drawing");
    writeFile(sheet, "sheet");
    DependentAdder reactor;
    reactor.dependent = sheet;
    TsEditor::instance().addReactor(&reactor);
    TsRnTransmittal op(out);
    ITransmittalFile* file = nullptr;
    EXPECT_EQ(op.add(drawing, TsRnTransmittal::kDrawing, nullptr, &file), 0);
    ASSERT_NE(file, nullptr);
    struct Case {
        const char* what;
        std::string path;
        int status;
    } const cases[] = {
        {"a file already in the set", drawing, 1},
        {"a missing file", dir.file("missing.dwg"), 2},
        {"a folder", dir.path, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(op.add(c.path, TsRnTransmittal::kOther, file), c.status) << c.what;
    // A second file of a name the set holds would overwrite it in the folder.
    const std::string other = dir.file("sub");
    std::filesystem::create_directories(other);
    writeFile(other + "/a.xlsx", "other");
    EXPECT_EQ(op.add(other + "/a.xlsx", TsRnTransmittal::kOther, file), 3);
    TsEditor::instance().removeReactor(&reactor);

    EXPECT_EQ(reactor.statuses, std::vector<int>{0});
    EXPECT_EQ(op.paths().size(), 2u);
    int parents = 0;
    ITransmittalFile* dependent = nullptr;
    ASSERT_EQ(op.getFile(1, &dependent), S_OK);
    dependent->get_numberOfParents(&parents);
    EXPECT_EQ(parents, 1);
    const std::wstring text = tsrnWide("x");
    EXPECT_EQ(op.addToReport(text.c_str(), 7, nullptr), E_INVALIDARG) << "no such entry";
    EXPECT_EQ(op.addToReport(text.c_str(), -1, nullptr), E_POINTER) << "a new entry needs a place";

    std::string why;
    ASSERT_TRUE(op.write(why)) << why;
    EXPECT_EQ(readFile(out + "/a.dwg"), "drawing");
    EXPECT_EQ(readFile(out + "/a.xlsx"), "sheet");
    const std::string report = readFile(out + "/" + TsRnTransmittal::kReportName);
    EXPECT_NE(report.find("Dependents:\n  " + sheet + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find(drawing), std::string::npos);
    // A folder that is a file is refused.
    TsRnTransmittal bad(drawing);
    EXPECT_FALSE(bad.write(why));
}

} // namespace
