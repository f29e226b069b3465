#include "foundation/support/tempfolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "foundation/dvtext.h"

namespace kestrova::testing {

tempfolder::tempfolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  fpath = pattern;
}

tempfolder::~tempfolder() {
  std::error_code ignored;
  std::filesystem::remove_all(fpath, ignored);
}

// The modules take UTF-8 file names natively.
std::wstring tempfolder::file(const std::wstring& name) const { return fromutf8(fpath.string()) + L"/" + name; }

std::filesystem::path nativepath(const std::wstring& file) { return std::filesystem::path(toutf8(file)); }

std::string readbytes(const std::wstring& file) {
  std::ifstream in(nativepath(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writebytes(const std::wstring& file, const std::string& bytes) {
  std::ofstream out(nativepath(file), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file");
}

}  // namespace kestrova::testing
