#pragma once
// The strip above the measurements tables: the session combo box, the three
// push-like table buttons (measured objects, track, summary) and the delete
// button, each with its tooltip. Every command it receives goes unchanged to
// its parent, the view.
#include <functional>

#include "WDialog.h"

class WSessionControls : public WDialog {
public:
    using Parent_t = std::function<void(SInt32 controlID, XDialogEvent event, SInt32 itemIndex)>;

    explicit WSessionControls(Parent_t parent);

    // Checks the objects button; without the track module hides the track
    // button and moves the summary and delete buttons left by the distance
    // between the track and summary buttons.
    void Setup(bool hasTrackModule);

protected:
    void OnCommand(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) override;

private:
    Parent_t itsParent;
};
