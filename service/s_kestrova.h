#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/dvsend.h"

namespace kestrova {

class twebblocking;

// The longest line content (CR included) the service accepts before its LF.
inline constexpr std::size_t maxlinelength = 16384;

// "<command> <parameter>": split at the first blank, both sides trimmed of
// every character of code 32 or less; without a blank the whole text is the
// command and the parameter is empty.
void splitcommand(const std::wstring& text, std::wstring& command, std::wstring& parameter);

// The "FWSTART" parameter "first,second"; without a comma both are 0.
void fwstartports(const std::wstring& parameter, std::uint16_t& first, std::uint16_t& second);

// What the commands act on.
class tcommandtarget {
 public:
  virtual ~tcommandtarget() = default;
  virtual void startblocking(std::uint16_t first, std::uint16_t second) = 0;
  virtual void stopblocking() = 0;
  virtual void appendusage(const std::wstring& record) = 0;
};

// One open connection's record.
class tcontextext {
 public:
  enum class step { dropped, xhkey, command };

  explicit tcontextext(std::wstring protocolkey, std::uint64_t connection = 0)
      : context(connection), xhkeyclient(std::move(protocolkey)) {}

  // Unscrambles one line (without its LF and CR) with xhkeyclient and splits
  // it; applies "XHKEY" at once. command: a line for onread.
  step takeline(const std::wstring& line);
  // Runs command with parameter; other words do nothing.
  void onread(tcommandtarget& target);

  std::wstring command;
  std::wstring parameter;
  std::uint64_t context;
  std::wstring xhkeyclient;
};

// The service's commands: web blocking and the usage log "kestrova.log".
class tservicecommands final : public tcommandtarget {
 public:
  tservicecommands(twebblocking& blocking, std::wstring usagelogpath)
      : fblocking(blocking), fusagelog(std::move(usagelogpath)) {}
  void startblocking(std::uint16_t first, std::uint16_t second) override;
  void stopblocking() override;
  void appendusage(const std::wstring& record) override;

 private:
  twebblocking& fblocking;
  std::wstring fusagelog;
};

// May the connection from 127.0.0.1:clientport give commands?
using peerfilter = std::function<bool(std::uint16_t clientport, std::uint16_t serverport)>;

// The command server: listens on 127.0.0.1 only, bound exclusively on Windows.
// Connections are read on one network thread and never block one another;
// commands other than "XHKEY" run one at a time on a command thread, in the
// order of arrival, and a connection's next line is read only after its
// command has finished. Every failure is dropped.
class tcommandserver {
 public:
  struct options {
    std::uint16_t port = commandport;
    std::wstring key;      // every connection's first key
    peerfilter allowpeer;  // empty: every peer acts
  };

  tcommandserver(tcommandtarget& target, options settings);
  ~tcommandserver();
  tcommandserver(const tcommandserver&) = delete;
  tcommandserver& operator=(const tcommandserver&) = delete;

  // Binds and starts listening, once; false when the port cannot be bound.
  bool listen();
  // The bound port (useful with port 0); 0 when not listening.
  std::uint16_t port() const;
  // Closes the listener and every connection and ends both threads.
  void stop();

  struct impl;

 private:
  std::unique_ptr<impl> fimpl;
};

}  // namespace kestrova
