#include "XArithmeticInternalise.h"

#include "XArithmeticOutput.h"
#include "XDBGetSample.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XTimepointRegions.h"

void XArithmeticInternalise::DoOperation(const std::set<double>& timepoints) {
    XDBGetSample<XDataMeasurementSession> one(GetSessionOne()), two(GetSessionTwo());
    const UInt64 n = one->GetRowCount(), m = two->GetRowCount();
    XProgress progress(GetProgressTotal((n + m + 1) * timepoints.size()), 3, 2000, false);

    const XString& nameOne = one->GetName();
    const XString& nameTwo = two->GetName();
    XArithmeticOutput contained(MakeOutputName(nameOne, "containing objects from", nameTwo));
    XArithmeticOutput groups(MakeOutputName(nameOne, "containing object groups from", nameTwo));
    XArithmeticOutput empty(MakeOutputName(nameOne, "not containing any regions from", nameTwo));
    XArithmeticOutput outside(MakeOutputName(nameTwo, "not contained within", nameOne));

    const XTimepointRegions regionsOne(*one), regionsTwo(*two);
    XRegionBufferList members;
    std::vector<UInt32> candidates;
    for (double t : timepoints) {
        const auto& objectsOne = regionsOne.GetObjects(t);
        const auto& objectsTwo = regionsTwo.GetObjects(t);

        for (const XRegionMeasurementObject* container : objectsOne) {
            members.clear();
            const X3DRegion& region = container->GetRegion();
            // Every object is tested, whether or not an earlier container holds it.
            regionsTwo.FindCandidates(t, region.GetBounds(), candidates);
            for (UInt32 j : candidates) {
                const XRegionMeasurementObject* inner = objectsTwo[j];
                if (!RegionContainsCollecting(region, inner->GetRegion(), members)) continue;
                std::unique_ptr<XMeasurementObject> copy = inner->CloneObject();
                copy->SetValue(double(container->GetID()), "Parent ID");
                contained.Add(*copy);
            }
            if (!members.empty()) {
                const SInt32 id = SInt32(groups.GetNextID());
                XRegionMeasurementObject group(id, XString("Region " + std::to_string(id)),
                                               XRegionVoxelTests::MakeUnionRegion(members));
                MeasureNewObject(group, t);
                group.SetValue(double(members.size()), "Objects");
                groups.Add(group);
            } else {
                empty.AddCopy(*container);
            }
            progress.Increment();
        }
        progress.Increment(UInt32(n - objectsOne.size()));

        for (const XRegionMeasurementObject* object : objectsTwo) {
            const X3DRegion& region = object->GetRegion();
            regionsOne.FindCandidates(t, region.GetBounds(), candidates);
            bool isContained = false;
            for (UInt32 i : candidates)
                if ((isContained = RegionContains(objectsOne[i]->GetRegion(), region))) break;
            if (!isContained) outside.AddCopy(*object);
            progress.Increment();
        }
        progress.Increment(UInt32(m - objectsTwo.size()));
    }
    StoreOutputs({&contained, &groups, &empty, &outside}, progress);
}
