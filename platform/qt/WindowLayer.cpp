/*
 * Keeps one process-wide WindowLayer, created as a QtWindowLayer on first use. SetWindowLayer
 * swaps in another and returns the previous one for restoring; setting null makes the next
 * CurrentWindowLayer create a fresh QtWindowLayer.
 */
#include "platform/WindowLayer.h"

#include "platform/qt/QtWindowLayer.h"

namespace platform {

namespace {

std::unique_ptr<WindowLayer>& Layer()
{
    static std::unique_ptr<WindowLayer> layer;
    return layer;
}

} // namespace

WindowLayer& CurrentWindowLayer()
{
    auto& layer = Layer();
    if (!layer)
        layer = std::make_unique<QtWindowLayer>();
    return *layer;
}

std::unique_ptr<WindowLayer> SetWindowLayer(std::unique_ptr<WindowLayer> layer)
{
    auto previous = std::move(Layer());
    Layer() = std::move(layer);
    return previous;
}

} // namespace platform
