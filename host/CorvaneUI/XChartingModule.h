#pragma once
// The host's charting module: chart samples, their views and export. The
// programs sign it in at start; other modules look for its signature before
// they offer chart commands.
#include "XSignatureModule.h"

class XChartingModule : public XSignatureModule {
public:
    static constexpr UInt32 kSignature = 0x537573A8;

    XChartingModule() : XSignatureModule(kSignature, "Charting") {}
};

// Signs a charting module in for its lifetime (the programs and tests use it).
class XScopedChartingModule {
public:
    XScopedChartingModule();
    ~XScopedChartingModule();
    XScopedChartingModule(const XScopedChartingModule&) = delete;
    XScopedChartingModule& operator=(const XScopedChartingModule&) = delete;

private:
    XChartingModule itsModule;
};
