// The object colour dialog driven by a scripted runner: the choice restored
// from the preferences, the colour button, contrasting, custom and rainbow
// colours applied as one undo step in the table's row order, the preferences
// kept whichever button closes it, and failures that change nothing.
#include "TablesFixture.h"
#include "ViewDialogs.h"
#include "WChangeObjectColourDialog.h"
#include "WMeasurementsGeneralTable.h"
#include "XColourChooser.h"
#include "XNiceColours.h"
#include "XScriptedDialogRunner.h"

using namespace tables_test;

namespace {

constexpr XARGB32Colour kStart{200, 10, 20, 30};

class ChangeObjectColourDialogTest : public TablesTest {
protected:
    // Removing the stored entries makes each test start with no choice saved, which the first case
    // of the stored-choice test relies on.
    void SetUp() override {
        TablesTest::SetUp();
        itsRunner = &XScriptedDialogRunner::Install();
        itsChooser = &XScriptedColourChooser::Install();
        XUserPrefsSaver prefs;
        for (const char* key : {"Use Contrasting Colours", "Use Rainbow Scale", "Colour R", "Colour G", "Colour B"})
            prefs.RemoveEntry(WChangeObjectColourDialog::kPrefSection, key);
        // Rows: "b" ID 19, "a" ID 5 with tracking ID 20, "c" ID 7; all in one colour.
        std::vector<XRegionMeasurementObject> objects = {Region(19, "b"), Region(5, "a", {{"Tracking ID", "", 20}}),
                                                         Region(7, "c")};
        // All rows share one colour, so any row the dialog changes shows up in Colours.
        for (auto& object : objects) object.SetColour(kStart);
        itsSession = AddSession("s", {objects[0], objects[1], objects[2]});
        itsTable.BindSession(itsSession, itsImage);
    }
    void TearDown() override {
        XDialogRunner::Install(nullptr);
        XColourChooser::Install(nullptr);
        TablesTest::TearDown();
    }

    // Opens the dialog on the objects and runs `script` in it; answers the result.
    SInt32 Open(const std::vector<UInt32>& objects, const std::function<void(WDialog&)>& script) {
        // The object arguments are session row indexes: 0 is "b", 1 is "a", 2 is "c".
        WChangeObjectColourDialog dialog(itsSession, objects, itsTable);
        // The script is queued before RunModal, which runs it inside the modal loop.
        itsRunner->Script(script);
        return dialog.RunModal();
    }

    std::vector<UInt32> Colours() const {
        XDBGetSample<XDataMeasurementSession> session(itsSession);
        std::vector<UInt32> colours;
        for (size_t row = 0; row < session->GetRowCount(); ++row)
            colours.push_back(session->GetRow(row)->GetColour().GetARGB32());
        return colours;
    }

    static void StoreChoice(UInt8 contrasting, UInt8 rainbow) {
        XUserPrefsSaver prefs;
        prefs.Write8(WChangeObjectColourDialog::kPrefSection, "Use Contrasting Colours", contrasting);
        prefs.Write8(WChangeObjectColourDialog::kPrefSection, "Use Rainbow Scale", rainbow);
    }
    static UInt8 StoredByte(const char* key) {
        // Answers 99 when the key is absent, so a missing entry is told apart from a stored 0.
        return XUserPrefsSaver().Read8Defaulted(WChangeObjectColourDialog::kPrefSection, key, 99);
    }

    XScriptedDialogRunner* itsRunner = nullptr;
    XScriptedColourChooser* itsChooser = nullptr;
    UInt32 itsSession = 0;
    WMeasurementsGeneralTable itsTable;
};

// A wavelength colour at full alpha, used for the rainbow values the tests expect.
XARGB32Colour Wavelength(double nanometres) {
    XARGB32Colour colour(255, 0, 0, 0);
    colour.SetWavelength(nanometres);
    return colour;
}

}  // namespace

