#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrova {

// The registry as the programs use it: two roots, keys opened within one
// operation, string, 32-bit integer and multi-string values. Paths are
// relative to their root and may start with "\" ("\Software\Brennic\Kestrova").
// Key paths and value names compare without regard to letter case.

enum class registryroot { localmachine, currentuser };

// Raised by callers that must report a failed registry operation (for example
// writelanguage); the port itself reports failures through its results.
struct registryerror : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One open key; closed when destroyed.
class registrykey {
 public:
  virtual ~registrykey() = default;

  // A missing value reads as the empty text; a value that is neither REG_SZ
  // nor REG_EXPAND_SZ (read unexpanded), or a failed read, gives nullopt.
  virtual std::optional<std::wstring> readstring(const std::wstring& name) = 0;
  // REG_DWORD only; a missing value, another type or a failed read gives nullopt.
  virtual std::optional<std::int32_t> readinteger(const std::wstring& name) = 0;
  // REG_MULTI_SZ; a missing value reads as the empty list; another type or a
  // failed read gives nullopt.
  virtual std::optional<std::vector<std::wstring>> readmultistring(const std::wstring& name) = 0;
  virtual bool valueexists(const std::wstring& name) = 0;

  virtual bool writestring(const std::wstring& name, const std::wstring& value) = 0;
  virtual bool writeinteger(const std::wstring& name, std::int32_t value) = 0;
  // Items must not be empty: an empty item would end the list for every reader.
  virtual bool writemultistring(const std::wstring& name, const std::vector<std::wstring>& items) = 0;
  // True when the value is gone afterwards (also when it was missing).
  virtual bool deletevalue(const std::wstring& name) = 0;
};

class registry {
 public:
  virtual ~registry() = default;

  // Read-only (KEY_READ); null, without effect, when the key is missing or refused.
  virtual std::unique_ptr<registrykey> openread(registryroot root, const std::wstring& path) = 0;
  // For reading and writing values (KEY_QUERY_VALUE | KEY_SET_VALUE), created
  // with its missing parents; null when it can be neither opened nor created.
  virtual std::unique_ptr<registrykey> openwrite(registryroot root, const std::wstring& path) = 0;
  // Deletes the key with all its subkeys and values; true when it is gone
  // afterwards (also when it was missing).
  virtual bool deletekey(registryroot root, const std::wstring& path) = 0;
};

// The Windows registry (Windows build only).
registry& systemregistry();

// "\Software\X" and "Software\X\" both give "Software\X": the form Win32 wants.
std::wstring registrysubkey(const std::wstring& path);

}  // namespace kestrova
