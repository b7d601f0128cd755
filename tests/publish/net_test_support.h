// What the network tests share: their peer scripts, file contents and the test certificates.
#pragma once

#include <QProcess>
#include <QString>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/local_peer.h"

namespace brm::test {

// A script of net_peers/ beside the tests.
inline QString NetPeer(const char* script) { return QString(BRM_TEST_SOURCE_DIR) + "/net_peers/" + script; }

// Bytes that differ from their neighbours and from another seed's.
inline std::vector<uint8_t> NetPattern(size_t n, uint8_t seed = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 131 + seed + i / 7);
  return v;
}

inline void PutFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes ca.pem (a test authority), server.pem and server.key (127.0.0.1, signed by it) and
// self.pem and self.key (self-signed) into the folder; false when that failed.
inline bool MakeTestCertificates(const std::string& folder) {
  return QProcess::execute(TLocalPeer::Python(), {NetPeer("make_certs.py"), QString::fromStdString(folder)}) == 0;
}

}  // namespace brm::test
