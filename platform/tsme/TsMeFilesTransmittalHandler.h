#pragma once
// A product module's share of the host's files transmittal: the module's editor
// reactor forwards the start of an operation and each file added to its set.
// The defaults do nothing.
class ITransmittalFile;
class ITransmittalOperation;

class TsMeFilesTransmittalHandler {
public:
    virtual ~TsMeFilesTransmittalHandler() = default;
    virtual void beginTransmittal(ITransmittalOperation* operation) {}
    virtual void addFileDependents(ITransmittalFile* file, ITransmittalOperation* operation) {}
    virtual void endTransmittal(ITransmittalOperation* operation) {}
};
