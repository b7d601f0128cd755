// A web server for one test: Python's simple server serving a sandbox folder on a free port of
// the loopback address, stopped when the object goes. Tests never reach the outside network.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <string>

namespace brm::test {

class TLocalHttpServer {
 public:
  explicit TLocalHttpServer(const std::string& folder) {
    {
      QTcpServer probe;
      if (!probe.listen(QHostAddress::LocalHost, 0)) return;
      port_ = probe.serverPort();
    }
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Python's server reads its working folder as it starts: give it one that exists.
    process_.setWorkingDirectory(QString::fromStdString(folder));
    // The system's interpreter starts quickest; any other on the path will do.
    const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    process_.start(python, {"-m", "http.server", QString::number(port_), "--bind", "127.0.0.1", "--directory",
                            QString::fromStdString(folder)});
    if (!process_.waitForStarted(5000)) return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, port_);
      if (socket.waitForConnected(200)) {
        ready_ = true;
        return;
      }
      QThread::msleep(50);
    }
  }
  ~TLocalHttpServer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(3000)) process_.kill(), process_.waitForFinished(3000);
    }
  }
  TLocalHttpServer(const TLocalHttpServer&) = delete;
  TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

  bool Ready() const { return ready_; }
  // "http://127.0.0.1:<port>", without a closing "/".
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  QProcess process_;
  quint16 port_ = 0;
  bool ready_ = false;
};

}  // namespace brm::test
