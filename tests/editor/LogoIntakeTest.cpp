/*
 * Feeds logo images to the intake and checks what would be stored in the document. The helpers
 * build images in memory, and the results are decoded again to compare size, format, transparency
 * and colour. Some tests call the normalising functions directly with bytes; others write files
 * and go through the picker, awaiting its task before they look at the workspace and the message
 * bar. Refusals matter as much as successes: they must leave the document's logo as it was, and
 * hostile input must not drive up the memory of the process.
 */
#include "editor/LogoIntake.h"
#include "AwaitTask.h"
#include "HostileImages.h"
#include "TestEnvironment.h"
#include "core/FixedClock.h"
#include "core/Logo.h"
#include "editor/LogoPicker.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

using namespace fennick;

namespace {
QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A quality of -1 leaves the choice to the format's own default.
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// The fixed seed gives the same pixels on every run. Noise hardly compresses, so large images
// really run into the byte limit.
QImage noise(int width, int height, bool transparent)
{
    QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        // Both formats use 32 bits a pixel, so a row can be written as whole quint32 values.
        // Setting the top bit alone gives alpha values from 128 to 255; the opaque mask forces
        // 255.
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | (transparent ? 0x80000000u : 0xFF000000u);
    }
    return image;
}

// Bytes that cannot be decoded give a null image of size 0 x 0, so the size checks in the tests
// fail on them too.
QImage decode(const QByteArray &bytes)
{
    return QImage::fromData(bytes);
}

// A JPEG whose EXIF orientation says "rotate 90° clockwise to view" (6).
QByteArray jpegWithOrientation6(const QImage &image)
{
    QByteArray jpeg = encode(image, "jpeg", 90);
    // The lengths are spelled out because the literals hold zero bytes, where a plain C string
    // would end. 8 + 2 + 12 + 4 makes 26 bytes.
    const QByteArray tiff = QByteArray("MM\0*\0\0\0\x08", 8) + QByteArray("\0\x01", 2) +
                            QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) + QByteArray(4, '\0');
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written
    // high byte first.
    const quint16 length = quint16(exif.size() + 2);
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + exif;
    // The segment goes right behind the two bytes of the start marker, which must stay first in a
    // JPEG.
    jpeg.insert(2, segment);
    return jpeg;
}

// The filter byte of every row of a PNG's image data.
std::vector<int> pngFilters(const QByteArray &png, int rowBytes, int rows)
{
    QByteArray data;
    // Walks the chunks behind the 8-byte signature. The condition keeps the reads of length and
    // type inside the array.
    for (qsizetype pos = 8; pos + 8 <= png.size();) {
        const quint32 length = (quint8(png[pos]) << 24) | (quint8(png[pos + 1]) << 16) | (quint8(png[pos + 2]) << 8) |
                               quint8(png[pos + 3]);
        if (png.mid(pos + 4, 4) == "IDAT")
            data += png.mid(pos + 8, length);
        // A chunk is its data plus 12 bytes: length, type and checksum. The image data may be
        // split over several chunks, which form one zlib stream only when joined.
        pos += 12 + length;
    }
    // Each row is stored with its filter byte in front, so 20 rows of 120 bytes inflate to 20 x
    // 121 = 2420 bytes.
    std::vector<unsigned char> raw(std::size_t(rows) * (rowBytes + 1));
    uLongf size = uLongf(raw.size());
    uncompress(raw.data(), &size, reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()));
    std::vector<int> filters;
    for (int y = 0; y < rows; ++y)
        filters.push_back(raw[std::size_t(y) * (rowBytes + 1)]);
    return filters;
}
} // namespace

