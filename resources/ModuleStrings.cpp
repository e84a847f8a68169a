/*
 * Lists the module's strings by numeric ID and adds each one to the host's string table. IDs 11757
 * and 11767 to 11769 match the session-strip controls, whose tooltips are loaded by control ID.
 */
#include "ModuleStrings.h"

#include "XStringTable.h"

namespace {
// One ID and its text. The text points to a literal, so it lives for the whole program.
struct StringResource {
    UInt32 id;
    const char* text;
};

// Command status texts share the number of their command.
constexpr StringResource kStrings[] = {
    {11752, "Measure the currently selected objects"},
    {11753, "Extract a chart from the selected measurements"},
    {11754, "Create a chart of the selected tracks"},
    {11757, "Delete the current session"},
    {11767, "Switch to Measured Objects"},
    {11768, "Switch to Summary"},
    {11769, "Switch to Track"},
    {11770, "there are no measured objects"},
    {11771, "there are no channels for an object"},
    {11772, "there are no measurements for a channel"},
    {11773, "there was no display strategy for the measurement"},
    {11774, "there was no object for the cell"},
    {11775, "there was no channel for the cell"},
    {11776, "there was no measurement for the cell"},
    {11777, "there was no metadata"},
    {11778, "the metadata was the wrong version"},
    {11779, "the measurement strategy ID is unknown"},
    {11780, "Autosize all columns to fit the data"},
    {11787, "Hide/show the measurement columns"},
    {11790, "There are no measurements to display."},
    {11794, "Join the selected objects"},
    {11798, "Measure the currently selected objects using the previous settings"},
    {11799, "Tab Delimited ASCII (*.txt)|*.txt|Comma Delimited ASCII (*.csv)|*.csv||"},
    {11800, "Perform session arithmetic on two sessions"},
    {11801, "Rename the current session"},
    {11802, "Change the selected items' colours"},
    {11803, "View the measurement feedback options"},
    {11804, "%1"},
};
}  // namespace

// Adds every entry in listed order to the string table object returned by XStringTable::Get.
void RegisterModuleStrings() {
    XStringTable& table = XStringTable::Get();
    for (const StringResource& resource : kStrings) table.Add(resource.id, resource.text);
}
