#pragma once
// Joins measurement sessions of one name (the parts a batch of jobs made of
// one image's timepoints) into one session.
#include <memory>
#include <vector>

class XDataMeasurementSession;

class XSessionJoiner {
public:
    // Rows of every part ordered by timepoint (their "Timepoint" value, else
    // the "(tN)" that ends their name; parts keep their order within a
    // timepoint), IDs from the session's counter, colours that followed the
    // old ID following the new one, columns of every part, and counters past
    // the objects (and past the parts').
    static std::unique_ptr<XDataMeasurementSession> Join(const std::vector<const XDataMeasurementSession*>& parts);
};
