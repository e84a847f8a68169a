/*
 * Adds the desktop's File menu commands for importing an image, measuring a label image, finding
 * objects and importing tracks. Each measuring command first picks its image sample with
 * ChooseImage. It then gets a file path or the dialog's values, runs one XMeasuringTask and
 * reports the result with Say. Install must register the Find Objects template before that dialog
 * can be built from kTemplateID. The command lambdas capture the window by reference, so the
 * window must outlive its commands.
 */
#include "XDesktopTasks.h"

#include <QStatusBar>
#include <cmath>
#include <cstdlib>
#include <string>

#include "QtMainWindow.h"
#include "XMeasurementSessionsProtocol.h"
#include "XException.h"
#include "XFileDialog.h"
#include "XImageDataset.h"
#include "XImageImporter.h"
#include "XImageSample.h"
#include "XMeasuringTask.h"
#include "XModuleServices.h"
#include "XSampleDB.h"

namespace {
const std::vector<XFileFilter> kImageFilters{{"TIFF images", "*.tif;*.tiff"}, {"All files", "*"}};
const std::vector<XFileFilter> kTrackFilters{{"Track tables (*.csv)", "*.csv"}, {"All files", "*"}};

// Shows the text in the status bar for 10000 ms and also writes it to the window's log.
void Say(QtMainWindow& window, const std::string& text) {
    window.statusBar()->showMessage(QString::fromStdString(text), 10000);
    window.Log(QString::fromStdString(text));
}

// Gives the file name without its last extension, for example "cells/run1.tif" gives "run1". The
// commands pass it to the task as the name.
XString Stem(const std::filesystem::path& path) { return XString::FromUTF8(path.stem().string()); }
}  // namespace

// Tries three sources in order. First, the chosen sample if it is an image. Second, the image of a
// chosen session. Third, the only attached image in the library. A chosen value of 0, or an ID
// that no longer exists, skips straight to the library search.
UInt32 XDesktopTasks::ChooseImage(UInt32 chosen) {
    XSampleDB& db = XSampleDB::GetDB();
    if (chosen != 0 && db.Exists(chosen)) {
        if (db.GetSampleVersion(chosen).IsA(XImageSample::kVersion)) return chosen;
        // When GetImageOf gives 0, the session has no image to use, so the library search below
        // decides.
        if (db.GetSampleVersion(chosen).IsA(XMeasurementSessionsProtocol::kSessionVersion))
            if (UInt32 image = XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions")
                                   .GetImageOf(chosen))
                return image;
    }
    // Only attached image samples count. With none, or with two or more, no image can be told and
    // the call throws.
    std::vector<UInt32> images;
    for (UInt32 id : db.GetAllSamples())
        if (db.IsAttached(id) && db.GetSampleVersion(id).IsA(XImageSample::kVersion)) images.push_back(id);
    if (images.size() == 1) return images.front();
    throw XException(kErrBadArgument, XString("choose an image sample in the library panel first"));
}

void XDesktopTasks::Install(QtMainWindow& window) {
    WFindObjectsDialog::RegisterTemplate();
    window.AddFileCommand(QStringLiteral("&Import Image..."), [&window] {
        const auto path = XFileDialog::GetOpenFile("Import Image", kImageFilters);
        // An empty path ends the command with nothing imported or reported.
        if (path.empty()) return;
        const UInt32 id = XImageImporter::Import(path, XImageImporter::Options{});
        Say(window, "Imported image sample " + std::to_string(id) + " from " + path.string());
    });
    window.AddFileCommand(QStringLiteral("&Measure Label Image..."), [&window] {
        // The image is chosen before the file dialog opens, so an XException ends the command
        // before any file is asked for.
        const UInt32 image = ChooseImage(window.GetChosenSample());
        const auto path = XFileDialog::GetOpenFile("Measure Label Image", kImageFilters);
        if (path.empty()) return;
        XMeasuringTask task(image);
        Say(window, XMeasuringTask::DescribeResult(task.MeasureLabels(path, Stem(path))));
    });
    window.AddFileCommand(QStringLiteral("&Find Objects..."), [&window] {
        const UInt32 image = ChooseImage(window.GetChosenSample());
        XMeasuringTask task(image);
        // The dialog's channel check takes the dataset's channel count as its upper bound.
        WFindObjectsDialog dialog(task.GetDataset().GetChannelCount());
        if (dialog.DoModal() != kIDOK) return;
        XString name = dialog.GetName();
        // With no name typed, the name comes from the chosen channel's name, for example "DAPI"
        // gives "DAPI objects".
        if (name.empty()) name = task.GetDataset().GetChannelName(dialog.GetChannel()) + " objects";
        Say(window, XMeasuringTask::DescribeResult(
                        task.FindObjects(dialog.GetChannel(), dialog.GetThreshold(), dialog.GetMinVoxels(), name)));
    });
    window.AddFileCommand(QStringLiteral("Import &Tracks..."), [&window] {
        const UInt32 image = ChooseImage(window.GetChosenSample());
        const auto path = XFileDialog::GetOpenFile("Import Tracks", kTrackFilters);
        if (path.empty()) return;
        XMeasuringTask task(image);
        Say(window, XMeasuringTask::DescribeResult(task.ImportTracks(path, Stem(path))));
    });
}

