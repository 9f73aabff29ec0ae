/*
 * Creates views through a replaceable process-wide factory and passes a view's size changes on to
 * the director. The factory and the surface attributes are shared by all views, so both must be
 * set before the view that needs them is created.
 */
#include "engine/core/View.h"

#include "engine/core/Director.h"

namespace eng {

namespace {
View::Factory& factory() {
    static View::Factory f;
    return f;
}
SurfaceAttributes gSurfaceAttributes;
}  // namespace

void View::setFactory(Factory f) {
    factory() = std::move(f);
}

bool View::hasFactory() {
    return static_cast<bool>(factory());
}

View* View::create(const std::string& title) {
    if (factory()) {
        // A factory that returns null falls through to the plain view.
        if (View* v = factory()(title)) return v;
    }
    return new View(title);
}

void View::setSurfaceAttributes(const SurfaceAttributes& attributes) {
    gSurfaceAttributes = attributes;
}

const SurfaceAttributes& View::getSurfaceAttributes() {
    return gSurfaceAttributes;
}

View::View(const std::string& title, const Size& framePixels) : mTitle(title), mFrameSize(framePixels) {}

View::~View() = default;

void View::setFrameSize(const Size& pixels) {
    mFrameSize = pixels;
    // A view the director doesn't hold only records its size.
    if (Director::hasInstance() && Director::instance().getView() == this)
        Director::instance().setFrameSize(pixels);
}

}  // namespace eng
