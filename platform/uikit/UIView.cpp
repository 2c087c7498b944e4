/*
 * Keeps a tree of views in which each view owns its subviews in drawing order and holds a weak
 * link to its superview. Insertion keeps that pair consistent and refuses cycles. Layout, drawing,
 * description and end-editing walk the tree depth-first over a copy of each subview list; drawing
 * and description skip hidden or near-transparent subtrees. defineViewMethods registers the
 * runtime methods, so registered subclasses can override layout and the responder defaults.
 */
#include "platform/uikit/UIView.h"

#include <cairo.h>

#include <algorithm>

#include "platform/uikit/Methods.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UIGraphics.h"

namespace uikit {

using detail::classNamed;

UIResponder::UIResponder(objc::Class* cls) : objc::Object(cls ? cls : staticClass()) {}

objc::Class* UIResponder::staticClass() {
  static objc::Class* cls = classNamed("UIResponder");
  return cls;
}

UIView::UIView(CGRect frame, objc::Class* cls)
    : UIResponder(cls ? cls : staticClass()), frame_(frame) {}

objc::Class* UIView::staticClass() {
  static objc::Class* cls = classNamed("UIView");
  return cls;
}

void UIView::setFrame(CGRect frame) { frame_ = frame; }

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  insertSubviewAtIndex(view, subviews_.size());
}

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, size_t index) {
  // Adding a view to itself or under one of its own descendants would make a cycle, so the call is
  // ignored.
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;
  auto keep = view;  // removeFromSuperview may drop the last other reference
  // A current subview is erased before the index is clamped, so the index counts among the
  // remaining views. For example, inserting a into [a, b, c] at 5 gives [b, c, a].
  if (view->superview().get() == this) {
    std::erase(subviews_, view);
  } else {
    view->removeFromSuperview();
  }
  subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
  view->superview_ = std::static_pointer_cast<UIView>(self());
}

void UIView::removeFromSuperview() {
  auto parent = superview();
  // The link is cleared first. With no live parent there is no list to erase from.
  superview_ = {};
  if (!parent) return;
  std::erase_if(parent->subviews_, [this](const auto& view) { return view.get() == this; });
}

bool UIView::isDescendantOfView(const UIView* view) const {
  // Walks up the superview links, so a view counts as its own descendant.
  for (const UIView* at = this; at; at = at->superview_.get().get()) {
    if (at == view) return true;
  }
  return false;
}

std::shared_ptr<UIView> UIView::viewWithTag(int64_t tag) {
  if (tag_ == tag) return std::static_pointer_cast<UIView>(self());
  for (const auto& view : subviews_) {
    if (auto found = view->viewWithTag(tag)) return found;
  }
  return nullptr;
}

bool UIView::isVisibleOnScreen() const {
  for (const UIView* at = this; at; at = at->superview_.get().get()) {
    if (at->hidden_ || at->alpha_ <= 0.01) return false;
  }
  return true;
}

void UIView::layoutIfNeeded() {
  // Sent through the runtime so subclass overrides run. UIView's registered default calls
  // layoutOwnParts.
  objc::send(self(), "layoutSubviews");
  auto children = subviews_;  // layout may add or remove subviews
  for (const auto& view : children) view->layoutIfNeeded();
}

bool UIView::endEditing(bool force) {
  bool ended = false;
  if (objc::sendBool(self(), sel::isFirstResponder)) {
    // force makes a first responder that refuses to resign still count as ended.
    ended = objc::sendBool(self(), sel::resignFirstResponder) || force;
  }
  auto children = subviews_;
  // The child call comes first so the || never skips it once ended is true.
  for (const auto& view : children) ended = view->endEditing(force) || ended;
  return ended;
}

void UIView::drawRect(UIGraphicsContext& context, CGRect rect) {
  if (backgroundColor_) context.fill(rect, *backgroundColor_);
}

void UIView::drawHierarchy(UIGraphicsContext& context, CGPoint origin) {
  if (hidden_ || alpha_ <= 0.01) return;
  const CGRect rect{{origin.x + frame_.origin.x, origin.y + frame_.origin.y}, frame_.size};
  // A view with alpha between 0.01 and 0.99 is drawn with its subviews into a cairo group, then
  // painted once at alpha. Overlapping subviews therefore do not show through each other.
  const bool translucent = alpha_ < 0.99;
  if (translucent) cairo_push_group(context.cairo());
  drawRect(context, rect);
  auto children = subviews_;  // drawing lays out cells, which may change the list
  // Subviews are placed relative to this view's top-left corner in context coordinates.
  for (const auto& view : children) view->drawHierarchy(context, rect.origin);
  if (translucent) {
    cairo_pop_group_to_source(context.cairo());
    cairo_paint_with_alpha(context.cairo(), alpha_);
  }
}

void UIView::describe(ScreenDescription&) {}

void UIView::describeHierarchy(ScreenDescription& screen) {
  if (hidden_ || alpha_ <= 0.01) return;
  describe(screen);
  auto children = subviews_;
  for (const auto& view : children) view->describeHierarchy(screen);
}

void defineViewMethods() {
  using objc::defineMethod;
  objc::Class* responder = objc::objc_getClass("UIResponder");
  defineMethod(responder, sel::isFirstResponder, [](const objc::id&) { return false; });
  defineMethod(responder, sel::becomeFirstResponder, [](const objc::id&) { return false; });
  defineMethod(responder, sel::resignFirstResponder, [](const objc::id&) { return true; });

  using Self = std::shared_ptr<UIView>;
  objc::Class* view = objc::objc_getClass("UIView");
  defineMethod(view, "layoutSubviews", [](const Self& me) { me->layoutOwnParts(); });
  defineMethod(view,
               "viewWithTag:", [](const Self& me, int64_t tag) { return me->viewWithTag(tag); });
  defineMethod(view, "tag", [](const Self& me) { return me->tag(); });
}

}  // namespace uikit
