#pragma once
// The shipped content folder's content, loaded once for the whole test program.

#include <memory>

#include "content/GameContent.h"

namespace testctx {

inline const game::GameContent& shippedContent() {
    static const std::unique_ptr<game::GameContent> content = game::GameContent::load(SL_CONTENT_DIR);
    return *content;
}

}  // namespace testctx
