// Build step: decodes the logo once, as Qt's PNG reader does at run time,
// and writes its pixels as a C++ array (Format_RGB32 or Format_ARGB32, one
// 32-bit word a pixel, rows top first), so that the window shows the logo
// without decoding an image or asking image plugins at start-up.
//   quillon_logo_pixels IN.png OUT.cpp

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN.png OUT.cpp\n", argv[0]);
        return 64;
    }
    const QCoreApplication app(argc, argv);
    QImageReader reader(QString::fromLocal8Bit(argv[1]), "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 66;
    }
    const bool alpha = image.hasAlphaChannel();
    image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 73;
    }
    std::fprintf(out,
                 "// Made by quillon_logo_pixels from the logo's PNG; not to be edited.\n"
                 "#include \"logopixels.h\"\n\n"
                 "namespace logopixels {\n"
                 "const int kWidth = %d;\nconst int kHeight = %d;\nconst bool kAlpha = %s;\n"
                 "alignas(4) const std::uint32_t kPixels[] = {\n",
                 image.width(), image.height(), alpha ? "true" : "false");
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            std::fprintf(out, "0x%08xu,%s", row[x], x % 8 == 7 || x + 1 == image.width() ? "\n" : " ");
        }
    }
    std::fprintf(out, "};\n}  // namespace logopixels\n");
    const bool closed = std::fclose(out) == 0;
    if (!closed) {
        std::perror(argv[2]);
        return 74;
    }
    return 0;
}
