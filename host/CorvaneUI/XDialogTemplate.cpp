/*
 * Looks up controls in a template and keeps a process-wide, mutex-guarded map of templates by ID.
 */
#include "XDialogTemplate.h"

#include <utility>

const XDialogControlSpec* XDialogTemplate::FindControl(SInt32 controlID) const {
    // Linear search in tab order; with duplicate IDs the first one wins.
    for (const XDialogControlSpec& spec : itsControls)
        if (spec.itsID == controlID)
            return &spec;
    return nullptr;
}

XDialogTemplate& XDialogTemplate::Add(SInt32 id, XDialogControlKind kind, XString text, XRect rect, bool groupStart) {
    XDialogControlSpec spec;
    spec.itsID = id;
    spec.itsKind = kind;
    spec.itsText = std::move(text);
    spec.itsRect = rect;
    spec.itsGroupStart = groupStart;
    itsControls.push_back(std::move(spec));
    return *this;
}

XDialogTemplateRegistry& XDialogTemplateRegistry::Get() {
    static XDialogTemplateRegistry ourRegistry;
    return ourRegistry;
}

void XDialogTemplateRegistry::Add(XDialogTemplate dialogTemplate) {
    std::lock_guard lock(itsMutex);
    // Copying the ID first keeps the key apart from the template being moved in.
    const SInt32 id = dialogTemplate.itsID;
    itsTemplates.insert_or_assign(id, std::move(dialogTemplate));
}

std::optional<XDialogTemplate> XDialogTemplateRegistry::Find(SInt32 templateID) const {
    std::lock_guard lock(itsMutex);
    auto found = itsTemplates.find(templateID);
    if (found == itsTemplates.end())
        return std::nullopt;
    // Returns a copy so the caller holds no reference into the map once the lock is released.
    return found->second;
}
