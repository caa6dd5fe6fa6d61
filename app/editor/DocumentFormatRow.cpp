/*
 * Offers the document's page language, number and date format and paper size as three drop-downs.
 * A choice is written straight into the workspace's document, followed by one call of `edited`.
 * The handlers listen to activated, which Qt emits for the user's choices and not for
 * setCurrentIndex(), so code can move the boxes without writing back. After the document changes
 * elsewhere, syncFromDocument() brings the boxes in line. An empty documentLanguage stands for
 * English and an empty formatLocale for the "Standard" entry.
 */
#include "DocumentFormatRow.h"

#include "core/DocumentLanguage.h"
#include "core/LocaleFormat.h"
#include "kit/LanguageOption.h"
#include "kit/LiveText.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

namespace fennick {

namespace {
// The format locales offered: the usual one of every page language and the
// variants users of those languages most often invoice in. A stored locale
// that is not here is added to the list, so it shows as chosen.
constexpr const char *offeredLocales[] = {
    "en-US", "en-GB", "en-IN", "en-CA", "en-AU", "en-IE", "en-NZ", "en-ZA", "en-NG", "en-KE", "en-SG", "ar-EG",
    "ar-SA", "ar-AE", "ar-KW", "ar-MA", "bn-BD", "bn-IN", "de-DE", "de-AT", "de-CH", "es-ES", "es-MX", "es-AR",
    "es-CO", "es-US", "fr-FR", "fr-BE", "fr-CA", "fr-CH", "hi-IN", "id-ID", "ja-JP", "ko-KR", "pt-BR", "pt-PT",
    "ru-RU", "sw-KE", "sw-TZ", "tr-TR", "ur-PK", "ur-IN", "vi-VN", "zh-CN", "zh-TW", "zh-HK"};

QString localeLabel(const QString &tag)
{
    // "fr-BE" becomes "fr-BE · français (Belgique)". The tag stays in front, and the brackets are
    // left out when Qt has no territory name.
    const QLocale locale(tag);
    QString name = locale.nativeLanguageName();
    const QString territory = locale.nativeTerritoryName();
    if (!territory.isEmpty())
        name += QStringLiteral(" (") + territory + QLatin1Char(')');
    return tag + QStringLiteral(" \u00b7 ") + name;
}

QLabel *mutedLabel(const Translator &t, const char *english)
{
    // Made without a parent; adding it to the grid hands it to the row.
    auto *label = new QLabel;
    LiveText::setText(label, t, english);
    label->setProperty("muted", true);
    return label;
}
} // namespace

DocumentFormatRow::DocumentFormatRow(Workspace &workspace, const Translator &t, std::function<void()> edited,
                                     QWidget *parent)
    : QWidget(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("documentFormatRow"));
    const InvoiceDocument &doc = workspace.document();
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    auto *title = new QLabel;
    LiveText::setText(title, t, "Document language and format");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 2);

    auto *language = m_language = new QComboBox;
    language->setObjectName(QStringLiteral("documentLanguageList"));
    for (const LanguageOption &option : languageOptions)
        language->addItem(option.nativeNameText(), option.codeText());
    const QString languageCode =
        doc.documentLanguage.empty() ? QStringLiteral("en") : QString::fromStdString(doc.documentLanguage);
    // findData() gives -1 for a code that is not listed, and max() turns that into the first
    // entry.
    language->setCurrentIndex(std::max(0, language->findData(languageCode)));
    LiveText::setAccessibleName(language, t, "Page language");

    auto *format = m_format = new QComboBox;
    format->setObjectName(QStringLiteral("formatLocaleList"));
    // Carries an empty string as its data, which is what an empty formatLocale looks up. It has to
    // stay first, since index 0 is also the fallback when a lookup fails.
    format->addItem(t.tr("Standard") + QStringLiteral(" (1,234.50 \u00b7 Mar 05, 2025)"), QString());
    for (const char *tag : offeredLocales)
        format->addItem(localeLabel(QString::fromLatin1(tag)), QString::fromLatin1(tag));
    // A missing locale is added before the lookup; otherwise the box would show "Standard" while
    // the document kept another format.
    const QString current = QString::fromStdString(doc.formatLocale);
    if (!current.isEmpty() && format->findData(current) < 0)
        format->addItem(localeLabel(current), current);
    format->setCurrentIndex(std::max(0, format->findData(current)));
    LiveText::setAccessibleName(format, t, "Number and date format");

    auto *paper = m_paper = new QComboBox;
    paper->setObjectName(QStringLiteral("pageSizeList"));
    // The order counts: the code below and syncFromDocument() take index 0 as A4 and index 1 as
    // Letter, without reading the item data.
    paper->addItem(QStringLiteral("A4"), QStringLiteral("a4"));
    paper->addItem(t.tr("Letter"), QStringLiteral("letter"));
    // Follows the language; "A4" is the same in every one.
    LiveText::setItems(paper, t, {paper->itemText(0), QStringLiteral("Letter")});
    paper->setCurrentIndex(doc.pageSize == PageSize::letter ? 1 : 0);
    LiveText::setAccessibleName(paper, t, "Paper size");

    const struct
    {
        const char *label;
        QComboBox *box;
    } columns[] = {{"Page language", language}, {"Number and date format", format}, {"Paper size", paper}};
    // The format's names are long: it takes a line of its own under the other two.
    const int places[3][3] = {{1, 0, 1}, {3, 0, 2}, {1, 1, 1}}; // row, column, column span
    // Each label sits in the row given by `places` and its box in the next one: language and paper
    // use rows 1 and 2 side by side, the format rows 3 and 4 across both columns. Row 0 is the
    // title's.
    for (int i = 0; i < 3; ++i) {
        QLabel *label = mutedLabel(t, columns[i].label);
        label->setBuddy(columns[i].box);
        grid->addWidget(label, places[i][0], places[i][1], 1, places[i][2]);
        grid->addWidget(columns[i].box, places[i][0] + 1, places[i][1], 1, places[i][2]);
        // Together with the policy below, this bases the width on six characters instead of the
        // longest entry, so a long locale name cannot widen the form.
        columns[i].box->setMinimumContentsLength(6);
        columns[i].box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    // The workspace is captured by reference and asked for its document on each choice, so it must
    // outlive this row.
    connect(language, &QComboBox::activated, this, [&workspace, language, format, edited](int index) {
        const std::string code = language->itemData(index).toString().toStdString();
        InvoiceDocument &document = workspace.document();
        // English is stored as empty, the same form the constructor and syncFromDocument() read
        // back as "en".
        document.documentLanguage = code == "en" ? std::string() : code;
        // A new language brings its usual formats; the user may pick others after.
        document.formatLocale = usualFormatLocale(code);
        // Moves the format box to match without triggering its own handler, so `edited` runs once,
        // after both fields are set.
        format->setCurrentIndex(std::max(0, format->findData(QString::fromStdString(document.formatLocale))));
        edited();
    });
    connect(format, &QComboBox::activated, this, [&workspace, format, edited](int index) {
        workspace.document().formatLocale =
            LocaleFormat::canonicalTag(format->itemData(index).toString().toStdString());
        edited();
    });
    connect(paper, &QComboBox::activated, this, [&workspace, edited](int index) {
        // Whatever is not index 1 is stored as A4, the reverse of the lookup used to show the
        // size.
        workspace.document().pageSize = index == 1 ? PageSize::letter : PageSize::a4;
        edited();
    });
}

void DocumentFormatRow::syncFromDocument()
{
    const InvoiceDocument &doc = m_workspace.document();
    const QString language =
        doc.documentLanguage.empty() ? QStringLiteral("en") : QString::fromStdString(doc.documentLanguage);
    m_language->setCurrentIndex(std::max(0, m_language->findData(language)));
    // The same steps as in the constructor, for a document that may have been replaced since. An
    // added locale stays in the list, and the findData() test keeps it from being added twice.
    const QString locale = QString::fromStdString(doc.formatLocale);
    if (!locale.isEmpty() && m_format->findData(locale) < 0)
        m_format->addItem(localeLabel(locale), locale);
    m_format->setCurrentIndex(std::max(0, m_format->findData(locale)));
    m_paper->setCurrentIndex(doc.pageSize == PageSize::letter ? 1 : 0);
}

} // namespace fennick