WFindObjectsDialog::WFindObjectsDialog(UInt32 channelCount) : WDialog(kTemplateID), itsChannelCount(channelCount) {}

void WFindObjectsDialog::RegisterTemplate() {
    using K = XDialogControlKind;
    // The labels 11906 to 11909 are static text that no code reads back. Channel and smallest
    // object start at "1", and threshold starts empty.
    XDialogTemplate t{kTemplateID, "Find Objects", 200, 112, {}};
    t.Add(11906, K::kStatic, "Channel (from 1):", {7, 9, 80, 19})
        .Add(kChannel, K::kEdit, "1", {85, 7, 193, 19}, true)
        .Add(11907, K::kStatic, "Threshold:", {7, 25, 80, 35})
        .Add(kThreshold, K::kEdit, "", {85, 23, 193, 35})
        .Add(11908, K::kStatic, "Smallest object (voxels):", {7, 41, 80, 51})
        .Add(kMinVoxels, K::kEdit, "1", {85, 39, 193, 51})
        .Add(11909, K::kStatic, "Session name:", {7, 57, 80, 67})
        .Add(kName, K::kEdit, "", {85, 55, 193, 67})
        .Add(kError, K::kStatic, "", {7, 73, 193, 85})
        .Add(kIDOK, K::kDefaultButton, "OK", {89, 92, 139, 106}, true)
        .Add(kIDCANCEL, K::kButton, "Cancel", {143, 92, 193, 106});
    XDialogTemplateRegistry::Get().Add(std::move(t));
}

// Focus starts on the threshold, the only required field with no default text.
void WFindObjectsDialog::InitSelf() { SetFocusItem(kThreshold); }

// Checks the fields in order: channel, threshold, smallest object. At the first bad field it
// writes the message to kError, focuses that field and returns without calling WDialog::OnOK, so
// the dialog stays open.
void WFindObjectsDialog::OnOK() {
    // The whole text must parse. "12abc" fails because end stops at 'a', "12 " fails on the
    // trailing space, and empty text fails. "inf" and "nan" parse but fail isfinite.
    auto number = [&](SInt32 id, double& value) {
        const std::string text = GetItemText(id);
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        return !text.empty() && end && *end == '\0' && std::isfinite(value);
    };
    double channel = 0, threshold = 0, minVoxels = 0;
    // The channel must be a whole number from 1 to itsChannelCount. With 3 channels, "0", "4" and
    // "2.5" are all refused.
    if (!number(kChannel, channel) || channel < 1 || channel > itsChannelCount || channel != std::floor(channel)) {
        SetItemText(kError, XString("The channel is a number from 1 to " + std::to_string(itsChannelCount) + "."));
        SetFocusItem(kChannel);
        return;
    }
    if (!number(kThreshold, threshold)) {
        SetItemText(kError, "The threshold is a number.");
        SetFocusItem(kThreshold);
        return;
    }
    // The cap of 1e15 keeps the value where a double holds whole numbers exactly, so the UInt64
    // conversion below gives the typed number.
    if (!number(kMinVoxels, minVoxels) || minVoxels < 1 || minVoxels != std::floor(minVoxels) || minVoxels > 1e15) {
        SetItemText(kError, "The smallest object is a whole number of voxels, 1 or more.");
        SetFocusItem(kMinVoxels);
        return;
    }
    // The members change only after every field has passed, so a refused OK leaves the earlier
    // values in place.
    itsChannel = UInt32(channel);
    itsThreshold = threshold;
    itsMinVoxels = UInt64(minVoxels);
    // The name is kept as typed. The Find Objects command fills in a default when it is empty.
    itsName = GetItemText(kName);
    WDialog::OnOK();
}
