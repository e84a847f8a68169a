/*
 * Holds the one installed file dialog and builds requests for it: the save and open helpers keep
 * only the path, ChooseSaveFile also settles which filter was chosen, and ParseFilters turns a
 * bar-separated string into filters. Without an installed dialog AskInstalled yields an empty
 * choice, which callers read as cancelled. The scripted dialog records each request and answers
 * from a queue.
 */
#include "XFileDialog.h"

namespace {
std::unique_ptr<XFileDialog>& Installed() {
    static std::unique_ptr<XFileDialog> ourDialog;
    return ourDialog;
}

XFileChoice AskInstalled(const XFileRequest& request) {
    XFileDialog* dialog = XFileDialog::Get();
    return dialog ? dialog->Ask(request) : XFileChoice();
}
}  // namespace

XFileDialog::~XFileDialog() = default;

std::unique_ptr<XFileDialog> XFileDialog::Install(std::unique_ptr<XFileDialog> dialog) {
    std::unique_ptr<XFileDialog> previous = std::move(Installed());
    Installed() = std::move(dialog);
    return previous;
}

XFileDialog* XFileDialog::Get() { return Installed().get(); }

std::filesystem::path XFileDialog::GetSaveFile(const XString& title, const std::filesystem::path& suggested,
                                               const std::vector<XFileFilter>& filters) {
    return AskInstalled(XFileRequest{true, title, suggested, filters}).itsPath;
}

XFileChoice XFileDialog::ChooseSaveFile(const XString& title, const std::filesystem::path& suggested,
                                        const std::vector<XFileFilter>& filters) {
    XFileChoice choice = AskInstalled(XFileRequest{true, title, suggested, filters});
    // Only a real path without a type from the dialog is matched by extension; no match becomes 1,
    // the first filter. E.g. "out.csv" with filters "*.txt" and "*.txt;*.csv" gives 2.
    if (!choice.itsPath.empty() && choice.itsFilter <= 0) {
        choice.itsFilter = FilterForPath(choice.itsPath, filters);
        if (choice.itsFilter == 0)
            choice.itsFilter = 1;
    }
    return choice;
}

SInt32 XFileDialog::FilterForPath(const std::filesystem::path& path, const std::vector<XFileFilter>& filters) {
    // extension() keeps the dot, so "*.csv" without its star matches ".csv"; the comparison is
    // case-sensitive and a path without an extension matches nothing.
    const std::string extension = path.extension().string();
    if (extension.empty())
        return 0;
    for (size_t i = 0; i < filters.size(); ++i) {
        const std::string& patterns = filters[i].itsPatterns;
        size_t start = 0;
        while (start < patterns.size()) {
            size_t end = patterns.find(';', start);
            if (end == std::string::npos)
                end = patterns.size();
            std::string pattern = patterns.substr(start, end - start);
            // Patterns such as "*" or "*.*" never match, since the rest after the star must equal
            // the extension exactly.
            if (pattern.size() > 1 && pattern[0] == '*' && pattern.substr(1) == extension)
                return SInt32(i + 1);
            start = end + 1;
        }
    }
    return 0;
}

std::filesystem::path XFileDialog::GetOpenFile(const XString& title, const std::vector<XFileFilter>& filters) {
    return AskInstalled(XFileRequest{false, title, {}, filters}).itsPath;
}

std::vector<XFileFilter> XFileDialog::ParseFilters(const XString& text) {
    std::vector<XFileFilter> filters;
    std::vector<XString> parts;
    size_t start = 0;
    // Using <= lets a trailing bar add an empty last part: "A|*.a||" splits into "A", "*.a", "",
    // "".
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            bar = text.size();
        parts.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    // Parts pair up as name and patterns; a pair with both empty ends the list, and an odd last
    // part is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;
        filters.push_back(XFileFilter{parts[i], parts[i + 1]});
    }
    return filters;
}

XScriptedFileDialog& XScriptedFileDialog::Install() {
    auto dialog = std::make_unique<XScriptedFileDialog>();
    XScriptedFileDialog& result = *dialog;
    XFileDialog::Install(std::move(dialog));
    return result;
}

XFileChoice XScriptedFileDialog::Ask(const XFileRequest& request) {
    itsRequests.push_back(request);
    // Once the queue is used up the answer is an empty choice, which counts as a cancel.
    if (itsAnswers.empty())
        return {};
    XFileChoice answer = std::move(itsAnswers.front());
    itsAnswers.pop_front();
    return answer;
}
