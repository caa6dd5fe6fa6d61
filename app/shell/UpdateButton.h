#pragma once

#include <QToolButton>

namespace fennick {

class Translator;

// The orange "Update" button of the top bar. It takes no room until the
// run's update check has found a newer version; then it opens a dialog that
// offers the installer in the web browser.
class UpdateButton : public QToolButton
{
    Q_OBJECT

public:
    UpdateButton(Translator &translator, const QString &slug, QWidget *parent = nullptr);

    QString publishedVersion() const { return m_version; }
    // The dialog; for tests, which answer it without a real click.
    class QDialog *openDialog();

private:
    Translator &m_translator;
    QString m_slug;
    QString m_version;
};

} // namespace fennick
