#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <tsdb/TsDbObject.h>

// Stands for an object whose class is not registered when its drawing is read. It keeps
// the class name and the filed bytes and writes them back unchanged.
class TsDbProxyObject : public TsDbObject {
    TSRX_DECLARE_MEMBERS(TsDbProxyObject);

    TsDbProxyObject() = default;

    const std::string& originalClassName() const { return m_className; }
    const std::vector<std::uint8_t>& originalData() const { return m_data; }
    void setOriginal(std::string className, std::vector<std::uint8_t> data);

    // Only the file filer can carry the unknown layout; other filers keep the bytes too
    // (undo, copy), so the proxy survives every filing unchanged.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;

private:
    std::string m_className;
    std::vector<std::uint8_t> m_data;
};
