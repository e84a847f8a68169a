#pragma once
// "Hide / Show Columns": one check-box row per column of a session, in the
// order of the user's column layout; OK stores which display names are shown
// in the session's preferences (section "Hide Show Columns List", 1 shown,
// 0 hidden, absent = shown), which the tables read when they rebuild.
#include <exception>
#include <vector>

#include "WDialog.h"
#include "XColumnPair.h"
#include "XSpeaker.h"

class WMeasurementsSessionTable;

class WHideShowColumnsDialog : public WDialog, public XSpeaker {
public:
    WHideShowColumnsDialog(std::vector<XColumnPair> columns, UInt32 sessionID);

    // Runs the dialog; a failure to store the choices ends it with Cancel,
    // having stored none, and is rethrown here.
    SInt32 RunModal();

    // The indices of the checked rows, in list order.
    std::vector<SInt32> GetCheckedItems() const;
    // Whether OK changed any stored choice.
    bool HasChanged() const { return itsChanged; }

    // The view's command: the dialog on the columns the table offers for its
    // session. Answers whether it ended with OK and changed a choice, in which
    // case the caller rebuilds its tables.
    static bool RunCommand(WMeasurementsSessionTable& table);

protected:
    void InitSelf() override;
    void OnOK() override;
    void OnCommand(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) override;

private:
    void CheckAll(SInt32 state);

    std::vector<XColumnPair> itsColumns;
    UInt32 itsSessionID;
    bool itsChanged = false;
    std::exception_ptr itsFailure;
};
