/*
 * Builds chart samples from the selected objects of a measurement session: measurement charts
 * whose dimensions are chosen chartable columns, and track charts of node positions or step
 * headings. The constructor gathers the chartable columns into two parallel lists, display names
 * and measurement keys, and the extraction methods take positions that index both. Each extraction
 * re-reads and re-checks the selection, fills a contained data source, wraps it in a chart with a
 * unique name and sets its axes. It then adds the chart at the top view's insertion point inside
 * an undo step and shows it in the library view. The static Can... checks decide whether the chart
 * commands apply to a source at all.
 */
#include "XMeasurementChartingHelper.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <map>
#include <typeinfo>

#include "CorvaneInternalError.h"
#include "XChartingModule.h"
#include "XDBGetSample.h"
#include "XDataChart.h"
#include "XDataFloat.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XGetCalibrationTool.h"
#include "XLibraryView.h"
#include "XMeasurementDisplayStrategy.h"
#include "XMemntSelectionProtocol.h"
#include "XModuleManager.h"
#include "XPolyLineMeasurementObject.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XSessionColumnModel.h"
#include "XSourceData.h"
#include "XTime.h"
#include "XTrackMeasurementObject.h"
#include "XUndoSample.h"
#include "XView.h"
#include "XViewManager.h"

// Assertion failures are reported under this helper's tag with the caller's marker number.
#define XChartAssert(expr, line) XAssertAt(expr, "XMeasurementChartingHelper", line)

