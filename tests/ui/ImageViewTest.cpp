// The headless image view: the dataset of the image sample it shows, offered
// as the view's volume-selection protocol.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "XDataFloat.h"
#include "XException.h"
#include "XImageImporter.h"
#include "XImageView.h"
#include "XSampleDB.h"
#include "XTiffWriter.h"
#include "XViewManager.h"

namespace {
class ImageViewTest : public testing::Test {
protected:
    void SetUp() override {
        // Static counter and process ID together give each test its own directory name, e.g. the
        // second test of process 4242 uses lm-image-view-4242-2, so tests in one run and parallel
        // runs do not share files.
        static int ourCount = 0;
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-image-view-" + std::to_string(getpid()) + "-" + std::to_string(++ourCount));
        std::filesystem::create_directories(itsDir);
        // The 6 by 5 by 3 box is checked back as the dataset bounds, and it limits the cursor
        // clamping in the display test.
        const X3DRect box(0, 0, 0, 6, 5, 3);
        auto t1 = XVolume::MakeOwned(box, XVoxelType::kUInt8), t2 = XVolume::MakeOwned(box, XVoxelType::kUInt8);
        // Only the second volume carries a marked voxel, so reading 77 back shows that timepoint 2
        // maps to the second volume written.
        t2->SetValue(4, 3, 2, 77);
        XTiffWriter::Options options;
        // X and Y get 0.5 and Z gets 2.0; distinct values let the test tell the axes apart when
        // GetCalibration returns them.
        options.itsCalibration[0] = 0.5, options.itsCalibration[1] = 0.5, options.itsCalibration[2] = 2.0;
        // The outer list holds timepoints and each inner list holds the channels for that
        // timepoint, so this file has 1 channel and 2 timepoints, as the test checks.
        XTiffWriter::WriteHyperstack(itsDir / "image.tif", {{t1.get()}, {t2.get()}}, options);
        // The library is opened before the import, and the ID that Import returns is then used as
        // a sample ID in this library.
        XSampleDB::OpenDefault(itsDir / "test.lmlib");
        itsImage = XImageImporter::Import(itsDir / "image.tif");
        // A plain float sample gives the tests a sample that is not an image, for the refusal and
        // empty-protocol cases.
        itsOther = XSampleDB::GetDB().AddSample(std::make_unique<XDataFloat>("Number", 1.0), XSampleDB::kRoot, -1,
                                                XSampleDB::kChildTypeNormal);
    }
    void TearDown() override {
        // The library is closed before its directory is removed, and the error_code overload keeps
        // a failed cleanup from throwing inside TearDown.
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    std::filesystem::path itsDir;
    UInt32 itsImage = 0, itsOther = 0;
};
}  // namespace

TEST_F(ImageViewTest, OffersTheDatasetOfItsImageSample) {
    XViewManager& manager = XViewManager::GetManager();
    // The manager owns the view and returns a raw pointer, which stays valid until the CloseView
    // call at the end of the test.
    XView* view = manager.AddView(std::make_unique<XImageView>(itsImage), itsImage);
    ASSERT_EQ(manager.GetTopView(), view);
    // The protocol is reached through a dynamic_cast, so this assertion fails if XImageView no
    // longer derives from XVolumeSelectionProtocol.
    auto* protocol = dynamic_cast<XVolumeSelectionProtocol*>(view);
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(protocol->GetChannelCount(), 1u);
    EXPECT_EQ(protocol->GetTimepointCount(), 2u);
    EXPECT_EQ(protocol->GetDatasetBounds(), X3DRect(0, 0, 0, 6, 5, 3));
    double x = 0, y = 0, z = 0;
    protocol->GetCalibration(x, y, z);
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(z, 2.0);
    // Arguments are timepoint then channel, both counted from 1: (2, 1) is the second timepoint,
    // and (3, 1) is past the two timepoints and yields null.
    std::unique_ptr<XVolume> volume = protocol->GetVolume(2, 1);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetValue(4, 3, 2), 77.0);
    EXPECT_EQ(protocol->GetVolume(3, 1), nullptr);

