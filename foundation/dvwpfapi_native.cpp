#include "foundation/dvwpfapi.h"

namespace kestrova {
namespace {

// Natively there is no filtering platform: web blocking then does nothing.
class tnoplatform final : public tfilterplatform {
 public:
  bool wfpavailable() override { return true; }
  twfpapi* wfp() override { return nullptr; }
  tpfapi* pf() override { return nullptr; }
  tguid newguid() override { return {}; }
  std::vector<std::wstring> localaddresses() override { return {}; }
};

}  // namespace

std::unique_ptr<tfilterplatform> bindfilterplatform() { return std::make_unique<tnoplatform>(); }

}  // namespace kestrova
