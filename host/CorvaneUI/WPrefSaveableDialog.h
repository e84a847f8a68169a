#pragma once
// A dialog that remembers the state of some of its controls in the user's
// preferences under its name: check boxes and radio buttons their check, edits
// their text, sliders their position, lists their selection. The states are
// restored before InitSelf runs and saved when the dialog is confirmed.
#include <vector>

#include "WDialog.h"

class WPrefSaveableDialog : public WDialog {
public:
    WPrefSaveableDialog(SInt32 templateID, const XString& prefName, std::vector<SInt32> savedControls);

    const XString& GetPrefName() const { return itsPrefName; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void SaveControls();

private:
    XString itsPrefName;
    std::vector<SInt32> itsSavedControls;
};
