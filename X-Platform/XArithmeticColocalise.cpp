/*
 * Sorts the region objects of two sessions by whether they touch, timepoint by timepoint. For each
 * timepoint, session one's objects are first tested in parallel against candidate objects of
 * session two, and the voxels each pair has in common are collected along the way. The parallel
 * results are then read in object order, so every output gets its objects in the same order a
 * single thread would give. Session two's objects are next tested against session one without
 * collecting anything. Each collected common region is split into connected pieces, and each piece
 * is measured as a new object. All four outputs are stored in one final step.
 */
#include "XArithmeticColocalise.h"

#include "X3DObjectFinder.h"
#include "XArithmeticOutput.h"
#include "XDBGetSample.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XTimepointRegions.h"

void XArithmeticColocalise::DoOperation(const std::set<double>& timepoints) {
    XDBGetSample<XDataMeasurementSession> one(GetSessionOne()), two(GetSessionTwo());
    const UInt64 n = one->GetRowCount(), m = two->GetRowCount();
    // Each timepoint books n + 2m progress steps, capped by GetProgressTotal. For example, n = 10,
    // m = 4 and 3 timepoints give 54.
    XProgress progress(GetProgressTotal((n + 2 * m) * timepoints.size()), 1, 2000, false);

    const XString& nameOne = one->GetName();
    const XString& nameTwo = two->GetName();
    XArithmeticOutput touching(MakeOutputName(nameOne, "touching", nameTwo));
    XArithmeticOutput oneAlone(MakeOutputName(nameOne, "not touching", nameTwo));
    XArithmeticOutput twoAlone(MakeOutputName(nameTwo, "not touching", nameOne));
    XArithmeticOutput overlapping(MakeOutputName(nameOne, "overlapping", nameTwo));

    // Both region indexes are built once and then reused for every timepoint.
    const XTimepointRegions regionsOne(*one), regionsTwo(*two);
    XRegionBufferList overlaps;
    for (double t : timepoints) {
        // The buffers from the previous timepoint were moved out on the last pass, so clearing
        // here means only this timepoint's common voxels get split into pieces.
        overlaps.clear();
        const auto& objectsOne = regionsOne.GetObjects(t);
        const auto& objectsTwo = regionsTwo.GetObjects(t);

        // Every pair of session one's object with a session-two object leaves
        // its common voxels in the overlap list. The pairs are tested on every
        // core; the results are taken in the objects' order, as on one thread.
        std::vector<XRegionBufferList> found(objectsOne.size());
        // vector<char> is used because vector<bool> packs its flags into shared bits, and parallel
        // writes to different k would then touch the same memory.
        std::vector<char> touchesOne(objectsOne.size(), 0);
        ForEachWithCandidates(objectsOne, regionsTwo, t, progress,
                              [&](size_t k, const X3DRegion& region, const std::vector<UInt32>& candidates) {
                                  // Because of |=, every candidate is still tested after the first
                                  // hit, so the common voxels are collected from each touching
                                  // pair and not only the first.
                                  bool touches = false;
                                  for (UInt32 j : candidates)
                                      touches |= RegionsTouchCollectingOverlap(region, objectsTwo[j]->GetRegion(), found[k]);
                                  touchesOne[k] = touches;
                              });
        // The objects are read back in index order, so the output order does not depend on how the
        // parallel work was scheduled.
        for (size_t k = 0; k < objectsOne.size(); ++k) {
            (touchesOne[k] ? touching : oneAlone).AddCopy(*objectsOne[k]);
            for (auto& buffer : found[k]) overlaps.push_back(std::move(buffer));
        }
        // Objects that are not at this timepoint still count, so session one always adds n steps
        // per timepoint.
        progress.Increment(UInt32(n - objectsOne.size()));

        // This pass uses the plain test, because every touching pair already gave up its common
        // voxels in the first pass.
        const std::vector<char> touchesTwo = AnyCandidate(objectsTwo, regionsOne, t, progress, RegionsTouch);
        for (size_t k = 0; k < objectsTwo.size(); ++k) (touchesTwo[k] ? touching : twoAlone).AddCopy(*objectsTwo[k]);
        progress.Increment(UInt32(m - objectsTwo.size()));

        // Each connected piece of each pair's common voxels becomes a new object.
        for (const std::unique_ptr<XRegionBuffer>& buffer : overlaps) {
            const X3DRegion common = XRegionVoxelTests::MakeRegion(*buffer);
            std::vector<X3DRegion> pieces;
            {
                // The object finder's own progress is silenced while it runs, so it does not
                // disturb the operation's progress display.
                XProgressDisabler quiet;
                pieces = X3DObjectFinder().ApplyTool(common);
            }
            for (const X3DRegion& piece : pieces) {
                // Pieces with empty bounds are skipped, so they do not use up an ID.
                if (piece.GetBounds().IsEmpty()) continue;
                // The ID comes from the output's counter and is also used in the name. For
                // example, ID 7 gives "Region 7".
                const SInt32 id = SInt32(overlapping.GetNextID());
                XRegionMeasurementObject created(id, XString("Region " + std::to_string(id)), piece);
                // This sets the Timepoint value to t before the new object is measured.
                MeasureNewObject(created, t);
                overlapping.Add(created);
            }
            // One step is added for each common-voxel buffer, however many pieces it produced.
            progress.Increment();
        }
    }
    // The four sessions are stored in this order: touching, one alone, two alone, overlapping.
    StoreOutputs({&touching, &oneAlone, &twoAlone, &overlapping}, progress);
}
