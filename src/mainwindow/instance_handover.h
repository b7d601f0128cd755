// One editor per user: a running editor listens on a local socket in the user's private runtime
// folder; a second start hands its command line over to it and ends. The message carries the
// sender's current folder (so relative names open as typed there) and the names joined by "|";
// it is length-prefixed and checked, and answered once the receiver has dealt with it.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace brm {

// The arguments from the first on, each followed by "|", skipping an argument that equals the
// one before it (the first is compared with the program's own path, args[0]).
std::string BuildHandOverText(const std::vector<std::string>& args);

// The pieces of a hand-over text: each piece before a "|" in order (empty pieces included);
// whatever follows the last "|" is dropped. A text beginning with "glintmere" (this exact case)
// gives nothing.
std::vector<std::string> SplitHandOverText(const std::string& text);

// A handed-over name as the receiver opens it: a relative name is taken in the sender's folder.
std::string ResolveHandedName(const std::string& name, const std::string& senderFolder);

// The wire form: "BRMH", then the folder and the text, each as a 32-bit little-endian length
// and its bytes. Decoding refuses anything else, and lengths above MaxHandOverField.
constexpr uint32_t MaxHandOverField = 1u << 20;
std::vector<uint8_t> EncodeHandOver(const std::string& folder, const std::string& text);
// 1: complete and valid; 0: more bytes needed; -1: invalid.
int DecodeHandOver(const std::vector<uint8_t>& bytes, std::string& folder, std::string& text);

// The socket of the running editor: <runtime folder>/brightmere/instance, the folder made with
// mode 0700. The runtime folder is $XDG_RUNTIME_DIR, else /tmp/brightmere-<uid>. Empty when no
// private folder can be had (a folder of another user or a link is refused).
std::string InstanceSocketPath();

enum class THandOverResult { NoInstance, Delivered, Failed };

// Hands the command line to the running editor and waits for its answer.
THandOverResult HandOverToRunningInstance(const std::string& socketPath, const std::vector<std::string>& args,
                                          const std::string& currentFolder, int32_t answerTimeoutMs = 120000);

// The receiving side. Names that arrive before a receiver is set wait for it.
class TInstanceServer : public QObject {
  Q_OBJECT
 public:
  explicit TInstanceServer(QObject* parent = nullptr);
  ~TInstanceServer() override;

  // Listens on the path (a stale socket left by an ended editor is replaced); false when another
  // editor answers there or listening failed.
  bool Listen(const std::string& socketPath);

  // Receives every handed-over text (the sender's folder, the text); set once the main window
  // can open files. Texts that came earlier are handed over at once, in order.
  void SetReceiver(std::function<void(const std::string& folder, const std::string& text)> receiver);

  size_t PendingCount() const { return pending_.size(); }

  // A connection that sends nothing for this long before its message is whole is dropped.
  static constexpr int IdleMilliseconds = 5000;
  void SetIdleMilliseconds(int milliseconds) { idleMilliseconds_ = milliseconds; }
  // The connections open now (waiting for their message or for its answer).
  int OpenConnections() const { return open_; }

 private:
  void Accept();

  QLocalServer* server_;
  std::function<void(const std::string&, const std::string&)> receiver_;
  std::vector<std::pair<std::string, std::string>> pending_;
  int idleMilliseconds_ = IdleMilliseconds;
  int open_ = 0;
};

}  // namespace brm
