/*
 * Gives documents a default search text read through page().
 */
#include "engine/Document.h"

namespace engine {

QString Document::pageText(int index)
{
    const std::shared_ptr<const Page> p = page(index);
    return p ? p->plainText() : QString();
}

} // namespace engine