namespace {

constexpr const char* kExtractingMessage = "Extracting chart data...";
constexpr const char* kUndoName = "Extract Chart";
constexpr const char* kTrackSourceName = "Track Points";
// These three names are matched against measurement keys and dimension names, so time dimensions,
// timepoint axes and grouping are only recognised when the columns carry exactly these names.
constexpr const char* kTimeName = "Time";
constexpr const char* kTimepointName = "Timepoint";
constexpr const char* kTrackingIDName = "Tracking ID";
// Chart names are cut to this many characters before any number suffix is added.
constexpr size_t kMaxChartNameLength = 200;
constexpr double kPi = 3.141592653589793;
constexpr double kDegrees = 180.0 / kPi;

// NaN and infinities are charted as 0.
double Finite(double value) { return std::isfinite(value) ? value : 0.0; }

// The difference of two signed 32-bit coordinates as a signed 32-bit number (wrapping).
SInt32 Difference(SInt32 a, SInt32 b) { return static_cast<SInt32>(static_cast<UInt32>(a) - static_cast<UInt32>(b)); }

// The image sample a session was measured on: the sample above the
// "Measurement Sessions" folder that holds it, or the session's parent itself.
UInt32 GetMeasuredSample(XSampleDB& db, UInt32 sessionID) {
    // A session with no parent gives 0, which GetCalibration turns into an uncalibrated 1.0.
    const UInt32 parent = db.GetNormalParent(sessionID);
    // Both the folder version and its exact name must match; any other parent is taken to be the
    // measured image itself.
    if (parent && db.GetSampleVersion(parent).IsA(XDataFolder::kVersion) &&
        db.GetSampleName(parent) == XDataFolder::kMeasurementSessionsName)
        return db.GetNormalParent(parent);
    return parent;
}

// The calibration value named `name` among the sample's children, or 1.0.
// XException 2210 when the child of that name is not a number sample.
double GetCalibration(XSampleDB& db, UInt32 sampleID, const char* name) {
    // Sample 0 means no image, so the axis keeps a scale of 1.0.
    if (!sampleID) return 1.0;
    const UInt32 child = db.GetSampleChild(sampleID, name, 0);
    if (!child) return 1.0;
    // The child is opened as a number sample, and its value is used unchanged as the axis scale.
    return XDBGetSample<XDataFloat>(child)->GetValue();
}

bool IsChartingModuleSignedIn() {
    return XModuleManager::GetModuleManager().FindModuleWithSignature(XChartingModule::kSignature) != nullptr;
}

// The selected objects of the source's session when the chart commands may
// look at them (module signed in, a session shown, indices valid), else none.
std::vector<const XMeasurementObject*> GetCommandSelection(const XMemntSelectionProtocol& source,
                                                           std::shared_ptr<void>& keep) {
    std::vector<const XMeasurementObject*> objects;
    // A session ID of 0 means no session is shown.
    if (!IsChartingModuleSignedIn() || source.GetSessionID() == 0) return objects;
    // The session is handed to the caller through `keep`, so the returned object pointers, which
    // come from its rows, stay usable while the caller holds it.
    auto session = std::make_shared<XDBGetSample<XDataMeasurementSession>>(source.GetSessionID());
    keep = session;
    std::vector<UInt32> indices;
    source.GetSelectedObjects(indices);
    for (UInt32 index : indices) {
        // A single out-of-range index voids the whole selection rather than just that index, which
        // disables the commands.
        if (index >= (*session)->GetRowCount()) return {};
        objects.push_back((*session)->GetRow(index));
    }
    return objects;
}

// Sets the four axis properties of a dimension from an axis.
void SetAxisProperties(XDataChart& chart, SInt32 dimension, double minimum, double maximum, double major,
                       double minor) {
    chart.SetDimensionProperty(dimension, XDataChart::kPropertyMinimum, minimum);
    chart.SetDimensionProperty(dimension, XDataChart::kPropertyMaximum, maximum);
    chart.SetDimensionProperty(dimension, XDataChart::kPropertyMajorInterval, major);
    chart.SetDimensionProperty(dimension, XDataChart::kPropertyMinorInterval, minor);
}

// Shifts a time dimension to start at 0 and gives it the unit that suits its span.
void SetUpTimeDimension(XDataChart& chart, UInt32 dimension) {
    // Minimum and maximum are read before the shift, so the span below is that of the original
    // values.
    const double minimum = chart.GetDataSource().GetDimensionMinimum(dimension);
    const double maximum = chart.GetDataSource().GetDimensionMaximum(dimension);
    std::unique_ptr<XContainedChartDataSource> shifted = chart.GetDataSource().Copy();
    // A non-finite minimum, as on an empty dimension, leaves the values unshifted.
    if (std::isfinite(minimum))
        for (UInt32 s = 0; s < shifted->GetSeriesCount(); ++s)
            for (UInt32 i = 0; i < shifted->GetItemCount(s); ++i)
                shifted->SetValue(s, i, dimension, shifted->GetValue(s, i, dimension) - minimum);
    // The shifted copy replaces the chart's data source, so references to the previous source must
    // not be used after this.
    chart.AttachDataSource(std::move(shifted));

    double span = maximum - minimum;
    // An empty or non-finite span counts as 0.
    if (!std::isfinite(span)) span = 0.0;
    // Spans at or above just under the largest 64-bit value are held at INT64_MAX instead of being
    // converted out of range.
    const SInt64 ticks = span >= 9.2e18 ? INT64_MAX : static_cast<SInt64>(span);
    struct Unit {
        SInt64 itsUpTo;
        double itsDivider, itsMajor, itsMinor;
    };
    // The first row whose upper bound is at least the span supplies the divider and intervals. A
    // span above one minute and up to one hour picks the minute row: values divided into minutes,
    // a major tick every minute and a minor one every 15 seconds.
    static constexpr Unit kUnits[] = {
        {1, 1.0, 100.0, 10.0},
        {XTime::kOneMillisecond, XTime::kOneMillisecond, 100.0 * XTime::kOneMillisecond, 10.0 * XTime::kOneMillisecond},
        {XTime::kOneSecond, XTime::kOneMillisecond, 100.0 * XTime::kOneMillisecond, 10.0 * XTime::kOneMillisecond},
        {XTime::kOneMinute, XTime::kOneSecond, XTime::kOneSecond, 0.5 * XTime::kOneSecond},
        {XTime::kOneHour, XTime::kOneMinute, XTime::kOneMinute, 15.0 * XTime::kOneSecond},
        {XTime::kOneDay, XTime::kOneHour, XTime::kOneHour, 15.0 * XTime::kOneMinute},
        {INT64_MAX, XTime::kOneDay, XTime::kOneDay, XTime::kOneHour},
    };
    // The last row's bound is INT64_MAX and ticks never exceed it, so the search always finds a
    // row.
    const Unit* unit = std::find_if(std::begin(kUnits), std::end(kUnits),
                                    [ticks](const Unit& u) { return ticks <= u.itsUpTo; });
    const SInt32 d = SInt32(dimension);
    chart.SetDimensionDivider(d, unit->itsDivider);
    // The axis runs from 0 to the span; a zero span gets 0 to 1 so the axis has a length.
    SetAxisProperties(chart, d, 0.0, span == 0.0 ? 1.0 : span, unit->itsMajor, unit->itsMinor);
}

}  // namespace

