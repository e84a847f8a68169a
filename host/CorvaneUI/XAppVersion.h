#pragma once
// What kind of application is running.
class XAppVersion {
public:
    // True in the desktop application, false in the command line and tests.
    static bool HasUI();
    static void SetHasUI(bool hasUI);
};
