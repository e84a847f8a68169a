#include "XFileDialog.h"

namespace {
std::unique_ptr<XFileDialog>& Installed() {
    static std::unique_ptr<XFileDialog> ourDialog;
    return ourDialog;
}

std::filesystem::path AskInstalled(const XFileRequest& request) {
    XFileDialog* dialog = XFileDialog::Get();
    return dialog ? dialog->Ask(request) : std::filesystem::path();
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
    return AskInstalled(XFileRequest{true, title, suggested, filters});
}

std::filesystem::path XFileDialog::GetOpenFile(const XString& title, const std::vector<XFileFilter>& filters) {
    return AskInstalled(XFileRequest{false, title, {}, filters});
}

std::vector<XFileFilter> XFileDialog::ParseFilters(const XString& text) {
    std::vector<XFileFilter> filters;
    std::vector<XString> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            bar = text.size();
        parts.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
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

std::filesystem::path XScriptedFileDialog::Ask(const XFileRequest& request) {
    itsRequests.push_back(request);
    if (itsAnswers.empty())
        return {};
    std::filesystem::path answer = std::move(itsAnswers.front());
    itsAnswers.pop_front();
    return answer;
}