XMeasurementChartingHelper::XMeasurementChartingHelper(const XMemntSelectionProtocol& source) : itsSource(source) {
    const XSessionColumnModel model(source.GetSessionID());
    XDBGetSample<XDataMeasurementSession> session(source.GetSessionID());
    // GetSelection throws for an out-of-range index, so construction fails on a stale selection.
    const std::vector<UInt32> selected = GetSelection(*session);
    // Track mode needs the first selected object to be exactly XTrackMeasurementObject (a typeid
    // match, not a derived type).
    itsTrackFlag =
        !selected.empty() && typeid(*session->GetRow(selected.front())) == typeid(XTrackMeasurementObject);

    UInt32 kinds = 0;
    if (itsTrackFlag) {
        kinds = kSourceDataTrack;
    } else {
        // Outside track mode every row of the session is scanned, not only the selection, so a
        // session holding regions and polylines keeps the columns of both kinds.
        for (size_t row = 0; row < session->GetRowCount(); ++row) {
            const XVersion version = session->GetRow(row)->GetVersion();
            if (version.IsA(XRegionMeasurementObject::kVersion)) kinds |= kSourceDataVolume;
            if (version.IsA(XPolyLineMeasurementObject::kVersion)) kinds |= kSourceDataPolyLine;
        }
    }
    const size_t channels = session->GetChannelNames().size();
    for (const XColumnPair& column : XSessionColumnModel::FilterColumns(model.GetColumns(), kinds)) {
        const XMeasurementDisplayStrategy* strategy = column.itsStrategy;
        // Only numeric, exportable, summarisable columns become chartable.
        if (!strategy || !strategy->IsNumeric() || !strategy->IsExportable() || !strategy->CanSummarize()) continue;
        XString name = strategy->GetDisplayName();
        // The channel is named only when the session has more than one; with two channels a column
        // "Mean" of channel "Red" is shown as "Mean Red".
        if (channels > 1 && !column.itsChannelName.empty()) name += " " + column.itsChannelName;
        itsDisplayNames.push_back(name);
        // itsKeys and itsDisplayNames stay parallel, one entry per chartable column.
        itsKeys.emplace_back(strategy->GetMeasurementName(), column.itsChannelName);
    }
}

// Reads the source's selection anew on every call and throws kErrBadArgument naming the first
// index the session has no row for.
std::vector<UInt32> XMeasurementChartingHelper::GetSelection(const XDataMeasurementSession& session) const {
    std::vector<UInt32> indices;
    itsSource.GetSelectedObjects(indices);
    for (UInt32 index : indices)
        if (index >= session.GetRowCount())
            throw XException(kErrBadArgument, XString(fmt::format("the session has no object {}", index)));
    return indices;
}

// The position of the first key with this measurement name, or -1 when there is none.
SInt32 XMeasurementChartingHelper::IndexOfTimepoint() const {
    for (size_t i = 0; i < itsKeys.size(); ++i)
        if (itsKeys[i].first == kTimepointName) return SInt32(i);
    return -1;
}

// Same search as IndexOfTimepoint, for the tracking ID column.
SInt32 XMeasurementChartingHelper::IndexOfTrackingID() const {
    for (size_t i = 0; i < itsKeys.size(); ++i)
        if (itsKeys[i].first == kTrackingIDName) return SInt32(i);
    return -1;
}

bool XMeasurementChartingHelper::CanExtractMeasurementsChart(const XMemntSelectionProtocol& source) {
    std::shared_ptr<void> keep;
    const std::vector<const XMeasurementObject*> objects = GetCommandSelection(source, keep);
    // Empty covers no charting module, no session, an invalid index or nothing selected.
    if (objects.empty()) return false;
    const std::type_info& first = typeid(*objects.front());
    // A measurement chart needs all selected objects to share one exact dynamic type.
    return std::all_of(objects.begin(), objects.end(), [&](const XMeasurementObject* o) { return typeid(*o) == first; });
}