TEST_F(ChangeObjectColourDialogTest, OpensOnTheStoredChoiceWithTheButtonOnlyForCustom) {
    struct XCase {
        int contrasting, rainbow;  // -1: not stored
        SInt32 checked;
    };
    // Nothing stored gives contrasting; both flags set still give contrasting; rainbow alone gives
    // rainbow; neither gives custom.
    const XCase cases[] = {
        {-1, -1, kCtlContrastingColours},
        {1, 1, kCtlContrastingColours},
        {0, 1, kCtlRainbowColours},
        {0, 0, kCtlCustomColour},
    };
    for (const XCase& c : cases) {
        // Stored flags persist from case to case; the first case stores nothing and relies on
        // SetUp having removed the entries.
        if (c.contrasting >= 0) StoreChoice(UInt8(c.contrasting), UInt8(c.rainbow));
        Open({1}, [&](WDialog& d) {
            EXPECT_EQ(d.GetTitle(), "Change color of selected objects");
            for (SInt32 id : {kCtlContrastingColours, kCtlCustomColour, kCtlRainbowColours})
                EXPECT_EQ(d.GetCheck(id), id == c.checked ? 1 : 0) << c.contrasting << c.rainbow << " " << id;
            EXPECT_EQ(d.IsItemEnabled(kCtlColourButton), c.checked == kCtlCustomColour);
            d.SimulateClick(kIDCANCEL);
        });
    }
}

TEST_F(ChangeObjectColourDialogTest, TheCustomColourStartsFromTheFirstObjectAndTheStoredBytes) {
    Open({2, 0}, [](WDialog& d) {
        // With no colour bytes stored, the button takes the RGB of the first given object (row 2,
        // "c") at alpha 255.
        EXPECT_EQ(d.GetColour(kCtlColourButton), XARGB32Colour(255, 10, 20, 30));
        d.SimulateClick(kIDCANCEL);
    });
    XUserPrefsSaver().Write8(WChangeObjectColourDialog::kPrefSection, "Colour G", 99);
    Open({2, 0}, [](WDialog& d) {
        EXPECT_EQ(d.GetColour(kCtlColourButton), XARGB32Colour(255, 10, 99, 30));
        // Choosing custom enables the button, leaving it disables it again.
        EXPECT_FALSE(d.SimulateClick(kCtlColourButton));
        d.SimulateClick(kCtlCustomColour);
        EXPECT_TRUE(d.IsItemEnabled(kCtlColourButton));
        d.SimulateClick(kCtlRainbowColours);
        EXPECT_FALSE(d.IsItemEnabled(kCtlColourButton));
        d.SimulateClick(kIDCANCEL);
    });
}

TEST_F(ChangeObjectColourDialogTest, RainbowRunsDownTheTableRowsWhateverTheSelectionOrder) {
    const UInt32 start = kStart.GetARGB32();
    StoreChoice(0, 1);
    EXPECT_EQ(Open({1}, [](WDialog& d) { d.SimulateClick(kIDOK); }), kIDOK);
    // A rainbow over one object gives it red.
    EXPECT_EQ(Colours(), (std::vector<UInt32>{start, 0xFFFF0000u, start}));

    // Sorted by name the rows show a, b, c: objects 1, 0, 2.
    itsTable.SortByColumn(ColumnOf(itsTable, "Name"), true);
    EXPECT_EQ(Open({2, 0}, [](WDialog& d) { d.SimulateClick(kIDOK); }), kIDOK);
    // Selected rows 2 and 0 show as b then c in name order, so b (row 0) gets red and c (row 2)
    // the 550 nm colour; row 1 keeps its red from before.
    EXPECT_EQ(Colours(), (std::vector<UInt32>{0xFFFF0000u, 0xFFFF0000u, Wavelength(550).GetARGB32()}));
    itsTable.SortByColumn(ColumnOf(itsTable, "Name"), false);  // c, b, a
    // In descending order c comes before b, so the two colours swap rows.
    EXPECT_EQ(Open({0, 2}, [](WDialog& d) { d.SimulateClick(kIDOK); }), kIDOK);
    EXPECT_EQ(Colours(), (std::vector<UInt32>{Wavelength(550).GetARGB32(), 0xFFFF0000u, 0xFFFF0000u}));
}

TEST_F(ChangeObjectColourDialogTest, ContrastingGivesEachObjectItsDefaultColour) {
    EXPECT_EQ(Open({0, 1}, [](WDialog& d) { d.SimulateClick(kIDOK); }), kIDOK);
    // Row 0 is picked by its ID and row 1 by its tracking ID, both at alpha 127; row 2 was not
    // selected.
    XARGB32Colour byID = XNiceColours::kContrastingColours[1];     // ID 19, no tracking ID
    XARGB32Colour byTrack = XNiceColours::kContrastingColours[2];  // tracking ID 20
    byID.SetAlpha(127), byTrack.SetAlpha(127);
    EXPECT_EQ(Colours(), (std::vector<UInt32>{byID.GetARGB32(), byTrack.GetARGB32(), kStart.GetARGB32()}));
}

