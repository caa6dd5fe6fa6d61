#include "FontAssets.h"

#include "pdf/ComposeError.h"

#include <QFile>

namespace fennick {

FontSet loadFontAssets()
{
    const auto read = [](const char *name) {
        QFile file(QStringLiteral(":/packages/belrino_core/fonts/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            throw ComposeError(std::string("font asset ") + name + " cannot be read");
        const QByteArray bytes = file.readAll();
        return bytes.toStdString();
    };
    FontSet fonts = FontSet::fromBytes(read("PublicSans-Regular.ttf"), read("PublicSans-SemiBold.ttf"),
                                       read("PublicSans-Bold.ttf"), read("PublicSans-ExtraBold.ttf"));
    fonts.swissRegular = FontBytes::of(read("LiberationSans-Regular.ttf"));
    fonts.swissBold = FontBytes::of(read("LiberationSans-Bold.ttf"));
    // The fallback faces are too large to compile in; they sit beside the
    // program and are read only when a document needs them.
    fonts.fallbackFolder = FontSet::fallbackFolderOfProgram();
    return fonts;
}

} // namespace fennick
