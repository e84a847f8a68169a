/*
 * Gives the tab title as the shown sample's name; empty without a sample, default library or
 * entry.
 */
#include "WView.h"

#include "XSampleDB.h"

XString WView::GetTitle() const {
    if (GetSampleID() == 0 || !XSampleDB::HasDefault() || !XSampleDB::GetDB().Exists(GetSampleID()))
        return XString();
    return XSampleDB::GetDB().GetSampleName(GetSampleID());
}
