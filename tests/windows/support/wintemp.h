#pragma once
#include <string>

namespace kestrova::testing {

// A fresh folder under the user's temporary folder, removed with everything in
// it when the object goes. Names end without a backslash.
class wintempfolder {
 public:
  wintempfolder();
  ~wintempfolder();
  wintempfolder(const wintempfolder&) = delete;
  wintempfolder& operator=(const wintempfolder&) = delete;

  const std::wstring& path() const { return fpath; }
  std::wstring file(const std::wstring& name) const { return fpath + L"\\" + name; }

 private:
  std::wstring fpath;
};

// A folder name with Czech letters outside every ANSI code page but 1250.
extern const wchar_t* const czechfolder;

std::string readwholefile(const std::wstring& filename);
void writewholefile(const std::wstring& filename, const std::string& bytes);
bool pathexists(const std::wstring& path);

}  // namespace kestrova::testing
