// The recolour command, run as the program on a library with one session.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "ProgramRun.h"
#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XNiceColours.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"

namespace {

// Sets an opaque black colour to the given wavelength, giving the value the tests expect the
// program to write for it.
XARGB32Colour Wavelength(double nanometres) {
    XARGB32Colour colour(255, 0, 0, 0);
    colour.SetWavelength(nanometres);
    return colour;
}

class RecolourCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // The atomic counter and a prefix of its own keep these folders apart from those of other
        // tests and fixtures.
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-cli-recolour-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        itsLibrary = itsDir / "test.lmlib";

        // Row 0: ID 19 without a tracking ID; row 1: ID 5 with tracking ID 20;
        // row 2: ID 7. All start in one custom colour.
        XSampleDB& db = XSampleDB::OpenDefault(itsLibrary);
        auto session = std::make_unique<XDataMeasurementSession>("Nuclei");
        for (SInt32 id : {19, 5, 7}) {
            XRegionMeasurementObject object(id, XString("Object " + std::to_string(id)),
                                            X3DRegion(X3DRect(0, 0, 0, 2, 2, 1)));
            // Only ID 5 gets a tracking ID, so the contrasting test can tell a colour taken from a
            // tracking ID from one taken from an ID.
            if (id == 5) object.SetValue(20.0, "Tracking ID");
            object.SetColour(kStart);
            session->AddRow(object);
        }
        // The session's sample ID is kept for Colours and for naming the session by number.
        itsSession = db.AddSample(std::move(session), XSampleDB::kRoot, -1, XSampleDB::kChildTypeNormal);
        // The library is closed before any run, and Colours opens and closes it each time, so the
        // test never holds it open while the program changes it.
        XSampleDB::CloseDefault();
    }
    void TearDown() override {
        // If a test ends with the default library still open, it is closed before the folder is
        // removed.
        if (XSampleDB::HasDefault()) XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    ProgramResult Run(const std::string& arguments) {
        // Quoting the library path keeps a temporary directory with spaces as one shell word.
        return RunProgram(itsDir, "--library '" + itsLibrary.string() + "' " + arguments);
    }

    // The colour of every row, in row order.
    std::vector<UInt32> Colours() {
        XSampleDB::OpenDefault(itsLibrary, XOpenMode::kOpenExisting);
        std::vector<UInt32> colours;
        {
            // The inner scope releases the session before CloseDefault.
            XDBGetSample<XDataMeasurementSession> session(itsSession);
            for (size_t row = 0; row < session->GetRowCount(); ++row)
                colours.push_back(session->GetRow(row)->GetColour().GetARGB32());
        }
        XSampleDB::CloseDefault();
        return colours;
    }

    // A colour used nowhere else, so a row that still has it was left alone by the command.
    static constexpr XARGB32Colour kStart{255, 1, 2, 3};
    std::filesystem::path itsDir, itsLibrary;
    UInt32 itsSession = 0;
};

}  // namespace

TEST_F(RecolourCommandTest, RainbowRunsFromRedInRowOrderWhateverTheListOrder) {
    const UInt32 start = kStart.GetARGB32();
    // A single row gets the first rainbow colour, red as 0xFFFF0000, while rows 0 and 2 keep
    // kStart.
    ASSERT_EQ(Run("recolour Nuclei --rows 1 --rainbow").status, 0);
    EXPECT_EQ(Colours(), (std::vector<UInt32>{start, 0xFFFF0000u, start}));

    // Two objects: 650 and 550 nm, by row, though listed the other way round.
    const ProgramResult result = Run("recolour Nuclei --rows 2,0 --rainbow");
    ASSERT_EQ(result.status, 0) << result.err;
    const XARGB32Colour green = Wavelength(550);
    EXPECT_EQ(green.GetGreen(), 255);
    EXPECT_EQ(green.GetBlue(), 0);
    EXPECT_LT(green.GetRed(), 255);
    // Rows listed as 2,0 are coloured in row order, so row 0 gets red and row 2 the 550 nm green;
    // row 1 keeps the red from the first run.
    EXPECT_EQ(Colours(), (std::vector<UInt32>{0xFFFF0000u, 0xFFFF0000u, green.GetARGB32()}));
    // Only the recoloured rows are listed, each with its row, ID, colour as #RRGGBB, alpha and
    // quoted name; green has 0 blue, so its hex ends in 00.
    EXPECT_EQ(result.out, "Recoloured 2 objects of session " + std::to_string(itsSession) +
                              " \"Nuclei\" (rainbow):\n"
                              "     Row       ID  Colour   Alpha  Name\n"
                              "       0       19  #FF0000    255  \"Object 19\"\n" +
                              fmt::format("       2        7  #{:02X}{:02X}00    255  \"Object 7\"\n",
                                          green.GetRed(), green.GetGreen()));
}

