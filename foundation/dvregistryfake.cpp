#include "foundation/dvregistryfake.h"

namespace kestrova {

namespace {

// Registry names compare like Windows does for the names we use: ASCII
// letters without regard to case.
std::wstring fold(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return out;
}

bool within(const std::wstring& key, const std::wstring& ancestor) {
  return key == ancestor || (key.size() > ancestor.size() && key.compare(0, ancestor.size(), ancestor) == 0 &&
                             key[ancestor.size()] == L'\\');
}

}  // namespace

class fakeregistrykey : public registrykey {
 public:
  fakeregistrykey(fakeregistry& owner, fakeregistry::keyid id, bool writable)
      : fowner(owner), fid(std::move(id)), fwritable(writable) {}

  std::optional<std::wstring> readstring(const std::wstring& name) override {
    auto* key = data();
    if (!key) return std::nullopt;
    auto it = key->values.find(fold(name));
    if (it == key->values.end()) return std::wstring();
    if (it->second.type != fakeregistry::valuetype::string && it->second.type != fakeregistry::valuetype::expandstring)
      return std::nullopt;
    return it->second.text;
  }

  std::optional<std::int32_t> readinteger(const std::wstring& name) override {
    auto* key = data();
    if (!key) return std::nullopt;
    auto it = key->values.find(fold(name));
    if (it == key->values.end() || it->second.type != fakeregistry::valuetype::integer) return std::nullopt;
    return it->second.number;
  }

  std::optional<std::vector<std::wstring>> readmultistring(const std::wstring& name) override {
    auto* key = data();
    if (!key) return std::nullopt;
    auto it = key->values.find(fold(name));
    if (it == key->values.end()) return std::vector<std::wstring>();
    if (it->second.type != fakeregistry::valuetype::multistring) return std::nullopt;
    return it->second.items;
  }

  bool valueexists(const std::wstring& name) override {
    auto* key = data();
    return key && key->values.count(fold(name)) > 0;
  }

  bool writestring(const std::wstring& name, const std::wstring& text) override {
    fakeregistry::value v;
    v.type = fakeregistry::valuetype::string;
    v.text = text;
    return put(name, std::move(v));
  }

  bool writeinteger(const std::wstring& name, std::int32_t number) override {
    fakeregistry::value v;
    v.type = fakeregistry::valuetype::integer;
    v.number = number;
    return put(name, std::move(v));
  }

  bool writemultistring(const std::wstring& name, const std::vector<std::wstring>& items) override {
    for (const auto& item : items) {
      if (item.empty()) return false;
    }
    fakeregistry::value v;
    v.type = fakeregistry::valuetype::multistring;
    v.items = items;
    return put(name, std::move(v));
  }

  bool deletevalue(const std::wstring& name) override {
    auto* key = writabledata();
    if (!key) return false;
    key->values.erase(fold(name));
    return true;
  }

 private:
  fakeregistry::keydata* data() {
    auto it = fowner.fkeys.find(fid);
    return it == fowner.fkeys.end() ? nullptr : &it->second;
  }
  fakeregistry::keydata* writabledata() {
    if (!fwritable || fowner.fdeniedwrite.count(fid)) return nullptr;
    return data();
  }
  bool put(const std::wstring& name, fakeregistry::value v) {
    auto* key = writabledata();
    if (!key) return false;
    key->values[fold(name)] = std::move(v);
    return true;
  }

