#include "service/support/servicefakes.h"

#include <asio.hpp>
#include <thread>

#include "foundation/dvxh2.h"

namespace kestrova::testing {

namespace {
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
}  // namespace

void trecordingtarget::add(std::wstring entry) {
  {
    std::lock_guard guard(fguard);
    if (++factive > 1) foverlapped = true;
  }
  // Long enough for another thread to enter if the server let it.
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  std::lock_guard guard(fguard);
  --factive;
  fruns.push_back(std::move(entry));
  fchanged.notify_all();
}

void trecordingtarget::startblocking(std::uint16_t first, std::uint16_t second) {
  add(L"start " + std::to_wstring(first) + L"," + std::to_wstring(second));
}
void trecordingtarget::stopblocking() { add(L"stop"); }
void trecordingtarget::appendusage(const std::wstring& record) { add(L"log " + record); }

std::vector<std::wstring> trecordingtarget::waitfor(std::size_t n) {
  std::unique_lock guard(fguard);
  fchanged.wait_for(guard, std::chrono::seconds(20), [&] { return fruns.size() >= n; });
  return fruns;
}

std::vector<std::wstring> trecordingtarget::runs() {
  std::lock_guard guard(fguard);
  return fruns;
}

bool trecordingtarget::overlapped() {
  std::lock_guard guard(fguard);
  return foverlapped;
}

bool sendraw(std::uint16_t port, const std::string& bytes) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  asio::error_code error;
  socket.connect({asio::ip::address_v4::loopback(), port}, error);
  if (error) return false;
  asio::write(socket, asio::buffer(bytes), error);
  if (error) return false;
  char sink[64];
  while (!error) socket.read_some(asio::buffer(sink), error);
  socket.close(error);
  return true;
}

bool sendlines(std::uint16_t port, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return sendraw(port, bytes);
}

std::string wire(const std::wstring& plain, const std::wstring& key) { return narrow(scramble(plain, key)); }

void tfakeplatform::record(std::string call) {
  std::lock_guard guard(fguard);
  fcalls.push_back(std::move(call));
}

std::vector<std::string> tfakeplatform::calls() {
  std::lock_guard guard(fguard);
  return fcalls;
}

tguid tfakeplatform::newguid() {
  tguid g;
  g.data1 = ++fguids;
  g.data2 = 0xabcd;
  return g;
}

std::uint32_t tfakeplatform::twfp::engineopen(fwphandle& engine) {
  owner.record("engineopen");
  engine = owner.engineopenresult == 0 ? 0x77 : 0;
  return owner.engineopenresult;
}

std::uint32_t tfakeplatform::twfp::sublayeradd(fwphandle engine, const twfpsublayer& sublayer) {
  owner.record("sublayeradd " + std::to_string(engine) + " " + narrow(guidtext(sublayer.subLayerKey)));
  owner.sublayers.push_back(sublayer);
  return owner.sublayeraddresult;
}

std::uint32_t tfakeplatform::twfp::filteradd(fwphandle engine, const twfpfilter& filter, std::uint64_t& id) {
  {
    std::lock_guard guard(owner.fguard);
    if (++owner.finside > 1) owner.overlapped = true;
  }
  if (owner.duringfilteradd) owner.duringfilteradd();
  id = ++owner.fnextid;
  owner.filters.push_back(filter);
  owner.record("filteradd " + std::to_string(engine) + " " +
               (filter.layerKey == layeroutboundtransportv4 ? "v4 " : "v6 ") + std::to_string(filter.port) + " -> " +
               std::to_string(id));
  std::lock_guard guard(owner.fguard);
  --owner.finside;
  return 0;
}

std::uint32_t tfakeplatform::twfp::filterdeletebyid(fwphandle engine, std::uint64_t id) {
  {
    std::lock_guard guard(owner.fguard);
    if (owner.finside > 0) owner.overlapped = true;
  }
  owner.record("filterdelete " + std::to_string(engine) + " " + std::to_string(id));
  return 0;
}

std::uint32_t tfakeplatform::twfp::sublayerdeletebykey(fwphandle engine, const tguid& key) {
  owner.record("sublayerdelete " + std::to_string(engine) + " " + narrow(guidtext(key)));
  return 0;
}

std::uint32_t tfakeplatform::twfp::engineclose(fwphandle engine) {
  owner.record("engineclose " + std::to_string(engine));
  return 0;
}

std::uint32_t tfakeplatform::tpf::createinterface(pfhandle& handle) {
  handle = ++owner.fnexthandle;
  owner.record("createinterface -> " + std::to_string(handle));
  return 0;
}

std::uint32_t tfakeplatform::tpf::bindinterface(pfhandle handle, const std::array<std::uint8_t, 4>& address) {
  owner.boundaddresses.push_back(address);
  owner.record("bind " + std::to_string(handle) + " " + std::to_string(address[0]) + "." +
               std::to_string(address[1]) + "." + std::to_string(address[2]) + "." + std::to_string(address[3]));
  return 0;
}

std::uint32_t tfakeplatform::tpf::addfilters(pfhandle handle, const std::vector<tpfdescriptor>& out,
                                             std::vector<pfhandle>& filterhandles) {
  owner.pffilters.push_back(out);
  filterhandles.clear();
  for (std::size_t i = 0; i < out.size(); ++i) filterhandles.push_back(handle * 100 + i);
  owner.record("addfilters " + std::to_string(handle) + " " + std::to_string(out.size()));
  return 0;
}

std::uint32_t tfakeplatform::tpf::removefilterhandle(pfhandle handle, pfhandle filterhandle) {
  owner.record("removefilter " + std::to_string(handle) + " " + std::to_string(filterhandle));
  return 0;
}

std::uint32_t tfakeplatform::tpf::unbindinterface(pfhandle handle) {
  owner.record("unbind " + std::to_string(handle));
  return 0;
}

std::uint32_t tfakeplatform::tpf::deleteinterface(pfhandle handle) {
  owner.record("deleteinterface " + std::to_string(handle));
  return 0;
}

}  // namespace kestrova::testing
