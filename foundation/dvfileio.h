#pragma once
#include <string>

namespace kestrova {

// Whole-file operations over wide paths; the platform adapters implement them.

// Reads the whole file; false when it cannot be opened or read.
bool readfilebytes(const std::wstring& filename, std::string& bytes);

// Replaces the file's content through a new file in the same folder that is
// renamed over it: either the old or the new content stands afterwards.
bool replacefilebytes(const std::wstring& filename, const std::string& bytes);

bool fileexists(const std::wstring& filename);

// Creates the file empty unless something exists at that name already.
bool createemptyfile(const std::wstring& filename);

// Creates a folder and every missing parent folder; true when it exists after.
bool createfolders(const std::wstring& folder);

// The folder part of a path ("" when there is none); "\" and "/" both count.
std::wstring folderof(const std::wstring& filename);

}  // namespace kestrova
