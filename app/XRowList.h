#pragma once
// A list of row numbers as commands take it: numbers and ranges separated
// by commas, "0,3,5-9". Numbers count from 0.
#include <string>
#include <vector>

#include "XTypes.h"

// The numbers in the order given, ranges expanded. XException
// kErrBadArgument for anything else, a descending range, or a list that
// would name more than `limit` rows.
std::vector<UInt32> ParseRowList(const std::string& text, UInt32 limit);
