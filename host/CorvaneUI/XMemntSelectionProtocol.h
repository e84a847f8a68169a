#pragma once
// What a view that shows measurements offers to others: the objects
// selected in it and its session. It speaks on its own (for example that the
// user edited a line in the image), apart from the view's own speaker.
#include <vector>

#include "XSpeaker.h"
#include "XTypes.h"

class XMeasureFeedbackHelper;

class XMemntSelectionProtocol : public XSpeaker {
public:
    ~XMemntSelectionProtocol() override = default;

    // The selected objects' indices in the session, in selection order.
    virtual void GetSelectedObjects(std::vector<UInt32>& indices) const = 0;
    // The shown session (0: none).
    virtual UInt32 GetSessionID() const = 0;
    // The shown table's selection helper (none when no table or none kept).
    virtual XMeasureFeedbackHelper* GetMeasurementSelection() const = 0;
};
