#pragma once
#include <string>
#include <vector>

namespace kestrova {

// The strings of REG_MULTI_SZ data given as its UTF-16 characters: every run
// up to the next NUL or the end is one string, empty runs included; one
// trailing empty string (the closing NUL) is dropped.
std::vector<std::wstring> splitmultistring(const std::u16string& data);
// Every string followed by one NUL, then one more NUL.
std::u16string joinmultistring(const std::vector<std::wstring>& list);

// Removes from a "PendingFileRenameOperations" list every deletion (pair with
// an empty destination) whose source, without a leading "\??\", equals path
// exactly. Renames are never touched. True when something was removed.
bool removependingdeletes(std::vector<std::wstring>& list, const std::wstring& path);

}  // namespace kestrova
