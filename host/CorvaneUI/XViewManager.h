#pragma once
// The host's views and the strategies that make them. Opening and closing a
// view is announced through the application message centre.
#include <memory>
#include <vector>

#include "XView.h"
#include "XViewStrategy.h"

class XViewManager {
public:
    static XViewManager& GetManager();

    // The manager owns the strategy from then on.
    void AddViewStrategy(std::unique_ptr<XViewStrategy> strategy);
    // Gives a strategy back to the caller (null when the manager does not hold it).
    std::unique_ptr<XViewStrategy> RemoveViewStrategy(XViewStrategy* strategy);
    const std::vector<std::unique_ptr<XViewStrategy>>& GetViewStrategies() const { return itsStrategies; }
    // The strategy that fits the sample best, or null when none can show it.
    XViewStrategy* FindBestStrategy(UInt32 sampleID) const;

    // Opens a view on the sample with the best strategy (null when none can).
    XView* OpenView(UInt32 sampleID);
    // Takes a made view, shows the sample in it, announces it and makes it the top view.
    XView* AddView(std::unique_ptr<XView> view, UInt32 sampleID);
    // Announces the closing, then destroys the view.
    void CloseView(XView* view);
    void ActivateView(XView* view);
    XView* GetTopView() const { return itsTopView; }
    const std::vector<std::unique_ptr<XView>>& GetViews() const { return itsViews; }

    // Closes every view and drops every strategy (at application end, before
    // the libraries that made them go).
    void Clear();

private:
    std::vector<std::unique_ptr<XViewStrategy>> itsStrategies;
    std::vector<std::unique_ptr<XView>> itsViews;
    XView* itsTopView = nullptr;
};
