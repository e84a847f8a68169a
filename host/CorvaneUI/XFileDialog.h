#pragma once
// Asks the user for a file to save to or open. The desktop installs the
// window-system dialogs, tests a scripted one; an empty path means cancelled,
// and without an installed dialog every request counts as cancelled.
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "XString.h"

// One entry of a dialog's type list: a name and its patterns ("*.txt;*.csv").
struct XFileFilter {
    XString itsName;
    XString itsPatterns;
};

struct XFileRequest {
    bool itsSave = false;
    XString itsTitle;
    std::filesystem::path itsSuggested;
    std::vector<XFileFilter> itsFilters;
};

// The user's answer: the path (empty: cancelled) and the chosen type, 1-based
// (0: the dialog could not tell; the path's extension decides).
struct XFileChoice {
    std::filesystem::path itsPath;
    SInt32 itsFilter = 0;
};

class XFileDialog {
public:
    virtual ~XFileDialog();
    virtual XFileChoice Ask(const XFileRequest& request) = 0;

    static std::unique_ptr<XFileDialog> Install(std::unique_ptr<XFileDialog> dialog);
    static XFileDialog* Get();
    static std::filesystem::path GetSaveFile(const XString& title, const std::filesystem::path& suggested,
                                             const std::vector<XFileFilter>& filters);
    static std::filesystem::path GetOpenFile(const XString& title, const std::vector<XFileFilter>& filters);
    // A save dialog that also answers the chosen type: the dialog's own answer,
    // else the first filter whose patterns match the path's extension, else 1.
    static XFileChoice ChooseSaveFile(const XString& title, const std::filesystem::path& suggested,
                                      const std::vector<XFileFilter>& filters);
    // The 1-based filter matching a path's extension (0: none).
    static SInt32 FilterForPath(const std::filesystem::path& path, const std::vector<XFileFilter>& filters);
    // Parses a filter string in the form "Name|*.a;*.b|Other|*.c||".
    static std::vector<XFileFilter> ParseFilters(const XString& text);
};

// Answers requests from a queue (an empty path is a cancel) and remembers the requests.
class XScriptedFileDialog : public XFileDialog {
public:
    static XScriptedFileDialog& Install();

    void Answer(std::filesystem::path answer, SInt32 filter = 0) {
        itsAnswers.push_back(XFileChoice{std::move(answer), filter});
    }
    XFileChoice Ask(const XFileRequest& request) override;
    const std::vector<XFileRequest>& GetRequests() const { return itsRequests; }

private:
    std::deque<XFileChoice> itsAnswers;
    std::vector<XFileRequest> itsRequests;
};
