// Received e-invoices as files: what is read at all, and the attached
// documents saved under names from outside that cannot steer where they go.
#include "workspace/ReceivedInvoiceFiles.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace fennick;
namespace fs = std::filesystem;

TEST(ReceivedInvoiceFiles, AttachedDocumentsKeepTheirNameButNeverTheirPath)
{
    // The name with control characters is split into two literals because a hex escape takes in
    // the hex digits after it: \x01c would be one escape. Its line break, control character, colon
    // and question mark each become an underscore.
    const struct
    {
        std::string name;
        const char *saved;
    } cases[] = {
        {"Timesheet.pdf", "Timesheet.pdf"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\Windows\\evil.exe", "evil.exe"},
        {"a\nb\x01"
         "c:d?.txt",
         "a_b_c_d_.txt"},
        {"..", "attachment 6"},
        {"", "attachment 7"},
        {"Lieferschein M\u00e4rz.pdf", "Lieferschein M\u00e4rz.pdf"},
    };
    // The index counts from 1 and shows up where nothing usable is left of a name: ".." is the
    // sixth case and becomes "attachment 6". Inserting a case before it shifts the expected
    // numbers.
    int index = 0;
    for (const auto &c : cases)
        EXPECT_EQ(ReceivedInvoiceFiles::safeFileName(c.name, ++index).toStdString(), c.saved) << c.name;

    const fs::path folder = test::testHome() / "attached";
    fs::create_directories(folder);
    // A file of the user's own already has the name that two of the attachments want.
    std::ofstream(folder / "note.txt") << "mine";
    std::vector<ReceivedAttachment> attachments(3);
    attachments[0].fileName = "note.txt";
    attachments[0].content = "first";
    attachments[1].fileName = "../note.txt";
    attachments[1].content = "second";
    attachments[2].fileName = "reference-only.pdf"; // BT-124: an address, nothing to save
    const QStringList written =
        QCoro::waitFor(ReceivedInvoiceFiles::saveAttachments(attachments, QString::fromStdString(folder.string())));
    // Both names reduce to note.txt, which is taken, so they get (2) and (3) in their order. The
    // third has no content and adds nothing to the list.
    EXPECT_EQ(written, (QStringList{QStringLiteral("note (2).txt"), QStringLiteral("note (3).txt")}));
    EXPECT_EQ(test::readFileBytes(folder / "note.txt"), "mine");
    EXPECT_EQ(test::readFileBytes(folder / "note (2).txt"), "first");
    EXPECT_EQ(test::readFileBytes(folder / "note (3).txt"), "second");
    // This is where "../note.txt" would have landed had its path been followed.
    EXPECT_FALSE(fs::exists(test::testHome() / "note.txt"));
}

TEST(ReceivedInvoiceFiles, OnlyARegularFileWithinTheLimitIsRead)
{
    const fs::path fifo = test::testHome() / "invoice.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes into it: a read that opened it would wait for ever.
    EXPECT_EQ(QCoro::waitFor(ReceivedInvoiceFiles::read(QString::fromStdString(fifo.string()))).problem,
              ReceivedFileProblem::unreadable);
    const fs::path large = test::testHome() / "large.xml";
    std::ofstream(large).close();
    // Growing an empty file sets its size to one byte over the limit without writing that much
    // content.
    fs::resize_file(large, maxReceivedFileBytes + 1);
    EXPECT_EQ(QCoro::waitFor(ReceivedInvoiceFiles::read(QString::fromStdString(large.string()))).problem,
              ReceivedFileProblem::tooLarge);
    // Just the path's ending is judged, in either case of letters; none of these files exists.
    EXPECT_TRUE(ReceivedInvoiceFiles::isReceivedInvoicePath(QStringLiteral("/a/Rechnung.XML")));
    EXPECT_TRUE(ReceivedInvoiceFiles::isReceivedInvoicePath(QStringLiteral("scan.pdf")));
    EXPECT_FALSE(ReceivedInvoiceFiles::isReceivedInvoicePath(QStringLiteral("draft.fennick")));
}
