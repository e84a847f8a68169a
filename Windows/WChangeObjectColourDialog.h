#pragma once
// "Change color of selected objects": contrasting, one custom colour (with a
// colour chooser button) or rainbow colours for chosen objects of a session;
// "&Change" applies the choice as one undo step "Change Object Colors". The
// choice and the custom colour are kept in the user's preferences (section
// "Change Measurement Object Colour Dialog") whichever button closes it.
#include <exception>
#include <vector>

#include "WDialog.h"
#include "XARGB32Colour.h"
#include "XObjectColourChange.h"

class WMeasurementsSessionTable;

class WChangeObjectColourDialog : public WDialog {
public:
    static const XString kPrefSection;  // "Change Measurement Object Colour Dialog"

    // `objects`: indices into the session's rows, at least one; `table` (not
    // owned) gives the rows the rainbow runs down.
    WChangeObjectColourDialog(UInt32 sessionID, std::vector<UInt32> objects, const WMeasurementsSessionTable& table);

    // Runs the dialog. A failure while applying ends it with Cancel, having
    // changed nothing; it, or a failure to store the preferences, is rethrown here.
    SInt32 RunModal();

    XObjectColourChange::Choice GetChoice() const;
    // The custom colour, opaque.
    XARGB32Colour GetCustomColour() const;

    // The view's command on a table's selected objects. Answers whether the colours were changed.
    static bool RunCommand(const WMeasurementsSessionTable& table);

protected:
    void InitSelf() override;
    void OnOK() override;
    void OnCancel() override;
    void OnCommand(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) override;

private:
    void SavePreferences();
    void Apply();

    UInt32 itsSessionID;
    std::vector<UInt32> itsObjects;
    const WMeasurementsSessionTable& itsTable;
    std::exception_ptr itsFailure;
};
