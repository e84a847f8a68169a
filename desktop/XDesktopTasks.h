#pragma once
// The File menu's import and measuring commands of the desktop. They call the
// same tasks as the command line's import, measure, find-objects and
// import-tracks commands (one undo step each, the same errors); the image
// sample is the one chosen in the library panel (or the image of a chosen
// session, or the library's only image).
#include "WDialog.h"
#include "XTypes.h"

class QtMainWindow;

class XDesktopTasks {
public:
    static void Install(QtMainWindow& window);
    // The image sample the measuring commands work on; XException when none can be told.
    static UInt32 ChooseImage(UInt32 chosenSample);
};

// "Find Objects": channel (number from 1), threshold, smallest object in voxels and the session name.
class WFindObjectsDialog : public WDialog {
public:
    static constexpr SInt32 kTemplateID = 11900;
    static constexpr SInt32 kChannel = 11901, kThreshold = 11902, kMinVoxels = 11903, kName = 11904, kError = 11905;

    explicit WFindObjectsDialog(UInt32 channelCount);
    static void RegisterTemplate();

    UInt32 GetChannel() const { return itsChannel; }
    double GetThreshold() const { return itsThreshold; }
    UInt64 GetMinVoxels() const { return itsMinVoxels; }
    const XString& GetName() const { return itsName; }

protected:
    void InitSelf() override;
    // Refuses to end while a field does not hold a valid value; says which.
    void OnOK() override;

private:
    UInt32 itsChannelCount;
    UInt32 itsChannel = 1;
    double itsThreshold = 0;
    UInt64 itsMinVoxels = 1;
    XString itsName;
};
