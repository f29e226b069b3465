#pragma once
#include <filesystem>
#include <string>

namespace kestrova::testing {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class tempfolder {
 public:
  tempfolder();
  ~tempfolder();
  tempfolder(const tempfolder&) = delete;
  tempfolder& operator=(const tempfolder&) = delete;

  const std::filesystem::path& path() const { return fpath; }
  // The wide name of a file in the folder, as the modules take it.
  std::wstring file(const std::wstring& name) const;

 private:
  std::filesystem::path fpath;
};

std::filesystem::path nativepath(const std::wstring& file);
std::string readbytes(const std::wstring& file);
void writebytes(const std::wstring& file, const std::string& bytes);

}  // namespace kestrova::testing
