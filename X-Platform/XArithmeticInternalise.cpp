/*
 * Sorts session two's objects by whether a session-one object contains them, timepoint by
 * timepoint. Each session-one object acts as a container and is tested in parallel against its
 * candidate objects from session two. The test records which objects it fully holds and collects
 * their voxels. The results are then read in container order, so the output order matches a
 * single-threaded run. Each held object gets a copy carrying the container's ID. Each container
 * that holds something gets one grouped union object, and a container that holds nothing is copied
 * into the empty output. Last, session two's objects that no container holds are copied into the
 * outside output.
 */
#include "XArithmeticInternalise.h"

#include "XArithmeticOutput.h"
#include "XDBGetSample.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XTimepointRegions.h"

void XArithmeticInternalise::DoOperation(const std::set<double>& timepoints) {
    XDBGetSample<XDataMeasurementSession> one(GetSessionOne()), two(GetSessionTwo());
    const UInt64 n = one->GetRowCount(), m = two->GetRowCount();
    // Each timepoint books n + m + 1 steps, capped by GetProgressTotal.
    XProgress progress(GetProgressTotal((n + m + 1) * timepoints.size()), 3, 2000, false);

    const XString& nameOne = one->GetName();
    const XString& nameTwo = two->GetName();
    XArithmeticOutput contained(MakeOutputName(nameOne, "containing objects from", nameTwo));
    XArithmeticOutput groups(MakeOutputName(nameOne, "containing object groups from", nameTwo));
    XArithmeticOutput empty(MakeOutputName(nameOne, "not containing any regions from", nameTwo));
    XArithmeticOutput outside(MakeOutputName(nameTwo, "not contained within", nameOne));

    const XTimepointRegions regionsOne(*one), regionsTwo(*two);
    for (double t : timepoints) {
        const auto& objectsOne = regionsOne.GetObjects(t);
        const auto& objectsTwo = regionsTwo.GetObjects(t);

        // Each container's tests against session two's objects, on every core;
        // the outputs are then made in the containers' order, as on one thread.
        std::vector<std::vector<UInt32>> held(objectsOne.size());
        std::vector<XRegionBufferList> collected(objectsOne.size());
        // Every object is tested, whether or not an earlier container holds it.
        ForEachWithCandidates(objectsOne, regionsTwo, t, progress,
                              [&](size_t k, const X3DRegion& region, const std::vector<UInt32>& candidates) {
                                  for (UInt32 j : candidates)
                                      if (RegionContainsCollecting(region, objectsTwo[j]->GetRegion(), collected[k]))
                                          held[k].push_back(j);
                              });
        for (size_t k = 0; k < objectsOne.size(); ++k) {
            const XRegionMeasurementObject* container = objectsOne[k];
            for (UInt32 j : held[k]) {
                std::unique_ptr<XMeasurementObject> copy = objectsTwo[j]->CloneObject();
                // An object held by two containers gives two copies, each with its own Parent ID.
                copy->SetValue(double(container->GetID()), "Parent ID");
                contained.Add(*copy);
            }
            const XRegionBufferList& members = collected[k];
            if (!members.empty()) {
                const SInt32 id = SInt32(groups.GetNextID());
                XRegionMeasurementObject group(id, XString("Region " + std::to_string(id)),
                                               XRegionVoxelTests::MakeUnionRegion(members));
                MeasureNewObject(group, t);
                // Objects is set to the number of objects held. For example, three held objects
                // give 3.
                group.SetValue(double(members.size()), "Objects");
                groups.Add(group);
            } else {
                empty.AddCopy(*container);
            }
            // These buffers are used only for the group, so they are cleared once it has been
            // made.
            collected[k].clear();
        }
        // Objects that are not at this timepoint still count, so session one always adds n steps.
        progress.Increment(UInt32(n - objectsOne.size()));

        // AnyCandidate passes the session-one region as the container. An object is outside when
        // no candidate contains it.
        const std::vector<char> inside = AnyCandidate(objectsTwo, regionsOne, t, progress, RegionContains);
        for (size_t k = 0; k < objectsTwo.size(); ++k)
            if (!inside[k]) outside.AddCopy(*objectsTwo[k]);
        progress.Increment(UInt32(m - objectsTwo.size()));
    }
    StoreOutputs({&contained, &groups, &empty, &outside}, progress);
}
