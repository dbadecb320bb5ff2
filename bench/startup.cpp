// Start-up probe: shows the main window, or one of three plain windows of the
// same size to compare it with, and at its first paint prints the wall-clock
// time in nanoseconds since the epoch and the peak resident memory so far in
// KiB, then exits. scripts/startup-time
// compares them from process launch.
//   (none)  Quillon's main window
//   empty   a bare QWidget
//   label   that QWidget with one line of text in the default font
//   fonts   that QWidget with one line in each face Quillon draws in: the CJK
//           family regular and bold, and the serif title; what any window with
//           the same fonts pays
//   texts   that QWidget with every text Quillon's window shows at start-up
//           (startuptexts.h), in the interface language the window takes,
//           as plain labels in the same faces: what any window drawing the
//           same glyphs pays
// With QUILLON_STARTUP_PHASES set, the times at which main() was entered, the
// application and the window were made, and the window was shown go to
// stderr as "<phase> <ns>" lines, followed at the first paint by the resident
// heap and file-backed memory as /proc/self/status gives them.

#include "form1.h"
#include "startuptexts.h"
#include "translations.h"
#include "units.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/resource.h>

namespace {

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool g_phases = false;
void Phase(const char* name) {
    if (g_phases) std::fprintf(stderr, "%s %lld\n", name, NowNs());
}

// Resident memory at first paint, split into heap and mapped files (shared
// libraries, fonts, the fontconfig cache).
void PrintMemory() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "RssAnon:", 8) == 0 || std::strncmp(line, "RssFile:", 8) == 0 ||
            std::strncmp(line, "RssShmem:", 9) == 0) {
            std::fputs(line, stderr);
        }
    }
    std::fclose(status);
}

class FirstPaint final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            // Report after this paint has been delivered.
            QTimer::singleShot(0, [] {
                const long long now = NowNs();
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                if (g_phases) PrintMemory();
                std::printf("%lld %ld\n", now, usage.ru_maxrss);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

QLabel* AddLine(QWidget* window, const QString& text, const QFont& font, int y) {
    auto* line = new QLabel(text, window);
    line->setFont(font);
    line->move(20, y);
    return line;
}

}  // namespace

int main(int argc, char* argv[]) {
    g_phases = qEnvironmentVariableIsSet("QUILLON_STARTUP_PHASES");
    Phase("main");
    const char* mode = argc > 1 ? argv[1] : "";
    QApplication app(argc, argv);
    Phase("application");
    std::unique_ptr<QWidget> window;
    if (std::strcmp(mode, "empty") == 0 || std::strcmp(mode, "label") == 0 || std::strcmp(mode, "fonts") == 0 ||
        std::strcmp(mode, "texts") == 0) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Empty");
        window->setFixedSize(598, 480);
        if (std::strcmp(mode, "label") == 0) {
            (new QLabel(QStringLiteral("Quillon 计算"), window.get()))->move(20, 20);
        } else if (std::strcmp(mode, "fonts") == 0) {
            window->setFont(units::SongTi(9));
            AddLine(window.get(), QStringLiteral("波特率 kbps"), units::SongTi(9), 20);
            AddLine(window.get(), QStringLiteral("计算"), units::SongTi(9, true), 50);
            AddLine(window.get(), QStringLiteral("Quillon"), units::TimesNewRoman(15, true), 80);
        } else if (std::strcmp(mode, "texts") == 0) {
            // The window's texts in the interface language the window would
            // take, in the faces it draws them in.
            const startuptexts::Texts& texts = startuptexts::For(translations::SystemLanguage());
            window->setFont(units::SongTi(9));
            const QFont regular = units::SongTi(9);
            AddLine(window.get(), QString::fromUtf8(texts.title), units::TimesNewRoman(15, true), 4);
            AddLine(window.get(), QString::fromUtf8(texts.bold), units::SongTi(9, true), 30);
            int y = 50;
            for (const char* line : texts.regular) {
                AddLine(window.get(), QString::fromUtf8(line), regular, y);
                y += 20;
            }
        }
    } else {
        // As the program starts: the interface language first.
        translations::Install(translations::SystemLanguage());
        window = std::make_unique<Form1>();
    }
    Phase("window");
    FirstPaint probe;
    window->installEventFilter(&probe);
    window->show();
    Phase("shown");
    return app.exec();
}
