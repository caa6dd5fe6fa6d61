#include "preview/PagePreview.h"
#include "AwaitTask.h"
#include "PdfTestSupport.h"
#include "TestEnvironment.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// The sample's bytes and the pages they were written from: the view
// rasterises the one with QtPdf and draws the other without it.
struct Sample
{
    QByteArray pdf;
    std::shared_ptr<const ComposedPages> pages;
};
Sample sample(const std::string &client = "Acme")
{
    const FixedClock clock(std::chrono::system_clock::now());
    InvoiceDocument doc = sampleDocument(clock);
    doc.clientName = client;
    const Composition composed = composeWithPages(doc, test::testFonts(), clock);
    return {QByteArray(composed.pdf.data(), qsizetype(composed.pdf.size())), composed.pages};
}

void show(PagePreview &view, const Sample &sample)
{
    view.setComposition(sample.pdf, sample.pages);
}

// A view whose viewport is `width` logical pixels wide.
std::unique_ptr<PagePreview> viewOf(int width, double ratio)
{
    auto view = std::make_unique<PagePreview>();
    // Set before the view is shown, so that bitmap sizes do not depend on the screen the tests run
    // on.
    view->setDevicePixelRatioOverride(ratio);
    view->verticalScrollBar()->setStyleSheet(QStringLiteral("width: 0")); // keep the viewport exactly `width`
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(width, 900);
    view->show();
    return view;
}

bool waitForPages(PagePreview &view)
{
    // The spy sees only signals sent after it is made. This works after setPdf because the pages
    // arrive later, while wait runs the event loop; false means that nothing came within 10
    // seconds.
    QSignalSpy replaced(&view, &PagePreview::pagesReplaced);
    return replaced.wait(10000);
}
} // namespace

TEST(PagePreview, PageWidthAndBitmapSizesFollowTheViewAndTheScreen)
{
    const struct
    {
        int width;
        double ratio;
        double pageWidth;
        QSize bitmap;
    } cases[] = {
        {600, 1.5, 568, {852, 1205}},
        {1000, 3.0, 760, {1520, 2150}},
        {300, 1.0, 268, {268, 379}},
    };
    const Sample pdf = sample();
    for (const auto &c : cases) {
        auto view = viewOf(c.width, c.ratio);
        show(*view, pdf);
        ASSERT_TRUE(waitForPages(*view)) << c.width;
        EXPECT_EQ(view->pageWidth(), c.pageWidth);
        ASSERT_EQ(view->pages().size(), 1u);
        EXPECT_EQ(view->pages()[0].size(), c.bitmap) << c.width;
        EXPECT_NEAR(view->aspect(), 841.8897637795275 / 595.275590551181, 1e-5);
    }
}

TEST(PagePreview, SmallWidthChangesStretchLargerOnesRefresh)
{
    auto view = viewOf(600, 1.0);
    show(*view, sample());
    ASSERT_TRUE(waitForPages(*view));
    const int generation = view->generation();
    view->resize(615, 900);
    QApplication::processEvents();
    EXPECT_EQ(view->generation(), generation);
    EXPECT_EQ(view->pageWidth(), 568);
    // Drawn at the new width all the same: the margins stay 16 on each side.
    EXPECT_EQ(view->shownWidth(), 583);
    view->resize(640, 900);
    QApplication::processEvents();
    EXPECT_EQ(view->generation(), generation + 1);
    EXPECT_EQ(view->pageWidth(), 608);
    ASSERT_TRUE(waitForPages(*view));
    EXPECT_EQ(view->pages()[0].width(), 608);
}

TEST(PagePreview, NewBytesKeepTheOldPagesUntilTheNewOnesAreReady)
{
    auto view = viewOf(600, 1.0);
    show(*view, sample("First"));
    ASSERT_TRUE(waitForPages(*view));
    const QImage first = view->pages()[0];
    show(*view, sample("Second client with a longer name"));
    EXPECT_EQ(view->pages().size(), 1u); // never blank in between
    EXPECT_EQ(view->pages()[0], first);
    ASSERT_TRUE(waitForPages(*view));
    EXPECT_NE(view->pages()[0], first);

    // Bytes that do not render leave the pages that were there.
    const int generation = view->generation();
    view->setPdf(QByteArray("%PDF-garbage"));
    QTest::qWait(200);
    EXPECT_EQ(view->generation(), generation + 1);
    EXPECT_EQ(view->pages().size(), 1u);
}

#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "preview/PreviewPanel.h"
#include "workspace/FontAssets.h"
#include "workspace/Workspace.h"

#include <QLabel>

// A document the composer refuses: the pages go, and the panel says why, in
// the interface's language.
TEST(PreviewPanel, ARefusedDocumentSaysWhyInPlaceOfThePages)
{
    FixedClock clock(std::chrono::system_clock::now());
    Translator translator(nullptr);
    Workspace workspace(DocumentProfile::invoice(), clock, loadFontAssets);
    const Theme theme = Theme::light();
    QWidget window;
    PdfExporter exporter(workspace, translator, new TransientMessageBar(&window));
    auto *panel = new PreviewPanel(workspace, translator, theme, exporter, &window);
    window.resize(700, 900);
    panel->resize(700, 900);
    window.show();
    const auto *waiting = panel->findChild<QLabel *>(QStringLiteral("previewWaiting"));
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->text(), QStringLiteral("Preparing preview\u2026"));

    workspace.replaceDocument(sampleDocument(clock));
    test::await(workspace.refreshPreview());
    ASSERT_TRUE(panel->pagePreview());
    QSignalSpy replaced(panel->pagePreview(), &PagePreview::pagesReplaced);
    ASSERT_TRUE(replaced.wait(10000));
    EXPECT_FALSE(waiting->isVisible());

    workspace.document().notes.clear();
    for (int i = 0; i < 400; ++i)
        workspace.document().notes += "A line of notes\n"; // taller than a page: no PDF
    test::await(workspace.refreshPreview());
    EXPECT_FALSE(panel->pagePreview()); // the view and its images are gone
    EXPECT_TRUE(waiting->isVisible());
    const QString why = translator.tr(PdfExporter::refusalText(ComposeError::Reason::pageOverflow));
    EXPECT_TRUE(why.contains(QStringLiteral("taller than a page")));
    EXPECT_EQ(waiting->text(), why);

    // Composed again, the reason goes with the pages it stood for.
    workspace.document().notes = "Short";
    test::await(workspace.refreshPreview());
    ASSERT_TRUE(panel->pagePreview());
    EXPECT_EQ(waiting->text(), QStringLiteral("Preparing preview\u2026"));
}
