// Start-up probe: shows the main window (or, with "empty", a bare QWidget of
// the same size; with "label", that QWidget with one line of text, which
// costs the font set-up every window with text pays), and at its first paint
// prints the wall-clock time in
// nanoseconds since the epoch, then exits. scripts/startup-time compares the
// two from process launch.

#include "form1.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

class FirstPaint final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            // Report after this paint has been delivered.
            QTimer::singleShot(0, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf("%lld\n", static_cast<long long>(
                                          std::chrono::duration_cast<std::chrono::nanoseconds>(now)
                                              .count()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    const bool empty = argc > 1 && std::strcmp(argv[1], "empty") == 0;
    const bool label = argc > 1 && std::strcmp(argv[1], "label") == 0;
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (empty || label) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Empty");
        window->setFixedSize(598, 480);
        if (label) (new QLabel(QStringLiteral("Quillon 计算"), window.get()))->move(20, 20);
    } else {
        window = std::make_unique<Form1>();
    }
    FirstPaint probe;
    window->installEventFilter(&probe);
    window->show();
    return app.exec();
}
