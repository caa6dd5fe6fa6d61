#pragma once

#include <QString>

namespace fennick {

class Translator;

// The status line in the interface language. The workspace says what happened
// in English sentences, some of them joined ("New invoice ready. Business
// details were kept."): the whole text is looked up first, then each
// sentence on its own, so joined sentences need no key of their own. A
// sentence without a translation (one naming a file) stays as it is.
class StatusText
{
public:
    static QString translated(const Translator &translator, const QString &english);
};

} // namespace fennick
