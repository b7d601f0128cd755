// A server for one test: a program started on a free port of the loopback address, ready once
// the port accepts connections, and stopped when the object goes. Tests never reach the outside
// network.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <string>

namespace brm::test {

class TLocalPeer {
 public:
  // Starts `program` with `arguments`, where the argument "{port}" becomes the port chosen.
  TLocalPeer(const QString& program, QStringList arguments, const std::string& workingFolder = "") {
    {
      QTcpServer probe;
      if (!probe.listen(QHostAddress::LocalHost, 0)) return;
      port_ = probe.serverPort();
    }
    arguments.replaceInStrings("{port}", QString::number(port_));
    process_.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.empty()) process_.setWorkingDirectory(QString::fromStdString(workingFolder));
    process_.start(program, arguments);
    if (!process_.waitForStarted(5000)) return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000 && process_.state() == QProcess::Running) {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, port_);
      if (socket.waitForConnected(200)) {
        ready_ = true;
        return;
      }
      QThread::msleep(50);
    }
  }
  ~TLocalPeer() { Stop(); }
  TLocalPeer(const TLocalPeer&) = delete;
  TLocalPeer& operator=(const TLocalPeer&) = delete;

  void Stop() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(3000)) process_.kill(), process_.waitForFinished(3000);
    }
  }
  bool Ready() const { return ready_; }
  quint16 Port() const { return port_; }

  // The system's interpreter starts quickest and has the Debian packages the peers use.
  static QString Python() { return QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

 private:
  QProcess process_;
  quint16 port_ = 0;
  bool ready_ = false;
};

}  // namespace brm::test
