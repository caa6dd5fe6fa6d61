/*
 * Lets the user set a numbering pattern and reset for each kind of document and shows the number
 * each would give next. The constructor fills one row per kind from the workspace's register, and
 * an edit to either field of a row runs showNext for it. Nothing is stored here: accept() keeps
 * the dialog open while a pattern is unusable, and the caller then reads ranges(). Display, check
 * and result all go through rangeOf, so they agree on what an empty pattern means.
 */
#include "NumberRangesDialog.h"

#include "core/IsoDate.h"
#include "core/NumberRange.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fennick {

namespace {
// The order is that of the entries in each reset box: a box's index is used directly as an index
// here, so the two lists have to change together.
constexpr NumberReset resets[] = {NumberReset::never, NumberReset::yearly, NumberReset::monthly};

// Reads a row's widgets as they stand. A pattern of nothing but white space counts as empty and
// gives no range, whatever the reset box says.
std::optional<NumberRange> rangeOf(const QLineEdit *pattern, const QComboBox *reset)
{
    const std::string text = pattern->text().trimmed().toStdString();
    if (text.empty())
        return std::nullopt;
    // A combo box with nothing selected reports -1, which is taken as the first entry, never.
    return NumberRange{text, resets[std::max(0, reset->currentIndex())]};
}
} // namespace

NumberRangesDialog::NumberRangesDialog(const Workspace &workspace, const Translator &translator, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_translator(translator), m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("numberRangesDialog"));
    setWindowTitle(translator.tr("Number ranges"));
    setMinimumWidth(640);
    auto *column = new QVBoxLayout(this);
    auto *intro = new QLabel(
        translator.tr(
            "A pattern numbers each kind on its own: {YYYY}, {YY} and {MM} are the issue date's, {seq:4} the count with four digits. Leave it empty to count on from the previous number."),
        this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto *form = new QFormLayout;
    const std::pair<const char *, const char *> kinds[] = {
        {"invoice", "Invoice"}, {"estimate", "Estimate"}, {"creditNote", "Credit note"}};
    for (const auto &[kind, label] : kinds) {
        Row row{kind, new QLineEdit(this), new QComboBox(this), new QLabel(this)};
        row.pattern->setObjectName(QStringLiteral("rangePattern-") + QLatin1String(kind));
        row.pattern->setAccessibleName(translator.tr(label));
        row.pattern->setPlaceholderText(QStringLiteral("RE-{YYYY}-{seq:4}"));
        row.pattern->setMaxLength(60);
        row.reset->setObjectName(QStringLiteral("rangeReset-") + QLatin1String(kind));
        row.reset->addItems({translator.tr("Never starts again"), translator.tr("Starts again every year"),
                             translator.tr("Starts again every month")});
        row.next->setObjectName(QStringLiteral("rangeNext-") + QLatin1String(kind));
        // The saved range goes in before the signals are connected, so filling the row does not
        // run showNext; the call at the end of the loop does it once, also for a kind without a
        // range.
        if (const auto range = workspace.documentRegister().numberRange(kind)) {
            row.pattern->setText(QString::fromStdString(range->pattern));
            // The position in resets is the box's index: yearly is found at 1, which selects
            // "Starts again every year".
            row.reset->setCurrentIndex(
                int(std::find(std::begin(resets), std::end(resets), range->reset) - std::begin(resets)));
        }
        auto *line = new QHBoxLayout;
        line->addWidget(row.pattern, 1);
        line->addWidget(row.reset);
        form->addRow(translator.tr(label), line);
        form->addRow(QString(), row.next);
        m_rows.push_back(row);
        // The handlers keep an index, not a reference: m_rows may move its rows to new memory as
        // later kinds are added.
        const std::size_t index = m_rows.size() - 1;
        connect(row.pattern, &QLineEdit::textChanged, this, [this, index] { showNext(m_rows[index]); });
        connect(row.reset, &QComboBox::currentIndexChanged, this, [this, index] { showNext(m_rows[index]); });
        showNext(row);
    }
    column->addLayout(form);
    m_problem->setObjectName(QStringLiteral("rangeProblem"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    column->addWidget(m_problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(translator.tr("Save"));
    buttons->button(QDialogButtonBox::Cancel)->setText(translator.tr("Cancel"));
    // accept is virtual, so Save reaches the override below and its check of the patterns.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

void NumberRangesDialog::showNext(const Row &row)
{
    const auto range = rangeOf(row.pattern, row.reset);
    if (!range) {
        row.next->clear();
        return;
    }
    // The preview counts from the kind's documents already numbered and takes today's local date
    // from the workspace's clock as the issue date.
    const auto next =
        nextNumberInRange(*range, m_workspace.numberedDocuments(row.kind), localDate(m_workspace.clock().now()));
    row.next->setText(
        next ? m_translator.tr("Next number: {number}", {{QStringLiteral("number"), QString::fromStdString(*next)}})
             : m_translator.tr("This pattern cannot number documents."));
}

// Holds an entry for each of the three kinds, with no value where the pattern is empty. The
// widgets are read at the time of the call, even after Cancel, so the caller has to look at the
// dialog's result first.
std::map<std::string, std::optional<NumberRange>> NumberRangesDialog::ranges() const
{
    std::map<std::string, std::optional<NumberRange>> ranges;
    for (const Row &row : m_rows)
        ranges[row.kind] = rangeOf(row.pattern, row.reset);
    return ranges;
}

// Stops at the first row with an unusable pattern, such as one without a count, and selects its
// text for retyping. Rows with an empty pattern pass.
void NumberRangesDialog::accept()
{
    for (const Row &row : m_rows) {
        const auto range = rangeOf(row.pattern, row.reset);
        if (range && !numberPatternProblem(range->pattern).empty()) {
            m_problem->setText(m_translator.tr(
                "A pattern needs one {seq:N} (N from 1 to 9) and may hold {YYYY}, {YY} and {MM}; braces hold nothing else."));
            m_problem->show();
            row.pattern->setFocus();
            row.pattern->selectAll();
            return;
        }
    }
    QDialog::accept();
}

} // namespace fennick
