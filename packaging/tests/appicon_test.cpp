// The window icon comes from the PNGs compiled into the program: each size
// must be there and hold the rendered picture, not an empty or blank image.

#include "appicon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

class AppIconTest : public QObject {
    Q_OBJECT

private slots:
    void holdsEveryRenderedSize() {
        QCOMPARE(appicon::WindowIcon().availableSizes(), (QList<QSize>{{48, 48}, {128, 128}}));
    }

    void eachSizeHoldsThePicture_data() {
        QTest::addColumn<int>("size");
        for (const int size : {48, 128}) QTest::addRow("%d px", size) << size;
    }

    void eachSizeHoldsThePicture() {
        QFETCH(int, size);
        const QImage image = appicon::WindowIcon().pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // The corners lie outside the rounded tile; the centre is painted.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
};

QTEST_MAIN(AppIconTest)
#include "appicon_test.moc"
