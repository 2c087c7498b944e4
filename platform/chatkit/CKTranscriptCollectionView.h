// The transcript's collection view ("CKTranscriptCollectionView"): it lists its chat items for
// the screen listing and draws them as balloons - the newest at the bottom, own ones on the right
// in blue, the others' on the left in grey with the sender's name above a run of theirs in a
// group, tick circles in the editing mode.
#pragma once

#include <vector>

#include "platform/uikit/ScreenDescription.h"
#include "platform/uikit/UICollectionView.h"

namespace ck {

class CKTranscriptCollectionView : public uikit::UICollectionView {
 public:
  static objc::Class* staticClass();
  explicit CKTranscriptCollectionView(graphics::CGRect frame);

  // Each chat item with its message's sender, text and attachment; `editable` is the
  // transcript's own answer (so code loaded into the app has its say), `ticked` the cell's
  // selected state.
  std::vector<uikit::Item> listedItems();
  void describe(uikit::ScreenDescription& screen) override;
  void drawHierarchy(uikit::UIGraphicsContext& context, graphics::CGPoint origin) override;
};

}  // namespace ck
