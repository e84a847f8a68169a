/*
 * Builds a session's table layout once, at construction. The rows are indices in session order,
 * and there is one column pair per available display strategy, repeated per channel for
 * per-channel strategies. The static helpers then filter these pairs and label them.
 */
#include "XSessionColumnModel.h"

#include <algorithm>

#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XMeasurementDisplayStrategyManager.h"

XSessionColumnModel::XSessionColumnModel(UInt32 sessionID) : itsSessionID(sessionID) {
    XDBGetSample<XDataMeasurementSession> session(sessionID);
    Build(*session, XMeasurementDisplayStrategyManager::GetManager());
}

XSessionColumnModel::XSessionColumnModel(const XDataMeasurementSession& session, UInt32 sessionID,
                                         const XMeasurementDisplayStrategyManager& manager)
    : itsSessionID(sessionID) {
    Build(session, manager);
}

void XSessionColumnModel::Build(const XDataMeasurementSession& session,
                                const XMeasurementDisplayStrategyManager& manager) {
    std::set<XString> channels = session.GetChannelNames();  // ascending
    itsChannelCount = channels.size();
    size_t count = session.GetRowCount();
    itsRows.resize(count);
    // Rows are the identity order 0..count-1. An empty session gets no columns at all, though its
    // channel count is still set.
    for (size_t i = 0; i < count; ++i) itsRows[i] = static_cast<UInt32>(i);
    if (count == 0) return;
    for (const XMeasurementDisplayStrategy* strategy : manager.GetAvailableStrategies(session)) {
        if (strategy->IsPerChannel()) {
            // Channels Green and Red, a per-channel strategy A and a plain strategy B give (Green,
            // A), (Red, A) and (empty, B).
            for (const XString& channel : channels) itsColumns.push_back(XColumnPair{channel, strategy});
        } else {
            itsColumns.push_back(XColumnPair{kEmptyString, strategy});
        }
    }
}

std::vector<XColumnPair> XSessionColumnModel::FilterColumns(const std::vector<XColumnPair>& columns, UInt32 kinds) {
    std::vector<XColumnPair> kept;
    for (const XColumnPair& column : columns) {
        if (!column.itsStrategy || !column.itsStrategy->AppliesTo(kinds)) continue;
        // A linear search keeps first occurrences in input order; duplicates are found by
        // XColumnPair equality.
        if (std::find(kept.begin(), kept.end(), column) != kept.end()) continue;
        kept.push_back(column);
    }
    return kept;
}

XString XSessionColumnModel::GetColumnHeading(const XColumnPair& column, size_t channelCount) {
    XString name = column.itsStrategy ? column.itsStrategy->GetDisplayName() : XString();
    // Two channels give "Mean [Red]". With one channel, or for a column without a channel, the
    // heading is just "Mean". A null strategy gives an empty name.
    if (column.itsChannelName.empty() || channelCount <= 1) return name;
    return XString(name + " [" + column.itsChannelName + "]");
}
