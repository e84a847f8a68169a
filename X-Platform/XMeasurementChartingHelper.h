#pragma once
// Chart extraction: turns the selected objects of the shown measurement
// session into a chart sample of the library, added under the top view's
// insertion point in one "Extract Chart" undo step and shown in the library
// view. Measurement charts plot chosen measurements of the objects (one plot,
// one per timepoint or one per tracking ID); track charts plot the points of
// track objects (relative or absolute positions in micrometres, or heading
// and distance between consecutive points).
//
// The XY heading is a compass bearing in the image plane, clockwise from up
// (image rows grow downwards, so up is towards row 0): north 0, east 90,
// south 180, west 270, always in 0 <= h < 360.
#include <memory>
#include <vector>

#include "XMeasurementKey.h"
#include "XString.h"

class XContainedChartDataSource;
class XDataChart;
class XDataMeasurementSession;
class XMeasurementObject;
class XMemntSelectionProtocol;
class XTrackMeasurementObject;

class XMeasurementChartingHelper {
public:
    enum Organisation : UInt32 { kSinglePlot = 0, kPlotPerTimepoint = 1, kPlotPerTrackingID = 2 };
    enum TrackOption : UInt32 { kRelativePositions = 0, kAbsolutePositions = 1, kHeadingAndDistance = 2 };

    // Reads the session's chartable measurements. XException 2210 when the
    // source's session is not a measurement session.
    explicit XMeasurementChartingHelper(const XMemntSelectionProtocol& source);

    // One display name and one measurement key per chartable measurement.
    const std::vector<XString>& GetDisplayNames() const { return itsDisplayNames; }
    const std::vector<XMeasurementKey>& GetMeasurementKeys() const { return itsKeys; }
    // Whether the first selected object is a track.
    bool IsTrackChart() const { return itsTrackFlag; }
    // The position of the first measurement named "Timepoint" ("Tracking ID"), or -1.
    SInt32 IndexOfTimepoint() const;
    SInt32 IndexOfTrackingID() const;

    // Charts the measurements at `positions` of the lists; answers the new
    // chart's ID (0 after an internal error). XException kErrBadArgument for a
    // position or selected object that does not exist.
    UInt32 ExtractMeasurementsChart(const std::vector<UInt32>& positions, UInt32 organisation);
    // Charts the selected tracks; answers the new chart's ID (0 after an internal error).
    UInt32 ChartTracks(UInt32 option);

    // Whether the chart commands apply to the source's selection: the
    // charting module is signed in, a session is shown and objects are
    // selected, all of the first one's class (measurements) or all tracks.
    static bool CanExtractMeasurementsChart(const XMemntSelectionProtocol& source);
    static bool CanChartTracks(const XMemntSelectionProtocol& source);

    // `base` (cut to 200 characters) when no chart bears it, else `base`, a
    // blank and one more than the highest number that follows it in a chart's name.
    static XString MakeUniqueChartName(const XString& base);
    // The heading of a step, in degrees (see above for the XY bearing).
    static double GetXYHeading(double dx, double dy);
    static double GetXYZHeading(double dx, double dy, double dz);

private:
    std::unique_ptr<XContainedChartDataSource> BuildSinglePlot(const XDataMeasurementSession& session,
                                                               const std::vector<UInt32>& positions) const;
    std::unique_ptr<XContainedChartDataSource> BuildGroupedPlot(const XDataMeasurementSession& session,
                                                                const std::vector<UInt32>& positions,
                                                                const XString& grouping) const;
    void FillItem(XContainedChartDataSource& source, UInt32 series, UInt32 item, const XMeasurementObject& object,
                  const std::vector<UInt32>& positions) const;
    static void SetUpMeasurementAxes(XDataChart& chart);
    UInt32 ChartTrackPositions(bool relative);
    UInt32 ChartHeadings();
    // The selected tracks of the session, in selection order.
    std::vector<const XTrackMeasurementObject*> GetSelectedTracks(const XDataMeasurementSession& session) const;
    void AddTrackSeries(XContainedChartDataSource& source, const XTrackMeasurementObject& track, bool relative,
                        const double scale[3]) const;
    static void AddHeadingSeries(XContainedChartDataSource& source, const XTrackMeasurementObject& track);
    // Adds the chart under the top view's insertion point; 0 when there is no top view.
    static UInt32 AddChart(std::unique_ptr<XDataChart> chart);
    static void ShowChart(UInt32 chartID);
    // The selected objects' indices, each checked against the session.
    std::vector<UInt32> GetSelection(const XDataMeasurementSession& session) const;

    const XMemntSelectionProtocol& itsSource;
    std::vector<XString> itsDisplayNames;
    std::vector<XMeasurementKey> itsKeys;
    bool itsTrackFlag = false;
};
