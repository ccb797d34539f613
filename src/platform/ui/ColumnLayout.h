#pragma once
// A column of UI elements laid out top to bottom, gaps closed.

#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace engine {

/// Lays out a column of elements top to bottom in `frame`, leaving out those that are gone, going
/// or hidden when it wakes, and fits the frame's height to the rest: a popup whose controls depend
/// on the situation shows the ones it keeps together, with no gaps. Put it on an object made after
/// the items: a tree wakes object by object in order, so the items' own wake-ups (which may remove
/// them) have run by then.
class ColumnLayout : public ComponentImpl<ColumnLayout, Behaviour> {
public:
    ObjectRef frame;               ///< the element whose height is fitted (about its pivot)
    std::vector<ObjectRef> items;  ///< in column order; anchored to the frame's top edge
    float firstCentre = 0;         ///< reference units from the frame's top edge to the first item's centre
    float pitch = 0;               ///< from one item's centre to the next
    float below = 0;               ///< from the last item's centre to the frame's bottom edge

    void awake() override { layout(); }
    /// Places the items that are there now and fits the frame.
    void layout();

    template <class V>
    void fields(V& v) {
        v("frame", frame);
        for (ObjectRef& item : items) v("items", item);
        v("firstCentre", firstCentre);
        v("pitch", pitch);
        v("below", below);
    }
};

}  // namespace engine
