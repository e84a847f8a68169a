#pragma once
// Finds a child sample by name and class.
#include "XSampleDB.h"

// The first attached child of `parent` named `name` whose class IsA
// `classVersion` (and of `childType`, 0: any), or 0.
UInt32 XDBFindChild(UInt32 parent, const XString& name, XVersion classVersion, UInt32 childType = 0,
                    XSampleDB* db = nullptr);

template <class T>
UInt32 XDBFindChild(UInt32 parent, const XString& name, UInt32 childType = 0, XSampleDB* db = nullptr) {
    return XDBFindChild(parent, name, T::kVersion, childType, db);
}