  fakeregistry& fowner;
  fakeregistry::keyid fid;
  bool fwritable;
};

fakeregistry::keyid fakeregistry::idof(registryroot root, const std::wstring& path) {
  return {static_cast<int>(root), fold(registrysubkey(path))};
}

fakeregistry::keydata& fakeregistry::make(const keyid& id) {
  // Parents first, as RegCreateKeyExW makes them.
  std::size_t pos = 0;
  while ((pos = id.second.find(L'\\', pos)) != std::wstring::npos) {
    fkeys[{id.first, id.second.substr(0, pos)}];
    ++pos;
  }
  return fkeys[id];
}

std::unique_ptr<registrykey> fakeregistry::openread(registryroot root, const std::wstring& path) {
  fopens.push_back({root, path, openmode::read});
  keyid id = idof(root, path);
  if (fdeniedopen.count(id) || !fkeys.count(id)) return nullptr;
  return std::make_unique<fakeregistrykey>(*this, id, false);
}

std::unique_ptr<registrykey> fakeregistry::openwrite(registryroot root, const std::wstring& path) {
  fopens.push_back({root, path, openmode::write});
  keyid id = idof(root, path);
  if (fdeniedopen.count(id)) return nullptr;
  make(id);
  return std::make_unique<fakeregistrykey>(*this, id, true);
}

bool fakeregistry::deletekey(registryroot root, const std::wstring& path) {
  keyid id = idof(root, path);
  if (id.second.empty()) return false;
  for (const auto& denied : fdeniedopen) {
    if (denied.first == id.first && within(denied.second, id.second)) return false;
  }
  for (const auto& denied : fdeniedwrite) {
    if (denied.first == id.first && within(denied.second, id.second)) return false;
  }
  for (auto it = fkeys.begin(); it != fkeys.end();) {
    if (it->first.first == id.first && within(it->first.second, id.second)) {
      it = fkeys.erase(it);
    } else {
      ++it;
    }
  }
  return true;
}

void fakeregistry::createkey(registryroot root, const std::wstring& path) { make(idof(root, path)); }

void fakeregistry::putstring(registryroot root, const std::wstring& path, const std::wstring& name,
                             const std::wstring& text) {
  value v;
  v.type = valuetype::string;
  v.text = text;
  make(idof(root, path)).values[fold(name)] = v;
}

void fakeregistry::putexpandstring(registryroot root, const std::wstring& path, const std::wstring& name,
                                   const std::wstring& text) {
  value v;
  v.type = valuetype::expandstring;
  v.text = text;
  make(idof(root, path)).values[fold(name)] = v;
}

void fakeregistry::putinteger(registryroot root, const std::wstring& path, const std::wstring& name,
                              std::int32_t number) {
  value v;
  v.type = valuetype::integer;
  v.number = number;
  make(idof(root, path)).values[fold(name)] = v;
}

void fakeregistry::putmultistring(registryroot root, const std::wstring& path, const std::wstring& name,
                                  const std::vector<std::wstring>& items) {
  value v;
  v.type = valuetype::multistring;
  v.items = items;
  make(idof(root, path)).values[fold(name)] = v;
}

void fakeregistry::putbinary(registryroot root, const std::wstring& path, const std::wstring& name) {
  value v;
  v.type = valuetype::binary;
  make(idof(root, path)).values[fold(name)] = v;
}

bool fakeregistry::keyexists(registryroot root, const std::wstring& path) const {
  return fkeys.count(idof(root, path)) > 0;
}

std::optional<fakeregistry::value> fakeregistry::get(registryroot root, const std::wstring& path,
                                                     const std::wstring& name) const {
  auto key = fkeys.find(idof(root, path));
  if (key == fkeys.end()) return std::nullopt;
  auto it = key->second.values.find(fold(name));
  if (it == key->second.values.end()) return std::nullopt;
  return it->second;
}

std::size_t fakeregistry::valuecount(registryroot root, const std::wstring& path) const {
  auto key = fkeys.find(idof(root, path));
  return key == fkeys.end() ? 0 : key->second.values.size();
}

void fakeregistry::denyopen(registryroot root, const std::wstring& path) { fdeniedopen.insert(idof(root, path)); }

void fakeregistry::denywrites(registryroot root, const std::wstring& path) {
  fdeniedwrite.insert(idof(root, path));
}

}  // namespace kestrova
