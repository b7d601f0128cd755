#include "mainwindow/instance_handover.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace brm {

namespace {

constexpr char Magic[4] = {'B', 'R', 'M', 'H'};

void PutField(std::vector<uint8_t>& out, const std::string& field) {
  const uint32_t n = uint32_t(field.size());
  for (int k = 0; k < 4; ++k) out.push_back(uint8_t(n >> (8 * k)));
  out.insert(out.end(), field.begin(), field.end());
}

// -1 invalid, 0 incomplete, else 1 with the field read and `at` moved past it.
int GetField(const std::vector<uint8_t>& in, size_t& at, std::string& field) {
  if (in.size() < at + 4) return 0;
  const uint32_t n =
      uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
  if (n > MaxHandOverField) return -1;
  if (in.size() < at + 4 + n) return 0;
  field.assign(reinterpret_cast<const char*>(in.data() + at + 4), n);
  at += 4 + n;
  return 1;
}

// A folder of ours, mode 0700: made when missing; an existing one must be a real folder owned by
// the user and is narrowed to 0700.
bool PrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 0777) != 0700 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::string BuildHandOverText(const std::vector<std::string>& args) {
  std::string text;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == args[i - 1]) continue;
    text += args[i];
    text += '|';
  }
  return text;
}

std::vector<std::string> SplitHandOverText(const std::string& text) {
  std::vector<std::string> pieces;
  if (text.compare(0, 9, "glintmere") == 0) return pieces;
  size_t start = 0;
  for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
    pieces.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return pieces;
}

std::string ResolveHandedName(const std::string& name, const std::string& senderFolder) {
  if (name.empty() || name[0] == '/' || senderFolder.empty()) return name;
  return senderFolder.back() == '/' ? senderFolder + name : senderFolder + "/" + name;
}

std::vector<uint8_t> EncodeHandOver(const std::string& folder, const std::string& text) {
  std::vector<uint8_t> out(Magic, Magic + 4);
  PutField(out, folder);
  PutField(out, text);
  return out;
}

int DecodeHandOver(const std::vector<uint8_t>& bytes, std::string& folder, std::string& text) {
  for (size_t k = 0; k < 4 && k < bytes.size(); ++k)
    if (bytes[k] != uint8_t(Magic[k])) return -1;
  if (bytes.size() < 4) return 0;
  size_t at = 4;
  std::string f, t;
  int r = GetField(bytes, at, f);
  if (r != 1) return r;
  r = GetField(bytes, at, t);
  if (r != 1) return r;
  if (at != bytes.size()) return -1;
  folder = std::move(f);
  text = std::move(t);
  return 1;
}

std::string InstanceSocketPath() {
  std::string runtime;
  const char* env = std::getenv("XDG_RUNTIME_DIR");
  if (env && *env) {
    runtime = env;
  } else {
    runtime = "/tmp/brightmere-" + std::to_string(getuid());
    if (!PrivateFolder(runtime)) return "";
  }
  const std::string folder = runtime + "/brightmere";
  if (!PrivateFolder(folder)) return "";
  return folder + "/instance";
}

THandOverResult HandOverToRunningInstance(const std::string& socketPath, const std::vector<std::string>& args,
                                          const std::string& currentFolder, int32_t answerTimeoutMs) {
  if (socketPath.empty()) return THandOverResult::NoInstance;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath));
  if (!socket.waitForConnected(2000)) return THandOverResult::NoInstance;
  const std::vector<uint8_t> message = EncodeHandOver(currentFolder, BuildHandOverText(args));
  socket.write(reinterpret_cast<const char*>(message.data()), qint64(message.size()));
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(5000)) return THandOverResult::Failed;
  // The receiver answers one byte once it has opened every name.
  if (!socket.waitForReadyRead(answerTimeoutMs)) return THandOverResult::Failed;
  char answer = 0;
  if (socket.read(&answer, 1) != 1 || answer != 1) return THandOverResult::Failed;
  socket.disconnectFromServer();
  return THandOverResult::Delivered;
}

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &TInstanceServer::Accept);
}

TInstanceServer::~TInstanceServer() { server_->close(); }

bool TInstanceServer::Listen(const std::string& socketPath) {
  if (socketPath.empty()) return false;
  const QString path = QString::fromStdString(socketPath);
  // Another editor answering there keeps its socket; a socket file nobody answers on is left
  // over from an editor that ended without closing it, and is replaced.
  QLocalSocket probe;
  probe.connectToServer(path);
  if (probe.waitForConnected(500)) return false;
  QLocalServer::removeServer(path);
  return server_->listen(path);
}

void TInstanceServer::SetReceiver(std::function<void(const std::string&, const std::string&)> receiver) {
  receiver_ = std::move(receiver);
  if (!receiver_) return;
  auto waiting = std::move(pending_);
  pending_.clear();
  for (const auto& [folder, text] : waiting) receiver_(folder, text);
}

void TInstanceServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<std::vector<uint8_t>>();
    ++open_;
    connect(socket, &QObject::destroyed, this, [this] { --open_; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A connection that stays silent before its message is whole holds memory for nothing: it
    // is dropped after a few seconds without a byte.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    idle->start(idleMilliseconds_);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, idle] {
      const QByteArray chunk = socket->readAll();
      buffer->insert(buffer->end(), chunk.begin(), chunk.end());
      std::string folder, text;
      const int state = DecodeHandOver(*buffer, folder, text);
      if (state == 0) {
        idle->start(idleMilliseconds_);
        return;
      }
      if (state < 0) {
        socket->abort();
        return;
      }
      // Whole: the sender now waits for the answer, however long the opening takes.
      idle->stop();
      buffer->clear();
      // Opening may show messages whose loops can see the sender give up and the socket go.
      QPointer<QLocalSocket> alive(socket);
      if (receiver_) {
        receiver_(folder, text);
      } else {
        pending_.emplace_back(folder, text);
      }
      if (!alive) return;
      const char done = 1;
      alive->write(&done, 1);
      alive->flush();
    });
  }
}

}  // namespace brm