    // Shown another sample that is no image, it offers nothing.
    view->SetSampleID(itsOther);
    // For a sample that is not an image, the view reports zero counts and null volumes instead of
    // throwing.
    EXPECT_EQ(protocol->GetChannelCount(), 0u);
    EXPECT_EQ(protocol->GetTimepointCount(), 0u);
    EXPECT_EQ(protocol->GetVolume(1, 1), nullptr);
    // Switching back to the image restores its counts, so the view reads the dataset from its
    // current sample on each query.
    view->SetSampleID(itsImage);
    EXPECT_EQ(protocol->GetTimepointCount(), 2u);
    manager.CloseView(view);
}

TEST_F(ImageViewTest, RefusesASampleThatIsNoImage) {
    // FAIL is reached only if construction does not throw; the expected path ends in the catch,
    // which checks the error number.
    try {
        XImageView view(itsOther);
        FAIL() << "a view was made on a sample that is no image";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrWrongSampleClass);
    }
}

namespace {
// Counts only sample-changed messages, so any other message from the display speaker leaves the
// count unchanged.
struct SampleChanges : XListener {
    int itsCount = 0;
    void HandleMessage(const XMessage& m) override {
        if (dynamic_cast<const XVolumeDisplayProtocol::XVDPSampleChangedMessage*>(&m)) ++itsCount;
    }
};
}  // namespace

TEST_F(ImageViewTest, IsAVolumeDisplayThatSpeaksWhenItsSampleOrTimepointChanges) {
    XViewManager& manager = XViewManager::GetManager();
    auto* view = dynamic_cast<XImageView*>(manager.AddView(std::make_unique<XImageView>(itsImage), itsImage));
    ASSERT_NE(view, nullptr);
    // Binding a reference checks at compile time that XImageView is an XVolumeDisplayProtocol.
    XVolumeDisplayProtocol& display = *view;
    EXPECT_EQ(display.GetDisplayedSampleID(), itsImage);
    // Timepoints are counted from 1, and a new view starts on the first.
    EXPECT_EQ(display.GetCurrentTimepoint(), 1u);
    ASSERT_NE(display.GetXYPane(), nullptr);
    EXPECT_EQ(display.GetXZPane()->GetPlane(), XImagePane::Plane::kXZ);
    EXPECT_EQ(display.GetYZPane()->GetPlane(), XImagePane::Plane::kYZ);
    ASSERT_NE(display.GetFeedbackRoot(), nullptr);
    ASSERT_NE(display.GetVolumeRenderer(), nullptr);

    SampleChanges changes;
    changes.Subscribe(display.GetDisplaySpeaker());
    int redraws = 0;
    // The handler's bool argument is ignored; only the number of redraw requests is counted.
    view->SetRedrawHandler([&](bool) { ++redraws; });
    view->SetCurrentTimepoint(2);
    EXPECT_EQ(display.GetCurrentTimepoint(), 2u);
    EXPECT_EQ(changes.itsCount, 1);
    EXPECT_EQ(redraws, 1);
    // A value of 9 is clamped to the last timepoint, 2. The timepoint is already 2, so no second
    // message is sent.
    view->SetCurrentTimepoint(9);  // kept within the image's two timepoints
    EXPECT_EQ(display.GetCurrentTimepoint(), 2u);
    EXPECT_EQ(changes.itsCount, 1);

    // The cursor starts in the middle and stays inside the image.
    EXPECT_EQ(view->GetCursor(), X3DPoint(3, 2, 1));
    // Each axis is clamped on its own: x 10 becomes 5, the last index of width 6; y -3 becomes 0;
    // z 1 stays inside.
    view->SetCursor({10, -3, 1});
    EXPECT_EQ(view->GetCursor(), X3DPoint(5, 0, 1));

    // Changing the sample sends a second sample-changed message and resets the timepoint to 1.
    view->SetSampleID(itsOther);
    EXPECT_EQ(changes.itsCount, 2);
    EXPECT_EQ(display.GetCurrentTimepoint(), 1u);
    manager.CloseView(view);
}
