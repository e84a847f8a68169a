// Sessions stored before version 2 get their calibrated surface areas
// computed again with the calibration of their image.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestRegions.h"
#include "XDataFloat.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XGetCalibrationTool.h"
#include "XMeasurementClassRegistration.h"
#include "XMemoryStream.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"

namespace {
// Uncalibrated area of one isolated voxel: three right triangles of area ½ plus one equilateral
// triangle of side √2 and area √3/2, about 2.366 in all.
const double kVoxelArea = 1.5 + std::sqrt(3.0) / 2;

class SurfaceAreaRepair : public testing::Test {
protected:
    void SetUp() override {
        // A function-local static is initialised once per process, so the measurement classes are
        // registered before the first test and never again.
        static const bool registered = (RegisterMeasurementClasses(), true);
        (void)registered;
        static std::atomic<int> counter{0};
        // The process ID plus a counter that rises with each test gives every fixture its own
        // directory, so concurrent runs and later tests never share a database file.
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-repair-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        // SessionOfImage reaches the database through GetDB, so the default database must be open
        // before any test body runs.
        XSampleDB::OpenDefault(itsDir / "test.lmlib");
    }
    void TearDown() override {
        // The database is closed before its directory is removed, and the error_code overload
        // keeps a failed removal from throwing out of TearDown.
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    // A session of an image with that calibration, kept in its sessions folder.
    static UInt32 SessionOfImage(double x, double y, double z) {
        XSampleDB& db = XSampleDB::GetDB();
        // The image is a float sample at the root. Its calibration is set before the session is
        // added under its sessions folder, and the session's ID is returned for the test to give
        // to a session read from bytes.
        const UInt32 image = db.AddSample(std::make_unique<XDataFloat>("image", 0.0), XSampleDB::kRoot, -1,
                                          XSampleDB::kChildTypeNormal);
        XGetCalibrationTool::SetCalibrationValues(image, x, y, z);
        const UInt32 folder = XDataFolder::GetSessionsFolder(image, true);
        return db.AddSample(std::make_unique<XDataMeasurementSession>("old"), folder, -1,
                            XSampleDB::kChildTypeDerived);
    }

    // The stored form of a session of `version` whose rows are the regions
    // with their (voxel area, calibrated area) values.
    static std::vector<UInt8> OldSession(UInt16 version, const std::vector<std::pair<X3DRegion, std::pair<double, double>>>& rows) {
        XMemoryStream s;
        // Bytes follow the order the reader expects: the base sample header, the version tag, the
        // header words, the two column names with empty units, then the row count and the rows.
        XDataSample("old").WriteStream2(s, 0);
        s.WriteVersion(XVersion(12109, version));
        // Version 1 and later carry four header words; version 0 carries only three.
        for (int counter = 0; counter < (version >= 1 ? 4 : 3); ++counter) s.Write32(1);
        s.Write32(2);
        s.WriteString("Surface Area"), s.WriteString("");
        s.WriteString("Surface Area (Cal.)"), s.WriteString("");
        s.Write32(UInt32(rows.size()));
        // Rows are written through a holder session that has both columns, so each written row
        // carries both areas; object IDs count up from 1.
        XDataMeasurementSession holder("holder");
        holder.FindOrAddColumn("Surface Area", "");
        holder.FindOrAddColumn("Surface Area (Cal.)", "");
        SInt32 id = 1;
        for (const auto& [region, areas] : rows) {
            XRegionMeasurementObject object(id++, "r", region);
            object.SetValue(areas.first, "Surface Area");
            object.SetValue(areas.second, "Surface Area (Cal.)");
            s.WriteObject(*holder.GetRow(holder.AddRow(object)));
        }
        return s.GetBuffer();
    }

    std::filesystem::path itsDir;
};

TEST_F(SurfaceAreaRepair, OldCalibratedAreasAreComputedAgain) {
    const X3DRegion box(X3DRect(0, 0, 0, 4, 3, 2));
    const X3DRegion twoVoxels =
        MakeRegion(X3DRect(0, 0, 0, 4, 1, 1), [](SInt32 x, SInt32, SInt32) { return x == 0 || x == 3; });
    const double voxelCal = 0.5 * (1 + 0.25 + 1 + std::sqrt(1 + 1 + 0.0625));  // one voxel at (0.5, 0.5, 2)
    for (UInt16 version : {0, 1}) {
        SCOPED_TRACE(version);
        const UInt32 id = SessionOfImage(0.5, 0.5, 2.0);
        // Rows one and two store the voxel area their region really has, so their calibrated value
        // is recomputed. The box at (0.5, 0.5, 2) gives 2·(12·0.25 + 8·1 + 6·1) = 34.
        const auto bytes = OldSession(version, {{box, {52, 1.0}},
                                                {twoVoxels, {2 * kVoxelArea, 1.0}},
                                                {box, {51, 1.0}}});  // another region than measured: kept
        XDataMeasurementSession session;
        // The ID is set before reading, which ties the session to the image whose calibration the
        // recomputation uses.
        session.SetID(id);
        XMemoryStream in(bytes);
        session.ReadStream2(in, 0);
        ASSERT_EQ(session.GetRowCount(), 3u);
        EXPECT_DOUBLE_EQ(session.GetRow(0)->GetValue("Surface Area (Cal.)"), 34);
        EXPECT_DOUBLE_EQ(session.GetRow(1)->GetValue("Surface Area (Cal.)"), 2 * voxelCal);
        EXPECT_EQ(session.GetRow(2)->GetValue("Surface Area (Cal.)"), 1.0);
    }
}

TEST_F(SurfaceAreaRepair, CurrentSessionsKeepTheirValues) {
    const UInt32 id = SessionOfImage(0.5, 0.5, 2.0);
    // Version 2 is current, so the stored 1.0 stays even though 52 matches the box.
    const auto bytes = OldSession(2, {{X3DRegion(X3DRect(0, 0, 0, 4, 3, 2)), {52, 1.0}}});
    XDataMeasurementSession session;
    session.SetID(id);
    XMemoryStream in(bytes);
    session.ReadStream2(in, 0);
    EXPECT_EQ(session.GetRow(0)->GetValue("Surface Area (Cal.)"), 1.0);
}
}  // namespace
