#include "setup/multistring.h"

namespace kestrova {

std::vector<std::wstring> splitmultistring(const std::u16string& data) {
  std::vector<std::wstring> list;
  std::wstring current;
  std::size_t i = 0;
  for (; i < data.size(); ++i) {
    if (data[i] == 0) {
      list.push_back(current);
      current.clear();
    } else {
      current += static_cast<wchar_t>(data[i]);
    }
  }
  if (!data.empty() && data.back() != 0) list.push_back(current);
  if (!list.empty() && list.back().empty()) list.pop_back();
  return list;
}

std::u16string joinmultistring(const std::vector<std::wstring>& list) {
  std::u16string data;
  for (const std::wstring& s : list) {
    for (wchar_t c : s) data += static_cast<char16_t>(c);
    data += u'\0';
  }
  data += u'\0';
  return data;
}

bool removependingdeletes(std::vector<std::wstring>& list, const std::wstring& path) {
  bool changed = false;
  std::size_t i = 0;
  while (i + 1 < list.size()) {
    if (list[i + 1].empty()) {
      std::wstring source = list[i];
      if (source.compare(0, 4, L"\\??\\") == 0) source.erase(0, 4);
      if (source == path) {
        list.erase(list.begin() + i, list.begin() + i + 2);
        changed = true;
        continue;
      }
    }
    i += 2;
  }
  return changed;
}

}  // namespace kestrova
