/*
 * Gives every test its own folder under the system temp directory, a library opened there, a 4x4
 * single-plane 8-bit TIFF imported as the image, and a derived session folder under that image for
 * AddSession to fill. OpenView shows the main window on the image, and ViewWidget, Table, RowNames
 * and ColumnOf then read the active view's grid so tests can address rows and columns by name.
 * TearDown destroys the window before it closes the library, then deletes the folder.
 */
#pragma once
// A fresh library per test with one image sample and sessions of region
// objects under it, and the main window on it (offscreen).
#include <QApplication>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "QtMainWindow.h"
#include "QtViewWidget.h"
#include "WMeasurementsView.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XImageImporter.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XSignatureModule.h"
#include "XTiffWriter.h"
#include "XUserPrefsSaver.h"

namespace desktop_test {

class DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        // Combined with the process ID, the counter keeps folders distinct between tests in one
        // run and between runs in parallel processes.
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-desktop-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        XSampleDB::OpenDefault(itsDir / "test.lmlib");
        auto volume = XVolume::MakeOwned(X3DRect(0, 0, 0, 4, 4, 1), XVoxelType::kUInt8);
        XTiffWriter::WriteHyperstack(itsDir / "image.tif", {{volume.get()}}, XTiffWriter::Options{});
        itsImage = XImageImporter::Import(itsDir / "image.tif");
        itsFolder = XSampleDB::GetDB().AddSample(
            std::make_unique<XDataFolder>(XDataMeasurementSession::kSessionFolderName), itsImage, -1,
            XSampleDB::kChildTypeDerived);
    }
    void TearDown() override {
        // The window goes first, while the library it shows is still open.
        itsWindow.reset();
        XSampleDB::CloseDefault();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(itsDir, ec);
    }

    // A session of `count` regions named "Object N" with "Voxel Count" count - N + 1.
    UInt32 AddSession(const char* name, int count) {
        auto session = std::make_unique<XDataMeasurementSession>(name);
        for (int i = 0; i < count; ++i) {
            XRegionMeasurementObject object(i + 1, XString("Object " + std::to_string(i + 1)),
                                            X3DRegion(X3DRect(0, 0, 0, 2, 2, 1)));
            // Values run downward: count 4 gives 4, 3, 2, 1 for Objects 1 to 4, so sorting by
            // Voxel Count reverses the name order.
            object.SetValue(double(count - i), "Voxel Count", "");
            session->AddRow(object);
        }
        return XSampleDB::GetDB().AddSample(std::move(session), itsFolder, -1, XSampleDB::kChildTypeDerived);
    }

    // Opens the main window on the image and returns its measurements view.
    WMeasurementsView& OpenView() {
        itsWindow = std::make_unique<QtMainWindow>();
        itsWindow->resize(1000, 600);
        itsWindow->show();
        auto* view = dynamic_cast<WMeasurementsView*>(itsWindow->OpenSample(itsImage));
        EXPECT_NE(view, nullptr);
        // Processing events lets the window finish showing and laying out before tests click into
        // it.
        QApplication::processEvents();
        return *view;
    }

    QtViewWidget& ViewWidget() { return dynamic_cast<QtViewWidget&>(*itsWindow->GetActiveViewWidget()); }
    QtTableWidget& Table() { return *ViewWidget().GetTableWidget(); }

    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The names of the table's rows, in display order.
    static std::vector<std::string> RowNames(const WMeasurementsSessionTable& table) {
        XDBGetSample<XDataMeasurementSession> session(table.GetSessionID());
        std::vector<std::string> names;
        // Display row r maps to an object index through the table, so the names follow the current
        // sort and not the storage order.
        for (SInt32 r = 0; r < table.GetRowCount(); ++r) names.push_back(session->GetRow(table.GetObjectIndex(r))->GetName());
        return names;
    }

    static SInt32 ColumnOf(const WMeasurementsSessionTable& table, const std::string& heading) {
        for (SInt32 c = 0; c < table.GetColumnCount(); ++c)
            if (table.GetColumnHeading(c) == heading) return c;
        // A missing heading records a failure and returns -1, so callers must check the result
        // before using it as a column.
        ADD_FAILURE() << "no column " << heading;
        return -1;
    }

    std::filesystem::path itsDir;
    UInt32 itsImage = 0, itsFolder = 0;
    std::unique_ptr<QtMainWindow> itsWindow;
};

}  // namespace desktop_test
