#include <windows.h>

#include "foundation/dvhandle_win32.h"
#include "foundation/dvregistry.h"

namespace kestrova {

namespace {

HKEY roothandle(registryroot root) {
  return root == registryroot::localmachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

class win32registrykey : public registrykey {
 public:
  explicit win32registrykey(regkeyhandle key) : fkey(std::move(key)) {}

  std::optional<std::wstring> readstring(const std::wstring& name) override {
    DWORD type = 0;
    std::wstring data;
    switch (query(name, type, data)) {
      case ERROR_FILE_NOT_FOUND:
        return std::wstring();
      case ERROR_SUCCESS:
        break;
      default:
        return std::nullopt;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // Stored strings need not end in a zero; take the text up to the first one.
    std::size_t end = data.find(L'\0');
    if (end != std::wstring::npos) data.resize(end);
    return data;
  }

  std::optional<std::int32_t> readinteger(const std::wstring& name) override {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    LSTATUS rc = RegQueryValueExW(fkey.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return std::nullopt;
    return static_cast<std::int32_t>(value);
  }

  std::optional<std::vector<std::wstring>> readmultistring(const std::wstring& name) override {
    DWORD type = 0;
    std::wstring data;
    switch (query(name, type, data)) {
      case ERROR_FILE_NOT_FOUND:
        return std::vector<std::wstring>();
      case ERROR_SUCCESS:
        break;
      default:
        return std::nullopt;
    }
    if (type != REG_MULTI_SZ) return std::nullopt;
    std::vector<std::wstring> items;
    std::size_t pos = 0;
    while (pos < data.size()) {
      std::size_t end = data.find(L'\0', pos);
      if (end == std::wstring::npos) end = data.size();
      if (end == pos) break;  // the empty item ends the list
      items.push_back(data.substr(pos, end - pos));
      pos = end + 1;
    }
    return items;
  }

  bool valueexists(const std::wstring& name) override {
    return RegQueryValueExW(fkey.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }

  bool writestring(const std::wstring& name, const std::wstring& value) override {
    return set(name, REG_SZ, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
  }

  bool writeinteger(const std::wstring& name, std::int32_t value) override {
    DWORD data = static_cast<DWORD>(value);
    return set(name, REG_DWORD, &data, sizeof data);
  }

  bool writemultistring(const std::wstring& name, const std::vector<std::wstring>& items) override {
    std::wstring data;
    for (const auto& item : items) {
      if (item.empty() || item.find(L'\0') != std::wstring::npos) return false;
      data += item;
      data.push_back(L'\0');
    }
    data.push_back(L'\0');
    return set(name, REG_MULTI_SZ, data.data(), data.size() * sizeof(wchar_t));
  }

  bool deletevalue(const std::wstring& name) override {
    LSTATUS rc = RegDeleteValueW(fkey.get(), name.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
  }

 private:
  // Reads a value of any size into data (whole wide characters).
  LSTATUS query(const std::wstring& name, DWORD& type, std::wstring& data) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD size = 0;
      LSTATUS rc = RegQueryValueExW(fkey.get(), name.c_str(), nullptr, &type, nullptr, &size);
      if (rc != ERROR_SUCCESS) return rc;
      data.assign(size / sizeof(wchar_t) + 1, L'\0');
      DWORD got = static_cast<DWORD>(data.size() * sizeof(wchar_t));
      rc = RegQueryValueExW(fkey.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got);
      if (rc == ERROR_MORE_DATA) continue;  // it grew in between
      if (rc != ERROR_SUCCESS) return rc;
      data.resize(got / sizeof(wchar_t));
      return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
  }

  bool set(const std::wstring& name, DWORD type, const void* data, std::size_t size) {
    if (size > MAXDWORD) return false;
    return RegSetValueExW(fkey.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data),
                          static_cast<DWORD>(size)) == ERROR_SUCCESS;
  }

  regkeyhandle fkey;
};

class win32registry : public registry {
 public:
  std::unique_ptr<registrykey> openread(registryroot root, const std::wstring& path) override {
    regkeyhandle key;
    if (RegOpenKeyExW(roothandle(root), registrysubkey(path).c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
      return nullptr;
    return std::make_unique<win32registrykey>(std::move(key));
  }

  std::unique_ptr<registrykey> openwrite(registryroot root, const std::wstring& path) override {
    regkeyhandle key;
    if (RegCreateKeyExW(roothandle(root), registrysubkey(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
      return nullptr;
    return std::make_unique<win32registrykey>(std::move(key));
  }

  bool deletekey(registryroot root, const std::wstring& path) override {
    std::wstring subkey = registrysubkey(path);
    if (subkey.empty()) return false;  // never a whole root
    LSTATUS rc = RegDeleteTreeW(roothandle(root), subkey.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
  }
};

}  // namespace

registry& systemregistry() {
  static win32registry instance;
  return instance;
}

}  // namespace kestrova