TEST(LogoIntake, NormalisesAsTheDocumentNeeds)
{
    // Small and opaque: kept at its size as PNG, every row Paeth-filtered.
    const auto small = normalizeLogo(encode(noise(40, 20, false), "png"));
    ASSERT_TRUE(small);
    EXPECT_TRUE(small->startsWith("\x89PNG"));
    EXPECT_EQ(decode(*small).size(), QSize(40, 20));
    // The 40 * 3 also expects three bytes a pixel, that is, no alpha channel. With another row
    // length the filter bytes would be read from the wrong places.
    EXPECT_EQ(pngFilters(*small, 40 * 3, 20), std::vector<int>(20, 4));

    // Large: first tried at 600 pixels on the longer side, from the full image.
    const auto wide = normalizeLogo(encode(noise(2000, 1000, false), "jpeg", 95));
    ASSERT_TRUE(wide);
    EXPECT_EQ(decode(*wide).size(), QSize(600, 300));
    EXPECT_LE(wide->size(), maxStoredLogoBytes);

    // Transparent and too large as PNG at 600: smaller PNGs, never JPEG.
    const auto transparent = normalizeLogo(encode(noise(1200, 1200, true), "png"));
    ASSERT_TRUE(transparent);
    EXPECT_TRUE(transparent->startsWith("\x89PNG"));
    // The exact width is left open, as it depends on how well the noise compresses at each size
    // tried.
    EXPECT_LT(decode(*transparent).width(), 600);
    EXPECT_TRUE(decode(*transparent).hasAlphaChannel());

    // EXIF orientation 6: stored upright, so 40 x 20 becomes 20 x 40.
    const auto rotated = normalizeLogo(jpegWithOrientation6(noise(40, 20, false)));
    ASSERT_TRUE(rotated);
    EXPECT_EQ(decode(*rotated).size(), QSize(20, 40));

    // Not JPEG, PNG or WebP, whatever the name.
    const QByteArray gif =
        QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    EXPECT_EQ(normalizeLogo(gif), std::nullopt);
    EXPECT_EQ(normalizeLogo(QByteArray("not an image")), std::nullopt);
    // 40 bytes hold the signature and the header chunk (8 + 25) but no complete image data, so
    // this has the start of a PNG and still cannot be decoded.
    EXPECT_EQ(normalizeLogo(encode(noise(10, 10, false), "png").left(40)), std::nullopt);
}

TEST(LogoIntake, ACmykJpegIsStoredInRgbWithItsColours)
{
    // #3366cc in CMYK: a PDF/A e-invoice's colours are sRGB, so the stored
    // logo is RGB, and blue as it was.
    const auto stored = normalizeLogo(QByteArray::fromStdString(
        test::readFileBytes(std::filesystem::path(std::getenv("FENNICK_TEST_DATA")) / "logo-cmyk.jpg")));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->startsWith("\x89PNG"));
    const QImage image = decode(*stored);
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_FALSE(image.hasAlphaChannel());
    // A pixel in the middle, away from any effects at the edges.
    const QColor pixel = image.pixelColor(20, 10);
    // The tolerance leaves room for JPEG loss and the colour conversion. The accepted ranges, 27
    // to 75, 78 to 126 and 180 to 228, do not overlap, so swapped channels would fail.
    EXPECT_NEAR(pixel.red(), 0x33, 24);
    EXPECT_NEAR(pixel.green(), 0x66, 24);
    EXPECT_NEAR(pixel.blue(), 0xCC, 24);
}

TEST(LogoIntake, PickerChecksTheSizeAndKeepsTheOldLogoOnRefusal)
{
    FixedClock clock(std::chrono::system_clock::now());
    Translator translator(nullptr);
    Workspace workspace(DocumentProfile::invoice(), clock, loadFontAssets);
    // Declared after the workspace and the translator, so the window and its children are
    // destroyed before the objects they were given.
    QWidget window;
    auto *messages = new TransientMessageBar(&window);
    auto *picker = new LogoPicker(workspace, translator, messages, &window);
    window.resize(600, 400);
    // The window must be shown, because isVisible() on a button is true only when its ancestors
    // are visible as well.
    window.show();
    const auto file = [](const std::string &name, const QByteArray &bytes) {
        const auto path = test::testHome() / name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the path is handed out.
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return QString::fromStdString(path.string());
    };
    QByteArray png = encode(noise(30, 30, false), "png");
    // 153600 is 150 x 1024, the largest size accepted. One more zero byte below makes the file too
    // big.
    const QByteArray exact = png + QByteArray(153600 - png.size(), '\0'); // padding after IEND is ignored
    test::await(picker->takeFile(file("exact.png", exact)));
    EXPECT_FALSE(workspace.document().logo.empty());
    EXPECT_EQ(messages->text(), QString());
    EXPECT_EQ(window.findChild<QToolButton *>(QStringLiteral("addLogo"))->text(), QStringLiteral("Replace logo"));
    EXPECT_TRUE(window.findChild<QToolButton *>(QStringLiteral("removeLogo"))->isVisible());
    const std::string kept = workspace.document().logo;

    test::await(picker->takeFile(file("big.png", exact + '\0')));
    EXPECT_EQ(messages->text(), QStringLiteral("Logo must be 150 KB or smaller."));
    EXPECT_EQ(workspace.document().logo, kept);
    const QByteArray gif =
        QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    // The name ends in .png but the content is a GIF, so the refusal must come from the bytes.
    test::await(picker->takeFile(file("really-a-gif.png", gif)));
    EXPECT_EQ(messages->text(), QStringLiteral("Use a PNG, JPG or WebP logo."));
    EXPECT_EQ(workspace.document().logo, kept);

    window.findChild<QToolButton *>(QStringLiteral("removeLogo"))->click();
    EXPECT_TRUE(workspace.document().logo.empty());
    EXPECT_EQ(window.findChild<QToolButton *>(QStringLiteral("addLogo"))->text(), QStringLiteral("Add logo"));
    EXPECT_FALSE(window.findChild<QToolButton *>(QStringLiteral("removeLogo"))->isVisible());
}

