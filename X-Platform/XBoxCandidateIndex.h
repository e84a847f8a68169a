#pragma once
// Finds, among a fixed list of boxes, those that may share a voxel with a
// query box: the boxes that overlap it or meet it at a face, edge or corner
// (the loose box pretest of the region tests, bounds taken as closed ranges).
// Candidates come back in ascending list order, so a loop over them visits the
// same pairs in the same order as a loop over the whole list that skips the
// boxes failing the pretest.
#include <vector>

#include "X3DRect.h"

class XBoxCandidateIndex {
public:
    explicit XBoxCandidateIndex(std::vector<X3DRect> boxes);

    size_t GetBoxCount() const { return itsBoxes.size(); }
    const X3DRect& GetBox(size_t i) const { return itsBoxes[i]; }

    // The loose pretest: false when the boxes are apart on some axis by at
    // least one voxel; boxes that only meet at a face pass.
    static bool BoxesMayMeet(const X3DRect& a, const X3DRect& b);

    // Replaces `candidates` with the ascending positions of the boxes that
    // pass BoxesMayMeet with `box`.
    void FindCandidates(const X3DRect& box, std::vector<UInt32>& candidates) const;

private:
    struct XCellRange {
        SInt64 itsFirst[3], itsLast[3];
    };
    bool GetCellRange(const X3DRect& box, XCellRange& range) const;
    size_t GetCellIndex(SInt64 x, SInt64 y, SInt64 z) const {
        return size_t((z * itsCells[1] + y) * itsCells[0] + x);
    }

    std::vector<X3DRect> itsBoxes;
    SInt64 itsOrigin[3] = {0, 0, 0};  // lowest bound of every box on each axis
    SInt64 itsCellSize[3] = {1, 1, 1};
    SInt64 itsCells[3] = {0, 0, 0};   // cell count per axis
    std::vector<UInt32> itsCellStart;  // box list of cell c: itsCellBoxes[start[c] .. start[c + 1])
    std::vector<UInt32> itsCellBoxes;
    std::vector<UInt32> itsLargeBoxes;  // boxes spanning too many cells, checked on every query
};
