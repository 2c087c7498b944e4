// The selectors the tweak adds to the host's classes, and the host's own that it sends in more
// than one place, spelled as they are registered ("updateNaviagtionBarButtonItems",
// "cancelButtonPreseed:" included): hooks and additions are found by them.
#pragma once

namespace vexlo_sel {

// Sent as the action of a bar button item, so the trailing colon stands for the sender argument it
// receives.
inline constexpr const char* _buttonPressed = "_buttonPressed:";
inline constexpr const char* backButtonClicked = "backButtonClicked:";
inline constexpr const char* cancelButtonClicked = "cancelButtonClicked:";
inline constexpr const char* cancelButtonPreseed = "cancelButtonPreseed:";
inline constexpr const char* clearSelection = "clearSelection";
// vexlo_transcript::isEditable sends this to the transcript with its collection view and a
// section-0 index path, so any hook on it decides which items can be ticked.
inline constexpr const char* collectionViewIsEditableItemAtIndexPath =
    "collectionView:isEditableItemAtIndexPath:";
inline constexpr const char* continueButtonClicked = "continueButtonClicked:";
inline constexpr const char* conversation = "conversation";
inline constexpr const char* deSelectAllButtonClicked = "deSelectAllButtonClicked:";
inline constexpr const char* editCancelButtonView = "editCancelButtonView";
inline constexpr const char* enableORDisableVexloButton = "enableORDisableVexloButton:";
// Two arguments, so the spelling carries two colons and a send must pass both.
inline constexpr const char* handleLoadMoreMessages = "handleLoadMoreMessages:newCount:";
inline constexpr const char* initializeVexloButtons = "initializeVexloButtons";
inline constexpr const char* selectAllButtonClicked = "selectAllButtonClicked:";
inline constexpr const char* selectOrDeselectAllButtonClicked = "selectOrDeselectAllButtonClicked:";
// On CKTranscriptController the first argument says whether to enter editing and the second
// whether the session starts as select-all; the action sheet's choices send it with the opposite
// of the current editing state.
inline constexpr const char* setEditingMode = "setEditingMode:all:";
inline constexpr const char* setKnocksOutTextField = "setKnocksOutTextField:";
// Hooked together with the select variant below by the same replacement, so ticking follows every
// tap whether the host reports it as a selection or a deselection.
inline constexpr const char* transcriptCollectionViewControllerDidDeselectItemAtIndexPath =
    "transcriptCollectionViewController:didDeselectItemAtIndexPath:";
inline constexpr const char* transcriptCollectionViewControllerDidSelectItemAtIndexPath =
    "transcriptCollectionViewController:didSelectItemAtIndexPath:";
// Added to CKTranscriptController; sets every actions-toolbar item's enabled state from
// continueEnabled, and does nothing while selection mode is off.
inline constexpr const char* updateContinueButton = "updateContinueButton";
// On CKTranscriptController this only shows or hides the navigation toolbar according to editing.
inline constexpr const char* updateNaviagtionBarButtonItems = "updateNaviagtionBarButtonItems";
inline constexpr const char* updateNavigationButtons = "updateNavigationButtons";
inline constexpr const char* updateSelectButtonStatus = "updateSelectButtonStatus";
inline constexpr const char* vexlo__handleViewDidLoad = "vexlo__handleViewDidLoad";
inline constexpr const char* vexloButton = "vexloButton";
// The action item built in initializeVexloButtons sends this; on CKTranscriptController it
// presents the choice between selecting everything and picking items.
inline constexpr const char* vexloButtonAction = "vexloButtonAction:";

}  // namespace vexlo_sel
