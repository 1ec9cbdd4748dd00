// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Colours.h"
#include "gui/Pointer.h"
#include "gui/Skin.h"
#include "support/TestHelpers.h"
#include "core/ErrorReport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace orv;

using orv::test::put16;
using orv::test::put32;

namespace {
// A cursor file around one image, with the directory naming the hotspot.
QByteArray cursorFile(const QByteArray &image, int size, int hotX, int hotY, quint16 type = 2)
{
    // Builds the 6-byte header (reserved 0, type, one image) and one 16-byte directory entry:
    // width and height as single bytes, two zero bytes, the hotspot as two 16-bit fields, the
    // image's byte size, and its offset 6 + 16 = 22, which puts the image right after the
    // directory. Passing type 1 turns the file into an icon, as the bad-file rows do.
    QByteArray out;
    put16(out, 0);
    put16(out, type);
    put16(out, 1);
    out.append(char(size)).append(char(size)).append('\0').append('\0');
    put16(out, quint16(hotX));
    put16(out, quint16(hotY));
    put32(out, quint32(image.size()));
    put32(out, 6 + 16);
    return out + image;
}

// An 8x8 bitmap whose left half is opaque and right half masked out; colour depth 1 or 32.
QByteArray bitmap(int bpp)
{
    // Writes a 40-byte info header with width 8 and height 16, twice the picture height because
    // the colour rows are followed by the mask rows. Then come one plane, the depth, and six zero
    // fields. The first of these is the compression field, at byte 16 of the header; with the
    // image at file offset 22 that is file byte 38, which the "compressed" row overwrites.
    QByteArray out;
    put32(out, 40);
    put32(out, 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, quint16(bpp));
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    // At 1 bit an 8-pixel row is one byte padded to four. The palette's entry 1 is white, and the
    // leftmost pixel is the highest bit, so 0xf0 lights columns 0 to 3.
    if (bpp == 1) {
        put32(out, 0x00000000); // black
        put32(out, 0x00ffffff); // white
        for (int y = 0; y < 8; ++y)
            put32(out, 0x000000f0u); // first byte 0xf0: left half white; rows padded to 4 bytes
    } else {
        // Every colour pixel is the same red with zero alpha, so only the mask can make the left
        // half opaque.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                put32(out, 0x00ff0000u); // red, alpha 0: the mask decides
    }
    // In the mask a set bit hides its pixel: 0x0f hides columns 4 to 7 and keeps 0 to 3, one
    // padded 4-byte row for each of the 8 rows.
    for (int y = 0; y < 8; ++y)
        put32(out, 0x0000000fu); // mask byte 0x0f: right half transparent
    return out;
}

// Draws the same picture as a PNG: columns 0 to 3 are opaque blue and the rest are transparent.
// This lets every row of the reading test probe the same two pixels.
QByteArray png8x8()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Holds the pointer value that the hover feedback reads and writes, starting at the default.
class FakeWindow : public core::PointerOwner
{
public:
    int value = core::PointerDefault;
    int mousePointer() const override { return value; }
    void setMousePointer(int v) override { value = v; }
};
} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT

private slots:
    void readsCursorImagesWithHotspot_data();
    void readsCursorImagesWithHotspot();
    void badCursorFileNamesFileAndCause_data();
    void badCursorFileNamesFileAndCause();
    void shippedHandCursor();
    void skinOnlyWithSkinFile();
    void hoverRules_data();
    void hoverRules();
};

void TestAppearance::readsCursorImagesWithHotspot_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QColor>("opaque");
    // Each row puts the hotspot at (2, 5) inside the 8x8 picture and gives the colour expected in
    // the opaque left half.
    QTest::newRow("1-bit with palette") << cursorFile(bitmap(1), 8, 2, 5) << QColor(Qt::white);
    QTest::newRow("32-bit, mask only") << cursorFile(bitmap(32), 8, 2, 5) << QColor(Qt::red);
    QTest::newRow("PNG") << cursorFile(png8x8(), 8, 2, 5) << QColor(Qt::blue);
}

void TestAppearance::readsCursorImagesWithHotspot()
{
    QFETCH(QByteArray, file);
    QFETCH(QColor, opaque);
    const QCursor cursor = gui::CursorFromData(file, QStringLiteral("t.cur"));
    QCOMPARE(cursor.hotSpot(), QPoint(2, 5));
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(8, 8));
    // (1, 6) lies in the kept left half and (6, 1) in the masked right half. Because every row is
    // identical, these checks hold whichever way up the rows are stored.
    QCOMPARE(image.pixelColor(1, 6), opaque);
    QCOMPARE(qAlpha(image.pixel(6, 1)), 0);
}

void TestAppearance::badCursorFileNamesFileAndCause_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("cause");
    // Truncation cuts the file to 80 bytes, well short of the 22 + 40 + 256 + 32 bytes the
    // directory promises. A hotspot x of 8 equals the width, one past the last column 7. Setting
    // byte 38 sets the compression field.
    QTest::newRow("empty") << QByteArray() << "too short";
    QTest::newRow("an icon, not a cursor") << cursorFile(bitmap(32), 8, 0, 0, 1) << "not a cursor";
    QTest::newRow("truncated image") << cursorFile(bitmap(32), 8, 0, 0).left(80) << "outside the file";
    QTest::newRow("hotspot outside") << cursorFile(bitmap(32), 8, 8, 0) << "hotspot";
    QByteArray rle = cursorFile(bitmap(1), 8, 0, 0);
    rle[22 + 16] = 1; // compression
    QTest::newRow("compressed") << rle << "compressed";
}

