#pragma once
// The application's measuring task: makes a new measurement session in an
// image sample's "Measurement Sessions" folder from the objects found in the
// sample's image, and measures every object with the registered strategies
// that apply to it.
//
// Objects come from a label image (every non-zero label value at a
// timepoint is one region, "Label 17 (t2)"), from a threshold on one channel
// (the connected sets of voxels at or above it, 26-connected, of a minimum
// size, "Object 3 (t1)"), from a CSV file of tracked spots (one track
// object per track, "Track 5"), or from an SWC or JSON file of traced lines
// (one polyline object per line, "Line 2"). Object IDs come from the
// session's counter.
//
// Objects are found and measured first, from the dataset's shared volumes,
// under a progress display (Ctrl-C stops the work); the session is then
// stored, with the folder when it is new, as one undo step. A failure at any
// point leaves the library as it was.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "X3DRegion.h"
#include "XMeasurementSessionBuilderProtocol.h"
#include "XStrategyChoice.h"
#include "XString.h"

class XDataSample;
class XImageDataset;
class XMeasurementStrategyRegistryProtocol;

class XMeasuringTask {
public:
    struct Result {
        UInt32 itsSessionID = 0;
        UInt32 itsObjectCount = 0;
        // The strategies that measured the objects, in registry order.
        std::vector<XMeasurementStrategyProtocol*> itsStrategies;
        // Track import: spots of the file that belong to no track.
        UInt64 itsUntrackedSpots = 0;
    };

    // A task on an image sample of the default library. XException
    // kErrNoSuchSample, or kErrWrongSampleClass when it is no image sample.
    explicit XMeasuringTask(UInt32 imageSampleID);
    ~XMeasuringTask();
    XMeasuringTask(const XMeasuringTask&) = delete;
    XMeasuringTask& operator=(const XMeasuringTask&) = delete;

    UInt32 GetImageSampleID() const { return itsImageSampleID; }
    const XImageDataset& GetDataset() const { return *itsDataset; }
    // kSourceData2D when the dataset is one plane deep, else kSourceData3D.
    UInt32 GetDimension() const;

    // Finds and measures objects only at these timepoints (from 1, ascending,
    // none twice; default: every one), so that the timepoints of one image can
    // be measured by separate jobs. Names, IDs in order and values are those
    // that measuring every timepoint gives for them.
    void SetTimepoints(std::vector<UInt32> timepoints) { itsTimepoints = std::move(timepoints); }
    // A timepoint list as commands take it, "1-3,7", checked against the
    // dataset's timepoints and returned ascending without repeats.
    // XException kErrBadArgument for anything else.
    std::vector<UInt32> ParseTimepoints(const std::string& text) const;

    // Narrows the strategies to the user's choice (default: all that apply).
    void SetStrategyChoice(const XStrategyChoice& choice) { itsChoice = choice; }
    // The registered strategies that measure objects of a kind
    // (kSourceDataVolume, kSourceDataTrack) in this dataset, narrowed by the
    // choice. XException kErrBadArgument when a chosen entry does not apply.
    std::vector<XMeasurementStrategyProtocol*> GetStrategies(UInt32 objectKind) const;

    // A region object per non-zero label of each timepoint of a label image
    // of the dataset's size and timepoints (one channel, whole-number voxels).
    Result MeasureLabels(const std::filesystem::path& labelImage, const XString& sessionName);
    // A region object per connected set of voxels of `channel` (from 1) with
    // values of `threshold` or more and at least `minimumVoxels` voxels, at
    // each timepoint.
    Result FindObjects(UInt32 channel, double threshold, UInt64 minimumVoxels, const XString& sessionName);
    // A track object per track of a CSV file of spots (XTrackCsvReader), its
    // "Tracking ID" the file's track ID, coloured by it. Every spot must lie
    // in the image and at one of its timepoints.
    Result ImportTracks(const std::filesystem::path& csvFile, const XString& sessionName);

    // How the positions of a line file are read: in the file format's own
    // unit (micrometres for SWC, voxels for JSON), in voxels, or in
    // micrometres through the image's calibration.
    enum class LineUnits { kFormatDefault, kVoxels, kMicrometres };
    // A polyline object per line graph of an SWC or JSON file
    // (XLineGraphReader), named as the file names it or "Line 3" after its
    // place in the file, each node at the voxel nearest its position, and
    // coloured by its ID. Its "Timepoint" is the file's for the entry, else
    // `timepoint` (from 1). Every node must lie in the image.
    Result ImportLines(const std::filesystem::path& file, const XString& sessionName, LineUnits units,
                       UInt32 timepoint);

    // What a result made, for the user: the session's ID, name and object
    // count and the strategies that measured (UTF-8, two lines).
    static std::string DescribeResult(const Result& result);

    // The strategy registry the module publishes in the host data registry.
    // XException when no module has published one.
    static XMeasurementStrategyRegistryProtocol& GetRegistry();
    // Whether a strategy measures objects of a kind on data of a dimension
    // (kSourceData2D or kSourceData3D); a strategy naming no dimension
    // measures on data of any.
    static bool Applies(const XMeasurementStrategyProtocol& strategy, UInt32 objectKind, UInt32 dimension);

private:
    using XNamedRegion = XMeasurementSessionBuilderProtocol::NamedRegion;
    // The regions found at a timepoint.
    using XRegionFinder = std::function<std::vector<XNamedRegion>(UInt32 timepoint)>;

    static bool ReadsIntensities(const std::vector<XMeasurementStrategyProtocol*>& strategies);
    // The bytes of all channels of one timepoint.
    UInt64 TimepointChannelBytes() const;
    // XException(kErrImageFile) when one timepoint's channels exceed the memory limit.
    void CheckTimepointFitsMemory() const;
    // Finds the regions of every timepoint, measures them with the strategies and stores the session.
    Result MeasureRegions(const std::vector<XMeasurementStrategyProtocol*>& strategies, const XRegionFinder& find,
                          const XString& sessionName, const XString& undoName);
    // A new session to fill, from the module. XException when no module is loaded.
    static std::unique_ptr<XMeasurementSessionBuilderProtocol> NewSession(const XString& name);
    // Stores the session in the sample's sessions folder as one undo step; its ID.
    UInt32 StoreSession(std::unique_ptr<XDataSample> session, const XString& undoName) const;

    UInt32 itsImageSampleID;
    std::unique_ptr<XImageDataset> itsDataset;
    XStrategyChoice itsChoice;
    std::vector<UInt32> itsTimepoints;
};
