#include "preview/PdfExporter.h"
#include "AwaitTask.h"
#include "TestEnvironment.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/SaveDialog.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QWidget>
#include <fstream>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// Answers the save dialog as a test tells it to.
class AnsweringDialog : public SaveDialog
{
public:
    std::optional<QString> answer;
    QStringList asked;
    QCoro::Task<std::optional<QString>> chooseFile(QString suggestedName) override
    {
        asked << suggestedName;
        co_return answer;
    }
};

class PdfExporterTest : public ::testing::Test
{
protected:
    FixedClock clock{std::chrono::system_clock::now()};
    Translator translator{nullptr};
    Workspace workspace{DocumentProfile::invoice(), clock, loadFontAssets};
    QWidget window;
    TransientMessageBar *messages = new TransientMessageBar(&window);
    PdfExporter exporter{workspace, translator, messages};
    AnsweringDialog *dialog = new AnsweringDialog;

    void SetUp() override
    {
        exporter.setSaveDialog(std::unique_ptr<SaveDialog>(dialog));
        window.resize(800, 600);
        window.show();
        workspace.replaceDocument(sampleDocument(clock));
    }
    void exportNow() { test::await(exporter.exportPdf(&window)); }
};
} // namespace

TEST(PdfFileName, SlugOfTheNumber)
{
    const std::pair<std::string, std::string> cases[] = {
        {"INV-0001", "INV-0001.pdf"},
        {"  Quote 12/2025  ", "Quote-12-2025.pdf"},
        {"INV 2025/07", "INV-2025-07.pdf"},
        {"---", "invoice.pdf"},
        {"", "invoice.pdf"},
        {"\u00e9-1", "1.pdf"},
        {std::string(80, 'a'), std::string(60, 'a') + ".pdf"},
        {std::string(59, 'a') + " b", std::string(59, 'a') + "-.pdf"},
        {"A_b.c", "A_b-c.pdf"},
        {"\u65e5\u672c 7", "7.pdf"},
    };
    for (const auto &[number, name] : cases) {
        InvoiceDocument doc;
        doc.invoiceNumber = number;
        EXPECT_EQ(pdfFileName(doc), name) << number;
    }
}

TEST_F(PdfExporterTest, ValidationFailureOpensNoDialog)
{
    workspace.document().businessName = "  ";
    exportNow();
    EXPECT_EQ(workspace.validationMessage(), QStringLiteral("Add your business name."));
    EXPECT_TRUE(dialog->asked.isEmpty());
    EXPECT_TRUE(workspace.history().empty());
    EXPECT_EQ(messages->text(), QString());
}

TEST_F(PdfExporterTest, CancelStillRecordsTheDocument)
{
    dialog->answer.reset();
    exportNow();
    EXPECT_EQ(dialog->asked, QStringList{QStringLiteral("INV-0042.pdf")});
    ASSERT_EQ(workspace.history().size(), 1u);
    EXPECT_EQ(workspace.history()[0].data.invoiceNumber, "INV-0042");
    EXPECT_EQ(messages->text(), QString());
    EXPECT_NE(workspace.status(), QStringLiteral("Invoice saved on this device."));
    EXPECT_FALSE(workspace.busy());
}

TEST_F(PdfExporterTest, WritesTheWholeFileAndConfirms)
{
    const auto path = test::testHome() / "out.pdf";
    std::ofstream(path) << std::string(500000, 'x'); // a larger file it replaces
    dialog->answer = QString::fromStdString(path.string());
    exportNow();
    const std::string written = test::readFileBytes(path);
    EXPECT_EQ(written.substr(0, 5), "%PDF-");
    EXPECT_EQ(written.find('x' + std::string(100, 'x')), std::string::npos);
    EXPECT_NE(written.rfind("%%EOF"), std::string::npos);
    EXPECT_EQ(messages->text(), QStringLiteral("PDF saved."));

    // A place that cannot be written says so and leaves nothing behind.
    dialog->answer = QString::fromStdString((test::testHome() / "missing/out.pdf").string());
    exportNow();
    EXPECT_EQ(messages->text(), QStringLiteral("The PDF could not be saved."));
}

TEST_F(PdfExporterTest, CompositionFailureIsReported)
{
    workspace.document().notes.clear();
    for (int i = 0; i < 400; ++i)
        workspace.document().notes += "A line of notes\n"; // taller than a page
    dialog->answer = QString::fromStdString((test::testHome() / "never.pdf").string());
    exportNow();
    EXPECT_TRUE(dialog->asked.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(test::testHome() / "never.pdf"));
    EXPECT_EQ(messages->text(), QStringLiteral("The PDF could not be made."));
    EXPECT_FALSE(workspace.busy());
}
