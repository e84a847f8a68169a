#pragma once
// The rows and columns of one session as tables, the summary and charts see
// them: every object index in session order, and one column pair per
// available display strategy (registry order), repeated for each channel of
// the session (ascending) when the strategy is per channel.
#include <vector>

#include "XColumnPair.h"
#include "XString.h"

class XDataMeasurementSession;
class XMeasurementDisplayStrategyManager;

class XSessionColumnModel {
public:
    // Reads the session from the default library; XException 2210 when the
    // sample is not a measurement session.
    explicit XSessionColumnModel(UInt32 sessionID);
    XSessionColumnModel(const XDataMeasurementSession& session, UInt32 sessionID,
                        const XMeasurementDisplayStrategyManager& manager);

    UInt32 GetSessionID() const { return itsSessionID; }
    const std::vector<UInt32>& GetRows() const { return itsRows; }
    const std::vector<XColumnPair>& GetColumns() const { return itsColumns; }
    size_t GetChannelCount() const { return itsChannelCount; }

    // The pairs whose strategy applies to the kinds, in order, exact
    // duplicates dropped after their first occurrence.
    static std::vector<XColumnPair> FilterColumns(const std::vector<XColumnPair>& columns, UInt32 kinds);
    // The display name, followed by " [channel]" when the column has a
    // channel and the session more than one.
    static XString GetColumnHeading(const XColumnPair& column, size_t channelCount);

private:
    void Build(const XDataMeasurementSession& session, const XMeasurementDisplayStrategyManager& manager);

    UInt32 itsSessionID;
    std::vector<UInt32> itsRows;
    std::vector<XColumnPair> itsColumns;
    size_t itsChannelCount = 0;
};
