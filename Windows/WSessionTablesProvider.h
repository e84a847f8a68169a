#pragma once
// The module's side of XSessionTablesProtocol: its session tables for the
// host's output, the column choices, and the objects rows stand for.
#include "XSessionTablesProtocol.h"

class WSessionTablesProvider : public XSessionTablesProtocol {
public:
    std::unique_ptr<XSessionTableProtocol> MakeTable(Kind kind, UInt32 sessionID, UInt32 placeholderID) const override;
    UInt32 GetStatisticCount() const override;
    std::vector<XString> GetColumnDisplayNames(UInt32 sessionID) const override;
    XString GetHideShowColumnsSection() const override;
    bool LocateObject(const WHeaderTableWnd& table, SInt32 row, ObjectPlace& place) const override;
};
