#pragma once
// "Measurement Session Arithmetic": the user picks two sessions and an
// operation of an XArithmeticHelper and reads what the operation will make.
// The choice is remembered in the user's preferences (section "Session
// Arithmetic Dialog"); ending with "&Calculate" (1) lets the caller perform it.
#include "WPrefSaveableDialog.h"

class XArithmeticHelper;
class XArithmeticOperation;
class XView;

class WSessionArithmeticDialog : public WPrefSaveableDialog {
public:
    static const XString kPrefSection;  // "Session Arithmetic Dialog"
    static const XString kPrefSessionOne;  // "LastArithmeticSessionOne"
    static const XString kPrefSessionTwo;  // "LastArithmeticSessionTwo"
    static const XString kPrefOperation;   // "LastArithmeticOperation"

    // The helper (not owned) must outlive the dialog.
    explicit WSessionArithmeticDialog(XArithmeticHelper& helper);

    // The description of an operation's outputs, line breaks as single
    // carriage returns, with the placeholders "<session one>" and
    // "<session two>"; empty for an operation of another class.
    static const char* GetDescriptionText(const XArithmeticOperation& operation);

    // The command: a helper with operations on `topView`, this dialog on it,
    // and on "&Calculate" the chosen operation performed (its own progress and
    // undo step). Answers whether it was performed.
    static bool RunCommand(XView* topView);

protected:
    void InitSelf() override;
    void OnOK() override;
    void OnCommand(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) override;

private:
    void SessionOneChanged();
    void SessionTwoChanged();
    void OperationChanged();
    // The session ID at the selection of a session list, or 0 (reported) when none.
    UInt32 SelectedSession(SInt32 listID, int line) const;
    void UpdateDescription();
    // The ID of the last listed session with this name, 0 when none has it.
    UInt32 FindSessionByName(const XString& name) const;

    XArithmeticHelper* itsHelper;
};
