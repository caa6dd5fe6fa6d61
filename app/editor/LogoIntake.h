#pragma once

#include "LogoNormalizer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace fennick {

class Translator;
class Workspace;

// Size check, normalisation on a worker, and on success the Base64 text in
// the document that is current when the worker returns. The message to
// show, or nothing on success and on a failure that has none (an image that
// cannot be scaled).
QCoro::Task<std::optional<QString>> applyLogo(Workspace &workspace, Translator &translator, QByteArray bytes);

// The whole intake of a picked file: read on a worker of its own (a FIFO, a
// device or a stalled network mount never holds the event thread), then
// applyLogo. A file that cannot be read ends the intake without a message.
QCoro::Task<std::optional<QString>> takeLogoFile(Workspace &workspace, Translator &translator, QString path);

} // namespace fennick
