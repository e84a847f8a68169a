#pragma once
// One operation of session arithmetic: it reads two measurement sessions,
// compares their region objects timepoint by timepoint and stores new
// sessions beside session one. This base opens the inputs, chooses the
// strategies that measure new objects, gathers the timepoints and hands them
// to the concrete operation's DoOperation.
#include <functional>
#include <initializer_list>
#include <set>
#include <vector>

#include "XString.h"

class X3DRegion;
class XArithmeticHelper;
class XRegionMeasurementObject;
class XTimepointRegions;
class XArithmeticOutput;
class XProgress;
class XMeasurementObject;
class XMeasurementStrategy;

class XArithmeticOperation {
public:
    explicit XArithmeticOperation(XArithmeticHelper& helper);
    virtual ~XArithmeticOperation();
    XArithmeticOperation(const XArithmeticOperation&) = delete;
    XArithmeticOperation& operator=(const XArithmeticOperation&) = delete;

    // The name the operator list shows.
    virtual XString GetName() const = 0;

    void SetSessionOne(UInt32 id) { itsSessionOne = id; }
    void SetSessionTwo(UInt32 id) { itsSessionTwo = id; }
    UInt32 GetSessionOne() const { return itsSessionOne; }
    UInt32 GetSessionTwo() const { return itsSessionTwo; }

    // The whole run: XException 2210 when an input is not a measurement
    // session (nothing is stored then).
    void Perform();
    // Chooses the strategies that yield a measurement the input sessions hold.
    void PrepareStrategies();
    const std::vector<XMeasurementStrategy*>& GetStrategies() const { return itsStrategies; }
    // Builds and stores the output sessions for the ascending positive timepoints.
    virtual void DoOperation(const std::set<double>& timepoints) = 0;
    // Sets "Timepoint" to t and measures the object with the chosen strategies
    // that apply to regions.
    void MeasureNewObject(XMeasurementObject& object, double t);

    // The IDs the library gave the sessions the last run stored, in order.
    const std::vector<UInt32>& GetOutputSessionIDs() const { return itsOutputSessionIDs; }

    // The name of an output session: "first" word "second", each name in double quotes.
    static XString MakeOutputName(const XString& first, const XString& word, const XString& second);
    // The measuring timepoint of a "Timepoint" value: truncated toward zero;
    // 1 when the value is not a number, 0 below zero, the largest at most.
    static UInt32 GetContextTimepoint(double t);

protected:
    XArithmeticHelper& GetArithmeticHelper() const { return itsArithmeticHelper; }
    // Adds the output sessions, in order, under the parent of session one,
    // records their new IDs and advances the progress by one step.
    void StoreOutputs(std::initializer_list<XArithmeticOutput*> outputs, XProgress& progress);
    // A progress total, held within the 32 bits a progress counts.
    static UInt32 GetProgressTotal(UInt64 steps);
    // For XParallel::ForEach: advances the progress a step per item finished.
    static std::function<void(size_t)> ProgressTo(XProgress& progress);
    // visit(k, region, candidates) for each object, on every core: object k's
    // region and the positions in others.GetObjects(t) of the objects whose
    // boxes may meet it. The progress advances a step per object.
    using CandidateVisit =
        std::function<void(size_t k, const X3DRegion& region, const std::vector<UInt32>& candidates)>;
    static void ForEachWithCandidates(const std::vector<const XRegionMeasurementObject*>& objects,
                                      const XTimepointRegions& others, double t, XProgress& progress,
                                      const CandidateVisit& visit);
    // For each object, in the objects' order, whether test(candidate's region,
    // object's region) holds for any of its candidates among `others` at t.
    static std::vector<char> AnyCandidate(const std::vector<const XRegionMeasurementObject*>& objects,
                                          const XTimepointRegions& others, double t, XProgress& progress,
                                          const std::function<bool(const X3DRegion&, const X3DRegion&)>& test);

private:
    UInt32 itsSessionOne = 0;
    UInt32 itsSessionTwo = 0;
    std::vector<XMeasurementStrategy*> itsStrategies;
    XArithmeticHelper& itsArithmeticHelper;
    std::vector<UInt32> itsOutputSessionIDs;
};
