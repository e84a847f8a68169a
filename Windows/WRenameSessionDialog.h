#pragma once
// "Rename session": one edit holding the session's name. On open the whole
// name is selected and the edit has the focus; on OK its text is the result.
#include "WDialog.h"

class WRenameSessionDialog : public WDialog {
public:
    explicit WRenameSessionDialog(const XString& name);

    const XString& GetText() const { return itsText; }

protected:
    void InitSelf() override;
    void OnOK() override;

private:
    XString itsText;
};