void TestAppearance::badCursorFileNamesFileAndCause()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, cause);
    try {
        gui::CursorFromData(file, QStringLiteral("/opt/x/HAND-M.CUR"));
        QFAIL("read a bad cursor");
    } catch (const core::Failure &failure) {
        // Both the path given to the reader and the cause must appear in the message, and the full
        // message is printed if either is missing.
        QVERIFY2(failure.description().contains(QStringLiteral("/opt/x/HAND-M.CUR")) && failure.description().contains(cause),
                 qPrintable(failure.description()));
    }
    QVERIFY_THROWS_EXCEPTION(core::Failure, gui::LoadCursorFile(QStringLiteral("/nonexistent/HAND-M.CUR")));
}

void TestAppearance::shippedHandCursor()
{
    // The shipped cursor is looked up in the folder named by the environment variable. Its hotspot
    // must fall on an opaque pixel, while the corner stays transparent.
    const QCursor hand = gui::LoadCursorFile(qEnvironmentVariable("ORVANITE_BIN_DIR") + QStringLiteral("/HAND-M.CUR"));
    QCOMPARE(hand.hotSpot(), QPoint(9, 1));
    const QImage image = hand.pixmap().toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(qAlpha(image.pixel(9, 1)), 255); // the fingertip is the hotspot
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TestAppearance::skinOnlyWithSkinFile()
{
    QTemporaryDir folder;
    QWidget window;
    auto *frame = new QGroupBox(&window);
    auto *option = new QRadioButton(frame);
    auto *label = new QLabel(&window);
    auto *button = new QPushButton(&window);

    // The folder has no x/o.cjs yet, so applying the skin must leave the window exactly as it was.
    gui::ApplySkin(window, folder.path());
    QVERIFY(!window.autoFillBackground());
    QVERIFY(window.styleSheet().isEmpty());

    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("x")));
    QFile skin(folder.filePath(QStringLiteral("x/o.cjs")));
    QVERIFY(skin.open(QIODevice::WriteOnly));
    skin.write("QPushButton { border: 1px solid gray; }");
    skin.close();
    gui::ApplySkin(window, folder.path());
    // The sheet is applied verbatim. The window, the group box, the radio button and the label get
    // a filled background in the button-face colour, but the push button keeps its own.
    QCOMPARE(window.styleSheet(), QStringLiteral("QPushButton { border: 1px solid gray; }"));
    for (QWidget *painted : {static_cast<QWidget *>(&window), static_cast<QWidget *>(frame),
                             static_cast<QWidget *>(option), static_cast<QWidget *>(label)}) {
        QVERIFY(painted->autoFillBackground());
        QCOMPARE(painted->palette().color(QPalette::Window), gui::ButtonFaceColor());
    }
    QVERIFY(!button->autoFillBackground());
}

void TestAppearance::hoverRules_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("after");
    // A button moves the pointer from 0 to 99 but leaves 11 alone. The reset surfaces bring 99
    // back to 0, again leaving 11, while a move over the radio button leaves 99 in place.
    QTest::newRow("button shows hand") << 0 << "button" << 99;
    QTest::newRow("button keeps hourglass") << 11 << "button" << 11;
    QTest::newRow("bare frame resets") << 99 << "frame" << 0;
    QTest::newRow("frame keeps hourglass") << 11 << "frame" << 11;
    QTest::newRow("option keeps hand") << 99 << "option in frame" << 99;
    QTest::newRow("bare window resets") << 99 << "window" << 0;
}

void TestAppearance::hoverRules()
{
    QFETCH(int, before);
    QFETCH(QString, where);
    QFETCH(int, after);

    FakeWindow pointer;
    pointer.value = before;
    QWidget window;
    // The window point (250, 20) is right of the 50-wide button and above the frame, which starts
    // at y 50. The frame point (250, 80) is right of the option, which ends at x 110, so both
    // moves land on bare surfaces.
    window.resize(300, 200);
    auto *button = new QPushButton(&window);
    button->setGeometry(0, 0, 50, 20);
    auto *frame = new QGroupBox(&window);
    frame->setGeometry(0, 50, 300, 100);
    auto *option = new QRadioButton(frame);
    option->setGeometry(10, 20, 100, 20);
    gui::HandPointerFeedback feedback(pointer);
    feedback.addButton(button);
    feedback.addResetSurface(&window);
    feedback.addResetSurface(frame);
    // The window must be exposed before the simulated moves are delivered to it.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    if (where == u"button")
        QTest::mouseMove(button, QPoint(10, 10));
    else if (where == u"frame")
        QTest::mouseMove(frame, QPoint(250, 80));
    else if (where == u"option in frame")
        QTest::mouseMove(option, QPoint(5, 5)); // the option ignores the move and the frame sees it
    else
        QTest::mouseMove(&window, QPoint(250, 20));
    // The comparison is retried because the pointer changes in response to events that may arrive
    // after the move call returns.
    QTRY_COMPARE(pointer.value, after);
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