TEST_F(ChangeObjectColourDialogTest, CustomColourIsOneUndoStepAndThePreferencesAreKept) {
    const std::vector<UInt32> before = Colours();
    itsChooser->Answer(XARGB32Colour(0, 1, 2, 3));
    EXPECT_EQ(Open({0, 2}, [](WDialog& d) {
                  d.SimulateClick(kCtlCustomColour);
                  d.SimulateClick(kCtlColourButton);
                  d.SimulateClick(kIDOK);
              }),
              kIDOK);
    // The chooser's alpha of 0 is replaced by 255, giving 0xFF010203 on rows 0 and 2.
    EXPECT_EQ(Colours(), (std::vector<UInt32>{0xFF010203u, kStart.GetARGB32(), 0xFF010203u}));
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Change Object Colors");
    EXPECT_EQ(StoredByte("Use Contrasting Colours"), 0);
    EXPECT_EQ(StoredByte("Use Rainbow Scale"), 0);
    // Bytes 1, 2, 3 give 1 × 65536 + 2 × 256 + 3 = 0x010203.
    EXPECT_EQ(StoredByte("Colour R") * 65536 + StoredByte("Colour G") * 256 + StoredByte("Colour B"), 0x010203);

    // One undo restores both recoloured rows.
    XSampleDB::GetDB().Undo();
    EXPECT_EQ(Colours(), before);
}

TEST_F(ChangeObjectColourDialogTest, CancelChangesNoColourButKeepsTheChoice) {
    const std::vector<UInt32> before = Colours();
    EXPECT_EQ(Open({0}, [](WDialog& d) {
                  d.SimulateClick(kCtlRainbowColours);
                  d.SimulateClick(kIDCANCEL);
              }),
              kIDCANCEL);
    EXPECT_EQ(Colours(), before);
    EXPECT_EQ(StoredByte("Use Contrasting Colours"), 0);
    EXPECT_EQ(StoredByte("Use Rainbow Scale"), 1);
    // The stored green is the button's starting value, 20 from row 0's colour, even though custom
    // was never applied.
    EXPECT_EQ(StoredByte("Colour G"), 20);
}

TEST_F(ChangeObjectColourDialogTest, FailuresChangeNothingAndArePassedOn) {
    const std::vector<UInt32> before = Colours();
    // An object that is gone by the time of "&Change".
    WChangeObjectColourDialog dialog(itsSession, {0, 3}, itsTable);
    itsRunner->Script([](WDialog& d) { d.SimulateClick(kIDOK); });
    EXPECT_EQ(ErrorOf([&] { dialog.RunModal(); }), kErrBadArgument);
    // The error leaves RunModal, yet the dialog records cancel and no undo step is named after it.
    EXPECT_EQ(dialog.GetResult(), kIDCANCEL);
    EXPECT_EQ(Colours(), before);
    EXPECT_NE(XSampleDB::GetDB().GetUndoName(), "Change Object Colors");

    // A sample that is no session.
    WChangeObjectColourDialog other(itsImage, {0}, itsTable);
    itsRunner->Script([](WDialog& d) { d.SimulateClick(kIDOK); });
    EXPECT_EQ(ErrorOf([&] { other.RunModal(); }), kErrWrongSampleClass);
}

TEST_F(ChangeObjectColourDialogTest, TheCommandRecoloursTheTablesSelection) {
    itsTable.SelectObjects({2});
    itsRunner->Script([](WDialog& d) {
        d.SimulateClick(kCtlRainbowColours);
        d.SimulateClick(kIDOK);
    });
    // RunCommand opens the dialog on the table's selection, row 2, which becomes red.
    EXPECT_TRUE(WChangeObjectColourDialog::RunCommand(itsTable));
    EXPECT_EQ(Colours().back(), 0xFFFF0000u);
    // No script is left over, so the command ran the dialog once.
    EXPECT_EQ(itsRunner->GetPendingScripts(), 0u);
}
