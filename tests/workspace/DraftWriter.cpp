// Writes the draft through the document store again and again until it is
// killed. Version n is {"version":n,"pad":"x…"} with a pad whose length
// follows from n, so a reader can tell a whole version from a torn one.
#include "workspace/DocumentStore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("belrino"));
    QCoreApplication::setApplicationName(QStringLiteral("Fennick"));
    QCoreApplication app(argc, argv);
    fennick::DocumentStore store(QStringLiteral("fennick"));
    for (long version = 0;; ++version) {
        const QString text = QStringLiteral("{\"version\":%1,\"pad\":\"%2\"}")
                                 .arg(version)
                                 .arg(QString(version * 37 % 20000, QLatin1Char('x')));
        QCoro::waitFor(store.writeText(QStringLiteral("draft"), text));
        if (version == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