TEST_F(RecolourCommandTest, ContrastingComesFromTrackingIDElseIDAndCustomIsOpaque) {
    ASSERT_EQ(Run("recolour Nuclei --rows 0-1 --contrasting").status, 0);
    // Row 0 has no tracking ID and takes the entry for its ID 19; row 1 takes the entry for its
    // tracking ID 20, not its ID 5.
    XARGB32Colour byID = XNiceColours::kContrastingColours[1];  // ID 19
    XARGB32Colour byTrack = XNiceColours::kContrastingColours[2];  // tracking ID 20
    // Contrasting colours are expected with alpha 127, while --colour below gives alpha 255, the
    // FF in 0xFFA0B1C2.
    byID.SetAlpha(127), byTrack.SetAlpha(127);
    EXPECT_EQ(Colours(), (std::vector<UInt32>{byID.GetARGB32(), byTrack.GetARGB32(), kStart.GetARGB32()}));

    // Here the session is named by its sample ID, and hex digits of either case are accepted.
    ASSERT_EQ(Run("recolour " + std::to_string(itsSession) + " --rows 2 --colour '#a0B1c2'").status, 0);
    EXPECT_EQ(Colours().back(), 0xFFA0B1C2u);
}

TEST_F(RecolourCommandTest, UndoRestoresTheEarlierColours) {
    const std::vector<UInt32> before = Colours();
    ASSERT_EQ(Run("recolour Nuclei --rows 0-2 --rainbow").status, 0);
    ASSERT_NE(Colours(), before);
    const ProgramResult result = Run("undo");
    // One undo step, named "Change Object Colors", puts back kStart on all three rows.
    EXPECT_EQ(result.out, "Undid \"Change Object Colors\"\n");
    EXPECT_EQ(Colours(), before);
}

TEST_F(RecolourCommandTest, RefusedArgumentsChangeNothing) {
    const std::vector<UInt32> before = Colours();
    struct XCase {
        std::string arguments;
        int status;
        std::string message;
    };
    // Refused values exit with 1 and name the problem; two colouring modes or none are usage
    // errors exiting with 2, and their empty message matches any err because find of an empty
    // string returns 0.
    const XCase cases[] = {
        {"recolour Nuclei --rows 0,3 --rainbow", 1, "row 3 is beyond the session's 3 objects"},
        {"recolour Nuclei --rows 1,1 --contrasting", 1, "row 1 is listed twice"},
        {"recolour Nuclei --rows 0 --colour red", 1, "\"red\" is not a colour #RRGGBB"},
        {"recolour Nuclei --rows 0 --colour '#12345G'", 1, "is not a colour #RRGGBB"},
        {"recolour Nobody --rows 0 --rainbow", 1, "no measurement session has the ID or name \"Nobody\""},
        {"recolour Nuclei --rows 0 --rainbow --contrasting", 2, ""},
        {"recolour Nuclei --rows 0", 2, ""},
    };
    for (const XCase& c : cases) {
        const ProgramResult result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\n" << result.err;
        // Reading the colours after every case shows that a refused command wrote nothing, not
        // even to the rows it could have changed.
        EXPECT_EQ(Colours(), before) << c.arguments;
    }
    // Nothing was recorded for undo either.
    EXPECT_NE(Run("undo").status, 0);
}
