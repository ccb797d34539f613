#pragma once
// The studio's battlefield chooser list and its highlight.

#include <cstdint>

#include "platform/Component.h"

namespace game {

/// The chooser's list: each direct child is a battlefield entry (numbered from 1), whose child 1
/// is its highlight.
class setLocationIndex : public engine::ComponentImpl<setLocationIndex, engine::Behaviour> {
public:
    void start() override;
    void setLocationIndexForStudioMode(int32_t index);

private:
    void highlight(int32_t index);
};

}  // namespace game
