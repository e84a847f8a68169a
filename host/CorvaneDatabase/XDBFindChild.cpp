/*
 * Scans a parent's children in order for the first one with a matching name and a class that IsA
 * the wanted one.
 */
#include "XDBFindChild.h"

UInt32 XDBFindChild(UInt32 parent, const XString& name, XVersion classVersion, UInt32 childType, XSampleDB* db) {
    XSampleDB& library = XResolveDB(db);
    for (UInt32 child : library.GetChildren(parent, childType))
        if (library.GetSampleName(child) == name && library.GetSampleVersion(child).IsA(classVersion)) return child;
    return 0;
}
