// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Pointer.h"

#include "core/ErrorReport.h"

#include <QEvent>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <QtEndian>

namespace orv::gui {

// ---- cursor files ---------------------------------------------------------------------------

namespace {
// Holds references to the bytes and the name, so it must not outlive them; CursorFromData builds
// it and reads it within one expression.
class CursorReader
{
public:
    CursorReader(const QByteArray &data, const QString &name) : m_data(data), m_name(name) {}

    QCursor read() const
    {
        // Six bytes of file header plus one 16-byte directory entry are the least a cursor needs.
        if (m_data.size() < 6 + 16)
            fail(QStringLiteral("the file is too short to be a cursor"));
        // Reserved word 0, type 2 for a cursor and at least one image; only the first image is
        // read.
        if (u16(0) != 0 || u16(2) != 2 || u16(4) == 0)
            fail(QStringLiteral("the file is not a cursor"));
        // The first directory entry: size, hotspot, then where the image lies.
        const int hotX = u16(6 + 4);
        const int hotY = u16(6 + 6);
        // The entry's image length and offset are counted in bytes from the start of the file.
        const quint32 length = u32(6 + 8);
        const quint32 offset = u32(6 + 12);
        // No sum is formed, so nothing can wrap: with 1000 bytes, offset 900 and length 200, 200 >
        // 1000 - 900 fails.
        if (offset > quint32(m_data.size()) || length > quint32(m_data.size()) - offset)
            fail(QStringLiteral("the image lies outside the file"));
        const QImage image = decodeImage(offset, length);
        // The hotspot values are unsigned 16-bit, so only the upper bound needs checking.
        if (hotX >= image.width() || hotY >= image.height())
            fail(QStringLiteral("the hotspot lies outside the image"));
        return QCursor(QPixmap::fromImage(image), hotX, hotY);
    }

private:
    // Being noreturn, callers go straight on after a failed check without an else.
    [[noreturn]] void fail(const QString &cause) const
    {
        throw core::Failure(QStringLiteral("Cannot read the cursor file %1: %2").arg(m_name, cause));
    }

    const uchar *at(qsizetype pos, qsizetype size) const
    {
        // Written as pos > size - size so that a large pos or size cannot overflow the check.
        if (pos < 0 || size > m_data.size() || pos > m_data.size() - size)
            fail(QStringLiteral("the file is truncated"));
        return reinterpret_cast<const uchar *>(m_data.constData()) + pos;
    }
    quint16 u16(qsizetype pos) const { return qFromLittleEndian<quint16>(at(pos, 2)); }
    quint32 u32(qsizetype pos) const { return qFromLittleEndian<quint32>(at(pos, 4)); }
    qint32 i32(qsizetype pos) const { return qFromLittleEndian<qint32>(at(pos, 4)); }

    QImage decodeImage(quint32 offset, quint32 length) const
    {
        // The PNG signature is tested on a copy of the entry's bytes; anything else is read as a
        // bitmap straight from m_data.
        const QByteArray image = m_data.mid(offset, length);
        if (image.startsWith("\x89PNG")) {
            QImage png;
            if (!png.loadFromData(image, "PNG"))
                fail(QStringLiteral("the embedded PNG image is damaged"));
            return png;
        }
        return decodeBitmap(offset, length);
    }

