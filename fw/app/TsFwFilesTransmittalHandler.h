#pragma once
// The modeller's share of a files transmittal: a drawing handed on takes along
// the spreadsheet of its global design table, its linked parameter file and the
// spreadsheets of its table-driven parts, each added to the set as a dependent
// of the drawing and noted in the operation's report under one entry.
#include <tsme/TsMeFilesTransmittalHandler.h>

#include <cstdint>
#include <string>

class TsFwFilesTransmittalHandler : public TsMeFilesTransmittalHandler {
public:
    void beginTransmittal(ITransmittalOperation* operation) override;
    void addFileDependents(ITransmittalFile* file, ITransmittalOperation* operation) override;
    void endTransmittal(ITransmittalOperation*) override {}

    std::int32_t reportEntry() const { return mReportEntry; }

private:
    // Offers one dependent; the heading is written before its first line.
    void addDependent(const std::string& path, ITransmittalOperation* operation, ITransmittalFile* parent,
                      bool& headingPending, const std::string& heading);

    std::int32_t mReportEntry = -1;
};
