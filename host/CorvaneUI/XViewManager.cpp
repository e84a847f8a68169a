/*
 * Owns the views and the strategies that make them. Opening a view picks the best-fitting
 * strategy, has it make the view, then shows the sample, announces the view and makes it the top
 * view. Closing announces first and destroys after.
 */
#include "XViewManager.h"

#include <algorithm>

#include "XAppMessageCentre.h"
#include "XMessageViewClosing.h"
#include "XMessageViewOpening.h"

XViewManager& XViewManager::GetManager() {
    static XViewManager ourManager;
    return ourManager;
}

void XViewManager::AddViewStrategy(std::unique_ptr<XViewStrategy> strategy) {
    // A null strategy is ignored.
    if (strategy) itsStrategies.push_back(std::move(strategy));
}

std::unique_ptr<XViewStrategy> XViewManager::RemoveViewStrategy(XViewStrategy* strategy) {
    auto it = std::find_if(itsStrategies.begin(), itsStrategies.end(),
                           [&](const auto& held) { return held.get() == strategy; });
    if (it == itsStrategies.end()) return nullptr;
    std::unique_ptr<XViewStrategy> removed = std::move(*it);
    itsStrategies.erase(it);
    return removed;
}

XViewStrategy* XViewManager::FindBestStrategy(UInt32 sampleID) const {
    XViewStrategy* best = nullptr;
    UInt32 bestFit = 0;
    for (const auto& strategy : itsStrategies) {
        UInt32 fit = strategy->CanViewSample(sampleID);
        // The fit must be strictly greater, so a fit of 0 is never chosen and ties go to the
        // earliest added: fits 2, 5, 5 pick the first 5.
        if (fit > bestFit) {
            best = strategy.get();
            bestFit = fit;
        }
    }
    return best;
}

XView* XViewManager::OpenView(UInt32 sampleID) {
    XViewStrategy* strategy = FindBestStrategy(sampleID);
    if (!strategy) return nullptr;
    return AddView(strategy->CreateView(), sampleID);
}

XView* XViewManager::AddView(std::unique_ptr<XView> view, UInt32 sampleID) {
    if (!view) return nullptr;
    XView* added = view.get();
    // Owned by the manager before it gets the sample, so SampleChanged and the opening listeners
    // find it in the list.
    itsViews.push_back(std::move(view));
    added->SetSampleID(sampleID);
    XAppMessageCentre::GetAppMessageCentre().SpeakMessage(XMessageViewOpening(added));
    ActivateView(added);
    return added;
}

void XViewManager::ActivateView(XView* view) {
    itsTopView = view;
    if (view) view->ViewActivatedSelf();
}

void XViewManager::CloseView(XView* view) {
    auto it = std::find_if(itsViews.begin(), itsViews.end(), [&](const auto& v) { return v.get() == view; });
    if (it == itsViews.end()) return;
    // Announced while the view is still whole and listed.
    XAppMessageCentre::GetAppMessageCentre().SpeakMessage(XMessageViewClosing(view));
    // The view is destroyed when this pointer leaves scope, after the list and top view are
    // updated.
    std::unique_ptr<XView> closing = std::move(*it);
    itsViews.erase(it);
    // The top view falls back to the last view in the list.
    if (itsTopView == view) itsTopView = itsViews.empty() ? nullptr : itsViews.back().get();
}

void XViewManager::Clear() {
    while (!itsViews.empty()) CloseView(itsViews.back().get());
    // Strategies are dropped only after every view, since the views come from them.
    itsStrategies.clear();
}
