#pragma once
// "Measurements Feedback": edits the five feedback options. The opacity is
// a slider of 0..255, enabled only while "Show objects" is ticked; the dialog
// stores nothing itself: after OK its fields hold the edited values.
#include "WDialog.h"

class WFeedbackOptionsDialog : public WDialog {
public:
    WFeedbackOptionsDialog(double opacity, bool showIDs, bool showObjects, bool showOutlines, bool currentTpOnly);

    // The feedback options command: the dialog over the current options and,
    // after OK, the option setters in the order opacity, IDs, outlines,
    // objects, current timepoint only. True when the user chose OK.
    static bool RunCommand();

    double GetOpacity() const { return itsOpacity; }
    bool GetShowIDs() const { return itsShowIDs; }
    bool GetShowObjects() const { return itsShowObjects; }
    bool GetShowOutlines() const { return itsShowOutlines; }
    bool GetCurrentTpOnly() const { return itsCurrentTpOnly; }

protected:
    void InitSelf() override;
    void OnOK() override;
    void OnCommand(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) override;

private:
    double itsOpacity;
    bool itsShowIDs;
    bool itsShowObjects;
    bool itsShowOutlines;
    bool itsCurrentTpOnly;
};
