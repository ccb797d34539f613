#pragma once
// The tutorial pages: one page shown at a time, a footprint trail that walks once on the way to
// page 1, and the last page's continue control launching the tutorial battle.

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

class tutorialUI : public engine::ComponentImpl<tutorialUI, engine::Behaviour> {
public:
    static constexpr double kStepSeconds = 0.085;  ///< one step of the footprint trail

    int32_t index = 0;                        ///< the page shown
    engine::ObjectRef textParent;             ///< parent of the pages, in order
    engine::ObjectRef feetParent;             ///< parent of the footprints, in walking order
    std::vector<engine::ObjectRef> buttonTexts;  ///< the pages' control labels (read by nothing)

    /// Page 0 shows.
    void start() override;
    /// The continue control: the next page (starting the trail on page 1), or on the last page
    /// the tutorial armies and the scene transition on this object into the battle.
    void pushButton();

    template <class V>
    void fields(V& v) {
        v("index", index);
        v("textParent", textParent);
        v("feetParent", feetParent);
        v("buttonTexts", buttonTexts);
    }
    static void describe(engine::ClassInfo::Builder<tutorialUI>& b);

private:
    engine::Routine footAnimation();
    size_t pageCount() const;
    void showOnly(engine::GameObject* parent, size_t a, size_t b);
};

}  // namespace game
