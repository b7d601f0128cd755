// A web server for one test: Python's simple server serving a sandbox folder on a free port of
// the loopback address, stopped when the object goes. Tests never reach the outside network.
#pragma once

#include <string>

#include "common/local_peer.h"

namespace brm::test {

class TLocalHttpServer {
 public:
  explicit TLocalHttpServer(const std::string& folder)
      : peer_(TLocalPeer::Python(),
              {"-m", "http.server", "{port}", "--bind", "127.0.0.1", "--directory", QString::fromStdString(folder)},
              // Python's server reads its working folder as it starts: give it one that exists.
              folder) {}

  bool Ready() const { return peer_.Ready(); }
  // "http://127.0.0.1:<port>", without a closing "/".
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(peer_.Port()); }

 private:
  TLocalPeer peer_;
};

}  // namespace brm::test
