#pragma once

#include <QCoro/QCoroTask>

namespace fennick {

class Workspace;

// Fills a new workspace from the store: the draft, the saved list and the
// current link, then composes the first preview. Never fails; a draft or list
// that cannot be read leaves the status "A saved draft could not be read and
// was skipped." and the rest is still restored, so the next save never writes
// an empty list over a stored one.
QCoro::Task<> restoreState(Workspace &workspace);

} // namespace fennick
