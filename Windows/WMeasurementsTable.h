#pragma once
// A table of measured objects: the session's column model filtered by the
// kinds of objects shown, hidden columns left out, ordered and sized by the
// user's stored layout; deletes its selected objects and hands at most 500
// of them to its feedback.
#include <functional>

#include "WMeasurementsSessionTable.h"
#include "XSpeaker.h"

class WMeasurementsTable : public WMeasurementsSessionTable, public XSpeaker {
public:
    // The most objects handed to the feedback at one time.
    static constexpr size_t kMaxFeedbackObjects = 500;
    // Receives the selected objects (session ID, placeholder ID, object indices).
    using FeedbackHandler = std::function<void(UInt32, UInt32, const std::vector<UInt32>&)>;

    WMeasurementsTable() = default;

    void SetFeedbackHandler(FeedbackHandler handler) { itsFeedbackHandler = std::move(handler); }

    bool CanDoClear() const override { return true; }
    // Deletes the selected objects from the session as one undo step.
    void DeleteSelectedMeasurements();
    // Deletes objects of a session, by index, as one undo step
    // "Delete Measurements". XException kErrBadArgument when an index is not
    // an object of the session or occurs twice; nothing is deleted then.
    static void DeleteObjects(UInt32 sessionID, const std::vector<UInt32>& objectIndices);

    // Stores the current column order and widths in the user's layout.
    void SaveColumnLayout();
    // A column width the user chose: applied and stored.
    void SetColumnWidthByUser(SInt32 column, SInt32 width);
    void ColumnResizedByUser(SInt32 column, SInt32 width) override { SetColumnWidthByUser(column, width); }

protected:
    std::vector<SInt32> ArrangeColumns(std::vector<XColumnPair>& columns) override;
    void SelectedObjectsChanged() override;
    void ColumnMoved(SInt32 from, SInt32 to) override;

    // Hands the first kMaxFeedbackObjects of the objects to the feedback.
    void HandToFeedback(const std::vector<UInt32>& objects);

private:
    FeedbackHandler itsFeedbackHandler;
};
