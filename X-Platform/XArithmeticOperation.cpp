/*
 * Holds the work shared by all the arithmetic operations. Perform chooses the measurement
 * strategies and gathers the positive timepoints of both sessions, and only then calls the
 * subclass's DoOperation. The helpers build quoted output names and limit timepoints and step
 * counts to UInt32. They also measure new objects, and store the outputs as derived samples under
 * the parent of session one. ForEachWithCandidates runs a visit for each object in parallel, using
 * candidates found by bounds, and AnyCandidate builds on it. Both report progress through
 * ProgressTo, which turns a running count of finished objects into increments.
 */
#include "XArithmeticOperation.h"

#include <algorithm>

#include <cmath>
#include <limits>
#include <memory>

#include "CorvaneInternalError.h"
#include "XArithmeticHelper.h"
#include "XArithmeticOutput.h"
#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XMeasurementContext.h"
#include "XMeasurementStrategy.h"
#include "XParallel.h"
#include "XTimepointRegions.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"

namespace {
const XString kTimepoint = "Timepoint";
}

XArithmeticOperation::XArithmeticOperation(XArithmeticHelper& helper) : itsArithmeticHelper(helper) {}

XArithmeticOperation::~XArithmeticOperation() = default;

XString XArithmeticOperation::MakeOutputName(const XString& first, const XString& word, const XString& second) {
    // For example, A, touching and B give "A" touching "B", with both session names in quotes.
    return "\"" + first + "\" " + word + " \"" + second + "\"";
}

UInt32 XArithmeticOperation::GetContextTimepoint(double t) {
    // NaN maps to 1, zero or below maps to 0, and values too large for UInt32 map to its maximum.
    // Anything else is cut to a whole number, so 2.7 gives 2.
    if (std::isnan(t)) return 1;
    if (t <= 0.0) return 0;
    if (t >= double(std::numeric_limits<UInt32>::max())) return std::numeric_limits<UInt32>::max();
    return UInt32(t);
}

UInt32 XArithmeticOperation::GetProgressTotal(UInt64 steps) {
    // Step counts above the UInt32 maximum are capped there, so a very large total cannot wrap
    // round.
    return UInt32(std::min<UInt64>(steps, std::numeric_limits<UInt32>::max()));
}

void XArithmeticOperation::Perform() {
    std::set<double> timepoints;
    {
        XDBGetSample<XDataMeasurementSession> one(itsSessionOne), two(itsSessionTwo);
        PrepareStrategies();
        for (const XDataMeasurementSession* session : {one.Get(), two.Get()})
            for (size_t row = 0; row < session->GetRowCount(); ++row) {
                const double t = session->GetRow(row)->GetValue(kTimepoint);
                // Only positive timepoints are kept, so NaN, zero and negative values are skipped.
                // The set merges duplicates and keeps them in ascending order.
                if (t > 0.0) timepoints.insert(t);
            }
    }
    DoOperation(timepoints);
}

void XArithmeticOperation::PrepareStrategies() {
    // Measuring the probe objects runs with progress silenced.
    XProgressDisabler quiet;
    XDBGetSample<XDataMeasurementSession> one(itsSessionOne), two(itsSessionTwo);
    std::set<XString> names = one->GetMeasurementNames();
    names.merge(two->GetMeasurementNames());
    itsArithmeticHelper.SelectStrategies(names, itsStrategies);
}

void XArithmeticOperation::MeasureNewObject(XMeasurementObject& object, double t) {
    XAssertAt(itsArithmeticHelper.GetVSP() != 0, "XArithmeticOperation", __LINE__);
    // The Timepoint value is set even when there is no source to measure against.
    object.SetValue(t, kTimepoint);
    const XVolumeSelectionProtocol* source = itsArithmeticHelper.GetVSP();
    if (!source) return;
    const XMeasurementContext context(source, GetContextTimepoint(t));
    for (XMeasurementStrategy* strategy : itsStrategies)
        if (strategy->SupportsSourceData(kSourceDataVolume)) strategy->Measure(object, context);
}

void XArithmeticOperation::StoreOutputs(std::initializer_list<XArithmeticOutput*> outputs, XProgress& progress) {
    XSampleDB& db = XSampleDB::GetDB();
    // Every output is stored under the same parent as session one.
    const UInt32 parent = db.GetNormalParent(itsSessionOne);
    itsOutputSessionIDs.clear();
    for (XArithmeticOutput* output : outputs)
        itsOutputSessionIDs.push_back(db.AddSample(output->Release(), parent, -1, XSampleDB::kChildTypeDerived));
    progress.Increment();
}

std::function<void(size_t)> XArithmeticOperation::ProgressTo(XProgress& progress) {
    // The last reported count is held through a shared_ptr, so every copy of the callable shares
    // it. Each call adds only the difference: if 3 were reported and 7 are now finished, it adds
    // 4.
    return [&progress, reported = std::make_shared<size_t>(0)](size_t finished) {
        progress.Increment(UInt32(finished - *reported));
        *reported = finished;
    };
}

void XArithmeticOperation::ForEachWithCandidates(const std::vector<const XRegionMeasurementObject*>& objects,
                                                 const XTimepointRegions& others, double t, XProgress& progress,
                                                 const CandidateVisit& visit) {
    XParallel::ForEach(
        objects.size(),
        [&](size_t k) {
            const X3DRegion& region = objects[k]->GetRegion();
            std::vector<UInt32> candidates;
            // Candidates are found only from this region's bounds. The visit must do the exact
            // voxel test.
            others.FindCandidates(t, region.GetBounds(), candidates);
            visit(k, region, candidates);
        },
        ProgressTo(progress));
}

std::vector<char> XArithmeticOperation::AnyCandidate(const std::vector<const XRegionMeasurementObject*>& objects,
                                                     const XTimepointRegions& others, double t, XProgress& progress,
                                                     const std::function<bool(const X3DRegion&, const X3DRegion&)>& test) {
    // vector<char> is used because parallel writes to separate entries of a vector<bool> could
    // share bits.
    std::vector<char> answers(objects.size(), 0);
    const std::vector<const XRegionMeasurementObject*>& othersAtT = others.GetObjects(t);
    ForEachWithCandidates(objects, others, t, progress,
                          [&](size_t k, const X3DRegion& region, const std::vector<UInt32>& candidates) {
                              // any_of stops at the first match. The other object's region is
                              // passed first and this object's region second.
                              answers[k] = std::any_of(candidates.begin(), candidates.end(), [&](UInt32 i) {
                                  return test(othersAtT[i]->GetRegion(), region);
                              });
                          });
    return answers;
}
