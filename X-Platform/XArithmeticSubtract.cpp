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
    XProgress progress(GetProgressTotal((n + m + 1) * timepoints.size()), 3, 2000, false);

    const XString& nameOne = one->GetName();
    const XString& nameTwo = two->GetName();
    XArithmeticOutput subtracted(MakeOutputName(nameOne, "subtract", nameTwo));
    XArithmeticOutput remainders(MakeOutputName(nameOne, "subtract touching", nameTwo));
    XArithmeticOutput untouched(MakeOutputName(nameOne, "not subtracting", nameTwo));
    XArithmeticOutput twoAlone(MakeOutputName(nameTwo, "not touching", nameOne));

    const XTimepointRegions regionsOne(*one), regionsTwo(*two);
    std::vector<UInt32> candidates;
    for (double t : timepoints) {
        const auto& objectsOne = regionsOne.GetObjects(t);
        const auto& objectsTwo = regionsTwo.GetObjects(t);

        for (const XRegionMeasurementObject* object : objectsOne) {
            const X3DRegion& region = object->GetRegion();
            XMaskVolume working = region.MakeMask();
            bool cleared = false;
            {
                XLock lock(working, kLockReadWrite);
                const XHyperLayout<3, unsigned char> layout = XLayoutForVolumeTool::GetLayoutForVolume(working);
                regionsTwo.FindCandidates(t, region.GetBounds(), candidates);
                for (UInt32 j : candidates) cleared |= SubtractRegionFromMask(objectsTwo[j]->GetRegion(), layout);
            }
            if (cleared) {
                // One remainder, however many pieces the cut left; named by its ID in output 1.
                const X3DRegion remainder(working);
                if (!remainder.GetBounds().IsEmpty()) {
                    const SInt32 id = SInt32(subtracted.GetNextID());
                    XRegionMeasurementObject created(id, XString("Region " + std::to_string(id)), remainder);
                    MeasureNewObject(created, t);
                    subtracted.Add(created);
                    remainders.Add(created);
                }
            } else {
                std::unique_ptr<XMeasurementObject> copy = object->CloneObject();
                untouched.Add(*copy);
                subtracted.Add(*copy);
            }
            progress.Increment();
        }
        progress.Increment(UInt32(n - objectsOne.size()));

        for (const XRegionMeasurementObject* object : objectsTwo) {
            const X3DRegion& region = object->GetRegion();
            regionsOne.FindCandidates(t, region.GetBounds(), candidates);
            bool touches = false;
            for (UInt32 i : candidates)
                if ((touches = RegionsTouch(objectsOne[i]->GetRegion(), region))) break;
            if (!touches) twoAlone.AddCopy(*object);
            progress.Increment();
        }
        progress.Increment(UInt32(m - objectsTwo.size()));
    }
    StoreOutputs({&subtracted, &remainders, &untouched, &twoAlone}, progress);
}
