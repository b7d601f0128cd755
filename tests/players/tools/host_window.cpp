// host_window X Y WIDTH HEIGHT: shows a plain green window at that place, prints its window id
// (decimal) on a line of its own, and runs until it is ended. The saver checks draw inside it.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: host_window X Y WIDTH HEIGHT\n");
    return 2;
  }
  QWidget host;
  host.setWindowTitle("saver host");
  host.setAutoFillBackground(true);
  QPalette palette = host.palette();
  palette.setColor(QPalette::Window, QColor(0, 200, 0));
  host.setPalette(palette);
  host.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  host.show();
  std::printf("%llu\n", static_cast<unsigned long long>(host.winId()));
  std::fflush(stdout);
  return application.exec();
}