    // A device-independent bitmap of twice the cursor's height: the colour rows, then the
    // one-bit transparency mask, both bottom-up.
    QImage decodeBitmap(qsizetype base, qsizetype length) const
    {
        // The bitmap must end within the entry's declared length, not just within the file.
        const qsizetype end = base + length;
        const quint32 headerSize = u32(base);
        const qint32 width = i32(base + 4);
        const qint32 doubleHeight = i32(base + 8);
        const int bpp = u16(base + 14);
        const quint32 compression = u32(base + 16);
        quint32 colorsUsed = u32(base + 32);
        // Width 1 to 256 and a doubled height of 1 to 512 limit the image to 256 by 256 pixels.
        if (headerSize < 40 || width <= 0 || width > 256 || doubleHeight <= 0 || doubleHeight > 512)
            fail(QStringLiteral("the bitmap header is invalid"));
        if (compression != 0)
            fail(QStringLiteral("compressed bitmaps are not supported"));
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
            fail(QStringLiteral("%1 bits per pixel are not supported").arg(bpp));
        // A 32 by 32 cursor stores 64; an odd value drops its last row.
        const int height = doubleHeight / 2;

        QList<QRgb> palette;
        // The palette follows the header at its declared size, so longer header versions are
        // skipped over.
        qsizetype pos = base + headerSize;
        if (bpp <= 8) {
            // Zero means a full palette; for 4 bpp that is 1 << 4 = 16 entries, and a larger count
            // is cut to 16.
            if (colorsUsed == 0 || colorsUsed > (1u << bpp))
                colorsUsed = 1u << bpp;
            for (quint32 i = 0; i < colorsUsed; ++i, pos += 4) {
                const uchar *c = at(pos, 4);
                // Palette entries are stored blue, green, red, then an unused byte.
                palette.append(qRgb(c[2], c[1], c[0]));
            }
        }
        // Rows are padded to four bytes: width 20 at 24 bpp gives (480 + 31) / 32 * 4 = 60 bytes,
        // and a 20-wide mask row gives 4.
        const qsizetype colorStride = ((qsizetype(width) * bpp + 31) / 32) * 4;
        const qsizetype maskStride = ((qsizetype(width) + 31) / 32) * 4;
        const qsizetype colorBase = pos;
        // The mask rows follow straight after all the colour rows.
        const qsizetype maskBase = colorBase + colorStride * height;
        if (maskBase + maskStride * height > end)
            fail(QStringLiteral("the file is truncated"));

        QImage image(width, height, QImage::Format_ARGB32);
        bool anyAlpha = false;
        for (int y = 0; y < height; ++y) {
            // Rows are stored bottom-up, so image row y comes from stored row height - 1 - y.
            const uchar *row = at(colorBase + colorStride * (height - 1 - y), colorStride);
            for (int x = 0; x < width; ++x) {
                QRgb pixel = 0;
                if (bpp == 32) {
                    const uchar *p = row + x * 4;
                    pixel = qRgba(p[2], p[1], p[0], p[3]);
                    // Any non-zero alpha byte means the image carries its own transparency and the
                    // mask is ignored.
                    anyAlpha = anyAlpha || p[3] != 0;
                } else if (bpp == 24) {
                    const uchar *p = row + x * 3;
                    pixel = qRgb(p[2], p[1], p[0]);
                } else {
                    const int perByte = 8 / bpp;
                    // Pixels pack from the high bits down: at 4 bpp, x = 3 gives shift 0, the low
                    // nibble of byte 1; at 1 bpp, x = 0 gives shift 7.
                    const int shift = (perByte - 1 - x % perByte) * bpp;
                    const int index = (row[x / perByte] >> shift) & ((1 << bpp) - 1);
                    // An index past the palette draws black rather than failing.
                    pixel = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
                }
                image.setPixel(x, y, pixel);
            }
        }
        // 32-bit images carry their own alpha; all others (and 32-bit ones without any) use the mask.
        if (!anyAlpha) {
            for (int y = 0; y < height; ++y) {
                const uchar *row = at(maskBase + maskStride * (height - 1 - y), maskStride);
                for (int x = 0; x < width; ++x) {
                    // Mask bits run from the high bit down, and a set bit marks a transparent
                    // pixel.
                    const bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
                    const QRgb pixel = image.pixel(x, y);
                    // Opaque pixels get full alpha, including 32-bit pixels whose alpha bytes were
                    // all zero.
                    image.setPixel(x, y, transparent ? qRgba(0, 0, 0, 0) : (pixel | 0xff000000u));
                }
            }
        }
        return image;
    }

    const QByteArray &m_data;
    const QString &m_name;
};
} // namespace

QCursor CursorFromData(const QByteArray &data, const QString &nameForErrors)
{
    return CursorReader(data, nameForErrors).read();
}

QCursor LoadCursorFile(const QString &path)
{
    QFile file(path);
    // The system's error text names the cause in the same message form CursorReader uses.
    if (!file.open(QIODevice::ReadOnly))
        throw core::Failure(QStringLiteral("Cannot read the cursor file %1: %2").arg(path, file.errorString()));
    return CursorFromData(file.readAll(), path);
}

// ---- pointer feedback -----------------------------------------------------------------------

void PointerOverButton(core::PointerOwner &window)
{
    // While the hourglass shows, the pointer is left alone so a busy state is never covered.
    if (window.mousePointer() != core::PointerHourglass)
        window.setMousePointer(core::PointerCustom);
}

void PointerOverSurface(core::PointerOwner &window)
{
    if (window.mousePointer() != core::PointerHourglass)
        window.setMousePointer(core::PointerDefault);
}

// Only the reference is kept, so the pointer owner must outlive this filter.
HandPointerFeedback::HandPointerFeedback(core::PointerOwner &window, QObject *parent) : QObject(parent), m_window(window) {}

void HandPointerFeedback::addButton(QWidget *button)
{
    // Mouse tracking makes Qt send MouseMove without a pressed button, which the filter needs.
    button->setMouseTracking(true);
    button->installEventFilter(this);
    m_buttons.append(button);
}

void HandPointerFeedback::addResetSurface(QWidget *surface)
{
    surface->setMouseTracking(true);
    surface->installEventFilter(this);
    m_surfaces.append(surface);
}

bool HandPointerFeedback::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Buttons are tested first, so a widget added both ways acts as a button.
    if (m_buttons.contains(watched)) {
        if (type == QEvent::Enter || type == QEvent::MouseMove)
            PointerOverButton(m_window);
    } else if (type == QEvent::MouseMove && m_surfaces.contains(watched)) {
        // Moves over a child control reach the surface too when the child ignores them; only a
        // move over the bare surface takes the hand back.
        const auto *surface = static_cast<QWidget *>(watched);
        const auto *move = static_cast<QMouseEvent *>(event);
        // Only a move where no child lies under the pointer resets it.
        if (!surface->childAt(move->position().toPoint()))
            PointerOverSurface(m_window);
    }
    // The base filter returns false, so every event still reaches its widget.
    return QObject::eventFilter(watched, event);
}

} // namespace orv::gui