TEST(LogoIntake, HostileImagesAreRefusedWithinBoundedMemory)
{
    namespace hostile = test::hostile;
    // The size is passed on because the data may contain zero bytes.
    const auto bytes = [](const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); };
    const QByteArray jpeg = encode(noise(40, 20, false), "jpeg", 90);
    // The last two rows sit on either side of a boundary: at 600 / 2000 = 0.3 a height of 2
    // becomes 0.6, which counts as 0, while 4 becomes 1.2 and is kept as 1.
    const struct
    {
        const char *what;
        QByteArray bytes;
        std::optional<LogoFailure> failure; // nothing: stored
    } cases[] = {
        {"text chunk of 1.9 GB after the data", bytes(hostile::pngTextClaiming2GbAfterData()),
         LogoFailure::unsupported},
        {"text chunk of 1.9 GB before the data", bytes(hostile::pngTextClaiming2GbBeforeData()),
         LogoFailure::unsupported},
        {"colour profile of 4 GB", bytes(hostile::pngProfileClaiming4Gb()), LogoFailure::unsupported},
        {"colour profile inflating to 64 MB", bytes(hostile::pngProfileInflatingTo64Mb()), std::nullopt},
        {"JPEG of 65 500 x 65 500", bytes(hostile::jpegClaiming100kBy100k()), LogoFailure::unsupported},
        {"JPEG cut short", jpeg.left(jpeg.size() * 2 / 3), LogoFailure::unsupported},
        {"2000 x 2: one side would scale to 0", bytes(hostile::png(2000, 2)), LogoFailure::unscalable},
        {"2000 x 4 scales to 600 x 1", bytes(hostile::png(2000, 4)), std::nullopt},
    };
    for (const auto &c : cases) {
        const auto result = normalizeLogoImage(c.bytes);
        if (c.failure) {
            // Must stop here on a mismatch, since std::get throws when the variant holds the other
            // type.
            ASSERT_TRUE(std::holds_alternative<LogoFailure>(result)) << c.what;
            EXPECT_EQ(std::get<LogoFailure>(result), *c.failure) << c.what;
        } else {
            EXPECT_TRUE(std::holds_alternative<QByteArray>(result)) << c.what;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports the peak in KiB, so this is a limit of 256 MiB. The peak covers the whole life
    // of the process, including tests that ran before this one.
    EXPECT_LT(usage.ru_maxrss / 1024, 256);
}

TEST(LogoIntake, OnlyRegularFilesAreReadAndNeverOnTheEventThread)
{
    FixedClock clock(std::chrono::system_clock::now());
    Translator translator(nullptr);
    Workspace workspace(DocumentProfile::invoice(), clock, loadFontAssets);
    QWidget window;
    auto *messages = new TransientMessageBar(&window);
    auto *picker = new LogoPicker(workspace, translator, messages, &window);
    window.show();
    const auto home = test::testHome();
    const std::string fifo = (home / "logo.fifo").string();
    // Opening a pipe for reading normally blocks until a writer comes, and none does here. mkfifo
    // also fails if the path exists, so the test home must not hold one already.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(home / "folder.png");
    // /dev/zero never ends, so reading to the end of the file would not finish. The folder has an
    // image's suffix, so its name alone gives no reason to refuse it.
    const QString paths[] = {QString::fromStdString(fifo), QStringLiteral("/dev/zero"),
                             QString::fromStdString((home / "folder.png").string()),
                             QString::fromStdString((home / "missing.png").string())};
    for (const QString &path : paths) {
        // No message and no change: the file cannot be read as a logo.
        test::await(picker->takeFile(path));
        EXPECT_EQ(messages->text(), QString()) << path.toStdString();
        EXPECT_TRUE(workspace.document().logo.empty()) << path.toStdString();
    }
    // The read runs on a worker: the event loop turns while it is pending.
    const auto path = home / "slow.png";
    const QByteArray png = encode(noise(30, 30, false), "png");
    std::ofstream(path, std::ios::binary).write(png.constData(), png.size());
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    // With an interval of 0 the timer fires whenever the loop has handled its other events, so any
    // turn during the read is counted.
    ticker.start(0);
    test::await(picker->takeFile(QString::fromStdString(path.string())));
    EXPECT_GT(turns, 0);
    EXPECT_FALSE(workspace.document().logo.empty());
}
