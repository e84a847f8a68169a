/*
 * Subtracts session two from session one at each timepoint. Every session-one object's region
 * becomes a mask, and its session-two candidates are cleared from that mask on every core. A
 * serial pass then turns each result into a new object, a copy or nothing. Session-two objects
 * that touch no session-one object are copied to their own output, and the four outputs are stored
 * together after the last timepoint.
 */
#include "XArithmeticSubtract.h"

#include "XArithmeticOutput.h"
#include "XDBGetSample.h"
#include "XLayoutForVolumeTool.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XTimepointRegions.h"

void XArithmeticSubtract::DoOperation(const std::set<double>& timepoints) {
    XDBGetSample<XDataMeasurementSession> one(GetSessionOne()), two(GetSessionTwo());
    const UInt64 n = one->GetRowCount(), m = two->GetRowCount();
    // Each timepoint counts n + m steps: the parallel passes advance one step per object present
    // at t, and the Increment calls below make up the rest; with n = 10 and 4 objects at t, 4
    // steps come from the pass and 6 from the padding.
    XProgress progress(GetProgressTotal((n + m + 1) * timepoints.size()), 3, 2000, false);

    const XString& nameOne = one->GetName();
    const XString& nameTwo = two->GetName();
    XArithmeticOutput subtracted(MakeOutputName(nameOne, "subtract", nameTwo));
    XArithmeticOutput remainders(MakeOutputName(nameOne, "subtract touching", nameTwo));
    XArithmeticOutput untouched(MakeOutputName(nameOne, "not subtracting", nameTwo));
    XArithmeticOutput twoAlone(MakeOutputName(nameTwo, "not touching", nameOne));

    const XTimepointRegions regionsOne(*one), regionsTwo(*two);
    for (double t : timepoints) {
        const auto& objectsOne = regionsOne.GetObjects(t);
        const auto& objectsTwo = regionsTwo.GetObjects(t);

        // Each object's mask less every session-two object, on every core;
        // the outputs are then made in the objects' order, as on one thread.
        std::vector<XMaskVolume> working(objectsOne.size());
        // This is char rather than bool because std::vector<bool> packs bits, while each worker
        // here writes only its own byte.
        std::vector<char> cut(objectsOne.size(), 0);
        ForEachWithCandidates(
            objectsOne, regionsTwo, t, progress,
            [&](size_t k, const X3DRegion& region, const std::vector<UInt32>& candidates) {
                working[k] = region.MakeMask();
                bool cleared = false;
                {
                    XLock lock(working[k], kLockReadWrite);
                    const XHyperLayout<3, unsigned char> layout = XLayoutForVolumeTool::GetLayoutForVolume(working[k]);
                    for (UInt32 j : candidates) cleared |= SubtractRegionFromMask(objectsTwo[j]->GetRegion(), layout);
                }
                cut[k] = cleared;
                if (!cleared) working[k] = XMaskVolume();  // the object is copied whole
            });
        for (size_t k = 0; k < objectsOne.size(); ++k) {
            if (cut[k]) {
                // One remainder, however many pieces the cut left; named by its ID in output 1.
                const X3DRegion remainder(working[k]);
                working[k] = XMaskVolume();
                // Empty bounds mean the cut removed every voxel, so the object appears in no
                // output.
                if (!remainder.GetBounds().IsEmpty()) {
                    // The ID comes from output 1's counter, which Add hands out next, so the name
                    // matches the object's ID there; remainders.Add then renumbers the object with
                    // its own counter, but the name keeps the output-1 number.
                    const SInt32 id = SInt32(subtracted.GetNextID());
                    XRegionMeasurementObject created(id, XString("Region " + std::to_string(id)), remainder);
                    MeasureNewObject(created, t);
                    subtracted.Add(created);
                    remainders.Add(created);
                }
            } else {
                std::unique_ptr<XMeasurementObject> copy = objectsOne[k]->CloneObject();
                untouched.Add(*copy);
                subtracted.Add(*copy);
            }
        }
        progress.Increment(UInt32(n - objectsOne.size()));

        const std::vector<char> touches = AnyCandidate(objectsTwo, regionsOne, t, progress, RegionsTouch);
        for (size_t k = 0; k < objectsTwo.size(); ++k)
            if (!touches[k]) twoAlone.AddCopy(*objectsTwo[k]);
        progress.Increment(UInt32(m - objectsTwo.size()));
    }
    StoreOutputs({&subtracted, &remainders, &untouched, &twoAlone}, progress);
}