bool XMeasurementChartingHelper::CanChartTracks(const XMemntSelectionProtocol& source) {
    std::shared_ptr<void> keep;
    const std::vector<const XMeasurementObject*> objects = GetCommandSelection(source, keep);
    return !objects.empty() && std::all_of(objects.begin(), objects.end(), [](const XMeasurementObject* o) {
        return typeid(*o) == typeid(XTrackMeasurementObject);
    });
}

XString XMeasurementChartingHelper::MakeUniqueChartName(const XString& base) {
    // Longer bases are truncated before comparison, so the suffix is appended to the cut name.
    const XString name = base.size() > kMaxChartNameLength ? XString(base.substr(0, kMaxChartNameLength)) : base;
    XSampleDB& db = XSampleDB::GetDB();
    UInt64 highest = 0;
    for (UInt32 chart : db.GetAllSamples(XDataChart::kVersion, XSampleDB::kChildTypeNormal)) {
        const XString other = db.GetSampleName(chart);
        // An exact match counts as number 1, so the next chart gets " 2".
        if (other == name) {
            highest = std::max<UInt64>(highest, 1);
        } else if (other.size() > name.size() && other.starts_with(name)) {
            // The rest is a number when it is a blank and digits; anything else is another name.
            const std::string rest = other.substr(name.size());
            // Only a blank followed by one to ten digits counts as a suffix. With base "S", charts
            // "S" and "S 3" give "S 4", and "S x" is ignored.
            if (rest.size() < 2 || rest.size() > 11 || rest[0] != ' ' ||
                rest.find_first_not_of("0123456789", 1) != std::string::npos)
                continue;
            // Ten digits at most always fit an unsigned 64-bit value, so stoull cannot throw here.
            const UInt64 number = std::stoull(rest.substr(1));
            // Suffixes above the 32-bit maximum are ignored, which also keeps highest + 1 from
            // overflowing.
            if (number <= 0xFFFFFFFFull) highest = std::max(highest, number);
        }
    }
    // With no clash the name is used as it is.
    if (highest == 0) return name;
    return XString(name + " " + std::to_string(highest + 1));
}

double XMeasurementChartingHelper::GetXYHeading(double dx, double dy) {
    if (dx == 0.0 && dy == 0.0) return 0.0;
    // The arguments are swapped so the angle is measured from +y towards +x: dx 1, dy 0 gives 90;
    // dx 0, dy -1 gives 180; dx -1, dy 0 gives -90, folded to 270.
    double heading = std::atan2(dx, dy) * kDegrees;
    if (heading < 0.0) heading += 360.0;
    // Adding 360 to a tiny negative angle can round to exactly 360; this keeps the result within
    // [0, 360).
    if (heading >= 360.0) heading -= 360.0;
    return heading;
}

// The elevation of the step above the XY plane in degrees, within [-90, 90]: dx 3, dy 4, dz 5
// gives atan(5 / 5), that is 45.
double XMeasurementChartingHelper::GetXYZHeading(double dx, double dy, double dz) {
    if (dz == 0.0) return 0.0;
    if (dx != 0.0 || dy != 0.0) return std::atan(dz / std::sqrt(dx * dx + dy * dy)) * kDegrees;
    // A purely vertical step gives ±90 by the sign of dz.
    return dz > 0.0 ? 90.0 : -90.0;
}

// --- Measurement charts ---

void XMeasurementChartingHelper::FillItem(XContainedChartDataSource& source, UInt32 series, UInt32 item,
                                          const XMeasurementObject& object, const std::vector<UInt32>& positions) const {
    source.SetItemName(series, item, object.GetName());
    source.SetItemColour(series, item, object.GetColour());
    // Dimension j takes the measurement named by itsKeys[positions[j]] for that key's channel.
    for (UInt32 j = 0; j < positions.size(); ++j) {
        const XMeasurementKey& key = itsKeys[positions[j]];
        source.SetValue(series, item, j, Finite(object.GetValue(key.first, key.second)));
    }
}

