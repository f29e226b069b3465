#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/dvregistry.h"

namespace kestrova {

// An in-memory registry for tests: typed values, case-insensitive names like
// Windows, keys created with their parents, and switches that make opening or
// writing fail. It records every open so that tests can check the access asked for.
class fakeregistry : public registry {
 public:
  enum class valuetype { string, expandstring, integer, multistring, binary };
  struct value {
    valuetype type = valuetype::string;
    std::wstring text;                // string and expandstring
    std::int32_t number = 0;          // integer
    std::vector<std::wstring> items;  // multistring
  };
  enum class openmode { read, write };
  struct openrecord {
    registryroot root;
    std::wstring path;  // as the caller passed it
    openmode mode;
  };

  std::unique_ptr<registrykey> openread(registryroot root, const std::wstring& path) override;
  std::unique_ptr<registrykey> openwrite(registryroot root, const std::wstring& path) override;
  bool deletekey(registryroot root, const std::wstring& path) override;

  // Test set-up: each creates the key (and its parents) when missing.
  void createkey(registryroot root, const std::wstring& path);
  void putstring(registryroot root, const std::wstring& path, const std::wstring& name, const std::wstring& text);
  void putexpandstring(registryroot root, const std::wstring& path, const std::wstring& name,
                       const std::wstring& text);
  void putinteger(registryroot root, const std::wstring& path, const std::wstring& name, std::int32_t number);
  void putmultistring(registryroot root, const std::wstring& path, const std::wstring& name,
                      const std::vector<std::wstring>& items);
  void putbinary(registryroot root, const std::wstring& path, const std::wstring& name);

  // Inspection.
  bool keyexists(registryroot root, const std::wstring& path) const;
  std::optional<value> get(registryroot root, const std::wstring& path, const std::wstring& name) const;
  std::size_t valuecount(registryroot root, const std::wstring& path) const;
  const std::vector<openrecord>& opens() const { return fopens; }

  // Failure switches: opening the key fails (read and write), or every
  // write and delete of a value in it fails. deletekey fails for a key
  // that is denied or lies below one that is.
  void denyopen(registryroot root, const std::wstring& path);
  void denywrites(registryroot root, const std::wstring& path);

 private:
  friend class fakeregistrykey;
  struct keydata {
    std::map<std::wstring, value> values;  // folded name -> value
  };
  using keyid = std::pair<int, std::wstring>;  // root, folded subkey
  static keyid idof(registryroot root, const std::wstring& path);
  keydata& make(const keyid& id);

  std::map<keyid, keydata> fkeys;
  std::set<keyid> fdeniedopen;
  std::set<keyid> fdeniedwrite;
  std::vector<openrecord> fopens;
};

}  // namespace kestrova