std::unique_ptr<XContainedChartDataSource> XMeasurementChartingHelper::BuildSinglePlot(
    const XDataMeasurementSession& session, const std::vector<UInt32>& positions) const {
    const std::vector<UInt32> objects = GetSelection(session);
    // One progress step per dimension and one per selected object.
    XProgress progress(UInt32(positions.size() + objects.size()), 3, 2000, false);
    auto source = std::make_unique<XContainedChartDataSource>(UInt32(positions.size()));
    // One series holds every selected object, one item each, in selection order.
    const UInt32 series = source->AddSeries(UInt32(objects.size()), "Untitled Plot");
    for (UInt32 j = 0; j < positions.size(); ++j) {
        source->SetDimensionName(j, itsDisplayNames[positions[j]]);
        // Dimensions are marked as time by the key name, not by the display name.
        if (itsKeys[positions[j]].first == kTimeName) source->SetDimensionType(j, XContainedChartDataSource::kTypeTime);
        progress.Increment();
    }
    for (UInt32 k = 0; k < objects.size(); ++k) {
        FillItem(*source, series, k, *session.GetRow(objects[k]), positions);
        progress.Increment();
    }
    return source;
}

std::unique_ptr<XContainedChartDataSource> XMeasurementChartingHelper::BuildGroupedPlot(
    const XDataMeasurementSession& session, const std::vector<UInt32>& positions, const XString& grouping) const {
    const std::vector<UInt32> objects = GetSelection(session);
    XProgress progress(UInt32(positions.size() + 2 * objects.size()), 3, 2000, false);
    std::map<UInt32, std::vector<UInt32>> groups;
    for (UInt32 index : objects) {
        // The grouping measurement is read without a channel.
        const double value = session.GetRow(index)->GetValue(grouping, kEmptyString);
        // Values that are not numbers, or that no 64-bit integer holds, group nothing.
        if (std::isfinite(value) && std::fabs(value) < 9.2e18)
            groups[static_cast<UInt32>(static_cast<SInt64>(value))].push_back(index);
        progress.Increment();
    }
    auto source = std::make_unique<XContainedChartDataSource>(UInt32(positions.size()));
    for (UInt32 j = 0; j < positions.size(); ++j) {
        const XMeasurementKey& key = itsKeys[positions[j]];
        // Grouped plots name dimensions from the raw key ("channel measurement"), not from the
        // display names used in single plots.
        source->SetDimensionName(j, key.second.empty() ? key.first : XString(key.second + " " + key.first));
        if (key.first == kTimeName) source->SetDimensionType(j, XContainedChartDataSource::kTypeTime);
        progress.Increment();
    }
    // The map keeps groups in ascending order, so series appear sorted by group value.
    for (const auto& [key, members] : groups) {
        const UInt32 series = source->AddSeries(UInt32(members.size()), grouping + " " + XString(double(key), 1, 1));
        for (UInt32 k = 0; k < members.size(); ++k) FillItem(*source, series, k, *session.GetRow(members[k]), positions);
        progress.Increment();
    }
    return source;
}

void XMeasurementChartingHelper::SetUpMeasurementAxes(XDataChart& chart) {
    // The item-number axis is rounded, and its minor interval is set equal to the major one.
    XChartAxis items = chart.GetDimensionAxis(XDataChart::kDimensionItemNumber);
    items.Round();
    SetAxisProperties(chart, XDataChart::kDimensionItemNumber, items.GetMinimum(), items.GetMaximum(),
                      items.GetMajorInterval(), items.GetMajorInterval());

    const UInt32 dimensions = chart.GetDataSource().GetDimensionCount();
    for (UInt32 d = 0; d < dimensions; ++d) {
        // The source is fetched again each round because SetUpTimeDimension replaces the chart's
        // data source.
        const XContainedChartDataSource& source = chart.GetDataSource();
        if (source.GetDimensionType(d) == XContainedChartDataSource::kTypeTime) {
            SetUpTimeDimension(chart, d);
        } else if (source.GetDimensionName(d) == kTimepointName) {
            const double largest = source.GetDimensionMaximum(d);
            // Timepoint axes start at 1 and reach at least 2, and their intervals are at least 1,
            // so ticks fall on whole timepoints.
            XChartAxis axis(1.0, largest >= 2.0 ? largest : 2.0);
            axis.RoundMax();
            SetAxisProperties(chart, SInt32(d), 1.0, axis.GetMaximum(), std::max(axis.GetMajorInterval(), 1.0),
                              std::max(axis.GetMinorInterval(), 1.0));
        } else {
            XChartAxis axis = chart.GetDimensionAxis(SInt32(d));
            axis.Round();
            SetAxisProperties(chart, SInt32(d), axis.GetMinimum(), axis.GetMaximum(), axis.GetMajorInterval(),
                              axis.GetMinorInterval());
        }
    }
    // With a single dimension the chart keeps its default axis assignment.
    if (dimensions <= 1) return;

    const XContainedChartDataSource& source = chart.GetDataSource();
    SInt32 xDimension = XDataChart::kDimensionItemNumber;
    // The horizontal axis is the first Time or Timepoint dimension whose values vary, else the
    // item number.
    for (UInt32 d = 0; d < dimensions; ++d) {
        const XString& name = source.GetDimensionName(d);
        if ((name == kTimeName || name == kTimepointName) &&
            !(source.GetDimensionMinimum(d) == source.GetDimensionMaximum(d))) {
            xDimension = SInt32(d);
            break;
        }
    }
    // Axes 1 and 2 are cleared first so those left unfilled stay empty.
    chart.SetAxisDimension(0, xDimension);
    chart.SetAxisDimension(1, XDataChart::kDimensionNone);
    chart.SetAxisDimension(2, XDataChart::kDimensionNone);
    UInt32 axis = 1;
    // The other dimensions fill the remaining axes in order, as far as kAxisCount allows: Volume,
    // Timepoint, Area with varying timepoints give Timepoint on axis 0, then Volume, then Area.
    for (UInt32 d = 0; d < dimensions && axis < XDataChart::kAxisCount; ++d)
        if (SInt32(d) != xDimension) chart.SetAxisDimension(axis++, SInt32(d));
}

UInt32 XMeasurementChartingHelper::ExtractMeasurementsChart(const std::vector<UInt32>& positions,
                                                            UInt32 organisation) {
    // Positions are checked before any sample is opened, so a bad position throws without side
    // effects.
    for (UInt32 position : positions)
        if (position >= itsKeys.size())
            throw XException(kErrBadArgument, XString(fmt::format("there is no chartable measurement {}", position)));
    XProgress progress(1, 1, 2000, false);
    progress.SetMessage(kExtractingMessage);
    const UInt32 sessionID = itsSource.GetSessionID();
    XDBGetSample<XDataMeasurementSession> session(sessionID);

    std::unique_ptr<XContainedChartDataSource> source;
    switch (organisation) {
        case kSinglePlot: source = BuildSinglePlot(*session, positions); break;
        case kPlotPerTimepoint: source = BuildGroupedPlot(*session, positions, kTimepointName); break;
        case kPlotPerTrackingID: source = BuildGroupedPlot(*session, positions, kTrackingIDName); break;
        // An unknown organisation asserts and returns 0 without creating a chart.
        default: XChartAssert(false, 260); return 0;
    }
    std::vector<UInt32> selected = GetSelection(*session);
    if (!selected.empty()) {
        // The source is named after the class of the first selected object; other classes keep the
        // source's own name.
        const UInt16 kind = session->GetRow(selected.front())->GetVersion().GetClass();
        if (kind == XRegionMeasurementObject::kVersion.GetClass()) source->SetName("Regions");
        if (kind == XPolyLineMeasurementObject::kVersion.GetClass()) source->SetName("Lines");
    }

    // The undo step is committed only after the chart was added.
    XUndoSample undo(kUndoName);
    auto chart = std::make_unique<XDataChart>(MakeUniqueChartName(session->GetName()), std::move(source));
    SetUpMeasurementAxes(*chart);
    const UInt32 chartID = AddChart(std::move(chart));
    // 0 means the chart could not be added, so nothing is shown.
    if (!chartID) return 0;
    undo.Commit();
    ShowChart(chartID);
    progress.Increment();
    return chartID;
}

// --- Track charts ---

std::vector<const XTrackMeasurementObject*> XMeasurementChartingHelper::GetSelectedTracks(
    const XDataMeasurementSession& session) const {
    std::vector<const XTrackMeasurementObject*> tracks;
    for (UInt32 index : GetSelection(session)) {
        const XMeasurementObject& measurement = *session.GetRow(index);
        // Objects that are not exactly tracks are reported as an internal error and skipped.
        if (typeid(measurement) != typeid(const XTrackMeasurementObject&)) {
            CorvaneInternalError("typeid( measurement ) == typeid( const XTrackMeasurementObject& )",
                                 "XMeasurementChartingHelper", 330);
            continue;
        }
        tracks.push_back(static_cast<const XTrackMeasurementObject*>(&measurement));
    }
    return tracks;
}

// One item per track node, scaled by the image calibration. With `relative`, coordinates are taken
// from the first node with wrapping differences, so the first item is (0, 0, 0).
void XMeasurementChartingHelper::AddTrackSeries(XContainedChartDataSource& source, const XTrackMeasurementObject& track,
                                                bool relative, const double scale[3]) const {
    const X3DTrack& line = track.GetTrack();
    const size_t n = line.GetNodeCount();
    XProgress progress(UInt32(n), 3, 2000, false);
    const UInt32 series = source.AddSeries(UInt32(n), track.GetName());
    for (UInt32 i = 0; i < n; ++i) {
        const X3DPoint& point = line.GetNode(i).GetPoint();
        X3DPoint shown = point;
        if (relative) {
            const X3DPoint& first = line.GetNode(0).GetPoint();
            shown = {Difference(point.x, first.x), Difference(point.y, first.y), Difference(point.z, first.z)};
        }
        source.SetValue(series, i, 0, shown.x * scale[0]);
        source.SetValue(series, i, 1, shown.y * scale[1]);
        source.SetValue(series, i, 2, shown.z * scale[2]);
        source.SetItemColour(series, i, track.GetColour());
        // Items are named after their node's timepoint; at() throws std::out_of_range when the
        // track has fewer timepoints than nodes.
        source.SetItemName(series, i, XString(std::to_string(line.GetTimepoints().at(i))));
        progress.Increment();
    }
}

void XMeasurementChartingHelper::AddHeadingSeries(XContainedChartDataSource& source,
                                                  const XTrackMeasurementObject& track) {
    const X3DTrack& line = track.GetTrack();
    const size_t n = line.GetNodeCount();
    XProgress progress(UInt32(n), 3, 2000, false);
    // A track with n nodes has n - 1 steps, and an empty track adds an empty series.
    const UInt32 series = source.AddSeries(n > 0 ? UInt32(n - 1) : 0, track.GetName());
    for (UInt32 i = 0; i + 1 < n; ++i) {
        const X3DPoint& a = line.GetNode(i).GetPoint();
        const X3DPoint& b = line.GetNode(i + 1).GetPoint();
        // dy is a.y - b.y, opposite to dx and dz, so a step from (0,10,0) to (0,0,0) has dy 10 and
        // an XY heading of 0, and a step towards +x has a heading of 90.
        const double dx = Difference(b.x, a.x), dy = Difference(a.y, b.y), dz = Difference(b.z, a.z);
        // The distance is in uncalibrated coordinates and goes through float, so it carries only
        // single precision.
        const double distance = double(std::sqrt(float(dx * dx + dy * dy + dz * dz)));
        const double xyHeading = GetXYHeading(dx, dy);
        XChartAssert((xyHeading >= 0.0) && (xyHeading < 360), 380);
        source.SetValue(series, i, 0, xyHeading);
        source.SetValue(series, i, 1, GetXYZHeading(dx, dy, dz));
        source.SetValue(series, i, 2, distance);
        source.SetItemColour(series, i, track.GetColour());
        // Each step is named after the timepoint of its starting node.
        source.SetItemName(series, i, XString(std::to_string(line.GetTimepoints().at(i))));
        progress.Increment();
    }
}

UInt32 XMeasurementChartingHelper::ChartTrackPositions(bool relative) {
    auto source = std::make_unique<XContainedChartDataSource>(3);
    source->SetDimensionName(0, "X (\xB5m)");
    source->SetDimensionName(1, "Y (\xB5m)");
    source->SetDimensionName(2, "Z (\xB5m)");
    source->SetName(kTrackSourceName);

    const UInt32 sessionID = itsSource.GetSessionID();
    XDBGetSample<XDataMeasurementSession> session(sessionID);
    XSampleDB& db = XSampleDB::GetDB();
    // The calibration comes from the image the session was measured on.
    const UInt32 image = GetMeasuredSample(db, sessionID);
    const double scale[3] = {GetCalibration(db, image, XGetCalibrationTool::kXName),
                             GetCalibration(db, image, XGetCalibrationTool::kYName),
                             GetCalibration(db, image, XGetCalibrationTool::kZName)};
    for (const XTrackMeasurementObject* track : GetSelectedTracks(*session))
        AddTrackSeries(*source, *track, relative, scale);

    // low starts at 0 so the shared range always includes 0. high starts as NaN, which fmax
    // ignores, so it stays NaN only when no dimension has a maximum.
    double low = 0.0, high = std::numeric_limits<double>::quiet_NaN();
    for (UInt32 d = 0; d < 3; ++d) {
        low = std::fmin(low, source->GetDimensionMinimum(d));
        high = std::fmax(high, source->GetDimensionMaximum(d));
    }
    if (std::isnan(high)) high = 1.0;
    auto chart = std::make_unique<XDataChart>(MakeUniqueChartName(session->GetName()), std::move(source));
    // All three dimensions share one range: x in [2, 8], y in [-3, 5] and z in [0, 1] give every
    // axis -3 to 8.
    for (UInt32 axis = 0; axis < 3; ++axis) chart->SetAxisDimension(axis, SInt32(axis));
    chart->SetDisplayProperty(XDataChart::kDisplaySharedScale, 1.0);
    for (SInt32 d = 0; d < 3; ++d) {
        chart->SetDimensionProperty(d, XDataChart::kPropertyMinimum, low);
        chart->SetDimensionProperty(d, XDataChart::kPropertyMaximum, high);
    }
    // No undo step is opened here; ChartTracks opens one around this call.
    return AddChart(std::move(chart));
}

UInt32 XMeasurementChartingHelper::ChartHeadings() {
    auto source = std::make_unique<XContainedChartDataSource>(3);
    source->SetDimensionName(0, "XY Heading");
    source->SetDimensionName(1, "(XY)Z Heading");
    source->SetDimensionName(2, "Distance");
    source->SetName(kTrackSourceName);

    XDBGetSample<XDataMeasurementSession> session(itsSource.GetSessionID());
    for (const XTrackMeasurementObject* track : GetSelectedTracks(*session)) AddHeadingSeries(*source, *track);

    auto chart = std::make_unique<XDataChart>(MakeUniqueChartName(session->GetName()), std::move(source));
    // The item number runs horizontally, with the XY heading on a 0 to 360 axis and the elevation
    // on a -90 to 90 axis.
    chart->SetAxisDimension(0, XDataChart::kDimensionItemNumber);
    chart->SetAxisDimension(1, 0);
    chart->SetAxisDimension(2, 1);
    SetAxisProperties(*chart, 0, 0.0, 360.0, 90.0, 22.5);
    SetAxisProperties(*chart, 1, -90.0, 90.0, 45.0, 5.0);
    // This opens its own undo step, committed only when the chart was added.
    XUndoSample undo(kUndoName);
    const UInt32 chartID = AddChart(std::move(chart));
    if (chartID) undo.Commit();
    return chartID;
}

UInt32 XMeasurementChartingHelper::ChartTracks(UInt32 option) {
    XProgress progress(1, 1, 2000, false);
    progress.SetMessage(kExtractingMessage);
    XUndoSample undo(kUndoName);
    UInt32 id = 0;
    switch (option) {
        case kRelativePositions: id = ChartTrackPositions(true); break;
        case kAbsolutePositions: id = ChartTrackPositions(false); break;
        case kHeadingAndDistance: id = ChartHeadings(); break;
        default: XChartAssert(false, 420); return 0;
    }
    // A 0 ID asserts and returns without committing the undo step or showing anything.
    XChartAssert(id, 423);
    if (!id) return 0;
    undo.Commit();
    ShowChart(id);
    progress.Increment();
    return id;
}

UInt32 XMeasurementChartingHelper::AddChart(std::unique_ptr<XDataChart> chart) {
    // The chart is inserted where the top view places new samples; without a top view nothing is
    // added and 0 is returned.
    XView* topView = XViewManager::GetManager().GetTopView();
    XChartAssert(topView, 440);
    if (!topView) return 0;
    UInt32 parent = 0, position = 0;
    topView->GetNewSampleInsertionPoint(parent, position);
    // Returns the ID that AddSample gives the new chart.
    return XSampleDB::GetDB().AddSample(std::move(chart), parent, SInt32(position), XSampleDB::kChildTypeNormal);
}

void XMeasurementChartingHelper::ShowChart(UInt32 chartID) {
    XLibraryView* libraryView = XLibraryView::GetLibraryView();
    XChartAssert(XLibraryView::GetLibraryView(), 450);
    // A missing library view only asserts, and the chart stays added but not shown.
    if (libraryView) libraryView->SelectAndShowSample(chartID, true);
}
